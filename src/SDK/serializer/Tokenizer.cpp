/*
 * Reads and writes the characters of the text format on top of a DataBuffer. Reading rises from
 * Peek and Get, which undo the scramble layer byte by byte, through SkipWhitespace and Expect to
 * the word, number and string readers. Writing ends in PutByte, which applies the layer, while
 * BeginBlock and EndBlock move the depth that decides the tabs. The constructor settles mode and
 * keys first, because they hold for the object's whole life. Peek and Get give 0 at the end of the
 * data, so a loop that waits for some other character must also test AtEnd.
 */
#include "SDK/serializer/Tokenizer.h"

#include "SDK/serializer/TextNumbers.h"

#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/ObfuscationKeys.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
bool TokIsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// NUL is in the set so that a word loop stops at the end of the data, where Peek gives 0, without
// an AtEnd test.
bool TokEndsWord(char c) { return c == 0 || TokIsWhite(c) || c == ')' || c == ',' || c == ']' || c == '|'; }

// Picks the keys of a scrambled file. Files need no reproducible keys and must not disturb the game's
// seeded random generator, so this keeps its own little generator.
uint32_t TokNextScrambleRandom()
{
    static uint32_t state = 0;
    // Xorshift can never leave 0, since shifting and xoring 0 gives 0 again. The "| 1u" makes the
    // clock seed non-zero, so seeding happens once and later files continue the sequence.
    if (state == 0)
        state = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
}

Tokenizer::Tokenizer(DataBuffer* buffer_, int mode, bool scramble)
    : buffer(buffer_), m_tabSize(0), lineStart(true), m_mode(mode), scrambled(false), addKey(0), xorKey(0)
{
    if (!buffer)
        return;
    if (m_mode == MODE_READ && !buffer->IsBounded())
    {
        // Text comes from files: an unbounded buffer would let the reader run past the data.
        KV_ASSERT_MSG(false, "Tokenizer reads need a bounded DataBuffer");
        // Without a buffer AtEnd is true and Peek gives 0, so the reader behaves as if the data
        // were empty.
        buffer = nullptr;
        return;
    }
    if (m_mode == MODE_READ)
    {
        // Any other first byte is left unconsumed and the text is read as it stands.
        if (buffer->Remaining() != 0 && buffer->PeekUInt8() == ObfuscationKeys::kTextScrambleMarker)
        {
            buffer->ReadUInt8();
            addKey = buffer->ReadUInt8();
            xorKey = buffer->ReadUInt8();
            scrambled = true;
        }
    }
    else if (scramble)
    {
        addKey = static_cast<uint8_t>(ObfuscationKeys::kTextAddKeyFirst +
                                      TokNextScrambleRandom() % ObfuscationKeys::kTextAddKeyCount);
        xorKey = ObfuscationKeys::kTextXorKeys[TokNextScrambleRandom() % 6];
        // The three header bytes go straight to the buffer, in the order the reading branch takes
        // them. Setting the flag earlier would change nothing here, but PutByte must not be used
        // for them, as the reader takes them undecoded.
        buffer->WriteUInt8(ObfuscationKeys::kTextScrambleMarker);
        buffer->WriteUInt8(addKey);
        buffer->WriteUInt8(xorKey);
        scrambled = true;
    }
}

bool Tokenizer::CheckReadMode()
{
    KV_ASSERT(m_mode == MODE_READ);
    return m_mode == MODE_READ && buffer;
}

// A failed buffer counts as ended, which lets the skipping loops below stop.
bool Tokenizer::AtEnd() { return !buffer || buffer->Remaining() == 0 || buffer->Failed(); }

char Tokenizer::Peek()
{
    if (!CheckReadMode() || AtEnd())
        return 0;
    return static_cast<char>(Decode(buffer->PeekUInt8()));
}

char Tokenizer::Get()
{
    if (!CheckReadMode() || AtEnd())
        return 0;
    return static_cast<char>(Decode(buffer->ReadUInt8()));
}

void Tokenizer::SkipWhitespace()
{
    for (;;)
    {
        char c = Peek();
        if (TokIsWhite(c))
            Get();
        else if (c == '#')
        {
            // The AtEnd test is needed because Peek gives 0 at the end, which is not a line feed,
            // and the loop would never finish. The line feed itself is left for the next round,
            // which skips it as white space.
            while (!AtEnd() && Peek() != '\n')
                Get();
        }
        else
            return;
    }
}

bool Tokenizer::NextIs(char c)
{
    SkipWhitespace();
    return Peek() == c;
}

bool Tokenizer::Expect(char c)
{
    SkipWhitespace();
    // Peek also gives 0 at the end, so without AtEnd a call asking for the character 0 would
    // succeed there.
    if (Peek() != c || AtEnd())
        return false;
    Get();
    return true;
}

int Tokenizer::ReadWord(char* destination, int capacity)
{
    SkipWhitespace();
    int n = 0;
    bool overflow = false;
    while (!TokEndsWord(Peek()))
    {
        char c = Get();
        // One byte is kept for the terminator. With capacity 4 the word "abcdef" stores "abc",
        // consumes all six characters and returns -1, so the reader stands behind the word either
        // way.
        if (n < capacity - 1)
            destination[n++] = c;
        else
            overflow = true;
    }
    if (capacity > 0)
        destination[n < capacity ? n : capacity - 1] = 0;
    return overflow ? -1 : n;
}

// The value arrives as 32 bits and is cast: "-5" is parsed to 0xFFFFFFFB and becomes -5. *value is
// written only on success.
bool Tokenizer::ReadInt(int* value)
{
    char word[kMaxWord + 1];
    int n = ReadWord(word, sizeof(word));
    uint32_t v = 0;
    if (n < 0 || !TextParseDecimal(word, true, &v))
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool Tokenizer::ReadUInt(uint32_t* value)
{
    char word[kMaxWord + 1];
    int n = ReadWord(word, sizeof(word));
    return n >= 0 && TextParseDecimal(word, false, value);
}

bool Tokenizer::ReadFloat(float* value)
{
    char word[kMaxWord + 1];
    int n = ReadWord(word, sizeof(word));
    if (n < 0)
        return false;
    return TextParseFloat(word, value);
}

bool Tokenizer::ReadBool(bool* value)
{
    char word[kMaxWord + 1];
    if (ReadWord(word, sizeof(word)) < 0)
        return false;
    if (strcasecmp(word, "true") == 0 || strcmp(word, "1") == 0)
        *value = true;
    else if (strcasecmp(word, "false") == 0 || strcmp(word, "0") == 0)
        *value = false;
    else
        return false;
    return true;
}

bool Tokenizer::ReadString(char* destination, int capacity, int* length)
{
    if (length)
        *length = 0;
    if (capacity > 0)
        destination[0] = 0;
    if (!Expect('"'))
        return false;
    int n = 0;
    for (;;)
    {
        // The end must be tested before Get, whose 0 could not be told from a 0 byte in the text.
        if (AtEnd())
            return false;
        char c = Get();
        if (c == '"')
            break;
        if (c == '\\')
        {
            if (AtEnd())
                return false;
            char e = Get();
            switch (e)
            {
            case '"':
            case '\'':
            case '\\':
                c = e;
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case 'x':
            {
                // Exactly two digits are taken: \x41 gives 4 * 16 + 1 = 65, the letter A.
                int v = 0;
                for (int k = 0; k < 2; ++k)
                {
                    if (AtEnd())
                        return false;
                    int digit = TextHexDigit(Get());
                    KV_ASSERT_MSG(digit >= 0, "Expression: 0");
                    v = v * 16 + (digit < 0 ? 0 : digit);
                }
                c = static_cast<char>(v);
                break;
            }
            default:
                KV_ASSERT_MSG(false, "Expression: 0");
                // This continues the outer loop, not the switch, and so skips the append below.
                continue; // both characters are dropped
            }
        }
        // A string that does not fit is refused instead of cut, and reading stops in the middle of
        // it.
        if (n >= kMaxString || n >= capacity - 1)
            return false;
        destination[n++] = c;
    }
    // Terminator and length are set only on success, so after a failure inside the string the
    // destination must not be used as text.
    destination[n] = 0;
    if (length)
        *length = n;
    return true;
}

bool Tokenizer::ReadWString(char16_t* destination, int capacity)
{
    if (capacity > 0)
        destination[0] = 0;
    if (!Expect('"'))
        return false;
    int n = 0;
    for (;;)
    {
        if (AtEnd())
            return false;
        // The closing quote is looked for only between groups. "00410042" gives the units 0x0041
        // and 0x0042, while a quote after two digits of a group is refused as a non-digit, as is
        // the 0 that Get returns at the end.
        if (Peek() == '"')
        {
            Get();
            break;
        }
        int unit = 0;
        for (int k = 0; k < 4; ++k)
        {
            int digit = TextHexDigit(Get());
            if (digit < 0)
                return false;
            unit = unit * 16 + digit;
        }
        if (n >= capacity - 1)
            return false;
        destination[n++] = static_cast<char16_t>(unit);
    }
    destination[n] = 0;
    return true;
}

void Tokenizer::SkipLine()
{
    while (!AtEnd())
        if (Get() == '\n')
            return;
}

void Tokenizer::SkipBlock()
{
    // Iterative, so that deeply nested junk in a file cannot exhaust the stack.
    SkipWhitespace();
    if (Peek() == '{')
        Get();
    // Depth starts at 1 whether or not the opening brace was there, so the caller may have
    // consumed it already.
    int depth = 1;
    while (depth > 0)
    {
        SkipWhitespace();
        if (AtEnd())
            return;
        // Braces count only where a line's text begins or right after another brace. A line
        // starting with anything else is dropped whole, so a brace inside a quoted value does not
        // change the depth.
        char c = Peek();
        if (c == '}')
        {
            Get();
            --depth;
        }
        else if (c == '{')
        {
            Get();
            ++depth;
        }
        else
            SkipLine();
    }
}

void Tokenizer::PutByte(uint8_t c)
{
    // With add key 0x10 and xor key 0x55 the letter A (0x41) becomes 0x51 and then 0x04. Decode
    // goes backwards: 0x04 ^ 0x55 is 0x51, less 0x10 is 0x41.
    if (scrambled)
        c = static_cast<uint8_t>(static_cast<uint8_t>(c + addKey) ^ xorKey);
    buffer->WriteUInt8(c);
}

void Tokenizer::Write(const char* text)
{
    KV_ASSERT(m_mode == MODE_WRITE);
    if (m_mode != MODE_WRITE || !buffer || !text || !*text)
        return;
    // Tabs are put only before the start of text. Lines after a line feed inside the same text get
    // none, so each indented line needs its own call.
    if (lineStart && !scrambled)
        for (int i = 0; i < m_tabSize; ++i)
            PutByte('\t');
    size_t n = strlen(text);
    for (size_t i = 0; i < n; ++i)
        PutByte(static_cast<uint8_t>(text[i]));
    lineStart = text[n - 1] == '\n';
}

void Tokenizer::WriteFormat(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut here.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Write(text);
}

void Tokenizer::WriteQuoted(const char* text)
{
    // Built in pieces so that any length fits; each escape is at most four characters.
    char piece[260];
    int n = 0;
    piece[n++] = '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
    {
        const char* escape = nullptr;
        switch (*p)
        {
        case '\b':
            escape = "\\b";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\'':
            escape = "\\'";
            break;
        case '\\':
            escape = "\\\\";
            break;
        default:
            break;
        }
        if (escape)
        {
            memcpy(piece + n, escape, 2);
            n += 2;
        }
        else if (*p >= 0x21 && *p <= 0x7E)
            piece[n++] = static_cast<char>(*p);
        else
            n += snprintf(piece + n, 5, "\\x%02X", *p);
        // A round starts with at most 250 characters and adds at most 4, so closing quote and
        // terminator still fit into 260. No piece ends in a raw line feed, so Write puts no tabs
        // inside the string.
        if (n > 250)
        {
            piece[n] = 0;
            Write(piece);
            n = 0;
        }
    }
    piece[n++] = '"';
    piece[n] = 0;
    Write(piece);
}

void Tokenizer::WriteQuotedW(const char16_t* text)
{
    Write("\"");
    for (const char16_t* p = text; p && *p; ++p)
        WriteFormat("%04X", static_cast<unsigned>(*p));
    Write("\"");
}

void Tokenizer::Indent()
{
    if (!scrambled)
        for (int i = 0; i < m_tabSize; ++i)
            PutByte('\t');
    // The next Write then continues this line without adding the tabs again.
    lineStart = false;
}

void Tokenizer::BeginBlock()
{
    Write("{");
    Write("\n");
    ++m_tabSize;
}

void Tokenizer::EndBlock()
{
    KV_ASSERT(m_tabSize);
    // The depth drops before the brace is written, so it lines up with the opening one.
    if (m_tabSize > 0)
        --m_tabSize;
    Write("}");
    Write("\n");
}

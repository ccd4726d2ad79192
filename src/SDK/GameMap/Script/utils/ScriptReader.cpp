/*
 * Scans one text by moving a position and a line counter over it, and on the output side appends
 * formatted text to a caller's buffer. SetText loads the text; the typed reads then skip blanks,
 * convert what stands at the position and move past it. The terminating zero is not consumed, so
 * the position cannot run past the text. A line break has to go through TakeLineBreak, or the line
 * number that Report prints drifts.
 */
#include "SDK/GameMap/Script/utils/ScriptReader.h"

#include "SDK/utils/Debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsIdentifierChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void CopyCut(char* out, int capacity, const char* text)
{
    snprintf(out, capacity, "%s", text ? text : "");
}
} // namespace

// Sets the line back to 1, which SetText does not do: without this call the messages for a new
// text count on from the old one.
void ScriptReader::Reset()
{
    m_text[0] = 0;
    m_length = 0;
    m_position = 0;
    m_line = 1;
    m_name[0] = 0;
    m_lastMessage[0] = 0;
}

bool ScriptReader::SetText(const char* name, const char* text)
{
    // The name is set before the length check so that a refusal is reported under the new name.
    CopyCut(m_name, kNameCapacity, name);
    m_position = 0;
    const size_t length = text ? strlen(text) : 0;
    if (length > static_cast<size_t>(kMaxText))
    {
        // A cut text would end inside a value or a string and parse as something else.
        m_text[0] = 0;
        m_length = 0;
        Error("Text too long (%zu characters)", length);
        return false;
    }
    memcpy(m_text, text ? text : "", length);
    m_text[length] = 0;
    m_length = static_cast<int>(length);
    return true;
}

// The clamp to 0..m_length keeps a position saved from a longer text inside this one. The line is
// taken as given, so both values should come from the same GetPosition call.
void ScriptReader::SetPosition(int line, int position)
{
    m_line = line;
    m_position = position < 0 ? 0 : (position > m_length ? m_length : position);
}

// The position must be on a CR or LF. Only a differing second character joins the pair, so CR LF
// counts as one line and LF LF as two.
void ScriptReader::TakeLineBreak()
{
    const char c = m_text[m_position];
    ++m_position;
    const char next = m_text[m_position];
    if ((c == '\n' && next == '\r') || (c == '\r' && next == '\n'))
        ++m_position;
    ++m_line;
}

char ScriptReader::GetChar()
{
    const char c = m_text[m_position];
    if (c == 0)
        return 0;
    if (c == '\n' || c == '\r')
    {
        TakeLineBreak();
        return '\n';
    }
    ++m_position;
    return c;
}

char ScriptReader::SkipBlanks()
{
    for (;;)
    {
        const char c = m_text[m_position];
        if (c == ' ' || c == '\t')
            ++m_position;
        else if (c == '\n' || c == '\r')
            TakeLineBreak();
        else if (c == '/' && m_text[m_position + 1] == '/')
        {
            // The line break is left for the next round of the loop, which counts it; the end of
            // the text ends the comment too.
            while (m_text[m_position] != 0 && m_text[m_position] != '\n' && m_text[m_position] != '\r')
                ++m_position;
        }
        else if (c == '/' && m_text[m_position + 1] == '*')
        {
            m_position += 2;
            for (;;)
            {
                const char d = m_text[m_position];
                if (d == 0 || d == '*' || m_text[m_position + 1] == '/')
                    break;
                GetChar();
            }
            if (m_text[m_position] == '*' && m_text[m_position + 1] == '/')
                m_position += 2;
            else
            {
                Warning("Unterminated comment");
                return m_text[m_position];
            }
        }
        else
            return c;
    }
}

bool ScriptReader::AtEnd() { return SkipBlanks() == 0; }

bool ScriptReader::ReadIdentifier(char* out, int capacity)
{
    SkipBlanks();
    int n = 0;
    // The length is measured before anything is copied, so an identifier that is too long leaves
    // the position at its start. Digits may come first: 0x1F is one identifier, which ScriptValue
    // relies on when it reads numbers as words.
    while (IsIdentifierChar(m_text[m_position + n]))
        ++n;
    if (n >= capacity)
    {
        if (capacity > 0)
            out[0] = 0;
        Error("Identifier too long");
        return false;
    }
    memcpy(out, m_text + m_position, n);
    out[n] = 0;
    m_position += n;
    return true;
}

bool ScriptReader::Peek(const char* token)
{
    SkipBlanks();
    // A prefix test, not a whole-word one: "AB" also matches where the text has "ABC".
    return strncmp(m_text + m_position, token, strlen(token)) == 0;
}

bool ScriptReader::Expect(const char* token)
{
    if (!Peek(token))
    {
        Error("Expecting \"%s\"", token);
        return false;
    }
    for (size_t i = strlen(token); i > 0; --i)
        GetChar();
    return true;
}

// The strto functions set end to the start of their input when they convert nothing, so taken is 0
// and the position stays put. For "12;" taken is 2 and the position lands on the semicolon.
bool ScriptReader::TakeNumber(const char* end, const char* error)
{
    const int taken = static_cast<int>(end - (m_text + m_position));
    if (taken <= 0)
    {
        Error("%s", error);
        return false;
    }
    m_position += taken;
    return true;
}

bool ScriptReader::ReadFloat(float& out)
{
    SkipBlanks();
    char* end = nullptr;
    const double value = strtod(m_text + m_position, &end);
    if (!TakeNumber(end, "Invalid float value"))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool ScriptReader::ReadInt(int32_t& out)
{
    SkipBlanks();
    char* end = nullptr;
    const long value = strtol(m_text + m_position, &end, 0);
    if (!TakeNumber(end, "Invalid integer value"))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ScriptReader::ReadHex(uint32_t& out)
{
    SkipBlanks();
    char* end = nullptr;
    // Base 16 takes the digits with or without 0x: FF and 0xFF both give 255.
    const unsigned long value = strtoul(m_text + m_position, &end, 16);
    if (!TakeNumber(end, "Invalid integer value"))
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool ScriptReader::ReadQuoted(char* out, int capacity)
{
    if (capacity <= 0 || !Expect("\""))
        return false;
    int stored = 0;
    for (;;)
    {
        const char c = m_text[m_position];
        // The closing quote is tested before the room, so a string that exactly fills the buffer
        // passes: capacity 4 takes "abc" and refuses "abcd".
        if (c == '"' || c == 0)
        {
            if (!Expect("\""))
                return false;
            out[stored] = 0;
            return true;
        }
        if (stored >= capacity - 1)
        {
            out[stored] = 0;
            return false;
        }
        if (c == '\\')
        {
            ++m_position;
            const char e = m_text[m_position];
            if (e == 0)
                continue; // the missing quote is reported above
            // An escaped line break is stored as its first character, but still goes through
            // TakeLineBreak so that the line is counted.
            if (e == '\n' || e == '\r')
                TakeLineBreak();
            else
                ++m_position;
            out[stored++] = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        else if (c == '\n' || c == '\r')
        {
            Warning("Multi-line string constant");
            TakeLineBreak();
            out[stored++] = '\n';
        }
        else
        {
            out[stored++] = c;
            ++m_position;
        }
    }
}

bool ScriptReader::ReadStringOrNull(char** out)
{
    *out = nullptr;
    SkipBlanks();
    if (strncmp(m_text + m_position, "NULL", 4) == 0)
    {
        m_position += 4;
        return true;
    }
    char text[kQuotedCapacity + 1];
    if (!ReadQuoted(text, sizeof(text)))
        return false;
    const size_t length = strlen(text);
    *out = new char[length + 1];
    memcpy(*out, text, length + 1);
    return true;
}

void ScriptReader::SkipValue()
{
    char discard[kQuotedCapacity + 1];
    for (;;)
    {
        // The semicolon is left for the caller. Strings are read whole, so in "a;b"; only the
        // second semicolon ends the value.
        const char c = SkipBlanks();
        if (c == 0 || c == ';')
            return;
        if (c == '"')
        {
            if (!ReadQuoted(discard, sizeof(discard)))
                return;
        }
        else
            GetChar();
    }
}

void ScriptReader::Report(int kind, const char* format, va_list args)
{
    char message[4097];
    vsnprintf(message, sizeof(message), format, args);
    const size_t kept = strnlen(message, sizeof(m_lastMessage) - 1);
    memcpy(m_lastMessage, message, kept);
    m_lastMessage[kept] = 0;
    DebugPrint(kind, "%s[%d]: %s", m_name, m_line, message);
}

void ScriptReader::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(DEBUG_PRINT_ERROR, format, args);
    va_end(args);
}

void ScriptReader::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(DEBUG_PRINT_WARNING, format, args);
    va_end(args);
}

ScriptWriter::ScriptWriter(char* buffer, int capacity) : m_buffer(buffer), m_capacity(capacity)
{
    if (m_buffer && m_capacity > 0)
        m_buffer[0] = 0;
}

int ScriptWriter::Printf(const char* format, ...)
{
    // Failure is sticky: after one output that did not fit, later ones are refused even if they
    // would fit, so the text has no gap in the middle.
    if (!m_buffer || m_failed)
    {
        m_failed = true;
        return 0;
    }
    va_list args;
    va_start(args, format);
    const int room = m_capacity - m_total;
    const int n = vsnprintf(m_buffer + m_total, room, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted without the terminator, so n equal to room is already
    // too long: with room 4, "abc" fits and "abcd" does not.
    if (n < 0 || n >= room)
    {
        // Half a value would read back as another one: the text ends where it did.
        m_buffer[m_total] = 0;
        m_failed = true;
        return 0;
    }
    m_total += n;
    return n;
}

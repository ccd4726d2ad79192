/*
 * Builds, encodes and decodes the key/value list exchanged with the game server. Pairs sit in
 * m_pairs in the order they were first added, while m_index maps a key text to its position, so
 * additions and lookups both go through IndexOf. A request is filled by the Add calls and then
 * written by ToDataBuffer as scrambled bytes or by EncodeScrambled as scrambled hex. The two
 * parsers undo the scramble, cut the plain text into tokens and let AddToken join these into
 * pairs. The list owns its key and value texts and the two kept texts.
 */
#include "SDK/GameUpdate/ServerRequestParams.h"

#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/ObfuscationKeys.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
char* ParamsCopyText(const char* text, size_t length)
{
    char* copy = new char[length + 1];
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char* ParamsCopyText(const char* text) { return ParamsCopyText(text, strlen(text)); }

int ParamsHexDigit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Since 0 is a valid digit, -1 marks a character outside the hex digits; ParseText relies on
    // that to refuse a text.
    return -1;
}
}

ServerRequestParams::ServerRequestParams() { m_pairs.reserve(64); }

ServerRequestParams::~ServerRequestParams()
{
    for (Pair& pair : m_pairs)
    {
        delete[] pair.key;
        delete[] pair.value;
    }
    delete[] m_text;
    delete[] m_hexText;
}

int ServerRequestParams::IndexOf(const char* key) const
{
    if (!key)
        return -1;
    // Equal views are equal byte strings, as the byte-wise comparison would find.
    const auto found = m_index.find(std::string_view(key));
    return found == m_index.end() ? -1 : found->second;
}

void ServerRequestParams::AddString(char* key, char* value)
{
    const int index = IndexOf(key);
    if (index >= 0)
    {
        // The stored key stays and the new one goes, because m_index holds a view into the stored
        // text. With "a"/"1" in the list, adding "a"/"2" frees the new "a" and the old "1", and
        // the pair keeps its position.
        delete[] key;
        delete[] m_pairs[static_cast<size_t>(index)].value;
        m_pairs[static_cast<size_t>(index)].value = value;
        return;
    }
    if (!key || m_pairs.size() >= static_cast<size_t>(SERVER_PARAMS_MAX_PAIRS))
    {
        delete[] key;
        delete[] value;
        return;
    }
    // Grows by 64 slots at a time. Moving the pairs leaves the key texts where they are, so the
    // views in m_index stay valid.
    if (m_pairs.size() == m_pairs.capacity())
        m_pairs.reserve(m_pairs.size() + 64);
    m_pairs.push_back({key, value});
    m_index.emplace(std::string_view(key), static_cast<int>(m_pairs.size()) - 1);
    m_pairCount = static_cast<int>(m_pairs.size());
}

void ServerRequestParams::AddStringCopy(const char* key, const char* value)
{
    if (!key || !value)
        return;
    AddString(ParamsCopyText(key), ParamsCopyText(value));
}

void ServerRequestParams::AddInt(const char* key, int value)
{
    if (!key)
        return;
    // Sixteen bytes hold the longest result, "-2147483648", which takes 12 with its terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    AddString(ParamsCopyText(key), ParamsCopyText(text));
}

const char* ServerRequestParams::Get(const char* key) const
{
    const int index = IndexOf(key);
    return index >= 0 ? m_pairs[static_cast<size_t>(index)].value : nullptr;
}

// Stops at the first character that is not a digit: " 12ab" reads as 12, and a text with no
// leading digits as 0.
int ServerRequestParams::ParseDecimal(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    // Clamped as it is read: a reply may carry any number of digits.
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        // The cap is one above INT_MAX so that its negation is exactly INT_MIN: "-9999999999" ends
        // as -2147483648, while "9999999999" is lowered to 2147483647 after the loop. From the
        // cap, one more digit reaches at most 21474836489, which a long long holds easily.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

int ServerRequestParams::GetInt(const char* key) const { return ParseDecimal(Get(key)); }

// The address points into m_pairs, so a later addition that grows the vector leaves it dangling.
// For a present key it is non-null even if the value itself is null.
char* const* ServerRequestParams::Find(const char* key) const
{
    const int index = IndexOf(key);
    return index >= 0 ? &m_pairs[static_cast<size_t>(index)].value : nullptr;
}

DataBufferExpandable* ServerRequestParams::ToDataBuffer() const
{
    // Four bytes for command and count, then both texts of a pair with a terminator each: the
    // single pair "a"/"12" gives 4 + 2 + 3 = 9, in a buffer of 13 with the length field.
    size_t payload = 4;
    for (const Pair& pair : m_pairs)
        payload += (pair.key ? strlen(pair.key) : 0) + 1 + (pair.value ? strlen(pair.value) : 0) + 1;
    // Keeps the casts to int and the 4 added for the length field from overflowing.
    if (payload > static_cast<size_t>(INT_MAX - 8))
        return nullptr;
    DataBufferExpandable* buffer = new DataBufferExpandable(static_cast<int>(payload) + 4);
    buffer->WriteUInt32(static_cast<uint32_t>(payload));
    const int start = buffer->GetPos();
    buffer->WriteUInt16(static_cast<uint16_t>(m_command));
    buffer->WriteUInt16(static_cast<uint16_t>(m_pairs.size()));
    for (const Pair& pair : m_pairs)
    {
        if (pair.key)
            buffer->WriteBytes(pair.key, static_cast<int>(strlen(pair.key)));
        buffer->WriteUInt8(0);
        if (pair.value)
            buffer->WriteBytes(pair.value, static_cast<int>(strlen(pair.value)));
        buffer->WriteUInt8(0);
    }
    // The length field stays plain; scrambling begins behind it. The byte index passed to the
    // scramble counts from the first payload byte, the same origin ParseReply uses.
    uint8_t* data = buffer->GetData() + start;
    for (size_t i = 0; i < payload; ++i)
        data[i] = ObfuscationKeys::ScrambleServerByte(data[i], static_cast<uint32_t>(i));
    return buffer;
}

const char* ServerRequestParams::EncodeScrambled()
{
    if (m_hexText)
        return m_hexText;
    std::vector<char> plain;
    char head[32];
    const int headLength = snprintf(head, sizeof(head), "%d/%d/", m_command, m_pairCount);
    plain.insert(plain.end(), head, head + headLength);
    for (const Pair& pair : m_pairs)
    {
        if (pair.key)
            plain.insert(plain.end(), pair.key, pair.key + strlen(pair.key));
        plain.push_back('/');
        if (pair.value)
            plain.insert(plain.end(), pair.value, pair.value + strlen(pair.value));
        plain.push_back('/');
    }
    delete[] m_text;
    m_text = ParamsCopyText(plain.data(), plain.size());
    m_textLength = static_cast<int>(plain.size());
    static const char kDigits[] = "0123456789abcdef";
    // Two digits per byte and a terminator, high half first: 0x3f becomes "3f", the order in which
    // ParseText reads it back.
    m_hexText = new char[plain.size() * 2 + 1];
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const uint8_t b =
            ObfuscationKeys::ScrambleServerText(static_cast<uint8_t>(plain[i]), static_cast<uint32_t>(i));
        m_hexText[2 * i] = kDigits[b >> 4];
        m_hexText[2 * i + 1] = kDigits[b & 15];
    }
    m_hexText[plain.size() * 2] = 0;
    return m_hexText;
}

// Keeps the first token of a pair in pendingKey and completes the pair when the second arrives, so
// the caller must pass the same variable for the whole reply.
void ServerRequestParams::AddToken(char*& pendingKey, const char* token, int length)
{
    if (!pendingKey)
    {
        pendingKey = ParamsCopyText(token, static_cast<size_t>(length));
        return;
    }
    char* key = pendingKey;
    // Cleared before AddString takes the key over, so that the parser's final delete[] cannot free
    // it a second time.
    pendingKey = nullptr;
    AddString(key, ParamsCopyText(token, static_cast<size_t>(length)));
}

bool ServerRequestParams::ParseReply(const uint8_t* bytes, int length)
{
    if (!bytes || length < 5 || bytes[0] != 1)
        return false;
    // The length is little-endian: the bytes 07 01 00 00 give 7 + 256 = 263.
    const uint32_t payload = static_cast<uint32_t>(bytes[1]) | (static_cast<uint32_t>(bytes[2]) << 8) |
                             (static_cast<uint32_t>(bytes[3]) << 16) | (static_cast<uint32_t>(bytes[4]) << 24);
    // A length past the body, or a payload without its command and count, is not a reply.
    if (payload < 4 || payload > static_cast<uint32_t>(length - 5))
        return false;
    std::vector<uint8_t> plain(payload + 1);
    for (uint32_t i = 0; i < payload; ++i)
        plain[i] = ObfuscationKeys::UnscrambleServerByte(bytes[5 + i], i);
    plain[payload] = 0;
    m_command = plain[0] | (plain[1] << 8);
    const char* text = reinterpret_cast<const char*>(plain.data());
    char* pendingKey = nullptr;
    uint32_t start = 4;
    // Runs one step past the payload so that the last token is closed without a separator. With
    // "a", 2, "1" after the header the payload is 7: i = 5 closes "a" and i = 7 closes "1". Two
    // separators side by side give no token.
    for (uint32_t i = 4; i <= payload; ++i)
    {
        if (i < payload && plain[i] != 2)
            continue;
        // A 0 byte inside a token ends its text there, as a C string would.
        if (i > start)
            AddToken(pendingKey, text + start, static_cast<int>(strnlen(text + start, i - start)));
        start = i + 1;
    }
    delete[] pendingKey; // a final key without its value
    m_pairCount = static_cast<int>(m_pairs.size());
    return true;
}

bool ServerRequestParams::ParseText(const uint8_t* bytes, int length)
{
    if (!bytes || length < 0 || (length & 1))
        return false;
    // All digits are checked before anything is stored, so a refused text leaves the pairs, the
    // command and the kept text as they were.
    for (int i = 0; i < length; ++i)
        if (ParamsHexDigit(bytes[i]) < 0)
            return false;
    const int count = length / 2;
    char* plain = new char[static_cast<size_t>(count) + 1];
    for (int i = 0; i < count; ++i)
    {
        const uint8_t b = static_cast<uint8_t>(ParamsHexDigit(bytes[2 * i]) * 16 + ParamsHexDigit(bytes[2 * i + 1]));
        plain[i] = static_cast<char>(ObfuscationKeys::UnscrambleServerText(b, static_cast<uint32_t>(i)));
    }
    plain[count] = 0;
    delete[] m_text;
    m_text = plain;
    m_textLength = count;
    int token = 0;
    char* pendingKey = nullptr;
    int start = 0;
    for (int i = 0; i <= count; ++i)
    {
        if (i < count && plain[i] != '/')
            continue;
        const int tokenLength = static_cast<int>(strnlen(plain + start, static_cast<size_t>(i - start)));
        // Empty tokens are skipped and not counted. In "1/1/a/b/" token 0 is the command, token 1
        // the claimed count, "a" and "b" form a pair, and the empty rest after the last slash is
        // dropped.
        if (tokenLength > 0)
        {
            if (token == 0 || token == 1)
            {
                char digits[32];
                const int n = tokenLength < 31 ? tokenLength : 31;
                memcpy(digits, plain + start, static_cast<size_t>(n));
                digits[n] = 0;
                (token == 0 ? m_command : m_pairCount) = ParseDecimal(digits);
            }
            else
                AddToken(pendingKey, plain + start, tokenLength);
            ++token;
        }
        start = i + 1;
    }
    delete[] pendingKey;
    // The pairs actually read are the count: a text that claims more pairs than it holds is no success.
    m_pairCount = static_cast<int>(m_pairs.size());
    return true;
}

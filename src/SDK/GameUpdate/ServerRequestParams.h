#pragma once
// The key/value list of every game-server request and reply, and its wire forms.
//
// Request byte form (the form part "bc"): u32 payload length N, then N scrambled payload bytes. The payload is
// u16 command, u16 pair count, then per pair key\0value\0. Byte reply: the byte 1, u32 length N, N scrambled
// bytes: u16 command, 2 unread bytes, then tokens separated by the byte 2, taken two at a time as key and
// value. Text form (EncodeScrambled, text replies): "command/count/key/value/..." with each byte scrambled and
// written as two lowercase hex digits. The scrambles are ObfuscationKeys' kServerByte* and kServerText*.
//
// Keys are unique (adding an existing key replaces its value in place) and compared byte by byte. A list
// holds at most SERVER_PARAMS_MAX_PAIRS pairs: the u16 count of the byte form cannot say more. Integers are
// read as decimals clamped to 32 bits. A list belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class DataBufferExpandable;

constexpr int SERVER_PARAMS_MAX_PAIRS = 65535;

class ServerRequestParams
{
public:
    struct Pair
    {
        char* key;   // owned (new[])
        char* value; // owned (new[])
    };

    ServerRequestParams();
    ~ServerRequestParams();
    ServerRequestParams(const ServerRequestParams&) = delete;
    ServerRequestParams& operator=(const ServerRequestParams&) = delete;

    void SetCommand(int command) { m_command = command; }
    int GetCommand() const { return m_command; }
    int GetPairCount() const { return m_pairCount; }
    int GetLength() const { return static_cast<int>(m_pairs.size()); }
    const Pair& GetPair(int index) const { return m_pairs[static_cast<size_t>(index)]; }

    // Takes both texts (new[] allocations); a null key, or a new key past the pair limit, frees them.
    void AddString(char* key, char* value);
    // Copies both; nothing when either is null.
    void AddStringCopy(const char* key, const char* value);
    // The value is the decimal text; nothing when the key is null.
    void AddInt(const char* key, int value);
    const char* Get(const char* key) const;
    // The value as a decimal (leading digits after an optional sign, clamped to 32 bits); 0 when absent.
    int GetInt(const char* key) const;
    // The value's slot, null when the key is absent (a presence test).
    char* const* Find(const char* key) const;

    // The request byte form; the caller owns the buffer. Null when the payload cannot be written.
    DataBufferExpandable* ToDataBuffer() const;
    // The hex text form, built on the first call and kept (later additions do not change it).
    const char* EncodeScrambled();
    // The plain text behind EncodeScrambled or decoded by ParseText, null before either.
    const char* GetText() const { return m_text; }
    int GetTextLength() const { return m_textLength; }

    // Reads a byte-form reply of length bytes. False, with nothing added, when the bytes break the form
    // (no leading 1, a length past the bytes, a payload under 4 bytes).
    bool ParseReply(const uint8_t* bytes, int length);
    // Reads a text-form reply. False, with nothing added, for an odd digit count or a non-hex digit.
    bool ParseText(const uint8_t* bytes, int length);

    // Decimal of a text as GetInt reads it.
    static int ParseDecimal(const char* text);

private:
    int IndexOf(const char* key) const;
    void AddToken(char*& pendingKey, const char* token, int length);

    char* m_text = nullptr;
    char* m_hexText = nullptr;
    int m_textLength = 0;
    int m_command = -1;
    int m_pairCount = 0;
    std::vector<Pair> m_pairs;
    // Key -> index, over the pairs' own key texts: a reply of many pairs reads in linear time.
    std::unordered_map<std::string_view, int> m_index;
};

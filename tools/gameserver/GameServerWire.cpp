/*
 * Translates between the game's request and reply bytes and lists of key/value text. A request
 * passes a length check, is unscrambled as a whole, then is cut into zero-terminated strings that
 * Find can look up. Replies go the other way, either as length-prefixed bytes or as hex text, and
 * both forms scramble by byte position, so the plain text has to be laid out before scrambling.
 */
#include "tools/gameserver/GameServerWire.h"

#include "SDK/utils/ObfuscationKeys.h"

#include <cstring>

namespace gameserver
{
// The returned pointer refers into this request's own pairs, so it must not outlive them; null
// means the key is absent, while an empty value still gives a valid pointer.
const std::string* GameRequest::Find(const std::string& key) const
{
    for (const auto& pair : pairs)
        if (pair.first == key)
            return &pair.second;
    return nullptr;
}

namespace
{
// Moves the cursor past the terminator only on success. With "ab" and its zero at offset 4, stop
// is 6 and the cursor becomes 7.
bool TakeText(const uint8_t* payload, size_t length, size_t& at, std::string& out)
{
    const void* end = at < length ? memchr(payload + at, 0, length - at) : nullptr;
    if (!end)
        return false;
    const size_t stop = static_cast<size_t>(static_cast<const uint8_t*>(end) - payload);
    out.assign(reinterpret_cast<const char*>(payload + at), stop - at);
    at = stop + 1;
    return true;
}

// A zero or 0x02 inside a text would clash with the byte reply's separators, and an empty one
// would leave nothing between them.
bool Sendable(const std::string& text)
{
    return !text.empty() && text.find('\0') == std::string::npos && text.find('\x02') == std::string::npos;
}
}

bool ReadGameRequest(const uint8_t* bytes, size_t length, GameRequest& out)
{
    // Cleared first, so a rejected request leaves no stale pairs behind.
    out = GameRequest();
    if (!bytes || length < 8)
        return false;
    const uint32_t payloadLength = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    // The prefix counts the bytes after itself: a 12-byte request must say 8. At least 4 are
    // needed for command and count.
    if (payloadLength < 4 || payloadLength != length - 4)
        return false;
    std::vector<uint8_t> payload(payloadLength);
    for (uint32_t i = 0; i < payloadLength; ++i)
        payload[i] = ObfuscationKeys::UnscrambleServerByte(bytes[4 + i], i);
    const int command = payload[0] | (payload[1] << 8);
    const int count = payload[2] | (payload[3] << 8);
    size_t at = 4;
    GameRequest request;
    request.command = command;
    for (int i = 0; i < count; ++i)
    {
        std::string key, value;
        if (!TakeText(payload.data(), payload.size(), at, key) || !TakeText(payload.data(), payload.size(), at, value))
            return false;
        bool replaced = false;
        for (auto& pair : request.pairs)
            if (pair.first == key)
            {
                // A repeated key keeps its first position but takes the latest value.
                pair.second = value;
                replaced = true;
            }
        if (!replaced)
            request.pairs.emplace_back(std::move(key), std::move(value));
    }
    // Leftover bytes mean the count and the contents disagree.
    if (at != payload.size())
        return false;
    out = std::move(request);
    return true;
}

namespace
{
std::string PlainPayload(int command, const Pairs& pairs)
{
    std::string payload;
    payload += static_cast<char>(command & 0xFF);
    payload += static_cast<char>((command >> 8) & 0xFF);
    payload += '\0';
    payload += '\0';
    for (const auto& pair : pairs)
    {
        if (!Sendable(pair.first) || !Sendable(pair.second))
            continue;
        payload += pair.first;
        payload += '\x02';
        payload += pair.second;
        payload += '\x02';
    }
    return payload;
}
}

std::string WriteByteReply(int command, const Pairs& pairs)
{
    const std::string payload = PlainPayload(command, pairs);
    std::string reply(1, '\x01');
    const uint32_t n = static_cast<uint32_t>(payload.size());
    // Low byte first: 300 goes out as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        reply += static_cast<char>((n >> (8 * i)) & 0xFF);
    for (uint32_t i = 0; i < n; ++i)
        reply += static_cast<char>(ObfuscationKeys::ScrambleServerByte(static_cast<uint8_t>(payload[i]), i));
    return reply;
}

std::string WriteTextReply(int command, const Pairs& pairs)
{
    std::string plain = std::to_string(command) + "/" + std::to_string(pairs.size()) + "/";
    for (const auto& pair : pairs)
    {
        // A slash separates fields here, so texts containing one are skipped too.
        if (!Sendable(pair.first) || !Sendable(pair.second) || pair.first.find('/') != std::string::npos ||
            pair.second.find('/') != std::string::npos)
            continue;
        plain += pair.first + "/" + pair.second + "/";
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const uint8_t b = ObfuscationKeys::ScrambleServerText(static_cast<uint8_t>(plain[i]), static_cast<uint32_t>(i));
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}
}

#pragma once
// The game server's side of the wire form: reading the request byte form the client posts as the form part
// "bc", and writing byte replies. The layout and the scramble are the client's (src/SDK/GameUpdate/
// ServerRequestParams.h, src/SDK/utils/ObfuscationKeys.h); this reader and writer are the server's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gameserver
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct GameRequest
{
    int command = -1;
    Pairs pairs; // in order; a key sent twice keeps its last value
    const std::string* Find(const std::string& key) const;
};

// Reads "u32 length, scrambled payload (u16 command, u16 count, key\0value\0 ...)". False when the bytes break
// the form: a length other than the bytes that follow, a payload under 4 bytes, fewer pairs than the count,
// or bytes left over.
bool ReadGameRequest(const uint8_t* bytes, size_t length, GameRequest& out);

// The byte reply: 1, u32 length, scrambled payload (u16 command, two zero bytes, tokens each followed by the
// byte 2). A pair whose key or value is empty or holds a 0 or 2 byte is left out: the reader skips empty
// tokens and cuts at those bytes, so such a pair would shift every pair after it.
std::string WriteByteReply(int command, const Pairs& pairs);
// The same payload written as scrambled hex text (the text form).
std::string WriteTextReply(int command, const Pairs& pairs);
}

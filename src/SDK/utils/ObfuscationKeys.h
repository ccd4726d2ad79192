#pragma once
// Every constant that hides game files from casual reading lives here, chosen once.
//
// These are obfuscation, not protection: the values ship inside the program, so anyone with the
// binary can read them. They only stop a saved or cached file from being read or edited with a text
// editor, and let the game notice accidental damage. Never put a real secret here.
//
// Changing a value makes files written with the old value unreadable: do not change them.
#include <cstdint>

namespace ObfuscationKeys
{
// Sealed blocks (TEA over 8-byte groups, see SealedBlock.h).
// The ten-word working table the per-group keys are drawn from.
inline constexpr uint32_t kSealTable[10] = {0x6B6F7276, 0x616E6521, 0x3C1D92E4, 0x8A5F07B3, 0x19E2C4D7,
                                            0xF04B6A1C, 0x5D83E92F, 0xA7C6150E, 0x2E9B7D48, 0xC1357F60};
// The fixed text whose words replace table entries as groups are processed (at least 39 bytes).
inline constexpr char kSealText[] = "Korvane sealed block: not a secret, only a seal.";
static_assert(sizeof(kSealText) - 1 >= 39, "the sealing text must cover offsets 0..38");
// The check word's fixed target.
inline constexpr uint32_t kSealTarget = 0x4B56A5E1u;
// Bytes used to pad a block to a multiple of 8.
inline constexpr uint8_t kSealFiller[7] = {0xA5, 0x3C, 0x5A, 0xC3, 0x96, 0x69, 0x0F};

// Scrambled text files (marker byte 0x99, then the add key and the xor key).
inline constexpr uint8_t kTextScrambleMarker = 0x99;
// The add key is drawn from [kTextAddKeyFirst, kTextAddKeyFirst + 149].
inline constexpr int kTextAddKeyFirst = 53;
inline constexpr int kTextAddKeyCount = 150;
// The xor key is one of these six bytes.
inline constexpr uint8_t kTextXorKeys[6] = {0x5B, 0xA6, 0x3D, 0xC8, 0x71, 0xE4};

// Localization tables (.str): a stored byte b reads back as ((b ^ kStrScrambleXor) + kStrScrambleAdd)
// modulo 256; the writer applies the inverse.
inline constexpr uint8_t kStrScrambleXor = 0x6D;
inline constexpr uint8_t kStrScrambleAdd = 0x2B;

// Game-server wire forms. The byte forms (request payload, byte reply) store byte b at position i as
// (b ^ kServerByteXor[i % 8]) + (i * 31 + 7), modulo 256; the text forms (live-update queries, text replies)
// store it as b ^ kServerTextXor[i % 5] ^ (i * 13), modulo 256. Both keep the length; the game server
// (tools/gameserver) applies the same rules from this header.
inline constexpr uint8_t kServerByteXor[8] = {0x4B, 0x9E, 0x27, 0xD3, 0x68, 0x15, 0xB1, 0x7C};
inline constexpr uint8_t kServerTextXor[5] = {0x3A, 0xC5, 0x6E, 0x91, 0x0D};

inline uint8_t ScrambleServerByte(uint8_t b, uint32_t position)
{
    return static_cast<uint8_t>((b ^ kServerByteXor[position % 8]) + (position * 31u + 7u));
}
inline uint8_t UnscrambleServerByte(uint8_t b, uint32_t position)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(b - (position * 31u + 7u)) ^ kServerByteXor[position % 8]);
}
inline uint8_t ScrambleServerText(uint8_t b, uint32_t position)
{
    return static_cast<uint8_t>(b ^ kServerTextXor[position % 5] ^ static_cast<uint8_t>(position * 13u));
}
inline uint8_t UnscrambleServerText(uint8_t b, uint32_t position) { return ScrambleServerText(b, position); }
}

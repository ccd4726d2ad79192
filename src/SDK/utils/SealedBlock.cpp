/*
 * Seals and opens byte blocks in place. Sealing pads to whole 8-byte groups, stores a check word
 * computed over the plain words and only then enciphers; opening deciphers first and then tests
 * the sum. Both directions go through one group runner, so they derive the same keys.
 */
#include "SDK/utils/SealedBlock.h"

#include "SDK/utils/ObfuscationKeys.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr uint32_t kTeaDelta = 0x9E3779B9u;

// Assembles the word low byte first, whatever the alignment or host byte order: bytes 01 02 00 00
// give 0x201.
uint32_t SealLoad32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void SealStore32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void TeaEncipher(unsigned char* group, const uint32_t* key)
{
    uint32_t v0 = SealLoad32(group), v1 = SealLoad32(group + 4), sum = 0;
    for (int round = 0; round < 32; ++round)
    {
        sum += kTeaDelta;
        v0 += ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        v1 += ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
    }
    SealStore32(group, v0);
    SealStore32(group + 4, v1);
}

void TeaDecipher(unsigned char* group, const uint32_t* key)
{
    // Starts from the sum enciphering ends with, wrapped to 32 bits, and undoes v1 first because
    // each round changed it last.
    uint32_t v0 = SealLoad32(group), v1 = SealLoad32(group + 4), sum = kTeaDelta * 32u;
    for (int round = 0; round < 32; ++round)
    {
        v1 -= ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
        v0 -= ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        sum -= kTeaDelta;
    }
    SealStore32(group, v0);
    SealStore32(group + 4, v1);
}

// Runs every 8-byte group through the cipher with the per-group key schedule: before group i, one
// table entry is replaced by a word of the fixed text; the key is four consecutive table words from
// entry i mod 7.
void SealRunGroups(unsigned char* block, int length, bool encipher)
{
    uint32_t table[10];
    memcpy(table, ObfuscationKeys::kSealTable, sizeof(table));
    const unsigned char* text = reinterpret_cast<const unsigned char*>(ObfuscationKeys::kSealText);
    for (int i = 0; i < length / 8; ++i)
    {
        int entry = (i & 1) ? i % 10 : i % 8;
        // Replacements persist, so groups must run in order from 0. Group 8 replaces entry 0 but
        // uses entries 1 to 4; that word first serves in group 14.
        table[entry] = SealLoad32(text + i % 36);
        const uint32_t* key = table + i % 7;
        if (encipher)
            TeaEncipher(block + 8 * i, key);
        else
            TeaDecipher(block + 8 * i, key);
    }
}
}

bool SealBlock(unsigned char* block, int* length)
{
    if (!block || !length || *length < 4)
        return false;
    int padded = (*length + 7) & ~7;
    for (int i = *length; i < padded; ++i)
        block[i] = ObfuscationKeys::kSealFiller[(i - *length) % 7];
    *length = padded;
    uint32_t check = ObfuscationKeys::kSealTarget;
    // Adds w + 1 for each word after the check word. OpenBlock adds ~w, which is -w - 1 modulo
    // 2^32, so the terms cancel and kSealTarget remains.
    for (int at = 4; at < padded; at += 4)
        check += SealLoad32(block + at) + 1;
    SealStore32(block, check);
    SealRunGroups(block, padded, true);
    return true;
}

bool OpenBlock(unsigned char* block, int length)
{
    if (!block || length <= 0 || length % 8 != 0)
        return false;
    SealRunGroups(block, length, false);
    uint32_t sum = SealLoad32(block);
    for (int at = 4; at < length; at += 4)
        sum += ~SealLoad32(block + at);
    return sum == ObfuscationKeys::kSealTarget;
}

#pragma once
// A little-endian reader over bytes held in memory, for the files the updaters and the reply cache read back
// from disk or from the server: every read is bounded by the bytes left, a read past the end gives 0 and
// marks the reader short, so a cut or damaged file yields zeros rather than reads outside the block.
#include "SDK/utils/File.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct ByteReader
{
    const uint8_t* data = nullptr;
    int length = 0;
    int pos = 0;
    bool shortRead = false;

    ByteReader(const uint8_t* bytes, int size) : data(bytes), length(size > 0 ? size : 0) {}

    int Left() const { return length - pos; }
    bool Take(void* out, int n)
    {
        if (n < 0 || n > Left())
        {
            shortRead = true;
            pos = length;
            if (out && n > 0)
                memset(out, 0, static_cast<size_t>(n));
            return false;
        }
        if (out && n > 0)
            memcpy(out, data + pos, static_cast<size_t>(n));
        pos += n;
        return true;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint32_t U32()
    {
        uint8_t b[4] = {};
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
               (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64()
    {
        const uint64_t low = U32();
        const uint64_t high = U32();
        return static_cast<int64_t>(low | (high << 32));
    }
    // A count of records of at least minSize bytes each, bounded by what the bytes left can hold.
    uint32_t Count(int minSize)
    {
        const uint32_t n = U32();
        const uint32_t most = static_cast<uint32_t>(Left() / (minSize > 0 ? minSize : 1));
        return n < most ? n : most;
    }
};

// The whole of an open file from its start into out; false (out emptied) when it is larger than maxBytes or
// cannot be read whole. The file stays open.
inline bool ReadFileBytes(File* file, std::vector<uint8_t>& out, int maxBytes)
{
    out.clear();
    if (!file)
        return false;
    const int size = file->GetSize();
    if (size < 0 || size > maxBytes)
        return false;
    file->Seek(0);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && file->Read(out.data(), size) != size)
    {
        out.clear();
        return false;
    }
    return true;
}

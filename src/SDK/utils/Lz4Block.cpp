/*
 * Both directions reject a null pointer or a size or capacity of 0 or less before liblz4 is
 * called, and turn the library's zero or negative results into length 0 and false.
 */
#include "SDK/utils/Lz4Block.h"

#include <lz4.h>
#include <lz4hc.h>

bool CompressBlockLZ4(const void* source, int sourceSize, void* destination, int capacity, int* outSize)
{
    int n = 0;
    if (source && destination && sourceSize > 0 && capacity > 0)
        n = LZ4_compress_HC(static_cast<const char*>(source), static_cast<char*>(destination), sourceSize, capacity,
                            LZ4HC_CLEVEL_DEFAULT);
    // Written on failure too, so the caller finds 0 there instead of a stale length.
    if (outSize)
        *outSize = n > 0 ? n : 0;
    return n > 0;
}

bool DecompressBlockLZ4(const void* source, int sourceSize, void* destination, int capacity, int* outSize)
{
    int n = 0;
    if (source && destination && sourceSize > 0 && capacity > 0)
        n = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), sourceSize,
                                capacity);
    if (outSize)
        *outSize = n > 0 ? n : 0;
    // A block that decodes to no bytes at all also counts as a failure.
    return n > 0;
}

int CompressBoundLZ4(int n) { return n < 0 ? 0 : LZ4_compressBound(n); }

#pragma once
// LZ4 block helpers over the system liblz4: the high-compression coder to pack, the bounded (safe)
// decoder to unpack. No frame or size header is added: callers store the sizes they need.

// Compresses sourceSize bytes into destination (capacity bytes; LZ4_compressBound(sourceSize) always
// suffices). *outSize gets the compressed length. True when that length is above 0.
bool CompressBlockLZ4(const void* source, int sourceSize, void* destination, int capacity, int* outSize);

// Decompresses a block into destination, never writing past capacity; malformed input fails.
// *outSize gets the decompressed length. True when that length is above 0.
bool DecompressBlockLZ4(const void* source, int sourceSize, void* destination, int capacity, int* outSize);

// The worst-case compressed size of n bytes (0 when n is too large for a block).
int CompressBoundLZ4(int n);

#pragma once
// MultiPoolMemoryAllocation: a size-class allocator for many short-lived small blocks (string texts, packet
// buffers). Class k serves blocks of 2^k bytes (k = 3..15); a request of n bytes gets the class of n's
// significant bits, so the block is always larger than n. Requests above 16,384 bytes go to the heap.
// Every block is preceded by a 32-bit header: its class while handed out, -2 on a free list, -1 for a heap
// block. Freed pooled blocks are recycled (last freed, first reused) and only returned to the heap when the
// allocator dies. No locking: one thread per instance.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class MultiPoolMemoryAllocation
{
public:
    static constexpr int32_t kHeaderFree = -2;
    static constexpr int32_t kHeaderOutside = -1;
    static constexpr int kMinClass = 3;
    static constexpr int kMaxClass = 15;

    int blocksPerRefill = 1;
    int maxPooledSize = 16384;
    int outsideAllocatedCount = 0;
    int insideAllocatedCount = 0;
    int64_t pooledBytes = 0;
    Array<Array<void*>*> freeLists;
    Array<void*> chunks;

    MultiPoolMemoryAllocation() = default;
    MultiPoolMemoryAllocation(const MultiPoolMemoryAllocation&) = delete;
    MultiPoolMemoryAllocation& operator=(const MultiPoolMemoryAllocation&) = delete;
    // Reports blocks still handed out, then frees every pooled chunk.
    ~MultiPoolMemoryAllocation();

    // A block of at least size bytes (a negative size is reported and served as an empty request).
    void* Allocate(int size);
    // Gives a block back; null is ignored.
    void Free(void* block);

    // The size class that serves a request of size bytes (pooled requests only).
    static int SizeClassOf(int size);
    // The header word of a block handed out by an allocator.
    static int32_t HeaderOf(const void* block);
};

// The shared allocator behind every String; created on first use, lives until the process ends.
MultiPoolMemoryAllocation* GetStringAllocator();

/*
 * Allocate turns a size into a class, takes a block from that class's free list and refills an
 * empty list with one malloc chunk. The header in front of the block then tells Free whether it
 * returns to a list or to the heap. The chunk array remembers what to release at the end, and the
 * two counters track the blocks still handed out.
 */
#include "SDK/utils/MultiPoolMemoryAllocation.h"

#include "SDK/utils/Debug.h"

#include <cstdlib>

namespace
{
constexpr int kMultiPoolHeaderBytes = 4;

int32_t* MultiPoolHeader(void* block)
{
    return reinterpret_cast<int32_t*>(static_cast<unsigned char*>(block) - kMultiPoolHeaderBytes);
}
}

MultiPoolMemoryAllocation::~MultiPoolMemoryAllocation()
{
    KV_ASSERT_MSG(outsideAllocatedCount == 0, "Allocation leaks.\nExpression: outsideAllocatedCount == 0");
    KV_ASSERT_MSG(insideAllocatedCount == 0, "Allocation leaks.\nExpression: insideAllocatedCount == 0");
    // The lists hold only pointers into the chunks, so deleting them releases no block. Freeing
    // the chunks then ends every pooled block, even one still in use.
    for (Array<void*>* list : freeLists)
        delete list;
    freeLists.Free();
    for (void* chunk : chunks)
        free(chunk);
    chunks.Free();
}

int MultiPoolMemoryAllocation::SizeClassOf(int size)
{
    int bits = 0;
    // Counts significant bits: 15 has 4 and gets 16 bytes, 16 has 5 and gets 32, 16384 has 15.
    // Sizes from 0 to 7 are raised to kMinClass, 8 bytes.
    for (unsigned v = size > 0 ? static_cast<unsigned>(size) : 0u; v; v >>= 1)
        ++bits;
    return bits < kMinClass ? kMinClass : bits;
}

int32_t MultiPoolMemoryAllocation::HeaderOf(const void* block)
{
    return *reinterpret_cast<const int32_t*>(static_cast<const unsigned char*>(block) - kMultiPoolHeaderBytes);
}

void* MultiPoolMemoryAllocation::Allocate(int size)
{
    KV_ASSERT_MSG(size >= 0, "Invalid allocation size.\nExpression: size >= 0");
    if (size < 0)
        size = 0;
    if (size > maxPooledSize)
    {
        unsigned char* raw = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + kMultiPoolHeaderBytes));
        *reinterpret_cast<int32_t*>(raw) = kHeaderOutside;
        ++outsideAllocatedCount;
        return raw + kMultiPoolHeaderBytes;
    }
    int k = SizeClassOf(size);
    // The table grows only as far as the largest class asked for so far, and each new slot gets
    // its own list, because the code below dereferences it.
    if (freeLists.Length() <= k)
    {
        int old = freeLists.Length();
        freeLists.SetSize(k + 1);
        for (int i = old; i <= k; ++i)
            freeLists[i] = new Array<void*>;
    }
    Array<void*>& list = *freeLists[k];
    if (list.IsEmpty())
    {
        // Each block carries its header: class 5 takes 32 + 4 = 36 bytes, so a refill of 4 blocks
        // allocates 144.
        size_t stride = (size_t(1) << k) + kMultiPoolHeaderBytes;
        int refill = blocksPerRefill > 0 ? blocksPerRefill : 1;
        unsigned char* chunk = static_cast<unsigned char*>(malloc(stride * refill));
        // The chunk's start is kept because free needs that address, while the blocks begin 4
        // bytes further on.
        chunks.Add(chunk);
        pooledBytes += static_cast<int64_t>(stride * refill);
        for (int i = 0; i < refill; ++i)
        {
            unsigned char* block = chunk + i * stride + kMultiPoolHeaderBytes;
            *MultiPoolHeader(block) = kHeaderFree;
            list.Add(block);
        }
    }
    void* block = list.Pop();
    int32_t* header = MultiPoolHeader(block);
    // A free block must still carry -2; another value means something wrote over its header.
    KV_ASSERT_MSG(*header == kHeaderFree, "Memory corruption.\nExpression: type == bufferSizeUnallocated");
    *header = k;
    ++insideAllocatedCount;
    return block;
}

void MultiPoolMemoryAllocation::Free(void* block)
{
    if (!block)
        return;
    int32_t* header = MultiPoolHeader(block);
    if (*header == kHeaderOutside)
    {
        // The header is where the malloc block starts, so it is the address to free, not block.
        free(header);
        --outsideAllocatedCount;
        return;
    }
    // A block freed twice (header -2) or a foreign pointer would otherwise be handed out twice later.
    KV_ASSERT_MSG(*header >= kMinClass && *header < freeLists.Length(), "Memory corruption: block freed twice or not from this allocator.");
    if (*header < kMinClass || *header >= freeLists.Length())
        return;
    // The header still names the class here; it must be read before kHeaderFree replaces it.
    freeLists[*header]->Add(block);
    *header = kHeaderFree;
    --insideAllocatedCount;
}

MultiPoolMemoryAllocation* GetStringAllocator()
{
    // Never destroyed: strings in static objects may still free their text during exit.
    static MultiPoolMemoryAllocation* shared = new MultiPoolMemoryAllocation;
    return shared;
}

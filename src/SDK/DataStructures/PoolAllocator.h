#pragma once
// PoolAllocator<T>: hands out fixed-size slots for objects of T from blocks (AllocPool<T>) of a fixed byte
// size. Contract: Allocate and Free are O(1) and make no general allocation once a block with a free slot
// exists; blocks are kept until the allocator dies. Allocate returns a default-constructed T, Free destroys it.
// Every slot starts with a word naming its block, so Free finds the owner from the object alone. Objects still
// allocated when the allocator dies are destroyed with it. Main thread only.
//
// Block layout: n slots of SlotSize() bytes from the start of the buffer, then the slot-index stack of n
// 16-bit slot numbers in the last 2n bytes: its first `used` entries are the slots handed out, the next `free`
// entries the free ones. n = (blockSize - 4) / (SlotSize() + 2), at most 65,534.
#include "SDK/DataStructures/Array.h"
#include "SDK/utils/Debug.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <typename T>
class PoolAllocator;

template <typename T>
class AllocPool
{
public:
    PoolAllocator<T>* owner = nullptr;
    int bufferSize = 0;
    unsigned char* buffer = nullptr;
    int used = 0;
    int free = 0;
    uint16_t* stack = nullptr;
    int slotCount = 0;
};

template <typename T>
class PoolAllocator
{
public:
    static constexpr uint32_t kLiveGuard = 0x13371337u;
    static constexpr uint32_t kDeadGuard = 0x13381338u;

    // Alignment of slots and objects: at least that of a pointer (the owner word).
    static constexpr size_t kAlign = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
    // The owner word, padded so that the object after it is aligned.
    static constexpr size_t kHeader = sizeof(void*) > kAlign ? sizeof(void*) : kAlign;
    static constexpr size_t SlotSize() { return kHeader + (sizeof(T) + kAlign - 1) / kAlign * kAlign; }

    uint32_t guard = kLiveGuard;
    int blockSize = 0;
    Array<AllocPool<T>*> poolsWithFree;
    Array<AllocPool<T>*> allPools;

    // blockSize: bytes of one block buffer, a multiple of 4 (for example 32 * sizeof(T)).
    explicit PoolAllocator(int blockBytes) : blockSize(blockBytes) {}
    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;
    virtual ~PoolAllocator()
    {
        Reset();
        guard = kDeadGuard;
    }

    template <typename... Args>
    T* Allocate(Args&&... args)
    {
        if (poolsWithFree.IsEmpty())
        {
            AllocPool<T>* pool = NewBlock();
            poolsWithFree.Add(pool);
            allPools.Add(pool);
        }
        AllocPool<T>* pool = poolsWithFree[0];
        int slot = pool->stack[pool->used];
        ++pool->used;
        --pool->free;
        if (pool->free == 0)
        {
            poolsWithFree[0] = poolsWithFree.Last();
            poolsWithFree.SetSize(poolsWithFree.Length() - 1);
        }
        unsigned char* start = pool->buffer + slot * SlotSize();
        return new (start + kHeader) T(std::forward<Args>(args)...);
    }

    void Free(T* object)
    {
        if (!object)
            return;
        unsigned char* start = reinterpret_cast<unsigned char*>(object) - kHeader;
        AllocPool<T>* pool = *reinterpret_cast<AllocPool<T>**>(start);
        KV_ASSERT_MSG(pool && pool->owner == this, "Object was not allocated by this pool.");
        if (!pool || pool->owner != this)
            return;
        KV_ERROR_MSG(pool->used > 0, "Too many deallocations.");
        if (pool->used <= 0)
            return;
        object->~T();
        --pool->used;
        ++pool->free;
        pool->stack[pool->used] = static_cast<uint16_t>((start - pool->buffer) / SlotSize());
        if (pool->free == 1)
            poolsWithFree.Add(pool);
    }

    // Destroys every object still allocated and frees every block; the allocator stays usable.
    void Reset()
    {
        for (AllocPool<T>* pool : allPools)
            DestroyBlock(pool);
        allPools.Free();
        poolsWithFree.Free();
    }

    // Objects handed out and not yet freed, over all blocks.
    int LiveCount() const
    {
        int live = 0;
        for (const AllocPool<T>* pool : allPools)
            live += pool->used;
        return live;
    }

private:
    AllocPool<T>* NewBlock()
    {
        KV_ERROR_MSG(blockSize % 4 == 0, "Pool allocator buffer size must be a multiple of 4.");
        int size = blockSize;
        long n = size > 4 ? (size - 4) / static_cast<long>(SlotSize() + 2) : 0;
        KV_ERROR_MSG(n <= 65534, "Too many objects in alloc object, max is 65534.");
        if (n > 65534)
            n = 65534;
        KV_ERROR_MSG(n > 0, "Pool allocator buffer is too small for one object.");
        if (n <= 0)
            n = 1;
        // The buffer holds the slots and the stack whatever the asked size was rounded to.
        size_t bytes = static_cast<size_t>(n) * SlotSize() + static_cast<size_t>(n) * 2;
        if (bytes < static_cast<size_t>(size > 0 ? size : 0))
            bytes = static_cast<size_t>(size);
        AllocPool<T>* pool = new AllocPool<T>;
        pool->owner = this;
        pool->bufferSize = static_cast<int>(bytes);
        pool->buffer = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(kAlign)));
        pool->slotCount = static_cast<int>(n);
        pool->stack = reinterpret_cast<uint16_t*>(pool->buffer + bytes - static_cast<size_t>(n) * 2);
        for (int i = 0; i < n; ++i)
        {
            pool->stack[i] = static_cast<uint16_t>(i);
            *reinterpret_cast<AllocPool<T>**>(pool->buffer + i * SlotSize()) = pool;
        }
        pool->used = 0;
        pool->free = static_cast<int>(n);
        return pool;
    }

    void DestroyBlock(AllocPool<T>* pool)
    {
        // The first `used` stack entries are exactly the slots still in use.
        for (int i = 0; i < pool->used; ++i)
        {
            unsigned char* start = pool->buffer + pool->stack[i] * SlotSize();
            reinterpret_cast<T*>(start + kHeader)->~T();
        }
        ::operator delete(pool->buffer, std::align_val_t(kAlign));
        delete pool;
    }
};

#pragma once
// A message class whose objects come from a block pool of their own and go back to it when their last
// reference is released. A block holds exactly BlockMessages messages; 0 sizes a block at 32 messages' bytes
// (slightly fewer fit, since each slot also carries its block link and stack entry):
//     class Message_WeaponHit : public PooledMessage<Message_WeaponHit> { ... };
//     Message_WeaponHit* m = Message_WeaponHit::Create(); m->SetManager(mgr); ...; m->Send();
// A message that was created and never sent is given back with Discard.
#include "SDK/DataStructures/PoolAllocator.h"
#include "SDK/Reflection/MessageSystem/Message.h"

template <typename T, int BlockMessages = 0> class PooledMessage : public Message
{
public:
    static T* Create() { return Pool().Allocate(); }
    void Discard() { Pool().Free(static_cast<T*>(this)); }
    void Release() override { Pool().Free(static_cast<T*>(this)); }

    static PoolAllocator<T>& Pool()
    {
        static PoolAllocator<T> pool(BlockBytes());
        return pool;
    }
    // The block buffer: the slots, their 16-bit stack entries and the 4 bytes the allocator keeps back,
    // rounded up to a multiple of 4.
    static constexpr int BlockBytes()
    {
        if (BlockMessages <= 0)
            return 32 * static_cast<int>(sizeof(T));
        const int bytes = 4 + BlockMessages * static_cast<int>(PoolAllocator<T>::SlotSize() + 2);
        return (bytes + 3) / 4 * 4;
    }
};

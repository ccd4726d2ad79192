#pragma once
// A message class whose objects come from a block pool of their own (blocks of 32 messages' size) and go
// back to it when their last reference is released:
//     class Message_WeaponHit : public PooledMessage<Message_WeaponHit> { ... };
//     Message_WeaponHit* m = Message_WeaponHit::Create(); m->SetManager(mgr); ...; m->Send();
// A message that was created and never sent is given back with Discard.
#include "SDK/DataStructures/PoolAllocator.h"
#include "SDK/Reflection/MessageSystem/Message.h"

template <typename T> class PooledMessage : public Message
{
public:
    static T* Create() { return Pool().Allocate(); }
    void Discard() { Pool().Free(static_cast<T*>(this)); }
    void Release() override { Pool().Free(static_cast<T*>(this)); }

    static PoolAllocator<T>& Pool()
    {
        static PoolAllocator<T> pool(32 * static_cast<int>(sizeof(T)));
        return pool;
    }
};

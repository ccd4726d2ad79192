/*
 * Builds and searches the field descriptions of objects, copies one described object onto another,
 * and keeps the prototypes from which objects are made by class name. CopyFrom has both objects
 * describe themselves, pairs the fields by key and type code, and then copies raw bytes,
 * duplicates texts or rebuilds arrays through the members' addresses. A description holds
 * addresses and not values, so it is of use only while the described object lives.
 */
#include "SDK/serializer/SValueList.h"

#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <cstring>

void SValue::SetEnum(const SValueEnum* table, bool isBitmask)
{
    KV_ASSERT(type == TYPE_INT_S32);
    enumTable = table;
    bitmask = isBitmask;
}

// The returned pointer leads into the list's own storage, so set the enum table and flags before
// the next Add, which may move the entries.
SValue* SValueList::Add(int type, void* address, const char* key)
{
    SValue value;
    value.type = type;
    value.address = address;
    value.key = key;
    Array<SValue>::Add(value);
    return &(*this)[Length() - 1];
}

SValue* SValueList::Add(int type, Serializable* object, const char* key)
{
    return Add(type, static_cast<void*>(object), key);
}

SValue* SValueList::Add(int type, SArrayBase* array, const char* key)
{
    return Add(type, static_cast<void*>(array), key);
}

SValue* SValueList::Find(const char* key)
{
    if (!key)
        return nullptr;
    for (SValue& value : *this)
        if (value.key && strcmp(value.key, key) == 0)
            return &value;
    return nullptr;
}

namespace
{
// A local static is constructed on first use, so prototypes can be registered from static
// initialisers in whatever order those run.
Array<Serializable*>& SerializablePrototypes()
{
    static Array<Serializable*> prototypes;
    return prototypes;
}

// Gives the bytes to copy for plain values; 0 marks the types that CopyFrom handles one by one or
// leaves alone.
int SValueCopySize(int type)
{
    switch (type)
    {
    case TYPE_BOOL:
    case TYPE_INT_S8:
    case TYPE_INT_U8:
        return 1;
    case TYPE_INT_S16:
    case TYPE_INT_U16:
        return 2;
    case TYPE_INT_S32:
    case TYPE_INT_U32:
    case TYPE_FLOAT:
    case TYPE_COLOR:
        return 4;
    case TYPE_INT_S64:
    case TYPE_INT_U64:
    case TYPE_DOUBLE:
    case TYPE_INT_PAIR:
        return 8;
    case TYPE_VECTOR3:
        return 12;
    case TYPE_VECTOR4:
        return 16;
    default:
        return 0;
    }
}
}

void RegisterSerializablePrototype(Serializable* prototype)
{
    if (prototype)
        SerializablePrototypes().Add(prototype);
}

Serializable* CreateSerializable(const char* className)
{
    if (!className)
        return nullptr;
    for (Serializable* prototype : SerializablePrototypes())
    {
        const char* name = prototype->GetClassName();
        if (name && strcmp(name, className) == 0)
            return prototype->CreateInstance();
    }
    return nullptr;
}

void ResetSerializablePrototypes() { SerializablePrototypes().Free(); }

bool Serializable::CopyFrom(const Serializable& other)
{
    SValueList mine, theirs;
    DescribeFields(mine);
    const_cast<Serializable&>(other).DescribeFields(theirs);
    for (SValue& field : mine)
    {
        SValue* source = theirs.Find(field.key);
        // Equal addresses mean that an object is copied onto itself; without this test an array
        // would be cleared before its elements were read.
        if (!source || source->type != field.type || source->address == field.address)
            continue;
        int size = SValueCopySize(field.type);
        if (size > 0)
        {
            memcpy(field.address, source->address, static_cast<size_t>(size));
            continue;
        }
        if (field.type == TYPE_STRING)
        {
            char*& destination = *static_cast<char**>(field.address);
            // The new text is made before the old one is released.
            char* copy = StrDup(*static_cast<char* const*>(source->address));
            delete[] destination;
            destination = copy;
        }
        else if (field.type == TYPE_ARRAY)
        {
            SArrayBase* destination = static_cast<SArrayBase*>(field.address);
            SArrayBase* from = static_cast<SArrayBase*>(source->address);
            destination->Clear();
            for (int i = 0; i < from->Length(); ++i)
            {
                Serializable* element = from->Get(i);
                if (!element)
                    continue;
                // The source element creates the copy, so the copy has the element's own class and
                // not just the array's base. It is handed to the destination only once its fields
                // are copied; until then a failure deletes it here.
                Serializable* copy = element->CreateInstance();
                if (!copy || !copy->CopyFrom(*element))
                {
                    delete copy;
                    return false;
                }
                destination->Push(copy);
            }
        }
        // TYPE_OBJECT: an embedded object keeps its own values.
    }
    return true;
}

int GetSerializablePrototypeCount()
{
    return SerializablePrototypes().Length();
}

Serializable* GetSerializablePrototype(int index)
{
    Array<Serializable*>& all = SerializablePrototypes();
    return index >= 0 && index < all.Length() ? all[index] : nullptr;
}

/*
 * Turns references between game objects into table indices for a saved state, and back into
 * pointers. Writer and reader share one static table and one static list of pending links, so a
 * Reset belongs between two states. Writing fills the table as references are met; reading only
 * queues slots, and the pointers appear when ResolveLinks runs over a table refilled through
 * SetObjectAt. Definition lists bypass both and go straight through the current mode's registry.
 */
#include "SDK/GameObjects/ObjectLinker.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/DataBuffer.h"

namespace
{
// Indices travel as 16 bits and readers take them as signed: the table never grows past this.
constexpr int kMaxTableSize = 32768;

Array<GameObject*>& Table()
{
    static Array<GameObject*> table;
    // Entry 0 has to exist before the first lookup: a null reference then finds it and yields 0,
    // and the first real object gets 1.
    if (table.Length() == 0)
        table.Add(nullptr);
    return table;
}

Array<ObjectLinker::TObjLink>& Links()
{
    static Array<ObjectLinker::TObjLink> links;
    return links;
}

MapEditor* CurrentRegistry()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetMapEditor() : nullptr;
}
} // namespace

void ObjectLinker::Reset()
{
    Array<GameObject*>& table = Table();
    table.Clear();
    table.Add(nullptr);
    Links().Clear();
}

int ObjectLinker::IndexOf(GameObject* object)
{
    Array<GameObject*>& table = Table();
    const int at = table.IndexOf(object);
    if (at >= 0)
        return at;
    // A state that names more objects than 16 bits can carry writes the rest as none.
    KV_ASSERT(table.Length() < kMaxTableSize);
    // The last index handed out is 32767, the largest that ReadInt16 gives back as positive; 32768
    // would return as -32768.
    if (table.Length() >= kMaxTableSize)
        return 0;
    table.Add(object);
    return table.Length() - 1;
}

void ObjectLinker::WriteObjectRef(GameObject* object, DataBuffer& buffer)
{
    buffer.WriteUInt16(static_cast<uint16_t>(IndexOf(object)));
}

int ObjectLinker::ReadObjectRef(GameObject** slot, DataBuffer& buffer)
{
    const int index = buffer.ReadInt16();
    // A null slot still consumes the index, so a caller can step over a reference it does not
    // want.
    if (slot)
        Links().Add(TObjLink{slot, index});
    return index;
}

void ObjectLinker::SetObjectAt(int index, GameObject* object)
{
    if (index < 0 || index >= kMaxTableSize)
        return;
    Array<GameObject*>& table = Table();
    // Index 5 in a table of length 1 adds entries 1 to 5 as null, then entry 5 takes the object.
    while (table.Length() <= index)
        table.Add(nullptr);
    table[index] = object;
}

void ObjectLinker::ResolveLinks()
{
    const Array<GameObject*>& table = Table();
    for (const TObjLink& link : Links())
        *link.slot = link.index > 0 && link.index < table.Length() ? table[link.index] : nullptr;
}

bool ObjectLinker::WriteAllSnapshots(DataBuffer& buffer)
{
    for (int i = 1; i < Table().Length(); ++i)
        if (GameObject* object = Table()[i]; object && !object->WriteSnapshot(buffer))
            return false;
    return true;
}

bool ObjectLinker::ReadAllSnapshots(DataBuffer& buffer)
{
    // No index or marker is read between snapshots, so the table must hold the same objects in the
    // same order as when they were written.
    for (int i = 1; i < Table().Length(); ++i)
        if (GameObject* object = Table()[i]; object && !object->ReadSnapshot(buffer))
            return false;
    return true;
}

void ObjectLinker::WriteRefList(const Array<ObjectDef*>& defs, DataBuffer& buffer)
{
    MapEditor* registry = CurrentRegistry();
    buffer.WriteUInt16(static_cast<uint16_t>(defs.Length()));
    // Without a registry each definition is still written, as -1, so the count matches the entries
    // that follow.
    for (ObjectDef* def : defs)
        buffer.WriteInt16(static_cast<int16_t>(registry ? registry->IndexOfObjectDef(def) : -1));
}

void ObjectLinker::ReadRefList(Array<ObjectDef*>& out, DataBuffer& buffer)
{
    out.Clear();
    int count = buffer.ReadInt16();
    if (count <= 0)
        return;
    MapEditor* registry = CurrentRegistry();
    for (int i = 0; i < count && !buffer.Failed(); ++i)
    {
        const int index = buffer.ReadInt16();
        ObjectDef* def = registry ? registry->GetObjectDef(index) : nullptr;
        if (def)
            out.Add(def);
    }
}

void ObjectLinker::ForgetObject(GameObject* object)
{
    if (!object)
        return;
    Array<GameObject*>& table = Table();
    // Entries are blanked, not removed, because later objects must keep the indices already
    // written or pending. The loop runs on after a match, as SetObjectAt may have stored the
    // object twice.
    for (int i = 1; i < table.Length(); ++i)
        if (table[i] == object)
            table[i] = nullptr;
}

void ObjectLinker::DropLinksInto(const void* begin, int bytes)
{
    const char* low = static_cast<const char*>(begin);
    const char* high = low + bytes;
    Array<TObjLink>& links = Links();
    // Walks backwards so that a removal moves only links already checked.
    for (int i = links.Length() - 1; i >= 0; --i)
    {
        const char* slot = reinterpret_cast<const char*>(links[i].slot);
        if (slot >= low && slot < high)
            links.RemoveAt(i);
    }
}

int ObjectLinker::GetTableSize() { return Table().Length(); }

GameObject* ObjectLinker::GetObjectAt(int index)
{
    const Array<GameObject*>& table = Table();
    return index >= 0 && index < table.Length() ? table[index] : nullptr;
}

int ObjectLinker::GetPendingLinkCount() { return Links().Length(); }

#pragma once
// ObjectLinker: the one table through which saved states name game objects. While writing, every object
// reference becomes a 16-bit index into the table (entry 0 is none; an object joins the table at its first
// reference). While reading, each reference is recorded as a pending link {slot, index}; once every object
// has read its state (and the table has been rebuilt with SetObjectAt), ResolveLinks fills all slots.
//
// Lists of map definitions are written as indices into the current mode's map registry (MapEditor's object
// definitions): a 16-bit count, then one signed 16-bit index each (-1 for a definition not in the registry).
// Definitions exist before any state is read, so those lists are resolved at once.
//
// Main thread only; the table serves one state at a time and owns nothing. Objects and link owners that die
// while links are pending take themselves out (ForgetObject, DropLinksInto), so ResolveLinks never writes
// through a stale slot nor stores a deleted object.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class DataBuffer;
class GameObject;
class ObjectDef;

class ObjectLinker
{
public:
    struct TObjLink
    {
        GameObject** slot = nullptr;
        int32_t index = 0;
    };

    // Empties the table and the pending links, then enters the null entry 0.
    static void Reset();
    // The object's index (appended at its first reference; none is 0), as unsigned 16 bits.
    static void WriteObjectRef(GameObject* object, DataBuffer& buffer);
    // Reads an index (signed 16 bits) and records the link; the slot is filled by ResolveLinks only.
    static int ReadObjectRef(GameObject** slot, DataBuffer& buffer);
    // Grows the table with none entries until it holds index, then stores the object there.
    static void SetObjectAt(int index, GameObject* object);
    // The object's index, appending it when absent.
    static int IndexOf(GameObject* object);
    // Fills every pending slot from the table: an index outside the table gives none. The links stay
    // recorded until the next Reset.
    static void ResolveLinks();
    // WriteSnapshot (ReadSnapshot) of every object of the table from index 1, the size read again before
    // each, so objects first named inside a snapshot are written in the same walk. False at the first
    // object that fails; none entries are skipped.
    static bool WriteAllSnapshots(DataBuffer& buffer);
    static bool ReadAllSnapshots(DataBuffer& buffer);

    // The definitions as registry indices (16-bit count, then an index each).
    static void WriteRefList(const Array<ObjectDef*>& defs, DataBuffer& buffer);
    // Empties out, then appends the registry's definition of each index; indices the registry does not hold
    // are skipped, so the list names no definition that is not there. A count of 0 or below reads nothing
    // more; a count larger than the bytes left allows reads what is there (the buffer marks the shortfall).
    static void ReadRefList(Array<ObjectDef*>& out, DataBuffer& buffer);

    // The object leaves the table (its entries become none), so a link resolved later finds none.
    static void ForgetObject(GameObject* object);
    // Drops the pending links whose slots lie in [begin, begin + bytes): their owner is going away.
    static void DropLinksInto(const void* begin, int bytes);

    static int GetTableSize();
    static GameObject* GetObjectAt(int index);
    static int GetPendingLinkCount();
};

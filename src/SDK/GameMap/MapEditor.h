#pragma once
// MapEditor: the map's definition registry. It holds every definition of the loaded map in three owned
// lists (object definitions, triggers, others), finds them by name, names new ones uniquely, reads and
// writes the map file's definitions section, resolves the name links between definitions, runs their
// per-frame updates, and saves and restores their run state.
//
// Definitions section (little-endian): object count (u32), then per object its class name and property
// text (both NUL-terminated); trigger count, then per trigger class name, property text and script text;
// other count, then per definition class name and property text. A class name must be a registered
// definition class of that list's kind: anything else refuses the map.
//
// After a load, a trigger bound to a checkpoint (id 0 or more) other than the game mode's current one is
// disabled before any script runs, and every enabled trigger's script starts from its first action.
//
// Definition index lists (inside other saved records): a 16-bit count, then one signed 16-bit position in
// the object list each (-1 for a definition not there). Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class BaseDef;
class DataBuffer;
class ObjectDef;
class ScriptReader;
class TriggerDef;

class MapEditor
{
public:
    MapEditor() = default;
    // Deletes every definition of its lists.
    ~MapEditor();
    MapEditor(const MapEditor&) = delete;
    MapEditor& operator=(const MapEditor&) = delete;

    // Appends the definition to the object list for an ObjectDef, the trigger list for a trigger, else the
    // other list; a definition already held is not added twice. Owned from here.
    void AddDef(BaseDef* def);
    // Takes out the first occurrence (order kept); the definition is not deleted.
    void RemoveDef(BaseDef* def);
    // Deletes every definition.
    void DeleteAll();

    // The first definition of that list with exactly that name; none without.
    ObjectDef* FindObjectDef(const char* name) const;
    BaseDef* FindOtherDef(const char* name) const;
    TriggerDef* FindTriggerDef(const char* name) const;
    // Object list, then other list, then triggers.
    BaseDef* FindDef(const char* name) const;
    // Another definition of any list has the same name.
    bool HasDuplicateName(const BaseDef* def) const;
    // "<base>_NNN" with the first n from 1 that names no definition; the base loses a trailing run of
    // digits and the underscore before it, and is cut to 127 characters. out holds at least 128 + 12.
    void MakeUniqueName(const char* base, char* out, int capacity) const;

    // Reads the section; false at the first bad class name, property text, script text or count the
    // buffer cannot hold (definitions read so far stay). Links are resolved at the end, then the scripts'
    // links, then the checkpoint rule and the scripts' start.
    bool Load(DataBuffer& buffer);
    // Writes the section; false when a property text does not fit its 32,768 characters or the buffer
    // refuses the bytes.
    bool Save(DataBuffer& buffer);
    // Fills every collected link with the definition of its name (none, reported, for an unknown name) and
    // empties the link and string pools.
    void ResolveLinks();
    // OnMatchStart of every trigger, object and other definition, then their UpdateTransform.
    void StartMatch();
    void UpdateDefs();
    void UpdateOthers();
    // Update of every trigger in list order.
    void UpdateTriggers();
    // Passes 0 and 1 only: the scene's projection and camera view into the device, then (when
    // drawTriggers) RenderEditor of every trigger.
    void RenderTriggers(int pass);
    // SaveState / LoadState / IsStateReady of triggers, others, then objects; false at the first false.
    bool SaveStates(DataBuffer& buffer);
    bool LoadStates(DataBuffer& buffer);
    bool AreStatesReady();
    void WriteObjectDefRefs(const Array<ObjectDef*>& defs, DataBuffer& buffer) const;
    // Empties out, then one entry per index: the object definition there, or none for an index outside.
    void ReadObjectDefRefs(Array<ObjectDef*>& out, DataBuffer& buffer) const;

    int GetObjectDefCount() const { return m_objectDefs.Length(); }
    // None for an index outside the list.
    ObjectDef* GetObjectDef(int index) const;
    // The definition's position in the object list, or -1.
    int IndexOfObjectDef(const ObjectDef* def) const;
    const Array<ObjectDef*>& GetObjectDefs() const { return m_objectDefs; }
    const Array<TriggerDef*>& GetTriggerDefs() const { return m_triggerDefs; }
    const Array<BaseDef*>& GetOtherDefs() const { return m_otherDefs; }

    bool drawTriggers = true;

private:
    bool LoadTriggers(DataBuffer& buffer, ScriptReader& reader);
    // step on every trigger, then every other definition, then every object definition; false at the first
    // definition that answers false.
    template <typename Step> bool EveryDefinition(Step step)
    {
        for (TriggerDef* def : m_triggerDefs)
            if (!step(def))
                return false;
        for (BaseDef* def : m_otherDefs)
            if (!step(def))
                return false;
        for (ObjectDef* def : m_objectDefs)
            if (!step(def))
                return false;
        return true;
    }

    Array<ObjectDef*> m_objectDefs;
    Array<TriggerDef*> m_triggerDefs;
    Array<BaseDef*> m_otherDefs;
};

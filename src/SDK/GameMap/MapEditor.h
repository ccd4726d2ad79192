#pragma once
// MapEditor: the map's definition registry. So far the least the saved states need: the object definitions
// in the order they were added (owned), the other definitions (owned), and the index of an object definition
// in its list, which saved records use to name definitions. Finding by name, unique names, loading and
// saving the definitions section and the per-frame updates grow here.
#include "SDK/DataStructures/Array.h"

class BaseDef;
class ObjectDef;

class MapEditor
{
public:
    MapEditor() = default;
    // Deletes every definition of its lists.
    ~MapEditor();
    MapEditor(const MapEditor&) = delete;
    MapEditor& operator=(const MapEditor&) = delete;

    // Appends the definition to the object list when it is an ObjectDef, else to the other list; a
    // definition already held is not added twice. Owned from here.
    void AddDef(BaseDef* def);
    // Takes out the first occurrence (order kept); the definition is not deleted.
    void RemoveDef(BaseDef* def);

    int GetObjectDefCount() const { return m_objectDefs.Length(); }
    // None for an index outside the list.
    ObjectDef* GetObjectDef(int index) const;
    // The definition's position in the object list, or -1.
    int IndexOfObjectDef(const ObjectDef* def) const;

private:
    Array<ObjectDef*> m_objectDefs;
    Array<BaseDef*> m_otherDefs;
};

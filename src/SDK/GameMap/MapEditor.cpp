#include "SDK/GameMap/MapEditor.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"

MapEditor::~MapEditor()
{
    for (ObjectDef* def : m_objectDefs)
        delete def;
    for (BaseDef* def : m_otherDefs)
        delete def;
}

void MapEditor::AddDef(BaseDef* def)
{
    if (!def)
        return;
    if (def->IsA(ObjectDef::s_typeId))
    {
        ObjectDef* objectDef = static_cast<ObjectDef*>(def);
        if (!m_objectDefs.Contains(objectDef))
            m_objectDefs.Add(objectDef);
    }
    else if (!m_otherDefs.Contains(def))
        m_otherDefs.Add(def);
}

void MapEditor::RemoveDef(BaseDef* def)
{
    if (def && def->IsA(ObjectDef::s_typeId))
        m_objectDefs.Remove(static_cast<ObjectDef*>(def));
    else
        m_otherDefs.Remove(def);
}

ObjectDef* MapEditor::GetObjectDef(int index) const
{
    return index >= 0 && index < m_objectDefs.Length() ? m_objectDefs[index] : nullptr;
}

int MapEditor::IndexOfObjectDef(const ObjectDef* def) const
{
    for (int i = 0; i < m_objectDefs.Length(); ++i)
        if (m_objectDefs[i] == def)
            return i;
    return -1;
}

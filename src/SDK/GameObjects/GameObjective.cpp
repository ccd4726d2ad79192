/*
 * Keeps an objective and its target definitions pointing at each other, and pushes the resulting
 * mark to the live objects and the HUD. Changes of targets, state or type end in
 * UpdateTargetMarks, which asks each definition rather than this objective, since several
 * objectives can share a target. Loading takes two steps: ReadState fills the targets, and
 * RelinkAfterRead then enters this objective into their lists and refreshes the marks.
 */
#include "SDK/GameObjects/GameObjective.h"

#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Misc.h"

GameObjective::~GameObjective()
{
    // Definitions outlive their objectives' entries only if the objective leaves their lists.
    for (ObjectDef* def : m_targets)
        def->objectives.Remove(this);
    delete[] m_name;
    delete[] m_text;
}

void GameObjective::SetName(const char* name)
{
    delete[] m_name;
    m_name = StrDup(name);
}

void GameObjective::SetText(const char* text, int32_t textId)
{
    delete[] m_text;
    m_text = StrDup(text);
    m_textId = textId;
}

void GameObjective::DropTargets()
{
    for (ObjectDef* def : m_targets)
        def->objectives.Remove(this);
    // Runs between leaving the lists and emptying the targets: the definitions no longer count
    // this objective, yet m_targets still says whose marks to recompute. Emptied first, the old
    // objects would keep their marks.
    UpdateTargetMarks();
    m_targets.Clear();
}

void GameObjective::SetTargets(const Array<BaseDef*>& entries)
{
    DropTargets();
    for (BaseDef* entry : entries)
    {
        if (!entry || !entry->IsA(ObjectDef::s_typeId))
            continue;
        ObjectDef* def = static_cast<ObjectDef*>(entry);
        def->objectives.Add(this);
        m_targets.Add(def);
    }
    UpdateTargetMarks();
}

void GameObjective::SetTarget(BaseDef* entry)
{
    DropTargets();
    if (entry && entry->IsA(ObjectDef::s_typeId))
    {
        ObjectDef* def = static_cast<ObjectDef*>(entry);
        def->objectives.Add(this);
        m_targets.Add(def);
    }
    UpdateTargetMarks();
}

void GameObjective::SetState(int32_t state)
{
    m_state = state;
    UpdateTargetMarks();
}

void GameObjective::SetType(int32_t type)
{
    m_type = type;
    UpdateTargetMarks();
}

void GameObjective::UpdateTargetMarks()
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    HEViewerList* viewers = hud ? hud->viewers : nullptr;
    for (ObjectDef* def : m_targets)
    {
        GameObject* object = def->GetObject();
        if (!object)
            continue;
        // With two objectives on one definition, completing one leaves the mark on while the other
        // is active.
        const bool active = def->HasActiveObjective();
        object->SetObjectiveMark(active);
        if (viewers)
            viewers->BroadcastEvent(object, active, m_useStealth, m_useSymbol);
    }
}

bool GameObjective::WriteState(DataBuffer& buffer)
{
    buffer.WriteMagic();
    buffer.WriteString(m_name);
    buffer.WriteString(m_text);
    buffer.WriteInt32(m_textId);
    buffer.WriteUInt8(m_primary);
    buffer.WriteUInt16(static_cast<uint16_t>(m_state));
    ObjectLinker::WriteRefList(m_targets, buffer);
    buffer.WriteUInt16(static_cast<uint16_t>(m_type));
    buffer.WriteUInt8(m_visible);
    return true;
}

bool GameObjective::ReadState(DataBuffer& buffer)
{
    // The targets are replaced: no definition may keep listing this objective for a target it lost.
    DropTargets();
    buffer.CheckMagic();
    char text[OBJECTIVE_MAX_TEXT + 1];
    buffer.ReadString(text, sizeof text);
    SetName(text);
    buffer.ReadString(text, sizeof text);
    const int32_t textId = buffer.ReadInt32();
    SetText(text, textId);
    m_primary = buffer.ReadUInt8() ? 1 : 0;
    // Assigned directly, not through SetState, because the marks wait for RelinkAfterRead. The 16
    // bits come back signed: -1 is written as 65535 and read as -1, but 40000 would return as
    // -25536.
    m_state = buffer.ReadInt16();
    ObjectLinker::ReadRefList(m_targets, buffer);
    m_type = buffer.ReadInt16();
    m_visible = buffer.ReadUInt8() ? 1 : 0;
    return !buffer.Failed();
}

bool GameObjective::RelinkAfterRead()
{
    // The Contains test keeps a second call from listing the objective twice.
    for (ObjectDef* def : m_targets)
        if (!def->objectives.Contains(this))
            def->objectives.Add(this);
    UpdateTargetMarks();
    return true;
}

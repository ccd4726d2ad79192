// The match's objects made from the map's definitions, the per-step map script and the saved match state.
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/TriggerConsole.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"

uint8_t GameMode::GetCheckpoint() { return GetGameLayer().GetCheckpoint(); }

void GameMode::CreateMapObjects()
{
    if (!m_mapEditor)
        return;
    const uint32_t mask = static_cast<uint32_t>(GetModeMask());
    const int32_t checkpoint = GetCheckpoint();
    // Objects made here may add definitions (a game's own vehicles): walk by index over the count at start.
    const int count = m_mapEditor->GetObjectDefCount();
    for (int i = 0; i < count; ++i)
    {
        ObjectDef* def = m_mapEditor->GetObjectDef(i);
        if (!def || !def->SpawnsAtMatchStart(mask, checkpoint, createAllDefinitions))
            continue;
        GameObject* object = CreateObject(def, nullptr);
        GameActor* actor = object ? object->GetActor() : nullptr;
        if (actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER)
            SetPlayerActor(actor);
    }
}

void GameMode::SetMapEditor(MapEditor* editor)
{
    m_mapEditor = editor;
    InstallMapTriggerConsole(editor != nullptr);
}

void GameMode::UpdateMapScript()
{
    if (!m_mapEditor)
        return;
    m_mapEditor->UpdateDefs();
    m_mapEditor->UpdateTriggers();
}

bool GameMode::SaveMatchState(DataBuffer& buffer)
{
    ObjectLinker::Reset();
    WriteStateHeader(buffer);
    if (m_mapEditor && !m_mapEditor->SaveStates(buffer))
        return false;
    ObjectLinker::WriteObjectRef(GetPlayerObject(), buffer);
    if (!ObjectLinker::WriteAllSnapshots(buffer))
        return false;
    buffer.WriteUInt16(static_cast<uint16_t>(m_objectives.Length()));
    for (GameObjective* objective : m_objectives)
        if (!objective->WriteState(buffer))
            return false;
    // The HUD panel's kept texts; a count of 0 without a panel keeps the layout the same.
    if (m_hud && m_hud->messageQueue)
        m_hud->messageQueue->WriteHistory(buffer);
    else
        buffer.WriteUInt32(0);
    // The result as it stands (a match not yet decided writes the fresh record's values).
    const ResultInfo result = m_result ? *m_result : ResultInfo{};
    buffer.WriteInt32(result.kind);
    buffer.WriteInt32(result.valueA);
    buffer.WriteInt32(result.valueB);
    buffer.WriteFloat(m_sunZenith);
    return !buffer.Failed();
}

// Capture the flag: the flags, their bases and the rules of touches and drops.
#include "Game/GameModes/GameModeCTF.h"

#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TeamAI_CTF.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"

namespace
{
constexpr int32_t kFlagMarker = 177;
constexpr int32_t kTeamAreaMarker = 153;
} // namespace

// SetupMatch passes i - 1 for tanks 1 to 13, so the index runs from 0 to 12. Index 12 lies past
// the last group and falls through to 0. As the tanks alternate sides, each group of four is
// shared out two and two.
int FlagMatchClasses::ForIndex(int index)
{
    if (index >= 4 && index < 8)
        return 1;
    if (index >= 8 && index < 12)
        return 2;
    return 0;
}

GameModeCTF::GameModeCTF() { m_matchKind = CUSTOM_KIND_CTF; }

bool GameModeCTF::HasRequiredSpawnPoints()
{
    for (int team = 0; team < 2; ++team)
    {
        GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE);
        GetSpawnPointDef(team, SpawnPointDef::SPAWN_FLAG);
    }
    return true;
}

void GameModeCTF::ResetDefPosition(ObjectDef* definition)
{
    if (definition)
        FaceTowards(definition, GetSpawnPointDef(definition->team == 0 ? 1 : 0, SpawnPointDef::SPAWN_FLAG)->GetPosition());
}

void GameModeCTF::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    // The custom transform is worked out first and stands for everything but a flag. A flag keeps
    // it too while there is no navigation mesh or spawn selection is not ready.
    GameModeCustom::GetStartTransform(object, position, orientation);
    FlagDef* definition = object ? RCast<FlagDef>(object->GetDefinition()) : nullptr;
    if (definition && HasNavigationMesh() && m_spawnSelectionReady)
    {
        PlaceFlagAtBase(definition);
        position = definition->GetPosition();
        orientation = Quaternion();
    }
}

FlagDef* GameModeCTF::GetEnemyFlagDef(int team) { return GetFlagDef(GetOpposingTeam(team)); }

FlagObject* GameModeCTF::GetFlagObject(int team) const
{
    FlagDef* definition = GetFlagDef(team);
    return definition ? dynamic_cast<FlagObject*>(definition->GetObject()) : nullptr;
}

void GameModeCTF::PlaceFlagAtBase(FlagDef* definition)
{
    if (!definition)
        return;
    // Only team 1 uses base 1; any other value falls back to base 0. ReturnFlagIfAway makes the
    // same choice, so both measure from one point.
    SpawnPointDef* base = GetSpawnPointDef(definition->team == 1 ? 1 : 0, SpawnPointDef::SPAWN_FLAG);
    Vector3 position = base->GetPosition();
    // The spawn grid's search reaches a cell past the radius (and snaps onto the mesh): an answer outside the
    // base's ring would put the flag "home" where its ring does not show it, so the ground at the base's own
    // point serves instead.
    Vector3 found;
    if (m_respawnMap)
    {
        const bool ok = m_respawnMap->FindSpawnPosition(base->GetPosition(), base->GetScale(), &found, true);
        // Compared flat, without height, in squared units: with a base scale of 10, an offset of
        // (6, 8) gives 100 and is accepted, while (8, 8) gives 128 and is refused.
        const float dx = found.x - position.x, dz = found.z - position.z;
        if (ok && dx * dx + dz * dz <= base->GetScale() * base->GetScale())
            position = found;
        else
            position.y = GetTerrainHeight(position);
    }
    definition->SetPosition(position);
    if (GameObject* object = definition->GetObject())
        object->SetPosition(position);
}

void GameModeCTF::ReturnFlagIfAway(FlagObject* flag)
{
    FlagDef* definition = flag ? flag->GetFlagDef() : nullptr;
    if (!definition)
        return;
    SpawnPointDef* base = GetSpawnPointDef(definition->team == 1 ? 1 : 0, SpawnPointDef::SPAWN_FLAG);
    // A base scale of 10 gives a limit of 20, compared as 400 against the squared distance. The
    // test is strict: a flag exactly at the limit stays and gets no new pickup lock.
    const float limit = 2.0f * base->GetScale();
    if ((flag->GetPosition() - base->GetPosition()).LengthSquared() > limit * limit)
    {
        PlaceFlagAtBase(definition);
        flag->AddPickupLock();
    }
}

void GameModeCTF::PickUpFlag(FlagObject* flag, GameObject* tank)
{
    flag->SetCarrier(tank);
    flag->AddPickupLock();
}

// Takes the carried enemy flag, not the one touched at home. The count goes to the side opposing
// the flag's own team, and a side outside 0 and 1 is left out because m_captures has two slots.
void GameModeCTF::CaptureFlag(FlagObject* flag)
{
    if (FlagDef* definition = flag->GetFlagDef())
        if (const int team = GetOpposingTeam(definition->team); team == 0 || team == 1)
            ++m_captures[team];
    flag->SetCarrier(nullptr);
    PlaceFlagAtBase(flag->GetFlagDef());
    flag->AddPickupLock();
}

void GameModeCTF::OnFlagTouched(FlagObject* flag, GameObject* toucher)
{
    // Touches count only in a running match, from a tank, and on a flag nobody carries, so contact
    // cannot take a flag from its carrier.
    if (!flag || !toucher || m_matchState != MATCH_STATE_RUNNING || !RCast<TankDef>(toucher->GetDefinition()) ||
        flag->GetCarrier())
        return;
    FlagDef* definition = flag->GetFlagDef();
    if (!definition)
        return;
    const int team = toucher->GetTeamId();
    if (team != definition->team)
    {
        PickUpFlag(flag, toucher);
        return;
    }
    // A flag without an enemy flag beside it is never captured.
    if (FlagDef* enemy = GetEnemyFlagDef(team))
        if (auto* enemyFlag = dynamic_cast<FlagObject*>(enemy->GetObject()); enemyFlag && enemyFlag->GetCarrier() == toucher)
            CaptureFlag(enemyFlag);
    // Runs after a capture too: the distance of a team's own flag from its base does not block the
    // capture, and the same touch sends a stray flag home.
    ReturnFlagIfAway(flag);
}

void GameModeCTF::DropFlag(FlagObject* flag)
{
    if (!flag)
        return;
    if (GameObject* carrier = flag->GetCarrier())
    {
        Vector3 position = carrier->GetPosition();
        if (m_respawnMap)
            m_respawnMap->FindNearestSpawn(carrier->GetPosition(), &position, true);
        flag->SetPosition(position);
        if (FlagDef* definition = flag->GetFlagDef())
            definition->SetPosition(position);
    }
    // Reached without a carrier as well: the flag then stays where it lies but still gets a pickup
    // lock.
    flag->SetCarrier(nullptr);
    flag->AddPickupLock();
}

GameModeCTF::~GameModeCTF()
{
    // The flag objects keep pointers to their definitions: they go first.
    ClearObjects();
    for (FlagDef* definition : m_ownedFlagDefs)
        delete definition;
}

void GameModeCTF::UpdateObjects()
{
    // Steps a copy, so that objects entering or leaving m_activeObjects during the step do not
    // shift the loop.
    Array<GameObject*> objects;
    for (GameObject* object : m_activeObjects)
        objects.Add(object);
    Array<GameObject*> removed;
    for (GameObject* object : objects)
    {
        UpdateObjectState(object);
        object->Update();
        // Read after Update, so a tank knocked out in this very step drops its flag now.
        const int state = object->GetState();
        // A carrier leaving play drops what it carries before it is respawned or deleted.
        if (state != GAMEOBJECT_ALIVE)
            for (int team = 0; team < 2; ++team)
                if (FlagObject* flag = GetFlagObject(team); flag && flag->GetCarrier() == object)
                    DropFlag(flag);
        if (state == GAMEOBJECT_WRECK)
            RespawnObject(object, float(m_setupSettings.respawnTimer), nullptr, nullptr);
        else if (state == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        RemoveObject(removed[i]);
        delete removed[i];
    }
}

// The team indexes m_flagDefs directly and must be 0 or 1. The map editor gets the definition when
// there is one; otherwise the mode keeps it and deletes it in its destructor.
FlagDef* GameModeCTF::CreateFlag(int team)
{
    FlagDef* definition = new FlagDef();
    definition->Clear();
    if (m_mapEditor)
        m_mapEditor->AddDef(definition);
    else
        m_ownedFlagDefs.Add(definition);
    // The team must be set before PlaceFlagAtBase, which picks the base by it. Placing comes
    // before CreateObject, so the object is made from a definition already at its base.
    definition->SetTeam(team);
    definition->SetName(team == 0 ? "Flag_Team1" : "Flag_Team2");
    definition->actorId = -1;
    m_flagDefs[team] = definition;
    PlaceFlagAtBase(definition);
    if (auto* flag = dynamic_cast<FlagObject*>(CreateObject(definition, nullptr)))
    {
        flag->SetRules(this);
        flag->ShowAsMapMarker(kFlagMarker);
    }
    return definition;
}

void GameModeCTF::SetupMatch()
{
    InitMapWeather();
    ResetTimedEnvValue();
    if (m_teams)
        m_teams->SetAllRelations(TEAM_RELATION_ENEMY);
    InitSpawnPointSelection();
    if (m_mapEditor)
        for (int team = 0; team < 2; ++team)
            if (GameObject* area = CreateObject(GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE), nullptr))
                area->ShowAsMapMarker(kTeamAreaMarker);
    for (int team = 0; team < 2; ++team)
        CreateFlag(team);
    // Every side plays its own computer tanks, so every side runs the team AIs.
    if (m_teams)
        for (int team = 0; team < 2; ++team)
            if (GameTeam* record = m_teams->GetTeam(team))
                record->SetTeamAI(new TeamAI_CTF(record, this));

    const int level = GetPlayerCardLevel();
    const float difficulty = GetSetupSettings().difficulty;
    const int rank = GetPlayerLevel();
    // Tank 0 is the player's, on side 0, and the low bit of i alternates the rest, so 14 tanks
    // make seven a side.
    for (int i = 0; i < kTankCount; ++i)
    {
        TankDef* definition;
        if (i == 0)
        {
            definition = CreateTeamPlayerTankDef(0);
        }
        else
            definition = CreateComputerTankDef(FlagMatchClasses::ForIndex(i - 1), level - 1, level + 2, 1, difficulty,
                                               rank);
        SpawnTeamTank(definition, i & 1);
    }
    // Offline nobody else is awaited: the match runs at once, as in the other team modes.
    FinishSoloSetup();
    // Both flags are told the same viewing side: 1 when the player's object is on a team other
    // than 0, else 0, also when there is no player object.
    GameObject* player = GetPlayerObject();
    const int viewer = player && player->GetTeamId() != 0 ? 1 : 0;
    for (FlagDef* definition : m_flagDefs)
        if (definition)
            definition->SetFlagSide(viewer);
}

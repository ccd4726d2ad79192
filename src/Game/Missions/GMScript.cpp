#include "Game/Missions/GMScript.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"

GMScript* GMScript::Create(int kind)
{
    switch (kind)
    {
    case MISSION_KIND_ESCORT: return new GMS_Escort();
    case MISSION_KIND_DEFEND_THE_BASE: return new GMS_DefendTheBase();
    case MISSION_KIND_ATTACK_CONVOY: return new GMS_AttackConvoy();
    case MISSION_KIND_TEAM_FIGHT: return new GMS_TeamFight();
    case MISSION_KIND_DESTROY_THE_BASE: return new GMS_DestroyTheBase();
    case MISSION_KIND_GATHER_RESOURCES: return new GMS_GatherResources();
    case MISSION_KIND_RACE: return new GMS_Race();
    default: return nullptr;
    }
}

void GMScript::AdjustSpawnedObject(GameObject* unit)
{
    if (!unit)
        return;
    unit->SetMaxLife(unit->GetMaxLife() * 0.5f);
    unit->SetLife(unit->GetMaxLife());
}

void GMScript::SetupDefenderAI(GameObject* unit, GameObject* /*target*/)
{
    if (!unit)
        return;
    if (unit->GetTeamId() == 0 && !teamZeroUnits.Contains(unit))
        teamZeroUnits.Add(unit);
    if (unit->GetTeamId() == 1 && !teamOneUnits.Contains(unit))
        teamOneUnits.Add(unit);
}

void GMScript::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& rotation)
{
    position = Vector3();
    rotation = Quaternion();
}

TankDef* GMScript::CreatePlayerTankDef()
{
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    return mode ? mode->CreatePlayerTankDef() : nullptr;
}

float GMScript::GetPlayerLifeScale()
{
    if (difficulty > 1.0f)
        return 1.0f;
    return lifeFactor - (lifeFactor - 1.0f) * difficulty;
}

void GMScript::UpdateMarkedObjects(Array<GameObject*>& objects)
{
    if (markTimer <= 0.0f)
        return;
    markTimer -= FrameTime;
    objects.Clear();
    for (GameObject* unit : markedUnits)
        objects.Add(unit);
}

void GMScript::SetDifficulty(float value)
{
    // NaN counts as the easiest.
    if (!(value > 0.0f))
        difficulty = 0.0f;
    else if (value >= 1.0f)
        difficulty = 1.0f;
    else
        difficulty = value;
}

GameObject* GMScript::SpawnMissionTank(const Vector3& position, const Vector3& direction, int tankClass,
                                       StackCfg* stack, int team, const char* name)
{
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    if (!mode)
        return nullptr;
    if (!stack)
        if (GameObject* pooled = mode->TakePooledTank())
        {
            char16_t* wide = CharToWideDup(name ? name : "");
            pooled->SetName(wide);
            delete[] wide;
            pooled->SetTeam(team);
            // A tank the mode removed left its lists: it joins them again.
            if (mode->GetObjects().Contains(pooled))
                mode->EnableObject(pooled);
            else
                mode->AddObject(pooled);
            mode->PlaceObject(pooled, position, direction);
            return pooled;
        }
    if (tankClass == 0)
        tankClass = 1 + int(GlobalRandom().NextU64() % 4);
    return mode->BuildMissionTank(position, direction, tankClass, stack, team, name);
}

template <int Kind> int GMSMissionOfKind<Kind>::GetObjectState(GameObject* object)
{
    return object ? object->GetState() : 0;
}

template class GMSMissionOfKind<MISSION_KIND_ESCORT>;
template class GMSMissionOfKind<MISSION_KIND_DEFEND_THE_BASE>;
template class GMSMissionOfKind<MISSION_KIND_ATTACK_CONVOY>;
template class GMSMissionOfKind<MISSION_KIND_TEAM_FIGHT>;
template class GMSMissionOfKind<MISSION_KIND_DESTROY_THE_BASE>;
template class GMSMissionOfKind<MISSION_KIND_GATHER_RESOURCES>;
template class GMSMissionOfKind<MISSION_KIND_RACE>;

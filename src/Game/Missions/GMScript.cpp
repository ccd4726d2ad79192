/*
 * Supplies what the missions share: random draws, ground and mode queries, and the default
 * behaviour of the base class. Create turns a kind number into a mission object. The queries start
 * from the current game mode or scene and fall back to a neutral value when there is none, so
 * missions can call them without checking first. Unit set-up goes from the game object to its
 * actor and on to the controller and AI, using the mission's difficulty, and adds defenders to the
 * team lists. Objectives and messages are passed on to the mode and its HUD.
 */
#include "Game/Missions/GMScript.h"
#include "Game/Missions/GMS_Race.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_AttackConvoy.h"
#include "Game/Missions/GMS_DefendTheBase.h"
#include "Game/Missions/GMS_DestroyTheBase.h"
#include "Game/Missions/GMS_Escort.h"
#include "Game/Missions/GMS_GatherResources.h"
#include "Game/Missions/GMS_TeamFight.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"

#include <cmath>

namespace
{
constexpr float kMissionVoicePriority = 0.1f;
constexpr float kDryGround = 1.0f;        // world units of terrain height
constexpr float kSpawnAboveGround = 1.0f; // world units
constexpr int kObjectiveKind = 5;
constexpr float kTwoPi = 6.28318530718f;
} // namespace

// --- draws and shared queries --------------------------------------------------------------------------------

float MissionSigned(uint64_t r)
{
    // The top 24 bits of the draw run from 0 to 16777215: 0 gives -1, 8388607 gives 0 and the
    // largest value lands a hair above 1. Code that needs a strict limit of 1 must clamp.
    const uint32_t high = static_cast<uint32_t>(r >> 32);
    return static_cast<float>(high >> 8) / 8388607.0f - 1.0f;
}

// Example: a = -30, b = 30 and r = 2^63, half the range, give 0.
float MissionUniform(float a, float b, uint64_t r)
{
    // r / 2^64 in double keeps all 53 bits a float result can use.
    return a + static_cast<float>(static_cast<double>(r) * 5.421010862427522e-20 * static_cast<double>(b - a));
}

float DrawMissionSigned() { return MissionSigned(GlobalRandom().NextU64()); }

float DrawMissionUniform(float a, float b) { return MissionUniform(a, b, GlobalRandom().NextU64()); }

float MissionGroundHeight(const Vector3& point, float up)
{
    GameMode* mode = GetCurrentGameMode();
    // The two distances add up to 100: with up = 2 the ray starts 2 above the point and reaches 98
    // below it. Ground further from the point's own height than that is missed, so y matters here.
    if (mode && mode->GetPhysicsWorld())
        return mode->GetGroundHeight(point, nullptr, 100.0f - up, up);
    return GetTerrainHeightClamped(point);
}

float MissionGroundUnder(const Vector3& point, float up)
{
    Scene* scene = GetScene();
    Vector3 at = point;
    // Putting the point on the terrain first keeps the short ray in reach whatever height the
    // caller passed. Without a terrain the caller's y is used as it is.
    if (scene && scene->world.terrain)
        at.y = GetTerrainHeightClamped(point);
    return MissionGroundHeight(at, up);
}

GameModeScripted* GetScriptedMode() { return dynamic_cast<GameModeScripted*>(GetCurrentGameMode()); }

float MissionTerrainHeight(float x, float z)
{
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    const float height = terrain ? terrain->GetHeight(x, z) : 0.0f;
    // Ground below zero counts as height 0, the same value as having no terrain.
    return height > 0.0f ? height : 0.0f;
}

float MissionSlopeHeading(const Vector3& point)
{
    Vector3 normal(0.0f, 1.0f, 0.0f);
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    // The normal stays straight up unless there is terrain above height 0, and a straight normal
    // has no heading, so the function then answers 0.
    if (terrain && terrain->GetHeight(point.x, point.z) > 0.0f)
        terrain->GetHeightAndNormal(point.x, point.z, &normal);
    const float length = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    if (normal.x == 0.0f || normal.z == 0.0f || !(length > 0.0f))
        return 0.0f;
    // The horizontal part of the normal points downhill. Equal positive x and z parts give pi/4.
    return std::atan2(normal.z / length, normal.x / length);
}

GameObject* MissionPlayerObject()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetPlayerObject() : nullptr;
}

int MissionRegion()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return -1;
    const MapInfoCfg* entry = MissionList::GetInstance().Get(mode->GetMapConfig().index);
    return entry ? entry->region : -1;
}

int MissionDrillSet()
{
    GameModeScripted* mode = GetScriptedMode();
    return mode ? mode->GetDrillSet() : 0;
}

// --- the base ------------------------------------------------------------------------------------------------

GMScript* GMScript::Create(int kind)
{
    // A new mission kind needs a case here as well as its enum value, otherwise it falls through
    // to null.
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

GMScript::~GMScript() = default;

void GMScript::AdjustSpawnedObject(GameObject* unit)
{
    if (!unit)
        return;
    // The maximum has to change first, since the next line reads it back: 1000 becomes 500 for
    // both. The halving adds up, so call this once per unit; a second call would leave 250.
    unit->SetMaxLife(unit->GetMaxLife() * 0.5f);
    unit->SetLife(unit->GetMaxLife());
}

NavigatorAIController* MissionController(GameObject* unit)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    // The cast gives null for a controller of another type, so callers can use one test for a
    // missing actor, a missing controller and the wrong kind.
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

namespace
{

void SetMissionPursuit(NavigatorAIController* controller)
{
    controller->pursuit.pursue = false;
    controller->pursuit.approach = true;
    controller->pursuit.aimAngle = MISSION_AIM_ANGLE;
    controller->pursuit.distance = MISSION_PURSUIT_DISTANCE;
}

void EnableMissionAI(GameObject* unit, float difficulty)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    // A unit without an actor or AI is passed over. The skill is set before the AI is switched on,
    // so it does not start with an older value.
    if (GameAI* ai = actor ? actor->GetAI() : nullptr)
    {
        ai->SetDifficulty(difficulty);
        ai->SetEnabled(true);
    }
}
} // namespace

void GMScript::SetupUnitAI(GameObject* unit, const char* /*name*/)
{
    if (!unit)
        return;
    // The orders need a navigator's controller, but the AI is enabled below with or without one.
    if (NavigatorAIController* controller = MissionController(unit))
    {
        SetMissionPursuit(controller);
        controller->FreeKill(-1.0f);
    }
    EnableMissionAI(unit, difficulty);
    // A tank already counts as a target for every computer unit (its hit-damage flag): nothing to set here.
}

void GMScript::SetupDefenderAI(GameObject* unit, GameObject* target)
{
    if (!unit)
        return;
    EnableMissionAI(unit, difficulty);
    // The lookup before adding lets this run again for the same unit, as the team fight does when
    // an ally is enabled, without duplicate entries. Units of other teams get their orders but are
    // not listed.
    if (unit->GetTeamId() == 0 && !teamZeroUnits.Contains(unit))
        teamZeroUnits.Add(unit);
    if (unit->GetTeamId() == 1 && !teamOneUnits.Contains(unit))
        teamOneUnits.Add(unit);
    if (NavigatorAIController* controller = MissionController(unit))
    {
        SetMissionPursuit(controller);
        controller->Defend(target, Vector3(), MISSION_DEFEND_ATTACK, MISSION_DEFEND_RETREAT, true, false,
                           MISSION_DEFEND_REPOS_MIN, MISSION_DEFEND_REPOS_MAX, MISSION_AIM_ANGLE, -1.0f);
    }
}

void GMScript::FindFreeSpawnPoint(Vector3& point)
{
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    // Ground of height 1 or more is left where it is. Otherwise eight points 45 degrees apart are
    // tried, starting at +x, and the first dry one wins; if none is dry, x and z stay unchanged.
    if (terrain && terrain->GetHeight(point.x, point.z) < kDryGround)
        for (int i = 0; i < 8; ++i)
        {
            const float angle = kTwoPi * static_cast<float>(i) / 8.0f;
            const float x = point.x + MISSION_SPAWN_PROBE * std::cos(angle);
            const float z = point.z + MISSION_SPAWN_PROBE * std::sin(angle);
            if (terrain->GetHeight(x, z) > kDryGround)
            {
                point.x = x;
                point.z = z;
                break;
            }
        }
    // The ray starts from the y the caller passed in, even when x and z have just moved, so that y
    // should already be close to the ground.
    point.y = MissionGroundHeight(point, 2.0f) + kSpawnAboveGround;
}

namespace
{
void AddMissionObjective(const char* text, int textId)
{
    GameMode* mode = GetCurrentGameMode();
    // Tested before the objective is created, because without a mode there is no list to hand it
    // to.
    if (!mode)
        return;
    auto* objective = new GameObjective();
    objective->SetVisible(true);
    objective->UpdateTargetMarks();
    objective->SetState(OBJECTIVE_ACTIVE);
    objective->UpdateTargetMarks();
    objective->SetType(kObjectiveKind);
    objective->UpdateTargetMarks();
    objective->SetText(text, textId);
    mode->AddObjective(objective);
}
} // namespace

void GMScript::AddObjective(int textId) { AddMissionObjective(nullptr, textId); }

void GMScript::AddObjectiveText(const char* text) { AddMissionObjective(text, 0); }

void GMScript::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& rotation)
{
    position = Vector3();
    rotation = Quaternion();
}

void GMScript::SetupUnitAIChecked(GameObject* unit)
{
    // Units without a navigator's controller are skipped entirely, whereas SetupUnitAI would still
    // enable their AI.
    if (MissionController(unit))
        SetupUnitAI(unit, "");
}

TankDef* GMScript::CreatePlayerTankDef()
{
    GameModeScripted* mode = GetScriptedMode();
    if (!mode)
        return nullptr;
    TankDef* definition = mode->CreatePlayerTankDef();
    // A definition without a build is returned unpainted rather than refused.
    if (definition && definition->GetStack())
    {
        PaintScheme paint;
        mode->GetTeamPaint(0, paint);
        definition->GetStack()->ApplyPaint(paint);
    }
    return definition;
}

float GMScript::GetPlayerLifeScale()
{
    if (difficulty > 1.0f)
        return 1.0f;
    // Falls in a straight line from lifeFactor to 1. With the default factor 5, difficulty 0 gives
    // 5, 0.5 gives 3 and 1 gives 1. SetDifficulty never stores more than 1, so the test above
    // matters only when the field is written directly.
    return lifeFactor - (lifeFactor - 1.0f) * difficulty;
}

void GMScript::UpdateMarkedObjects(Array<GameObject*>& objects)
{
    if (markTimer <= 0.0f)
        return;
    // The step that takes the timer to zero or below still refreshes the list; later calls return
    // early and leave the caller's list as it was. Rebuilding it from markedUnits drops units that
    // the mission has removed since.
    markTimer -= FrameTime;
    objects.Clear();
    for (GameObject* unit : markedUnits)
        objects.Add(unit);
}

void GMScript::ShowMessage(int textId, float seconds)
{
    ShowHudText(StrMgr::GetTextByIndex(textId), seconds);
    // Voice permission affects the spoken line alone; the text goes to the HUD either way.
    if (CanPlayVoice())
        PlayTextVoiceLine(textId, kMissionVoicePriority);
}

void GMScript::ShowHudText(const char16_t* text, float seconds)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    // A missing HUD, message queue or text means the message is dropped, not kept for later.
    if (hud && hud->messageQueue && text)
        hud->messageQueue->AddMessage(text, seconds, true, 0, -1);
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

void GMScript::FillAmbushTypes(Array<TAmbushType>& types, int count)
{
    types.Clear();
    // Six entries start as 1, 2, 3, 4, 0, 1, so the kinds are spread as evenly as the count allows
    // before the shuffle.
    for (int i = 0; i < count; ++i)
        types.Add((i + 1) % 5);
    for (int i = 0; i < types.Length(); ++i)
    {
        const uint32_t high = GlobalRandom().NextU32();
        // The partner is picked from the whole list, not just the entries still ahead, and may be
        // the entry itself. The modulo cannot divide by zero, as an empty list never enters the
        // loop. Each entry takes one draw, so the count also decides where the generator stands
        // afterwards.
        const int j = static_cast<int>(high % static_cast<uint32_t>(types.Length()));
        const TAmbushType kept = types[i];
        types[i] = types[j];
        types[j] = kept;
    }
}

template <int Kind> int GMSMissionOfKind<Kind>::GetObjectState(GameObject* object)
{
    return object ? object->GetState() : 0;
}

// The member template is defined in this source file, so other files can link it just for the
// kinds instantiated here; using another kind needs its own line.
template class GMSMissionOfKind<MISSION_KIND_ESCORT>;
template class GMSMissionOfKind<MISSION_KIND_ATTACK_CONVOY>;
template class GMSMissionOfKind<MISSION_KIND_TEAM_FIGHT>;
template class GMSMissionOfKind<MISSION_KIND_GATHER_RESOURCES>;
template class GMSMissionOfKind<MISSION_KIND_RACE>;

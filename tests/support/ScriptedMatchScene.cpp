/*
 * Builds a running match in the constructor, then advances it one Step call at a time. The
 * constructor clears process-wide registries, installs a map layer and a new current mode, loads
 * until progress reaches 1, and only then places the player and gun, because the spawn point and
 * terrain height come from the loaded map. A stage that fails stores its reason in failure and
 * returns early, leaving the pointers not yet reached null. The destructor copes with such a
 * half-built scene and resets the globals.
 */
#include "support/ScriptedMatchScene.h"

#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "support/ScopedDataFolders.h"

#include <cstdio>

namespace
{
constexpr int kScriptedMatchGunRecord = 5; // "mg_sample"
constexpr int kScriptedMatchMaxLoadSteps = 12;
constexpr float kScriptedMatchPlayerHeight = 8.0f; // world units above the terrain: the gun looks down on the targets
const char* const kScriptedMatchTargets[2] = {"target_a", "target_b"};

class ScriptedMatchLayer : public GameLayer
{
public:
    // Index 0 is the single map on offer; for other indexes it returns false and leaves out
    // untouched.
    bool GetMapEntry(int index, GameMapEntry& out) override
    {
        if (index != 0)
            return false;
        std::snprintf(out.fileName, sizeof(out.fileName), "%s", "sample_match");
        out.index = 0;
        return true;
    }
};
} // namespace

void ScriptedMatchMode::CreateScoring()
{
    // The engine's scoring: the scene's player drives no tank, which the game's scoring would not score.
    GetScoringManager()->SetRule(6, SCORING_KIND_VALUE);
    GetScoringManager()->SetRule(7, SCORING_KIND_VALUE);
}

// The attacker is set before the base handler runs, and the alive state is sampled before it too,
// so a kill is recorded only on the hit that takes life to 0 or below. A later shell into the
// wreck finds wasAlive false and records nothing. Ground hits and friendly fire leave credited
// false and get the base handling alone.
void ScriptedMatchMode::OnProjectileImpact(ImpactRecord& impact)
{
    CollisionBody* body = impact.GetHitBody();
    GameObject* struck = body ? body->AsGameObject() : nullptr;
    GameObject* shooter = impact.weapon ? impact.weapon->GetOwner() : nullptr;
    const bool credited = struck && shooter && shooter->IsEnemy(struck);
    if (credited)
        struck->SetAttacker(shooter);
    const bool wasAlive = struck && struck->GetState() == GAMEOBJECT_ALIVE;
    GameModeKelvo::OnProjectileImpact(impact);
    if (credited && wasAlive && struck->GetLife() <= 0.0f)
    {
        HitInfo hit;
        hit.attacker = shooter;
        hit.flags = 1; // scored
        struck->SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
    }
}

void ScriptedMatchMode::OnMatchEnd()
{
    ++matchEnds;
    GameModeKelvo::OnMatchEnd();
}

ScriptedMatchScene::ScriptedMatchScene()
{
    if (UseBuildDataRoot().empty())
    {
        failure = "no build folder";
        return;
    }
    ClearObjectIds();
    ObjectLinker::Reset();
    FrameTime = 1.0f / 24.0f;
    ScriptAction::ResetPrototypes();
    RegisterGameScriptActions();
    WeaponMgr::GetInstance().Clear();
    WeaponMgr::GetInstance().LoadAll();
    // An existing scene is reused without taking ownership: m_scene stays null and the destructor
    // leaves that scene alone.
    if (!GetScene())
        m_scene = std::make_unique<Scene>();
    m_layer = std::make_unique<ScriptedMatchLayer>();
    SetGameLayer(m_layer.get());
    mode = new ScriptedMatchMode();
    SetCurrentGameMode(mode);
    mode->Reset();
    float progress = 0.0f;
    // Loading advances one stage per call; the cap of 12 turns a load that never completes into a
    // failure instead of a hang.
    for (int i = 0; i < kScriptedMatchMaxLoadSteps && progress < 1.0f; ++i)
        progress = mode->LoadStep();
    if (progress < 1.0f || !mode->GetMapEditor())
    {
        failure = "the sample match did not load";
        return;
    }
    // The map's player slot has no vehicle of its own yet: the player drives a plain object placed on the
    // ground at the slot, of team 0.
    ObjectDef* slot = mode->GetMapEditor()->FindObjectDef("player_001");
    if (!slot)
    {
        failure = "no player slot";
        return;
    }
    Vector3 at = slot->GetPosition();
    Scene* scene = GetScene();
    if (!scene || !scene->world.terrain)
    {
        failure = "no terrain";
        return;
    }
    // The slot's own height is discarded: over terrain at 3 the player stands at 3 + 8 = 11.
    at.y = scene->world.terrain->GetHeight(at.x, at.z) + kScriptedMatchPlayerHeight;
    player = new GameObject(nullptr);
    Matrix transform;
    transform.SetTranslation(at);
    player->SetTransform(transform);
    player->SetPosition(at);
    mode->AddObject(player);
    mode->GetTeamList()->SetObjectTeam(player, 0);
    auto* actor = new GameActor();
    mode->AddActor(actor);
    mode->AttachActor(actor, player);
    mode->SetPlayerActor(actor);
    Weapon* weapon = player->AddWeapon(kScriptedMatchGunRecord, 0);
    // The kind check is what makes the static_cast below valid; on failure gun stays null.
    if (!weapon || !weapon->IsKindOfName("Machinegun"))
    {
        failure = "no machine gun";
        return;
    }
    gun = static_cast<Machinegun*>(weapon);
    gun->SetAutoTarget(true);
    // Both targets are checked, so with both missing failure names target_b, the later one.
    for (int i = 0; i < 2; ++i)
        if (!Target(i))
            failure = std::string("no object for ") + kScriptedMatchTargets[i];
}

ScriptedMatchScene::~ScriptedMatchScene()
{
    // Unloading comes first, while the mode is still current and its layer, scene and weapon
    // records still exist.
    if (mode)
        mode->Unload();
    SetCurrentGameMode(nullptr);
    SetGameLayer(nullptr);
    m_scene.reset();
    WeaponMgr::GetInstance().Clear();
    ScriptAction::ResetPrototypes();
    ObjectLinker::Reset();
    ClearObjectIds();
}

// Looks the object up afresh on each call; null without a mode or map editor, for an index outside
// 0 to 1, or when the definition is not found.
GameObject* ScriptedMatchScene::Target(int index) const
{
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    ObjectDef* def = registry && index >= 0 && index < 2 ? registry->FindObjectDef(kScriptedMatchTargets[index]) : nullptr;
    return def ? def->GetObject() : nullptr;
}

// Needs a loaded mode, so call it only when Ready() is true.
void ScriptedMatchScene::Step()
{
    GameObject* aim = nullptr;
    for (int i = 0; i < 2 && !aim; ++i)
        if (GameObject* target = Target(i); target && target->GetState() == GAMEOBJECT_ALIVE)
            aim = target;
    if (gun)
    {
        // A gun that spent its firing budget is released until the budget is whole again, as a player would.
        const bool ready = gun->IsFiring() || gun->GetTimeToReady() <= 0.0f;
        gun->SetTarget(aim);
        // A gun already firing keeps its trigger held; once stopped, it waits for the time to
        // ready to reach 0. With no living target the trigger is released.
        gun->SetTrigger(aim != nullptr && ready);
    }
    if (PhysicsWorld* world = mode->GetPhysicsWorld())
        world->Step(false);
    mode->Update();
    ++steps;
}

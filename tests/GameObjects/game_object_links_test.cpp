// The links between a game object and its neighbours: the muzzle of an object without a weapon, the aiming
// AIs when the actor's brain changes and on respawn, the camera on the killer when the player's object dies
// and back on revival, the team from a participant, the per-team data, and the actor and object forgetting
// each other when either goes.
#include "CurrentModeFixture.h"

#include "GameObjects/VectorNear.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/Graphics/GameCamera.h"

#include <memory>

namespace
{
// An object the player may drive whose death shows its killer.
struct Tankish : GameObject
{
    bool ShowsKillerOnDeath() override { return true; }
};

struct ResetCountingAI : GameAI
{
    explicit ResetCountingAI(int* deleted = nullptr) : GameAI(1), deletedCount(deleted) {}
    ~ResetCountingAI() override
    {
        if (deletedCount)
            ++*deletedCount;
    }
    void Reset() override { ++resets; }
    int resets = 0;
    int* deletedCount;
};

struct CountingWeaponAI : WeaponAI
{
    explicit CountingWeaponAI(int* deleted) : deletedCount(deleted) {}
    ~CountingWeaponAI() override { ++*deletedCount; }
    void Reset() override
    {
        WeaponAI::Reset();
        ++resets;
    }
    int resets = 0;
    int* deletedCount;
};

class ObjectLinksTest : public CurrentModeTest
{
protected:
    // Two weapons with counting aiming AIs on the object.
    void ArmWithAIs(GameObject& object)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* weapon = new Weapon();
            object.AddWeaponEntry(weapon);
            weaponAIs[i] = new CountingWeaponAI(&weaponAIsDeleted);
            weapon->SetWeaponAI(weaponAIs[i]);
        }
    }
    CountingWeaponAI* weaponAIs[2] = {};
    int weaponAIsDeleted = 0;
};

// The match's camera and HUD, the player's actor on a tank-like object and an enemy object.
class PlayerDeathTest : public ObjectLinksTest
{
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        camera = new GameCamera();
        mode->SetCamera(camera);
        hud = new GameHUD();
        mode->SetHud(hud);
        mode->AddObject(&player);
        mode->AddObject(&enemy);
        actor.SetObject(&player);
        mode->SetPlayerActor(&actor);
    }
    void TearDown() override
    {
        mode->SetPlayerActor(nullptr);
        mode->RemoveObjectEntry(&player);
        mode->RemoveObjectEntry(&enemy);
        ObjectLinksTest::TearDown();
    }
    void Kill(GameObject* killer)
    {
        HitInfo hit;
        hit.attacker = killer;
        player.SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
    }
    Tankish player;
    GameObject enemy;
    GameActor actor;
    GameCamera* camera = nullptr; // owned by the mode
    GameHUD* hud = nullptr;       // owned by the mode
};
} // namespace

TEST_F(ObjectLinksTest, WithoutAWeaponTheMuzzleIsTheObjectsPlaceAndHeading)
{
    const float quarter = 3.14159265f / 2.0f;
    const struct
    {
        const char* what;
        float yaw; // radians, left positive
        Vector3 direction;
    } cases[] = {
        {"straight", 0.0f, Vector3(0, 0, -1)},
        {"a quarter left", quarter, Vector3(-1, 0, 0)},
        {"a quarter right", -quarter, Vector3(1, 0, 0)},
        {"turned round", 2.0f * quarter, Vector3(0, 0, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectDef def;
        def.pos = Vector3(3, 1, -7);
        def.rot = Vector3(0, c.yaw, 0);
        GameObject object(&def);
        object.Create();
        Vector3 position, direction;
        object.GetWeaponMuzzle(nullptr, position, direction, 0);
        ExpectNear(position, Vector3(3, 1, -7));
        ExpectNear(direction, c.direction);
    }
}

TEST_F(ObjectLinksTest, ANewActorBrainLeavesNoWeaponWithAnAimingAI)
{
    GameObject object;
    GameActor actor;
    actor.SetObject(&object);
    int oldDeleted = 0;
    actor.SetAIAndController(new ResetCountingAI(&oldDeleted), new AIController());
    ArmWithAIs(object);

    auto* brain = new ResetCountingAI();
    object.SetActorAI(brain);
    EXPECT_EQ(actor.GetAI(), brain);
    EXPECT_EQ(actor.GetController(), nullptr);
    EXPECT_EQ(oldDeleted, 1);
    EXPECT_EQ(weaponAIsDeleted, 2);
    for (Weapon* weapon : object.GetWeapons())
        EXPECT_EQ(weapon->GetWeaponAI(), nullptr);

    // Without an actor nothing changes, the guns keep their AIs.
    GameObject alone;
    int aloneDeleted = 0;
    auto* weapon = new Weapon();
    alone.AddWeaponEntry(weapon);
    weapon->SetWeaponAI(new CountingWeaponAI(&aloneDeleted));
    ResetCountingAI spare;
    alone.SetActorAI(&spare); // not taken without an actor
    EXPECT_NE(weapon->GetWeaponAI(), nullptr);
    EXPECT_EQ(aloneDeleted, 0);
    alone.ClearWeapons();
    object.ClearWeapons();
}

TEST_F(ObjectLinksTest, RespawnResetsTheActorsAIAndEachAimingAIOnce)
{
    GameObject object;
    GameActor actor;
    actor.SetObject(&object);
    auto* brain = new ResetCountingAI();
    actor.SetAI(brain);
    ArmWithAIs(object);
    weaponAIs[0]->resets = weaponAIs[1]->resets = 0; // installing them reset them once
    object.Respawn();
    EXPECT_EQ(brain->resets, 1);
    EXPECT_EQ(weaponAIs[0]->resets, 1);
    EXPECT_EQ(weaponAIs[1]->resets, 1);

    // An object without an actor leaves its guns' AIs as they are.
    actor.SetObject(nullptr);
    object.SetActor(nullptr);
    object.Respawn();
    EXPECT_EQ(weaponAIs[0]->resets, 1);
    object.ClearWeapons();
}

TEST_F(PlayerDeathTest, ThePlayersDeathTurnsTheCameraToTheKiller)
{
    const struct
    {
        const char* what;
        GameObject* killer;
        GameObject* watched;
    } cases[] = {
        {"killed by the enemy", &enemy, &enemy},
        {"killed by nothing", nullptr, &player},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.SetState(GAMEOBJECT_ALIVE);
        camera->SetMode(CAMERA_MODE_CHASE);
        camera->ResetFollowParams();
        Kill(c.killer);
        EXPECT_EQ(camera->mode, CAMERA_MODE_FOLLOW);
        EXPECT_EQ(camera->orbited, c.watched);
        // The follow record: 10 s of watching, approach time and duration 1.5 s.
        EXPECT_FLOAT_EQ(camera->followTimeLeft, 10.0f);
        EXPECT_FLOAT_EQ(camera->approachLeft, 1.5f);
        EXPECT_FLOAT_EQ(camera->approachDuration, 1.5f);
    }
}

TEST_F(PlayerDeathTest, OnlyThePlayersKillerShowingObjectMovesTheCamera)
{
    // The enemy's death, and the death of a player's object that does not show its killer, leave the view.
    HitInfo hit;
    hit.attacker = &player;
    enemy.SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
    EXPECT_NE(camera->mode, CAMERA_MODE_FOLLOW);

    GameObject plain;
    mode->AddObject(&plain);
    actor.SetObject(&plain);
    hit.attacker = &enemy;
    plain.SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
    EXPECT_NE(camera->mode, CAMERA_MODE_FOLLOW);
    actor.SetObject(&player);
    plain.SetActor(nullptr);
    mode->RemoveObjectEntry(&plain);
}

TEST_F(PlayerDeathTest, RevivalBringsTheCameraAndHudBackToThePlayer)
{
    Kill(&enemy);
    ASSERT_EQ(camera->orbited, &enemy);
    hud->SetOwner(&enemy);

    player.SetState(GAMEOBJECT_ALIVE);
    EXPECT_EQ(camera->orbited, nullptr);
    EXPECT_EQ(camera->target, &player);
    EXPECT_EQ(hud->GetOwner(), &player);
    EXPECT_FLOAT_EQ(camera->followTimeLeft, 10.0f);

    // A camera that no longer watches the killer is left to its own view.
    Kill(&enemy);
    camera->SetMode(CAMERA_MODE_FREE);
    camera->SetTargetObject(&enemy);
    hud->SetOwner(&enemy);
    player.SetState(GAMEOBJECT_ALIVE);
    EXPECT_EQ(camera->target, &enemy);
    EXPECT_EQ(hud->GetOwner(), &enemy);

    // A guest's restricted HUD follows the player again whatever the camera does.
    mode->SetNetworkClient(true);
    hud->elementMask = HUD_ELEMENT_RESTRICTED;
    player.SetState(GAMEOBJECT_DESTROYED);
    player.SetState(GAMEOBJECT_ALIVE);
    EXPECT_EQ(hud->GetOwner(), &player);
    mode->SetNetworkClient(false);
}

TEST_F(ObjectLinksTest, TheTeamComesFromTheParticipantsObject)
{
    mode->CreateTeams();
    GameObject driven, joining;
    driven.SetTeam(3);
    GameActor participant;
    participant.SetObject(&driven);
    const struct
    {
        const char* what;
        GameActor* player;
        int team;
        int members; // of team 3
    } cases[] = {
        {"a participant of team 3", &participant, 3, 2},
        {"no participant", nullptr, 3, 1}, // leaves every team, keeps its id
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        joining.SetTeamFromPlayer(c.player);
        EXPECT_EQ(joining.GetTeamId(), c.team);
        EXPECT_EQ(mode->GetTeamList()->GetTeam(3)->GetMembers().Length(), c.members);
    }
    participant.SetObject(nullptr);
    driven.SetActor(nullptr);
    mode->RemoveObjectEntry(&driven);
    mode->RemoveObjectEntry(&joining);
}

namespace
{
struct NamedTeamData : GameTeamData
{
    NamedTeamData(int team, int* deleted) : id(team), deletedCount(deleted) {}
    ~NamedTeamData() override { ++*deletedCount; }
    int id;
    int* deletedCount;
};

int g_teamDataDeleted = 0;

struct TeamDataMode : GameMode
{
    GameTeamData* CreateTeamData(GameTeam* team) override
    {
        return team->GetId() < 2 ? new NamedTeamData(team->GetId(), &g_teamDataDeleted) : nullptr;
    }
};

class TeamDataTest : public CurrentModeTest
{
protected:
    GameMode* MakeMode() override { return new TeamDataMode(); }
};
} // namespace

TEST_F(TeamDataTest, EachResetMakesTheModesTeamDataAndTheTeamsDeleteIt)
{
    g_teamDataDeleted = 0;
    mode->CreateTeams();
    GameTeamList* list = mode->GetTeamList();
    for (int team = 0; team < 3; ++team)
    {
        auto* data = dynamic_cast<NamedTeamData*>(list->GetTeam(team)->GetTeamData());
        if (team < 2)
        {
            ASSERT_NE(data, nullptr) << team;
            EXPECT_EQ(data->id, team);
        }
        else
            EXPECT_EQ(data, nullptr);
    }
    // A reset replaces the data; a new list deletes the old list's.
    list->Reset();
    EXPECT_EQ(g_teamDataDeleted, 2);
    mode->CreateTeams();
    EXPECT_EQ(g_teamDataDeleted, 4);

    // The base mode makes none.
    EXPECT_EQ(mode->GameMode::CreateTeamData(mode->GetTeamList()->GetTeam(0)), nullptr);
}

TEST_F(ObjectLinksTest, AnActorOrObjectThatGoesLeavesNoLinkBehind)
{
    // The actor goes first: the object no longer names it, the mode no longer lists it or has it as player.
    auto object = std::make_unique<GameObject>();
    mode->AddObject(object.get());
    auto* actor = new GameActor();
    actor->SetObject(object.get());
    mode->AddActor(actor);
    mode->SetPlayerActor(actor);
    delete actor;
    EXPECT_EQ(object->GetActor(), nullptr);
    EXPECT_EQ(mode->GetActors().Length(), 0);
    EXPECT_EQ(mode->GetPlayerActor(), nullptr);

    // The object goes first: the actor no longer drives it.
    GameActor survivor;
    survivor.SetObject(object.get());
    object.reset();
    EXPECT_EQ(survivor.GetObject(), nullptr);
}

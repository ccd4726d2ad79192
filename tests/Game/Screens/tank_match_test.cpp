// The sample match with its player tank made from the player's slot: a TankPlayer holds it, the match camera
// follows it, and the fire key handed to the match's controls fires the main gun: a clip of three shells half
// a second apart, then the reload. The shot times go into test-output/tank_match_shots.csv. Shells that strike
// the ground or the team-1 tank show their impact effects and damage the enemy.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TankPlayer.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
int TankMatchIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class TankMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(&TankMatchIgnoreReport);
        RegisterGamePrototypes();
        // The parts and cards the game loads at start-up: the player's build is made of them.
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        UseGameScriptActions();
        MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
        ASSERT_NE(mission, nullptr);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = mission->index;
        screen->StartGame(GAME_KIND_KELVO, false, nullptr);
        mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
        // A match without a lobby: the player's slot is made with the map's objects.
        mode->createAllDefinitions = true;
        for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        ASSERT_TRUE(screen->IsReady());
    }
    void TearDown() override
    {
        AutoAimer::GetInstance()->Reset();
        GameScreen::GetInstance()->EndMatch();
        MissionList::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        SetAssertAnswerOverride(nullptr);
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // One match step as the game runs it: the mode's step, the camera as the scene moves it, then the physics
    // step around the objects.
    void Step()
    {
        FrameTime = kStep;
        mode->Update();
        if (GameCamera* camera = mode->GetCamera())
            camera->UpdateMatrices();
        mode->StepPhysics(0);
        time += kStep;
    }
    // An action handed to the match's controls, which offer it to their listeners (camera, mode, player).
    void Send(GameAction* action)
    {
        ControlsManager* controls = mode->GetControlsManager();
        ASSERT_NE(controls, nullptr);
        controls->pending.Add(action);
        controls->DeliverActions();
    }

    // Horizontal distance and heading helpers: the drive and the aim are judged on the ground plane.
    static float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
    static float Heading(const Vector3& d) { return std::atan2(-d.x, -d.z); }
    static float Wrap(float a)
    {
        while (a > MathPi)
            a -= 2.0f * MathPi;
        while (a < -MathPi)
            a += 2.0f * MathPi;
        return a;
    }

    static constexpr float kStep = 1.0f / 24.0f;
    std::string root;
    GameModeKelvo* mode = nullptr;
    float time = 0.0f;
};
} // namespace

TEST_F(TankMatch, ThePlayersSlotIsATankPlayerTankTheCameraFollowsAndTheFireKeyFires)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr) << "the player's slot is a tank";
    EXPECT_NE(dynamic_cast<TankPlayer*>(tank->GetActor()), nullptr);
    ASSERT_NE(mode->GetCamera(), nullptr);
    EXPECT_EQ(mode->GetCamera()->target, tank);
    for (int i = 0; i < 48; ++i)
        Step();

    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->GetClipSize(), 3);
    ASSERT_EQ(gun->shotsInClip, 3);
    const std::string folder = root + "test-output/";
    std::filesystem::create_directories(folder);
    std::FILE* csv = std::fopen((folder + "tank_match_shots.csv").c_str(), "w");
    if (csv)
        std::fprintf(csv, "event,time\n");
    std::vector<float> shots;
    const float fireAt = time;
    // The sample gun fires one shell a press: press every half second until the clip is spent and reloaded.
    for (int i = 0; i < 24 * 7; ++i)
    {
        if (i % 12 == 0)
            Send(new GameAction(7, GameActionState::Begin));
        if (i % 12 == 2)
            Send(new GameAction(7, GameActionState::End));
        const int before = gun->shotsInClip;
        Step();
        if (gun->shotsInClip < before)
        {
            shots.push_back(time - fireAt);
            if (csv)
                std::fprintf(csv, "shot,%.4f\n", time - fireAt);
        }
        else if (gun->shotsInClip > before && csv)
            std::fprintf(csv, "reload,%.4f\n", time - fireAt);
    }
    if (csv)
        std::fclose(csv);
    ASSERT_GE(shots.size(), 4u) << "the fire key reaches the tank's gun through the controls";
    EXPECT_LT(shots[0], 0.2f);
    // Three shells half a second apart, then the four-second reload before the next.
    EXPECT_NEAR(shots[1] - shots[0], 0.5f, 0.05f);
    EXPECT_NEAR(shots[2] - shots[1], 0.5f, 0.05f);
    EXPECT_GE(shots[3] - shots[2], 4.0f - 0.05f);
}



TEST_F(TankMatch, TheDriveKeyTakesThePlayersTank100MetresAndTheMouseTurnsTheTurretOntoAMarker)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->physicsTank, nullptr);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 48; ++i)
        Step();
    // Standing on its tracks: every road wheel finds the ground, the hull above it.
    for (int w = 0; w < 4; ++w)
        EXPECT_TRUE(tank->physicsTank->HasRecentGroundContact(w)) << "wheel " << w;
    EXPECT_GT(tank->GetPosition().y, mode->GetGroundHeight(tank->GetPosition(), nullptr, 20.0f, 2.5f));

    // The steer key turns it in place toward +X, where the plateau is open for 100 m; then the drive key.
    Send(new GameAction(4, GameActionState::Begin));
    const float east = -MathPi / 2.0f;
    int steps = 0;
    for (; steps < 24 * 20 && std::fabs(Wrap(east - Heading(tank->GetDirection()))) > 0.05f; ++steps)
        Step();
    Send(new GameAction(4, GameActionState::End));
    ASSERT_LT(std::fabs(Wrap(east - Heading(tank->GetDirection()))), 0.1f) << "the steer key turns the hull";
    const Vector3 start = tank->GetPosition();
    Send(new GameAction(1, GameActionState::Begin));
    for (steps = 0; steps < 24 * 40 && Flat(tank->GetPosition(), start) < 100.0f; ++steps)
        Step();
    Send(new GameAction(1, GameActionState::End));
    ASSERT_GE(Flat(tank->GetPosition(), start), 100.0f) << "after " << steps << " steps";
    for (int i = 0; i < 24 * 3; ++i)
        Step();
    EXPECT_LT(std::fabs(tank->physicsTank->GetForwardSpeed()), 1.0f) << "the released key lets it stop";

    // A marker 60 m away, 60 degrees to the right of the hull: the mouse turns the view onto it, and the gun
    // follows; the sample build's turret traverses only a little, so the hull turns to bring it round.
    const Vector3 at = tank->GetPosition();
    const float hull = Heading(tank->GetDirection());
    const float want = Wrap(hull - MathPi / 3.0f);
    const Vector3 marker(at.x - 60.0f * std::sin(want), at.y, at.z - 60.0f * std::cos(want));
    ASSERT_NEAR(Heading(marker - at), want, 1e-4f);
    // The hand moves the mouse over half a second by the angle it sees, then holds still.
    const float error = Wrap(want - Heading(camera->forward));
    const float move = -error / (0.033f * ControlSensitivity) / 12.0f;
    for (int i = 0; i < 12; ++i)
    {
        Send(new GameActionVector2(18, GameActionState::Update, move, 0.0f, 0));
        Step();
    }
    auto gunHeading = [&] {
        Matrix gun;
        tank->physicsTank->GetGunTransform(gun);
        return Heading(gun.GetColumn3(2) * -1.0f);
    };
    for (int i = 0; i < 24 * 20 && std::fabs(Wrap(want - gunHeading())) > 0.01f; ++i)
        Step();
    EXPECT_NEAR(Wrap(want - Heading(camera->forward)), 0.0f, 0.02f) << "the view is on the marker";
    EXPECT_NEAR(Wrap(want - gunHeading()), 0.0f, 0.02f) << "the gun points at the marker";
    EXPECT_TRUE(tank->IsAimValid());
    EXPECT_LT(Flat(tank->GetPosition(), at), 2.0f) << "turned where it stood";
}

TEST_F(TankMatch, AKilledEnemyTankLeavesItsWreckAndTheScoresAndFeedNameBoth)
{
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object->AsTank() && object->GetTeamId() == 1)
            enemy = object->AsTank();
    ASSERT_NE(enemy, nullptr) << "the sample match has a team-1 tank";
    GameActor* enemyActor = enemy->GetActor();
    ASSERT_NE(enemyActor, nullptr);
    // Computer tanks get their scores from the match that seats them; this plain match gives one here.
    if (!enemyActor->GetScore())
        mode->GetScoringManager()->AddScore(enemyActor);
    Step();
    enemy->SetAttacker(player);
    enemy->SetAttackerMode(1);
    enemy->SetLife(0.0f);
    Step();
    // Gone in that step, with a wreck in its place.
    EXPECT_FALSE(mode->GetObjects().Contains(enemy));
    int wrecks = 0;
    for (GameObject* object : mode->GetObjects())
        if (dynamic_cast<DeathTankObject*>(object))
            ++wrecks;
    EXPECT_EQ(wrecks, 1);
    GameScore* killerScore = mode->GetPlayerActor()->GetScore();
    GameScore* victimScore = enemyActor->GetScore();
    ASSERT_NE(killerScore, nullptr);
    ASSERT_NE(victimScore, nullptr);
    EXPECT_EQ(killerScore->GetCountFor(0), 1);
    EXPECT_EQ(victimScore->GetCountFor(1), 1);
    ASSERT_NE(victimScore->AsCustomScore(), nullptr);
    const std::u16string line = static_cast<KelvoScore*>(victimScore->AsCustomScore())->GetFeedLine();
    EXPECT_NE(line.find(player->GetName()), std::u16string::npos);
    EXPECT_NE(line.find(enemyActor->GetName()), std::u16string::npos);
    ASSERT_NE(mode->GetHud(), nullptr);
    ASSERT_NE(mode->GetHud()->messageConsole, nullptr);
    EXPECT_EQ(mode->GetHud()->messageConsole->GetCount(), 1);
}

namespace
{
// Counts the weapon-hit messages of the match and the impact effects alive when each arrives.
class ImpactWatch : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        auto* hit = static_cast<Message_WeaponHit*>(message);
        ++hits;
        lastBody = hit->collision.bodyB;
        lastPoint = hit->point;
        lastDamage = hit->weapon ? hit->weapon->damageTotal : 0.0f;
    }
    int hits = 0;
    CollisionBody* lastBody = nullptr;
    Vector3 lastPoint;
    float lastDamage = 0.0f;
};

// The impact systems among the live effects: explosions, shell impacts and splash blasts.
int CountImpactEffects()
{
    FlushEffectQueues();
    int n = 0;
    for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
    {
        auto* system = dynamic_cast<PSystem*>(e);
        const std::string name = system && system->config ? system->config->name.c_str() : "";
        if (name.rfind("eplosion", 0) == 0 || name.rfind("ground_shell_impact", 0) == 0 ||
            name == "splash_damage.psc")
            ++n;
    }
    return n;
}
} // namespace

TEST_F(TankMatch, ShellsStrikingTheGroundAndTheEnemyTankShowTheirImpacts)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    for (int i = 0; i < 48; ++i)
        Step();
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object && object != tank && object->AsTank() && object->GetTeamId() == 1)
            enemy = object->AsTank();
    ASSERT_NE(enemy, nullptr) << "the sample match has a team-1 tank";
    ImpactWatch watch;
    mode->GetMessageSystem().AddListenerFor(&watch, MESSAGE_CATEGORY_GAMEMODE, 5);

    // A shell straight down onto open ground beside the player's tank.
    const Vector3 ground = tank->GetPosition() + Vector3(-8.0f, 6.0f, 12.0f);
    ASSERT_TRUE(gun->FireAt(ground, Vector3(0.0f, -150.0f, 0.0f)));
    for (int i = 0; i < 24 && watch.hits == 0; ++i)
        Step();
    ASSERT_EQ(watch.hits, 1) << "one weapon-hit message for the impact";
    EXPECT_EQ(watch.lastBody, static_cast<CollisionBody*>(mode->GetTerrainBody()));
    EXPECT_GE(CountImpactEffects(), 1) << "the ground impact shows its effect";
    EXPECT_FLOAT_EQ(watch.lastDamage, 0.0f);

    // A shell at the enemy tank from 15 m: an explosion on it, and the damage is the enemy's.
    // Aim halfway up the hull: a ray down onto the tank finds its top.
    const Vector3 base = enemy->GetPosition();
    PhysicsCollisionInfo down;
    mode->GetPhysicsWorld()->RayTestAccept(base + Vector3(0.0f, 10.0f, 0.0f), base - Vector3(0.0f, 10.0f, 0.0f), down,
                                           0x7fff, kRayCollisionGroup, nullptr);
    ASSERT_NE(down.bodyB, nullptr);
    ASSERT_EQ(down.bodyB->AsGameObject(), static_cast<GameObject*>(enemy));
    const Vector3 centre(base.x, 0.5f * (base.y + down.pointB.y), base.z);
    const float lifeBefore = enemy->GetLife();
    // The sample gun's shells (2.5 mm) get through none of the sample tank's armour: this one pierces it.
    ASSERT_NE(gun->GetConfig(), nullptr);
    const float samplePenetration = gun->GetConfig()->penetration_mm;
    gun->GetConfig()->penetration_mm = 1000.0f;
    const Vector3 from = centre + Vector3(-15.0f, 0.5f, 0.0f);
    const Vector3 toward = centre - from;
    DeleteAllEffects();
    ASSERT_TRUE(gun->FireAt(from, toward * (150.0f / toward.Length())));
    for (int i = 0; i < 24 && watch.hits == 1; ++i)
        Step();
    ASSERT_EQ(watch.hits, 2);
    ASSERT_NE(watch.lastBody, nullptr);
    EXPECT_EQ(watch.lastBody->AsGameObject(), static_cast<GameObject*>(enemy))
        << "kind " << int(watch.lastBody->GetKind()) << " at " << watch.lastPoint.x << "," << watch.lastPoint.y << ","
        << watch.lastPoint.z << " centre " << centre.x << "," << centre.y << "," << centre.z << " terrain "
        << (watch.lastBody == static_cast<CollisionBody*>(mode->GetTerrainBody()));
    EXPECT_GE(CountImpactEffects(), 1) << "the hit on the tank shows an explosion";
    EXPECT_GT(watch.lastDamage, 0.0f) << "listeners see the damage of this impact";
    EXPECT_LT(enemy->GetLife(), lifeBefore);
    EXPECT_EQ(enemy->GetAttacker(), static_cast<GameObject*>(tank));
    mode->GetMessageSystem().RemoveListener(&watch);
    gun->GetConfig()->penetration_mm = samplePenetration;
}

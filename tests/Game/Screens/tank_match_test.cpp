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
#include "SDK/math/MathUtils.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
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
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/StrMgr.h"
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
        StrMgr::Reset();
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
    // The computer tank's AI switched off: it engages the player from its first step, and its turret would
    // turn away from the hull that the tests shoot and cast rays at.
    static void StandStill(TankObject* tank)
    {
        GameActor* actor = tank->GetActor();
        if (GameAI* ai = actor ? actor->GetAI() : nullptr)
            ai->SetEnabled(false);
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
    const float reload = gun->GetConfig()->reloadTime;
    EXPECT_FLOAT_EQ(reload, 10.0f);
    for (int i = 0; i < 24 * int(reload + 3.0f); ++i)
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
    // Three shells half a second apart, then the ten-second reload before the next.
    EXPECT_NEAR(shots[1] - shots[0], 0.5f, 0.05f);
    EXPECT_NEAR(shots[2] - shots[1], 0.5f, 0.05f);
    EXPECT_GE(shots[3] - shots[2], reload - 0.05f);
}



// The control flags changed on the in-match controls page reach the player's own tank (bit 0 holds its turret
// in world space) and turn the camera back behind it; a guest would also tell its host (not here: offline).
TEST_F(TankMatch, ControlFlagsChangedInTheMatchReachThePlayersTankAndTurnTheCameraBack)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    auto* camera = dynamic_cast<TankCamera*>(mode->GetCamera());
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 24; ++i)
        Step();
    tank->SetOptions(0);
    ASSERT_FALSE(tank->stabilised);
    camera->pitchOffset = camera->pitchTarget = 0.3f;
    ASSERT_TRUE(mode->ApplyControlSettings(1u));
    EXPECT_EQ(tank->GetOptions(), 1u);
    EXPECT_TRUE(tank->stabilised);
    EXPECT_FLOAT_EQ(camera->pitchTarget, 0.0f) << "the camera turned back behind the tank";
    ASSERT_TRUE(mode->ApplyControlSettings(0u));
    EXPECT_FALSE(tank->stabilised);
}

namespace
{
float HeadingOf(const Vector3& forward) { return std::atan2(-forward.x, -forward.z); }
} // namespace

// The tank the player takes over holds its turret as the player's "control_flags" say (bit 0: in world space),
// the same as the controls page shows, and the camera looks along its hull from the first step whichever frame
// it measures its angles in: the gun it points follows the view, so a camera left looking elsewhere would swing
// the turret away. First as the match made it the player's (the default flags, 1), then taken over again, turned
// away from its spawn heading (the sample's spawn faces heading 0, where a view held at the world's zero angles
// would look right by chance) and holding the other frame, under each setting.
TEST_F(TankMatch, TheTankThePlayerTakesOverHoldsItsTurretAsTheControlFlagsSayAndTheViewLooksAlongItsHull)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    auto* camera = dynamic_cast<TankCamera*>(mode->GetCamera());
    ASSERT_NE(camera, nullptr);
    GameActor* actor = tank->GetActor();
    ASSERT_NE(actor, nullptr);
    for (GameObject* object : mode->GetObjects())
        if (object && object != tank && object->AsTank())
            StandStill(object->AsTank());
    auto expectViewAndGunAlongTheHull = [&](const char* when) {
        Step();
        const float hull = HeadingOf(tank->GetTransform().GetColumn3(2) * -1.0f);
        EXPECT_NEAR(WrapAngle(HeadingOf(camera->forward) - hull), 0.0f, 0.05f) << when << ": the view";
        // The turret traverses at its own rate (some half a radian a second) from where the change left it.
        for (int i = 0; i < 6 * 24; ++i)
            Step();
        EXPECT_NEAR(WrapAngle(HeadingOf(tank->GetGunForward()) - hull), 0.0f, 0.05f) << when << ": the gun";
    };
    ASSERT_EQ(GetSettings().options.controlFlags, 1);
    EXPECT_TRUE(tank->stabilised);
    EXPECT_EQ(tank->GetOptions(), 1u);
    expectViewAndGunAlongTheHull("at the match's start");

    struct KeptFlags
    {
        int flags = GetSettings().options.controlFlags;
        ~KeptFlags() { GetSettings().options.controlFlags = flags; }
    } kept;
    const struct
    {
        int flags;
        bool stabilised;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    float turn = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        GetSettings().options.controlFlags = c.flags;
        mode->SetPlayerActor(nullptr);
        tank->SetOptions(c.stabilised ? 0u : 1u);
        ASSERT_NE(tank->stabilised, c.stabilised);
        turn += 1.3f;
        Matrix turned = Matrix::MakeRotationY(turn);
        turned.SetTranslation(tank->GetPosition());
        tank->SetTransform(turned);
        tank->SetPosition(turned.GetTranslation());
        mode->SetPlayerActor(actor);
        EXPECT_EQ(tank->stabilised, c.stabilised);
        EXPECT_EQ(tank->IsAimStabilised(), c.stabilised);
        EXPECT_EQ(tank->GetOptions(), static_cast<uint32_t>(c.flags));
        EXPECT_EQ(actor->GetOptions(), static_cast<uint32_t>(c.flags));
        expectViewAndGunAlongTheHull("taken over");
    }
}

TEST_F(TankMatch, TheDriveKeyTakesThePlayersTank100MetresAndTheMouseTurnsTheTurretOntoAMarker)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->physicsTank, nullptr);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    // The drive is the player's alone: a computer tank engaging it would shell it on its way, and a hit that
    // takes its tracks stops it short (how often depended on the random draws earlier tests left).
    for (GameObject* object : mode->GetObjects())
        if (object && object != tank && object->AsTank())
            StandStill(object->AsTank());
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
    for (; steps < 24 * 20 && std::fabs(WrapAngle(east - Heading(tank->GetDirection()))) > 0.05f; ++steps)
        Step();
    Send(new GameAction(4, GameActionState::End));
    ASSERT_LT(std::fabs(WrapAngle(east - Heading(tank->GetDirection()))), 0.1f) << "the steer key turns the hull";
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
    const float want = WrapAngle(hull - MathPi / 3.0f);
    const Vector3 marker(at.x - 60.0f * std::sin(want), at.y, at.z - 60.0f * std::cos(want));
    ASSERT_NEAR(Heading(marker - at), want, 1e-4f);
    // The hand moves the mouse over half a second by the angle it sees, then holds still.
    const float error = WrapAngle(want - Heading(camera->forward));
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
    for (int i = 0; i < 24 * 20 && std::fabs(WrapAngle(want - gunHeading())) > 0.01f; ++i)
        Step();
    EXPECT_NEAR(WrapAngle(want - Heading(camera->forward)), 0.0f, 0.02f) << "the view is on the marker";
    EXPECT_NEAR(WrapAngle(want - gunHeading()), 0.0f, 0.02f) << "the gun points at the marker";
    EXPECT_TRUE(tank->IsAimValid());
    EXPECT_LT(Flat(tank->GetPosition(), at), 2.0f) << "turned where it stood";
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
        if (watched && hit->collision.bodyB && hit->collision.bodyB->AsGameObject() == watched)
            ++watchedHits;
        lastBody = hit->collision.bodyB;
        lastPoint = hit->point;
        lastDamage = hit->weapon ? hit->weapon->damageTotal : 0.0f;
    }
    int hits = 0;
    GameObject* watched = nullptr; // compared only: it may be gone
    int watchedHits = 0;
    CollisionBody* lastBody = nullptr;
    Vector3 lastPoint;
    float lastDamage = 0.0f;
};

// A point on the tank as its part's frame places it in the world: the centre of the part's bounds.
Vector3 TankPartCentre(TankObject* tank, TankAsmPart* part)
{
    const Matrix world = Matrix::Multiply(tank->GetTransform(), *part->GetSecondMatrix());
    return world.TransformPoint(part->GetLocalBounds().centre);
}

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
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object && object != tank && object->AsTank() && object->GetTeamId() == 1)
            enemy = object->AsTank();
    ASSERT_NE(enemy, nullptr) << "the sample match has a team-1 tank";
    StandStill(enemy);
    for (int i = 0; i < 48; ++i)
        Step();
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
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

    // A shell at the enemy tank's turret from 15 m: an explosion on it, and the damage is the enemy's.
    ASSERT_NE(enemy->model, nullptr);
    ASSERT_NE(enemy->model->GetTurret(), nullptr);
    const Vector3 centre = TankPartCentre(enemy, enemy->model->GetTurret());
    const float lifeBefore = enemy->GetLife();
    const Vector3 from = centre + Vector3(-15.0f, 0.0f, 0.0f);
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
    // The armour saw the shell's flight and the struck face's normal, both in the world and of unit length:
    // square on to the turret's flank.
    const ImpactRecord& impact = gun->GetImpactRecord();
    EXPECT_NEAR(impact.hitDirection.Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(impact.surfaceNormal.Length(), 1.0f, 1e-3f);
    EXPECT_GT(std::fabs(Vector3::Dot(impact.hitDirection, impact.surfaceNormal)), 0.9f);
    mode->GetMessageSystem().RemoveListener(&watch);
}


TEST_F(TankMatch, ARayAtTheEnemyTankNamesThePartItStrikesWithAWorldNormal)
{
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object->AsTank() && object->GetTeamId() == 1)
            enemy = object->AsTank();
    ASSERT_NE(enemy, nullptr);
    StandStill(enemy);
    for (int i = 0; i < 48; ++i)
        Step();
    ASSERT_NE(enemy->model, nullptr);
    TankAsmPart* turret = enemy->model->GetTurret();
    TankAsmPart* tracks = enemy->model->GetTracks();
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(tracks, nullptr);
    // Level rays at the flank, a few centimetres apart from below the tracks to above the turret: the tank's
    // parts sit in a compound inside the body's compound, and every hit names the part it struck.
    const Vector3 right = enemy->GetTransform().GetColumn3(0).Normalized();
    const Vector3 at = TankPartCentre(enemy, enemy->model->GetBody());
    bool sawTurret = false, sawTracks = false;
    int hits = 0;
    for (float dy = -2.0f; dy <= 3.0f; dy += 0.05f)
    {
        const Vector3 to = at + Vector3(0.0f, dy, 0.0f);
        const Vector3 from = to + right * 12.0f;
        PhysicsCollisionInfo hit;
        if (!mode->GetPhysicsWorld()->RayTestAccept(from, to, hit, 0x7fff, kRayCollisionGroup, nullptr) ||
            !hit.bodyB || hit.bodyB->AsGameObject() != static_cast<GameObject*>(enemy))
            continue;
        ++hits;
        auto* part = static_cast<TankAsmPart*>(hit.GetShapeUserB());
        EXPECT_NE(part, nullptr) << "height " << dy;
        sawTurret = sawTurret || part == turret;
        sawTracks = sawTracks || part == tracks;
        // The normal is the struck face's, in world space and of unit length, facing the ray.
        EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-3f) << "height " << dy;
        EXPECT_GT(Vector3::Dot(hit.normal, right), 0.0f) << "height " << dy;
    }
    EXPECT_GT(hits, 4);
    EXPECT_TRUE(sawTurret);
    EXPECT_TRUE(sawTracks);
    // Straight at the turret's flank the shell meets the plate square on.
    const Vector3 centre = TankPartCentre(enemy, turret);
    PhysicsCollisionInfo hit;
    ASSERT_TRUE(mode->GetPhysicsWorld()->RayTestAccept(centre + right * 12.0f, centre, hit, 0x7fff,
                                                       kRayCollisionGroup, nullptr));
    EXPECT_EQ(hit.GetShapeUserB(), static_cast<void*>(turret));
    EXPECT_GT(Vector3::Dot(hit.normal, right), 0.9f);
}

TEST_F(TankMatch, ThePlayersGunKillsTheEnemyTankShellByShellAndTheScoresAndFeedNameBoth)
{
    auto* tank = dynamic_cast<TankObject*>(mode->GetPlayerObject());
    ASSERT_NE(tank, nullptr);
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetConfig(), nullptr);
    TankObject* enemy = nullptr;
    for (GameObject* object : mode->GetObjects())
        if (object->AsTank() && object->GetTeamId() == 1)
            enemy = object->AsTank();
    ASSERT_NE(enemy, nullptr) << "the sample match has a team-1 tank";
    GameActor* enemyActor = enemy->GetActor();
    ASSERT_NE(enemyActor, nullptr);
    const std::u16string enemyName = enemyActor->GetName();
    // Computer tanks get their scores from the match that seats them; this plain match gives one here.
    if (!enemyActor->GetScore())
        mode->GetScoringManager()->AddScore(enemyActor);
    GameScore* victimScore = enemyActor->GetScore();
    ASSERT_NE(victimScore, nullptr);
    // The feed line's words come from the game's text table, as the running game has it loaded.
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
    ASSERT_GT(StrMgr::GetTextCount(), 889);
    for (int i = 0; i < 48; ++i)
        Step();
    ImpactWatch watch;
    watch.watched = enemy;
    mode->GetMessageSystem().AddListenerFor(&watch, MESSAGE_CATEGORY_GAMEMODE, 5);

    // The player's gun at the enemy's flank from 15 m, a shell at the gun's own rate, until it dies. The
    // sample shells get through the sample side armour, so every shell does damage.
    const float speed = gun->GetConfig()->bulletSpeed_mpers;
    ASSERT_GT(speed, 0.0f);
    // Every shell pierces the turret's flank (its side factor 1.1): it goes within its life over that.
    const int needed = int(std::ceil(enemy->GetMaxLife() / (1.1f * gun->GetConfig()->damage_hp)));
    int shots = 0;
    float lastLife = enemy->GetLife();
    for (; shots < 2 * needed && mode->GetObjects().Contains(enemy) && enemy->GetLife() > 0.0f; ++shots)
    {
        // The turret's flank: the hull sits low between the tracks, which take a shell without harm.
        const Vector3 at = TankPartCentre(enemy, enemy->model->GetTurret());
        const Vector3 from = at + enemy->GetTransform().GetColumn3(0).Normalized() * 15.0f;
        const Vector3 toward = (at - from).Normalized();
        const int hitsBefore = watch.watchedHits;
        ASSERT_TRUE(gun->FireAt(from, toward * speed));
        for (int i = 0; i < 12; ++i)
            Step();
        ASSERT_EQ(watch.watchedHits, hitsBefore + 1) << "one weapon-hit message for shell " << shots;
        if (!mode->GetObjects().Contains(enemy))
        {
            ++shots;
            break;
        }
        EXPECT_LT(enemy->GetLife(), lastLife) << "shell " << shots << " pierced the side armour";
        lastLife = enemy->GetLife();
    }
    mode->GetMessageSystem().RemoveListener(&watch);
    EXPECT_LE(shots, needed) << "every shell counts";
    for (int i = 0; i < 4; ++i)
        Step();
    // Gone, with a wreck in its place.
    EXPECT_FALSE(mode->GetObjects().Contains(enemy));
    int wrecks = 0;
    for (GameObject* object : mode->GetObjects())
        if (dynamic_cast<DeathTankObject*>(object))
            ++wrecks;
    EXPECT_EQ(wrecks, 1);
    GameScore* killerScore = mode->GetPlayerActor()->GetScore();
    ASSERT_NE(killerScore, nullptr);
    EXPECT_EQ(killerScore->GetCountFor(0), 1);
    EXPECT_EQ(victimScore->GetCountFor(1), 1);
    ASSERT_NE(victimScore->AsCustomScore(), nullptr);
    const std::u16string line = static_cast<KelvoScore*>(victimScore->AsCustomScore())->GetFeedLine();
    EXPECT_NE(line.find(tank->GetName()), std::u16string::npos);
    EXPECT_NE(line.find(enemyName), std::u16string::npos);
    ASSERT_NE(mode->GetHud(), nullptr);
    ASSERT_NE(mode->GetHud()->messageConsole, nullptr);
    EXPECT_GE(mode->GetHud()->messageConsole->GetCount(), 1);
}

// What a shot's impact does in a match, without a map: the falloff, effect-scale and collision tables, splash
// reach, who takes damage and what is recorded, the no-damage lines, the critical-hit messages and their
// pools.
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
// Answers a failed assertion with "continue", so a test that feeds an odd value runs on to its own
// expectations. SetUp installs it before the mode is made and TearDown takes it out again.
int ImpactsIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Opens two protected flags of the mode, so a test can put the match into a state at once instead
// of playing through its start.
class ImpactMode : public GameModeKelvo
{
public:
    void SetRunning(bool on) { m_matchRunning = on; }
    // Set by the wall collision test alone; the hit and splash tests leave the flag as the
    // constructor made it.
    void SetResetDone(bool on) { m_resetDone = on; }
};

// An object that takes hit damage, with the radius the test gives it.
class Target : public GameObject
{
public:
    bool TakesHitDamage() override { return takesDamage; }
    float GetRadius() override { return radius; }
    Vector3 GetVelocity() override { return velocity; }
    // The object owns its stealth; a new one (or none) replaces the old.
    void SetStealth(GameObjectStealth* stealth)
    {
        // The held stealth is freed first, so passing nullptr simply takes it off. The argument
        // must be a different object from the one held.
        delete m_stealth;
        m_stealth = stealth;
    }
    Vector3 velocity;
    bool takesDamage = true;
    float radius = 1.0f;
};

// A stealth that counts how often its owner was given away.
class RevealCount : public GameObjectStealth
{
public:
    // Counts the call and keeps its radius; the place and the last argument are ignored, so a test
    // can't check them through this class.
    void RevealAround(const Vector3&, float radius, float) override
    {
        ++reveals;
        lastRadius = radius;
    }
    int reveals = 0;
    float lastRadius = 0.0f;
};

// Keeps what the mode reports over the network interface. The lists damaged, amounts and kinds
// grow together, so index i in each belongs to the same OnDamage call; criticals is a separate
// sequence.
class Recorder : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnDamage(GameObject* object, const DamageRecord& record) override
    {
        damaged.push_back(object);
        amounts.push_back(record.amount);
        kinds.push_back(record.kind);
    }
    // A critical hit reaches the network listener through the weapon-fired call, with the
    // critical's number as the kind. The seven-kinds test relies on that.
    void OnWeaponFired(GameObject*, int kind, float, float, const Vector3&) override { criticals.push_back(kind); }
    std::vector<GameObject*> damaged;
    std::vector<float> amounts;
    std::vector<int> kinds;
    std::vector<int> criticals;
};

// Copies the two fields out of each message as it arrives. A kept pointer would be of no use
// later, because a sent message goes back to its pool.
class CriticalListener : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        // The cast is unchecked. It holds because the listener is registered for one message id
        // only; registering it for another would read the wrong type here.
        auto* hit = static_cast<Message_CriticalHit*>(message);
        kinds.push_back(hit->kind);
        ended.push_back(hit->ended);
    }
    std::vector<int> kinds;
    std::vector<bool> ended;
};

// Gives each test a running match with teams, and one weapon held by a shooter of team 0. A test
// adds its own targets, sets the impact with StrikeAt, calls one rule of the mode and reads lives,
// the weapon's record or a listener. Targets and listeners are locals of the tests, so each test
// must take them off the mode before it returns.
class KelvoImpacts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&ImpactsIgnoreReport);
        mode = new ImpactMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->SetRunning(true);
        // The frame time is a global; a fixed step of 1/24 s keeps anything that counts time the
        // same on each run.
        FrameTime = 1.0f / 24.0f;
        config.damage_hp = 100.0f;
        config.splashRadius_m = 5.0f;
        config.splashDamage_hp = 8.0f;
        // The weapon works from this config by pointer: tests that change the splash radius later
        // see the new value at once. The config must therefore outlive the weapon, which TearDown
        // deletes while the members still exist.
        weapon = new Weapon(&config);
        shooter.StoreTeamId(0);
        weapon->SetOwner(&shooter);
        mode->AddObject(&shooter);
    }
    void TearDown() override
    {
        // The shooter is a member of the fixture and not the mode's to keep, so its entry goes
        // before the mode does.
        mode->RemoveObjectEntry(&shooter);
        delete weapon;
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
    }
    // Fills the two inputs the damage rules read from the weapon's impact record: the impact
    // point, for the splash distance, and the flight time, for the falloff.
    void StrikeAt(const Vector3& point, float flightTime = 0.0f)
    {
        weapon->GetImpactRecord().collision.pointB = point;
        weapon->GetImpactRecord().timeOfFlight = flightTime;
    }

    ImpactMode* mode = nullptr;
    WeaponCfg config;
    Weapon* weapon = nullptr;
    Target shooter;
};
} // namespace

// Between its limits the falloff depends on time against bias: bias 4 and 2 s give 0.25. A short
// flight of 0.2 s is held at the floor of 0.1 and 6 s at the cap of 0.6. The rows with bias 100
// and 250 lose nothing, even after 60 s.
TEST(KelvoImpactRules, FlightTimeFalloffFollowsTheBias)
{
    const struct
    {
        float bias, seconds, falloff;
    } cases[] = {
        {4.0f, 2.0f, 0.25f}, {4.0f, 0.2f, 0.1f}, {4.0f, 6.0f, 0.6f}, {100.0f, 60.0f, 0.0f}, {250.0f, 1.0f, 0.0f},
        // No time scale: the most falloff, never a division by 0.
        {0.0f, 2.0f, 0.6f}, {-3.0f, 2.0f, 0.6f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GameModeKelvo::FlightTimeFalloff(c.bias, c.seconds), c.falloff) << c.bias << " " << c.seconds;
}

// Class 4 gives 0.6 at the camera, 1.0 at 50 and 2.1 at 200, where it stays even at 900. Zoom
// makes it smaller (1.35 instead of 2.1), and a machine gun has an eighth. Class 1 comes out at
// half of class 4 and class 6 at three quarters; classes 0 and 8 give no effect.
TEST(KelvoImpactRules, TheEffectGrowsWithTheCamerasDistance)
{
    const struct
    {
        int tankClass;
        float distance;
        bool zoom, machineGun;
        float scale;
    } cases[] = {
        {4, 200.0f, false, false, 2.1f}, {4, 200.0f, true, false, 1.35f}, {4, 50.0f, false, false, 1.0f},
        {4, 0.0f, false, false, 0.6f},   {4, 0.0f, true, false, 0.35f},   {4, 900.0f, false, false, 2.1f},
        {1, 200.0f, false, false, 1.05f}, {6, 0.0f, false, false, 0.45f}, {4, 200.0f, false, true, 2.1f * 0.125f},
        {0, 200.0f, false, false, 0.0f},  {8, 200.0f, false, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The two functions are checked as a chain: the class chooses the base, and the base is
        // then scaled by distance, zoom and weapon.
        const float base = GameModeKelvo::ImpactEffectBaseScale(c.tankClass);
        EXPECT_NEAR(GameModeKelvo::ImpactEffectScale(base, c.distance, c.zoom, c.machineGun), c.scale, 1e-5f)
            << c.tankClass << " at " << c.distance;
    }
}

TEST(KelvoImpactRules, CollisionsCountOnlyFastBlowsIntoFacingSurfaces)
{
    // The normal points back at the mover, against the direction of travel, so this pair is a
    // head-on blow. The grazing row turns the normal square to the direction and gets nothing.
    const Vector3 wall(0.0f, 0.0f, -1.0f);
    const Vector3 ahead(0.0f, 0.0f, 1.0f);
    const struct
    {
        const char* name;
        float speed, maxSpeed;
        Vector3 normal, direction;
        // Here k is the surface's factor and share the multiple of the base damage: a full-speed
        // blow gives 2 for k = 1 and 1 for k = 0.5. Seventy percent of the top speed is still
        // free.
        float k, share;
    } cases[] = {
        {"full speed into a wall", 10.0f, 10.0f, wall, ahead, 1.0f, 2.0f},
        {"seventy percent", 7.0f, 10.0f, wall, ahead, 1.0f, 0.0f},
        {"a soft prop", 10.0f, 10.0f, wall, ahead, 0.5f, 1.0f},
        {"reversing at full speed", -10.0f, 10.0f, wall, ahead, 1.0f, 2.0f},
        {"grazing", 10.0f, 10.0f, Vector3(1.0f, 0.0f, 0.0f), ahead, 1.0f, 0.0f},
        {"cannot move", 0.0f, 0.0f, wall, ahead, 1.0f, 0.0f},
        {"standing still", 10.0f, 10.0f, wall, Vector3(), 1.0f, 0.0f},
        {"no normal", 10.0f, 10.0f, Vector3(), ahead, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        const float share = GameModeKelvo::CollisionDamageShare(c.speed, c.maxSpeed, c.normal, c.direction, c.k);
        // A top speed of 0, a zero direction or a zero normal could each end in a division by
        // zero. This check names that cause apart from a merely wrong share.
        EXPECT_TRUE(std::isfinite(share)) << c.name;
        EXPECT_FLOAT_EQ(share, c.share) << c.name;
    }
}

TEST_F(KelvoImpacts, SplashFallsOffWithDistanceAndAPredictionChangesNothing)
{
    Target target;
    target.radius = 3.0f;
    // The damage falls in a straight line over the sum of both radii, 5 + 3 = 8, so at distance 3
    // it is 8 * (1 - 3/8) = 5. It is cut off sooner, at sqrt(5² + 3²), about 5.83: just beyond
    // that the line would still give about 2.2, but the result is 0.
    const struct
    {
        float distance, damage;
    } cases[] = {{0.0f, 8.0f}, {3.0f, 5.0f}, {5.0f, 3.0f}, {std::sqrt(34.0f) + 0.01f, 0.0f}, {20.0f, 0.0f}};
    for (const auto& c : cases)
    {
        StrikeAt(Vector3(c.distance, 0.0f, 0.0f));
        // The cases share one weapon, so its record is emptied first. Otherwise the previous row's
        // splash would still stand there when the prediction is shown to leave it at 0.
        weapon->ClearHitResult();
        WeaponHitResult prediction;
        EXPECT_NEAR(target.ComputeSplashDamage(weapon, nullptr, &prediction), c.damage, 1e-4f) << c.distance;
        EXPECT_NEAR(prediction.splashDamage, c.damage, 1e-4f);
        EXPECT_FLOAT_EQ(weapon->hitResult.splashDamage, 0.0f) << "a prediction leaves the weapon's record";
        EXPECT_NEAR(target.ComputeSplashDamage(weapon, nullptr, nullptr), c.damage, 1e-4f);
        EXPECT_NEAR(weapon->hitResult.splashDamage, c.damage, 1e-4f);
    }
    // No reach at all: nothing, and no division by zero.
    config.splashRadius_m = 0.0f;
    target.radius = 0.0f;
    StrikeAt(Vector3());
    EXPECT_FLOAT_EQ(target.ComputeSplashDamage(weapon, nullptr, nullptr), 0.0f);
    // Squaring would hide the minus sign: (-4)² + 3² gives a reach of 5, while the sum of the
    // radii is -1. A negative radius must count as no splash.
    config.splashRadius_m = -4.0f;
    target.radius = 3.0f;
    EXPECT_FLOAT_EQ(target.ComputeSplashDamage(weapon, nullptr, nullptr), 0.0f);
}

// With bias 4 and 2 s of flight the falloff is 0.25. So 100 points become 75, the life goes from
// 500 to 425, and the 40 already in the hit result become 30.
TEST_F(KelvoImpacts, HitDamageLosesItsFlightFalloffAndIsRecordedAndReplicated)
{
    Recorder listener;
    mode->SetGameListener(&listener);
    Target target;
    target.StoreTeamId(1);
    mode->AddObject(&target);
    target.SetLife(500.0f);
    config.ttlBias = 4.0f;
    StrikeAt(Vector3(), 2.0f);
    // damageTotal adds up over calls, 75 after the first and 150 after the second, so it starts
    // from a known 0.
    weapon->damageTotal = 0.0f;
    weapon->hitResult.damage = 40.0f;
    target.SetHitMark(false);
    mode->ApplyHitDamage(&target, weapon, nullptr, 100.0f);
    EXPECT_TRUE(target.GetHitMark()) << "the scripts' hit condition sees it";
    EXPECT_FLOAT_EQ(target.GetLife(), 425.0f);
    EXPECT_FLOAT_EQ(weapon->damageTotal, 75.0f);
    EXPECT_FLOAT_EQ(weapon->hitResult.damage, 30.0f);
    EXPECT_EQ(target.GetAttacker(), &shooter);
    ASSERT_EQ(listener.damaged.size(), 1u);
    EXPECT_FLOAT_EQ(listener.amounts[0], 75.0f);

    // A guest records the damage and replicates nothing of its own life.
    mode->SetNetworkClient(true);
    // The life stays at 425 on a guest, yet the weapon's total grows and the listener still hears
    // of it, which is the second entry counted at the end.
    mode->ApplyHitDamage(&target, weapon, nullptr, 100.0f);
    EXPECT_FLOAT_EQ(target.GetLife(), 425.0f);
    EXPECT_FLOAT_EQ(weapon->damageTotal, 150.0f);
    mode->SetNetworkClient(false);

    // A match that is not running, or a target that takes no damage: nothing, and the results go to 0.
    for (int i = 0; i < 2; ++i)
    {
        // The first pass has a stopped match with a willing target, the second a running match
        // with a target that takes no damage, so each condition is shown to be enough alone.
        mode->SetRunning(i != 0);
        target.takesDamage = i == 0;
        // The 40 is put back each time, so a 0 afterwards proves that the call cleared it.
        weapon->hitResult.damage = 40.0f;
        mode->ApplyHitDamage(&target, weapon, nullptr, 100.0f);
        EXPECT_FLOAT_EQ(target.GetLife(), 425.0f) << i;
        EXPECT_FLOAT_EQ(weapon->hitResult.damage, 0.0f) << i;
    }
    EXPECT_EQ(listener.damaged.size(), 2u);
    mode->RemoveObjectEntry(&target);
    mode->SetGameListener(nullptr);
}

TEST_F(KelvoImpacts, OnlyEnemiesInReachWithTheirModelTakeSplash)
{
    Model model;
    Target enemyNear, enemyFar, ally, unmodelled;
    // The arrays below run parallel to this one. The near enemy stands at 3 and loses 8 - 3 = 5.
    // The others miss one condition each: too far, same team as the shooter, or no model.
    Target* all[] = {&enemyNear, &enemyFar, &ally, &unmodelled};
    const float x[] = {3.0f, 40.0f, 1.0f, 2.0f};
    const uint8_t team[] = {1, 1, 0, 1};
    const float life[] = {95.0f, 100.0f, 100.0f, 100.0f};
    for (int i = 0; i < 4; ++i)
    {
        all[i]->StoreTeamId(team[i]);
        all[i]->radius = 3.0f;
        all[i]->SetPosition(Vector3(x[i], 0.0f, 0.0f));
        all[i]->SetLife(100.0f);
        if (all[i] != &unmodelled)
            all[i]->SetModel(&model);
        mode->AddObject(all[i]);
    }
    StrikeAt(Vector3());
    mode->ApplySplashDamage(weapon, nullptr, Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(all[i]->GetLife(), life[i]) << i;
    // The total equals the near enemy's loss alone, so nothing was counted for the three who were
    // spared.
    EXPECT_FLOAT_EQ(weapon->damageTotal, 5.0f);
    // A weapon without splash reaches no one.
    config.splashRadius_m = 0.0f;
    mode->ApplySplashDamage(weapon, nullptr, Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
    EXPECT_FLOAT_EQ(enemyNear.GetLife(), 95.0f);
    for (Target* t : all)
    {
        mode->RemoveObjectEntry(t);
        // The model is one local shared by several targets, so it is taken off before any of them
        // is destroyed.
        t->SetModel(nullptr);
    }
}

// The ally stands on the same spot as the three enemies, and the fifth target is an enemy at 40.
// Three reveals thus mean one for each enemy hurt, none for the ally and none for a target out of
// reach.
TEST_F(KelvoImpacts, ASplashRevealsTheShooterOnceForEveryEnemyItHurts)
{
    auto* stealth = new RevealCount();
    shooter.SetStealth(stealth);
    Model model;
    Target hurt[3], ally, beyond;
    std::vector<Target*> all = {&hurt[0], &hurt[1], &hurt[2], &ally, &beyond};
    for (Target* t : all)
    {
        t->StoreTeamId(t == &ally ? 0 : 1);
        t->radius = 3.0f;
        t->SetPosition(Vector3(t == &beyond ? 40.0f : 1.0f, 0.0f, 0.0f));
        t->SetLife(100.0f);
        t->SetModel(&model);
        mode->AddObject(t);
    }
    StrikeAt(Vector3());
    mode->ApplySplashDamage(weapon, nullptr, Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
    EXPECT_EQ(stealth->reveals, 3);
    EXPECT_FLOAT_EQ(stealth->lastRadius, 10.0f) << "twice the splash radius";
    for (Target* t : all)
    {
        mode->RemoveObjectEntry(t);
        t->SetModel(nullptr);
    }
    // This frees the counter, so it must come after the last read of stealth.
    shooter.SetStealth(nullptr);
}

TEST_F(KelvoImpacts, CriticalHitsGoOutOnlyForTheSevenKinds)
{
    Recorder network;
    mode->SetGameListener(&network);
    CriticalListener heard;
    mode->GetMessageSystem().AddListenerFor(&heard, MESSAGE_CATEGORY_GAMEMODE, 6);
    Target object;
    // The kinds 0 to 6 are accepted; -1, 7 and 1000 fall outside on either side. A refused kind
    // must also leave no message and no network report, which the lists below show.
    for (int kind : {-1, 0, 4, 6, 7, 1000})
        EXPECT_EQ(mode->OnCriticalHit(&object, kind, 0.25f, 5.0f, Vector3()), kind >= 0 && kind <= 6) << kind;
    // A number that isn't finite is refused even with a good kind, and adds nothing to the lists.
    EXPECT_FALSE(mode->OnCriticalHit(&object, 4, NAN, 5.0f, Vector3()));
    EXPECT_FALSE(mode->OnCriticalHit(&object, 4, 1.0f, INFINITY, Vector3()));
    EXPECT_EQ(heard.kinds, (std::vector<int>{0, 4, 6}));
    EXPECT_EQ(heard.ended, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(network.criticals, (std::vector<int>{0, 4, 6}));
    EXPECT_EQ(Message_CriticalHit::Pool().LiveCount(), 0) << "every sent message went back to its pool";
    mode->SetGameListener(nullptr);
}

// A pool hands out messages from blocks of a fixed size and keeps a second list of the blocks that
// still have room. The test walks a block from empty to full, over into a second one, and back.
TEST(KelvoMessagePools, BlocksHoldTwentyEightCriticalsAndThirtyOneWeaponHits)
{
    // The pointer argument only carries the message type into the lambda. It is null and never
    // followed.
    auto fill = [](auto* first, int perBlock) {
        using T = std::remove_pointer_t<decltype(first)>;
        auto& pool = T::Pool();
        // The pool is shared by the whole program, so blocks left by earlier tests must go before
        // blocks are counted.
        pool.Reset();
        std::vector<T*> held;
        for (int i = 0; i < perBlock; ++i)
            held.push_back(T::Create());
        EXPECT_EQ(pool.allPools.Length(), 1);
        EXPECT_EQ(pool.poolsWithFree.Length(), 0) << "the first block is full";
        held.push_back(T::Create());
        EXPECT_EQ(pool.allPools.Length(), 2) << "one more opens a second block";
        // Any message of the full first block going back returns that block to the free list.
        held[3]->Discard();
        EXPECT_EQ(pool.poolsWithFree.Length(), 2);
        for (size_t i = 0; i < held.size(); ++i)
            if (i != 3)
                held[i]->Discard();
        EXPECT_EQ(pool.LiveCount(), 0);
    };
    fill(static_cast<Message_CriticalHit*>(nullptr), 28);
    fill(static_cast<Message_WeaponHit*>(nullptr), 31);
}

// A full-speed blow counts twice the base damage of 20, so the life falls by 40 to 60. At 7 of 10
// the share is 0 and the life stays at 100.
TEST_F(KelvoImpacts, AWallAtFullSpeedDoesTwiceTheBaseDamageOnceACooldown)
{
    Recorder listener;
    mode->SetGameListener(&listener);
    mode->SetResetDone(true);
    EnvObject wall; // material 0: a hard surface
    PhysicsCollisionInfo contact;
    contact.normal = Vector3(0.0f, 0.0f, -1.0f);
    const struct
    {
        float speed;
        float life;
    } cases[] = {{10.0f, 60.0f}, {7.0f, 100.0f}};
    for (const auto& c : cases)
    {
        // Each speed gets a new driver with full life, so the damage of the first row can't show
        // in the second.
        Target driver;
        driver.SetCollisionDamage(true);
        driver.SetMaxSpeed(10.0f);
        driver.SetSpeed(c.speed);
        driver.velocity = Vector3(0.0f, 0.0f, c.speed);
        driver.SetLife(100.0f);
        mode->OnObjectCollision(&driver, &wall, Vector3(0.0f, 0.0f, 2.0f), &contact);
        EXPECT_FLOAT_EQ(driver.GetLife(), c.life) << c.speed;
        // The same blow again within the cooldown counts nothing.
        mode->OnObjectCollision(&driver, &wall, Vector3(0.0f, 0.0f, 2.0f), &contact);
        EXPECT_FLOAT_EQ(driver.GetLife(), c.life) << c.speed;
    }
    // Four collisions leave one record: the repeat falls within the cooldown and the slower driver
    // takes no damage. Its kind, 8, is the one given to a collision.
    ASSERT_EQ(listener.kinds.size(), 1u);
    EXPECT_EQ(listener.kinds[0], 8);
    EXPECT_FLOAT_EQ(listener.amounts[0], 40.0f);
    mode->SetGameListener(nullptr);
}

namespace
{
// Keeps the sounds the mode asks for instead of playing them. Categories, speakers and priorities
// share an index; impacts is counted apart, because a hit can be heard without a voice line.
class VoiceRecorder : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    void PlayVoiceLine(int category, GameObject* owner, float priority) override
    {
        categories.push_back(category);
        speakers.push_back(owner);
        priorities.push_back(priority);
    }
    void PlayImpactAt(const Vector3&, GameObject* object) override { impacts.push_back(object); }
    std::vector<int> categories;
    std::vector<GameObject*> speakers;
    std::vector<float> priorities;
    std::vector<GameObject*> impacts;
};
} // namespace

TEST_F(KelvoImpacts, HitsOnEnemyTanksSpeakByTheirDamage)
{
    VoiceRecorder voices;
    SetSoundServices(&voices);
    TankDef ownDef, enemyDef, allyDef;
    TankObject own(&ownDef), enemy(&enemyDef), ally(&allyDef);
    own.StoreTeamId(0);
    enemy.StoreTeamId(1);
    ally.StoreTeamId(0);
    GameActor actor; // kind 0: the player
    actor.SetObject(&own);
    mode->SetPlayerActor(&actor);
    ProjectileGun gun(&config);
    gun.SetOwner(&own);
    CollisionBody enemyBody, allyBody;
    enemyBody.SetCollisionObject(&enemy);
    allyBody.SetCollisionObject(&ally);
    // Stands in for a projectile's arrival. The mode gets just the record, so the weapon and the
    // struck body must be in it, and damageTotal is set by hand because it decides which line is
    // spoken.
    auto hit = [&](CollisionBody* body, float damage) {
        ImpactRecord& impact = gun.GetImpactRecord();
        impact.weapon = &gun;
        impact.collision.bodyB = body;
        gun.damageTotal = damage;
        mode->OnProjectileHit(impact);
    };
    // Three hits that do nothing, one that does damage, one of no account, and a hit on an ally.
    for (float damage : {0.0f, 0.0f, 0.0f, 50.0f, 0.005f})
        hit(&enemyBody, damage);
    hit(&allyBody, 0.0f);
    EXPECT_EQ(voices.categories, (std::vector<int>{4, 4, 38, 1}));
    EXPECT_EQ(voices.priorities, (std::vector<float>{1.0f, 1.0f, 2.0f, 2.0f}));
    for (GameObject* speaker : voices.speakers)
        EXPECT_EQ(speaker, static_cast<GameObject*>(&own));
    EXPECT_EQ(voices.impacts.size(), 5u) << "every hit on the enemy tank is heard, none on the ally";
    // The actor, the tank and the recorder are locals, so the mode and the sound layer must let go
    // of them here.
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
    SetSoundServices(nullptr);
}

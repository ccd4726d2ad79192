// Stealth: nearness detection on a component's sweep turn and its cap, decay, radii and their clamps, how
// moving and firing show, reveals, sharing between teammates, the owner's reset when disabled, the radar
// ping, the turns of the sweep over the managed table and the table's limit.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"
#include "support/FrameStep.h"
#include "support/ReportCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A tank-like unit: a stealth component that tracks tank definitions, stepped by the unit's update.
struct StealthUnit : GameObject
{
    // The values are only stored here. CreateStealth builds the component later, because a virtual
    // call from the base constructor would not reach this override.
    StealthUnit(ObjectDef* def, float stealthFactor, float detectionScale, bool withStealth)
        : GameObject(def), factor(stealthFactor), scale(detectionScale), hasStealth(withStealth)
    {
    }
    void CreateStealth() override
    {
        if (!hasStealth)
            return;
        m_stealth = new GameObjectStealth();
        m_stealth->SetStealthFactor(factor);
        m_stealth->SetDetectionScale(scale);
        // The order matters: ResetDefaults drops the owner and the tracked kinds, so both are set
        // after it. The stealth factor and the detection scale survive it and may be set before.
        m_stealth->ResetDefaults();
        m_stealth->SetOwner(this);
        m_stealth->AddTrackedKind(ActorDef::s_typeId);
    }
    void Update() override
    {
        GameObject::Update();
        // A unit spawned without stealth has no component. For the others one Update of the unit
        // takes exactly one FrameTime off the records, which the countdown checks rely on.
        if (m_stealth)
            m_stealth->Update();
    }
    bool IsBlinking() override { return blinking; }
    bool IsPlayerControlled() override { return player; }
    // The sweep asks for the gun once per sweep: the count tells the turns.
    Weapon* FindWeaponInSlot(int slot) override
    {
        // Counts and then hands over to the base, so the sweep gets the same weapon as it would
        // without the counter.
        ++sweeps;
        return GameObject::FindWeaponInSlot(slot);
    }
    float factor;
    float scale;
    bool hasStealth;
    bool blinking = false;
    bool player = false;
    int sweeps = 0;
};

struct SoundCounter : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    // The comparison adds 1 for a radar ping and 0 for any other event sound.
    void PlayEventSound(EventSoundKind kind) override { pings += kind == EVENT_SOUND_RADAR_PING; }
    int pings = 0;
};

class StealthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        g_reports = 0;
        SetAssertAnswerOverride(CountReport);
        // The turn is static and outlives a test. Starting it afresh gives the first unit spawned
        // the first sweep; the tests that need another unit's turn advance it from there.
        GameObjectStealth::ResetSweepTurn();
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        FrameTime = kStep;
    }
    void TearDown() override
    {
        // Units go while the mode is still current, because a dying object takes itself out of the
        // current mode's lists.
        units.clear();
        SetCurrentGameMode(nullptr);
        // The radar test installs a counter that lives on its own stack, so the pointer must not
        // stay for the next test.
        SetSoundServices(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    StealthUnit* Spawn(int team, const Vector3& at, float stealthFactor = 1.0f, float detectionScale = 1.0f,
               bool withStealth = true)
    {
        defs.push_back(std::make_unique<ActorDef>());
        units.push_back(std::make_unique<StealthUnit>(defs.back().get(), stealthFactor, detectionScale, withStealth));
        StealthUnit* u = units.back().get();
        // Create comes first because it makes the component that the team and enable steps, and
        // then the tests, work with. Enabling comes last, when the unit already has its place and
        // team.
        u->Create();
        u->SetPosition(at);
        // With a maximum above 0 and no speed the unit counts as still: movement factor 0.75 and
        // visibility 0.375, the figures behind the radius of 42.7.
        u->SetMaxSpeed(10.0f);
        mode->AddObject(u);
        mode->GetTeamList()->SetObjectTeam(u, team);
        mode->EnableObject(u);
        return u;
    }
    // Gives the record inside the component itself, so a test can set time and detector without a
    // sweep, and sees later changes by Update through the same reference.
    static ObjectStealthInfo& Record(StealthUnit* of, GameObject* about)
    {
        ObjectStealthInfo* r = of->GetStealth()->AddEntry(about);
        return *r;
    }

    GameMode* mode = nullptr;
    // Declared before the units, so it is destroyed after them: each unit holds a pointer to its
    // own definition. Holding both by pointer keeps their addresses when the vectors grow.
    std::vector<std::unique_ptr<ActorDef>> defs;
    std::vector<std::unique_ptr<StealthUnit>> units;
};

TEST_F(StealthTest, AStillEnemyNearByIsDetectedOnTheOwnersTurnAndCappedAboveTheLimit)
{
    StealthUnit* owner = Spawn(0, Vector3());
    StealthUnit* enemy = Spawn(1, Vector3(15, 0, 0));
    GameObjectStealth* stealth = owner->GetStealth();
    // near 25 / 0.75 = 33.3, detect radius 1 x 25 x 0.375 + 33.3 = 42.7.
    EXPECT_NEAR(stealth->GetDetectRadius(*enemy->GetStealth()), 42.7083f, 1e-3f);

    ASSERT_EQ(owner->GetStealth()->ManagedIndex(), GameObjectStealth::GetSweepTurn());
    // The enemy stands at 15, inside the near radius of 33.3. A sweep adds 5 to the record, which
    // starts at 0, and names the sweeping unit as the detector.
    owner->Update();
    EXPECT_FLOAT_EQ(stealth->GetDetectionTime(enemy), 5.0f);
    EXPECT_EQ(stealth->GetEntryDetector(enemy), owner);
    GameObjectStealth::AdvanceSweepTurn();
    owner->Update(); // not its turn: only the countdown
    EXPECT_FLOAT_EQ(stealth->GetDetectionTime(enemy), 5.0f - kStep);
    // There are two components, so the second advance wraps round to the owner's index.
    GameObjectStealth::AdvanceSweepTurn();
    owner->Update(); // 5 - 2 steps + 5 passes the limit 6: limit + 2
    EXPECT_FLOAT_EQ(stealth->GetDetectionTime(enemy), 8.0f);
    // This flag tells that the enemy was found at some time, apart from the time still left on the
    // record.
    EXPECT_TRUE(stealth->GetEntries()[0]->detectedOnce);
}

struct DecayCase
{
    bool blinking;
    float stealthFactor;
    float expectedLoss; // per second
};

class StealthDecay : public StealthTest, public ::testing::WithParamInterface<DecayCase>
{
};

TEST_P(StealthDecay, RecordsCountDownByTheEnemysDecay)
{
    const DecayCase& c = GetParam();
    StealthUnit* owner = Spawn(0, Vector3());
    // 1000 is far beyond the largest detect radius of 200, so nearness plays no part in the loss.
    StealthUnit* enemy = Spawn(1, Vector3(1000, 0, 0), c.stealthFactor);
    enemy->blinking = c.blinking;
    // The owner has the sweep turn here. Without detection the sweep cannot add to the record, and
    // the difference is pure decay.
    owner->GetStealth()->SetCanDetect(false);
    Record(owner, enemy).time = 5.0f;
    // With a step of one second a single Update shows the loss per second directly. SetUp puts the
    // usual step back for the next test.
    FrameTime = 1.0f;
    owner->Update();
    EXPECT_NEAR(owner->GetStealth()->GetDetectionTime(enemy), 5.0f - c.expectedLoss, 1e-5f);
}

// The losses are 1, or 1.4 when blinking, divided by the stealth factor held between 0.5 and 1.5.
// So factor 2 counts as 1.5, and blinking gives 1.4 / 1.5 = 0.93; factor 0.25 counts as 0.5 and
// gives 1 / 0.5 = 2.
INSTANTIATE_TEST_SUITE_P(Stealth, StealthDecay,
                         ::testing::Values(DecayCase{false, 1.0f, 1.0f}, DecayCase{true, 1.0f, 1.4f},
                                           DecayCase{false, 2.0f, 1.0f / 1.5f}, DecayCase{false, 0.25f, 2.0f},
                                           DecayCase{true, 2.0f, 1.4f / 1.5f}));

// The first two cases land on the lower and the upper bound; the third, with scale and factor 1,
// lies between them and shows the plain value.
TEST_F(StealthTest, DetectRadiusIsClampedTo20And200)
{
    struct Case
    {
        float ownerScale, enemyFactor, expected;
    } cases[] = {{0.1f, 0.1f, 20.0f}, {10.0f, 1.0f, 200.0f}, {1.0f, 1.0f, 42.7083f}};
    for (const Case& c : cases)
    {
        StealthUnit* owner = Spawn(0, Vector3(), 1.0f, c.ownerScale);
        // Both units stand at the origin. The radius comes from the two components and not from
        // their distance: it was 42.7 at distance 15 as well.
        StealthUnit* enemy = Spawn(1, Vector3(), c.enemyFactor);
        EXPECT_NEAR(owner->GetStealth()->GetDetectRadius(*enemy->GetStealth()), c.expected, 1e-3f)
            << c.ownerScale << " " << c.enemyFactor;
    }
}

TEST_F(StealthTest, MovingAndFiringShowTheOwner)
{
    // The sign of the speed does not count: reversing at -7.5 of 10 gives the same movement factor
    // 1.125 as full speed, though a lower visibility. Firing while still lifts the visibility to
    // 1.125 and leaves the movement factor at 0.75.
    struct Case
    {
        float speed, maxSpeed;
        bool fired;
        float movement, visibility;
    } cases[] = {
        {0.0f, 10.0f, false, 0.75f, 0.375f},      {10.0f, 10.0f, false, 1.125f, 1.125f},
        {-7.5f, 10.0f, false, 1.125f, 0.875f},    {0.0f, 10.0f, true, 0.75f, 1.125f},
        {5.0f, 0.0f, false, 0.75f, 0.375f}, // no maximum speed: counts as slow, no division by 0
        {5.0f, -3.0f, false, 0.75f, 0.375f},
    };
    StealthUnit* owner = Spawn(0, Vector3());
    GameObjectStealth* stealth = owner->GetStealth();
    for (const Case& c : cases)
    {
        owner->SetSpeed(c.speed);
        owner->SetMaxSpeed(c.maxSpeed);
        // Clears the fire timer too. Without this the row that fired would raise the visibility of
        // the rows after it.
        stealth->ResetDetection();
        if (c.fired)
            stealth->AddFireTime(10.0f);
        EXPECT_FLOAT_EQ(stealth->GetMovementFactor(), c.movement) << c.speed << "/" << c.maxSpeed;
        EXPECT_FLOAT_EQ(stealth->GetVisibility(), c.visibility) << c.speed << "/" << c.maxSpeed;
    }
    stealth->AddFireTime(10.0f);
    EXPECT_FLOAT_EQ(stealth->GetFireTimer(), 4.0f) << "capped at the fire timer limit";
}

TEST_F(StealthTest, AnObjectWithoutARecordCountsAsDetected)
{
    StealthUnit* owner = Spawn(0, Vector3());
    StealthUnit* ally = Spawn(0, Vector3(5, 0, 0));
    // A teammate is not tracked, so the refresh makes no record for it. A missing record answers
    // 10, not 0, so whoever is not tracked counts as seen.
    owner->GetStealth()->RefreshEntries();
    EXPECT_FALSE(owner->GetStealth()->HasEntry(ally));
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(ally), 10.0f);
    EXPECT_TRUE(owner->GetStealth()->IsDetected(ally));
}

TEST_F(StealthTest, TrackedAreLivingEnemiesOfTheTrackedKindsWithStealth)
{
    StealthUnit* owner = Spawn(0, Vector3());
    StealthUnit* enemy = Spawn(1, Vector3(5, 0, 0));
    StealthUnit* removed = Spawn(1, Vector3(6, 0, 0));
    // The unit stays in the mode's lists and on the enemy team; the removed state alone rules it
    // out.
    removed->MarkRemoved();
    StealthUnit* noStealth = Spawn(1, Vector3(7, 0, 0), 1.0f, 1.0f, false);
    GameObjectStealth* stealth = owner->GetStealth();
    EXPECT_FALSE(stealth->ShouldTrack(owner));
    EXPECT_TRUE(stealth->ShouldTrack(enemy));
    EXPECT_FALSE(stealth->ShouldTrack(removed));
    EXPECT_FALSE(stealth->ShouldTrack(noStealth));
    stealth->ResetDefaults(); // no tracked kinds, no owner
    stealth->SetOwner(owner);
    EXPECT_FALSE(stealth->ShouldTrack(enemy)) << "not of a tracked kind";
    // A bare component joins the managed table when constructed and leaves it at the end of the
    // scope, so it needs no clean-up here.
    GameObjectStealth lone;
    EXPECT_FALSE(lone.ShouldTrack(enemy)) << "a component without owner tracks nothing";
}

TEST_F(StealthTest, RevealAroundDetectsForTheDurationOrTheRevealTime)
{
    StealthUnit* owner = Spawn(0, Vector3());
    StealthUnit* near = Spawn(1, Vector3(10, 0, 0));
    StealthUnit* hidden = Spawn(1, Vector3(12, 0, 0));
    StealthUnit* far = Spawn(1, Vector3(100, 0, 0));
    hidden->GetStealth()->SetDetectable(false);
    // The records must exist before the times are read: without one, the far unit would answer 10
    // instead of 0.
    owner->GetStealth()->RefreshEntries();
    // A negative duration stands for the reveal time of 5. Within radius 50 lie the units at 10
    // and 12; the one at 100 is left alone.
    owner->GetStealth()->RevealAround(Vector3(), 50.0f, -1.0f);
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(near), 5.0f);
    EXPECT_EQ(owner->GetStealth()->GetEntryDetector(near), owner);
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(hidden), 0.0f) << "undetectable: only the detector";
    EXPECT_EQ(owner->GetStealth()->GetEntryDetector(hidden), owner);
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(far), 0.0f);
    // The given duration replaces the time on the record: the 5 from before falls to 2.5, with no
    // sum and no larger value kept.
    owner->GetStealth()->RevealAround(Vector3(), 50.0f, 2.5f);
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(near), 2.5f);
}

struct ShareCase
{
    const char* name;
    bool shorterHasDetector; // the 3.0 record's own detector
    bool longerHasDetector;  // the 5.0 record's detector
    int shorterAfter;        // 0 none, 1 its own, 2 the longer one's
    int longerAfter;         // 0 none, 2 its own
};

class StealthSharing : public StealthTest, public ::testing::WithParamInterface<ShareCase>
{
};

// The sharer's record holds 3 and the mate's 5. After one share both hold 5; the detector depends
// on who had one.
TEST_P(StealthSharing, TeammatesShareTheLongerTimeAndItsDetector)
{
    const ShareCase& c = GetParam();
    StealthUnit* sharer = Spawn(0, Vector3());
    StealthUnit* mate = Spawn(0, Vector3(0, 0, 5));
    StealthUnit* enemy = Spawn(1, Vector3(1000, 0, 0));
    StealthUnit* ownDetector = Spawn(0, Vector3(0, 0, 9));
    GameObjectStealth::AdvanceSweepTurn(); // keep the sharer's sweep out of it (the enemy is far anyway)
    // The next Update finds the timer run out and shares. It then sets the timer to 1 again, which
    // reads as exactly 1 at the end because that step has length 0.
    sharer->Update(); // the share timer runs below 0
    ObjectStealthInfo& shorter = Record(sharer, enemy);
    ObjectStealthInfo& longer = Record(mate, enemy);
    shorter.time = 3.0f;
    shorter.detectedOnce = true;
    shorter.detector = c.shorterHasDetector ? ownDetector : nullptr;
    longer.time = 5.0f;
    longer.detector = c.longerHasDetector ? mate : nullptr;
    FrameTime = 0.0f; // no decay: the times are the shared ones
    sharer->Update();
    EXPECT_FLOAT_EQ(shorter.time, 5.0f) << c.name;
    EXPECT_FLOAT_EQ(longer.time, 5.0f) << c.name;
    // The mark was set on the shorter record only, so sharing carries it over to the longer one as
    // well.
    EXPECT_TRUE(longer.detectedOnce);
    // Indexed by shorterAfter: 0 gives no detector, 1 the sharer's own, 2 the mate. longerAfter is
    // just 0 or 2, so a plain truth test is enough for it.
    GameObject* const expectShorter[] = {nullptr, ownDetector, mate};
    EXPECT_EQ(shorter.detector, expectShorter[c.shorterAfter]) << c.name;
    EXPECT_EQ(longer.detector, c.longerAfter ? mate : nullptr) << c.name;
    EXPECT_FLOAT_EQ(sharer->GetStealth()->GetShareTimer(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Stealth, StealthSharing,
                         ::testing::Values(ShareCase{"takes the longer's detector", false, true, 2, 2},
                                           ShareCase{"keeps its own detector", true, true, 1, 2},
                                           ShareCase{"longer without detector: both lose it", true, false, 0, 0}));

TEST_F(StealthTest, ADisabledOwnerForgetsWhatItDetectedAndOthersMarkIt)
{
    StealthUnit* owner = Spawn(0, Vector3());
    StealthUnit* enemy = Spawn(1, Vector3(50, 0, 0));
    Record(owner, enemy).time = 4.0f;
    Record(owner, enemy).detector = owner;
    Record(enemy, owner).time = 3.0f;
    // Disabling works in both directions: the owner's own records lose time and detector, and the
    // enemy's record about the owner drops to 0.
    mode->DisableObject(owner);
    EXPECT_FLOAT_EQ(owner->GetStealth()->GetDetectionTime(enemy), 0.0f);
    EXPECT_EQ(owner->GetStealth()->GetEntryDetector(enemy), nullptr);
    // The record is looked up directly, since GetDetectionTime could not tell a missing record
    // from one with a time. The mark detectedOnce was not set by the test, so the disabling sets
    // it.
    const ObjectStealthInfo* about = enemy->GetStealth()->FindEntry(owner);
    ASSERT_NE(about, nullptr);
    EXPECT_FLOAT_EQ(about->time, 0.0f);
    EXPECT_TRUE(about->detectedOnce);
}

TEST_F(StealthTest, TheRadarPingsOnceWhenThePlayerIsSuddenlyDetected)
{
    SoundCounter sounds;
    SetSoundServices(&sounds);
    StealthUnit* player = Spawn(0, Vector3());
    player->player = true;
    StealthUnit* enemy = Spawn(1, Vector3(1000, 0, 0));
    GameObjectStealth::AdvanceSweepTurn();
    GameObjectStealth::AdvanceSweepTurn(); // two components: the player's turn again, nothing near anyway
    player->Update();
    EXPECT_EQ(sounds.pings, 0);
    // The player's level comes from the enemy's record about it. The enemy is not updated, so the
    // record does not decay and the level reads exactly 5 on both updates below.
    Record(enemy, player).time = 5.0f;
    player->Update();
    EXPECT_EQ(sounds.pings, 1);
    EXPECT_FLOAT_EQ(player->GetStealth()->GetDetectedLevel(), 5.0f);
    player->Update();
    EXPECT_EQ(sounds.pings, 1) << "not again while the level stays above 1";
}

TEST_F(StealthTest, TheSweepVisitsEachOfNComponentsOnceEveryNSteps)
{
    constexpr int N = 5;
    for (int i = 0; i < N; ++i)
        Spawn(i % 2, Vector3(100.0f * i, 0, 0));
    auto step = [&] {
        for (auto& u : units)
            u->Update();
        // Advancing after all units have updated keeps one index on turn for the whole step, so
        // the order of the units does not matter.
        GameObjectStealth::AdvanceSweepTurn();
    };
    for (int round = 1; round <= 3; ++round)
    {
        for (int s = 0; s < N; ++s)
            step();
        for (auto& u : units)
            EXPECT_EQ(u->sweeps, round) << "round " << round;
    }
    // A component that goes hands its index to the last one: the others still get one turn in N - 1 steps.
    units.erase(units.begin() + 1);
    // After the erase the units are the old 0, 2, 3, 4 while the table holds 0, 4, 2, 3. The
    // counts start again from 0 so that one round of four steps can be checked alone.
    for (auto& u : units)
        u->sweeps = 0;
    GameObjectStealth::ResetSweepTurn();
    for (int s = 0; s < N - 1; ++s)
        step();
    for (auto& u : units)
        EXPECT_EQ(u->sweeps, 1);
}

TEST_F(StealthTest, The1025thComponentStaysOutOfTheTableAndNeverSweeps)
{
    // The count is taken first and the table is filled from there, so the test holds even if
    // components are already registered.
    const int before = GameObjectStealth::ManagedCount();
    std::vector<std::unique_ptr<GameObjectStealth>> table;
    for (int i = before; i < STEALTH_TABLE_SIZE; ++i)
        table.push_back(std::make_unique<GameObjectStealth>());
    EXPECT_EQ(g_reports, 0);
    auto extra = std::make_unique<GameObjectStealth>();
    EXPECT_EQ(g_reports, 1);
    // The index equals the table size, one past the last valid index. The turn stays below it, so
    // this component can never match it.
    EXPECT_EQ(extra->ManagedIndex(), STEALTH_TABLE_SIZE);
    EXPECT_EQ(GameObjectStealth::ManagedCount(), STEALTH_TABLE_SIZE);
    // Two full rounds take the turn past the end of the table twice, which shows that it wraps
    // before reaching the extra component's index.
    for (int i = 0; i < 2 * STEALTH_TABLE_SIZE; ++i)
    {
        GameObjectStealth::AdvanceSweepTurn();
        ASSERT_LT(GameObjectStealth::GetSweepTurn(), STEALTH_TABLE_SIZE);
    }
    extra.reset(); // leaving changes nothing in the table
    EXPECT_EQ(GameObjectStealth::ManagedCount(), STEALTH_TABLE_SIZE);
    table.clear();
    EXPECT_EQ(GameObjectStealth::ManagedCount(), before);
}
} // namespace

// The stealth debug layer: "stealth" draws the player's own object, "stealthall" every object with stealth,
// each as its range circle and three axis lines; off, nothing.
TEST_F(StealthTest, TheStealthDebugLayerDrawsThePlayersObjectOrEveryObjectWithStealth)
{
    StealthUnit* player = Spawn(1, Vector3(0, 0, 0));
    player->player = true;
    Spawn(2, Vector3(500, 0, 0));
    Spawn(2, Vector3(-500, 0, 0));
    Spawn(1, Vector3(0, 0, 500), 1.0f, 1.0f, false); // no stealth: never drawn
    // With everything drawn the count is 3: the player and the two units at 500 and -500. The
    // fourth unit has no component.
    const struct
    {
        const char* name;
        bool on;
        uint8_t all;
        int drawn; // objects drawn
    } cases[] = {{"off", false, 0, 0}, {"debug stealth", true, 0, 1}, {"debug stealthall", true, 1, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a new instance, or the records drawn by the case before would be counted
        // too.
        DebugGraphicUtils::ResetInstance();
        DebugGraphicUtils* draw = DebugGraphicUtils::Instance();
        draw->SetLayerEnabled(DebugGraphicUtils::kLayerStealth, c.on);
        draw->switches[DebugGraphicUtils::kSwitchStealthAll] = c.all;
        for (const auto& u : units)
            u->Update();
        // Records are told apart by their vertex count: two vertices make an axis line, anything
        // else is taken as the circle. Each drawn object gives one circle and three lines.
        int circles = 0, axes = 0;
        for (const DebugGraphicUtils::RenderData* r : draw->GetRecords())
        {
            EXPECT_EQ(r->layer, DebugGraphicUtils::kLayerStealth);
            (r->vertexCount == 2 ? axes : circles) += 1;
        }
        EXPECT_EQ(circles, c.drawn);
        EXPECT_EQ(axes, 3 * c.drawn);
        if (c.drawn == 1)
        {
            // The other units stand 500 away on x, so a first vertex within 26 of 0 can belong
            // only to the player's drawing.
            EXPECT_LT(std::fabs(draw->GetRecords()[0]->vertices[0].x), 26.0f) << "round the player";
        }
    }
    // Leaves no layer or switch turned on for the tests that follow.
    DebugGraphicUtils::ResetInstance();
}

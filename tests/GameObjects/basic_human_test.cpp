// Walking humans on the generated hills map: weapon switching, the ground lift, look limits, jumps, the
// action table, commands (direct walk and navigator), the walk to a point, death and respawn, terrain
// collision by height, ownership of the navigator and the sound; dummy objects.
#include "Game/GameObjects/TankFixture.h"
#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameObjects/BasicHumanObject.h"
#include "SDK/GameObjects/DummyObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/GameObjects/INavigatorAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/math/FastMath.h"
#include "support/FrameStep.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Fed into rates and action values to check that one bad number cannot spread. Comparisons with
// NaN are false, so a limit written as a plain comparison would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What the human does with its looping sound.
struct FakeSound : SoundSource3D
{
    // The counter belongs to whoever made the sound and is written in the destructor, so it must
    // outlive the sound. Here it sits in the fixture's FakeSounds, which outlasts the human
    // deleted in TearDown.
    explicit FakeSound(int* deleted) : deletedCount(deleted) {}
    ~FakeSound() override { ++*deletedCount; }
    void Play() override { playing = true; }
    void Pause() override { playing = false; }
    bool IsPlaying() override { return playing; }
    // Counted apart from Pause, which leaves stops alone, so a test can tell a sound that was
    // ended by death from one merely paused by distance.
    void StopChannel() override
    {
        playing = false;
        ++stops;
    }
    void SetVolume(float v) override { volume = v; }
    void SetDistances(float lo, float hi) override
    {
        minimum = lo;
        maximum = hi;
    }
    void SetPosition(const Vector3& p) override { position = p; }
    void SetConeOrientation(const Vector3&) override {}
    int* deletedCount;
    bool playing = false;
    int stops = 0;
    float volume = 0.0f, minimum = 0.0f, maximum = 0.0f;
    Vector3 position;
};

// Hands out fake sounds and remembers only the latest. The pointer does not own the sound:
// spawning another human moves it on to that human's sound, and it dangles once the human holding
// the sound is deleted.
struct FakeSounds : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    // The caller becomes the owner and has to delete the sound, which is what the deleted count
    // measures. A human that asked for a sound without looping would fail here, in whichever test
    // spawned it.
    SoundSource3D* CreateSoundSource3D(const char*, bool looping) override
    {
        last = new FakeSound(&deleted);
        EXPECT_TRUE(looping);
        return last;
    }
    FakeSound* last = nullptr;
    int deleted = 0;
};

class HumanFixture : public HillsFixture
{
protected:
    // Order matters: the sound service and def.rot must be set before Spawn, because creation asks
    // for the sound and takes its yaw from the definition. On a skip or fatal failure it returns
    // with the pointers still null, which TearDown's deletes accept.
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = new Scene();
        scene->world.terrain = terrain.get();
        SetSoundServices(&sounds);
        ControlSensitivity = 1.0f;
        def.rot = Vector3(0.0f, 0.7f, 0.0f);
        human = Spawn(0.0f, 0.0f);
        UseHillsNavigation();
    }
    // The human goes first, while the scene, the terrain and the sound service it was created with
    // still exist. Tests that delete the human or the actor themselves must leave a null pointer
    // or a replacement behind, or it would be deleted twice here.
    void TearDown() override
    {
        delete human;
        human = nullptr;
        delete actor;
        actor = nullptr;
        delete scene;
        scene = nullptr;
        SetSoundServices(nullptr);
        HillsFixture::TearDown();
    }
    // Creates a human with its centre one unit above the terrain at (x, z). The shared def keeps
    // its rotation, and only the position is overwritten. The caller owns the result: the fixture
    // deletes only what is stored in human, so a second one has to be deleted by its test.
    BasicHumanObject* Spawn(float x, float z)
    {
        def.pos = Vector3(x, Ground(x, z) + 1.0f, z);
        auto* h = static_cast<BasicHumanObject*>(def.SpawnObject());
        h->AddToPhysicsWorld(nullptr);
        h->SetEnabled(true); // actors drive enabled objects only
        return h;
    }
    float Ground(float x, float z) const { return terrain->GetHeight(x, z); }
    // Optional: without an actor, Steps skips the AI and the human follows only the inputs a test
    // sets on it. With one, the navigator can be handed over and commands are steered each step.
    void GiveActor()
    {
        actor = new GameActor();
        actor->SetObject(human);
    }
    // One fixed step as a match runs it: actor, update, movement, physics.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // Set anew on each pass because some tests leave FrameTime at other values. The tests
            // count 24 steps to a second.
            FrameTime = kStep;
            // The camera and the human both move between steps, so a distance kept from an earlier
            // step would be out of date.
            CameraDistanceCache::GetInstance()->Clear();
            if (actor)
                actor->Update();
            RequestQueue::UpdateAll(); // the navigators' planning turns
            // The inputs chosen by the actor are read here and in UpdateMovement, and the physics
            // step comes last to carry out the resulting motion. Stepping the world earlier would
            // delay each input by one step.
            human->Update();
            human->UpdateMovement(false);
            World()->Step(false);
        }
    }
    // Places the body (and the transform) at (x, y, z) without stepping.
    void PlaceAt(float x, float y, float z)
    {
        // The whole matrix is replaced, not just the position, so any heading the human had before
        // is overwritten as well.
        Matrix m;
        m.SetTranslation(Vector3(x, y, z));
        human->SetTransformDirect(m);
    }
    // Height is left out because the walking tests compare with targets whose y is 0, not the
    // terrain's height.
    float Horizontal(const Vector3& a, const Vector3& b) const { return std::hypot(a.x - b.x, a.z - b.z); }

    Scene* scene = nullptr;
    FakeSounds sounds;
    BasicHumanDef def;
    BasicHumanObject* human = nullptr;
    GameActor* actor = nullptr;
};

// --- creation -------------------------------------------------------------------------------------------------

TEST_F(HumanFixture, CreationGivesTheCapsuleTheSoundTheNavigatorAndTheDefinitionsYaw)
{
    EXPECT_FLOAT_EQ(human->GetBodyHeight(), 1.8f);
    EXPECT_FLOAT_EQ(human->GetDeathDelay(), 10.0f);
    // Both yaws come from def.rot.y, which SetUp gave as 0.7.
    EXPECT_FLOAT_EQ(human->GetYaw(), 0.7f);
    EXPECT_FLOAT_EQ(human->GetLookYaw(), 0.7f);
    EXPECT_TRUE(human->TakesHitDamage());
    EXPECT_EQ(human->AsBasicHuman(), human);
    PhysicsBody* body = human->GetPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetCollisionGroup(), 0x0200);
    EXPECT_EQ(body->GetResponseGroup(), 0x0200);
    EXPECT_FLOAT_EQ(body->GetMass(), 850.0f);
    // Spawn passes a null world to AddToPhysicsWorld, and the body is still expected in the
    // match's own world.
    EXPECT_EQ(body->GetWorld(), World());
    ASSERT_NE(sounds.last, nullptr);
    EXPECT_FLOAT_EQ(sounds.last->minimum, 15.0f);
    EXPECT_FLOAT_EQ(sounds.last->maximum, 500.0f);
    EXPECT_FLOAT_EQ(sounds.last->volume, 0.5f);
    INavigatorAI* navigator = human->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->AsGameAI()->GetObject(), nullptr) << "no actor yet: the AI's object comes through it";
    EXPECT_EQ(navigator->AsGameAI()->GetMode(), 2);
}

// --- weapons --------------------------------------------------------------------------------------------------

TEST_F(HumanFixture, WeaponIsRaisedAloneWithNoneHeldAndLoweredThenRaisedWithOne)
{
    struct Case
    {
        bool holding;
        // The new weapon takes over when the timer falls below 1 s, and the last second raises it.
        // Starting at 1.01 with nothing held makes the change almost at once; starting at 2.0
        // leaves a full second to lower the old weapon first.
        float switchSeconds; // the timer's start
    } cases[] = {{false, 1.01f}, {true, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.holding ? "with a weapon held" : "with none held");
        Weapon* old = nullptr;
        if (c.holding)
        {
            old = new Weapon();
            human->SelectWeapon(old);
            // Finishes the switch to the old weapon, so that the row starts with it held. The row
            // before left FrameTime at 0.1, so 30 updates last 3 s, well past the 1.01 s a first
            // weapon needs.
            for (int i = 0; i < 30; ++i)
                human->Update();
            ASSERT_EQ(human->GetCurrentWeapon(), old);
        }
        Weapon* next = new Weapon();
        // SelectWeapon returns the weapon being replaced, which is null when none was held.
        EXPECT_EQ(human->SelectWeapon(next), old);
        EXPECT_FLOAT_EQ(human->GetSwitchTimer(), c.switchSeconds);
        FrameTime = 0.1f;
        float elapsed = 0.0f;
        float deepest = 0.0f;
        // The 5 s cap ends the loop if the timer never runs down, so a broken switch fails the
        // checks below instead of hanging the test.
        while (human->GetSwitchTimer() > 0.0f && elapsed < 5.0f)
        {
            human->Update();
            elapsed += 0.1f;
            Vector3 offset;
            human->GetWeaponOffset(offset);
            deepest = std::min(deepest, offset.y);
            // The switch happens once the timer has passed 1 s.
            EXPECT_EQ(human->GetCurrentWeapon() == next, human->GetSwitchTimer() < 1.0f) << elapsed;
        }
        // The tolerance is one update: a timer of 1.01 s runs out on the eleventh step of 0.1 s,
        // so 1.1 s is measured.
        EXPECT_NEAR(elapsed, c.switchSeconds, 0.1f);
        Vector3 offset;
        human->GetWeaponOffset(offset);
        EXPECT_EQ(offset, Vector3());
        EXPECT_EQ(human->GetCurrentWeapon(), next);
        EXPECT_EQ(next->visible, 1);
        EXPECT_TRUE(mode->GetWeapons().Contains(next));
        EXPECT_TRUE(human->GetWeapons().Contains(next));
        if (c.holding)
        {
            // The offset is only sampled every 0.1 s, so the lowest value seen can miss the
            // turning point by up to a step; anything from -0.85 to -1.05 passes.
            EXPECT_NEAR(deepest, -0.95f, 0.1f) << "lowered to nearly (0, -1, 2) at the changeover";
            // After the changeover the old weapon is hidden and gone from both the match's list
            // and the human's, so nothing else will delete it and the test has to.
            EXPECT_EQ(old->visible, 0);
            EXPECT_FALSE(mode->GetWeapons().Contains(old));
            EXPECT_FALSE(human->GetWeapons().Contains(old));
            delete old; // no longer listed: the human no longer owns it
        }
        // The held weapon fires only when no switch is running.
        GameActionFloat press(HUMAN_ACTION_FIRE, GameActionState::Begin, 0.0f, 0);
        // Firing is a held state: it begins with the Begin phase and lasts until End arrives, so a
        // lost release would leave the weapon firing.
        human->HandleControlEvent(press);
        EXPECT_TRUE(next->IsFiring());
        GameActionFloat release(HUMAN_ACTION_FIRE, GameActionState::End, 0.0f, 0);
        human->HandleControlEvent(release);
        EXPECT_FALSE(next->IsFiring());
        human->ClearWeapons();
        delete human;
        // A fresh human gives the next row an empty hand and no running switch timer.
        human = Spawn(0.0f, 0.0f);
    }
}

// --- movement step --------------------------------------------------------------------------------------------

TEST_F(HumanFixture, MoreThanOneBelowTheTerrainLiftsToOneAboveLessStays)
{
    struct Case
    {
        // The depth under the terrain, while expectedAbove is a signed height over it. A row of
        // 0.5 and -0.5 therefore means the human was left where it was; 1.5 and 1.0 means it was
        // lifted by 2.5.
        float below;
        float expectedAbove;
    } cases[] = {{1.5f, 1.0f}, {3.0f, 1.0f}, {0.5f, -0.5f}, {0.9f, -0.9f}};
    const float x = 3.0f, z = -2.0f;
    const float g = Ground(x, z);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.below);
        PlaceAt(x, g - c.below, z);
        FrameTime = kStep;
        // Called without a physics step, so a change in height can only come from the lift and not
        // from falling or from the collision solver.
        human->UpdateMovement(false);
        EXPECT_NEAR(human->GetPosition().y, g + c.expectedAbove, 1e-3f);
        // The body has to move along with the transform, or the next physics step would start from
        // the old place under the ground.
        EXPECT_NEAR(human->GetPhysicsBody()->GetPosition().y, g + c.expectedAbove, 1e-3f);
    }
}

TEST_F(HumanFixture, HeadOffsetAndPitchStayWithinTheirLimitsUnderAnyInput)
{
    human->MoveToPoint(Vector3(50.0f, 0.0f, 50.0f)); // the head turns only during a command
    const float rates[] = {5.0f, -5.0f, 1e9f, kNaN};
    for (float rate : rates)
    {
        SCOPED_TRACE(rate);
        human->SetTurnOffsetRate(rate);
        human->SetLookRates(rate, 0.0f);
        // Carries the same value into the pitch by way of an event, while the setters above feed
        // the head offset and the yaw rate. All three paths have to hold their limits.
        GameActionVector2 look(HUMAN_ACTION_POINTER_LOOK, GameActionState::Update, 0.0f, rate, 0);
        for (int i = 0; i < 48; ++i)
        {
            human->HandleControlEvent(look);
            human->Update();
            // This also catches a stored NaN, since NaN compared with the limit is false and the
            // check fails.
            EXPECT_LE(std::fabs(human->GetHeadOffset()), MathPi / 2.0f);
            EXPECT_LE(std::fabs(human->GetPitch()), 1.4137167f);
        }
        // The look yaw has no limit of its own here, so it is only required to stay a finite
        // number.
        EXPECT_TRUE(std::isfinite(human->GetLookYaw()));
    }
    // The 1e9 row pushed the offset to its upper limit and the NaN row after it must not have
    // disturbed it, so one more update at an ordinary positive rate ends exactly on the limit.
    human->SetTurnOffsetRate(5.0f);
    human->Update();
    EXPECT_FLOAT_EQ(human->GetHeadOffset(), MathPi / 2.0f);
}

TEST_F(HumanFixture, JumpIsRefusedTwoUnitsAboveTheGroundOrWhenNotAlive)
{
    struct Case
    {
        // The limit is strict: 1.9 still jumps and 2.0 does not. At 0.9, half the body height of
        // 1.8, the human stands on the ground.
        float above; // the body's centre above the ground
        int32_t state;
        bool jumps;
    } cases[] = {{0.9f, GAMEOBJECT_ALIVE, true},
                 {1.9f, GAMEOBJECT_ALIVE, true},
                 {2.0f, GAMEOBJECT_ALIVE, false},
                 {6.0f, GAMEOBJECT_ALIVE, false},
                 {0.9f, GAMEOBJECT_DESTROYED, false}};
    const float x = 1.0f, z = 1.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.above << " above, state " << c.state);
        // A new human for each row, so that a jump request or timer from the row before cannot
        // carry over.
        delete human;
        human = Spawn(x, z);
        PlaceAt(x, Ground(x, z) + c.above, z);
        human->SetState(c.state);
        GameAction jump(HUMAN_ACTION_JUMP, GameActionState::Begin);
        human->HandleControlEvent(jump);
        // The event only records the request. It is UpdateMovement that turns it into a running
        // jump timer and an upward velocity, which is why the two are checked separately.
        EXPECT_EQ(human->IsJumpRequested(), c.jumps);
        FrameTime = kStep;
        human->UpdateMovement(false);
        EXPECT_EQ(human->GetJumpTimer() > 0.0f, c.jumps);
        if (c.jumps)
        {
            EXPECT_GT(human->GetPhysicsBody()->GetLinearVelocity().y, 0.5f) << "the arc lifts the body";
        }
    }
}

// --- actions --------------------------------------------------------------------------------------------------

TEST_F(HumanFixture, ActionsMoveTheInputsAsTheTableSaysAndNothingWhileInputIsDisabled)
{
    // Action 19 gives a distance in pixels, which is divided by the screen size: -250 of 1000
    // turns the yaw by 0.25, and 100 of 500 turns the pitch by -0.2. Other sizes would break those
    // rows.
    ScreenWidth = 1000;
    ScreenHeight = 500;
    // Every row starts with inputs (0.25, 0.25), look rates (0.5, 0.5) and, when commanded, a walk to a
    // point; a cancelled command zeroes the inputs before the action sets its own.
    struct Case
    {
        int id;
        // Phase 0 starts an action, 1 continues it and 2 ends it. Ending one zeroes only the
        // inputs it controls: action 4 clears the strafe and leaves forward at 0.25.
        int phase;
        // The action's two values. Actions 15 and 17 hold them to the range -1 to 1, so 3.0
        // becomes 1.0. If either value of action 17 is NaN or infinite, the whole action is
        // dropped and both inputs keep 0.25.
        float a, b;
        bool commanded;
        // The inputs expected afterwards. A 0.25 shows that the action left that input alone; a
        // 0.0 beside a pressed direction in a commanded row comes from the cancelled command.
        float strafe, forward;
        // Action 14 turns by four times its value, so 0.1 gives 0.4. Action 19 during a command
        // changes the pitch but not the yaw, although it also cancels the command.
        float yawChange, pitchChange;
        // Only action 16 changes the rates. During a command its yaw part is ignored and the rate
        // stays at 0.5, while the pitch part still applies; the command goes on.
        float yawRate, pitchRate;
        // Tells which actions end a walk under way. A tiny pointer movement does not: action 14
        // with 0.001 still turns the yaw by 0.004 but keeps the command, whereas 0.1 cancels it.
        bool stillCommanded;
    } cases[] = {
        {1, 0, 0, 0, true, 0.0f, 1.0f, 0, 0, 0.5f, 0.5f, false},
        {1, 2, 0, 0, true, 0.0f, 0.0f, 0, 0, 0.5f, 0.5f, false},
        {2, 1, 0, 0, false, 0.25f, -1.0f, 0, 0, 0.5f, 0.5f, false},
        {3, 0, 0, 0, true, -1.0f, 0.0f, 0, 0, 0.5f, 0.5f, false},
        {4, 0, 0, 0, false, 1.0f, 0.25f, 0, 0, 0.5f, 0.5f, false},
        {4, 2, 0, 0, false, 0.0f, 0.25f, 0, 0, 0.5f, 0.5f, false},
        {13, 0, 0, 0, false, 0.25f, 10.0f, 0, 0, 0.5f, 0.5f, false},
        {13, 2, 0, 0, false, 0.25f, 0.0f, 0, 0, 0.5f, 0.5f, false},
        {14, 1, 0.1f, -0.2f, true, 0.0f, 0.0f, 0.4f, -0.8f, 0.5f, 0.5f, false},
        {14, 1, 0.001f, 0.0f, true, 0.25f, 0.25f, 0.004f, 0.0f, 0.5f, 0.5f, true},
        {14, 0, 0.1f, 0.1f, false, 0.25f, 0.25f, 0, 0, 0.5f, 0.5f, false},
        {15, 1, 3.0f, -0.5f, true, 1.0f, -0.5f, 0, 0, 0.5f, 0.5f, false},
        {17, 1, -0.3f, 7.0f, false, -0.3f, 1.0f, 0, 0, 0.5f, 0.5f, false},
        {17, 1, kNaN, 0.3f, false, 0.25f, 0.25f, 0, 0, 0.5f, 0.5f, false},
        {17, 1, 0.2f, INFINITY, false, 0.25f, 0.25f, 0, 0, 0.5f, 0.5f, false},
        {17, 2, 0.6f, 0.6f, false, 0.0f, 0.0f, 0, 0, 0.5f, 0.5f, false},
        {16, 1, 0.5f, -1.0f, false, 0.25f, 0.25f, 0, 0, -0.25f, -1.0f, false},
        {16, 2, 0.5f, -1.0f, false, 0.25f, 0.25f, 0, 0, 0.0f, 0.0f, false},
        {16, 1, 0.5f, -1.0f, true, 0.25f, 0.25f, 0, 0, 0.5f, -1.0f, true},
        {16, 2, 0.5f, -1.0f, true, 0.25f, 0.25f, 0, 0, 0.5f, 0.0f, true},
        {19, 1, -250.0f, 100.0f, false, 0.25f, 0.25f, 0.25f, -0.2f, 0.5f, 0.5f, false},
        {19, 1, -250.0f, 100.0f, true, 0.0f, 0.0f, 0.0f, -0.2f, 0.5f, 0.5f, false},
        {28, 0, 0, 0, true, 0.0f, 0.0f, 0, 0, 0.5f, 0.5f, true},
    };
    for (bool enabled : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "action " << c.id << " phase " << c.phase
                                            << (c.commanded ? " commanded" : "") << (enabled ? "" : " disabled"));
            // Input is switched on first because the row before may have left it off, and the
            // row's own setting follows only once the command is in place.
            human->SetInputEnabled(true);
            human->CancelCommand();
            if (c.commanded)
                human->MoveToPoint(Vector3(40.0f, 0.0f, 40.0f));
            human->SetInputEnabled(enabled);
            // Must come after CancelCommand, which zeroes the inputs; set earlier, the starting
            // 0.25 would be lost.
            human->SetMoveInput(0.25f, 0.25f);
            human->SetLookRates(0.5f, 0.5f);
            // The yaw and pitch are not reset between rows, so the checks compare changes and not
            // absolute values.
            const float yaw = human->GetYaw();
            const float pitch = human->GetPitch();
            GameActionVector2 action(GameActionId(c.id), c.phase, c.a, c.b, 0);
            // The event counts as handled even with input disabled; it just has no effect then.
            EXPECT_TRUE(human->HandleControlEvent(action));
            const bool moved = enabled;
            EXPECT_FLOAT_EQ(human->GetStrafeInput(), moved ? c.strafe : 0.25f);
            EXPECT_FLOAT_EQ(human->GetForwardInput(), moved ? c.forward : 0.25f);
            EXPECT_NEAR(human->GetYaw() - yaw, moved ? c.yawChange : 0.0f, 1e-5f);
            EXPECT_NEAR(human->GetPitch() - pitch, moved ? c.pitchChange : 0.0f, 1e-5f);
            EXPECT_FLOAT_EQ(human->GetYawRate(), moved ? c.yawRate : 0.5f);
            EXPECT_FLOAT_EQ(human->GetPitchRate(), moved ? c.pitchRate : 0.5f);
            EXPECT_EQ(human->IsCommanded(), moved ? c.stillCommanded : c.commanded);
        }
}

// --- commands ---------------------------------------------------------------------------------------------------

TEST_F(HumanFixture, NavigateToPointWalksDirectlyWithinTenUnitsAndHandsFartherPointsToTheNavigator)
{
    GiveActor();
    struct Case
    {
        // Ten units still count as near, 10.5 no longer. Nothing steps the human between rows, so
        // the distance given is the distance measured.
        float distance;
        bool direct;
    } cases[] = {{3.0f, true}, {10.0f, true}, {10.5f, false}, {40.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        human->CancelCommand();
        const Vector3 point = human->GetPosition() + Vector3(c.distance, 0.0f, 0.0f);
        human->NavigateToPoint(point);
        INavigatorAI* navigator = human->GetNavigator();
        ASSERT_NE(navigator, nullptr);
        EXPECT_EQ(actor->GetAI(), navigator->AsGameAI()) << "the actor took the navigator over";
        EXPECT_NE(actor->GetController(), nullptr);
        EXPECT_TRUE(human->IsCommanded());
        EXPECT_EQ(human->IsFollowMode(), c.direct);
        EXPECT_EQ(human->GetTargetPoint(), point);
        EXPECT_EQ(navigator->GetMovementState() != NAVIGATOR_STATE_IDLE, !c.direct);
        // The 3-unit row runs first, before a command has been cancelled, and finds the navigator
        // enabled. Cancelling turns it off, and the direct walk of the 10-unit row leaves it off;
        // only a handed-over point turns it on again. Reordering the rows would change what is
        // expected here.
        EXPECT_EQ(navigator->IsEnabled(), !c.direct || c.distance == 3.0f);
    }
    human->CancelCommand();
    EXPECT_FALSE(human->GetNavigator()->IsEnabled());
}

TEST_F(HumanFixture, DirectWalkAtItsOwnPositionNeitherTurnsNorMoves)
{
    GiveActor();
    // The direction to the target has zero length, which must not produce a NaN heading.
    human->MoveToPoint(human->GetPosition());
    human->UpdateAI();
    EXPECT_FLOAT_EQ(human->GetYawRate(), 0.0f);
    EXPECT_FLOAT_EQ(human->GetForwardInput(), 0.0f);
    EXPECT_TRUE(std::isfinite(human->GetYaw()));
}

TEST_F(HumanFixture, HumanSentEightUnitsAwayWalksThereAndStopsWithinThree)
{
    GiveActor();
    // Spawn leaves the centre 1.0 above the ground while a standing human has it at 0.9, so one
    // second of steps lets it drop and come to rest before the start is recorded.
    Steps(24); // settle on the plateau
    const Vector3 start = human->GetPosition();
    // Behind and to the side of where it faces, so it has to turn first.
    const Vector3 target(start.x + 6.0f, 0.0f, start.z + 5.3f);
    // The offsets 6.0 and 5.3 make a distance of about 8.0, under the limit of ten, so the walk is
    // direct.
    human->NavigateToPoint(Vector3(target.x, Ground(target.x, target.z), target.z));
    ASSERT_TRUE(human->IsFollowMode());
    int steps = 0;
    // Gives up after 720 steps, which are 30 s.
    while (human->IsCommanded() && steps < 24 * 30)
    {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(human->IsCommanded()) << "arrived within 30 s";
    EXPECT_LE(Horizontal(human->GetPosition(), target), 3.0f);
    // Follows from the arrival radius: about 8.0 to go, less the 3.0 allowed at the end, leaves at
    // least 5.0 walked.
    EXPECT_GE(Horizontal(human->GetPosition(), start), 5.0f);
    const Vector3 arrived = human->GetPosition();
    Steps(48);
    EXPECT_LE(Horizontal(human->GetPosition(), arrived), 1.0f) << "it stops there";
    // The centre of a standing body is half its height of 1.8 above the ground. The tolerance
    // allows for the slope and for the short drift after arriving.
    EXPECT_NEAR(human->GetPosition().y, Ground(arrived.x, arrived.z) + 0.9f, 0.3f) << "standing on the ground";
}

TEST_F(HumanFixture, FarPointIsWalkedThroughTheNavigatorUntilItStops)
{
    GiveActor();
    Steps(24);
    const Vector3 start = human->GetPosition();
    // About 48 units away, far beyond the direct range, so the walk has to go through the
    // navigator.
    const Vector3 target(start.x - 36.0f, 0.0f, start.z - 32.0f);
    human->NavigateToPoint(Vector3(target.x, Ground(target.x, target.z), target.z));
    ASSERT_FALSE(human->IsFollowMode());
    int steps = 0;
    while (human->IsCommanded() && steps < 24 * 30)
    {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(human->IsCommanded()) << "the navigator stopped within 30 s";
    // The path's last point counts as passed within the last-point radius (10) plus the arrival radius (10);
    // a human has no controller to send it on, so its navigator stops there.
    EXPECT_LE(Horizontal(human->GetPosition(), target), 20.5f) << "within the navigator's path end";
    // A loose lower bound: stopping within 20.5 of a target 48 units away already means more than
    // 27 covered. It rules out a command that ended without walking.
    EXPECT_GE(Horizontal(human->GetPosition(), start), 12.0f);
    EXPECT_FALSE(human->GetNavigator()->IsEnabled());
}

TEST_F(HumanFixture, ApplyYawMovesTheBodyByTheChangeAndTurnsAllYawsByItsHeading)
{
    Steps(2);
    // ApplyYaw adds the change's heading to the smoothed yaw, not to the raw one, so this is the
    // value to compare with.
    const float smoothed = human->GetSmoothedYaw();
    const Matrix before = human->GetTransform();
    Matrix change = Matrix::MakeRotationY(0.3f);
    change.SetTranslation(Vector3(0.0f, 0.0f, -2.0f));
    const float yaw = human->ApplyYaw(change);
    EXPECT_NEAR(yaw, smoothed + 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(human->GetYaw(), yaw);
    EXPECT_FLOAT_EQ(human->GetSmoothedYaw(), yaw);
    EXPECT_FLOAT_EQ(human->GetLookYaw(), yaw);
    // The change is applied in the body's own frame, so the -2 runs along the way the body is
    // turned. With the operands swapped it would run along the world's z axis.
    const Vector3 expected = Matrix::Multiply(before, change).GetTranslation();
    EXPECT_LT(Vector3::Distance(human->GetPosition(), expected), 1e-4f);
    EXPECT_LT(Vector3::Distance(human->GetPhysicsBody()->GetPosition(), expected), 1e-4f);
}

// --- death and respawn ----------------------------------------------------------------------------------------

TEST_F(HumanFixture, KilledHumanSinksDuringTheLastFourSecondsAndReachesStateTwo)
{
    Steps(24);
    ASSERT_NE(sounds.last, nullptr);
    EXPECT_TRUE(sounds.last->playing) << "the camera is near";
    const float standing = human->GetPosition().y;
    human->SetState(GAMEOBJECT_DESTROYED);
    // Checked before any step, so the sound has to end in SetState itself and not in a later
    // update.
    EXPECT_FALSE(sounds.last->playing);
    EXPECT_GE(sounds.last->stops, 1);
    // 143 steps, one short of six seconds. The death delay is 10 s and the sinking takes its last
    // four.
    for (int i = 0; i < 24 * 6 - 1; ++i)
        Steps(1);
    EXPECT_NEAR(human->GetPosition().y, standing, 0.05f) << "no sinking during the first six seconds";
    // Brings the count since death to 238 steps, two short of the 240 that make 10 s, so the state
    // must not have changed yet. The next two complete the delay.
    Steps(24 * 4 - 1);
    EXPECT_EQ(human->GetState(), GAMEOBJECT_DESTROYED);
    Steps(2);
    EXPECT_EQ(human->GetState(), GAMEOBJECT_WRECK);
    // Four seconds of sinking at one unit per second.
    EXPECT_NEAR(human->GetPosition().y, standing - 4.0f, 0.1f);
    EXPECT_NEAR(human->GetTransform().GetTranslation().y, standing - 4.0f, 0.1f);
    Steps(24);
    EXPECT_NEAR(human->GetPosition().y, standing - 4.0f, 0.1f) << "the wreck stays where it sank";
}

TEST_F(HumanFixture, RespawnStandsItUprightInTheDefinitionsRotationAtTheHigherOfItsHeightAndGroundPlusOne)
{
    struct Case
    {
        float above; // where it lies relative to the ground
        // The greater of the lying height and 1.0: a human at -4.0 or 0.2 is raised to 1.0, one at
        // 5.0 stays at 5.0 and falls from there.
        float expectedAbove;
    } cases[] = {{-4.0f, 1.0f}, {0.2f, 1.0f}, {5.0f, 5.0f}};
    const float x = -4.0f, z = 6.0f;
    const float g = Ground(x, z);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.above);
        // Repeated for each row, because Respawn brought the human back to life at the end of the
        // one before.
        human->SetState(GAMEOBJECT_DESTROYED);
        human->SetLife(0.0f);
        // Lying on its side.
        Matrix lying = Matrix::MakeRotationZ(1.5f);
        lying.SetTranslation(Vector3(x, g + c.above, z));
        human->SetTransformDirect(lying);
        // Gives the body a motion for Respawn to clear; without it the zero velocity checked below
        // would prove nothing.
        human->GetPhysicsBody()->SetLinearVelocity(Vector3(3.0f, -2.0f, 0.0f));
        human->Respawn();
        EXPECT_EQ(human->GetState(), GAMEOBJECT_ALIVE);
        EXPECT_FLOAT_EQ(human->GetLife(), human->GetMaxLife());
        const Matrix& t = human->GetTransform();
        EXPECT_NEAR(t.m[13], g + c.expectedAbove, 1e-3f);
        EXPECT_NEAR(t.m[12], x, 1e-4f);
        EXPECT_NEAR(t.m[14], z, 1e-4f);
        const Matrix upright = Matrix::MakeTransform(def.rot, Vector3(), Vector3(1.0f, 1.0f, 1.0f));
        // The first twelve elements hold the axes. The position in 12 to 14 is checked above, as
        // it differs from the upright matrix.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(t.m[i], upright.m[i], 1e-5f) << i;
        PhysicsBody* body = human->GetPhysicsBody();
        EXPECT_EQ(body->GetWorld(), World());
        // The terrain bit of the mask. It is off for a body deep under the ground, so a human that
        // sank must get it back or it would fall through after respawning.
        EXPECT_TRUE(body->GetCollisionMask() & 0x80);
        EXPECT_EQ(body->GetLinearVelocity(), Vector3());
        EXPECT_NEAR(body->GetPosition().y, g + c.expectedAbove, 1e-3f);
        // The delay is filled up again, so a second death lasts the full 10 s.
        EXPECT_FLOAT_EQ(human->GetDeathDelay(), 10.0f);
    }
}

TEST_F(HumanFixture, TerrainCollisionFollowsTheBodysHeightOverTheGround)
{
    struct Case
    {
        // The bit goes off once the body is entirely under the ground: with half its height at
        // 0.9, a centre at -0.9 still has its top at the surface, and at -0.95 no longer.
        float above;
        bool collides;
    } cases[] = {{1.0f, true}, {-0.9f, true}, {-0.95f, false}, {-5.0f, false}, {20.0f, true}};
    const float x = 2.0f, z = 2.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.above);
        PlaceAt(x, Ground(x, z) + c.above, z);
        human->AlignToGround();
        EXPECT_EQ((human->GetPhysicsBody()->GetCollisionMask() & 0x80) != 0, c.collides);
    }
}

TEST_F(HumanFixture, SnapshotRoundTripBringsTheBaseStateAndPlacesTheBodyAtTheTransform)
{
    Steps(12);
    human->SetLife(0.375f);
    Matrix moved = Matrix::MakeRotationY(1.1f);
    moved.SetTranslation(Vector3(6.0f, Ground(6.0f, -3.0f) + 1.0f, -3.0f));
    human->SetTransform(moved);
    DataBufferExpandable out(64);
    ASSERT_TRUE(human->WriteSnapshot(out));

    // Spawned well away from the saved place, so the checks pass only if reading really moves it.
    // The fixture does not know this human; it is deleted at the end of the test.
    BasicHumanObject* copy = Spawn(-8.0f, 8.0f);
    DataBuffer in(out.GetData(), out.GetPos());
    ASSERT_TRUE(copy->ReadSnapshot(in));
    // The reader must take exactly as many bytes as the writer put out, or data following it in a
    // shared buffer would be misread.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_FLOAT_EQ(copy->GetLife(), 0.375f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(copy->GetTransform().m[i], moved.m[i]) << i;
    Matrix body;
    copy->GetPhysicsBody()->GetPhysicsTransform(body);
    EXPECT_LT(Vector3::Distance(body.GetTranslation(), moved.GetTranslation()), 1e-4f);
    // A cut snapshot is refused and leaves the body where it stood.
    DataBuffer cut(out.GetData(), 20);
    EXPECT_FALSE(copy->ReadSnapshot(cut));
    copy->GetPhysicsBody()->GetPhysicsTransform(body);
    EXPECT_LT(Vector3::Distance(body.GetTranslation(), moved.GetTranslation()), 1e-4f);
    delete copy;
}

// --- ownership --------------------------------------------------------------------------------------------------

TEST_F(HumanFixture, NavigatorBelongsToTheActorOnceHandedOverAndSoundGoesWithTheHuman)
{
    GiveActor();
    human->MoveToPoint(Vector3(5.0f, 0.0f, 5.0f));
    ASSERT_NE(human->GetNavigator(), nullptr);
    // The actor replaces its AI: the human no longer reaches the navigator it handed over.
    actor->SetAI(nullptr);
    // The human reaches the navigator through the actor's AI and keeps no pointer of its own to
    // it, so replacing the AI cannot leave it with a dangling one.
    EXPECT_EQ(human->GetNavigator(), nullptr);
    // About 141 units away, which would normally go to the navigator.
    human->NavigateToPoint(Vector3(100.0f, 0.0f, 100.0f));
    EXPECT_TRUE(human->IsFollowMode()) << "without a navigator even a far point is walked to directly";
    human->UpdateAI();
    EXPECT_GT(human->GetForwardInput(), 0.0f);
    // Deleting the actor first, then the human: the navigator is deleted once.
    delete actor;
    actor = nullptr;
    // The count is taken just before the delete, so only the sound that goes with this human is
    // measured.
    const int deletedBefore = sounds.deleted;
    delete human;
    human = nullptr;
    EXPECT_EQ(sounds.deleted, deletedBefore + 1);
}

TEST_F(HumanFixture, SoundPlaysNearTheCameraAndPausesBeyondAHundredUnits)
{
    struct Case
    {
        // The limit lies between 99 and 101. The last row comes back to 50 to show that a paused
        // sound starts again.
        float cameraDistance;
        bool playing;
    } cases[] = {{50.0f, true}, {99.0f, true}, {101.0f, false}, {50.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cameraDistance);
        GameObjectView view;
        view.cameraPosition = human->GetPosition() + Vector3(c.cameraDistance, 0.0f, 0.0f);
        // Only a pointer to the local view is kept, so it is set again for each row and must be
        // cleared after the loop, when the last view no longer exists.
        GameObject::SetVisibilityView(&view);
        Steps(1);
        EXPECT_EQ(sounds.last->playing, c.playing);
        if (c.playing)
        {
            EXPECT_LT(Vector3::Distance(sounds.last->position, human->GetPosition()), 0.1f);
        }
    }
    GameObject::SetVisibilityView(nullptr);
}

// --- animator and dummy -----------------------------------------------------------------------------------------

TEST_F(HumanFixture, AnimatorTakesTheModelOfHumanZeroAndDrawsItOnTheGroundFacingTheBodysWay)
{
    ASSERT_TRUE(LoadStateAnimationConfigs());
    // The human from SetUp was created before the configurations were loaded, so it is replaced by
    // one whose animator can find them.
    delete human;
    human = Spawn(0.0f, 0.0f);
    HumanAnimator* animator = human->GetAnimator();
    ASSERT_NE(animator, nullptr);
    EXPECT_NE(animator->GetModel(), nullptr);
    Steps(1);
    // The model stands on the capsule's bottom, turned half a turn from the body.
    const Matrix& m = animator->GetRenderMatrix();
    EXPECT_NEAR(m.m[13], human->GetTransform().m[13] - 0.9f, 1e-4f);
    const Vector3 modelForward(-m.m[8], -m.m[9], -m.m[10]);
    EXPECT_NEAR(Vector3::Dot(modelForward, human->GetDirection()), -1.0f, 1e-4f);
}

TEST(HumanAnimator, LowerStateAndTurnFollowTheMovementInput)
{
    // A quarter turn is split evenly to both sides: x from -1 to 1 is mapped to 0 to 1 and the
    // turn runs from q down to -q. For x = 0.5 that is 0.75, giving q - 1.5q = -0.5q, or about
    // -0.39 rad. Walking back uses the opposite signs.
    const float q = MathPi / 4.0f;
    struct Case
    {
        float x, y, speed;
        int32_t state;
        float turn;
    } cases[] = {
        {0.0f, 1.0f, 0.2f, HUMAN_STATE_WALK_FAST, 0.0f},
        {0.5f, 0.5f, 0.2f, HUMAN_STATE_WALK, q - 0.75f * 2.0f * q},
        {-0.8f, 0.1f, 0.2f, HUMAN_STATE_STRAFE_LEFT, 0.0f},
        {0.8f, 0.1f, 0.0f, HUMAN_STATE_STRAFE_RIGHT, 0.0f},
        {-0.5f, 0.1f, 0.0f, HUMAN_STATE_STRAFE_LEFT_SLOW, 0.0f},
        {0.0f, -0.5f, 0.0f, HUMAN_STATE_BACK, -q + 0.5f * 2.0f * q},
        {0.0f, 0.0f, 0.0f, HUMAN_STATE_IDLE, 0.0f},
        {-1.0f, 1.0f, 5.0f, HUMAN_STATE_RUN, q},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.speed);
        // A value no row expects, so a state that forgets to set the turn is noticed.
        float turn = 99.0f;
        EXPECT_EQ(HumanAnimator::ChooseLowerState(c.x, c.y, c.speed, turn), c.state);
        EXPECT_NEAR(turn, c.turn, 1e-5f);
    }
}

TEST_F(HumanFixture, AnimatorLayersBlendAndAStateAskedForDuringABlendWaits)
{
    ASSERT_TRUE(LoadStateAnimationConfigs());
    delete human;
    human = Spawn(0.0f, 0.0f);
    HumanAnimator* animator = human->GetAnimator();
    ASSERT_NE(animator, nullptr);
    ASSERT_FALSE(animator->IsStopped());
    ASSERT_NE(animator->GetHandJoint(), nullptr);
    FrameTime = kStep;
    // Runs the animator alone, without the human's update or physics, so each call advances the
    // blend by exactly one step of the chosen input.
    auto step = [&](float x, float y) {
        human->SetMoveInput(x, y);
        animator->Update();
    };
    step(0.0f, 1.0f);
    EXPECT_EQ(animator->GetLowerState(), HUMAN_STATE_WALK_FAST);
    EXPECT_EQ(animator->GetLower().previousState, HUMAN_STATE_IDLE);
    // A blend lasts 0.1 s and a step about 0.042 s, so some 0.058 s are left now and 0.017 s after
    // the second step. The third one finishes it, which the calls below rely on.
    EXPECT_NEAR(animator->GetLower().blendLeft, 0.1f - kStep, 1e-5f);
    const JointAnimState& pose = animator->GetLowerPose();
    EXPECT_EQ(pose.firstAnimation, animator->GetStateAnimation(HUMAN_STATE_WALK_FAST));
    EXPECT_EQ(pose.secondAnimation, animator->GetStateAnimation(HUMAN_STATE_IDLE));
    // The weight is the part of the blend still to run, about 0.58 here. It falls to zero with the
    // time left, so it is the share of the second animation, the state being left.
    EXPECT_NEAR(pose.weight, (0.1f - kStep) / 0.1f, 1e-4f);

    step(-0.8f, 0.1f); // strafing left is asked for while the walk still blends in
    EXPECT_EQ(animator->GetLowerState(), HUMAN_STATE_WALK_FAST);
    EXPECT_TRUE(animator->GetLower().pending);
    EXPECT_EQ(animator->GetLower().pendingState, HUMAN_STATE_STRAFE_LEFT);
    step(-0.8f, 0.1f); // the blend ends: the waiting state starts
    EXPECT_EQ(animator->GetLowerState(), HUMAN_STATE_STRAFE_LEFT);
    EXPECT_FALSE(animator->GetLower().pending);
    EXPECT_FLOAT_EQ(animator->GetTurnTarget(), 0.0f);

    // States beyond the sixteen are ignored.
    for (int32_t bad : {-1, 16, 1000})
    {
        animator->SwitchLowerState(0.1f, bad);
        animator->SwitchUpperState(bad);
    }
    // The earlier value remains after the wait is over. The bad states must not have been stored,
    // as they would later index past the sixteen entries.
    EXPECT_EQ(animator->GetLower().pendingState, HUMAN_STATE_STRAFE_LEFT);
    EXPECT_EQ(animator->GetUpperState(), 0);

    // The alternate walk replaces both walks.
    step(0.0f, 0.0f);
    human->SetAltMovement(true);
    // Six steps are 0.25 s, enough for the blend under way to end and for the waiting state to
    // take its turn.
    for (int i = 0; i < 6; ++i)
        step(0.0f, 0.5f);
    EXPECT_EQ(animator->GetLowerState(), HUMAN_STATE_WALK_ALT);
    human->SetAltMovement(false);
}

TEST_F(HumanFixture, AnimatorPosesTheLimbsOfAWalkingHumanAnewEveryStep)
{
    ASSERT_TRUE(LoadStateAnimationConfigs());
    delete human;
    human = Spawn(0.0f, 0.0f);
    HumanAnimator* animator = human->GetAnimator();
    ASSERT_FALSE(animator->IsStopped());
    JointInstance* spine = animator->GetModel()->FindJointByName("Bip001 Spine2");
    ASSERT_NE(spine, nullptr);
    human->SetMoveInput(0.0f, 1.0f);
    Matrix last = spine->world;
    int changed = 0;
    for (int i = 0; i < 12; ++i)
    {
        Steps(1);
        // Compares the bytes, so even the smallest movement counts as a new pose.
        if (std::memcmp(&last, &spine->world, sizeof(Matrix)) != 0)
            ++changed;
        last = spine->world;
    }
    // One step out of the twelve may leave the joint as it was.
    EXPECT_GE(changed, 11);
}

TEST_F(HumanFixture, AnimatorIntervalsPlayStillFramesOrSwingWithoutDividingByZero)
{
    ASSERT_TRUE(LoadStateAnimationConfigs());
    delete human;
    human = Spawn(0.0f, 0.0f);
    HumanAnimator* animator = human->GetAnimator();
    ASSERT_FALSE(animator->IsStopped());
    PanimStateEntry* entry = animator->GetStateEntry(HUMAN_STATE_IDLE);
    ASSERT_NE(entry, nullptr);
    // The entry belongs to the loaded configuration and is edited in place, so its values are
    // saved here and put back after the rows. The loop uses only EXPECT checks, which do not leave
    // the test before that.
    const float savedStart = entry->m_intervalStart, savedEnd = entry->m_intervalEnd;
    const bool savedPeriodic = entry->m_periodicRepeat;
    const float start = animator->GetModel()->GetAnimationStart(animator->GetStateAnimation(HUMAN_STATE_IDLE));
    FrameTime = kStep;
    const struct
    {
        float a, b;
        bool periodic;
        float t;
        // Playing on adds one step: 0.2 becomes about 0.242. From 0.99 it reaches about 1.032,
        // passes the end of 1.0 and is reduced to about 0.032.
        float low, high; // where the result lies
    } rows[] = {
        {0.5f, 0.5f, false, 0.2f, 0.5f, 0.5f}, // a still frame at the interval's time
        {0.5f, 0.5f, true, 0.2f, 0.5f, 0.5f},
        {0.3f, 0.0f, false, 0.2f, 0.3f, 0.3f}, // an end at 0
        {0.0f, 1.0f, false, 0.2f, 0.2f + kStep, 0.2f + kStep},
        {0.0f, 1.0f, false, 0.99f, 0.0f, 0.1f}, // past the end: reduced by it
        {0.0f, 1.0f, true, 0.2f, start, start + 1.0f},
    };
    for (const auto& row : rows)
    {
        entry->m_intervalStart = row.a;
        entry->m_intervalEnd = row.b;
        entry->m_periodicRepeat = row.periodic;
        const float result = animator->AdvanceTime(row.t, HUMAN_STATE_IDLE, 0);
        // An interval with equal ends has length zero, and dividing by it would give NaN or
        // infinity.
        EXPECT_TRUE(std::isfinite(result));
        EXPECT_GE(result, row.low - 1e-5f) << row.a << " " << row.b << " " << row.t;
        EXPECT_LE(result, row.high + 1e-5f) << row.a << " " << row.b << " " << row.t;
    }
    entry->m_intervalStart = savedStart;
    entry->m_intervalEnd = savedEnd;
    entry->m_periodicRepeat = savedPeriodic;
    animator->SetAnimated(false);
    // With animation switched off the time is handed back unchanged.
    EXPECT_FLOAT_EQ(animator->AdvanceTime(0.7f, HUMAN_STATE_IDLE, 0), 0.7f);
}

TEST_F(HumanFixture, AnimatorWithoutItsConfigurationStaysStopped)
{
    ASSERT_TRUE(LoadStateAnimationConfigs());
    StateAnimationCfg* config = FindStateAnimationConfig("human_0");
    ASSERT_NE(config, nullptr);
    // The configuration is made to point at a local array, so the old pointer must be put back
    // before the test returns. The checks in between are EXPECT and not ASSERT for that reason.
    char* name = config->name;
    char other[] = "human_x";
    config->name = other; // hidden from the lookup for this test
    HumanAnimator animator(human);
    EXPECT_FALSE(animator.Load());
    EXPECT_TRUE(animator.IsStopped());
    FrameTime = kStep;
    // Updating a stopped animator has to be harmless: it has nothing loaded to pose and stays in
    // its first state.
    animator.Update();
    EXPECT_EQ(animator.GetLowerState(), HUMAN_STATE_IDLE);
    config->name = name;
}

TEST(DummyObject, NeitherUpdatesNorDraws)
{
    DummyObject dummy;
    dummy.SetBlinkTimer(1.0f);
    FrameTime = 0.5f;
    dummy.Update();
    EXPECT_FLOAT_EQ(dummy.GetBlinkTimer(), 1.0f) << "the base update would count the blink timer down";
    Model model;
    dummy.SetModel(&model);
    dummy.Render(1); // the base would draw the model: there is no device here to draw with
    // The counterpart to the dummy: the same half second takes a plain object's timer from 1.0 to
    // 0.5, which shows that the dummy's unchanged timer comes from its own Update.
    GameObject plain;
    plain.SetBlinkTimer(1.0f);
    plain.Update();
    EXPECT_FLOAT_EQ(plain.GetBlinkTimer(), 0.5f);
}
} // namespace

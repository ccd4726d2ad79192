// The player's airplane in the sample match, played headless, seeded, step by step as the game steps a match:
// the player takes the "vehicles" command's airplane with action 40 (tank to boat to airplane) and flies it
// through its control handler at full brake over the sea basin. With the default control type (direct mode) a
// pull turns it about its own pitch axis right round a loop, over the top upside down, and let go with the nose
// back on the horizon it flies on level the way it came. With control type 0 (attitude mode), pulled up and over
// the top it flips heading and roll; let go, it rolls its wings level by itself; pushed until the nose is on the
// horizon, it flies on level the other way. The traces go to build/test-output/airplane_match_*.csv.
#include "FreeRoamMatchFixture.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Input/GameAction.h"
#include "support/Pi.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kHalfPi = 1.5707963f;
constexpr float kStartHeight = 20.0f; // over the water, whose floor for the player is 12

// A difference of angles brought into (-pi, pi].
float AngleDelta(float to, float from)
{
    float d = std::fmod(to - from, 2.0f * kPi);
    if (d > kPi)
        d -= 2.0f * kPi;
    if (d <= -kPi)
        d += 2.0f * kPi;
    return d;
}

class AirplaneMatch : public FreeRoamMatch
{
protected:
    AirplaneMatch() : FreeRoamMatch(16101) {}
    void OpenCsv(const char* name, const char* header) { FreeRoamMatch::OpenCsv("test-output", name, header); }
    void TearDown() override
    {
        GetSettings().options.controlType = savedControlType;
        FreeRoamMatch::TearDown();
    }
    // The "vehicles" command's airplane, taken by the player with action 40 (the boat comes first), with the
    // player's control type as the airplane reads it when the player takes it.
    AirplaneObject* TakePlayerPlane(int controlType)
    {
        savedControlType = GetSettings().options.controlType;
        GetSettings().options.controlType = controlType;
        auto* kelvo = dynamic_cast<GameModeKelvo*>(mode);
        if (!kelvo)
            return nullptr;
        kelvo->CreatePlayerVehicles();
        if (!kelvo->GetPlayerPlane())
            return nullptr;
        for (int i = 0; i < 3 && mode->GetPlayerObject() != kelvo->GetPlayerPlane(); ++i)
        {
            GameActionFloat release(40, GameActionState::End, 0.0f, 0);
            mode->OnControl(release);
        }
        return mode->GetPlayerObject() ? mode->GetPlayerObject()->AsAirplane() : nullptr;
    }
    // The pitch axis as the keys give it: action 26 pulls (control x -1), 27 pushes (+1); 0 lets go.
    void Stick(AirplaneObject* plane, int direction)
    {
        if (direction == stick)
            return;
        if (stick != 0)
        {
            GameActionFloat release(stick < 0 ? 26 : 27, GameActionState::End, 0.0f, 0);
            plane->HandleControlEvent(release);
        }
        if (direction != 0)
        {
            GameActionFloat press(direction < 0 ? 26 : 27, GameActionState::Begin, float(direction), 0);
            plane->HandleControlEvent(press);
        }
        stick = direction;
    }
    // Level over the middle of the sea basin heading north at 22, braking (a full brake pitches 1.3 times as fast
    // and keeps the loop small, at the minimum speed).
    void PlaceOverTheSea(AirplaneObject* plane)
    {
        const Vector3 start(SampleMatch::kSeaCentreX, kStartHeight, SampleMatch::kSeaCentreZ + 60.0f);
        ASSERT_FLOAT_EQ(AirplaneObject::FloorHeightAt(start), 0.0f) << "over water";
        plane->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, start));
        plane->SyncAnglesFromOrientation();
        plane->flightDirection = plane->GetDirection();
        plane->SetSpeed(22.0f);
        GameAction brake(2, GameActionState::Begin);
        ASSERT_TRUE(plane->HandleControlEvent(brake));
    }
    // The airplane's own axes (its flight direction, GetDirection, lags its nose).
    static Vector3 NoseOf(AirplaneObject* plane) { return plane->GetOrientation().GetForward(); }
    // The player's airplane with the control type, placed over the sea; null (the failure reported) when the
    // match gives none. The ceiling comes back.
    AirplaneObject* FlyOverTheSea(int controlType, float& ceiling)
    {
        AirplaneObject* plane = TakePlayerPlane(controlType);
        EXPECT_NE(plane, nullptr) << "action 40 puts the player in the airplane";
        if (!plane || !plane->GetPlaneConfig() || !AirplaneObject::CeilingHeight(ceiling))
        {
            ADD_FAILURE() << "no airplane with a record under a ceiling";
            return nullptr;
        }
        EXPECT_EQ(plane->GetActor()->GetKind(), ACTOR_KIND_LOCAL_PLAYER);
        PlaceOverTheSea(plane);
        return HasFatalFailure() ? nullptr : plane;
    }
    static Vector3 UpOf(AirplaneObject* plane)
    {
        return Quaternion::RotateVector(plane->GetOrientation(), Vector3(0.0f, 1.0f, 0.0f));
    }
    int stick = 0;
    int savedControlType = 1;
};
} // namespace

TEST_F(AirplaneMatch, InDirectModeThePlayersAirplaneLoopsRightRoundAndFliesOnLevel)
{
    float ceiling = 0.0f;
    AirplaneObject* plane = FlyOverTheSea(1, ceiling);
    if (!plane)
        return;
    EXPECT_EQ(plane->directMode, true) << "control type 1 flies in direct mode";
    const Vector3 start = plane->GetPosition();
    const Vector3 heading = plane->GetDirection();

    OpenCsv("airplane_match_direct_loop.csv", "t,phase,x,y,z,forward_x,forward_y,forward_z,up_y,speed");
    enum Phase { kLevelStart, kPull, kLevelEnd };
    static const char* const kPhaseNames[] = {"level", "pull", "level_out"};
    Phase phase = kLevelStart;
    bool vertical = false, inverted = false, nosedDown = false;
    int pullStep = -1, levelStep = -1;
    float top = start.y, levelHeight = 0.0f;
    for (int i = 0; i < 24 * 20 && (levelStep < 0 || i < levelStep + 24 * 3); ++i)
    {
        if (phase == kLevelStart && i == 24)
        {
            phase = kPull;
            pullStep = i;
        }
        Stick(plane, phase == kPull ? -1 : 0);
        const Vector3 before = NoseOf(plane);
        Step();
        ASSERT_EQ(plane->GetState(), GAMEOBJECT_ALIVE) << i;
        const Vector3 at = plane->GetPosition();
        const Vector3 forward = NoseOf(plane);
        const Vector3 up = UpOf(plane);
        ASSERT_GE(plane->GetSpeed(), plane->GetPlaneConfig()->minSpeed) << i;
        ASSERT_GT(at.y, 12.0f) << "above the floor, which would pull the nose up " << i;
        ASSERT_LT(at.y, ceiling) << "under the ceiling, which would push the nose down " << i;
        top = std::max(top, at.y);
        if (csv)
            std::fprintf(csv, "%.4f,%s,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.4f,%.3f\n", time, kPhaseNames[phase], at.x, at.y,
                         at.z, forward.x, forward.y, forward.z, up.y, plane->GetSpeed());
        switch (phase)
        {
        case kLevelStart:
            ASSERT_FLOAT_EQ(forward.y, 0.0f) << i;
            break;
        case kPull:
            // About its own axis only: the nose stays in the plane of the start heading and the wings level.
            ASSERT_NEAR(forward.x * heading.z - forward.z * heading.x, 0.0f, 1e-3f) << i;
            if (forward.y > 0.99f)
                vertical = true;
            if (vertical && up.y < -0.99f)
                inverted = true; // over the top, upside down, heading back
            if (inverted && forward.y < -0.99f)
                nosedDown = true;
            if (nosedDown && before.y < 0.0f && forward.y >= 0.0f)
            {
                phase = kLevelEnd;
                levelStep = i;
                levelHeight = at.y;
            }
            break;
        case kLevelEnd:
            ASSERT_NEAR(Vector3::Distance(forward, before), 0.0f, 1e-5f) << "let go, the attitude holds " << i;
            break;
        }
    }
    Stick(plane, 0);
    ASSERT_TRUE(vertical && inverted && nosedDown) << "right round the loop: up, over the top and down";
    ASSERT_GE(levelStep, 0) << "the nose comes back to the horizon";
    const float loopSeconds = (levelStep - pullStep + 1) * kStep;
    std::printf("direct loop: %.2f s, top %.1f m over %.1f, level at %.1f m\n", loopSeconds, top, start.y,
                levelHeight);
    // At full brake the pitch rate is 1.3 times the record's: a full turn of 2 pi.
    EXPECT_NEAR(loopSeconds, 2.0f * kPi / (1.3f * plane->GetPlaneConfig()->pitchRate), 2.0f * kStep);
    const Vector3 now = plane->GetDirection();
    EXPECT_NEAR(now.y, 0.0f, 1.3f * plane->GetPlaneConfig()->pitchRate * kStep) << "within a step's turn of level";
    EXPECT_LT(Vector3::Distance(now, NoseOf(plane)), 1e-3f) << "the flight path caught up with the nose";
    EXPECT_GT(Vector3::Dot(now, heading), 0.99f) << "the way it came";
    EXPECT_GT(UpOf(plane).y, 0.99f) << "right way up";
    // The loop at the minimum speed is some 20 m across, drawn out by the flight path's lag behind the nose.
    EXPECT_GT(top, start.y + 30.0f);
    EXPECT_NEAR(levelHeight, start.y, 15.0f) << "it comes out near the height it went in";
    EXPECT_NEAR(plane->GetPosition().y, levelHeight, 3.0f) << "3 s on, level";
}

TEST_F(AirplaneMatch, InAttitudeModeThePlayersAirplaneGoesOverTheTopAndLevelsOut)
{
    float ceiling = 0.0f;
    AirplaneObject* plane = FlyOverTheSea(0, ceiling);
    if (!plane)
        return;
    EXPECT_EQ(plane->directMode, false) << "control type 0 flies in attitude mode";
    const Vector3 start = plane->GetPosition();
    const Vector3 heading = plane->GetDirection();

    OpenCsv("airplane_match_attitude_loop.csv", "t,phase,x,y,z,pitch,roll,yaw,speed,forward_y,bank");
    enum Phase { kLevelStart, kPull, kRollOut, kPush, kLevelEnd };
    static const char* const kPhaseNames[] = {"level", "pull", "roll_out", "push", "level_out"};
    Phase phase = kLevelStart;
    int flips = 0, flipStep = -1, releaseStep = -1, wingsLevelStep = -1, levelStep = -1;
    float flipHeight = 0.0f, rollAtRelease = 0.0f, levelHeight = 0.0f, highest = start.y;
    const float floor = 12.0f;
    for (int i = 0; i < 24 * 20 && (levelStep < 0 || i < levelStep + 24 * 3); ++i)
    {
        if (phase == kLevelStart && i == 24)
            phase = kPull;
        Stick(plane, phase == kPull ? -1 : phase == kPush ? 1 : 0);
        const float pitch = plane->pitch, roll = plane->roll, yaw = plane->yaw;
        Step();
        ASSERT_EQ(plane->GetState(), GAMEOBJECT_ALIVE) << i;
        const Vector3 at = plane->GetPosition();
        ASSERT_GE(plane->GetSpeed(), plane->GetPlaneConfig()->minSpeed) << i;
        ASSERT_GE(at.y, floor) << i;
        ASSERT_LT(at.y, ceiling) << "the loop stays under the ceiling, which would pitch the nose down " << i;
        highest = std::max(highest, at.y);
        if (csv)
            std::fprintf(csv, "%.4f,%s,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.3f,%.4f,%.4f\n", time, kPhaseNames[phase], at.x,
                         at.y, at.z, plane->pitch, plane->roll, plane->yaw, plane->GetSpeed(),
                         plane->GetDirection().y, plane->GetBankAngle());
        switch (phase)
        {
        case kLevelStart:
            ASSERT_FLOAT_EQ(plane->pitch, 0.0f) << i;
            ASSERT_FLOAT_EQ(plane->roll, 0.0f) << i;
            break;
        case kPull:
            if (std::fabs(AngleDelta(plane->roll, roll)) > 3.0f)
            {
                // Over the top: past the vertical the pitch folds back and heading and roll turn half round.
                ++flips;
                flipStep = i;
                flipHeight = at.y;
                EXPECT_GT(pitch, 1.3f) << "nose up toward the vertical before it";
                EXPECT_NEAR(plane->pitch, kPi - pitch, 0.1f);
                EXPECT_LT(plane->pitch, kHalfPi);
                EXPECT_NEAR(std::fabs(AngleDelta(plane->roll, roll)), kPi, 1e-3f);
                EXPECT_NEAR(std::fabs(AngleDelta(plane->yaw, yaw)), kPi, 1e-3f);
            }
            else if (flips == 0)
            {
                ASSERT_GT(plane->pitch, pitch) << "pulled, the nose rises " << i;
                ASSERT_FLOAT_EQ(plane->roll, 0.0f) << "wings held level in the climb " << i;
            }
            // Pulled on inverted the nose comes down toward the horizon behind, until the wings, rolling back by
            // themselves, are near vertical and the pull would only turn the airplane.
            if (flips > 0 && std::fabs(plane->roll) < kHalfPi + 0.2f)
            {
                phase = kRollOut;
                releaseStep = i;
                rollAtRelease = plane->roll;
            }
            break;
        case kRollOut:
            if (plane->roll == 0.0f)
            {
                wingsLevelStep = i;
                phase = kPush;
            }
            else if (i == releaseStep + 1)
                ASSERT_FLOAT_EQ(plane->roll, roll) << "the step the stick moves holds the roll";
            else
            {
                // 1 radian a second back toward level, then the last bit snaps.
                ASSERT_NEAR(roll - plane->roll, kStep, 1e-4f) << i;
                ASSERT_FLOAT_EQ(plane->pitch, pitch) << "no stick, no pitch " << i;
            }
            break;
        case kPush:
            ASSERT_FLOAT_EQ(plane->roll, 0.0f) << i;
            if (plane->pitch <= 0.0f)
            {
                phase = kLevelEnd;
                levelStep = i;
                levelHeight = at.y;
            }
            else
                ASSERT_LT(plane->pitch, pitch) << "pushed, the nose sinks " << i;
            break;
        case kLevelEnd:
            ASSERT_FLOAT_EQ(plane->roll, 0.0f) << i;
            ASSERT_FLOAT_EQ(plane->pitch, pitch) << i;
            break;
        }
    }
    Stick(plane, 0);
    ASSERT_EQ(flips, 1) << "once over the top";
    ASSERT_GE(releaseStep, 0);
    ASSERT_GE(wingsLevelStep, 0) << "the wings level by themselves";
    ASSERT_GE(levelStep, 0) << "the nose comes down to the horizon";
    std::printf("attitude loop: over the top at %.2f s and %.1f m, let go at %.2f s (roll %.2f), wings level at "
                "%.2f s, level at %.2f s and %.1f m, highest %.1f m (ceiling %.1f)\n",
                (flipStep + 1) * kStep, flipHeight, (releaseStep + 1) * kStep, rollAtRelease,
                (wingsLevelStep + 1) * kStep, (levelStep + 1) * kStep, levelHeight, highest, ceiling);
    // Pulled at full brake (the pitch rate 1.3 times, at the minimum speed) the nose passes the vertical within
    // about 3 s, some 30 m up.
    EXPECT_NEAR((flipStep + 1 - 24) * kStep, 2.9f, 0.5f);
    EXPECT_GT(flipHeight, start.y + 20.0f);
    // Let go (the step the stick moves holds the roll), the wings come back at a radian a second, the level
    // timer having run while the pull held steady: the roll left at the release takes that many seconds, give or
    // take the snap of the last steps.
    EXPECT_NEAR((wingsLevelStep - releaseStep - 1) * kStep, rollAtRelease, 0.2f);
    // Level the other way, higher up, and holding its height.
    const Vector3 now = plane->GetDirection();
    EXPECT_NEAR(now.y, 0.0f, 0.02f);
    // Heading back, though not straight back: pulled while the wings roll back past the upside-down, the pull
    // also turns the airplane (its roll-compensated yaw input), some 35 degrees by the time it is let go.
    EXPECT_LT(heading.x * now.x + heading.z * now.z, -0.7f) << "it came out of the loop heading back";
    EXPECT_NEAR(plane->GetBankAngle(), 0.0f, 0.01f);
    EXPECT_GT(levelHeight, start.y + 60.0f);
    EXPECT_NEAR(plane->GetPosition().y, levelHeight, 2.0f) << "3 s on, level";
    EXPECT_FLOAT_EQ(plane->GetSpeed(), plane->GetPlaneConfig()->minSpeed) << "braked, at the minimum speed";
}

// A tank's control actions and its aim controller on the sample body: what each action does to the raw
// inputs, the turret turning toward the aim marker, the hull helping when the traverse is limited, the
// marker refused beyond the gun's elevation, the stabilised turret switch, and the aim point of the view.
#include "TankFixture.h"

#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"

#include <memory>
#include <vector>

class TankAimTest : public TankObjectFixture
{
protected:
    // The tank as the mode's player object, its computer switched off so the aim controller runs.
    void MakePlayerTank()
    {
        navigator->SetEnabled(false);
        mode->SetPlayerActor(actor);
    }
    bool Act(GameAction&& action) { return object->HandleControlEvent(action); }
    static Vector3 DirectionAt(float heading, float pitch)
    {
        return Vector3(-std::sin(heading) * std::cos(pitch), std::sin(pitch), -std::cos(heading) * std::cos(pitch));
    }
};

TEST_F(TankAimTest, ControlActionsSetTheRawInputs)
{
    EXPECT_TRUE(Act(GameActionVector2(15, GameActionState::Begin, 0.2f, 0.5f, 0)));
    EXPECT_EQ(object->steerInput, 0.0f);
    EXPECT_EQ(object->throttleInput, 1.0f);
    EXPECT_TRUE(Act(GameActionVector2(17, GameActionState::Update, -0.675f, 0.1f, 0)));
    EXPECT_NEAR(object->steerInput, -0.5f, 1e-5f);
    EXPECT_EQ(object->throttleInput, 0.0f);
    Act(GameAction(4, GameActionState::Begin));
    Act(GameAction(2, GameActionState::Begin));
    EXPECT_EQ(object->steerInput, 1.0f);
    EXPECT_EQ(object->throttleInput, -1.0f);
    Act(GameAction(28, GameActionState::Begin));
    EXPECT_EQ(object->steerInput, 0.0f);
    EXPECT_EQ(object->throttleInput, 0.0f);

    // Pointer aiming outside the zoom view turns three times as fast, within -1..1.
    EXPECT_TRUE(Act(GameActionVector2(16, GameActionState::Update, 0.1f, 0.2f, 0)));
    EXPECT_NEAR(object->yawInput, -0.3f, 1e-5f);
    EXPECT_NEAR(object->pitchInput, 0.6f, 1e-5f);
    Act(GameActionVector2(16, GameActionState::Update, 1.0f, -1.0f, 0));
    EXPECT_EQ(object->yawInput, -1.0f);
    EXPECT_EQ(object->pitchInput, -1.0f);
    // A broken pointer value changes nothing; the zoom view's motion is not taken outside that view.
    Act(GameActionVector2(16, GameActionState::Update, std::nanf(""), 0.0f, 0));
    EXPECT_EQ(object->yawInput, -1.0f);
    EXPECT_FALSE(Act(GameActionVector2(18, GameActionState::Update, 0.1f, 0.1f, 0)));
    Act(GameActionVector2(19, GameActionState::End, 0.0f, 0.0f, 0));
    EXPECT_EQ(object->yawInput, 0.0f);
    EXPECT_EQ(object->pitchInput, 0.0f);

    // The tutorial's lock blocks the mortar toggle; without controls every action is swallowed unchanged.
    object->mortarLocked = true;
    const bool module = object->moduleActive;
    Act(GameAction(84, GameActionState::End));
    EXPECT_EQ(object->moduleActive, module);
    object->SetInputEnabled(false);
    EXPECT_TRUE(Act(GameAction(1, GameActionState::Begin)));
    EXPECT_EQ(object->throttleInput, 0.0f);
}

TEST_F(TankAimTest, TurretFollowsTheMarkerAtItsOwnSpeed)
{
    PlaceObject(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    MakePlayerTank();
    const float step = params.rotSpeedTurret() * MathPi / 180.0f / 24.0f;
    ASSERT_GT(step, 0.0f);
    // A quarter turn to the left: full yaw input until the last step, then proportional; the turret gets
    // there in about a quarter turn's worth of steps.
    object->SetPointingTarget(DirectionAt(MathPi / 2.0f, 0.0f));
    MatchStep();
    EXPECT_EQ(object->yawInput, 1.0f);
    int steps = 1;
    while (std::fabs(object->lastYawError) > 0.01f && steps < 200)
    {
        MatchStep();
        ++steps;
    }
    EXPECT_NEAR(float(steps), MathPi / 2.0f / step, 4.0f);
    EXPECT_LT(std::fabs(object->yawInput), 1.0f);
    EXPECT_TRUE(object->IsAimValid());

    // Far above what the gun can reach: the marker is refused.
    object->SetPointingTarget(DirectionAt(object->lastYawError, 1.2f));
    MatchStep();
    EXPECT_FALSE(object->IsAimValid());
    // No turret speed: the controller leaves the inputs alone.
    params.rotSpeedTurret() = 0.0f;
    object->yawInput = 0.25f;
    object->SetPointingTarget(DirectionAt(-1.0f, 0.0f));
    object->UpdateTurretController();
    EXPECT_EQ(object->yawInput, 0.25f);
}

TEST_F(TankAimTest, LimitedTraverseTurnsTheHull)
{
    params.turretYawLimit = 30.0f * MathPi / 180.0f;
    PlaceObject(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    MakePlayerTank();
    object->SetPointingTarget(DirectionAt(MathPi / 3.0f, 0.0f)); // 60 degrees to the left
    bool sawFull = false, sawEased = false;
    for (int i = 0; i < 24 * 20 && !sawEased; ++i)
    {
        MatchStep();
        if (object->steerOverride == 0.0f)
            continue;
        if (std::fabs(object->lastYawError) > 0.1f)
        {
            EXPECT_EQ(object->steerOverride, -1.0f) << i;
            sawFull = true;
        }
        else
        {
            EXPECT_EQ(object->steerOverride, -0.45f) << i;
            sawEased = true;
        }
    }
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawEased);
    EXPECT_LE(std::fabs(tank->GetRelativeAim().y), params.turretYawLimit + 1e-3f);
    // Such a build never stabilises its turret, and its aim counts as held in the world.
    object->SetStabilised(true);
    EXPECT_FALSE(object->stabilised);
    EXPECT_TRUE(object->IsAimStabilised());
}

// Holding the turret in world space is an aiming mode only: the tank drives as far and stands as high as
// one aiming with its hull, drawn frames between the steps included.
TEST_F(TankAimTest, AStabilisedTankDrivesLikeAnyOther)
{
    MakePlayerTank();
    float travelled[2] = {}, height[2] = {};
    for (int stabilised = 0; stabilised < 2; ++stabilised)
    {
        PlaceObject(0.0f, 0.0f, 0.0f);
        object->SetStabilised(stabilised != 0);
        ASSERT_EQ(object->stabilised, stabilised != 0);
        for (int i = 0; i < 24; ++i)
            MatchStep();
        const Vector3 start = object->GetPosition();
        const float standing = object->GetPosition().y;
        object->throttleInput = 1.0f;
        object->steerInput = 0.3f;
        for (int i = 0; i < 48; ++i)
        {
            MatchStep();
            // A drawn frame half-way to the next step.
            FrameTime = kTankStep * 0.5f;
            object->UpdateMovement(true);
            FrameTime = kTankStep;
        }
        object->throttleInput = object->steerInput = 0.0f;
        travelled[stabilised] = DistanceTo(start);
        height[stabilised] = object->GetPosition().y - standing;
    }
    EXPECT_GT(travelled[0], 5.0f);
    EXPECT_NEAR(travelled[1], travelled[0], 0.05f * travelled[0]);
    EXPECT_NEAR(height[1], height[0], 0.1f);
}

TEST_F(TankAimTest, AimPointIsWhereTheViewMeetsTheGround)
{
    PlaceObject(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    // Behind and above the tank, looking down at the plateau 30 m ahead of it.
    auto* camera = new GameCamera();
    camera->position = Vector3(0.0f, kPlateauHeight + 10.0f, 20.0f);
    camera->forward = Vector3(0.0f, -10.0f, -50.0f).Normalized();
    camera->mode = CAMERA_MODE_DRIVING;
    camera->target = object;
    mode->SetCamera(camera); // owned by the mode
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->Reset();
    aimer->Update();
    const Vector3 point = aimer->GetAimPoint();
    EXPECT_NEAR(point.y, kPlateauHeight, 0.5f);
    EXPECT_NEAR(point.z, -30.0f, 2.5f);
    EXPECT_NEAR(point.x, 0.0f, 0.1f);
    EXPECT_EQ(aimer->target, nullptr);
    // The tank was handed the direction from its muzzle to that point.
    const Vector3 handed = object->GetPointingModule()->GetDirection();
    EXPECT_NEAR(Vector3::Dot(handed, aimer->GetAimDirection()), 1.0f, 1e-4f);
    EXPECT_NEAR(handed.Length(), 1.0f, 1e-3f);

    // The free-fly camera aims nothing.
    camera->mode = CAMERA_MODE_FREE;
    aimer->aimPoint = Vector3(7.0f, 7.0f, 7.0f);
    aimer->Update();
    EXPECT_EQ(aimer->GetAimPoint().x, 7.0f);
    // A camera that follows nothing drops any lock.
    camera->mode = CAMERA_MODE_DRIVING;
    camera->target = nullptr;
    aimer->target = object;
    aimer->Update();
    EXPECT_EQ(aimer->target, nullptr);
}

namespace
{
// An enemy stand-in for the lock: a box of the given half size that takes hits, heading -Z.
class AimBox : public GameObject
{
public:
    AimBox(const Vector3& position, const Vector3& half) : box(half * -1.0f, half)
    {
        m_hitDamage = 1;
        m_direction = Vector3(0.0f, 0.0f, -1.0f);
        SetPosition(position);
    }
    const BoundingBox& GetLocalBounds() override { return box; }
    BoundingBox box;
};
} // namespace

TEST_F(TankAimTest, TheLockTakesTheNearestEnemyInTheConeAndKeepsItInItsWiderWindow)
{
    PlaceObject(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 24; ++i)
        MatchStep();
    mode->CreateTeams();
    mode->GetTeamList()->SetObjectTeam(object, 0);
    std::vector<std::unique_ptr<AimBox>> boxes;
    auto add = [&](int team, float x, float z, float halfHeight) {
        const Vector3 half(1.5f, halfHeight, 3.0f);
        boxes.push_back(std::make_unique<AimBox>(Vector3(x, kPlateauHeight + 1.0f, z), half));
        AimBox* box = boxes.back().get();
        mode->AddObject(box);
        mode->GetTeamList()->SetObjectTeam(box, team);
        mode->EnableObject(box);
        return box;
    };
    add(0, 0.0f, -50.0f, 1.0f); // a friend in line is never locked
    AimBox* nearer = add(1, 0.0f, -80.0f, 1.0f);
    AimBox* farther = add(1, 0.0f, -100.0f, 2.0f); // taller: inside the window although the view passes above

    // High behind the tank, looking at the nearer enemy.
    auto* camera = new GameCamera();
    camera->position = Vector3(0.0f, kPlateauHeight + 6.0f, 10.0f);
    camera->forward = (nearer->GetPosition() - camera->position).Normalized();
    camera->orientation.SetDirection(camera->forward);
    camera->mode = CAMERA_MODE_DRIVING;
    camera->target = object;
    mode->SetCamera(camera); // owned by the mode
    Options& options = GetSettings().options;
    const bool savedOption = options.autoAimEnabled;
    options.autoAimEnabled = true;
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->Reset();

    aimer->Update();
    ASSERT_EQ(aimer->target, nearer);
    // The aim starts where the camera looks, on the enemy's upper centre.
    EXPECT_LT((aimer->GetAimPoint() - (nearer->GetPosition() + Vector3(0.0f, 0.25f, 0.0f))).Length(), 0.5f);
    const Vector3 handed = object->GetPointingModule()->GetDirection();
    EXPECT_NEAR(Vector3::Dot(handed, aimer->GetAimDirection()), 1.0f, 1e-4f);

    // Sideways by 4 (between 1.2 and 1.6 half lengths at its distance) it stays locked...
    nearer->SetPosition(nearer->GetPosition() + Vector3(4.0f, 0.0f, 0.0f));
    aimer->Update();
    EXPECT_EQ(aimer->target, nearer);
    // ...beyond 1.6 half lengths the lock goes and the search finds the farther enemy in line.
    nearer->SetPosition(nearer->GetPosition() + Vector3(2.0f, 0.0f, 0.0f));
    aimer->Update();
    EXPECT_EQ(aimer->lastTarget, nearer);
    EXPECT_EQ(aimer->target, farther);

    // The option switched off drops the lock at the next update.
    options.autoAimEnabled = false;
    aimer->Update();
    EXPECT_EQ(aimer->target, nullptr);
    options.autoAimEnabled = savedOption;

    // A target faster than 2 units/s is led by 0.2 s of its motion; at 2 it is not.
    for (const float speed : {2.0f, 3.0f})
    {
        farther->SetSpeed(speed);
        aimer->AimAtTarget(farther, object);
        const float lead = speed > 2.0f ? speed * 0.2f : 0.0f;
        EXPECT_LT((aimer->GetAimPoint() - (farther->GetPosition() + Vector3(0.0f, 0.5f, -lead))).Length(), 1e-3f)
            << speed;
    }
    aimer->Reset();
}

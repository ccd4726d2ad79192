// A headless skirmish on the hills map: two teams of four stand-in tanks (a box body, one gun, stealth) are
// driven by script over the ground; over three steps the first three sweep turns of team A see one enemy
// along a gun, one by nearness, and none behind a hill, and teammates share what they detect. The detection
// times match a hand calculation.
#include "TankFixture.h"

#include "Game/GameObjects/TankObject.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"

#include <vector>

namespace
{
constexpr float kSpeed = 5.0f;         // metres per second, every tank: none of them blinks
constexpr float kHalfHeight = 1.2f;    // of the stand-in body
constexpr float kFacePlusX = -1.5707964f; // heading that turns the gun from -Z to +X

struct Placement
{
    int team;
    float x, z, heading;
};

// Team A first, so that its tanks take sweep turns 0..3. a0 faces b0 across the plateau; b1 stands 30
// units beside a1, whose gun looks away; a2 faces b2 over the crest of a hill; a3 and b3 are far off.
const Placement kLayout[] = {
    {0, -60.0f, -40.0f, kFacePlusX}, {0, -60.0f, 40.0f, 0.0f}, {0, 130.0f, 0.0f, kFacePlusX}, {0, -300.0f, -300.0f, 0.0f},
    {1, 90.0f, -40.0f, 0.0f},        {1, -30.0f, 40.0f, 0.0f}, {1, 280.0f, 0.0f, 0.0f},        {1, -200.0f, 300.0f, 0.0f},
};

class TankSkirmishTest : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetAssertAnswerOverride(ContinueQuietly);
        ClearObjectIds();
        GameObjectStealth::ResetSweepTurn();
        mode->CreateTeams();
        for (const Placement& p : kLayout)
            Spawn(p);
    }
    void TearDown() override
    {
        // A tank owns only the body and shape of its tracked physics: the stand-in box is the test's.
        for (TankObject* t : tanks)
        {
            PhysicsBody* body = t->GetPhysicsBody();
            PhysicsShape* box = body ? body->GetShape() : nullptr;
            delete t;
            delete body;
            delete box;
        }
        tanks.clear();
        defs.clear();
        SetAssertAnswerOverride(nullptr);
        HillsFixture::TearDown();
    }
    void Spawn(const Placement& p)
    {
        defs.push_back(std::make_unique<TankDef>());
        TankObject* tank = new TankObject(defs.back().get()); // a computer tank: f = 1.1
        tank->Create();
        PhysicsShape* box = PhysicsShape::CreateBox(1.5f, kHalfHeight, 3.0f);
        PhysicsBody* body = new PhysicsBody(0.0f, Matrix(), box, 0x0200, 0x7EFF, true);
        body->SetCollisionObject(tank);
        tank->SetShape(box);
        tank->SetPhysicsBody(body);
        Weapon* gun = new Weapon();
        tank->AddWeaponEntry(gun);
        mode->AddObject(tank);
        mode->GetTeamList()->SetObjectTeam(tank, p.team);
        Place(tank, p.x, p.z, p.heading);
        tank->AddToPhysicsWorld(nullptr);
        mode->EnableObject(tank);
        tanks.push_back(tank);
        headings.push_back(p.heading);
    }
    void Place(TankObject* tank, float x, float z, float heading)
    {
        const Matrix at = At(x, terrain->GetHeight(x, z) + kHalfHeight, z, heading);
        tank->SetTransform(at);
        tank->GetPhysicsBody()->SetMotionStateTransform(at);
    }
    // The script moves every tank along +Z over the ground, then the match steps: the world and
    // the mode (which updates each tank, then moves the sweep turn on).
    void Step()
    {
        FrameTime = kTankStep;
        for (size_t i = 0; i < tanks.size(); ++i)
        {
            TankObject* t = tanks[i];
            const Vector3 p = t->GetPosition();
            Place(t, p.x, p.z + kSpeed * kTankStep, headings[i]);
            t->SetSpeed(kSpeed);
        }
        World()->Step(false);
        mode->Update(); // updates every enabled tank, then moves the sweep turn on
    }
    float Time(int observer, int enemy) { return tanks[observer]->GetStealth()->GetDetectionTime(tanks[enemy]); }
    GameObject* Detector(int observer, int enemy)
    {
        return tanks[observer]->GetStealth()->GetEntryDetector(tanks[enemy]);
    }

    std::vector<std::unique_ptr<TankDef>> defs;
    std::vector<TankObject*> tanks;
    std::vector<float> headings;
};

TEST_F(TankSkirmishTest, DetectionTimesOverThreeStepsMatchTheHandCalculation)
{
    enum { A0, A1, A2, A3, B0, B1, B2, B3 };
    // The scene is what the calculation assumes: a0's gun looks at b0 over open ground, a2's at b2 into the
    // hill between them.
    Vector3 muzzle;
    Vector3 aim;
    tanks[A0]->GetWeaponMuzzle(tanks[A0]->GetWeaponAt(0), muzzle, aim, 0);
    EXPECT_GT(Vector3::Dot(aim, (tanks[B0]->GetPosition() - muzzle).Normalized()), 0.999f);
    PhysicsCollisionInfo hit;
    World()->RayTest(tanks[A2]->GetPosition(), tanks[B2]->GetPosition(), hit, 0x6C0);
    ASSERT_NE(hit.bodyB, nullptr);
    EXPECT_EQ(hit.GetPhysicsBodyB(), mode->GetTerrainBody()) << "the hill stands between a2 and b2";
    for (int i = A0; i <= A3; ++i)
        EXPECT_EQ(tanks[i]->GetStealth()->ManagedIndex(), i);

    // Stealth factor 1.1 for computer tanks: enemies' records count down at 1 / 1.1 per second.
    const float decay = kTankStep / 1.1f;

    Step(); // a0's turn: b0 seen along the gun, 5 s
    EXPECT_FLOAT_EQ(Time(A0, B0), 5.0f);
    EXPECT_EQ(tanks[A0]->GetWeaponAt(0)->sightedObject, tanks[B0]);
    EXPECT_FLOAT_EQ(Time(A1, B0), 0.0f) << "no sharing before the share timer runs out";

    Step(); // a1's turn: b1 by nearness (30 < 46.98); the first sharing spreads both
    Step(); // a2's turn: b2 hidden by the hill

    for (int a = A0; a <= A3; ++a)
    {
        EXPECT_NEAR(Time(a, B0), 5.0f - 2.0f * decay, 1e-5f) << "a" << a;
        EXPECT_EQ(Detector(a, B0), tanks[A0]) << "a" << a;
        EXPECT_NEAR(Time(a, B1), 5.0f - decay, 1e-5f) << "a" << a;
        EXPECT_EQ(Detector(a, B1), tanks[A1]) << "a" << a;
        EXPECT_FLOAT_EQ(Time(a, B2), 0.0f) << "a" << a;
        EXPECT_FLOAT_EQ(Time(a, B3), 0.0f) << "a" << a;
    }
    for (int b = B0; b <= B3; ++b)
        for (int a = A0; a <= A3; ++a)
            EXPECT_FLOAT_EQ(Time(b, a), 0.0f) << "team B has had no turn";
    // b0 knows it is seen: the longest time A has it detected, and by whom.
    EXPECT_NEAR(tanks[B0]->GetStealth()->GetDetectedLevel(), 5.0f - 2.0f * decay, 1e-5f);
    EXPECT_EQ(tanks[B0]->GetDetectedBy(), tanks[A0]);
    EXPECT_EQ(tanks[A2]->GetWeaponAt(0)->sightedObject, nullptr);
}
} // namespace

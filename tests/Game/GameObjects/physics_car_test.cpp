// Wheeled vehicles: chassis and wheels from the sample car and truck models, both drive models' outputs for
// given speeds and inputs, launches and wheel queries; then the car and the truck driven on the hills
// plateau with a per-step CSV trace each (test-output/car_drive.csv, truck_drive.csv).
#include "TankFixture.h"

#include "Game/Configs/CarCfg.h"
#include "Game/GameObjects/PhysicsCar.h"
#include "SampleVehicleModels.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/FileBuffer.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

// A record read from text keeps the defaults of the keys it does not name; "limitgun" arrives in degrees and
// is kept in radians; text that does not parse is reported.
TEST(CarCfgTest, TextKeysOverDefaults)
{
    struct Case
    {
        const char* text;
        bool parses;
        float mass, maxSteering, limitgun;
        int physicsType, travel;
    };
    const Case cases[] = {
        {"CarCfg\n{\n\tmass 12.5\n\tphysicsType 1\n\tlimitgun 90\n}\n", true, 12.5f, 0.1f, 90.0f, 1, 30},
        {"CarCfg\n{\n\tmaxSteering 0.4\n\tmaxSuspensionTravelCm 12\n}\n", true, 27.0f, 0.4f, 0.0f, 0, 12},
        {"CarCfg\n{\n\tmass", false, 27.0f, 0.1f, 0.0f, 0, 30},
    };
    for (const Case& c : cases)
    {
        CarCfg config;
        config.mass = 99.0f; // replaced by the defaults before the text is read
        FileBuffer file("car.cfg", c.text, int(std::strlen(c.text)));
        EXPECT_EQ(config.LoadFrom(&file), c.parses) << c.text;
        if (!c.parses)
            continue;
        EXPECT_FLOAT_EQ(config.mass, c.mass) << c.text;
        EXPECT_FLOAT_EQ(config.maxSteering, c.maxSteering) << c.text;
        EXPECT_NEAR(config.limitgun, c.limitgun, 1e-5f) << c.text;
        EXPECT_EQ(config.physicsType, c.physicsType) << c.text;
        EXPECT_EQ(config.maxSuspensionTravelCm, c.travel) << c.text;
        EXPECT_FLOAT_EQ(config.linearDamping, 0.1f);
        EXPECT_FLOAT_EQ(config.angularDamping, 0.5f);
    }
}

class PhysicsCarTest : public HillsFixture
{
protected:
    void TearDown() override
    {
        delete car;
        car = nullptr;
        HillsFixture::TearDown();
    }
    // A car of the model with the configuration, in the world, placed at (x, z) on the ground.
    void Make(const char* modelFile, float x = 0.0f, float z = 0.0f, float heading = 0.0f)
    {
        Model* model = LoadModel(modelFile);
        ASSERT_NE(model, nullptr) << modelFile;
        car = new PhysicsCar(World(), model, &config);
        ASSERT_NE(car->GetChassis(), nullptr);
        World()->AddBody(car->GetChassis());
        World()->AddVehicle(car);
        car->SetTransform(At(x, terrain->GetHeight(x, z) + 0.3f, z, heading));
    }
    // The car high above the ground (no wheel touches), moving at v along its forward direction (-Z),
    // with the library vehicle's speed brought up to date; then one drive input.
    void DriveAt(float v, float s, float t)
    {
        car->SetTransformAndVelocity(At(0.0f, 300.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -v), Vector3(0, 0, 0));
        car->GetRaycastVehicle()->updateVehicle(0.0f);
        car->GetChassis()->SetTotalForce(Vector3(0, 0, 0));
        car->ApplyDriveInput(s, t);
    }
    float Engine(int wheel) const { return car->GetWheel(wheel)->m_engineForce; }
    float Brake(int wheel) const { return car->GetWheel(wheel)->m_brake; }
    float Steer(int wheel) const { return car->GetWheel(wheel)->m_steering; }
    void Step(float s, float t)
    {
        FrameTime = kTankStep;
        car->ApplyDriveInput(s, t);
        World()->Step(false);
    }
    float Heading() const
    {
        Matrix m;
        return TankHeadingOf(car->GetBodyTransform(m));
    }
    Vector3 Position() const { return car->GetChassis()->GetPhysicsUtils().GetPosition(); }

    CarCfg config;
    PhysicsCar* car = nullptr;
};

TEST_F(PhysicsCarTest, WheelsAndChassisComeFromTheModel)
{
    Make(kCarModel);
    // wheel_fl, wheel_fr, wheel_rl, wheel_rr in the model's order.
    ASSERT_EQ(car->GetWheelCount(), 4);
    auto list = [](const Array<int>& a) {
        std::vector<int> v;
        for (int i : a)
            v.push_back(i);
        return v;
    };
    EXPECT_EQ(list(car->GetLeftWheels()), (std::vector<int>{0, 2}));
    EXPECT_EQ(list(car->GetRightWheels()), (std::vector<int>{1, 3}));
    EXPECT_EQ(list(car->GetFrontWheels()), (std::vector<int>{0, 1}));
    EXPECT_EQ(list(car->GetRearWheels()), (std::vector<int>{2, 3}));
    EXPECT_EQ(list(car->GetAllWheels()), (std::vector<int>{0, 1, 2, 3}));
    Model* model = LoadModel(kCarModel);
    const Mesh* fl = model->FindMesh("wheel_fl");
    const btWheelInfo* w = car->GetWheel(0);
    EXPECT_EQ(w->m_clientInfo, fl);
    EXPECT_NEAR(w->m_wheelsRadius, 0.6f * fl->boundsRadius, 1e-5f);
    EXPECT_NEAR(w->m_suspensionRestLength1, 0.3f * fl->boundsRadius, 1e-5f);
    EXPECT_TRUE(w->m_bIsFrontWheel);
    EXPECT_FALSE(car->GetWheel(2)->m_bIsFrontWheel);
    EXPECT_NEAR(w->m_chassisConnectionPointCS.x(), -0.8f, 1e-5f);
    EXPECT_NEAR(w->m_chassisConnectionPointCS.z(), -1.3f, 1e-5f);

    PhysicsBody* chassis = car->GetChassis();
    EXPECT_EQ(chassis->GetCollisionGroup(), 512);
    EXPECT_EQ(chassis->GetCollisionMask(), 32511);
    EXPECT_FALSE(chassis->IsKinematic());
    EXPECT_FLOAT_EQ(chassis->GetMass(), config.mass);
    EXPECT_FLOAT_EQ(chassis->GetRigidBody()->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(chassis->GetRigidBody()->getAngularDamping(), 0.5f);
    // The hull sits in the compound at the collision mesh's placement, and knows its mesh.
    PhysicsShape* compound = chassis->GetShape();
    ASSERT_TRUE(compound->IsCompound());
    ASSERT_EQ(compound->GetChildCount(), 1);
    EXPECT_EQ(compound->GetChildren()[0]->GetShape()->getUserPointer(), model->FindMesh("body_collision"));
    Matrix placement;
    compound->GetChildTransform(0, placement);
    EXPECT_NEAR(placement.GetTranslation().y, 0.9f, 1e-5f);
}

TEST_F(PhysicsCarTest, TruckRidesOnItsOutlineMeshWithSixWheels)
{
    config.linearDamping = 3.0f; // clamped into 0..1
    config.angularDamping = -1.0f;
    Make(kTruckModel);
    EXPECT_EQ(car->GetWheelCount(), 6);
    EXPECT_EQ(car->GetLeftWheels().Length(), 3);
    EXPECT_EQ(car->GetFrontWheels().Length(), 2);
    EXPECT_EQ(car->GetRearWheels().Length(), 4);
    EXPECT_EQ(car->GetChassis()->GetShape()->GetChildren()[0]->GetShape()->getUserPointer(),
              LoadModel(kTruckModel)->FindMesh("ol_0"));
    EXPECT_FLOAT_EQ(car->GetChassis()->GetRigidBody()->getLinearDamping(), 1.0f);
    EXPECT_FLOAT_EQ(car->GetChassis()->GetRigidBody()->getAngularDamping(), 0.0f);
}

TEST_F(PhysicsCarTest, ModelWithoutCollisionMeshGetsItsBoxAndNoWheels)
{
    // The tank's hull has neither a collision mesh of a car's names nor wheels.
    Model* model = LoadModel("data/models/tanks/sample/asm_body.POD");
    ASSERT_NE(model, nullptr);
    car = new PhysicsCar(World(), model, &config);
    ASSERT_NE(car->GetChassis(), nullptr);
    EXPECT_EQ(car->GetWheelCount(), 0);
    PhysicsShape::LocalBounds bounds = car->GetChassis()->GetShape()->GetLocalBounds(true);
    const Vector3 half = (model->boundsMax - model->boundsMin) * 0.5f;
    EXPECT_NEAR(bounds.halfExtents.x, half.x, 0.05f);
    EXPECT_NEAR(bounds.halfExtents.z, half.z, 0.05f);
    car->ApplyDriveInput(1.0f, 1.0f); // no wheels: nothing to drive
    for (int bad : {-1, 0, 4})
        EXPECT_FALSE(car->IsWheelInContact(bad));

    // No model or no configuration: no chassis, and every call is harmless.
    PhysicsCar empty(World(), nullptr, &config);
    EXPECT_EQ(empty.GetChassis(), nullptr);
    empty.ApplyDriveInput(1.0f, 1.0f);
    empty.LaunchForward();
    empty.LaunchTowards(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(empty.IsWheelInContact(0));
}

// Type 0 on the car (wheels 0, 2 left; 1, 3 right) with the configuration's defaults: C = R = 75,
// response 10, top speeds 15 forward (ratio against 22.5) and -5 backward, brake 1.
TEST_F(PhysicsCarTest, TrackedDriveForcesAndBrakes)
{
    struct Case
    {
        const char* name;
        float maxFwd, minBkwd, v, s, t;
        float left, right, brake;
    };
    const Case cases[] = {
        {"standing still brakes fully", 15, -5, 0, 0, 0, 0, 0, 1},
        {"at the full ratio no brake", 15, -5, 22.5f, 0, 0, -75, -75, 0},
        {"half the ratio half the brake", 15, -5, 11.25f, 0, 0, -75, -75, 0.5f},
        {"backing at half the ratio", 15, -5, -2.5f, 0, 0, 75, 75, 0.5f},
        {"steering alone turns in place", 15, -5, 0, 1, 0, 75, -75, 0},
        {"reverse swaps the sides", 15, -5, 0, 0.5f, -0.5f, -75, -37.5f, 0},
        {"no forward top speed", 0, -5, 5, 0, 0, -75, -75, 0},
        {"no backward top speed", 15, 0, -2, 0, 0, 75, 75, 0},
    };
    Make(kCarModel);
    for (const Case& c : cases)
    {
        config.maxFwdSpeed = c.maxFwd;
        config.minBkwdSpeed = c.minBkwd;
        DriveAt(c.v, c.s, c.t);
        for (int w : {0, 2})
            EXPECT_NEAR(Engine(w), c.left, 0.05f) << c.name;
        for (int w : {1, 3})
            EXPECT_NEAR(Engine(w), c.right, 0.05f) << c.name;
        for (int w = 0; w < 4; ++w)
            EXPECT_NEAR(Brake(w), c.brake, 0.01f) << c.name;
    }
}

// Type 1 with the defaults (top speed 15, steering coefficient 1, steering 0.1, power 50, brake 1) unless
// the case changes the coefficient: front wheels 0, 1 steer, rear wheels 2, 3 drive.
TEST_F(PhysicsCarTest, CarDriveSteersFrontAndDrivesRear)
{
    struct Case
    {
        const char* name;
        float coef, v, s, t;
        float steering, rearForce, rearBrake;
    };
    const Case cases[] = {
        {"small steer centres the wheels", 1, 0, 0.09f, 1, 0, 50, 0.03f},
        {"full steer at rest", 1, 0, 1, 1, -0.2f, 50, 0.03f},
        {"full steer at rest, coasting", 1, 0, 1, 0, -0.24f, 0, 0.03f},
        {"full steer at rest, reversing", 1, 0, 1, -1, -0.3f, -50, -1},
        {"half the top speed", 1, 7.5f, -1, 1, 0.15f, 50, 0.03f},
        {"above the top speed with no band", 1, 20, 1, 1, -0.05f, 50, 0.03f},
        {"in the narrowing band", 0.5f, 9.375f, 1, 1, -0.075f, 50, 0.03f},
        {"half steer is cubed", 1, 0, 0.5f, 1, -0.025f, 50, 0.03f},
    };
    config.physicsType = 1;
    Make(kCarModel);
    for (const Case& c : cases)
    {
        config.speedToSteeringCoef = c.coef;
        DriveAt(c.v, c.s, c.t);
        for (int w : {0, 1})
        {
            EXPECT_NEAR(Steer(w), c.steering, 1e-4f) << c.name;
            EXPECT_EQ(Engine(w), 0.0f) << c.name;
        }
        for (int w : {2, 3})
        {
            EXPECT_EQ(Steer(w), 0.0f) << c.name;
            EXPECT_NEAR(Engine(w), c.rearForce, 1e-4f) << c.name;
            EXPECT_NEAR(Brake(w), c.rearBrake, 1e-4f) << c.name;
        }
        EXPECT_FLOAT_EQ(car->GetSteering(), Steer(0)) << c.name;
        EXPECT_FLOAT_EQ(car->GetSteerCubed(), c.s * c.s * c.s) << c.name;
    }
}

// Type 1 chassis forces: down force 10 x mass, and drag -dragCoef k velocity, where k rises to 3 towards
// the top speed and is 8 whenever the car rolls backwards under reverse throttle.
TEST_F(PhysicsCarTest, CarDownForceAndDrag)
{
    struct Case
    {
        float v, t, k;
    };
    const Case cases[] = {{0, 1, 0}, {7.5f, 1, 1.5f}, {15, 1, 3}, {30, 1, 3},
                          {-1, -1, 8}, {-4, -1, 8}, {-12, -1, 8}, {-4, 1, 0.8f}};
    config.physicsType = 1;
    Make(kCarModel);
    for (const Case& c : cases)
    {
        DriveAt(c.v, 0.0f, c.t);
        const Vector3 f = car->GetChassis()->GetTotalForce();
        EXPECT_NEAR(f.y, -10.0f * config.mass, 1e-3f) << c.v;
        EXPECT_NEAR(f.z, -config.dragCoef * c.k * -c.v, 1e-3f) << c.v;
    }
}

TEST_F(PhysicsCarTest, OtherDriveTypesLeaveTheWheelsAlone)
{
    config.physicsType = 2;
    Make(kCarModel);
    DriveAt(0.0f, 1.0f, 1.0f);
    for (int w = 0; w < 4; ++w)
    {
        EXPECT_EQ(Engine(w), 0.0f);
        EXPECT_EQ(Steer(w), 0.0f);
    }
}

TEST_F(PhysicsCarTest, Launches)
{
    Make(kCarModel);
    // Forward launches: 16 along the heading and 6 up, on the level.
    for (float heading : {0.0f, MathPi / 2.0f, 2.0f})
    {
        car->SetTransform(At(0.0f, 50.0f, 0.0f, heading));
        car->LaunchForward();
        const Vector3 v = car->GetChassis()->GetLinearVelocity();
        const Vector3 forward = At(0, 0, 0, heading).GetColumn3(2) * -1.0f;
        EXPECT_NEAR(v.x, 16.0f * forward.x, 1e-4f) << heading;
        EXPECT_NEAR(v.z, 16.0f * forward.z, 1e-4f) << heading;
        EXPECT_NEAR(v.y, 6.0f, 1e-4f) << heading;
    }
    struct Case
    {
        Vector3 direction, velocity;
    };
    const Case cases[] = {
        {{1, 0, 0}, {25, 2, 0}},
        {{0, 3, 4}, {0, 25 * 0.68f, 20}},
        {{-2, 0, 0}, {-25, 2, 0}},
        {{0, 0, 0}, {-25, 2, 0}}, // no direction: the last velocity stays
    };
    for (const Case& c : cases)
    {
        car->LaunchTowards(c.direction.x, c.direction.y, c.direction.z);
        const Vector3 v = car->GetChassis()->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
    }
}

TEST_F(PhysicsCarTest, SetPoseTeleportsAndWheelsTouchOnceSettled)
{
    Make(kCarModel);
    car->GetChassis()->SetLinearVelocity(Vector3(5, 0, 0));
    const Quaternion turned(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f)); // 0.5 rad about Y
    const float y = terrain->GetHeight(3.0f, 4.0f) + 0.3f;
    car->SetPose(Vector3(3.0f, y, 4.0f), turned);
    EXPECT_NEAR(Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(Position().z, 4.0f, 1e-4f);
    EXPECT_NEAR(Heading(), 0.5f, 1e-4f);
    EXPECT_EQ(car->GetChassis()->GetLinearVelocity().Length(), 0.0f);
    for (int i = 0; i < 48; ++i)
        Step(0.0f, 0.0f);
    for (int w = 0; w < 4; ++w)
        EXPECT_TRUE(car->IsWheelInContact(w)) << w;
    for (int bad : {-1, 4, 1000})
        EXPECT_FALSE(car->IsWheelInContact(bad));
}

// The sample car at half steer and full throttle drives a full circle on the plateau; every step its front
// wheels carry -s^3 G of the speed it had when the input was applied.
TEST_F(PhysicsCarTest, SampleCarDrivesACircle)
{
    ASSERT_TRUE(config.LoadFromFile("data/configs/samples/car_sample.cfg"));
    ASSERT_EQ(config.physicsType, 1);
    Make(kCarModel, -30.0f, 0.0f, 0.0f);
    std::FILE* csv = OpenDriveTrace(root, "car_drive.csv", "step,speed,steering,expected,heading,x,y,z,wheels");
    ASSERT_NE(csv, nullptr);
    for (int i = 0; i < 48; ++i)
        Step(0.0f, 0.0f);
    const float s = 0.5f, t = 1.0f;
    float turned = 0.0f, previous = Heading(), fastest = 0.0f;
    int steps = 0;
    for (; steps < 2400 && std::fabs(turned) < 2.0f * MathPi; ++steps)
    {
        const float u = car->GetChassis()->GetLinearVelocity().Length();
        const float expected = -s * s * s * CarSteeringFactor(config, u, t);
        Step(s, t);
        ASSERT_NEAR(car->GetSteering(), expected, 1e-5f) << steps;
        turned += WrapAngle(Heading() - previous);
        previous = Heading();
        fastest = std::max(fastest, u);
        int wheels = 0;
        for (int w = 0; w < 4; ++w)
            wheels += car->IsWheelInContact(w);
        const Vector3 p = Position();
        std::fprintf(csv, "%d,%.4f,%.5f,%.5f,%.5f,%.3f,%.3f,%.3f,%d\n", steps, u, car->GetSteering(), expected,
                     Heading(), p.x, p.y, p.z, wheels);
    }
    std::fclose(csv);
    EXPECT_GE(std::fabs(turned), 2.0f * MathPi) << "after " << steps << " steps";
    EXPECT_GT(fastest, 3.0f);
    // Still on the plateau, upright.
    EXPECT_NEAR(Position().y, kPlateauHeight, 1.5f);
    Matrix m;
    EXPECT_GT(car->GetBodyTransform(m).GetColumn3(1).y, 0.9f);
}

// The sample truck (type 0) with full steer and no throttle turns where it stands.
TEST_F(PhysicsCarTest, SampleTruckTurnsInPlace)
{
    ASSERT_TRUE(config.LoadFromFile("data/configs/samples/truck_sample.cfg"));
    ASSERT_EQ(config.physicsType, 0);
    Make(kTruckModel, 20.0f, 10.0f, 0.0f);
    std::FILE* csv = OpenDriveTrace(root, "truck_drive.csv", "step,left,right,brake,heading,x,y,z");
    ASSERT_NE(csv, nullptr);
    for (int i = 0; i < 48; ++i)
        Step(0.0f, 0.0f);
    const Vector3 start = Position();
    float turned = 0.0f, previous = Heading();
    for (int i = 0; i < 240; ++i)
    {
        Step(1.0f, 0.0f);
        turned += WrapAngle(Heading() - previous);
        previous = Heading();
        const Vector3 p = Position();
        std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.5f,%.3f,%.3f,%.3f\n", i, Engine(car->GetLeftWheels()[0]),
                     Engine(car->GetRightWheels()[0]), Brake(0), Heading(), p.x, p.y, p.z);
    }
    std::fclose(csv);
    EXPECT_GT(std::fabs(turned), MathPi / 2.0f);
    const Vector3 moved = Position() - start;
    EXPECT_LT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 1.5f);
}

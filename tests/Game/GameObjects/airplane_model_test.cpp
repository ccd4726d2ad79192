// The airplane model's rules: the gun order and the weapon mounts, the rotor discs and propellers by speed,
// the control surfaces' deflection, and the parts built from the sample airplane.
#include "Game/GameObjects/AirplaneModel.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "support/Pi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Meshes standing alone (no model): their transform is their place in the model's frame.
struct LooseMeshes
{
    // Puts a mesh with an unrotated transform at the given place and keeps both it and its name.
    // The returned pointer stays valid only as long as this object lives.
    Mesh* Add(const char* name, const Vector3& at)
    {
        meshes.push_back(std::make_unique<Mesh>());
        Mesh* mesh = meshes.back().get();
        // The mesh points at the characters of the name rather than holding them. Each string has
        // its own heap allocation, because a short string's characters can lie inside the string
        // object and would move when the vector grows.
        names.push_back(std::make_unique<std::string>(name));
        mesh->name = names.back()->data();
        mesh->transform = Matrix();
        mesh->transform.SetTranslation(at);
        mesh->localTransform = mesh->transform;
        return mesh;
    }
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<std::string>> names;
};

// Adds a part of the given type whose four mesh arguments are all the same mesh, so its place does
// not depend on which one is used.
AirplanePart* AddPart(AirplaneModel& model, Mesh* mesh, int type)
{
    auto* part = new AirplanePart(mesh, mesh, mesh, mesh);
    part->type = type;
    // Rest and local start out equal, so any turn read from local after a pose comes from the
    // deflection alone.
    part->rest = part->local = mesh->transform;
    model.parts.Add(part);
    return part;
}
} // namespace

TEST(AirplaneModelRules, RightGunsEndInAscendingXAndTheMountsTakePartsFiveTwoFourOneThreeZero)
{
    // Declared before the parts so that it is destroyed after them, as they point at its meshes.
    LooseMeshes meshes;
    std::vector<std::unique_ptr<ModelPart>> owned;
    Array<ModelPart*> right;
    // Given neither in ascending nor in descending order, so leaving or merely reversing the list
    // would fail.
    for (float x : {2.0f, 1.0f, 3.0f})
    {
        owned.push_back(std::make_unique<ModelPart>(meshes.Add("gun", Vector3(x, 0.0f, 0.0f)), nullptr, nullptr, nullptr));
        right.Add(owned.back().get());
    }
    AirplaneModel::SortGuns(right);
    ASSERT_EQ(right.Length(), 3);
    EXPECT_FLOAT_EQ(AirplaneModel::GunX(right[0]), 1.0f);
    EXPECT_FLOAT_EQ(AirplaneModel::GunX(right[1]), 2.0f);
    EXPECT_FLOAT_EQ(AirplaneModel::GunX(right[2]), 3.0f);

    const int expected[6] = {5, 2, 4, 1, 3, 0};
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ(AirplaneModel::GunPartIndex(m), expected[m]) << m;
    // Weapons on a top bound bar spread at -1/3, 0 and 1/3 of it (odd indices the other way).
    EXPECT_FLOAT_EQ(AirplaneModel::BoundBarShare(0), -1.0f / 3.0f);
    EXPECT_FLOAT_EQ(AirplaneModel::BoundBarShare(2), 0.0f);
    EXPECT_FLOAT_EQ(AirplaneModel::BoundBarShare(4), 1.0f / 3.0f);
    // Indices 0 and 1 mirror each other, as do 4 and 5: the size of the share goes by index / 2
    // and its sign flips for odd ones.
    EXPECT_FLOAT_EQ(AirplaneModel::BoundBarShare(1), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(AirplaneModel::BoundBarShare(5), -1.0f / 3.0f);
}

TEST(AirplaneModelRules, MountsComeFromGunsThenTopBoundsThenTheOrigin)
{
    LooseMeshes meshes;
    AirplaneModel model;
    Vector3 point, direction;
    // With neither guns nor bounds the mount falls back to the origin, pointing along -z.
    model.GetMount(0, point, direction);
    EXPECT_EQ(point, Vector3());
    EXPECT_EQ(direction, Vector3(0.0f, 0.0f, -1.0f));

    AirplanePart* bar = AddPart(model, meshes.Add("bound", Vector3(0.0f, 1.0f, -2.0f)), AIRPLANE_PART_NONE);
    model.topBounds.Add(bar);
    model.GetMount(0, point, direction);
    EXPECT_NEAR(point.x, -1.0f / 3.0f, 1e-6f) << "along the bar's first axis";
    EXPECT_FLOAT_EQ(point.z, -2.0f);
    EXPECT_EQ(direction, Vector3(0.0f, 0.0f, -1.0f));
    // The previous call left the point on the bar, so this also shows that the fallback overwrites
    // it.
    model.GetMount(1, point, direction);
    EXPECT_EQ(point, Vector3()) << "no second bar: the origin";

    // Gun i stands at x = i, so the x of a mount tells which part it took. The bar is still in the
    // model, which shows that guns come before bounds.
    for (int i = 0; i < 6; ++i)
        model.gunParts.Add(AddPart(model, meshes.Add("gun", Vector3(float(i), 0.0f, 0.0f)), AIRPLANE_PART_NONE));
    const int expected[6] = {5, 2, 4, 1, 3, 0};
    for (int m = 0; m < 6; ++m)
    {
        model.GetMount(m, point, direction);
        EXPECT_FLOAT_EQ(point.x, float(expected[m])) << m;
    }
    // Wrapped round the six guns, 12 would be mount 0 and give x = 5, so the origin shows that
    // indices do not wrap.
    model.GetMount(12, point, direction);
    EXPECT_EQ(point, Vector3()) << "an index past the guns mounts at the origin";
    model.GetMount(-1, point, direction);
    EXPECT_EQ(point, Vector3());
}

TEST(AirplaneModelRules, RotorDiscsTurnFromASpeedOfTenAndTheSurfacesDeflect)
{
    LooseMeshes meshes;
    AirplaneModel model;
    AirplanePart* rotor = AddPart(model, meshes.Add("rotor", Vector3(0.0f, 0.0f, -3.0f)), AIRPLANE_PART_ROTOR_DISC);
    AirplanePart* propeller = AddPart(model, meshes.Add("propeller", Vector3(0.0f, 0.0f, -3.0f)), AIRPLANE_PART_PROPELLER);
    AirplanePart* aileron = AddPart(model, meshes.Add("aileron", Vector3(2.0f, 0.0f, 0.0f)), AIRPLANE_PART_AILERON);
    AirplanePart* rudder = AddPart(model, meshes.Add("rudder", Vector3(0.0f, 1.0f, 3.0f)), AIRPLANE_PART_RUDDER);
    AirplanePart* brake = AddPart(model, meshes.Add("brake", Vector3(0.0f, 0.0f, 1.0f)), AIRPLANE_PART_BRAKE);
    AirplanePart* elevator = AddPart(model, meshes.Add("elevate", Vector3(0.0f, 0.0f, 3.0f)), AIRPLANE_PART_ELEVATOR);
    for (ModelPart* part : model.parts)
        part->currentMesh = part->highMesh;

    struct Case
    {
        float speed;
        bool discs;
    };
    // 9.9 and 10 lie on either side of the switch, with 10 itself already showing the disc. 4.9
    // must stay last, since the speed check after the loop reads the state it leaves.
    for (const Case c : {Case{9.9f, false}, Case{10.0f, true}, Case{4.9f, false}})
    {
        model.SetFlightState(c.speed, Vector3(), 0.0f);
        model.UpdatePose(Matrix(), 3.0f);
        EXPECT_EQ(rotor->visible, c.discs) << c.speed;
        EXPECT_EQ(propeller->visible, !c.discs) << c.speed;
    }
    EXPECT_FLOAT_EQ(model.GetSpeed(), 0.0f) << "below 5 the speed counts as 0";

    // Each surface about its axis by its control; the brake only for a negative throttle, at most pi/4.
    auto angleAbout = [](const ModelPart* part, int axis) {
        // A turn about x leaves its sine in m[6] and cosine in m[5], one about y in m[8] and
        // m[10]. An axis other than 0 is read as y.
        const Matrix& m = part->local;
        // The rotated column of the axis that follows the turn.
        return axis == 0 ? std::atan2(m.m[6], m.m[5]) : std::atan2(m.m[8], m.m[10]);
    };
    // The elevator's 0.5 gives 0.5 * 0.666 = 0.333, the rudder's -1 gives -0.4 and the aileron's 1
    // gives -0.666. The tolerance of 1e-4 is tight enough to tell 0.666 from 2/3.
    model.SetFlightState(50.0f, Vector3(0.5f, -1.0f, 1.0f), -1.0f);
    model.UpdatePose(Matrix(), 0.0f);
    EXPECT_NEAR(angleAbout(aileron, 0), -0.666f, 1e-4f);
    EXPECT_NEAR(angleAbout(elevator, 0), 0.333f, 1e-4f);
    EXPECT_NEAR(angleAbout(rudder, 1), -0.4f, 1e-4f);
    EXPECT_NEAR(angleAbout(brake, 0), kPi / 4.0f, 1e-4f);
    // Turning about the model's origin instead of the part's own would swing this place away from
    // z = 3.
    EXPECT_EQ(elevator->local.GetTranslation(), Vector3(0.0f, 0.0f, 3.0f)) << "turned in place";
    // The brake was left open at pi/4 by the pose before, so the first pass also shows that it
    // closes again.
    for (float throttle : {0.0f, 0.5f, 1.0f})
    {
        model.SetFlightState(50.0f, Vector3(), throttle);
        model.UpdatePose(Matrix(), 0.0f);
        EXPECT_NEAR(angleAbout(brake, 0), 0.0f, 1e-6f) << throttle;
    }
    // Half the negative throttle gives half the angle, so the brake opens in proportion rather
    // than all at once.
    model.SetFlightState(50.0f, Vector3(), -0.5f);
    model.UpdatePose(Matrix(), 0.0f);
    EXPECT_NEAR(angleAbout(brake, 0), kPi / 8.0f, 1e-4f);
}

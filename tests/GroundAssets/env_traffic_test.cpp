// The environment's traffic on the generated vehicle models (KORVANE_BUILD_DIR): vehicles per path, their
// spread along it, the kinds without models, the per-type cap, where the vehicles move to and which of them
// a view writes as near or far records.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
class EnvTraffic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR not set";
        SetAssertAnswerOverride(&ContinueQuietly);
        ResetEnvDistanceCaps(); // near cap 100, far cap 2000
    }
    void TearDown() override
    {
        env.reset();
        defs.reset();
        SetAssertAnswerOverride(nullptr);
    }
    // A traffic path through the points (open unless loop), "avg_distance" spacing.
    TrafficPathDef* Path(int type, float spacing, float speed, std::initializer_list<Vector3> at, bool loop = false)
    {
        auto* path = new TrafficPathDef();
        path->type = type;
        path->avgDistance = spacing;
        path->maxSpeed = speed;
        path->loop = loop;
        for (const Vector3& p : at)
        {
            auto* point = new MapPointDef();
            point->floating = true;
            point->SetPosition(p);
            defs->AddDef(point);
            path->AddPoint(point);
        }
        defs->AddDef(path);
        return path;
    }
    int Vehicles(int kind) const
    {
        int n = 0;
        for (const TrafficType* type : env->trafficKinds[kind].types)
            n += type->positions.Length();
        return n;
    }

    std::unique_ptr<MapEditor> defs = std::make_unique<MapEditor>();
    std::unique_ptr<EnvObjects> env = std::make_unique<EnvObjects>();
};

// A camera at the origin looking down -z (near plane 1, far 5000).
Frustum ViewDownMinusZ()
{
    Frustum frustum;
    frustum.Update(Matrix::MakePerspective(1.0f, 1.0f, 1.0f, 5000.0f), Matrix::Identity);
    return frustum;
}
} // namespace

TEST_F(EnvTraffic, APathOfLength1000WithSpacing400Gets3Vehicles)
{
    // An open path's length runs back from its last point to its first: 500 out, 500 back.
    TrafficPathDef* path = Path(TrafficPathDef::TRAFFIC_ROAD, 400.0f, 125.0f, {{0, 5, 0}, {500, 5, 0}});
    env->InitTrafficFrom(defs.get());
    ASSERT_NEAR(path->GetPathLength(), 1000.0f, 0.5f);
    ASSERT_EQ(env->trafficKinds[1].paths.Length(), 1);
    EXPECT_EQ(env->trafficKinds[1].paths[0].vehicleCount, 3);
    EXPECT_EQ(Vehicles(1), 3);
    EXPECT_EQ(env->trafficKinds[1].types.Length(), 2) << "traffic_ground0 and traffic_ground1";
    for (const TrafficType* type : env->trafficKinds[1].types)
        EXPECT_NE(type->model, nullptr) << "no type is made without a model";
}

TEST_F(EnvTraffic, VehiclesSpreadOnePerEqualStretchOfTheirPath)
{
    Path(TrafficPathDef::TRAFFIC_ROAD, 100.0f, 125.0f, {{0, 5, 0}, {500, 5, 0}});
    Path(TrafficPathDef::TRAFFIC_ROAD, 250.0f, 125.0f, {{0, 5, 100}, {500, 5, 100}});
    env->InitTrafficFrom(defs.get());
    std::vector<float> byPath[2];
    for (const TrafficType* type : env->trafficKinds[1].types)
        for (int v = 0; v < type->positions.Length(); ++v)
        {
            ASSERT_LT(type->pathIndices[v], 2);
            byPath[type->pathIndices[v]].push_back(type->positions[v]);
        }
    const size_t expected[2] = {10, 4};
    for (int p = 0; p < 2; ++p)
    {
        ASSERT_EQ(byPath[p].size(), expected[p]);
        std::sort(byPath[p].begin(), byPath[p].end());
        const float n = float(expected[p]);
        for (size_t k = 0; k < byPath[p].size(); ++k)
        {
            EXPECT_GE(byPath[p][k], float(k) / n) << p << " " << k;
            EXPECT_LT(byPath[p][k], float(k + 1) / n) << p << " " << k;
        }
    }
}

TEST_F(EnvTraffic, AKindWithPathsButNoModelFilesGetsNoTraffic)
{
    env->trafficFolderName = "no_such_folder";
    Path(TrafficPathDef::TRAFFIC_AIR, 100.0f, 125.0f, {{0, 50, 0}, {500, 50, 0}});
    env->InitTrafficFrom(defs.get());
    EXPECT_TRUE(env->trafficKinds[0].paths.IsEmpty());
    EXPECT_TRUE(env->trafficKinds[0].types.IsEmpty());
    EXPECT_TRUE(env->trafficRecords.empty()) << "nothing is added to the buffer";
    env->UpdateTraffic(1.0f, ViewDownMinusZ());
    EXPECT_EQ(env->GetTrafficVehiclesWritten(), 0);
}

TEST_F(EnvTraffic, EveryTypeKeepsItsVehiclesWithinItsBlockOfRecords)
{
    // 100,000 / 1 would be 100,000 vehicles over two types; each type's block holds 512 near and 512 far.
    Path(TrafficPathDef::TRAFFIC_ROAD, 1.0f, 125.0f, {{0, 5, 0}, {50000, 5, 0}});
    env->InitTrafficFrom(defs.get());
    ASSERT_FALSE(env->trafficKinds[1].types.IsEmpty());
    for (const TrafficType* type : env->trafficKinds[1].types)
    {
        EXPECT_LE(type->positions.Length(), kTrafficMaxVehiclesPerType);
        EXPECT_EQ(type->positions.Length(), type->pathIndices.Length());
    }
    EXPECT_EQ(env->trafficRecords.size(),
              size_t(env->trafficKinds[1].types.Length()) * size_t(kTrafficTypeRecords));
    // Every vehicle in view: the records stay in the buffer and each type's far block follows its near one.
    env->UpdateTraffic(0.0f, ViewDownMinusZ());
    uint32_t end = 0;
    for (const TrafficType* type : env->trafficKinds[1].types)
    {
        EXPECT_EQ(type->nearOffset, end);
        EXPECT_EQ(type->farOffset, type->nearOffset + 60u * uint32_t(type->positions.Length()));
        end = type->farOffset + 60u * uint32_t(type->farCount);
        EXPECT_LE(end, uint32_t(env->trafficRecords.size() * 60));
    }
}

TEST_F(EnvTraffic, VehiclesMoveAtTheirPathsSpeedAndAViewSortsThemNearAndFar)
{
    // One vehicle on a path straight down the view: from depth 10 (near) out to 1010 and back.
    Path(TrafficPathDef::TRAFFIC_ROAD, 5000.0f, 100.0f, {{0, 0, -11}, {0, 0, -1011}});
    env->InitTrafficFrom(defs.get());
    ASSERT_EQ(Vehicles(1), 1);
    for (TrafficType* type : env->trafficKinds[1].types)
        for (float& position : type->positions)
            position = 0.0f; // at the path's first point at time 0
    const Frustum view = ViewDownMinusZ();
    const struct
    {
        float time;     // seconds: 100 units a second along the path
        int near, far;  // records written
        float z;        // the vehicle's place
    } cases[] = {
        {0.0f, 1, 0, -11.0f},   // depth 10: below the near cap of 100
        {2.0f, 0, 1, -211.0f},  // depth 210: between the caps
        {5.0f, 0, 1, -511.0f},
        {20.0f, 1, 0, -11.0f},  // 2000 units: once round (1000 out, 1000 back)
    };
    for (const auto& c : cases)
    {
        env->UpdateTraffic(c.time, view);
        int nearCount = 0, farCount = 0;
        const InstancePosRot* record = nullptr;
        for (const TrafficType* type : env->trafficKinds[1].types)
        {
            nearCount += type->nearCount;
            farCount += type->farCount;
            if (type->nearCount)
                record = &env->trafficRecords[type->nearOffset / 60];
            if (type->farCount)
                record = &env->trafficRecords[type->farOffset / 60];
        }
        EXPECT_EQ(nearCount, c.near) << c.time;
        EXPECT_EQ(farCount, c.far) << c.time;
        ASSERT_NE(record, nullptr) << c.time;
        EXPECT_NEAR(record->position.z, c.z, 1.0f) << c.time;
    }
    // Turned round, the view sees nothing: no record at all.
    Frustum behind;
    behind.Update(Matrix::MakePerspective(1.0f, 1.0f, 1.0f, 5000.0f), Matrix::MakeRotationY(3.14159265f));
    env->UpdateTraffic(0.0f, behind);
    EXPECT_EQ(env->GetTrafficVehiclesWritten(), 0);
}

TEST_F(EnvTraffic, TrafficIsBuiltOncePerManagerAndOnlyForTheHangar)
{
    Path(TrafficPathDef::TRAFFIC_ROAD, 400.0f, 125.0f, {{0, 5, 0}, {500, 5, 0}});
    // No game mode (not the hangar): a build makes no traffic.
    env->Build();
    EXPECT_TRUE(env->trafficKinds[1].paths.IsEmpty());
    env->InitTrafficFrom(defs.get());
    EXPECT_EQ(Vehicles(1), 3);
    // A second build of the same manager keeps the first traffic.
    Path(TrafficPathDef::TRAFFIC_ROAD, 100.0f, 125.0f, {{0, 5, 50}, {500, 5, 50}});
    env->InitTrafficFrom(defs.get());
    EXPECT_EQ(Vehicles(1), 3);
    env->ClearTraffic();
    EXPECT_TRUE(env->trafficKinds[1].types.IsEmpty());
    EXPECT_TRUE(env->trafficKinds[1].paths.IsEmpty());
}

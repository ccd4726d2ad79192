// Lights and the visibility query of the light manager (no GPU: the deferred tier is set by hand and no
// instance buffer exists, so only the visible list is built).
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/math/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

class LightManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTier = g_GraphicsInfo.qualityTier;
        g_GraphicsInfo.qualityTier = -2;
        manager = std::make_unique<LightManager>();
        // A camera at the origin looking down -z, 1 radian vertical field of view, square screen.
        view = LightView::FromMatrices(Matrix::Identity, Matrix::MakePerspective(1.0f, 1.0f, 1.5f, 4500.0f), 1.0f, 1.0f);
    }
    void TearDown() override
    {
        lights.clear();
        manager.reset();
        g_GraphicsInfo.qualityTier = savedTier;
    }
    Light* AddAt(const Vector3& p, float radius)
    {
        lights.push_back(std::make_unique<Light>());
        Light* l = lights.back().get();
        l->Init(0);
        l->SetRadiusAndPosition(radius, p);
        manager->AddLight(l);
        return l;
    }
    bool Listed(const Light* l) const
    {
        for (int i = 0; i < manager->GetVisibleCount(); ++i)
            if (manager->GetVisible(i) == l)
                return true;
        return false;
    }

    int32_t savedTier = 0;
    std::unique_ptr<LightManager> manager;
    std::vector<std::unique_ptr<Light>> lights;
    LightView view;
};

TEST_F(LightManagerTest, VisibilityByDistanceAndFrustum)
{
    struct Case
    {
        Vector3 position;
        float radius;
        bool listed;
    } cases[] = {
        {{0, 0, -100}, 5, true},     // ahead
        {{0, 0, -3000}, 5, false},   // beyond the last slice (2250)
        {{0, 0, 100}, 5, false},     // behind the camera
        {{400, 0, -100}, 5, false},  // far to the side: outside the frustum planes
        {{0, 500, -100}, 5, false},  // far above: the ground-plane tree passes it, the top plane does not
        {{0, 0, -2240}, 20, true},   // inside the last slice
        {{0, 0, -4}, 1, true},       // its box spans the slices [2, 4] and [4, 8]: listed once
    };
    std::vector<Light*> added;
    for (const Case& c : cases)
        added.push_back(AddAt(c.position, c.radius));
    manager->CollectVisibleLights(view);
    int expected = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(Listed(added[i]), cases[i].listed) << i;
        expected += cases[i].listed;
    }
    EXPECT_EQ(manager->GetVisibleCount(), expected);
    std::set<Light*> unique;
    for (int i = 0; i < manager->GetVisibleCount(); ++i)
        unique.insert(manager->GetVisible(i));
    EXPECT_EQ(int(unique.size()), expected);
}

TEST_F(LightManagerTest, ListStopsAt256)
{
    for (int i = 0; i < 300; ++i)
        AddAt(Vector3(float(i % 10) - 5.0f, 0.0f, -20.0f - float(i / 10) * 5.0f), 1.0f);
    EXPECT_EQ(manager->CollectVisibleLights(view), LightManager::kMaxVisible);
    std::set<Light*> unique;
    for (int i = 0; i < manager->GetVisibleCount(); ++i)
        unique.insert(manager->GetVisible(i));
    EXPECT_EQ(unique.size(), 256u);
}

TEST_F(LightManagerTest, MovesRemovalAndDestruction)
{
    Light* l = AddAt(Vector3(0, 0, 3000), 2);
    EXPECT_EQ(manager->AddLight(l), 0); // already in: first proxy kept
    manager->CollectVisibleLights(view);
    EXPECT_FALSE(Listed(l));
    l->SetPosition(Vector3(0, 0, -50)); // the tree follows the move
    manager->CollectVisibleLights(view);
    EXPECT_TRUE(Listed(l));
    manager->RemoveLight(l);
    EXPECT_EQ(l->proxyId, -1);
    EXPECT_EQ(l->manager, nullptr);
    EXPECT_EQ(manager->GetVisibleCount(), 0); // no stale entry until the next collection
    manager->RemoveLight(l);                  // not in a manager: nothing
    manager->AddLight(l);
    manager->CollectVisibleLights(view);
    ASSERT_TRUE(Listed(l));
    lights.clear(); // a destroyed light leaves its manager and its visible list
    EXPECT_EQ(manager->GetVisibleCount(), 0);
    manager->CollectVisibleLights(view);
    EXPECT_EQ(manager->GetVisibleCount(), 0);
}

TEST_F(LightManagerTest, ForwardTiersCollectNothing)
{
    AddAt(Vector3(0, 0, -50), 5);
    g_GraphicsInfo.qualityTier = 0;
    EXPECT_EQ(manager->CollectVisibleLights(view), 0);
    EXPECT_EQ(manager->GetVisibleCount(), 0);
}

TEST(Light, RadiusAndSpotSetters)
{
    Light l;
    l.Init(3);
    EXPECT_EQ(l.kind, 3);
    l.SetRadius(0.0f);
    EXPECT_FLOAT_EQ(l.radius, 0.001f);
    EXPECT_FLOAT_EQ(l.inverseRadiusSquared, 1.0f / (0.001f * 0.001f));
    l.SetRadius(4.0f);
    EXPECT_FLOAT_EQ(l.radiusSquared, 16.0f);
    EXPECT_FLOAT_EQ(l.inverseRadiusSquared, 1.0f / 16.0f);

    struct Case
    {
        float angle, scale, bias;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {MathPi, 0.0f, 1.0f}, {4.0f, 0.0f, 1.0f}, {MathHalfPi, -1.0f, 0.0f},
                 {MathPi / 3.0f, -1.0f / 1.5f, 0.5f * -1.0f / 1.5f}};
    l.SetDirection(Vector3(0, -1, 0));
    for (const Case& c : cases)
    {
        l.SetSpotAngle(c.angle);
        EXPECT_NEAR(l.coneScale, c.scale, 1e-6f) << c.angle;
        EXPECT_NEAR(l.coneBias, c.bias, 1e-6f) << c.angle;
        EXPECT_NEAR(l.scaledConeDirection.y, -c.scale, 1e-6f) << c.angle;
    }
    l.SetDirectionAndAngle(Vector3(1, 0, 0), MathHalfPi);
    EXPECT_NEAR(l.scaledConeDirection.x, -1.0f, 1e-6f);
}

// Instances added to a props layer by model name: the kind is found by its model file (the last match tried
// first), the instance gets destroy kind 0 and its transform; an unknown model adds nothing.
#include "SDK/GroundAssets/EnvPropsLayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
EnvLODModelProperties* AddKind(EnvPropsLayer& layer, const char* file)
{
    auto* kind = new EnvLODModelProperties();
    kind->fileName = file;
    kind->index = layer.kinds.Length();
    layer.kinds.Add(kind);
    return kind;
}
} // namespace

TEST(EnvPropsAddInstanceTest, AddsByModelNameWithDestroyKindZero)
{
    EnvPropsLayer layer;
    EnvLODModelProperties* wall = AddKind(layer, "data/models/wall.POD");
    EnvLODModelProperties* car = AddKind(layer, "data/models/car.POD");
    struct Case
    {
        const char* model;
        EnvLODModelProperties* kind;
    } cases[] = {{"data/models/car.POD", car}, {"data/models/car.POD", car}, {"data/models/wall.POD", wall},
                 {"data/models/tree.POD", nullptr}, {"data/models/CAR.POD", nullptr}, {nullptr, nullptr}};
    int added = 0;
    for (const Case& c : cases)
    {
        EnvObjectDef* instance = layer.AddInstance(c.model, 1.0f, 2.0f, 3.0f, 0.0f, 1.5707964f, 0.0f);
        ASSERT_EQ(instance != nullptr, c.kind != nullptr) << (c.model ? c.model : "(null)");
        if (!instance)
            continue;
        ++added;
        EXPECT_EQ(instance->kind, c.kind);
        EXPECT_EQ(instance->destroyKind, 0);
        EXPECT_EQ(instance->layer, &layer);
        EXPECT_FLOAT_EQ(instance->transform.GetTranslation().x, 1.0f);
        EXPECT_FLOAT_EQ(instance->transform.GetTranslation().z, 3.0f);
    }
    EXPECT_EQ(layer.instances.Length(), added);
    EXPECT_EQ(car->instanceCount, 2);
    EXPECT_EQ(wall->instanceCount, 1);
    // A cleared layer forgets the cached kind.
    layer.Clear();
    EXPECT_EQ(layer.AddInstance("data/models/car.POD", 0, 0, 0, 0, 0, 0), nullptr);
}

// An added instance turns about z, then x, then y, each turn rotating two rows of its matrix: where the local
// axes land for single turns and for a pair whose order shows.
TEST(EnvPropsAddInstanceTest, AddedInstancesTurnAboutZThenXThenY)
{
    EnvPropsLayer layer;
    AddKind(layer, "data/models/wall.POD");
    constexpr float q = 1.5707964f;
    struct Case
    {
        const char* what;
        float ax, ay, az;
        Vector3 x, y, z; // where the local axes land
    } cases[] = {
        {"none", 0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"a quarter about z", 0, 0, q, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"a quarter about x", q, 0, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"a quarter about y", 0, q, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"z, then x", q, 0, q, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        EnvObjectDef* instance = layer.AddInstance("data/models/wall.POD", 5, 6, 7, c.ax, c.ay, c.az);
        ASSERT_NE(instance, nullptr);
        const Matrix& t = instance->transform;
        const Vector3 axes[3] = {c.x, c.y, c.z};
        for (int a = 0; a < 3; ++a)
        {
            const Vector3 p = t.TransformPoint(Vector3(a == 0, a == 1, a == 2)) - Vector3(5, 6, 7);
            EXPECT_NEAR(p.x, axes[a].x, 1e-5f) << c.what << " axis " << a;
            EXPECT_NEAR(p.y, axes[a].y, 1e-5f) << c.what << " axis " << a;
            EXPECT_NEAR(p.z, axes[a].z, 1e-5f) << c.what << " axis " << a;
        }
    }
}

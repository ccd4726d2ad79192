/*
 * Supplies a fixture that loads sample models by relative path, plus free helpers that look up
 * parts by name and compare vectors or matrices within an absolute tolerance. Models are reset
 * both before and after each test, so none carries over to the next.
 */
#pragma once
// Game-object model tests read the generated sample models from the generated pak alone: the data root is
// an empty folder holding only a copy of paks/base.pak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "support/ScopedDataFolders.h"

class GameObjectModelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once, and googletest still calls TearDown.
        if (!folders.UseGeneratedPakAlone())
            GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated pak is needed";
        ResetModels();
        SetModelLoadScale(1.0f);
    }
    void TearDown() override { ResetModels(); }

    Model* Sample(const char* rel)
    {
        // A failed load is recorded without stopping the test, so callers can still receive null.
        Model* m = LoadModel(rel);
        EXPECT_NE(m, nullptr) << rel;
        return m;
    }

    // Destroyed with the fixture, after TearDown has reset the models.
    ScopedDataFolders folders;
};

inline const char* GomMeshNameOf(const Mesh* mesh)
{
    return mesh && mesh->name ? mesh->name : "";
}

inline ModelPart* GomPartNamed(GameObjectModel& g, const char* name)
{
    // When several parts share the name, the first one collected is returned; no match gives null.
    Array<ModelPart*> found = g.CollectPartsByName(name);
    return found.Length() > 0 ? found[0] : nullptr;
}

inline void GomExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void GomExpectNear(const Matrix& a, const Matrix& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

#pragma once
// The generated sample match read from the build folder, its terrain shown by a scene (the definitions ask
// it for ground heights) and standing in the current mode's physics world. Objects spawned with Spawn join
// the world; the definitions forget them before the document goes.
#include "GameObjects/CurrentModeFixture.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GeneratedMaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class SampleMatchWorldTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        document = std::make_unique<MapDocument>();
        ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", *document));
        terrain.reset(BuildSampleMatchTerrain());
        ASSERT_NE(terrain, nullptr);
        scene = std::make_unique<Scene>();
        scene->world.terrain = terrain.get();
        mode->CreatePhysicsWorld(terrain.get());
        ASSERT_NE(mode->GetTerrainBody(), nullptr);
        FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        if (document && document->definitions)
            for (ObjectDef* def : document->definitions->GetObjectDefs())
                def->ForgetObject();
        objects.clear();
        mode->SetMapEditor(nullptr);
        scene.reset();
        CurrentModeTest::TearDown();
        document.reset();
        terrain.reset();
        ResetModels();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    ObjectDef* Def(const char* name) const { return document->definitions->FindObjectDef(name); }
    // Spawned and in the physics world; owned by the fixture.
    GameObject* Spawn(ObjectDef* def)
    {
        if (!def)
            return nullptr;
        objects.emplace_back(def->SpawnObject());
        if (objects.back())
            objects.back()->AddToPhysicsWorld(mode->GetPhysicsWorld());
        return objects.back().get();
    }

    std::unique_ptr<MapDocument> document;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<GameObject>> objects;
};

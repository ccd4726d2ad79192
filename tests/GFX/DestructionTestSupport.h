#pragma once
// Helpers of the destruction tests: a physics world the effects act in, props placed from code-built
// models registered in the model cache under their file names, and clean-up of every global list.
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/EffectWorld.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DestructionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEffectPhysicsWorld(world.get());
        SetEffectTerrain(nullptr);
        ResetEnvDistanceCaps();
        SeedGlobalRandom(1234);
        FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        ClearBooleanDamages();
        ClearObjectGibs();
        DeleteAllEffects();
        props.clear();
        bodies.clear();
        world.reset();
        shapes.clear();
        SetEffectPhysicsWorld(nullptr);
        SetEffectTerrain(nullptr);
        SetEffectGroundOverride(nullptr);
        ResetModels();
        PCfgMgr::Reset();
    }

    // A model built from the shapes and registered in the cache under the file name.
    static Model* Register(const char* fileName, const std::vector<ShapeMesh>& meshes)
    {
        Model* model = CreateModelFromShapes(meshes);
        model->SetFileName(fileName);
        return model;
    }

    // A prop of the model file at the position, with a static box body of the half extents in the world.
    EnvObject* Prop(const char* modelFile, const Vector3& at, const Vector3& half, float heightOffset = 0.0f)
    {
        auto object = std::make_unique<EnvObject>();
        auto model = std::make_unique<EnvModelGeneric>();
        model->fileName = modelFile;
        model->model = LoadModel(modelFile);
        Matrix placement;
        placement.InitTranslationV(at);
        object->SetPlacement(placement);
        object->SetHeightOffset(heightOffset);
        object->SetModel(model.get());
        shapes.emplace_back(PhysicsShape::CreateBox(half));
        bodies.emplace_back(std::make_unique<PhysicsBody>(0.0f, placement, shapes.back().get(), 0x0200, 0x7fff, false));
        world->AddBody(bodies.back().get());
        object->SetPhysicsBody(bodies.back().get());
        models.push_back(std::move(model));
        props.push_back(std::move(object));
        return props.back().get();
    }

    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<std::unique_ptr<EnvModelGeneric>> models;
    std::vector<std::unique_ptr<EnvObject>> props;
};

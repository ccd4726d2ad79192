#pragma once
// A lit room for the scene's frame tests: built-in models (floor, boxes, cylinders, spheres, cones) drawn
// with the material programs and lit by four coloured point lights kept in the device's light manager,
// watched by a camera that orbits it slowly, on the plateau of the sample map hills_k8 beside two sample
// game-object models, a parts model and the skinned animal.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/math/Matrix.h"

#include <vector>

class GameObjectModel;
class GeoTerrain;
class Model;

// A slow orbit around the room's centre.
class LitRoomCamera : public GameCamera
{
public:
    LitRoomCamera();
    void UpdateOrientation() override;
    void ComputeModePosition(Vector3& out, int forMode) override;
    int SetMode(int newMode) override { return GameCamera::SetMode(newMode); }
    void RotateByPointer(int dx, int dy) override;

    Vector3 centre{0.0f, 2.0f, 0.0f};
    float orbitRadius = 24.0f;  // world units
    float orbitHeight = 9.0f;   // world units above the centre
    float orbitSpeed = 0.05f;   // rad/s
    float angle = 0.0f;         // radians
};

class LitRoomMode : public GameModeKelvo
{
public:
    static constexpr int kLightCount = 4;

    // Builds the models (needs a started device), the lights and the camera.
    LitRoomMode();
    ~LitRoomMode() override;

    // Layer 1: the hangar's opaque models; every layer: the sample object models' parts of that kind.
    void RenderObjects(int layer) override;
    void Update() override;
    bool IsRestricted() override { return false; }
    bool AllowsGameInputOffGameScreen() override { return true; }

    Light lights[kLightCount];
    Vector3 lightPositions[kLightCount];

private:
    struct Placed
    {
        Model* model;
        Matrix world;
    };
    std::vector<Placed> m_objects;
    struct PlacedObject
    {
        GameObjectModel* model;
        Matrix world;
        bool skinned;
    };
    std::vector<PlacedObject> m_sampleObjects;
    GeoTerrain* m_terrain = nullptr;
    float m_animalTime = 0.0f; // seconds into the animal's first clip
};

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/MathUtils.h"

#include <cmath>
#include <utility>

namespace lit_room_detail
{
// The sample map lies centred under the hangar with its plateau (20 units above the map's base) just
// below the floor's top at 0.
constexpr float kHangarTerrainSize = 1024.0f; // world units
constexpr float kHangarTerrainBase = -120.5f; // world units

inline GameObjectModel* SampleObject(const char* file)
{
    Model* model = LoadModel(file, true);
    if (!model)
        return nullptr;
    GameObjectModel* object = new GameObjectModel();
    object->Load(model);
    return object;
}

inline Model* Built(ShapeMesh shape)
{
    Model* m = CreateModelFromShapes({std::move(shape)});
    if (m)
        m->CreateBuffers();
    return m;
}
}

inline LitRoomCamera::LitRoomCamera()
{
    mode = CAMERA_MODE_DRIVING;
    floor = false;
    fov = SCENE_DEFAULT_FOV;
    transitionTime = transitionDuration;
}

inline void LitRoomCamera::ComputeModePosition(Vector3& out, int /*forMode*/)
{
    angle = std::fmod(angle + orbitSpeed * FrameTime, MathTwoPi);
    out = centre + Vector3(std::sin(angle) * orbitRadius, orbitHeight, std::cos(angle) * orbitRadius);
}

inline void LitRoomCamera::UpdateOrientation()
{
    // Looks at the centre from where the orbit will put the camera this step.
    Vector3 next = centre + Vector3(std::sin(angle) * orbitRadius, orbitHeight, std::cos(angle) * orbitRadius);
    Vector3 d = centre - next;
    d.Normalize();
    orientation = smoothFrom = Quaternion::FromDirection(d);
}

inline void LitRoomCamera::RotateByPointer(int dx, int /*dy*/)
{
    if (ScreenWidth <= 0)
        return;
    angle -= float(dx) / float(ScreenWidth) * MathTwoPi;
}

inline LitRoomMode::LitRoomMode()
{
    struct Piece
    {
        ShapeMesh shape;
        Vector3 at;
    };
    Piece pieces[] = {
        {MakeBoxShape("floor", 60.0f, 0.5f, 60.0f), {0.0f, -0.25f, 0.0f}},
        {MakeBoxShape("crate", 3.0f, 3.0f, 3.0f), {-6.0f, 1.5f, -2.0f}},
        {MakeBoxShape("crate", 2.0f, 4.0f, 2.0f), {7.0f, 2.0f, -6.0f}},
        {MakeCylinderShape("drum", 1.2f, 1.2f, 3.0f, 20), {4.0f, 0.0f, 5.0f}},
        {MakeCylinderShape("cone", 1.8f, 0.0f, 3.5f, 20), {-7.0f, 0.0f, 6.0f}},
        {MakeSphereShape("ball", 1.5f, 12, 16), {1.0f, 1.5f, 0.0f}},
        {MakeSphereShape("ball", 1.0f, 12, 16), {-2.0f, 1.0f, 8.0f}},
    };
    for (Piece& p : pieces)
        m_objects.push_back({lit_room_detail::Built(std::move(p.shape)), MakeTranslationMatrix(p.at)});

    // Four strong coloured point lights just above the floor, away from the models.
    const Vector3 positions[kLightCount] = {{-10, 0.8f, 6}, {10, 0.8f, 6}, {0, 0.8f, -12}, {-14, 0.8f, -8}};
    const Vector3 colors[kLightCount] = {{6, 1, 1}, {1, 6, 1}, {1, 1, 6}, {5, 5, 2}};
    Graphics* d = Graphics::GetInstance();
    for (int i = 0; i < kLightCount; ++i)
    {
        lightPositions[i] = positions[i];
        lights[i].Init(0);
        lights[i].color = colors[i];
        lights[i].SetRadiusAndPosition(3.5f, positions[i]);
        if (d)
            d->lightManager.AddLight(&lights[i]);
    }
    SetCamera(new LitRoomCamera());

    TerrainBuildParams terrain;
    terrain.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
    terrain.terrainSize = lit_room_detail::kHangarTerrainSize;
    terrain.position = Vector3(0.0f, lit_room_detail::kHangarTerrainBase, 0.0f);
    terrain.centred = true;
    terrain.qualityTier = g_GraphicsInfo.qualityTier;
    m_terrain = BuildTerrainFromHeightMap(terrain);
    if (m_terrain)
    {
        LoadTerrainTextures(m_terrain, "hills_k8");
        if (Scene* scene = GetScene())
            scene->world.terrain = m_terrain;
    }
    if (GameObjectModel* parts = lit_room_detail::SampleObject("data/models/objects/sample_parts.POD"))
        m_sampleObjects.push_back({parts, MakeTranslationMatrix(Vector3(-16.0f, 0.6f, -18.0f)), false});
    if (GameObjectModel* animal = lit_room_detail::SampleObject("data/models/anims/sample_animal.glm"))
        m_sampleObjects.push_back({animal, MakeTranslationMatrix(Vector3(16.0f, 0.0f, -16.0f)), true});
}

inline void LitRoomMode::Update()
{
    GameModeKelvo::Update();
    for (PlacedObject& o : m_sampleObjects)
    {
        if (!o.skinned || o.model->jointCount == 0)
            continue;
        o.model->AdvanceAnimationTime(FrameTime, 0, m_animalTime);
        o.model->PoseAnimation(m_animalTime, 0);
        o.model->UpdateSkeletonWorld();
    }
}

inline LitRoomMode::~LitRoomMode()
{
    if (Graphics* d = Graphics::GetInstance())
        for (Light& l : lights)
            d->lightManager.RemoveLight(&l);
    for (Placed& p : m_objects)
        delete p.model;
    // The sample models go with the mode: their GPU buffers belong to this device.
    for (PlacedObject& o : m_sampleObjects)
    {
        Model* model = o.model->model;
        delete o.model;
        delete model;
    }
    if (Scene* scene = GetScene(); scene && scene->world.terrain == m_terrain)
        scene->world.terrain = nullptr;
    delete m_terrain;
}

inline void LitRoomMode::RenderObjects(int layer)
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer || !d->renderer->currentSet)
        return;
    for (PlacedObject& o : m_sampleObjects)
    {
        if (o.skinned)
            o.model->RenderSkinned(o.world, layer);
        else
            o.model->Render(o.world, layer);
    }
    if (layer != 1)
        return;
    GraphicsExtensions* r = d->renderer;
    GpuProgram* program = r->currentSet->slots[PS_TEXTURED_MATERIAL];
    if (!program)
        return;
    d->SetPendingTexture(0, LoadTexture("data/white.tga", FilterState::Linear, WrapState::Clamp, false));
    for (const Placed& p : m_objects)
    {
        if (!p.model)
            continue;
        r->UseProgram(program);
        d->SetObjectMatrix(p.world, program);
        for (uint32_t i = 0; i < p.model->meshCount; ++i)
            p.model->meshes[i].BindAndDraw();
    }
}

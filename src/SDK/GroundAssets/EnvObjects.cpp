#include "SDK/GroundAssets/EnvObjects.h"

#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Frustum.h"

#include <algorithm>
#include <cstring>

#include <cmath>

namespace envobjects_detail
{
constexpr float kDefaultFar = 2000.0f; // world units
constexpr float kDefaultLod = 100.0f;  // world units
constexpr float kFarByDetail[5] = {3500.0f, 2500.0f, 2000.0f, 1500.0f, 1000.0f};
constexpr float kLodByDetail[5] = {350.0f, 250.0f, 200.0f, 150.0f, 100.0f};
float g_far = kDefaultFar;
float g_lod = kDefaultLod;
} // namespace envobjects_detail

float GetEnvFarDistance() { return envobjects_detail::g_far; }
float GetEnvLodDistance() { return envobjects_detail::g_lod; }

void SetEnvDistanceCaps(int detailLevel)
{
    const int i = (detailLevel < -2 ? -2 : (detailLevel > 2 ? 2 : detailLevel)) + 2;
    envobjects_detail::g_far = envobjects_detail::kFarByDetail[i];
    envobjects_detail::g_lod = envobjects_detail::kLodByDetail[i];
    EnvRememberDetailLevel(i - 2);
}

void ResetEnvDistanceCaps()
{
    envobjects_detail::g_far = envobjects_detail::kDefaultFar;
    envobjects_detail::g_lod = envobjects_detail::kDefaultLod;
}

namespace envobjects_detail
{
// Collision filter of standing props (the props and forest group).
constexpr uint16_t kPropGroup = kCollisionProps;
constexpr uint16_t kPropMask = kCollisionStaticSceneryMask;
} // namespace envobjects_detail

EnvObjects::~EnvObjects()
{
    // Bodies leave their world before their shapes go.
    for (PhysicsBody* body : bodies)
        delete body;
    bodies.Clear();
    for (PhysicsShape* shape : shapes)
        delete shape;
    shapes.Clear();
    for (EnvObject* object : objects)
        delete object;
    objects.Clear();
    for (EnvModelGeneric* model : models)
        delete model;
    models.Clear();
    commercialParts.Clear();
    // Loaded for this map only: the texture table is left as the map found it.
    for (Texture2D* texture : textures)
        delete texture;
    textures.Clear();
}

int EnvObjects::BuildFromProps(EnvPropsLayer* props)
{
    if (!props)
        return 0;
    int made = 0;
    for (EnvObjectDef* instance : props->instances)
    {
        EnvLODModelProperties* kind = instance ? instance->kind : nullptr;
        if (!kind || kind->fileName.empty())
            continue;
        EnvModelGeneric* model = nullptr;
        for (EnvModelGeneric* m : models)
            if (m->fileName == kind->fileName)
                model = m;
        if (!model)
        {
            model = LoadLodModel(kind);
            if (!model)
            {
                // A model none of whose meshes carries a tag still stands as a prop, without parts.
                Model* loaded = LoadModel(kind->fileName.c_str());
                if (!loaded)
                    continue;
                model = new EnvModelGeneric();
                model->model = loaded;
                model->fileName = kind->fileName;
                model->material = static_cast<int8_t>(kind->material);
                models.Add(model);
                kind->envModel = model;
            }
            else
                model->fileName = kind->fileName;
        }
        auto* object = new EnvObject();
        object->SetPlacement(instance->transform);
        object->SetModel(model);
        object->SetDestroyKind(instance->destroyKind == EnvObjectDestroyInherit ? kind->destroyKind
                                                                                : instance->destroyKind);
        Model* m = model->model;
        const Vector3 half = (m->boundsMax - m->boundsMin) * 0.5f;
        const Vector3 centre = (m->boundsMax + m->boundsMin) * 0.5f;
        if (half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)
            if (PhysicsShape* shape = PhysicsShape::CreateOffsetBox(half, centre))
            {
                auto* body = new PhysicsBody(0.0f, instance->transform, shape, envobjects_detail::kPropGroup,
                                             envobjects_detail::kPropMask, false);
                body->SetCollisionObject(object);
                object->SetPhysicsBody(body);
                shapes.Add(shape);
                bodies.Add(body);
            }
        instance->object = object;
        AddObject(object);
        RegisterInCell(object, CellIndexAt(object->GetPosition()));
        ++made;
    }
    EnvTakeLoadedTextures(textures);
    // The masks were only needed while the slots were built.
    AnimMaskTex::Clear();
    return made;
}

void EnvObjects::AddBodiesToWorld(PhysicsWorld* world)
{
    if (!world)
        return;
    for (EnvObject* object : objects)
        if (!object->IsRemoved() && object->GetPhysicsBody() && !object->GetPhysicsBody()->GetWorld())
            world->AddBody(object->GetPhysicsBody());
}

void EnvObjects::RemoveObject(EnvObject* object)
{
    if (!object)
        return;
    object->SetRemoved(true);
    if (PhysicsBody* body = object->GetPhysicsBody())
        if (PhysicsWorld* world = body->GetWorld())
            world->RemoveBody(body);
}

int EnvObjects::BreakObject(EnvObject* object)
{
    if (!object || object->IsRemoved())
        return 0;
    RemoveObject(object);
    Model* model = object->GetModel() ? object->GetModel()->model : nullptr;
    if (!model || !model->meshes)
        return 0;
    Texture2D* fallback = model->meshCount ? model->meshes[0].GetTexture() : nullptr;
    int made = 0;
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        const Mesh& mesh = model->meshes[i];
        if (!mesh.vertexCount || !mesh.indexCount || !mesh.name || !std::strstr(mesh.name, "oh"))
            continue;
        auto* visual = new GameObjectDeathVisualBF(mesh);
        visual->Launch(object->GetPlacement());
        Texture2D* texture = mesh.GetTexture();
        visual->SetTexture(texture ? texture : fallback);
        ++made;
    }
    return made;
}

namespace
{
// The prop's drawing placement, or false when it does not stand, has no model, or its model's bounding
// sphere (grown by the placement's largest axis scale) misses the frustum (when one is given).
bool EnvPropPlacement(EnvObject* object, const Frustum* frustum, Model*& model, Matrix& placement)
{
    model = object->IsRemoved() || !object->GetModel() ? nullptr : object->GetModel()->model;
    if (!model || !model->meshes)
        return false;
    placement = object->GetPlacement();
    placement.m[13] += object->GetHeightOffset();
    if (!frustum || !(model->boundsRadius > 0.0f))
        return true;
    float scale = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        scale = std::max(scale, placement.TransformDirection(Vector3(axis == 0, axis == 1, axis == 2)).Length());
    return frustum->IntersectsSphere(placement.TransformPoint(model->boundsCentre), model->boundsRadius * scale);
}
} // namespace

void EnvObjects::Render() { RenderVisible(nullptr); }

int EnvObjects::RenderVisible(const Frustum* frustum)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return 0;
    int drawn = 0;
    for (EnvObject* object : objects)
    {
        Model* model = nullptr;
        Matrix placement;
        if (!EnvPropPlacement(object, frustum, model, placement))
            continue;
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            if (mesh.hidden)
                continue;
            Matrix local;
            mesh.GetModelMatrix(local);
            device->BindTexture(mesh.GetTexture(), 0);
            mesh.RenderPass(Matrix::Multiply(placement, local), 0);
        }
        ++drawn;
    }
    return drawn;
}

int EnvObjects::RenderDepth(const Frustum& frustum)
{
    if (!Graphics::GetInstance())
        return 0;
    int drawn = 0;
    for (EnvObject* object : objects)
    {
        Model* model = nullptr;
        Matrix placement;
        if (!EnvPropPlacement(object, &frustum, model, placement))
            continue;
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            if (mesh.hidden)
                continue;
            Matrix local;
            mesh.GetModelMatrix(local);
            mesh.RenderFlat(Matrix::Multiply(placement, local));
        }
        ++drawn;
    }
    return drawn;
}

bool EnvObjects::SetGrid(float originX, float originZ, float cellSize, int count)
{
    if (count <= 0 || !(cellSize > 0.0f) || count > 4096)
        return false;
    gridOriginX = originX;
    gridOriginZ = originZ;
    gridCellSize = cellSize;
    gridCount = count;
    cells.assign(static_cast<size_t>(count) * static_cast<size_t>(count), Array<EnvObject*>());
    return true;
}

int EnvObjects::CellIndexAt(const Vector3& point) const
{
    if (gridCount <= 0)
        return -1;
    auto cell = [this](float v, float origin) {
        const float f = std::floor((v - origin) / gridCellSize);
        // Clamped to the last cell, not to the count: a point past the far edge belongs to the edge cell.
        if (!(f > 0.0f))
            return 0;
        return f >= float(gridCount - 1) ? gridCount - 1 : static_cast<int>(f);
    };
    return cell(point.z, gridOriginZ) * gridCount + cell(point.x, gridOriginX);
}

bool EnvObjects::RegisterInCell(EnvObject* object, int cellIndex)
{
    if (!object || cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size())
        return false;
    cells[static_cast<size_t>(cellIndex)].Add(object);
    return true;
}

int EnvObjects::ApplySplash(float radius, int cellIndex, const Vector3& point, Weapon* weapon)
{
    if (cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size())
        return 0;
    int hits = 0;
    for (EnvObject* object : cells[static_cast<size_t>(cellIndex)])
    {
        if (Vector3::DistanceSquared(object->GetPosition(), point) > radius * radius)
            continue;
        object->OnSplash(point, weapon);
        ++hits;
    }
    return hits;
}

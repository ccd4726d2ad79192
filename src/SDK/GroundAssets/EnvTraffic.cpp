// The environment's traffic: vehicles of the menu hangar's map driven along its traffic paths and drawn
// instanced, one block of records per vehicle type in one dynamic buffer.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The match kind of the menu hangar's game mode: the only scene with traffic.
constexpr int kHangarMatchKind = -2;
constexpr uint32_t kTrafficRecordBytes = sizeof(InstancePosRot);
constexpr uint32_t kTrafficTypeBytes = kTrafficTypeRecords * kTrafficRecordBytes; // 61,440
constexpr float kTrafficNearCap = 250.0f;
constexpr float kTrafficFarCap = 2500.0f;
const char* const kTrafficFilePatterns[kTrafficKinds] = {"traffic_air%d.POD", "traffic_ground%d.POD",
                                                         "traffic_water%d.POD"};

// The folder of the traffic models: "data/models/<name>/traffic/", or "data/models/traffic/" without a name.
std::string TrafficFolder(const std::string& name)
{
    return name.empty() ? std::string("data/models/traffic/") : "data/models/" + name + "/traffic/";
}
} // namespace

void EnvObjects::ClearTraffic()
{
    for (TrafficKind& kind : trafficKinds)
    {
        for (TrafficType* type : kind.types)
            delete type;
        kind.types.Clear();
        kind.paths.Clear();
    }
    trafficRecords.clear();
}

void EnvObjects::InitTraffic()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || mode->GetMatchKind() != kHangarMatchKind)
        return;
    InitTrafficFrom(mode->GetMapEditor());
}

void EnvObjects::InitTrafficFrom(MapEditor* definitions)
{
    if (trafficBuilt)
        return;
    trafficBuilt = true;
    ClearTraffic();
    if (definitions)
        for (ObjectDef* def : definitions->GetObjectDefs())
        {
            if (!def || !def->IsKindOfTypeId(TrafficPathDef::s_typeId))
                continue;
            auto* path = static_cast<TrafficPathDef*>(def);
            path->Update(); // builds the curve when its points changed
            TrafficPathEntry entry;
            entry.path = path;
            entry.length = path->GetPathLength();
            const float spacing = path->avgDistance;
            // A spacing that is not positive would ask for endless vehicles: such a path gets none.
            entry.vehicleCount =
                spacing > 0.0f && entry.length > 0.0f ? int32_t(std::ceil(entry.length / spacing)) : 0;
            const int kind = path->type;
            if (entry.vehicleCount <= 0 || kind < 0 || kind >= kTrafficKinds ||
                trafficKinds[kind].paths.Length() >= kTrafficMaxPathsPerKind)
                continue;
            trafficKinds[kind].paths.Add(entry);
        }
    int total = 0;
    for (int kind = 0; kind < kTrafficKinds; ++kind)
    {
        LoadTrafficModels(kind);
        if (!trafficKinds[kind].paths.IsEmpty())
            total += trafficKinds[kind].types.Length();
    }
    if (total <= 0)
        return;
    trafficRecords.assign(size_t(total) * kTrafficTypeRecords, InstancePosRot{});
    if (Graphics::GetInstance() && !trafficBuffer)
        trafficBuffer =
            CreateBufferObject(BUFFER_TARGET_VERTEX, "traffic inst", nullptr, uint32_t(total) * kTrafficTypeBytes, true);
}

void EnvObjects::LoadTrafficModels(int kind)
{
    if (kind < 0 || kind >= kTrafficKinds)
        return;
    TrafficKind& traffic = trafficKinds[kind];
    if (traffic.paths.IsEmpty())
        return;
    const std::string folder = TrafficFolder(trafficFolderName);
    char file[512];
    for (int i = 0;; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof(name), kTrafficFilePatterns[kind], i);
        std::snprintf(file, sizeof(file), "%s%s", folder.c_str(), name);
        if (!FileSystem::Exists(file))
            break;
        EnvLODModelProperties entry;
        entry.SetFileName(file);
        entry.SetDisplayName(name);
        // Reports "error loading lod mesh" when the file does not load; a vehicle without a model could be
        // neither placed nor drawn, so it makes no type.
        EnvModelGeneric* model = LoadLodModel(&entry);
        if (!model)
            continue;
        auto* type = new TrafficType();
        type->model = model;
        traffic.types.Add(type);
    }
    // The vehicles' textures go with this manager, as its props' do: left in the loader's list, the next
    // manager to build props would take them and delete them again after they went with the device.
    EnvTakeLoadedTextures(textures);
    if (traffic.types.IsEmpty())
    {
        traffic.paths.Clear();
        return;
    }
    const int typeCount = traffic.types.Length();
    for (int j = 0; j < traffic.paths.Length(); ++j)
    {
        const int n = traffic.paths[j].vehicleCount;
        for (int k = 0; k < n; ++k)
        {
            TrafficType* type = traffic.types[int(random.NextU32() % uint32_t(typeCount))];
            const double u = double(random.NextU64() >> 11) * (1.0 / 9007199254740992.0);
            // A type's block has room for this many vehicles (near and far records of each).
            if (type->positions.Length() >= kTrafficMaxVehiclesPerType)
                continue;
            type->positions.Add(float((double(k) + u) / double(n)));
            type->pathIndices.Add(uint16_t(j));
        }
    }
}

void EnvObjects::UpdateTraffic()
{
    if (trafficRecords.empty())
        return;
    Scene* scene = GetScene();
    if (!scene)
        return;
    UpdateTraffic(scene->sceneTime, scene->frustum);
}

void EnvObjects::UpdateTraffic(float sceneTime, const Frustum& frustum)
{
    if (trafficRecords.empty())
        return;
    const float nearLimit = std::min(GetEnvLodDistance(), kTrafficNearCap);
    const float farLimit = std::min(GetEnvFarDistance(), kTrafficFarCap);
    const Vector4& nearPlane = frustum.GetPlane(FRUSTUM_NEAR);
    const size_t capacity = trafficRecords.size();
    uint32_t offset = 0;
    for (TrafficKind& traffic : trafficKinds)
    {
        for (TrafficPathEntry& entry : traffic.paths)
            entry.phase = entry.length > 0.0f ? sceneTime * entry.path->maxSpeed / entry.length : 0.0f;
        for (TrafficType* type : traffic.types)
        {
            const int vehicles = type->positions.Length();
            type->nearOffset = offset;
            type->farOffset = offset + kTrafficRecordBytes * uint32_t(vehicles);
            type->nearCount = type->farCount = 0;
            const float size = type->model ? type->model->radius : 0.0f;
            size_t nearAt = type->nearOffset / kTrafficRecordBytes;
            size_t farAt = type->farOffset / kTrafficRecordBytes;
            for (int v = 0; v < vehicles; ++v)
            {
                const int index = type->pathIndices[v];
                if (index >= traffic.paths.Length())
                    continue;
                const TrafficPathEntry& entry = traffic.paths[index];
                const float t = entry.phase + type->positions[v];
                Vector3 point, direction;
                entry.path->GetPointAndDirection(entry.length * (t - std::floor(t)), point, direction);
                bool visible = true;
                for (int p = 0; p < FRUSTUM_PLANE_COUNT && visible; ++p)
                {
                    const Vector4& plane = frustum.GetPlane(p);
                    visible = plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w >= -size;
                }
                if (!visible)
                    continue;
                const float depth =
                    nearPlane.x * point.x + nearPlane.y * point.y + nearPlane.z * point.z + nearPlane.w;
                if (depth < nearLimit && nearAt < capacity)
                {
                    MakeHeadingInstance(direction, point, trafficRecords[nearAt++]);
                    ++type->nearCount;
                }
                else if (depth >= nearLimit && depth < farLimit && farAt < capacity)
                {
                    MakeHeadingInstance(direction, point, trafficRecords[farAt++]);
                    ++type->farCount;
                }
            }
            offset = type->farOffset + kTrafficRecordBytes * uint32_t(type->farCount);
        }
    }
    if (!trafficBuffer || offset == 0)
        return;
    const uint32_t bytes = std::min<uint32_t>(offset, trafficBuffer->GetSize());
    if (void* mapped = trafficBuffer->MapNext())
    {
        std::memcpy(mapped, trafficRecords.data(), bytes);
        trafficBuffer->Unmap();
    }
}

int EnvObjects::GetTrafficVehiclesWritten() const
{
    int n = 0;
    for (const TrafficKind& traffic : trafficKinds)
        for (const TrafficType* type : traffic.types)
            n += type->nearCount + type->farCount;
    return n;
}

void EnvObjects::DrawTraffic()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !trafficBuffer)
        return;
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    for (const TrafficKind& traffic : trafficKinds)
    {
        if (traffic.paths.IsEmpty())
            continue;
        for (const TrafficType* type : traffic.types)
        {
            const EnvModelGeneric* model = type->model;
            if (!model || !model->vertexBuffer || !model->indexBuffer)
                continue;
            for (int slot : {0, 1})
            {
                const int count = slot == 0 ? type->nearCount : type->farCount;
                if (count <= 0)
                    continue;
                device->SetCurrentBuffer(model->vertexBuffer);
                device->SetCurrentBuffer(model->indexBuffer);
                device->SetSecondStreamBuffer(trafficBuffer);
                for (const EnvModelPart* part : model->slotParts[slot])
                {
                    const int indices = part->subMeshes.IndexCount(slot);
                    if (indices <= 0)
                        continue;
                    device->BindTexture(part->textureA, 0);
                    EnvInstancedDraw draw;
                    draw.vertexSource = part->ranges[slot].vertexByteOffset;
                    draw.instanceSource = slot == 0 ? type->nearOffset : type->farOffset;
                    draw.indexSource = part->ranges[slot].indexByteOffset;
                    draw.indexCount = indices;
                    draw.instanceCount = count;
                    DrawEnvInstancedByKind(draw, model->transform, part->kind, model->alternateProgram != 0);
                }
            }
        }
    }
}

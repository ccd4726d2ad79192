// Assembly of an environment model from a loaded model, and its registration with the map's environment.
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstring>

// Files every mesh into the shared scratch list, builds one part per definition and merges the
// parts' bounds. Because the list is shared, a second assembly must not start before this one
// returns.
EnvModelGeneric* EnvModelGeneric::CreateFromModel(Model* source)
{
    if (!source)
        return nullptr;
    EnvMeshDefList& defs = GetEnvMeshDefs();
    // Drops whatever is left in the shared list, so meshes of another model cannot join these
    // definitions.
    defs.DeleteAll();
    auto* model = new EnvModelGeneric();
    model->model = source;
    model->name = source->fileName;
    for (uint32_t i = 0; source->meshes && i < source->meshCount; ++i)
        if (EnvMeshDef* def = defs.AddMesh(&source->meshes[i]))
            def->ownerModel = source;

    // The limits start inverted so that the first real part replaces both. Parts spanning -1 to 1
    // and 2 to 6 on an axis give centre 2.5 and half size 3.5.
    Vector3 maxima(-1.0e37f, -1.0e37f, -1.0e37f);
    Vector3 minima(1.0e37f, 1.0e37f, 1.0e37f);
    bool empty = true;
    const bool iceSheet = source->fileName && std::strstr(source->fileName, "ice_sheet");
    for (EnvMeshDef* def : defs)
    {
        if (!def)
            continue;
        if (iceSheet)
            def->iceSheet = true;
        EnvModelPart* part = def->CreatePart();
        model->totalArea += part->GetArea();
        if (part->ComputeBounds())
        {
            empty = false;
            maxima = Vector3::Max(maxima, part->boundsCentre + part->boundsHalf);
            minima = Vector3::Min(minima, part->boundsCentre - part->boundsHalf);
        }
        else
            EnvReportExpression("0");
        model->AddPart(part);
        if (def->extraCount > 0)
        {
            EnvModelPart* extra = def->CreateExtraPart();
            model->AddExtraPart(extra);
            if (extra && extra->subMeshes.IndexCount(0) <= 0)
                delete extra;
        }
    }
    model->boundsCentre = (maxima + minima) * 0.5f;
    model->boundsHalf = (maxima - minima) * 0.5f;
    // Only happens when no part had bounds and the inverted limits survived. All axes are inverted
    // together, so testing x is enough.
    if (model->boundsHalf.x < 0.0f)
    {
        model->boundsCentre = Vector3();
        model->boundsHalf = Vector3();
    }
    model->radius = std::max(model->boundsHalf.x, std::max(model->boundsHalf.y, model->boundsHalf.z));
    if (empty)
        EnvReportExpression("!empty");
    // The definitions were needed only to build the parts, so they go now, before either return.
    defs.DeleteAll();
    if (model->allParts.count == 0)
    {
        delete model;
        return nullptr;
    }
    return model;
}

// Applies the kind's settings to the model, registers it and sorts its parts for drawing. With
// either argument null, the model comes back untouched and unregistered.
EnvModelGeneric* EnvObjects::AddEnvModel(EnvLODModelProperties* kind, EnvModelGeneric* model)
{
    if (!kind || !model)
        return model;
    const char* file = kind->fileName.c_str();
    for (const char* tag : {"_barage", "_pit", "_street", "riverbed", "_podium"})
        if (std::strstr(file, tag))
            model->castsShadow = 0;
    // What matters is the pointer: a model pointing at the sway matrix is drawn with a transform
    // even while that matrix equals the identity.
    if (std::strstr(file, "_boat"))
        model->transform = &EnvSwayMatrix;
    for (EnvModelPart* part : model->allParts)
        if (part->commercialSlot >= 0)
            commercialParts.Add(part);
    model->material = static_cast<int8_t>(kind->material);
    model->nameHash = kind->nameHash;
    model->alternateProgram = 0;
    // A radius of 5 gives a far distance of 500 and a middle distance of 250, each then capped by
    // its own setting. The far value has to come first because the middle one is half of it.
    model->farLodDistance = std::min(model->radius * 100.0f, GetEnvFarDistance());
    // The value is narrowed to a signed byte first, so -1 is stored as 65535.
    model->destroyKind = static_cast<uint16_t>(static_cast<int8_t>(kind->destroyKind));
    model->middleLodDistance = std::min(model->farLodDistance * 0.5f, GetEnvLodDistance());
    // A shape that is already there is kept. With no vertices or indices the model stays without
    // one.
    if (!model->collisionShape)
    {
        model->BuildCollisionMesh();
        const EnvCollisionMesh& mesh = model->collisionMesh;
        if (mesh.vertexCount > 0 && mesh.indexCount > 0)
            model->collisionShape = PhysicsShape::CreateFromIndexedVertices(mesh.vertices, sizeof(Vector3), mesh.indices,
                                                                            mesh.indexCount, mesh.vertexCount);
    }
    models.Add(model);
    kind->envModel = model;
    // Largest first, each list by the area of its own slot.
    auto sortBy = [](EnvPartList& list, int slot) {
        // The stable sort keeps parts of equal area in the order they were added.
        std::stable_sort(list.begin(), list.end(), [slot](const EnvModelPart* a, const EnvModelPart* b) {
            return a->subMeshes.Area(slot) > b->subMeshes.Area(slot);
        });
    };
    for (int k = 0; k < 4; ++k)
        sortBy(model->slotParts[k], k);
    sortBy(model->slot4NoLamp, 4);
    sortBy(model->slot4Lamp, 4);
    sortBy(model->slot5NoLamp, 5);
    sortBy(model->slot5Lamp, 5);
    return model;
}

EnvModelGeneric* EnvObjects::LoadLodModel(EnvLODModelProperties* kind)
{
    if (!kind)
        return nullptr;
    Model* source = kind->fileName.empty() ? nullptr : LoadModel(kind->fileName.c_str());
    if (!source)
    {
        // Shared by all calls, so once the report sets it, later failures of any model return null
        // silently.
        static bool ignored = false;
        if (!ignored)
            ReportAssert("ERROR", "error loading lod mesh", __FILE__, __LINE__, &ignored);
        return nullptr;
    }
    EnvModelGeneric* model = EnvModelGeneric::CreateFromModel(source);
    if (!model)
        return nullptr;
    model->fileName = kind->fileName;
    return AddEnvModel(kind, model);
}

/*
 * Keeps a drawable copy of a placed mesh and chooses how to draw it. Once the properties are
 * loaded, a change of "model" makes RebuildObjectModel replace the owned GameObjectModel.
 * RenderEditor then draws through the terrain's textures, through that GameObjectModel, or through
 * the bare model when none has been built. In the game a ProxyObject stands on the map and hands
 * its update and drawing back to this definition.
 */
#include "SDK/GameMap/Script/defs/TerrainMeshDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ProxyObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Scene.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(TerrainMeshDef, ObjectDef)

TerrainMeshDef::TerrainMeshDef() { TerrainMeshDef::Clear(); }

TerrainMeshDef::~TerrainMeshDef()
{
    delete m_objectModel;
    delete[] texturePath;
}

void TerrainMeshDef::Clear()
{
    // The base clear runs first so that the team, mask and ground values set below win over its
    // own.
    ObjectDef::Clear();
    delete[] texturePath;
    texturePath = nullptr;
    ground = false;
    team = 126;
    spawnMask = 0;
    edgeTerrain = false;
}

void TerrainMeshDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    TerrainMeshDef* to = target ? RCast<TerrainMeshDef>(target) : nullptr;
    if (!to || to == this)
        return;
    // The GameObjectModel is not handed over: both destructors would delete it.
    to->detailRepeat = detailRepeat;
    to->edgeTerrain = edgeTerrain;
}

void TerrainMeshDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    if (!AddProperty(SVT_FLOAT, &detailRepeat, "detailRepeat") || !AddProperty(SVT_BOOL, &edgeTerrain, "edgeTerrain"))
        return;
    AddProperty(SVT_STRING, &texturePath, "texturePath");
}

void TerrainMeshDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    UpdateTransform();
    // An edit of any other key keeps the drawing model. Clearing "model" also counts as an edit,
    // so the old drawing model is dropped then.
    const bool modelEdited = edited && std::strcmp(edited->key, "model") == 0;
    if (modelEdited || (!edited && reload && model))
        RebuildObjectModel();
}

void TerrainMeshDef::RebuildObjectModel()
{
    delete m_objectModel;
    // Nulled before the early return, so that without a model neither RenderEditor nor the
    // destructor meets a deleted pointer.
    m_objectModel = nullptr;
    if (!model)
        return;
    model->LoadTextures(FilterTrilinear, WrapRepeat);
    m_objectModel = new GameObjectModel();
    m_objectModel->Load(model);
    m_objectModel->SetAllPartsOpaque();
    m_objectModel->SetHighDetail(true);
    m_objectModel->opaqueDepthState = DepthDefault;
}

GameObject* TerrainMeshDef::NewGameObject()
{
    ProxyObject* proxy = new ProxyObject(this);
    proxy->forwardUpdate = true;
    proxy->forwardRender = true;
    return proxy;
}

void TerrainMeshDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 1 || !device)
        return;
    // The edge branch changes three device states; the one restore at the end serves all the
    // branches.
    const DeviceStateSnapshot saved = device->CaptureStates();
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (edgeTerrain)
    {
        device->depthState = DepthLessEqual;
        device->rasterizerState = RasterCullBack;
        device->blendState = BlendOpaque;
        if (terrain && model && model->meshCount > 0)
            terrain->RenderMeshWithTerrainTextures(model->meshes[0]);
    }
    else if (m_objectModel)
        m_objectModel->Render(m_matrix, 1);
    else if (model)
        model->Render(m_matrix);
    device->RestoreStates(saved);
}

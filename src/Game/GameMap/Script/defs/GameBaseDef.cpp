/*
 * Defines capturable bases and repair points, including the markers that show them in the editor.
 * Clear loads a marker model and resets the values, and RenderEditor later draws that marker in
 * one flat colour. Both definitions take keys declared by their parent and change which are shown
 * and saved before or after adding their own. Drawing borrows the device's state and puts it back
 * afterwards.
 */
#include "Game/GameMap/Script/defs/GameBaseDef.h"

#include "Game/GameObjects/CaptureBaseObjects.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

KV_RCLASS_IMPLEMENT(GameBaseDef, ActorDef)
KV_RCLASS_IMPLEMENT(BaseRepairDef, MapPointDef)

namespace
{
// Object keys a base keeps out of the editor and its text.
const char* const kBaseHiddenKeys[] = {
    "model", "offset", "spawnAtStart", "startLife", "maxLife", "mass", "Parent", "navMapID", "showOnHud",
    "showOnMap", "showOnMapFar", "mapRenderPriority", "rotateOnMap", "weapon_shoot_distance",
    "sighting_sphere_radius", "sighting_cone_height", "sighting_cone_angle"};

// Buffers are made only when a graphics device exists; without one the model is still returned,
// and RenderEditor draws nothing.
Model* LoadMarkerModel(const char* file)
{
    Model* model = LoadModel(file);
    if (model && Graphics::GetInstance())
        model->CreateBuffers();
    return model;
}
} // namespace

// --- GameBaseDef ----------------------------------------------------------------------------------------------

GameBaseDef::GameBaseDef() { GameBaseDef::Clear(); }

void GameBaseDef::Clear()
{
    ActorDef::Clear();
    ground = true;
    team = 126;
    spawnAtStart = false;
    model = LoadMarkerModel("data/models/others/sphere.glm");
    showOnHud = showOnMap = showOnMapFar = true;
    rotateOnMap = false;
    spawnMask = 6;
    resourcesGain = 10.0f;
    maxInfluence = 30.0f;
    radius = 50.0f;
    customIndex = 0;
    emptyTeamInfluence = 1.0f;
    flag = false;
    // Runs last so that the transform is updated from the values just reset.
    UpdateTransform();
}

void GameBaseDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    GameBaseDef* to = target ? RCast<GameBaseDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->resourcesGain = resourcesGain;
    to->maxInfluence = maxInfluence;
    to->radius = radius;
    to->customIndex = customIndex;
    to->emptyTeamInfluence = emptyTeamInfluence;
    to->flag = flag;
    // Called on the copy once its other values are in place, so an override of ApplyRadius sees
    // the complete base.
    to->ApplyRadius(radius);
}

void GameBaseDef::DeclareProperties()
{
    // ActorDef's own step is bypassed, so some names in the hidden list may not be declared; the
    // null test lets those pass.
    ObjectDef::DeclareProperties();
    for (const char* key : kBaseHiddenKeys)
        if (ScriptValue* hidden = FindProperty(key))
            hidden->SetShown(false)->SetSaved(false);
    if (ScriptValue* mask = FindProperty("SpawnGameModeMask"))
        mask->SetShown(true)->SetSaved(true);
    struct Row
    {
        int kind;
        void* member;
        const char* key;
        bool ranged;
    };
    const Row rows[] = {{SVT_FLOAT, &resourcesGain, "resourcesGain", true},
                        {SVT_FLOAT, &maxInfluence, "maxInfluence", true},
                        {SVT_FLOAT, &radius, "radius", true},
                        {SVT_INT32, &customIndex, "customIndex", false},
                        {SVT_FLOAT, &emptyTeamInfluence, "emptyTeamInfluence", false}};
    // Declaring stops at the first key that cannot be added, leaving the later ones out. The first
    // three keys are limited to 0 to 1000, the last two are not.
    for (const Row& row : rows)
    {
        ScriptValue* v = AddProperty(row.kind, row.member, row.key);
        if (!v)
            return;
        if (row.ranged)
            v->SetRange(0, 1000);
    }
}

void GameBaseDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 0 || !device || !model)
        return;
    // Colour and blend state belong to the shared device; without the capture and restore, later
    // drawing would inherit the translucent green.
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->color[0] = 0.0f;
    device->color[1] = 0.25f;
    device->color[2] = 0.0f;
    device->color[3] = 24.0f / 255.0f;
    device->blendState = BlendAlpha;
    // Scale comes first and the position is then written in unscaled. At the default radius of 50,
    // a marker vertex one unit from the centre lands 50 world units from pos.
    Matrix sphere = Matrix::MakeUniformScale(radius);
    sphere.SetTranslation(pos);
    model->DrawFlat(sphere);
    device->RestoreStates(saved);
}

GameObject* GameBaseDef::NewGameObject() { return new GameBaseObject(this); }

// --- BaseRepairDef ----------------------------------------------------------------------------------------------

BaseRepairDef::BaseRepairDef() { BaseRepairDef::Clear(); }

void BaseRepairDef::Clear()
{
    MapPointDef::Clear();
    ground = true;
    model = LoadMarkerModel("data/models/others/dummy.glm");
    // The scale has to be set before UpdateTransform below for the transform to take it in.
    scl = Vector3(5.0f, 5.0f, 5.0f);
    // This points into the marker model, so it must be looked up again whenever the model changes.
    // Without a model it is null and RenderEditor returns early.
    body = model ? model->FindMesh("body") : nullptr;
    customSpawnIndex = 0;
    UpdateTransform();
}

void BaseRepairDef::CopyTo(ScriptDef* target)
{
    MapPointDef::CopyTo(target);
    BaseRepairDef* to = target ? RCast<BaseRepairDef>(target) : nullptr;
    if (to && to != this)
        to->customSpawnIndex = customSpawnIndex;
}

void BaseRepairDef::DeclareProperties()
{
    MapPointDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_INT32, &customSpawnIndex, "CustomSpawnIndex");
    if (!v)
        return;
    v->SetRange(0, 1000);
    // A failure here also skips the "team" step below, so that key keeps the visibility the parent
    // gave it.
    if (!(v = AddProperty(SVT_FLOAT, &repairSpeed, "RepairSpeed")))
        return;
    v->SetRange(0, 1000);
    // A repair point serves its own team, so the key has to be editable and written to the map.
    if (ScriptValue* teamKey = FindProperty("team"))
        teamKey->SetShown(true)->SetSaved(true);
}

void BaseRepairDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    // A marker model without a "body" mesh has nothing to show.
    if (pass != 0 || !device || !body)
        return;
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->color[0] = 77.0f / 255.0f;
    device->color[1] = 0.0f;
    device->color[2] = 0.0f;
    device->color[3] = 64.0f / 255.0f;
    Matrix local;
    body->GetModelMatrix(local);
    // The mesh's placement inside the model is combined with the point's matrix, so "body" keeps
    // its offset within the marker while following the point.
    body->DrawFlat(Matrix::Multiply(local, m_matrix));
    device->RestoreStates(saved);
}

GameObject* BaseRepairDef::NewGameObject() { return new BaseRepairObject(this); }

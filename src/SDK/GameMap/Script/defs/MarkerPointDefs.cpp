/*
 * Gives two kinds of map point, spawn points and way points, their defaults, properties and game
 * objects. Both build on MapPointDef: Clear runs the base reset first and then overrides parts of
 * it, and DeclareProperties lets the base hide its keys before ShowAgain brings back those that
 * matter here. The definition is handed to the object that NewGameObject makes. The spawn point
 * also draws its own see-through marker in the editor.
 */
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/SpawnPointObject.h"
#include "SDK/GameObjects/WayPointObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <cstring>

KV_RCLASS_IMPLEMENT(SpawnPointDef, MapPointDef)
KV_RCLASS_IMPLEMENT(WayPointDef, MapPointDef)

const ScriptEnumName kSpawnTypeNames[] = {
    {0, "Base_spawn"}, {1, "Flag_spawn"}, {2, "Simple_Objective"}, {0, nullptr}};

namespace marker_defs
{
// Shown and saved again after a marker point hid them.
void ShowAgain(ScriptDef* def, const char* key)
{
    // A key that was not declared is skipped, so this has to run after the base class has declared
    // its properties.
    if (ScriptValue* v = def->FindProperty(key))
        v->SetShown(true)->SetSaved(true);
}
} // namespace marker_defs

SpawnPointDef::SpawnPointDef() { SpawnPointDef::Clear(); }

void SpawnPointDef::Clear()
{
    MapPointDef::Clear();
    // MapPointDef::Clear leaves ground false and team 0, so both are set after it; 126 is
    // TEAM_NEUTRAL in kTeamNames.
    ground = true;
    team = 126;
    model = LoadModel("data/models/others/dummy.glm");
    scl = Vector3(5.0f, 5.0f, 5.0f);
    spawnType = SPAWN_BASE;
    customSpawnIndex = 0;
}

void SpawnPointDef::CopyTo(ScriptDef* target)
{
    MapPointDef::CopyTo(target);
    // A target of another class has received the base values by now and gets nothing more.
    SpawnPointDef* to = target ? RCast<SpawnPointDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->spawnType = spawnType;
    to->customSpawnIndex = customSpawnIndex;
}

void SpawnPointDef::DeclareProperties()
{
    MapPointDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_INT32, &spawnType, "GameModeSpawnType");
    if (!v)
        return;
    v->SetEnum(kSpawnTypeNames);
    if (!(v = AddProperty(SVT_INT32, &customSpawnIndex, "CustomSpawnIndex")))
        return;
    v->SetRange(0, 1000);
    marker_defs::ShowAgain(this, "SpawnGameModeMask");
    marker_defs::ShowAgain(this, "team");
}

void SpawnPointDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 0 || !model || !device)
        return;
    const struct
    {
        const char* node;
        uint8_t rgba[4];
    } parts[] = {{"axis_x", {128, 0, 0, 64}}, {"axis_y", {0, 128, 0, 64}}, {"axis_z", {0, 0, 128, 64}},
                 {"body", {35, 0, 54, 64}}};
    const DeviceStateSnapshot saved = device->CaptureStates();
    // See-through: the marker must not hide what stands at the spawn point.
    device->blendState = BlendAlpha;
    for (const auto& part : parts)
    {
        Mesh* mesh = model->FindMesh(part.node);
        if (!mesh)
            continue;
        // Bytes become fractions: the alpha of 64 gives 64 / 255, about a quarter opaque.
        for (int i = 0; i < 4; ++i)
            device->color[i] = float(part.rgba[i]) / 255.0f;
        Matrix local;
        mesh->GetModelMatrix(local);
        // The mesh's own matrix is combined with the definition's, so each part keeps its place
        // within the model.
        mesh->DrawFlat(Matrix::Multiply(local, m_matrix));
    }
    device->RestoreStates(saved);
}

GameObject* SpawnPointDef::NewGameObject() { return new SpawnPointObject(this); }

WayPointDef::WayPointDef() { WayPointDef::Clear(); }

WayPointDef::~WayPointDef()
{
    delete[] particleSystemFile;
    particleSystemFile = nullptr;
}

void WayPointDef::Clear()
{
    MapPointDef::Clear();
    ground = true;
    team = 126;
    // The constructor comes through here too, so the pointer must already be null or own a new[]
    // block.
    delete[] particleSystemFile;
    particleSystemFile = nullptr;
    instant = false;
    model = LoadModel("data/models/others/waypoint_arrow.POD");
    SetTag(kWayPointTag);
}

void WayPointDef::DeclareProperties()
{
    MapPointDef::DeclareProperties();
    if (!AddProperty(SVT_STRING, &particleSystemFile, "ParticleSystemFile"))
        return;
    if (!AddProperty(SVT_BOOL, &instant, "Instant"))
        return;
    marker_defs::ShowAgain(this, "spawnAtStart");
    marker_defs::ShowAgain(this, "team");
}

GameObject* WayPointDef::NewGameObject() { return new WayPointObject(this); }

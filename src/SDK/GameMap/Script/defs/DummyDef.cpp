/*
 * Draws an axes model as a marker in the map editor and spawns nothing. Clear loads the model and
 * caches pointers to four of its meshes; RenderEditor then draws whichever were found, so the
 * pointers must be looked up again whenever the model changes.
 */
#include "SDK/GameMap/Script/defs/DummyDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

KV_RCLASS_IMPLEMENT(DummyDef, ObjectDef)

DummyDef::DummyDef() { DummyDef::Clear(); }

void DummyDef::Clear()
{
    ObjectDef::Clear();
    model = LoadModel("data/models/others/dummy.glm");
    scl = Vector3(5.0f, 5.0f, 5.0f);
    // Reset first, so that a failed load leaves no pointers into an earlier model.
    axisX = axisY = axisZ = body = nullptr;
    if (model)
    {
        // Buffers need a graphics device; without one the model is still loaded and its meshes
        // looked up.
        if (Graphics::GetInstance())
            model->CreateBuffers();
        axisX = model->FindMesh("axis_x");
        axisY = model->FindMesh("axis_y");
        axisZ = model->FindMesh("axis_z");
        body = model->FindMesh("body");
    }
    UpdateTransform();
}

void DummyDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    if (ScriptValue* v = FindProperty("model"))
        v->SetShown(false);
}

void DummyDef::RenderEditor(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 0 || !device)
        return;
    // Blend state and colour are shared device state, so they are put back after the last part.
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->blendState = BlendAlpha;
    struct Part
    {
        Mesh* mesh;
        float r, g, b;
    };
    const Part parts[] = {{axisX, 128, 0, 0}, {axisY, 0, 128, 0}, {axisZ, 0, 0, 128}, {body, 64, 64, 64}};
    for (const Part& part : parts)
    {
        // A model without one of the meshes draws the others.
        if (!part.mesh)
            continue;
        device->color[0] = part.r / 255.0f;
        device->color[1] = part.g / 255.0f;
        device->color[2] = part.b / 255.0f;
        device->color[3] = 64.0f / 255.0f;
        // Each part where its mesh stands in the model, then placed by the definition.
        Matrix local;
        part.mesh->GetModelMatrix(local);
        device->DrawVertexBatch(*part.mesh, Matrix::Multiply(local, m_matrix));
    }
    device->RestoreStates(saved);
}

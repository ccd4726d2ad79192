#pragma once
// A pure editor marker (keyword "dummy"): the axes model "data/models/others/dummy.glm" drawn in the map
// editor; it makes no game object.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class Mesh;

class DummyDef : public ObjectDef
{
    KV_RCLASS_DECLARE(DummyDef, ObjectDef)

    DummyDef();
    // The object clear; the axes model at scale 5 and its four meshes looked up (none without the model).
    void Clear() override;
    // The object keys with "model" hidden.
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "dummy"; }
    GameObject* NewGameObject() override { return nullptr; }
    // Pass 0: the axes and the body in flat translucent colours; meshes the model lacks are not drawn.
    void RenderEditor(int pass) override;

    Mesh* axisX = nullptr; // the model's "axis_x" (not owned)
    Mesh* axisY = nullptr;
    Mesh* axisZ = nullptr;
    Mesh* body = nullptr;
};

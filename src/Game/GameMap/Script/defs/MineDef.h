#pragma once
// Single mines (keyword "mine": a trigger radius, whether it also works in water, the effect it spawns)
// and mine fields (keyword "mineField": a sphere or box of the definition's scale).
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class MineDef : public ObjectDef
{
    KV_RCLASS_DECLARE(MineDef, ObjectDef)

    MineDef();
    ~MineDef() override;
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "mine"; }
    // The static model in pass 1; in pass 0 the trigger sphere in flat translucent red.
    void RenderEditor(int pass) override;
    GameObject* NewGameObject() override;

    bool water = true;      // "water"
    float radius = 5.0f;    // "radius", world units
    char* effect = nullptr; // "effect", new[] owned
    Model* editorSphere = nullptr;
};

class MineFieldDef : public ObjectDef
{
    KV_RCLASS_DECLARE(MineFieldDef, ObjectDef)

    enum FieldShape : int32_t
    {
        SHAPE_SPHERE = 0,
        SHAPE_BOX = 1,
    };

    MineFieldDef();
    ~MineFieldDef() override;
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "mineField"; }
    // A sphere scales uniformly.
    bool HasUniformScale() const override { return !IsBox(); }
    // Pass 0: the field's shape in flat translucent red.
    void RenderEditor(int pass) override;
    // The model follows the shape.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    GameObject* NewGameObject() override;
    // Only SHAPE_BOX is a box: the text reader takes any number, and every other value is a sphere.
    bool IsBox() const { return shape == SHAPE_BOX; }

    int32_t shape = SHAPE_SPHERE; // "shape"
    char* effect = nullptr;       // "effect", new[] owned
    Model* sphereModel = nullptr;
    Model* boxModel = nullptr;
};

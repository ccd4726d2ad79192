#pragma once
// A mesh placed on the map that is drawn with the terrain (keyword "terrainMesh"): its model, a detail
// texture repeat, whether it is drawn through the terrain's own textures ("edgeTerrain"), and a texture
// path. For drawing it keeps a GameObjectModel of its model (owned), rebuilt when "model" changes.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class GameObjectModel;

class TerrainMeshDef : public ObjectDef
{
    KV_RCLASS_DECLARE(TerrainMeshDef, ObjectDef)

    TerrainMeshDef();
    ~TerrainMeshDef() override;
    // The object clear; no texture path, not on the ground, neutral team, made in no game mode.
    void Clear() override;
    // The object copy, "detailRepeat" and "edgeTerrain" (not the texture path).
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "terrainMesh"; }
    // After "model" (or a whole reload with a model): textures loaded and the drawing model rebuilt.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // Pass 1 only.
    void RenderEditor(int pass) override;
    // A ProxyObject that updates and draws through this definition.
    GameObject* NewGameObject() override;
    GameObjectModel* GetObjectModel() const { return m_objectModel; }

    // "detailRepeat": the detail texture's repeat over the mesh. Neither constructor nor Clear of the
    // original settled it; 1 (the texture once) is what a mesh without the key gets.
    float detailRepeat = 1.0f;
    bool edgeTerrain = false;     // "edgeTerrain"
    char* texturePath = nullptr;  // "texturePath", new[] owned

private:
    void RebuildObjectModel();

    GameObjectModel* m_objectModel = nullptr;
};

#pragma once
// The map definition of a modelled tunnel piece (keyword "tunnelstatic"): a model placed like any object
// whose meshes carry fixed names, "colision" (a body that only reports contacts), "render" (the inside and
// the main body), "stencil" (the mouth marked in the stencil buffer), "col_start" and "col_end" (the two
// mouth triggers). Its game object (TunnelStaticObject) looks them up; "nav1" and "nav2" are the mouths'
// entrance volumes for shots (GameMode::BuildTunnelEntrances).
//
// It derives from the path definition for its editing but builds no path: Update does nothing.
#include "SDK/GameMap/Script/defs/MapPathDef.h"

class TunnelStaticDef : public MapPathDef
{
    KV_RCLASS_DECLARE(TunnelStaticDef, MapPathDef)

    TunnelStaticDef();

    void Clear() override;
    // The path's keys, with "model" shown and saved again (a path hides it).
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "tunnelstatic"; }
    // The model at the definition's matrix in pass 1.
    void RenderEditor(int pass) override;
    void Update() override {}
    GameObject* NewGameObject() override;
};

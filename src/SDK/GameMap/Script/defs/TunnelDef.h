#pragma once
// The map definition of a generated tunnel (keyword "tunnel"): a cross-section (a rectangle whose sides may
// bulge into arcs) swept along the path, and at every place where the path enters or leaves the ground the
// mouth meshes: a stencil band the game mode's tunnel pass marks in the stencil buffer, and two portal planes
// outside the mouth, "col_start" the farther and "col_end" the nearer, that switch a vehicle's collision with
// the terrain back on and off. Its game object is a TunnelStaticObject.
//
// Geometry (not saved) is rebuilt by BuildFromPoints: on the first Update after loading, on an edit and when
// the point count changes. The surface and the mouth arrays are what the tunnel's bodies are made from: they
// must not be rebuilt while the tunnel's object lives (a match never edits its paths).
//
// A path of fewer than two points, a "seg_len" of 0 or less, or a path shorter than one section builds no
// surface (there is nothing to step by); the mouths are still looked for along the path.
#include "SDK/GameMap/Script/defs/TunnelMesh.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"

#include <cstdint>
#include <functional>

class Texture2D;

// The side shape names: 0 "STRAIGHT", 1 "ROUNDED".
extern const struct ScriptEnumName kTunnelSideShapeNames[];

class TunnelDef : public TunnelStaticDef
{
    KV_RCLASS_DECLARE(TunnelDef, TunnelStaticDef)

    // Class settings: "render_caps" draws the mouth meshes in colour, "edit_mode" draws the surface without
    // depth writes; the other three belong to an editor and are only kept.
    static bool s_renderCaps;
    static bool s_editMode;
    static bool s_drawTerrain;
    static float s_snapMouseDelta;
    static bool s_navMeshDepthDisabled;

    TunnelDef();

    // The path's copy with the shape: sizes, sections, texture mapping, sides, "texture", "gen_caps" and
    // "transparent" (the mouth settings and "anim_speed" stay the copy's).
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void ResetClassSettings() override;
    void DeclareProperties() override;
    void DeclareClassSettings() override;
    // A side's angle only while that side is rounded.
    bool IsPropertyEditable(ScriptValue* record) override;
    // "Path len", then "Poly count" (collision triangles of all sections).
    void Describe(char* text, int capacity) override;
    const char* GetKeyword() const override { return "tunnel"; }
    // Pass 1 draws an opaque surface, pass 0 a transparent one and, with "render_caps", the mouth meshes.
    void RenderEditor(int pass) override;
    // Builds when the points changed, then moves the texture scroll by "anim_speed" (kept within -1..1).
    void Update() override;
    GameObject* NewGameObject() override;
    bool BuildFromPoints() override;
    virtual float GetMaxExtent() const { return width > height ? width : height; }

    // Replaces the mouth meshes, walking the path against the ground; groundAt gives the terrain height
    // under (x, z) (the current terrain when empty).
    void BuildCaps(const std::function<float(float, float)>& groundAt = {});
    // The profile settings the properties describe.
    TunnelProfileSettings GetProfileSettings() const;

    const TunnelMesh& GetMesh() const { return m_mesh; }
    const TunnelCapMeshes& GetCaps() const { return m_caps; }
    float GetScrollOffset() const { return m_scroll; }

    float width = 30.0f;  // "width", world units
    float height = 30.0f; // "height", world units
    float segLen = 25.0f; // "seg_len", world units per section
    int32_t subDiv = 6;   // "subDiv"
    int32_t tiling = 1;   // "tiling": rings per texture repeat
    bool mirror = true;   // "mirror"
    // Top, right, bottom, left ("T_", "R_", "B_", "L_" keys).
    TunnelSide sides[4];
    float uv[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}; // "UV0" .. "UV4"
    Texture2D* texture = nullptr;                     // "texture"
    bool genCaps = true;                              // "gen_caps": kept; the mouths are always built
    float extraCaps = 8.0f;                           // "extra_caps", world units
    float portalDist = 20.0f;                         // "portal_dist", world units
    float expand = -0.8f;                             // "expand", world units
    bool transparent = false;                         // "transparent"
    float animSpeed = 0.0f;                           // "anim_speed", texture repeats per second

private:
    void DrawSurface();

    TunnelMesh m_mesh;
    TunnelCapMeshes m_caps;
    float m_scroll = 0.0f;
};

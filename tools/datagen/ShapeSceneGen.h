#pragma once
// What the model generators share: POD scenes built from code shapes, and configuration records written in
// their text form.
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"

#include <string>
#include <utility>
#include <vector>

struct DatagenContext;
class Serializable;

// The shape placed at (x, y, z).
ShapeMesh DatagenShapeAt(ShapeMesh s, float x, float y, float z);
// Mesh nodes, then plain nodes at their given positions (no parent). withTangents: the meshes carry tangent
// frames (what a normal-mapped, batched draw reads).
PodScene DatagenShapeScene(const std::vector<ShapeMesh>& shapes,
                           const std::vector<std::pair<std::string, Vector3>>& markers, bool withTangents = false);
// Writes the scene to data/<relativePath>.
bool DatagenSavePod(const DatagenContext& ctx, const std::string& relativePath, const PodScene& scene);
// Names a texture on every shape that names none: "<model>_D.tga", written beside data/<relativePath> as a
// check of the colour (with its normal map), or, given a texture, that one (beside the model or in
// models/textures, where a model's texture is looked for next). A mesh without a texture draws with whatever
// texture was bound before it.
bool DatagenTextureShapes(const DatagenContext& ctx, const std::string& relativePath, std::vector<ShapeMesh>& shapes,
                          const uint8_t colour[3], const char* texture = nullptr);
// Writes the record's text form to data/<relativePath>.
bool DatagenSaveConfig(const DatagenContext& ctx, const std::string& relativePath, Serializable* record);
// Writes the record's text form to the path (its folders made first).
bool DatagenWriteRecord(Serializable* record, const std::string& path);

// A scripted drill's missions-list entry: its name, its stored layout file (none: the mission generates one)
// and its script kind.
struct DatagenDrillEntry
{
    const char* name;
    const char* params;
    int scriptType;
};
// Writes each drill's entry on the map `edt` into configs/missions/ and appends its name to missions.lst. The
// drills are unlocked, of difficulty 1, in region 5 (not region 1: their intros move round the ground instead
// of watching it from above), with the drill title and briefing.
bool DatagenAddDrillEntries(const DatagenContext& ctx, const char* edt, const DatagenDrillEntry* rows, size_t count);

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
// Writes the record's text form to data/<relativePath>.
bool DatagenSaveConfig(const DatagenContext& ctx, const std::string& relativePath, Serializable* record);

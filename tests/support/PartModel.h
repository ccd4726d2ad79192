#pragma once
// A model of many small rigid parts (boxes of vertex layout 22, each with its own transform on a grid) and
// a mesh indexer over it: what the assembled tank model gives the indexer. Shared by the indexer tests and
// the indexer benchmark.
#include "SDK/math/Matrix.h"

#include <memory>

class MeshIndexer;
class Model;
struct Mesh;

// `parts` boxes of half size `half` in rows of eight, 1.2 apart in x and y around the origin (z = 0), every
// vertex with tangent (1, 0, 0, 1). The model owns its source data; no GPU buffers yet.
Model* CreatePartModel(int parts, float half = 0.4f);
// Turns a mesh of layout 3 (position, normal, uv) into layout 22 with the given tangent.
void ConvertMeshToTangentLayout(Mesh& mesh, float tangentW);
// An indexer with one group-0 entry per part (level 0, variant 0), built, every entry visible and its bone
// set to world * the part's transform.
std::unique_ptr<MeshIndexer> CreatePartIndexer(Model& model, const Matrix& world);

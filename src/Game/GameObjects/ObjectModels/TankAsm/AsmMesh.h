#pragma once
// AsmMesh: one mesh node of an assembled tank part: its matrix relative to the part and the mesh it draws.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"

struct Mesh;

struct AsmMesh
{
    Matrix nodeMatrix;
    Mesh* mesh = nullptr;

    // Keeps the finest intact meshes: drops helpers (a lower-cased name containing "_mov" or "collision"),
    // then unnamed meshes, levels of detail 1 and 2 and the damaged look. The order of the rest is kept.
    static void FilterBaseMeshes(Array<Mesh*>& meshes);
};

#pragma once
// AsmMesh: one mesh node of an assembled tank part: its matrix relative to the part and the mesh it draws.
#include "SDK/math/Matrix.h"

struct Mesh;

struct AsmMesh
{
    Matrix nodeMatrix;
    Mesh* mesh = nullptr;
};

#pragma once
// A vertex of position and one texture coordinate pair (20 bytes), the layout the generated track and
// tunnel meshes hand to the device and to the physics triangle meshes.
#include "SDK/math/Vector3.h"

struct VertexPosTex
{
    Vector3 position;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(VertexPosTex) == 20, "the meshes are read with a 20-byte stride");

#pragma once
// Instanced drawing of environment sub-meshes that lie in the environment's shared buffers: the 60-byte
// instance record, the choice of the environment program by part kind and variant, and the draw calls
// (vertex layout 16 at the sub-mesh's window, instance layout 29 at the instance records).
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class GpuProgram;
class GraphicsExtensions;

// Three rotation rows (att_inst0..2) and the position (att_inst3).
struct InstancePosRot
{
    Vector4 rows[3];
    Vector3 position;
};
static_assert(sizeof(InstancePosRot) == 60);

// The record of a copy facing along a unit heading: rows whose columns are the horizontal right vector, the
// up vector tilted by the heading's slope and the negated heading. Written whole.
void MakeHeadingInstance(const Vector3& heading, const Vector3& position, InstancePosRot& out);

// The environment programs: entry n is slot n + 5 of the renderer's current program set (0 the instanced
// program, 1 with an object transform, 2 and 3 their alternates; 4.. kind 3, 8.. kind 4, 12 kind 6; 24
// tinted, 26 the low-detail alpha program).
struct EnvProgramTable
{
    static constexpr int kSlotOffset = 5;
    static constexpr int kTintedEntry = 24;
    static constexpr int kLowEntry = 26;
    // Variants: 0 plain, 1 object transform, 2 alternate, 3 alternate with object transform.
    static int EntryFor(int kind, int variant);
    // The program of the entry with its instanced attribute set selected; null without a renderer.
    static GpuProgram* Get(int kind, int variant);
};

// The entry a by-kind draw takes: the transform variants whenever the transform is not the identity
// constant itself (a pointer test: a model pointing at the sway matrix draws transformed even while it
// equals the identity).
int EnvDrawEntry(const Matrix* transform, int kind, bool alternate);

// The common arguments of a draw: byte offsets into the bound shared vertex, instance and index buffers.
struct EnvInstancedDraw
{
    uintptr_t vertexSource = 0;   // the window's vertex byte offset
    uintptr_t instanceSource = 0; // the first instance record's byte offset
    uintptr_t indexSource = 0;    // the sub-mesh's index byte offset
    int32_t indexCount = 0;
    int32_t instanceCount = 0;
};

// With the instanced environment program.
bool DrawEnvInstanced(const EnvInstancedDraw& draw);
// With the object transform program unless the transform is the identity constant.
bool DrawEnvInstancedTransformed(const EnvInstancedDraw& draw, const Matrix* transform);
bool DrawEnvInstancedByKind(const EnvInstancedDraw& draw, const Matrix* transform, int kind, bool alternate);
// The kind-3 (emissive) program lit by a lamp's colour (its only parameter).
bool DrawEnvInstancedLamp(const EnvInstancedDraw& draw, const Vector4& colour);
// Table entry 24 with the tint as its first uniform vector (white without one).
bool DrawEnvInstancedTinted(const EnvInstancedDraw& draw, const Vector4* tint);
// Table entry 26 over a slot-5 sub-mesh (VertexPosTex): the far alpha-tested geometry.
bool DrawEnvInstancedLow(const EnvInstancedDraw& draw);

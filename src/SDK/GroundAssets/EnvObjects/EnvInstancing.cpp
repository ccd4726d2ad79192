/*
 * Chooses the shader program for an instanced draw and issues it. The draw functions turn kind,
 * variant and transform into an entry number, EnvEntryProgram finds that entry in the renderer's
 * current program set, and EnvIssue sets the matrix and both vertex streams and draws. No buffers
 * are bound here: the caller must have bound the vertex, index and instance buffers, because a
 * draw carries only byte offsets. If the device or the program is missing, nothing is drawn and
 * the result is false.
 */
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"

#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"

// Expects a heading of unit length, for which a is the horizontal length, sqrt(1 - y * y). The
// rows turn local -z towards the heading: (0, 0, 1) gives rows of about (-1, 0, 0), (0, 1, 0) and
// (0, 0, -1).
void MakeHeadingInstance(const Vector3& heading, const Vector3& position, InstancePosRot& out)
{
    const float x = heading.x, y = heading.y, z = heading.z;
    const float k = -EnvFastInvSqrt(x * x + z * z);
    const float slope = 1.0f - y * y;
    const float a = slope * EnvFastInvSqrt(slope);
    // A vertical heading has no horizontal direction: k would be infinite, the rows fall to zero instead.
    const float kk = (x * x + z * z) > 0.0f ? k : 0.0f;
    out.rows[0] = Vector4{z * kk, x * kk * y, x * kk * a, 0.0f};
    out.rows[1] = Vector4{0.0f, a, -y, 0.0f};
    out.rows[2] = Vector4{-x * kk, z * kk * y, z * kk * a, 0.0f};
    out.position = position;
}

// Variants run from 0 to 3 and are not checked. Kind 4 with variant 2 gives 10; kind 6 has one
// entry and ignores the variant.
int EnvProgramTable::EntryFor(int kind, int variant)
{
    switch (kind)
    {
    case 3:
        return 4 + variant;
    case 4:
        return 8 + variant;
    case 6:
        return 12;
    default:
        return variant;
    }
}

namespace
{
GpuProgram* EnvEntryProgram(int entry)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !renderer->currentSet)
        return nullptr;
    const int slot = entry + EnvProgramTable::kSlotOffset;
    if (slot < 0 || slot >= PS_SLOT_COUNT)
        return nullptr;
    GpuProgram* program = renderer->currentSet->slots[slot];
    if (program)
        program->SelectAttribSet(1);
    return program;
}

// A null transform leaves the object matrix untouched, so it suits only programs that do not read
// one.
bool EnvIssue(GpuProgram* program, const EnvInstancedDraw& draw, const Matrix* transform,
              VertexBufferType layout = VertexBufferType::PosNormalByteTex)
{
    Graphics* device = Graphics::GetInstance();
    if (!program || !device || !device->renderer || draw.indexCount <= 0 || draw.instanceCount <= 0)
        return false;
    device->renderer->UseProgram(program);
    if (transform)
        device->SetObjectMatrix(*transform, program);
    // With a buffer bound, OpenGL takes these pointer arguments as byte offsets into it, hence the
    // casts.
    device->SetVertices(layout, reinterpret_cast<const void*>(draw.vertexSource));
    device->SetVertices(VertexBufferType::InstMatrix3x4Vec3, reinterpret_cast<const void*>(draw.instanceSource));
    device->DrawIndexed16Instanced(DRAW_TRIANGLES, reinterpret_cast<const void*>(draw.indexSource),
                                   draw.indexCount, draw.instanceCount);
    return true;
}
} // namespace

GpuProgram* EnvProgramTable::Get(int kind, int variant) { return EnvEntryProgram(EntryFor(kind, variant)); }

// Identity is recognised by address, not by value, so a null pointer or an equal matrix stored
// elsewhere counts as transformed. Kind 3 with alternate and a pivot matrix gives variant 3, entry
// 7.
int EnvDrawEntry(const Matrix* transform, int kind, bool alternate)
{
    const bool identity = transform == &Matrix::Identity;
    return EnvProgramTable::EntryFor(kind, identity ? (alternate ? 2 : 0) : (alternate ? 3 : 1));
}

bool DrawEnvInstanced(const EnvInstancedDraw& draw) { return EnvIssue(EnvEntryProgram(0), draw, nullptr); }

bool DrawEnvInstancedTransformed(const EnvInstancedDraw& draw, const Matrix* transform)
{
    if (!transform || transform == &Matrix::Identity)
        return EnvIssue(EnvEntryProgram(0), draw, nullptr);
    return EnvIssue(EnvEntryProgram(1), draw, transform);
}

namespace
{
// The plain emissive program's parameter is a lamp's colour: set it for the draw (rewritten only when it
// changed). The transformed variants take the object matrix instead.
void SetEmissiveColour(GpuProgram* program, const Vector4& colour)
{
    if (program && program == EnvEntryProgram(EnvProgramTable::EntryFor(3, 0)))
        if (UniformData<Vector4>* params = program->GetParams())
            params->Set(0, colour);
}
} // namespace

bool DrawEnvInstancedByKind(const EnvInstancedDraw& draw, const Matrix* transform, int kind, bool alternate)
{
    // Null has to become &Matrix::Identity before EnvDrawEntry, which would otherwise choose a
    // program that expects a matrix.
    const bool identity = !transform || transform == &Matrix::Identity;
    GpuProgram* program = EnvEntryProgram(EnvDrawEntry(identity ? &Matrix::Identity : transform, kind, alternate));
    // A glowing part that is no lamp glows in its texture's own colour.
    if (kind == 3 && identity)
        SetEmissiveColour(program, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    return EnvIssue(program, draw, identity ? nullptr : transform);
}

// The colour stays in the program after the draw, which is why DrawEnvInstancedByKind writes white
// again for parts that are no lamps.
bool DrawEnvInstancedLamp(const EnvInstancedDraw& draw, const Vector4& colour)
{
    GpuProgram* program = EnvEntryProgram(EnvProgramTable::EntryFor(3, 0));
    SetEmissiveColour(program, colour);
    return EnvIssue(program, draw, nullptr);
}

bool DrawEnvInstancedTinted(const EnvInstancedDraw& draw, const Vector4* tint)
{
    GpuProgram* program = EnvEntryProgram(EnvProgramTable::kTintedEntry);
    if (!program)
        return false;
    // The uniform starts at zero (black): an untinted draw is white rather than black.
    static const Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    if (UniformData<Vector4>* params = program->GetParams())
        params->Set(0, tint ? *tint : kWhite); // rewritten only when it changed
    return EnvIssue(program, draw, nullptr);
}

bool DrawEnvInstancedLow(const EnvInstancedDraw& draw)
{
    // These vertices hold only position and texture coordinates; the default layout would read
    // them with the wrong fields.
    return EnvIssue(EnvEntryProgram(EnvProgramTable::kLowEntry), draw, nullptr, VertexBufferType::PosTex);
}

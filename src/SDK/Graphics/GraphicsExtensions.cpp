/*
 * Builds the renderer's programs in one ordered pass and issues draws with them. The constructor
 * turns each visited recipe into a program, stores it in its slot, then completes the two material
 * sets and points currentSet at the forward one. The draws take a program from currentSet or from
 * a member, make it current, write its parameters and hand vertices and indices to the device. A
 * missing program or a count of zero or less ends a draw before any state changes. Parameters are
 * written after the program is made current and before the draw call.
 */
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/ProgramRecipes.h"
#include "SDK/utils/Debug.h"

int32_t g_MaterialDetailMode = 0;

// Keeps pointers to blocks that live in the device, so they are valid only as long as it is; both
// are null when the renderer is made without one.
RendererUniforms::RendererUniforms(SceneData* sceneBlock, FrameData* frameBlock) : scene(sceneBlock), frame(frameBlock) {}

namespace
{
// Turns an unused define into null. The pointer borrows the recipe's string, so it must not be
// kept beyond the recipe's life.
const char* RendererDefine(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
}

GraphicsExtensions::GraphicsExtensions(Graphics* owner)
    : device(owner), uniforms(owner ? &owner->sceneData : nullptr, owner ? &owner->frameData : nullptr)
{
    *materialDetailMode = 0;
    // Programs made from here on bind this renderer's shadow blocks.
    if (device)
        device->renderer = this;
    const int32_t tier = g_GraphicsInfo.qualityTier;
    int32_t setCreations = 0;
    VisitRendererPrograms(tier, this, [this, &setCreations](GpuProgram** slot, const ProgramRecipe& recipe) {
        // The counter only times the log lines: the first creation announces the forward set, and
        // the one after kProgramSetCreations announces the deferred set, if the tier is -1 or
        // lower.
        if (setCreations == 0)
            DebugLog("\nCompiling: %s", "Forward Renderer");
        else if (setCreations == kProgramSetCreations && g_GraphicsInfo.qualityTier <= -1)
            DebugLog("\nCompiling: %s", "Deferred Renderer");
        ++setCreations;
        // A recipe has a single extra value, so a program is given the terrain parameters, the
        // instance matrices or neither, but not both.
        UniformData<Vector4>* params =
            recipe.extra == PROGRAM_EXTRA_TERRAIN_PARAMS ? &uniforms.terrainParams : nullptr;
        UniformData<Matrix3x4>* bones =
            recipe.extra == PROGRAM_EXTRA_INSTANCE_MATRICES ? &uniforms.instanceMatrices : nullptr;
        GpuProgram* program = CreateGpuProgramLinkLater(recipe.paramCount, params, bones, RendererDefine(recipe.defines[0]),
                                               RendererDefine(recipe.defines[1]), RendererDefine(recipe.defines[2]),
                                               RendererDefine(recipe.defines[3]));
        // A failure is counted and the walk goes on, so later recipes keep their place in the
        // creation order. The null is stored too, and the draws test for it.
        if (!program)
            ++failedCount;
        if (slot)
            *slot = program;
    });
    // Slot 7 takes slot 5's program, 8 takes 6's, and so on. No source slot is also a target, so
    // the order of the pairs does not matter, but this must follow the creation pass that fills
    // the sources.
    for (ProgramSet* set : {&forwardSet, &secondSet})
        for (const auto& twin : kProgramSetTwins)
            set->slots[twin[0]] = set->slots[twin[1]];
    // Without the deferred path both sets hold the forward programs.
    if (tier > -1)
        secondSet = forwardSet;

    *materialDetailMode = 0;
    // Points into this object, which is one reason it must not be copied.
    currentSet = &forwardSet;
    toneMapInLighting = 1;
    postTuning[0] = 0.062f;
    postTuning[1] = 0.05f;
    postTuning[2] = 0.062f;
    postTuning[3] = 0.17f;
    postTuningScalar = 0.04f;
    if (failedCount)
        DebugLog("\nRenderer: %d of %d programs failed", failedCount, createdCount);
}

// Camera matrices and states are brought up to date even when the program is null or already
// current; only the switch itself is skipped. After a null, the previous program stays current, so
// callers must test before drawing.
GpuProgram* GraphicsExtensions::UseProgram(GpuProgram* program)
{
    device->CommitCameraMatrices();
    device->ApplyStates();
    if (program && GpuProgram::GetCurrent() != program)
        program->Use();
    return program;
}

void GraphicsExtensions::DrawInstancedMesh(const InstanceTransform& instance, const void* indices, int32_t count,
                                           const Vector4* parameter, int programIndex)
{
    // programIndex 6 gives slot 30. Indices 0 to 14 stay inside the set; a negative one falls
    // below PS_SKINNED and is rejected.
    const int slot = PS_SKINNED + programIndex;
    GpuProgram* program = currentSet && slot >= PS_SKINNED && slot < PS_SLOT_COUNT ? currentSet->slots[slot] : nullptr;
    if (!program || count <= 0)
        return;
    // The attribute set is chosen before the program is made current.
    program->SelectAttribSet(0);
    UseProgram(program);
    if (parameter)
        if (UniformData<Vector4>* params = program->GetParams())
            params->Set(0, *parameter);
    device->SetInstanceTransform(instance);
    device->DrawIndexed16Instanced(DRAW_TRIANGLES, indices, count, 1);
}

void GraphicsExtensions::DrawTexturedBatch(const void* vertices, int32_t count, int32_t j, const Vector4& a,
                                           const Vector4& b, const Vector4& c)
{
    // Any j other than 0 or 1 yields null and draws nothing, so the array is not read out of
    // range.
    GpuProgram* program = (j == 0 || j == 1) ? textured[j] : nullptr;
    if (!program || count <= 0)
        return;
    UseProgram(program);
    if (UniformData<Vector4>* params = program->GetParams())
    {
        params->Set(0, a);
        params->Set(1, b);
        params->Set(2, Vector4(c.x, c.y, 0.0f, 0.0f));
    }
    device->SetVertices(VertexBufferType::PosColorTex, vertices);
    // Null indices mean offset 0, the start of the current index buffer.
    device->DrawIndexed16(DRAW_TRIANGLES, nullptr, count);
}

void GraphicsExtensions::DrawSkewedBatch(const void* vertices, int32_t count, const Vector4& x)
{
    if (!uvSkew || count <= 0)
        return;
    // Goes through BindProgram rather than UseProgram, since its result is needed to set the
    // object matrix. Only parameter 3 is written here.
    device->SetObjectMatrix(Matrix(), device->BindProgram(uvSkew));
    if (UniformData<Vector4>* params = uvSkew->GetParams())
        params->Set(3, x);
    device->SetVertices(VertexBufferType::PosColorTex, vertices);
    device->DrawIndexed16(DRAW_TRIANGLES, nullptr, count);
}

void GraphicsExtensions::DrawTerrainStrip(const void* vertices, const void* indices, int32_t count,
                                          ProgramSetSlot slot)
{
    // Other slots are refused because the PosNormalByte layout set below is meant for these three
    // programs.
    const bool terrain = slot == PS_TERRAIN || slot == PS_TERRAIN_LOW || slot == PS_TERRAIN_PACKED;
    GpuProgram* program = currentSet && terrain ? currentSet->slots[slot] : nullptr;
    if (!program || count <= 0)
        return;
    UseProgram(program);
    device->SetVertices(VertexBufferType::PosNormalByte, vertices);
    device->DrawIndexed16(DRAW_TRIANGLE_STRIP, indices, count);
}

void GraphicsExtensions::DrawTerrainMesh(int32_t primitive, const void* vertices, const void* indices, int32_t count)
{
    // Uses the same slot as PS_TERRAIN in DrawTerrainStrip, but with float normals and a uv, and
    // with the primitive chosen by the caller.
    GpuProgram* program = currentSet ? currentSet->slots[PS_TERRAIN] : nullptr;
    if (!program || count <= 0)
        return;
    UseProgram(program);
    device->SetVertices(VertexBufferType::PosNormalTex, vertices);
    device->DrawIndexed16(primitive, indices, count);
}

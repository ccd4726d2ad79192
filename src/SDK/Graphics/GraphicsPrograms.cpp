// The device's start-up step (quality tier, built-in programs, renderer, quad index buffer), the shader
#include "SDK/effect/particles/ParticleRenderer.h"
// cache around program creation, and binding programs with the current colour and object matrix.
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/DebugShapes.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/ProgramRecipes.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/math/CatmullRomPath.h"
#include "SDK/utils/Debug.h"
#include "SDK/SceneEffects/ShadowCascades.h"

#include <cmath>

namespace
{
// An empty define becomes null. The pointer belongs to the string, so the recipe must outlive the
// call that uses it.
const char* GfxDefine(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
}

// The file name depends on API level and quality tier, so both must be settled before this is
// called.
void Graphics::OpenShaderCache()
{
    const std::string name = ShaderCache::FileName(g_GraphicsInfo.apiLevel, g_GraphicsInfo.qualityTier);
    ShaderCache::Open(name.c_str());
}

void Graphics::CloseShaderCache() { ShaderCache::Close(); }

// The order matters: the tier is computed first, because the filter states, the programs and the
// light buffers depend on it.
void Graphics::Init()
{
    GraphicsInfo& info = g_GraphicsInfo;
    info.qualityTier = 0;
    info.csmEnabledInt = 0;
    info.highQualityA = info.csmEnabled = info.highQualityB = false;
    info.ComputeQualityTier();
    if (s_nullTexture)
        s_nullTexture->tag = 0;
    m_pendingTextures[0] = m_pendingTextures[1] = s_nullTexture;
    // Lower tiers mean higher quality. Above 0 the high-quality filters become the standard ones,
    // so code that asks for them needs no tier check.
    if (info.qualityTier > 0)
    {
        FilterState::HighLinear = FilterState::StdLinear;
        FilterState::HighMip = FilterState::StdMip;
        FilterState::HighNearestMip = FilterState::StdNearestMip;
    }
    // Also runs UpdateQualityFlags, which sets the highQualityA that OffscreenSceneRendering
    // copies below.
    CreateDefaultPrograms();
    CreateQuadIndexBuffer();
    CreateBuiltinModels();
    // Off-screen scene targets (G-buffer and HDR target) belong to the deferred tiers.
    OffscreenSceneRendering = info.highQualityA;
    lightManager.Init();
    CatmullRomPath::SetDrawFunction(&DrawPosColorFromMemory);
}

// Derives the feature flags from the tier, then narrows them by the loaded options. At tier -2
// with 1024 MiB, depth of field, FXAA and SSR are possible; with 512 MiB, or at tier -1, no option
// can turn them on.
void Graphics::UpdateQualityFlags()
{
    GraphicsInfo& info = g_GraphicsInfo;
    const int32_t tier = info.qualityTier;
    const bool top = tier <= -2 && info.VideoMemoryMiB() >= 900;
    info.dofEnabled = info.fxaaEnabled = info.ssrEnabled = top;
    info.softShadowsEnabled = tier <= -2;
    info.highQualityA = info.highQualityB = tier < 0;
    GraphicsQualityOptions& options = GetGraphicsQualityOptions();
    if (GetGraphicsQualityHooks().load)
        GetGraphicsQualityHooks().load(options);
    info.dofEnabled = info.dofEnabled && options.dof;
    info.fxaaEnabled = info.fxaaEnabled && options.fxaa;
    info.ssrEnabled = info.ssrEnabled && options.ssr;
    // Computed afresh from the tier, not combined with the earlier value: at tier -1 that was
    // false, yet the option can still give soft shadows.
    info.softShadowsEnabled = tier <= -1 && options.softShadows;
    // The float format is used only if the driver can render to it. LightManager creates its light
    // buffer in the format chosen here.
    info.renderTargetFormat = TestRenderToTexture(kFormatR11G11B10F) ? kFormatR11G11B10F : kFormatSRGBA8_2;
    info.csmEnabled = tier <= -1;
    info.csmEnabledInt = info.csmEnabled ? 1 : 0;
    info.maxBones = kDefaultMaxBones;
}

// Needs the tier from Init. The flags are set and the shader cache opened before the first program
// is requested, and the cache is closed only after the renderer has been built.
void Graphics::CreateDefaultPrograms()
{
    UpdateQualityFlags();
    OpenShaderCache();
    GpuProgram::ForgetCurrent();
    int32_t failed = 0;
    VisitBuiltinPrograms(g_GraphicsInfo.qualityTier, this, [&failed](GpuProgram** slot, const ProgramRecipe& recipe) {
        GpuProgram* program =
            CreateGpuProgramLinkLater(recipe.paramCount, nullptr, nullptr, GfxDefine(recipe.defines[0]),
                             GfxDefine(recipe.defines[1]), GfxDefine(recipe.defines[2]), GfxDefine(recipe.defines[3]));
        if (!program)
            ++failed;
        // A failed program leaves null in its slot, which BindProgram and SetObjectMatrix accept.
        // A recipe without a slot still has its program created.
        if (slot)
            *slot = program;
    });
    // Twin slots share one program, so a program must not be deleted through its slots.
    for (const auto& twin : kBuiltinTwinSlots)
        programs[twin[1]] = programs[twin[0]];
    if (failed)
        DebugLog("\nGraphics: %d built-in programs failed", failed);
    delete renderer;
    renderer = nullptr;
    new GraphicsExtensions(this); // stores itself in `renderer`
    GpuProgram::ForgetCurrent();
    CloseShaderCache();
}

// Camera matrices and render states are committed even for a null program. The program is returned
// so that calls can be chained.
GpuProgram* Graphics::BindProgram(GpuProgram* program)
{
    CommitCameraMatrices();
    ApplyStates();
    if (!program)
        return nullptr;
    program->Use();
    if (UniformData<Vector4>* params = program->GetParams())
    {
        Vector4 c(color[0], color[1], color[2], color[3]);
        // Colours outside 0 to 1 are kept only at tier -1 and below; elsewhere a value such as 1.5
        // becomes 1.
        if (g_GraphicsInfo.qualityTier > -1)
        {
            auto clamp01 = [](float v) { return (v > 0.0f) ? (v < 1.0f ? v : 1.0f) : 0.0f; }; // NaN -> 0
            c = Vector4(clamp01(c.x), clamp01(c.y), clamp01(c.z), clamp01(c.w));
        }
        // The colour goes into the last parameter register, whatever the program's capacity.
        params->Set(params->GetCapacity() - 1, c);
    }
    return program;
}

// Sends the upper three rows of the object matrix to registers 0 to 2. A program with fewer than
// three registers is returned unchanged.
GpuProgram* Graphics::SetObjectMatrix(const Matrix& m, GpuProgram* program)
{
    if (!program)
        return program;
    UniformData<Vector4>* params = program->GetParams();
    if (!params || params->GetCapacity() < 3)
        return program;
    // The matrix is stored by columns, so a row takes every fourth element and the translation
    // lands in w.
    params->Set(0, Vector4(m[0], m[4], m[8], m[12]));
    params->Set(1, Vector4(m[1], m[5], m[9], m[13]));
    params->Set(2, Vector4(m[2], m[6], m[10], m[14]));
    return program;
}

void Graphics::CommitCurrentProgram()
{
    if (GpuProgram* program = GpuProgram::GetCurrent())
        program->CommitUniforms();
}

uint32_t GetTotalBufferMemory()
{
    uint32_t total = 0;
    for (int i = 0; i < BufferObject::ManagedCount(); ++i)
        total += BufferObject::ManagedAt(i)->GetMemorySize();
    return total;
}

// Must run while the GL context still exists, since the objects deleted here own GL names. Init
// builds the programs, renderer and buffers again.
void Graphics::ReleaseDeviceObjects()
{
    CatmullRomPath::SetDrawFunction(nullptr);
    DebugGraphicUtils::ReleaseDeviceObjects();
    if (ParticleRenderer* particles = ParticleRenderer::GetExisting())
        particles->ReleaseDeviceObjects();
    BasicShapeLibrary::ReleaseDeviceObjects();
    // The sun's depth maps are the device's: the next device makes its own on the first frame that needs them.
    ReleaseShadowMaps();
    // Only the manager's buffers go; the lights stay in its tree for the next device.
    lightManager.Release();
    ReleaseBuiltinModels();
    ReleaseTexturesForDeviceLoss();
    delete renderer;
    renderer = nullptr;
    // The slots are cleared rather than deleted because twins hold the same pointer. The loop
    // below deletes through the pool and relies on each deletion shrinking it.
    for (GpuProgram*& program : programs)
        program = nullptr;
    // The programs live in one pool: the device takes them with it (the GL context goes next).
    while (GpuProgram::ManagedCount() > 0)
        delete GpuProgram::ManagedAt(GpuProgram::ManagedCount() - 1);
    DestroyQuadIndexBuffer();
}

/*
 * Defines the shared rasterizer, stencil, depth, blend, filter and wrap states that draw code
 * picks by pointer, and creates them once. The handles start null; a static object at the end
 * calls CreateRenderStatePresets, which fills the stencil faces, builds the states and assigns the
 * handles. The second set of names are references to the handle pointers, not copies, so they see
 * a handle that is assigned later. Static initialisers in other source files run in no fixed order
 * relative to this one, so code there must call CreateRenderStatePresets before using a handle.
 */
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/RenderBuffer.h"

RasterizerState* RasterizerState::CullBack = nullptr;
RasterizerState* RasterizerState::CullFront = nullptr;
RasterizerState* RasterizerState::CullNone = nullptr;
RasterizerState* RasterizerState::CullNoneScissor = nullptr;

StencilState* StencilState::Disabled = nullptr;
StencilState* StencilState::ClearBit0 = nullptr;
StencilState* StencilState::SetBit0 = nullptr;
StencilState* StencilState::SetBit1 = nullptr;
StencilState* StencilState::TestBit0Clear = nullptr;
StencilState* StencilState::TestBit0Set = nullptr;
StencilState* StencilState::SetBit1WhereClear = nullptr;
StencilState* StencilState::WriteRef[10] = {};
StencilState* StencilState::EqualRef[10] = {};
StencilState* StencilState::NotEqualRef[10] = {};

DepthState* DepthState::WriteOnly = nullptr;
DepthState* DepthState::TestLess = nullptr;
DepthState* DepthState::TestWriteLess = nullptr;
DepthState* DepthState::TestWriteLessEqual = nullptr;
DepthState* DepthState::WriteAlways = nullptr;
DepthState* DepthState::TestLessEqual = nullptr;
DepthState* DepthState::TestGreater = nullptr;
DepthState* DepthState::EffectsReadOnly = nullptr;
DepthState* DepthState::EffectsReadOnlyOwnDepth = nullptr;

BlendState* BlendState::Additive = nullptr;
BlendState* BlendState::AlphaAdditive = nullptr;
BlendState* BlendState::Premultiplied = nullptr;
BlendState* BlendState::AlphaBlend = nullptr;
BlendState* BlendState::Opaque = nullptr;
BlendState* BlendState::Multiply = nullptr;
BlendState* BlendState::Screen = nullptr;
BlendState* BlendState::OpaqueZeroAlpha = nullptr;

// The names differ in their minification: LinearMipNearest samples linearly inside the nearest mip
// level, while LinearNearestMip magnifies linearly but minifies with the nearest texel of the
// nearest level.
FilterState* FilterState::Nearest = nullptr;
FilterState* FilterState::NearestMipNearest = nullptr;
FilterState* FilterState::Linear = nullptr;
FilterState* FilterState::LinearMipNearest = nullptr;
FilterState* FilterState::Trilinear = nullptr;
FilterState* FilterState::LinearNearestMip = nullptr;
FilterState* FilterState::LinearAniso2 = nullptr;
FilterState* FilterState::LinearMipNearestAniso2 = nullptr;
FilterState* FilterState::LinearNearestMipAniso2 = nullptr;
FilterState* FilterState::ShadowCompare = nullptr;
FilterState* FilterState::StdLinear = nullptr;
FilterState* FilterState::StdMip = nullptr;
FilterState* FilterState::StdNearestMip = nullptr;
FilterState* FilterState::HighLinear = nullptr;
FilterState* FilterState::HighMip = nullptr;
FilterState* FilterState::HighNearestMip = nullptr;
FilterState* FilterState::AnisoLinear = nullptr;
FilterState* FilterState::AnisoMip = nullptr;
FilterState* FilterState::AnisoNearestMip = nullptr;
FilterState* FilterState::Particle = nullptr;

WrapState* WrapState::Clamp = nullptr;
WrapState* WrapState::Repeat = nullptr;
WrapState* WrapState::Mirror = nullptr;
WrapState* WrapState::Particle = nullptr;

StencilFace StencilFaceVolumeBack;
StencilFace StencilFaceVolumeFront;
StencilFace StencilFaceClearBit0;
StencilFace StencilFaceSetBit0;
StencilFace StencilFaceSetBit1;
StencilFace StencilFaceOutsideBit0;
StencilFace StencilFaceInsideBit0;
StencilFace StencilFaceSetBit1Outside;
StencilFace StencilFaceWriteValue[10];
StencilFace StencilFaceEqualValue[10];
StencilFace StencilFaceNotEqualValue[10];

// Bound while the pointers are still null; assigning through one of these references changes the
// handle under both names.
WrapState*& WrapClamp = WrapState::Clamp;
WrapState*& WrapRepeat = WrapState::Repeat;
WrapState*& WrapMirror = WrapState::Mirror;

FilterState*& FilterNearest = FilterState::Nearest;
FilterState*& FilterNearestMipNearest = FilterState::NearestMipNearest;
FilterState*& FilterLinear = FilterState::Linear;
FilterState*& FilterLinearMipNearest = FilterState::LinearMipNearest;
FilterState*& FilterTrilinear = FilterState::Trilinear;
FilterState*& FilterLinearNearestMip = FilterState::LinearNearestMip;
FilterState*& FilterLinearAniso = FilterState::LinearAniso2;
FilterState*& FilterLinearMipNearestAniso = FilterState::LinearMipNearestAniso2;
FilterState*& FilterLinearNearestMipAniso = FilterState::LinearNearestMipAniso2;
FilterState*& FilterShadowCompare = FilterState::ShadowCompare;
FilterState*& FilterSelLinear = FilterState::StdLinear;
FilterState*& FilterSelMip = FilterState::StdMip;
FilterState*& FilterSelNearestMip = FilterState::StdNearestMip;
FilterState*& FilterSelLinearAniso = FilterState::HighLinear;
FilterState*& FilterSelMipAniso = FilterState::HighMip;
FilterState*& FilterSelNearestMipAniso = FilterState::HighNearestMip;
FilterState*& FilterDeviceLinear = FilterState::AnisoLinear;
FilterState*& FilterDeviceMip = FilterState::AnisoMip;
FilterState*& FilterDeviceNearestMip = FilterState::AnisoNearestMip;

BlendState*& BlendAdditive = BlendState::Additive;
BlendState*& BlendAlphaAdditive = BlendState::AlphaAdditive;
BlendState*& BlendPremultiplied = BlendState::Premultiplied;
BlendState*& BlendAlpha = BlendState::AlphaBlend;
BlendState*& BlendOpaque = BlendState::Opaque;
BlendState*& BlendMultiply = BlendState::Multiply;
BlendState*& BlendScreen = BlendState::Screen;
BlendState*& BlendOpaqueNoAlpha = BlendState::OpaqueZeroAlpha;

DepthState*& DepthOff = DepthState::WriteOnly;
DepthState*& DepthTestOnly = DepthState::TestLess;
DepthState*& DepthDefault = DepthState::TestWriteLess;
DepthState*& DepthLessEqual = DepthState::TestWriteLessEqual;
DepthState*& DepthAlways = DepthState::WriteAlways;
DepthState*& DepthLessEqualTestOnly = DepthState::TestLessEqual;
// Particles, trails and glows: tested against the scene's depth, never writing it.
DepthState*& DepthEffects = DepthState::TestLessEqual;
DepthState*& DepthGreaterTestOnly = DepthState::TestGreater;
// Role names over existing states: rebinding one here changes that role alone, while assigning
// through it would change the shared handle.
BlendState*& BlendSpawnBase = BlendState::Premultiplied;
DepthState*& DepthSpawnBase = DepthState::TestLessEqual;

StencilState*& StencilOff = StencilState::Disabled;
StencilState*& StencilClearBit0 = StencilState::ClearBit0;
StencilState*& StencilSetBit0 = StencilState::SetBit0;
StencilState*& StencilSetBit1 = StencilState::SetBit1;
StencilState*& StencilOutsideBit0 = StencilState::TestBit0Clear;
StencilState*& StencilInsideBit0 = StencilState::TestBit0Set;
StencilState*& StencilSetBit1Outside = StencilState::SetBit1WhereClear;
StencilState* (&StencilWriteValue)[10] = StencilState::WriteRef;
StencilState* (&StencilEqualValue)[10] = StencilState::EqualRef;
StencilState* (&StencilNotEqualValue)[10] = StencilState::NotEqualRef;

BlendState*& BlendUnderWater = BlendState::AlphaBlend;
DepthState*& DepthUnderWater = DepthState::TestLess;
// This state sets bit 0, which the two below test as clear or set, so draws using it must come
// first for them to tell the areas apart.
StencilState*& StencilUnderWaterSurface = StencilState::SetBit0;
StencilState*& StencilUnderWaterVolume = StencilState::TestBit0Clear;
StencilState*& StencilUnderWaterThroughSurface = StencilState::TestBit0Set;

RasterizerState*& RasterCullBack = RasterizerState::CullBack;
RasterizerState*& RasterCullFront = RasterizerState::CullFront;
RasterizerState*& RasterNoCull = RasterizerState::CullNone;
RasterizerState*& RasterNoCullScissor = RasterizerState::CullNoneScissor;

LightRecord DefaultLightRecord = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
RenderBuffer* DefaultRenderBuffer = nullptr;

namespace
{
constexpr uint32_t kPresetAllBits = 0xFFFFFFFFu;

StencilFace PresetFace(uint16_t fail, uint16_t depthFail, uint16_t pass, uint16_t func, uint32_t ref,
                       uint32_t readMask, uint32_t writeMask)
{
    return StencilFace{fail, depthFail, pass, func, ref, readMask, writeMask};
}

bool g_renderPresetsCreated = false;
}

void CreateRenderStatePresets()
{
    // A second run would build duplicate objects and move the handles to them, while pointers
    // taken earlier would still name the first set.
    if (g_renderPresetsCreated)
        return;
    g_renderPresetsCreated = true;

    // Default GPU objects: the placeholders for client memory.
    BufferObject::DefaultVertex = new BufferObject("Default", BUFFER_TARGET_VERTEX, 0, false);
    BufferObject::DefaultIndex = new BufferObject("Default", BUFFER_TARGET_INDEX, 0, false);

    // Depth-fail volume counting: a hidden back face adds 1 and a hidden front face subtracts 1,
    // leaving a net change where a surface lies inside a volume. Wrapping lets the faces come in
    // either order: in 8 bits, 0 goes to 255 and back to 0. A pixel holding 128 fails the stencil
    // test and keeps its value.
    StencilFaceVolumeBack = PresetFace(STENCIL_KEEP, STENCIL_INCR_WRAP, STENCIL_KEEP, CMP_NOTEQUAL, 128, kPresetAllBits, kPresetAllBits);
    StencilFaceVolumeFront = PresetFace(STENCIL_KEEP, STENCIL_DECR_WRAP, STENCIL_KEEP, CMP_NOTEQUAL, 128, kPresetAllBits, kPresetAllBits);
    // Masks of 1 confine the write to bit 0: a stored 7 becomes 6, and the set version below turns
    // 6 into 7.
    StencilFaceClearBit0 = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_ZERO, CMP_ALWAYS, 0, 1, 1);
    StencilFaceSetBit0 = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_REPLACE, CMP_ALWAYS, 1, 1, 1);
    // Replaces on depth fail as well, so hidden fragments also mark bit 1: a stored 5 becomes 7.
    StencilFaceSetBit1 = PresetFace(STENCIL_KEEP, STENCIL_REPLACE, STENCIL_REPLACE, CMP_ALWAYS, 2, 2, 2);
    // Compares after masking with 1, so a stored 6 passes and 7 fails; the three keep operations
    // leave the value alone.
    StencilFaceOutsideBit0 = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, CMP_NOTEQUAL, 1, 1, 1);
    StencilFaceInsideBit0 = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, CMP_EQUAL, 1, 1, 1);
    // Passes where bit 1 is clear and then sets it, so a pixel is drawn once: a stored 1 becomes
    // 3, and a second fragment there fails.
    StencilFaceSetBit1Outside = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_REPLACE, CMP_NOTEQUAL, 2, 2, 2);
    for (uint32_t i = 0; i < 10; ++i)
    {
        // Full masks make these three use the entire value: with i = 3 the first stores 3, and the
        // next two pass where the stored value is, or is not, 3.
        StencilFaceWriteValue[i] = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_REPLACE, CMP_ALWAYS, i, kPresetAllBits, kPresetAllBits);
        StencilFaceEqualValue[i] = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, CMP_EQUAL, i, kPresetAllBits, kPresetAllBits);
        StencilFaceNotEqualValue[i] = PresetFace(STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP, CMP_NOTEQUAL, i, kPresetAllBits, kPresetAllBits);
    }

    WrapState::Clamp = new WrapState(WRAP_CLAMP, WRAP_CLAMP);
    WrapState::Repeat = new WrapState(WRAP_REPEAT, WRAP_REPEAT);
    WrapState::Mirror = new WrapState(WRAP_MIRROR, WRAP_MIRROR);

    // Rows without a handle live in the registry only.
    FilterState::Nearest = new FilterState(FILTER_NEAREST, FILTER_NEAREST, 1.0f);
    FilterState::NearestMipNearest = new FilterState(FILTER_NEAREST, FILTER_NEAREST_MIP_NEAREST, 1.0f);
    new FilterState(FILTER_NEAREST, FILTER_NEAREST_MIP_LINEAR, 1.0f);
    FilterState::Linear = new FilterState(FILTER_LINEAR, FILTER_LINEAR, 1.0f);
    FilterState::LinearMipNearest = new FilterState(FILTER_LINEAR, FILTER_LINEAR_MIP_NEAREST, 1.0f);
    FilterState::Trilinear = new FilterState(FILTER_LINEAR, FILTER_LINEAR_MIP_LINEAR, 1.0f);
    new FilterState(FILTER_LINEAR, FILTER_NEAREST, 1.0f);
    FilterState::LinearNearestMip = new FilterState(FILTER_LINEAR, FILTER_NEAREST_MIP_NEAREST, 1.0f);
    new FilterState(FILTER_LINEAR, FILTER_NEAREST_MIP_LINEAR, 1.0f);
    // The first eight of the nine pairs above, in the same order, with 2.0 as the last argument;
    // linear with FILTER_NEAREST_MIP_LINEAR has no such row.
    new FilterState(FILTER_NEAREST, FILTER_NEAREST, 2.0f);
    new FilterState(FILTER_NEAREST, FILTER_NEAREST_MIP_NEAREST, 2.0f);
    new FilterState(FILTER_NEAREST, FILTER_NEAREST_MIP_LINEAR, 2.0f);
    FilterState::LinearAniso2 = new FilterState(FILTER_LINEAR, FILTER_LINEAR, 2.0f);
    FilterState::LinearMipNearestAniso2 = new FilterState(FILTER_LINEAR, FILTER_LINEAR_MIP_NEAREST, 2.0f);
    new FilterState(FILTER_LINEAR, FILTER_LINEAR_MIP_LINEAR, 2.0f);
    new FilterState(FILTER_LINEAR, FILTER_NEAREST, 2.0f);
    FilterState::LinearNearestMipAniso2 = new FilterState(FILTER_LINEAR, FILTER_NEAREST_MIP_NEAREST, 2.0f);
    // Takes the same arguments as Linear but is an object of its own, so a pointer comparison
    // tells the two apart.
    FilterState::ShadowCompare = new FilterState(FILTER_LINEAR, FILTER_LINEAR, 1.0f);

    // These lines copy pointers, so they must follow the rows above; reassigning Linear later
    // would leave StdLinear on the old object.
    FilterState::StdLinear = FilterState::Linear;
    FilterState::StdMip = FilterState::LinearMipNearest;
    FilterState::StdNearestMip = FilterState::LinearNearestMip;
    FilterState::HighLinear = FilterState::LinearAniso2;
    FilterState::HighMip = FilterState::LinearMipNearestAniso2;
    FilterState::HighNearestMip = FilterState::LinearNearestMipAniso2;
    FilterState::AnisoLinear = FilterState::HighLinear;
    FilterState::AnisoMip = FilterState::HighMip;
    FilterState::AnisoNearestMip = FilterState::HighNearestMip;
    FilterState::Particle = FilterState::Linear;
    WrapState::Particle = WrapState::Clamp;

    // Overwrites the zeros from the definition; code that copied the record earlier keeps those
    // zeros.
    DefaultLightRecord = LightRecord{{{0, 1, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}};

    // With the usual add equation the first factor scales the source and the second the target:
    // source + target here, source * alpha + target on the next line.
    BlendState::Additive = new BlendState(BLEND_ONE, BLEND_ONE);
    BlendState::AlphaAdditive = new BlendState(BLEND_SRC_ALPHA, BLEND_ONE);
    // The last two factors apply to alpha: ZERO and ONE keep the target's alpha as it was. Colour
    // 0.2 with alpha 0.25 over 0.8 gives 0.2 + 0.8 * 0.75 = 0.8.
    BlendState::Premultiplied = new BlendStateSeparate(BLEND_ONE, BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ZERO, BLEND_ONE);
    BlendState::AlphaBlend = new BlendStateSeparate(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ZERO, BLEND_ONE);
    BlendState::Opaque = new BlendState(BLEND_ONE, BLEND_ZERO);
    // Source * target, so white leaves the target unchanged; 0.5 over 0.4 gives 0.2.
    BlendState::Multiply = new BlendState(BLEND_DST_COLOR, BLEND_ZERO);
    new BlendState(BLEND_DST_COLOR, BLEND_ONE);
    // Source * (1 - target) + target: 0.5 over 0.5 gives 0.75, and inputs up to 1 cannot push the
    // result past 1.
    BlendState::Screen = new BlendState(BLEND_ONE_MINUS_DST_COLOR, BLEND_ONE);
    new BlendState(BLEND_ZERO, BLEND_ONE_MINUS_SRC_ALPHA);
    new BlendStateSeparate(BLEND_ONE, BLEND_ZERO, BLEND_ONE, BLEND_ONE);
    // Replaces colour but writes 0 to alpha whatever the shader outputs, unlike Opaque, which
    // stores the source alpha.
    BlendState::OpaqueZeroAlpha = new BlendStateSeparate(BLEND_ONE, BLEND_ZERO, BLEND_ZERO, BLEND_ZERO);

    DepthState::WriteOnly = new DepthState(false, true, CMP_LESS);
    DepthState::TestLess = new DepthState(true, false, CMP_LESS);
    DepthState::TestWriteLess = new DepthState(true, true, CMP_LESS);
    DepthState::TestWriteLessEqual = new DepthState(true, true, CMP_LEQUAL);
    // Keeps the test enabled with a comparison that always passes, because OpenGL writes no depth
    // while the depth test is off.
    DepthState::WriteAlways = new DepthState(true, true, CMP_ALWAYS);
    new DepthState(true, false, CMP_EQUAL);
    new DepthState(true, false, CMP_NOTEQUAL);
    DepthState::TestLessEqual = new DepthState(true, false, CMP_LEQUAL);
    DepthState::TestGreater = new DepthState(true, false, CMP_GREATER);
    // LEQUAL lets through a fragment at exactly the stored depth, which the strict LESS of the
    // next handle rejects. DepthEffects is bound to TestLessEqual itself, so repointing this
    // handle does not move it.
    DepthState::EffectsReadOnly = DepthState::TestLessEqual;
    DepthState::EffectsReadOnlyOwnDepth = DepthState::TestLess;

    StencilState::Disabled = new StencilState();
    // Built from the faces filled in above, so this block has to stay after them.
    new StencilState(StencilFaceVolumeFront, StencilFaceVolumeBack);
    StencilState::ClearBit0 = new StencilState(StencilFaceClearBit0);
    StencilState::SetBit0 = new StencilState(StencilFaceSetBit0);
    StencilState::SetBit1 = new StencilState(StencilFaceSetBit1);
    StencilState::TestBit0Clear = new StencilState(StencilFaceOutsideBit0);
    StencilState::TestBit0Set = new StencilState(StencilFaceInsideBit0);
    StencilState::SetBit1WhereClear = new StencilState(StencilFaceSetBit1Outside);
    for (int i = 0; i < 10; ++i)
        StencilState::WriteRef[i] = new StencilState(StencilFaceWriteValue[i]);
    for (int i = 0; i < 10; ++i)
        StencilState::EqualRef[i] = new StencilState(StencilFaceEqualValue[i]);
    for (int i = 0; i < 10; ++i)
        StencilState::NotEqualRef[i] = new StencilState(StencilFaceNotEqualValue[i]);

    RasterizerState::CullBack = new RasterizerState(CULL_BACK, false);
    RasterizerState::CullFront = new RasterizerState(CULL_FRONT, false);
    RasterizerState::CullNone = new RasterizerState(CULL_NONE, false);
    RasterizerState::CullNoneScissor = new RasterizerState(CULL_NONE, true);

    // Clear mask 0 makes HasColor, HasDepth and HasStencil false, and the size stays 0 by 0 until
    // rect is set.
    DefaultRenderBuffer = new RenderBuffer(0, 0, 0, 0);
}

namespace
{
// Before the entry function: the presets exist by the time any code draws.
struct RenderStatePresetsMaker
{
    // Keep this object last in the file: run-time initialisation follows definition order, so an
    // object defined after it could be reset once the presets were in place. If creation has
    // already been called from elsewhere, this call returns at once.
    RenderStatePresetsMaker() { CreateRenderStatePresets(); }
} g_renderStatePresetsMaker;
}

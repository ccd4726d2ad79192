#pragma once
// Fixed-function render state as small immutable objects, shared through the presets of
// RenderStatePresets.h and compared by identity. The device applies rasterizer, stencil, depth and blend
// states (GraphicsOGL::ApplyStates); filter and wrap states are applied by each texture to itself.
// Every object registers in its class's instance registry; a full registry reports the registry assertion
// and the object still works as a state, unregistered.
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

// Index encodings stored in the states (see the GL tables in RenderStates.cpp).
enum CullMode : uint16_t { CULL_BACK = 0, CULL_FRONT = 1, CULL_NONE = 2 };
enum CompareFunc : uint16_t
{
    CMP_NEVER = 0, CMP_LESS, CMP_EQUAL, CMP_LEQUAL, CMP_GREATER, CMP_NOTEQUAL, CMP_GEQUAL, CMP_ALWAYS
};
enum StencilOp : uint16_t
{
    STENCIL_ZERO = 0, STENCIL_KEEP, STENCIL_REPLACE, STENCIL_INCR, STENCIL_DECR, STENCIL_INVERT,
    STENCIL_INCR_WRAP, STENCIL_DECR_WRAP
};
enum BlendFactor : uint16_t
{
    BLEND_ZERO = 0, BLEND_ONE, BLEND_SRC_COLOR, BLEND_ONE_MINUS_SRC_COLOR, BLEND_SRC_ALPHA,
    BLEND_ONE_MINUS_SRC_ALPHA, BLEND_DST_ALPHA, BLEND_ONE_MINUS_DST_ALPHA, BLEND_DST_COLOR,
    BLEND_ONE_MINUS_DST_COLOR, BLEND_SRC_ALPHA_SATURATE
};
// Linear comes first, unlike the GL enumeration.
enum TextureFilter : uint16_t
{
    FILTER_LINEAR = 0, FILTER_NEAREST, FILTER_NEAREST_MIP_NEAREST, FILTER_NEAREST_MIP_LINEAR,
    FILTER_LINEAR_MIP_NEAREST, FILTER_LINEAR_MIP_LINEAR
};
enum TextureWrap : uint16_t { WRAP_CLAMP = 0, WRAP_REPEAT, WRAP_MIRROR };

// GL values of the encodings; an index out of range is reported and answered with entry 0.
uint32_t GLCullFace(uint16_t cull);
uint32_t GLCompareFunc(uint16_t func);
uint32_t GLStencilOp(uint16_t op);
uint32_t GLBlendFactor(uint16_t factor);
uint32_t GLTextureFilter(uint16_t filter);
uint32_t GLTextureWrap(uint16_t wrap);

class RasterizerState : public ManagedArray<RasterizerState, 4>
{
public:
    RasterizerState(uint16_t cullMode, bool scissor);

    const uint16_t cullMode;
    const bool scissorEnabled;

    static RasterizerState* CullBack;
    static RasterizerState* CullFront;
    static RasterizerState* CullNone; // the device's initial state
    static RasterizerState* CullNoneScissor;
};

// One side's stencil set-up, copied by value into the states.
struct StencilFace
{
    uint16_t stencilFailOp = STENCIL_KEEP;
    uint16_t depthFailOp = STENCIL_KEEP;
    uint16_t passOp = STENCIL_KEEP;
    uint16_t func = CMP_ALWAYS;
    uint32_t reference = 0;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;

    bool operator==(const StencilFace&) const = default;
};

class StencilState : public ManagedArray<StencilState, 64>
{
public:
    StencilState();                                              // disabled, default faces
    explicit StencilState(const StencilFace& face);              // enabled, both faces alike
    StencilState(const StencilFace& front, const StencilFace& back); // enabled, two-sided

    const StencilFace front;
    const StencilFace back; // used only when two-sided
    const bool enabled;
    const bool twoSided;
    // Whether a draw under this state can leave bit 0 of the stencil set (the vegetation lighting's mark).
    const bool marksBit0;

    static StencilState* Disabled; // the device's initial state
    static StencilState* ClearBit0;
    static StencilState* SetBit0;
    static StencilState* SetBit1;
    static StencilState* TestBit0Clear;
    static StencilState* TestBit0Set;
    static StencilState* SetBit1WhereClear;
    static StencilState* WriteRef[10];
    static StencilState* EqualRef[10];
    static StencilState* NotEqualRef[10];
};

class DepthState : public ManagedArray<DepthState, 16>
{
public:
    DepthState(bool testEnabled, bool writeEnabled, uint16_t func);

    const bool testEnabled;
    const bool writeEnabled;
    const uint16_t func;

    static DepthState* WriteOnly; // the device's initial state
    static DepthState* TestLess;
    static DepthState* TestWriteLess;
    static DepthState* TestWriteLessEqual;
    static DepthState* WriteAlways;
    static DepthState* TestLessEqual;
    static DepthState* TestGreater;
    // Effects drawn over the scene read its depth and never write it; the variant is for targets that
    // carry a depth attachment of their own (RENDER_MASK_DEPTH). Aliases of the rows above.
    static DepthState* EffectsReadOnly;
    static DepthState* EffectsReadOnlyOwnDepth;
};

class BlendStateSeparate;

// Blend and separate blend share one registry.
class BlendState : public ManagedArray<BlendState, 16>
{
public:
    BlendState(uint16_t source, uint16_t destination);

    // Sends the blend function to GL.
    virtual void Apply() const;
    // The separate form of this state, or null for a plain one.
    virtual const BlendStateSeparate* AsSeparate() const { return nullptr; }

    const uint16_t source;      // colour source factor for a separate state
    const uint16_t destination; // colour destination factor for a separate state

    static BlendState* Additive;
    static BlendState* AlphaAdditive;
    static BlendState* Premultiplied;
    static BlendState* AlphaBlend;
    static BlendState* Opaque; // the device's initial state; blending is off while it is applied
    static BlendState* Multiply;
    static BlendState* Screen;
    static BlendState* OpaqueZeroAlpha;
};

class BlendStateSeparate : public BlendState
{
public:
    BlendStateSeparate(uint16_t colorSource, uint16_t colorDestination, uint16_t alphaSource,
                       uint16_t alphaDestination);

    void Apply() const override;
    const BlendStateSeparate* AsSeparate() const override { return this; }

    const uint16_t alphaSource;
    const uint16_t alphaDestination;
};

class FilterState : public ManagedArray<FilterState, 32>
{
public:
    FilterState(uint16_t magFilter, uint16_t minFilter, float maxAnisotropy = 1.0f);

    const uint16_t magFilter;
    const uint16_t minFilter;
    const float maxAnisotropy;

    static FilterState* Nearest;
    static FilterState* NearestMipNearest;
    static FilterState* Linear;
    static FilterState* LinearMipNearest;
    static FilterState* Trilinear;
    static FilterState* LinearNearestMip;
    static FilterState* LinearAniso2;
    static FilterState* LinearMipNearestAniso2;
    static FilterState* LinearNearestMipAniso2;
    // Recognised by identity: a texture given exactly this object also switches on depth comparison.
    static FilterState* ShadowCompare;

    // Quality aliases: textures and models use these rather than the presets.
    static FilterState* StdLinear;
    static FilterState* StdMip;
    static FilterState* StdNearestMip;
    static FilterState* HighLinear;     // moved to StdLinear's target by the device for tiers above 0
    static FilterState* HighMip;
    static FilterState* HighNearestMip;
    static FilterState* AnisoLinear;    // replaced by the device with its maximum anisotropy
    static FilterState* AnisoMip;
    static FilterState* AnisoNearestMip;
    // The particle textures' filter (light maps and masks: no mip chain is needed for 3 x 3 cells).
    static FilterState* Particle;
};

class WrapState : public ManagedArray<WrapState, 8>
{
public:
    WrapState(uint16_t wrapS, uint16_t wrapT);

    const uint16_t wrapS;
    const uint16_t wrapT; // also R on cube maps

    static WrapState* Clamp;
    static WrapState* Repeat;
    static WrapState* Mirror;
    // The particle textures' wrap: cells sampled in rotating squares never cross the texture's edge.
    static WrapState* Particle;
};

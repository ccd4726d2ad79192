/*
 * Turns the compact indices stored in render states into OpenGL constants and builds the state
 * objects. Each GL* function reads its own table through one bounds-checked lookup. Constructors
 * only store values, apart from the stencil ones, which also work out whether a draw may mark bit
 * 0. The blend states alone send themselves to GL here, translating their factors on each Apply.
 */
#include "SDK/Graphics/RenderStates.h"
#include "SDK/utils/Debug.h"

#include "SDK/Graphics/GLFunctions.h"

namespace
{
// CULL_NONE (2) has no entry: passing it trips the lookup's assertion and yields GL_BACK, so test
// for it before asking for a face.
const uint32_t kRsCullTable[] = {GL_BACK, GL_FRONT};
const uint32_t kRsCompareTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kRsStencilOpTable[] = {GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const uint32_t kRsBlendTable[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                  GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA_SATURATE};
// Magnification accepts only the first two entries in GL; the mipmap entries are valid for
// minification alone.
const uint32_t kRsFilterTable[] = {GL_LINEAR, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_NEAREST,
                                   GL_LINEAR_MIPMAP_LINEAR};
const uint32_t kRsWrapTable[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};

// These checks compare lengths only. Swapping two entries still compiles, so keep each table in
// its enum's order.
static_assert(sizeof(kRsCompareTable) / sizeof(uint32_t) == CMP_ALWAYS + 1);
static_assert(sizeof(kRsStencilOpTable) / sizeof(uint32_t) == STENCIL_DECR_WRAP + 1);
static_assert(sizeof(kRsBlendTable) / sizeof(uint32_t) == BLEND_SRC_ALPHA_SATURATE + 1);
static_assert(sizeof(kRsFilterTable) / sizeof(uint32_t) == FILTER_LINEAR_MIP_LINEAR + 1);
static_assert(sizeof(kRsWrapTable) / sizeof(uint32_t) == WRAP_MIRROR + 1);

// N is deduced from the table, so the bound follows its length: blend index 11 is already outside
// and gives GL_ZERO.
template <size_t N>
uint32_t RsLookup(const uint32_t (&table)[N], uint16_t index)
{
    KV_ASSERT(index < N);
    return index < N ? table[index] : table[0];
}
}

uint32_t GLCullFace(uint16_t cull) { return RsLookup(kRsCullTable, cull); }
uint32_t GLCompareFunc(uint16_t func) { return RsLookup(kRsCompareTable, func); }
uint32_t GLStencilOp(uint16_t op) { return RsLookup(kRsStencilOpTable, op); }
uint32_t GLBlendFactor(uint16_t factor) { return RsLookup(kRsBlendTable, factor); }
uint32_t GLTextureFilter(uint16_t filter) { return RsLookup(kRsFilterTable, filter); }
uint32_t GLTextureWrap(uint16_t wrap) { return RsLookup(kRsWrapTable, wrap); }

RasterizerState::RasterizerState(uint16_t cull, bool scissor) : cullMode(cull), scissorEnabled(scissor) {}

namespace
{
bool OpMaySetBit0(uint16_t op, const StencilFace& face)
{
    // KEEP and ZERO never turn the bit on, and a write mask without bit 0 shields it from every
    // operation.
    if (!(face.writeMask & 1u) || op == STENCIL_KEEP || op == STENCIL_ZERO)
        return false;
    // REPLACE writes the reference, so 3 sets bit 0 and 2 does not. Increments, decrements and
    // inversion depend on the stored value (0 + 1 = 1) and count as possible.
    return op != STENCIL_REPLACE || (face.reference & 1u);
}

// The compare function is ignored, so the answer may be a needless yes; Scene's vegetation
// lighting pass relies on there being no wrong no.
bool FaceMaySetBit0(const StencilFace& face)
{
    return OpMaySetBit0(face.stencilFailOp, face) || OpMaySetBit0(face.depthFailOp, face) ||
           OpMaySetBit0(face.passOp, face);
}
} // namespace

StencilState::StencilState() : front(), back(), enabled(false), twoSided(false), marksBit0(false) {}
StencilState::StencilState(const StencilFace& face)
    : front(face), back(face), enabled(true), twoSided(false), marksBit0(FaceMaySetBit0(face))
{
}
StencilState::StencilState(const StencilFace& frontFace, const StencilFace& backFace)
    : front(frontFace), back(backFace), enabled(true), twoSided(true),
      marksBit0(FaceMaySetBit0(frontFace) || FaceMaySetBit0(backFace))
{
}

DepthState::DepthState(bool test, bool write, uint16_t function)
    : testEnabled(test), writeEnabled(write), func(function)
{
}

BlendState::BlendState(uint16_t src, uint16_t dst) : source(src), destination(dst) {}

void BlendState::Apply() const { gl.BlendFunc(GLBlendFactor(source), GLBlendFactor(destination)); }

// The base keeps the colour pair, so reading source and destination through a BlendState pointer
// misses the alpha factors; use AsSeparate for those.
BlendStateSeparate::BlendStateSeparate(uint16_t colorSource, uint16_t colorDestination, uint16_t alphaSrc,
                                       uint16_t alphaDst)
    : BlendState(colorSource, colorDestination), alphaSource(alphaSrc), alphaDestination(alphaDst)
{
}

void BlendStateSeparate::Apply() const
{
    gl.BlendFuncSeparate(GLBlendFactor(source), GLBlendFactor(destination), GLBlendFactor(alphaSource),
                        GLBlendFactor(alphaDestination));
}

FilterState::FilterState(uint16_t mag, uint16_t min, float anisotropy)
    : magFilter(mag), minFilter(min), maxAnisotropy(anisotropy)
{
}

WrapState::WrapState(uint16_t s, uint16_t t) : wrapS(s), wrapT(t) {}

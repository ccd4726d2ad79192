/*
 * Checks the shared render-state presets and the tables that turn engine enum values into GL
 * constants. Presets enrol in a registry per state type as they are constructed, so the tests
 * compare registry positions, pointer identity and field values, without opening a device. The
 * presets and their handles are global and can be changed, and so is the assert override: a test
 * that alters one puts it back before it ends, or later tests in the same process would see the
 * change.
 */
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Shared by the tests that provoke an assert; each sets the count to 0 before installing the
// handler.
int g_presetAsserts = 0;
std::string g_presetAssertText;

// Answers with "continue", so the code that raised the assert runs on and its fallback can be
// checked. The text is copied into a string, so it can be read after the call.
int CountPresetAssert(const char* text, const char*)
{
    ++g_presetAsserts;
    g_presetAssertText = text;
    return ASSERT_ANSWER_CONTINUE;
}
}

// Everything is made before main runs; the registries hold the presets in creation order.
TEST(RenderStatePresets, RegistriesHoldPresetsInCreationOrder)
{
    // Exact counts: a preset added or removed anywhere changes them, and one inserted in the
    // middle also shifts the positions checked below.
    EXPECT_EQ(RasterizerState::ManagedCount(), 4);
    EXPECT_EQ(StencilState::ManagedCount(), 38);
    EXPECT_EQ(DepthState::ManagedCount(), 9);
    EXPECT_EQ(BlendState::ManagedCount(), 11);
    EXPECT_EQ(WrapState::ManagedCount(), 3);
    EXPECT_GE(FilterState::ManagedCount(), 18); // a device adds its three anisotropic filters

    EXPECT_EQ(RasterizerState::ManagedAt(0), RasterCullBack);
    EXPECT_EQ(RasterizerState::ManagedAt(3), RasterNoCullScissor);
    EXPECT_EQ(StencilState::ManagedAt(0), StencilOff);
    EXPECT_TRUE(StencilState::ManagedAt(1)->twoSided); // the nameless volume state
    // The stencil registry holds 8 single states at 0 to 7, then three runs of ten: written values
    // at 8 to 17, equal tests at 18 to 27, not-equal tests at 28 to 37. That makes 38.
    EXPECT_EQ(StencilState::ManagedAt(8), StencilWriteValue[0]);
    EXPECT_EQ(StencilState::ManagedAt(18), StencilEqualValue[0]);
    EXPECT_EQ(StencilState::ManagedAt(37), StencilNotEqualValue[9]);
    EXPECT_EQ(FilterState::ManagedAt(17), FilterShadowCompare);
    EXPECT_EQ(BlendState::ManagedAt(10), BlendOpaqueNoAlpha);
    EXPECT_EQ(DepthState::ManagedAt(8), DepthGreaterTestOnly);

    EXPECT_STREQ(BufferObject::DefaultVertex->GetName(), "Default");
    EXPECT_EQ(BufferObject::DefaultIndex->GetTarget(), BUFFER_TARGET_INDEX);
    // Handle 0 is GL's "no buffer bound", under which vertex pointers refer to client memory.
    EXPECT_EQ(BufferObject::DefaultVertex->GetHandle(), 0u);
    ASSERT_NE(DefaultRenderBuffer, nullptr);
    EXPECT_EQ(DefaultRenderBuffer->depthLoadAction, 2);
    EXPECT_EQ(DefaultRenderBuffer->colorStoreActions[2], 1);
    EXPECT_EQ(DefaultLightRecord.vectors[0][1], 1.0f);
    EXPECT_EQ(DefaultLightRecord.vectors[3][2], 1.0f);
}

// Presets with the same values under both naming schemes are one object.
TEST(RenderStatePresets, NamesAreAliasesOfOneObject)
{
    // These compare pointers, not contents, so a second object with equal values would fail.
    EXPECT_EQ(BlendAlpha, BlendState::AlphaBlend);
    EXPECT_EQ(DepthOff, DepthState::WriteOnly);
    EXPECT_EQ(StencilOutsideBit0, StencilState::TestBit0Clear);
    EXPECT_EQ(RasterNoCull, RasterizerState::CullNone);
    EXPECT_EQ(FilterSelLinear, FilterLinear);
    EXPECT_EQ(FilterSelMipAniso, FilterState::HighMip);
    EXPECT_NE(FilterShadowCompare, FilterLinear); // same values, recognised by identity
    // The handles are the same variables: moving one moves the other.
    FilterState* saved = FilterState::HighMip;
    // Repoints the handle for a moment. A name that held its own copy of the pointer would still
    // give the old filter and fail the next line.
    FilterState::HighMip = FilterState::StdMip;
    EXPECT_EQ(FilterSelMipAniso, FilterSelMip);
    // Restored because the handle is shared by the whole process.
    FilterState::HighMip = saved;
}

TEST(RenderStatePresets, ValuesFollowTheTables)
{
    struct DepthCase
    {
        DepthState* state;
        bool test, write;
        uint16_t func;
    };
    const DepthCase depths[] = {
        {DepthOff, false, true, CMP_LESS},        {DepthTestOnly, true, false, CMP_LESS},
        {DepthDefault, true, true, CMP_LESS},     {DepthLessEqual, true, true, CMP_LEQUAL},
        {DepthAlways, true, true, CMP_ALWAYS},    {DepthLessEqualTestOnly, true, false, CMP_LEQUAL},
        {DepthGreaterTestOnly, true, false, CMP_GREATER},
    };
    // Each row is checked field by field. DepthOff switches the test off but keeps its write flag
    // set.
    for (const DepthCase& c : depths)
    {
        EXPECT_EQ(c.state->testEnabled, c.test);
        EXPECT_EQ(c.state->writeEnabled, c.write);
        EXPECT_EQ(c.state->func, c.func);
    }

    // AsSeparate gives null for a blend without alpha factors of its own, and otherwise the object
    // itself. The ASSERT on the next line guards the dereferences after it.
    EXPECT_EQ(BlendAdditive->AsSeparate(), nullptr);
    ASSERT_EQ(BlendAlpha->AsSeparate(), BlendAlpha);
    EXPECT_EQ(BlendAlpha->AsSeparate()->alphaSource, BLEND_ZERO);
    // Source factor zero and destination factor one leave the target's alpha as it was: 0 * source
    // + 1 * destination.
    EXPECT_EQ(BlendAlpha->AsSeparate()->alphaDestination, BLEND_ONE);
    EXPECT_EQ(BlendScreen->source, BLEND_ONE_MINUS_DST_COLOR);

    // The three 2s are bit 1 as a value, 1 << 1, so the reference and both masks touch that bit
    // and no other.
    EXPECT_EQ(StencilSetBit1->front, (StencilFace{STENCIL_KEEP, STENCIL_REPLACE, STENCIL_REPLACE, CMP_ALWAYS, 2, 2, 2}));
    // The place in the array is also the stencil reference: entry 7 compares with 7.
    EXPECT_EQ(StencilEqualValue[7]->front.reference, 7u);
    EXPECT_EQ(StencilNotEqualValue[3]->front.func, CMP_NOTEQUAL);
    EXPECT_FALSE(StencilOff->enabled);
    EXPECT_FALSE(StencilWriteValue[9]->twoSided);
    // A wrapping increment goes from 255 to 0 instead of sticking at 255, so a later wrapping
    // decrement can still cancel it.
    EXPECT_EQ(StencilFaceVolumeBack.depthFailOp, STENCIL_INCR_WRAP);

    EXPECT_EQ(FilterLinearNearestMipAniso->minFilter, FILTER_NEAREST_MIP_NEAREST);
    EXPECT_EQ(FilterLinearNearestMipAniso->maxAnisotropy, 2.0f);
    EXPECT_EQ(WrapMirror->wrapT, WRAP_MIRROR);
    EXPECT_TRUE(RasterNoCullScissor->scissorEnabled);
}

// Which presets can leave stencil bit 0 set (the vegetation lighting's mark): the object mark, the written
// odd values (the tunnel mouths write 1) and the light volumes' wrapping counts; not the bit-1 marks, the
// tests, the even values nor the bit-0 clear.
TEST(RenderStatePresets, TheStatesThatCanSetBit0AreKnown)
{
    // Eight single states here and three runs of ten from the loop give 38 rows, one for each
    // registered preset.
    std::vector<std::pair<StencilState*, bool>> rows = {
        {StencilState::Disabled, false},       {StencilState::ManagedAt(1), true},
        {StencilState::ClearBit0, false},      {StencilState::SetBit0, true},
        {StencilState::SetBit1, false},        {StencilState::TestBit0Clear, false},
        {StencilState::TestBit0Set, false},    {StencilState::SetBit1WhereClear, false}};
    for (int i = 0; i < 10; ++i)
    {
        // An odd value has bit 0 set, so writing 1, 3, 5, 7 or 9 marks it. The equal and not-equal
        // states only compare and leave the bit alone.
        rows.push_back({StencilState::WriteRef[i], (i & 1) != 0});
        rows.push_back({StencilState::EqualRef[i], false});
        rows.push_back({StencilState::NotEqualRef[i], false});
    }
    // A new preset without a row stops the test here, so nobody can add one without deciding its
    // marksBit0.
    ASSERT_EQ(int(rows.size()), StencilState::ManagedCount()) << "every preset has its row";
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].first->marksBit0, rows[i].second) << "row " << i << ", preset "
                                                            << rows[i].first->ManagedIndex();
}

// The rasterizer registry is full after start-up: a fifth state is reported and stays outside it, and
// still works as a state.
TEST(RenderStatePresets, FullRegistryReportsAndLeavesObjectOutside)
{
    g_presetAsserts = 0;
    SetAssertAnswerOverride(CountPresetAssert);
    {
        // The inner block destroys the extra state while the counting handler is still installed,
        // and before the registry is looked at again.
        RasterizerState extra(CULL_FRONT, true);
        EXPECT_EQ(g_presetAsserts, 1);
        EXPECT_NE(g_presetAssertText.find("Expression: 0"), std::string::npos);
        // The state gets index 4, one past the last registered place, while the count stays 4. An
        // index equal to or above the count therefore means it is not registered.
        EXPECT_EQ(extra.ManagedIndex(), 4);
        EXPECT_EQ(RasterizerState::ManagedCount(), 4);
        EXPECT_EQ(extra.cullMode, CULL_FRONT);
    }
    SetAssertAnswerOverride(nullptr);
    // Destroying the outsider must not disturb the last registered entry.
    EXPECT_EQ(RasterizerState::ManagedAt(3), RasterNoCullScissor);
}

// Compares each lookup with the literal GL number, so an engine enum reordered without its table
// shows up here.
TEST(RenderStates, GLTablesMapIndices)
{
    EXPECT_EQ(GLTextureFilter(FILTER_LINEAR), 0x2601u);  // GL_LINEAR
    EXPECT_EQ(GLTextureFilter(FILTER_NEAREST), 0x2600u); // GL_NEAREST
    EXPECT_EQ(GLStencilOp(STENCIL_ZERO), 0u);
    EXPECT_EQ(GLStencilOp(STENCIL_KEEP), 0x1E00u);
    EXPECT_EQ(GLBlendFactor(BLEND_SRC_ALPHA_SATURATE), 0x0308u);
    EXPECT_EQ(GLCompareFunc(CMP_GEQUAL), 0x0206u);
    // 0x8370 is GL_MIRRORED_REPEAT.
    EXPECT_EQ(GLTextureWrap(WRAP_MIRROR), 0x8370u);
    EXPECT_EQ(GLCullFace(CULL_FRONT), 0x0404u);

    g_presetAsserts = 0;
    SetAssertAnswerOverride(CountPresetAssert);
    // 99 lies beyond the table, so without the range check the lookup would read past its end.
    EXPECT_EQ(GLBlendFactor(99), 0u); // reported, answered with entry 0
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(g_presetAsserts, 1);
}

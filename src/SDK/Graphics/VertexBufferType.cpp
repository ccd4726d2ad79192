/*
 * Turns a vertex type into a description of its bytes: which attribute locations it feeds, from
 * which offsets, and how far apart vertices lie. The data is one constant table whose row number
 * is the enum value, plus a separate layout for the bone stream. The attribute lookup goes through
 * the layout lookup, so both treat an out-of-range type alike, as a layout with no attributes.
 * Nothing here is written at run time, and the returned references stay valid for the whole
 * program.
 */
#include "SDK/Graphics/VertexBufferType.h"

#include <cstddef>

namespace
{
// The arguments follow the field order of VertexAttributeDesc: location, component count,
// component type, normalized, byte offset. They initialise the struct by position, so reordering
// its fields means reordering these too.
#define A(loc, n, t, norm, off) {loc, n, t, norm, off}
// Rows must stay in enum order, because the number in front of each is only a comment. Offsets and
// strides are written by hand: row 4 has 12 bytes of position, 4 of colour and 8 of texture
// coordinates, so offsets 0, 12, 16 and stride 24. Rows 22 and 27 have no attribute for bytes 40
// to 47, since the tangent ends at 40 and the coordinates start at 48. Only single-attribute rows
// may be tight: with stride 0, GL takes the step from that one attribute's size.
const VertexLayout kVertexLayouts[] = {
    /* 0 Pos */ {1, {A(ATTR_POS, 3, VCT_FLOAT, false, 0)}, 12, true},
    /* 1 PosColor */ {2, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 12)}, 16, false},
    /* 2 PosTex */ {2, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_UV0, 2, VCT_FLOAT, false, 12)}, 20, false},
    /* 3 PosNormalTex */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_UV0, 2, VCT_FLOAT, false, 24)},
     32, false},
    /* 4 PosColorTex */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 12), A(ATTR_UV0, 2, VCT_FLOAT, false, 16)},
     24, false},
    /* 5 PosNormalColorTex */
    {4,
     {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_COL, 4, VCT_UBYTE, true, 24),
      A(ATTR_UV0, 2, VCT_FLOAT, false, 28)},
     36, false},
    /* 6 */ {0, {}, 0, false},
    /* 7 */ {0, {}, 0, false},
    /* 8 Pos2D */ {1, {A(ATTR_POS, 2, VCT_FLOAT, false, 0)}, 8, true},
    /* 9 Pos2DColor */ {2, {A(ATTR_POS, 2, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 8)}, 12, false},
    /* 10 Pos2DTex */ {2, {A(ATTR_POS, 2, VCT_FLOAT, false, 0), A(ATTR_UV0, 2, VCT_FLOAT, false, 8)}, 16, false},
    /* 11 Pos2DColorTex */
    {3, {A(ATTR_POS, 2, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 8), A(ATTR_UV0, 2, VCT_FLOAT, false, 12)},
     20, false},
    /* 12 Pos4 */ {1, {A(ATTR_POS, 4, VCT_FLOAT, false, 0)}, 16, true},
    /* 13 PosColorTex4 */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 12), A(ATTR_UV0, 4, VCT_FLOAT, false, 16)},
     32, false},
    /* 14 PosColorTex4Tex4 */
    {4,
     {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_COL, 4, VCT_UBYTE, true, 12), A(ATTR_UV0, 4, VCT_FLOAT, false, 16),
      A(ATTR_UV1, 4, VCT_FLOAT, false, 32)},
     48, false},
    /* 15 PosTexShort */
    {2, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_UV0, 2, VCT_USHORT, true, 12)}, 16, false},
    /* 16 PosNormalByteTex */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 4, VCT_BYTE, true, 12), A(ATTR_UV0, 2, VCT_FLOAT, false, 16)},
     24, false},
    /* 17 PosNormal4Tex */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 4, VCT_FLOAT, false, 12), A(ATTR_UV0, 2, VCT_FLOAT, false, 28)},
     36, false},
    /* 18 PosNormalTexSkin, stream A */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_UV0, 2, VCT_FLOAT, false, 24)},
     32, false},
    /* 19 PosHalf4 */ {1, {A(ATTR_POS, 4, VCT_HALF, false, 0)}, 8, false},
    /* 20 InstPosHalf2Color */
    {3,
     {A(ATTR_INST0, 3, VCT_FLOAT, false, 0), A(ATTR_INST1, 2, VCT_HALF, false, 12), A(ATTR_INST2, 4, VCT_UBYTE, true, 16)},
     20, false},
    /* 21 PosNormalTex4 */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_UV0, 4, VCT_FLOAT, false, 24)},
     40, false},
    /* 22 PosNormalTexTS */
    {4,
     {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_TAN, 4, VCT_FLOAT, false, 24),
      A(ATTR_UV0, 2, VCT_FLOAT, false, 48)},
     56, false},
    /* 23 Float */ {1, {A(ATTR_POS, 1, VCT_FLOAT, false, 0)}, 4, true},
    /* 24 PosTex4 */ {2, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_UV0, 4, VCT_FLOAT, false, 12)}, 28, false},
    /* 25 PosNormal4Tex4 */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 4, VCT_FLOAT, false, 12), A(ATTR_UV0, 4, VCT_FLOAT, false, 28)},
     44, false},
    /* 26 Pos4Tex */ {2, {A(ATTR_POS, 4, VCT_FLOAT, false, 0), A(ATTR_UV0, 2, VCT_FLOAT, false, 16)}, 24, false},
    /* 27 PosNormalTSTex4 */
    {4,
     {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 3, VCT_FLOAT, false, 12), A(ATTR_TAN, 4, VCT_FLOAT, false, 24),
      A(ATTR_UV0, 4, VCT_FLOAT, false, 48)},
     64, false},
    /* 28 InstVec3x4 */
    {4,
     {A(ATTR_INST0, 3, VCT_FLOAT, false, 0), A(ATTR_INST1, 3, VCT_FLOAT, false, 12),
      A(ATTR_INST2, 3, VCT_FLOAT, false, 24), A(ATTR_INST3, 3, VCT_FLOAT, false, 36)},
     48, false},
    /* 29 InstMatrix3x4Vec3 */
    {4,
     {A(ATTR_INST0, 4, VCT_FLOAT, false, 0), A(ATTR_INST1, 4, VCT_FLOAT, false, 16),
      A(ATTR_INST2, 4, VCT_FLOAT, false, 32), A(ATTR_INST3, 3, VCT_FLOAT, false, 48)},
     60, false},
    /* 30 PosNormalByteTex4 */
    {3, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 4, VCT_BYTE, true, 12), A(ATTR_UV0, 4, VCT_FLOAT, false, 16)},
     32, false},
    /* 31 PosNormalByte */ {2, {A(ATTR_POS, 3, VCT_FLOAT, false, 0), A(ATTR_NOR, 4, VCT_BYTE, true, 12)}, 16, false},
    /* 32 PosNormalTexPacked */
    {4,
     {A(ATTR_POS, 4, VCT_HALF, false, 0), A(ATTR_NOR, 4, VCT_UBYTE, true, 8), A(ATTR_TAN, 4, VCT_UBYTE, true, 12),
      A(ATTR_UV0, 2, VCT_HALF, false, 16)},
     20, false},
    /* 33 InstMatrix3x4 */
    {3,
     {A(ATTR_INST0, 4, VCT_FLOAT, false, 0), A(ATTR_INST1, 4, VCT_FLOAT, false, 16),
      A(ATTR_INST2, 4, VCT_FLOAT, false, 32)},
     48, false},
};
// Catches a row added or dropped without the enum following, but not two rows swapped.
static_assert(sizeof(kVertexLayouts) / sizeof(kVertexLayouts[0]) == static_cast<size_t>(VertexBufferType::Count));

// The indices are not normalized, so a stored 7 reaches the program as 7 and not as 7/255. The
// weights start right after those four bytes, which gives 4 + 16 = 20 bytes.
const VertexLayout kSkinStreamLayout = {
    2, {A(ATTR_BONE_I, 4, VCT_UBYTE, false, 0), A(ATTR_BONE_W, 4, VCT_FLOAT, false, 4)}, 20, false};
const VertexLayout kNoLayout = {0, {}, 0, false};
#undef A
}

// The index check covers Count (34) and None (63) as well as stray values. They get the empty
// layout, so a caller can loop over the attributes without testing the type first.
const VertexLayout& GetVertexLayout(VertexBufferType type)
{
    const size_t index = static_cast<size_t>(type);
    return index < static_cast<size_t>(VertexBufferType::Count) ? kVertexLayouts[index] : kNoLayout;
}

// Searches the few attributes of the row in turn. For PosColorTex, ATTR_UV0 gives 16 and ATTR_NOR
// gives -1.
int32_t GetVertexAttributeOffset(VertexBufferType type, uint8_t location)
{
    const VertexLayout& layout = GetVertexLayout(type);
    for (int i = 0; i < layout.attributeCount; ++i)
        if (layout.attributes[i].location == location)
            return layout.attributes[i].offset;
    // Zero cannot mean "absent", because it is the offset of the first attribute.
    return -1;
}

const VertexLayout& GetSkinStreamLayout() { return kSkinStreamLayout; }

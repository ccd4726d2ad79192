#pragma once
// The vertex layouts of the whole program and their attribute tables.
#include <cstdint>

enum class VertexBufferType : uint8_t
{
    Pos = 0,
    PosColor = 1,
    PosTex = 2,
    PosNormalTex = 3,
    PosColorTex = 4,
    PosNormalColorTex = 5,
    Unused6 = 6,
    Unused7 = 7,
    Pos2D = 8,
    Pos2DColor = 9,
    Pos2DTex = 10,
    Pos2DColorTex = 11,
    Pos4 = 12,
    PosColorTex4 = 13,
    PosColorTex4Tex4 = 14,
    PosTexShort = 15,
    PosNormalByteTex = 16,
    PosNormal4Tex = 17,
    PosNormalTexSkin = 18,
    PosHalf4 = 19,
    InstPosHalf2Color = 20,
    PosNormalTex4 = 21,
    PosNormalTexTS = 22,
    Float = 23,
    PosTex4 = 24,
    PosNormal4Tex4 = 25,
    Pos4Tex = 26,
    PosNormalTSTex4 = 27,
    InstVec3x4 = 28,
    InstMatrix3x4Vec3 = 29,
    PosNormalByteTex4 = 30,
    PosNormalByte = 31,
    PosNormalTexPacked = 32,
    InstMatrix3x4 = 33,
    Count = 34,
    None = 63, // no layout in a vertex stream cache
};

// Fixed attribute locations shared with the GPU programs.
enum VertexAttribute : uint8_t
{
    ATTR_POS = 0, ATTR_NOR = 1, ATTR_COL = 2, ATTR_UV0 = 3, ATTR_UV1 = 4, ATTR_TAN = 5, ATTR_BINOR = 6,
    ATTR_INST0 = 7, ATTR_INST1 = 8, ATTR_INST2 = 9, ATTR_INST3 = 10, ATTR_BONE_I = 11, ATTR_BONE_W = 12,
};

enum VertexComponentType : uint8_t { VCT_FLOAT, VCT_HALF, VCT_UBYTE, VCT_BYTE, VCT_USHORT };

struct VertexAttributeDesc
{
    uint8_t location;
    uint8_t components;
    uint8_t type; // VertexComponentType
    bool normalized;
    uint8_t offset; // bytes into the vertex
};

struct VertexLayout
{
    uint8_t attributeCount; // 0 for the types without a layout
    VertexAttributeDesc attributes[4];
    uint8_t stride; // bytes per vertex
    bool tight;     // attributes are tightly packed: stride 0 is passed to GL
};

// The layout of a type (for the skinned type: its first stream); an unknown type has no attributes.
const VertexLayout& GetVertexLayout(VertexBufferType type);
// Byte offset of the attribute at `location` in a vertex of `type` (first stream), or -1 when the type has
// none: code that reads vertices on the CPU finds its fields here rather than repeating the table.
int32_t GetVertexAttributeOffset(VertexBufferType type, uint8_t location);
// The bone stream of the skinned type (bone indices 4 unsigned bytes at +0, weights 4 floats at +4, 20 bytes).
const VertexLayout& GetSkinStreamLayout();

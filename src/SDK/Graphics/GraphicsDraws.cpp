// The device's own small draws with its built-in programs (a coloured textured strip, indexed batches with
// an object matrix) and the vertex-type debug check.
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/utils/Debug.h"

namespace
{
// The attributes among locations 1 to 4 (normal, colour, uv0, uv1) that a vertex type does not feed, as
// bits of the enabled-attribute mask; -1 for the types the check does not know.
int32_t GfxUnfedAttributeBits(uint8_t type)
{
    // Bit n set means location n gets no data: 0x1A has bits 1, 3 and 4, so types 1 and 9 feed the
    // colour at location 2 but neither the normal nor a uv. Types up to 32 without a case of their
    // own share 0x14 (normal and uv0 fed), so a new type in that range needs its own case if its
    // layout differs.
    switch (type)
    {
    case 0: case 8: case 12: case 19: case 23:
        return 0x1E;
    case 1: case 9:
        return 0x1A;
    case 2: case 10: case 15: case 26:
        return 0x16;
    case 4: case 11: case 13:
        return 0x12;
    case 5: case 6:
        return 0x10;
    case 14:
        return 0x02;
    case 27:
        return 0x04;
    case 31:
        return 0x1C;
    case 7: case 20: case 28: case 29:
        return -1;
    default:
        return type <= 32 ? 0x14 : -1;
    }
}
} // namespace

// Gate for DrawIndexedWithProgram, which draws nothing for a layout not listed. PosColorTex is
// absent, so those vertices go through DrawIndexedColorTex or DrawWithTransform instead.
bool Graphics::IsBatchVertexType(VertexBufferType type)
{
    switch (type)
    {
    case VertexBufferType::Pos:
    case VertexBufferType::PosTex:
    case VertexBufferType::PosNormalTex:
    case VertexBufferType::Pos4:
    case VertexBufferType::PosNormalTex4:
    case VertexBufferType::PosNormalTexTS:
        return true;
    default:
        return false;
    }
}

void Graphics::DrawColorTexStrip(const VertexPosColorTex* vertices, int32_t count)
{
    GpuProgram* program = programs[kProgramColorTex];
    if (!program || count <= 0)
        return;
    // BindProgram runs as an argument, so the program is bound before the matrix is set; the other
    // draws here that take a matrix keep this order. The default matrix is the identity, so
    // positions are used as given.
    SetObjectMatrix(Matrix(), BindProgram(program));
    SetVertices(VertexBufferType::PosColorTex, vertices);
    DrawArrays(DRAW_TRIANGLE_STRIP, count);
}

// The start vertex is chosen by the attribute offset, because DrawArrays is given only a mode and
// a count.
void Graphics::DrawArraysWithMatrix(int32_t mode, int32_t first, int32_t count, const Matrix& world)
{
    GpuProgram* program = programs[kProgramPlain];
    BufferObject* buffer = m_vertexBuffer;
    // Offsets name bytes of a real buffer: with the placeholder current they would be read as addresses.
    if (!program || count <= 0 || first < 0 || !buffer || buffer == BufferObject::DefaultVertex)
        return;
    // A Pos vertex is three floats, 12 bytes: first = 10 and count = 6 need 16 * 12 = 192 bytes.
    // Widening before the addition keeps large int32 values from overflowing, and a range that
    // ends exactly at the buffer's end passes.
    if ((uint64_t(first) + uint64_t(count)) * 3 * sizeof(float) > buffer->GetSize())
        return;
    SetObjectMatrix(world, BindProgram(program));
    // first = 10 becomes byte offset 120, and the draw then counts its vertices from there.
    SetVertices(VertexBufferType::Pos, reinterpret_cast<const void*>(uintptr_t(first) * 3 * sizeof(float)));
    DrawArrays(mode, count);
}

void Graphics::DrawIndexedWithProgram(int slot, VertexBufferType type, int32_t mode, const void* vertices,
                                      const void* indices, int32_t count, const Matrix& world)
{
    // The slot indexes the table without a range check, so callers must pass a valid one.
    // Returning before BindProgram leaves the current program and streams as they were.
    GpuProgram* program = programs[slot];
    if (!program || !IsBatchVertexType(type))
        return;
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(type, vertices);
    DrawIndexed16(mode, indices, count);
}

void Graphics::DrawIndexedWithTransform(VertexBufferType type, int32_t mode, const void* vertices,
                                        const void* indices, int32_t count, const Matrix& world)
{
    DrawIndexedWithProgram(kProgramPlain, type, mode, vertices, indices, count, world);
}

void Graphics::DrawIndexedTextured(VertexBufferType type, int32_t mode, const void* vertices, const void* indices,
                                   int32_t count, const Matrix& world)
{
    DrawIndexedWithProgram(kProgramTextured, type, mode, vertices, indices, count, world);
}

// Has its own path because DrawIndexedWithProgram would refuse PosColorTex; the primitive mode
// stays the caller's choice, where DrawWithTransform fixes triangles.
void Graphics::DrawIndexedColorTex(int32_t mode, const void* vertices, const void* indices, int32_t count,
                                   const Matrix& world)
{
    GpuProgram* program = programs[kProgramColorTex];
    if (!program || count <= 0)
        return;
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(VertexBufferType::PosColorTex, vertices);
    DrawIndexed16(mode, indices, count);
}

// Unlike DrawArraysWithMatrix, this does not compare the range with a buffer size, so the caller
// must make sure that count vertices exist at the given position.
void Graphics::DrawPosArrays(int32_t mode, const void* vertices, int32_t count, const Matrix& world)
{
    GpuProgram* program = programs[kProgramPlain];
    if (!program || count <= 0)
        return;
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(VertexBufferType::Pos, vertices);
    DrawArrays(mode, count);
}

void Graphics::DrawStripPosTex(const void* vertices, int32_t count, const Matrix& world)
{
    GpuProgram* program = programs[kProgramTextured];
    if (!program || count <= 0)
        return;
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(VertexBufferType::PosTex, vertices);
    DrawArrays(DRAW_TRIANGLE_STRIP, count);
}

void Graphics::DrawWithTransform(const void* vertices, const void* indices, int32_t count, const Matrix& world)
{
    GpuProgram* program = programs[kProgramColorTex];
    if (!program || count <= 0)
        return;
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(VertexBufferType::PosColorTex, vertices);
    DrawIndexed16(DRAW_TRIANGLES, indices, count);
}

// Sets up the two streams only; binding a program and issuing the draw are left to the caller.
void Graphics::SetQuadInstanceStreams(const void* corners, const void* instances)
{
    SetVertices(VertexBufferType::Pos2DTex, corners);
    SetInstanceVec4(instances);
}

bool Graphics::DebugCheckVertexType() const
{
    // Fails when an enabled attribute is one that stream 0's type does not feed. For type 1
    // (0x1A), an enabled mask of 0x05 gives 0 and passes, while 0x0D leaves 0x08, uv0, and fails.
    // The sign test comes first because -1 cast to unsigned would match every bit.
    const int32_t unfed = GfxUnfedAttributeBits(static_cast<uint8_t>(m_streams[0].type));
    if (unfed >= 0 && (m_enabledAttribMask & 0xFFu & static_cast<uint32_t>(unfed)) == 0)
        return true;
    // An unknown type gets this extra message and then fails like a real mismatch.
    if (unfed < 0)
        OutputDebugText("\nUNIMPLEMENTED VERTEX-TYPE DEBUG");
    OutputDebugText("\nPOSSIBLE CRASH");
    KV_ASSERT_MSG(false, "Expression: 0");
    return false;
}

/*
 * Drives OpenGL on behalf of the renderer: it takes vertex streams, textures, render states and
 * targets, and turns them into GL calls while leaving out those that would repeat what is recorded
 * as sent. The constructor puts the driver into a known start state and reads its limits. After
 * that, vertex setters record a stream and point the attributes at it, state and texture requests
 * wait until ApplyStates compares them with what was last applied, and draws bring the attribute
 * arrays and index buffer up to date, commit the current program and then issue the call. Most
 * comparisons use object addresses or GL names kept in shared caches, so a GL call that bypasses
 * those caches makes later requests be skipped wrongly.
 */
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"

#include <cstring>

namespace
{
// The position in this table is the draw mode number, so the order has to follow the DRAW_
// constants. The assertion below catches a changed length but not a changed order.
const GLenum kOglDrawModes[] = {GL_POINTS, GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
static_assert(sizeof(kOglDrawModes) / sizeof(GLenum) == DRAW_TRIANGLE_STRIP + 1);

// Maps a draw mode to its GL value. A mode outside the table asserts, and where assertions do not
// stop the program it is drawn as triangles rather than read past the array.
GLenum OglDrawMode(int32_t mode)
{
    KV_ASSERT(mode >= 0 && mode <= DRAW_TRIANGLE_STRIP);
    return (mode >= 0 && mode <= DRAW_TRIANGLE_STRIP) ? kOglDrawModes[mode] : GL_TRIANGLES;
}

// A component type without a case of its own is specified as 32-bit float.
GLenum OglComponentType(uint8_t type)
{
    switch (type)
    {
    case VCT_HALF: return GL_HALF_FLOAT;
    case VCT_UBYTE: return GL_UNSIGNED_BYTE;
    case VCT_BYTE: return GL_BYTE;
    case VCT_USHORT: return GL_UNSIGNED_SHORT;
    default: return GL_FLOAT;
    }
}

// Tells the per-instance layouts from the per-vertex ones. SetVertices uses the answer to choose
// both the stream cache slot and the source buffer, so a new instance layout has to be added here
// too.
bool OglIsInstanceLayout(VertexBufferType type)
{
    return type == VertexBufferType::InstPosHalf2Color || type == VertexBufferType::InstVec3x4 ||
           type == VertexBufferType::InstMatrix3x4Vec3 || type == VertexBufferType::InstMatrix3x4;
}

// Compares and records one vertex stream; on a change binds the buffer the pointer is relative to.
bool OglStreamChanged(VertexStreamCache& cache, const void* pointer, BufferObject* buffer, VertexBufferType type)
{
    // A null buffer is recorded as name 0. Buffers are compared by GL name and not by object
    // address, and pointer, name and type must all match for the stream to count as unchanged.
    const uint32_t name = buffer ? buffer->GetHandle() : 0;
    if (cache.pointer == pointer && cache.buffer == name && cache.type == type)
        return false;
    // True tells the caller to bind the buffer and specify its attribute pointers again; this
    // function makes no GL call itself. The new values are already recorded by then, so a caller
    // that ignored the result would leave the cache ahead of the driver.
    cache.pointer = pointer;
    cache.buffer = name;
    cache.type = type;
    return true;
}

// The three device-made anisotropic filters outlive a device: a restart pass reuses them instead of
// filling the filter registry with copies.
FilterState* g_oglAnisoFilters[3] = {nullptr, nullptr, nullptr};

// Expands a 16-bit half float with 1 sign, 5 exponent and 10 mantissa bits. For example 0x3C00 has
// exponent 15 and mantissa 0, giving 1.0, and 0xC000 has the sign set and exponent 16, giving
// -2.0.
float OglHalfToFloat(uint16_t half)
{
    const uint32_t sign = (half >> 15) & 1u;
    const int32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FFu;
    float value;
    // Exponent 0 covers zero and the subnormal values, which have no implied leading 1: the result
    // is mantissa / 1024 * 2^-14. Exponent 31 would be infinity or NaN; infinity becomes 65504,
    // the largest finite half, and NaN becomes 0, so no such value reaches the caller.
    if (exponent == 0)
        value = static_cast<float>(mantissa) / 1024.0f / 16384.0f;
    else if (exponent == 31)
        value = mantissa ? 0.0f : 65504.0f;
    else
    {
        // The shift count must not be negative, so exponents below 15 divide by a power of two
        // instead. Exponent 13 gives 1 / (1 << 2) = 0.25.
        const float scale = exponent >= 15 ? static_cast<float>(1u << (exponent - 15))
                                           : 1.0f / static_cast<float>(1u << (15 - exponent));
        value = (1.0f + static_cast<float>(mantissa) / 1024.0f) * scale;
    }
    return sign ? -value : value;
}
}

GraphicsOGL::GraphicsOGL()
{
    KV_ASSERT_MSG(gl.Enable != nullptr, "GL functions not loaded");
    if (!gl.Enable)
        return;

    // Start state matching the caches' initial values.
    gl.Disable(GL_BLEND);
    gl.BlendFunc(GLBlendFactor(blendState->source), GLBlendFactor(blendState->destination));
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
    gl.DepthFunc(GL_LESS);
    gl.Disable(GL_STENCIL_TEST);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Disable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    // Rows read back are packed tightly, so an RGB read of any width fits width * height * 3 bytes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);

    // Asking for this limit without the extension would be a GL error, so maxAnisotropy then keeps
    // its initial 1.0.
    if (GLEW_EXT_texture_filter_anisotropic)
        gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &maxVertexTextureUnits);
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // The count is held between 2 and 32. The lower bound keeps units 0 and 1 valid, since both
    // have a pending texture slot; a driver reporting 80 units is used as if it had 32.
    m_textureUnitCount = units < 2 ? 2 : (units > 32 ? 32 : units);

    // Vertex data may live in client memory (the "Default" placeholder buffers). GL refuses client
    // pointers while a vertex array object of our own is bound, so a compatibility context keeps its
    // default object bound for the whole run; only a core context, which has none, gets one of ours.
    GLint profile = 0;
    gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if (!(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT))
    {
        gl.GenVertexArrays(1, &m_vertexArray);
        gl.BindVertexArray(m_vertexArray);
    }
    // Attribute 0 is enabled once here and recorded as mask 1. UpdateVertexAttribArrays starts its
    // loop at attribute 1, so it never turns this one on or off.
    gl.EnableVertexAttribArray(0);
    // A divisor of 1 makes these attributes advance once per instance instead of once per vertex.
    // A plain draw then reads their first element for all vertices, which is why a single instance
    // can be drawn without the instanced call.
    for (GLuint location = ATTR_INST0; location <= ATTR_INST3; ++location)
        gl.VertexAttribDivisor(location, 1);
    m_enabledAttribMask = 1;

    // GetString can return null, for example when a core context is asked for the single
    // extensions string, and the fallback keeps these fields printable. The text belongs to the
    // driver and must not be freed.
    auto driverText = [](GLenum what) {
        const GLubyte* text = gl.GetString(what);
        return text ? reinterpret_cast<const char*>(text) : "Unknown";
    };
    rendererName = driverText(GL_RENDERER);
    versionName = driverText(GL_VERSION);
    vendorName = driverText(GL_VENDOR);
    // A compatibility context still answers the single extensions string.
    extensionsText = driverText(GL_EXTENSIONS);
    occlusionQueries = true;
    ReadCompressedFormats();

    // Has to come after the anisotropy limit is read, because the filters are built with that
    // value.
    ReplaceAnisotropicFilters();
    ReadCapabilities();

    // The null texture has no GL name, so nothing of it belongs to one context: the first device makes it and
    // every later one (a second game run, the full-screen toggle's restart) keeps it. Materials and masks that
    // stand for "no texture" with it, some of them kept for the whole process, never point at a freed object.
    if (!s_nullTexture)
        s_nullTexture = new Texture2D();
    // A fresh context has texture name 0 bound on its units, which is what an array filled with
    // the null texture records.
    m_boundTextures = new Texture2D*[m_textureUnitCount];
    for (int32_t i = 0; i < m_textureUnitCount; ++i)
        m_boundTextures[i] = s_nullTexture;
    m_pendingTextures[0] = m_pendingTextures[1] = s_nullTexture;
}

GraphicsOGL::~GraphicsOGL()
{
    // The device objects are released first, while the vertex array is still bound. In a
    // compatibility context m_vertexArray stayed 0, so there is nothing more to delete.
    ReleaseDeviceObjects();
    if (m_vertexArray && gl.DeleteVertexArrays)
    {
        gl.BindVertexArray(0);
        gl.DeleteVertexArrays(1, &m_vertexArray);
    }
}

void GraphicsOGL::ReadCompressedFormats()
{
    CompressedFormatSupport& f = compressedFormats;
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    // The driver's count sizes the allocation below, so a zero, negative or implausibly large
    // answer skips the list and leaves the flags to the fixed assignments at the end.
    if (count > 0 && count < 4096)
    {
        GLint* formats = new GLint[count];
        gl.GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats);
        for (GLint i = 0; i < count; ++i)
        {
            const uint32_t format = static_cast<uint32_t>(formats[i]);
            switch (format)
            {
            case 0x83F0: f.dxt1Rgb = true; break;
            case 0x83F1: f.dxt1Rgba = true; break;
            case 0x83F2: f.dxt3 = true; break;
            case 0x83F3: f.dxt5 = true; break;
            case 0x87EE: f.atcInterpolatedAlpha = true; break;
            case 0x8C00: f.pvrtcRgb4 = true; break;
            case 0x8C01: f.pvrtcRgb2 = true; break;
            case 0x8C02: f.pvrtcRgba4 = true; break;
            case 0x8C03: f.pvrtcRgba2 = true; break;
            case 0x8C92: f.atcRgb = true; break;
            case 0x8C93: f.atcExplicitAlpha = true; break;
            case 0x93B0:
            case 0x93B2:
            case 0x93B4:
            case 0x93B7: f.astc = true; break;
            default:
                // These ten consecutive values share one flag, so listing any one of them is
                // enough to set it.
                if (format >= 0x9270 && format <= 0x9279)
                    f.etc2 = true;
                break;
            }
        }
        delete[] formats;
    }
    // Whatever the driver lists: S3TC is decoded by every desktop driver we run on; PVRTC RGB and ASTC
    // are never used.
    f.dxt1Rgb = f.dxt1Rgba = f.dxt3 = f.dxt5 = true;
    // These assignments must stay after the loop, because they override what the list may have
    // set. The ATC, ETC2 and PVRTC RGBA flags keep the driver's answer.
    f.pvrtcRgb4 = f.pvrtcRgb2 = false;
    f.astc = false;
}

void GraphicsOGL::ReplaceAnisotropicFilters()
{
    // Pointers to the shared filter pointers themselves, so that assigning through them redirects
    // users of the FilterState names to the filters made here.
    FilterState** aliases[3] = {&FilterState::AnisoLinear, &FilterState::AnisoMip, &FilterState::AnisoNearestMip};
    for (int i = 0; i < 3; ++i)
    {
        FilterState*& made = g_oglAnisoFilters[i];
        // A filter is rebuilt when none exists yet or when this device reports another anisotropy
        // limit. With an unchanged limit the same object is kept, so pointers to it stay valid
        // across a restart.
        if (!made || made->maxAnisotropy != maxAnisotropy)
        {
            // The first pass copies the filter modes from the existing alias, which is not
            // deleted; later passes copy from the filter made earlier. The replacement is built
            // before that one is deleted because model may point to it.
            const FilterState* model = made ? made : *aliases[i];
            FilterState* replacement = new FilterState(model->magFilter, model->minFilter, maxAnisotropy);
            delete made;
            made = replacement;
        }
        *aliases[i] = made;
    }
}

// --- vertex layouts ------------------------------------------------------------------------------------

void GraphicsOGL::SpecifyLayout(const VertexLayout& layout, const uint8_t* base)
{
    // GL takes a stride of 0 to mean tightly packed elements, which it computes from the component
    // count and type.
    const GLsizei stride = layout.tight ? 0 : layout.stride;
    for (int i = 0; i < layout.attributeCount; ++i)
    {
        const VertexAttributeDesc& a = layout.attributes[i];
        // The base is a client memory address when no vertex buffer is bound and a byte offset
        // into the buffer otherwise. GL captures the binding at this call, so the buffer has to be
        // bound before SpecifyLayout runs.
        gl.VertexAttribPointer(a.location, a.components, OglComponentType(a.type), a.normalized ? GL_TRUE : GL_FALSE,
                               stride, base + a.offset);
    }
}

// Keeps the binding cache true for code that calls BindBuffer on GL directly. Targets other than
// vertex and index have no cache entry and are ignored.
void GraphicsOGL::NoteBufferBound(int32_t target, uint32_t name)
{
    if (target == BUFFER_TARGET_VERTEX || target == BUFFER_TARGET_INDEX)
        m_boundBuffers[target] = name;
}

void GraphicsOGL::BindBufferName(int32_t target, uint32_t name)
{
    // Slot 1 holds the index binding and slot 0 the vertex binding; any target that is not the
    // index target is bound as a vertex buffer. The index binding belongs to the vertex array
    // object in GL, so this cache relies on that object never being switched.
    const int32_t slot = target == BUFFER_TARGET_INDEX ? 1 : 0;
    if (m_boundBuffers[slot] == name)
        return;
    gl.BindBuffer(slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, name);
    m_boundBuffers[slot] = name;
}

void GraphicsOGL::BindBuffer(BufferObject* buffer)
{
    if (buffer)
        BindBufferName(buffer->GetTarget(), buffer->GetHandle());
}

bool GraphicsOGL::SetVertices(VertexBufferType type, const void* vertices)
{
    // The skinned layout cannot be described by a single base pointer. False is also the answer
    // for an unchanged stream, so it means that no attribute pointers were sent.
    if (type == VertexBufferType::PosNormalTexSkin)
    {
        KV_ASSERT_MSG(false, "the skinned layout takes two streams: use SetSkinnedVertices");
        return false;
    }
    const VertexLayout& layout = GetVertexLayout(type);
    KV_ASSERT(layout.attributeCount > 0);
    if (layout.attributeCount == 0)
        return false;
    // Instance layouts use stream 1 and read from the second stream buffer. Replacing the instance
    // data therefore leaves the record of the per-vertex stream untouched, and the reverse.
    const int stream = OglIsInstanceLayout(type) ? 1 : 0;
    BufferObject* buffer = stream ? m_secondStreamBuffer : m_vertexBuffer;
    if (!OglStreamChanged(m_streams[stream], vertices, buffer, type))
        return false;
    BindBuffer(buffer);
    SpecifyLayout(layout, static_cast<const uint8_t*>(vertices));
    return true;
}

bool GraphicsOGL::SetSkinnedVertices(const void* streamA, const void* streamB)
{
    if (!OglStreamChanged(m_streams[0], streamB, m_vertexBuffer, VertexBufferType::PosNormalTexSkin))
        return false;
    // Both streams are addressed relative to the same vertex buffer, so one bind serves the two
    // layout calls below.
    BindBuffer(m_vertexBuffer);
    SpecifyLayout(GetVertexLayout(VertexBufferType::PosNormalTexSkin), static_cast<const uint8_t*>(streamA));
    SpecifyLayout(GetSkinStreamLayout(), static_cast<const uint8_t*>(streamB));
    return true;
}

bool GraphicsOGL::SetSecondStreamFloat(const void* values)
{
    // Shares cache slot 1 with the instance layouts and SetInstanceVec4. The type recorded with
    // the pointer keeps them apart: the same address set as Float and then as Pos4 still counts as
    // a change.
    if (!OglStreamChanged(m_streams[1], values, m_secondStreamBuffer, VertexBufferType::Float))
        return false;
    BindBuffer(m_secondStreamBuffer);
    gl.VertexAttribPointer(ATTR_BONE_I, 1, GL_FLOAT, GL_FALSE, 0, values);
    return true;
}

bool GraphicsOGL::SetInstanceVec4(const void* values)
{
    if (!OglStreamChanged(m_streams[1], values, m_secondStreamBuffer, VertexBufferType::Pos4))
        return false;
    BindBuffer(m_secondStreamBuffer);
    gl.VertexAttribPointer(ATTR_INST0, 4, GL_FLOAT, GL_FALSE, 0, values);
    return true;
}

void GraphicsOGL::SetInstanceConstant(VertexBufferType type, const void* value)
{
    // Sets current attribute values instead of arrays. GL uses them for an attribute whose array
    // is disabled, so one constant serves all vertices of a draw. The stream caches are not
    // touched.
    const float* f = static_cast<const float*>(value);
    switch (type)
    {
    case VertexBufferType::InstMatrix3x4:
        for (int i = 0; i < 3; ++i)
            gl.VertexAttrib4fv(ATTR_INST0 + i, f + 4 * i);
        break;
    // Three rows of four floats fill indices 0 to 11, and the extra vector follows at 12 to 14.
    case VertexBufferType::InstMatrix3x4Vec3:
        for (int i = 0; i < 3; ++i)
            gl.VertexAttrib4fv(ATTR_INST0 + i, f + 4 * i);
        gl.VertexAttrib3fv(ATTR_INST3, f + 12);
        break;
    // Here the four vectors are packed three floats apart, starting at 0, 3, 6 and 9.
    case VertexBufferType::InstVec3x4:
        for (int i = 0; i < 4; ++i)
            gl.VertexAttrib3fv(ATTR_INST0 + i, f + 3 * i);
        break;
    case VertexBufferType::Pos4:
        gl.VertexAttrib4fv(ATTR_INST0, f);
        break;
    case VertexBufferType::InstPosHalf2Color:
    {
        // The record is 20 bytes: three floats at 0, two halves at 12 and four colour bytes at 16.
        // The halves are copied out with memcpy to avoid reading them through a pointer of another
        // type, and the colour is scaled so that 255 becomes 1.0.
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        uint16_t halves[2];
        memcpy(halves, bytes + 12, sizeof(halves));
        gl.VertexAttrib3fv(ATTR_INST0, f);
        gl.VertexAttrib2f(ATTR_INST1, OglHalfToFloat(halves[0]), OglHalfToFloat(halves[1]));
        gl.VertexAttrib4f(ATTR_INST2, bytes[16] / 255.0f, bytes[17] / 255.0f, bytes[18] / 255.0f, bytes[19] / 255.0f);
        break;
    }
    default:
        KV_ASSERT_MSG(false, "not an instance layout");
        break;
    }
}

void GraphicsOGL::UpdateVertexAttribArrays()
{
    if (m_programAttribMask == m_enabledAttribMask)
        return;
    // The loop runs to the higher of the two limits so that arrays left enabled by the previous
    // program are also turned off. If that one used attributes up to 9 and the new one up to 4,
    // stopping at 4 would leave 5 to 9 enabled.
    const uint32_t highest =
        m_programAttribHighest > m_enabledAttribHighest ? m_programAttribHighest : m_enabledAttribHighest;
    for (uint32_t i = 1; i <= highest && i < 32; ++i)
    {
        // Only attributes whose bit differs reach the driver. With enabled mask 0b0111 and program
        // mask 0b1011, attribute 2 is disabled, attribute 3 is enabled and attribute 1 is left
        // alone.
        const uint32_t bit = 1u << i;
        if ((m_programAttribMask & bit) == (m_enabledAttribMask & bit))
            continue;
        if (m_programAttribMask & bit)
            gl.EnableVertexAttribArray(i);
        else
            gl.DisableVertexAttribArray(i);
    }
    m_enabledAttribMask = m_programAttribMask;
    m_enabledAttribHighest = m_programAttribHighest;
}

// --- draws ---------------------------------------------------------------------------------------------

void GraphicsOGL::DrawIndexedOfType(int32_t mode, const void* indices, int32_t count, int32_t instances,
                                    uint32_t indexType)
{
    UpdateVertexAttribArrays();
    // The index buffer has to be bound before the draw, since it decides whether indices is a byte
    // offset into that buffer or an address in client memory.
    BindBuffer(m_indexBuffer);
    CommitCurrentProgram();
    if (instances < 2)
        gl.DrawElements(OglDrawMode(mode), count, indexType, indices);
    else
        gl.DrawElementsInstanced(OglDrawMode(mode), count, indexType, indices, instances);
    // The statistics count indices times instances: 36 indices with 4 instances count as 144. An
    // instance count of 0 or less was drawn once by the plain call, so it is counted once.
    CountIndexedDraw(mode, count * (instances < 1 ? 1 : instances));
    CountMarkedDraw();
}

void GraphicsOGL::DrawIndexed16(int32_t mode, const void* indices, int32_t count)
{
    KV_ASSERT_MSG(count > 0, "Expression: numIndices > 0");
    if (count <= 0)
        return;
    DrawIndexedOfType(mode, indices, count, 1, GL_UNSIGNED_SHORT);
}

void GraphicsOGL::DrawIndexed16Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances)
{
    DrawIndexedOfType(mode, indices, count, instances, GL_UNSIGNED_SHORT);
}

void GraphicsOGL::DrawIndexed32(int32_t mode, const void* indices, int32_t count)
{
    DrawIndexedOfType(mode, indices, count, 1, GL_UNSIGNED_INT);
}

void GraphicsOGL::DrawIndexed32Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances)
{
    DrawIndexedOfType(mode, indices, count, instances, GL_UNSIGNED_INT);
}

void GraphicsOGL::DrawArrays(int32_t mode, int32_t count)
{
    UpdateVertexAttribArrays();
    CommitCurrentProgram();
    gl.DrawArrays(OglDrawMode(mode), 0, count);
    CountArrayDraw(mode, count);
    CountMarkedDraw();
}

void GraphicsOGL::DrawArraysInstanced(int32_t mode, int32_t count, int32_t instances)
{
    UpdateVertexAttribArrays();
    CommitCurrentProgram();
    // As with the indexed draws, fewer than two instances become one plain draw, and the count
    // below treats 0 as 1 to match.
    if (instances >= 2)
        gl.DrawArraysInstanced(OglDrawMode(mode), 0, count, instances);
    else
        gl.DrawArrays(OglDrawMode(mode), 0, count);
    CountArrayDraw(mode, count * (instances < 1 ? 1 : instances));
    CountMarkedDraw();
}

// --- textures ------------------------------------------------------------------------------------------

void GraphicsOGL::BindTexture(Texture2D* texture, int32_t unit)
{
    KV_ASSERT(unit >= 0 && unit < m_textureUnitCount);
    if (unit < 0 || unit >= m_textureUnitCount)
        return;
    if (!texture)
        texture = s_nullTexture;
    // What is bound at once on units 0 and 1 is also what they wait for: the next program bind applies the
    // pending textures, and a pending texture left by an earlier draw must not replace this one.
    if (unit == 0 || unit == 1)
        m_pendingTextures[unit] = texture;
    // This test comes after the pending slot is updated: a texture that is already bound must
    // still displace an older pending one.
    if (m_boundTextures[unit] == texture)
        return;
    // Loading comes before the handle is read and before another unit is selected, so EnsureLoaded
    // runs with unit 0 active.
    if (ensureTexturesLoaded)
        texture->EnsureLoaded();
    if (unit != 0)
        gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(texture->GetGLTarget(), texture->GetHandle());
    // Unit 0 is made active again at once, because other binds here, such as those in
    // ApplyPendingTexture and CopyFramebufferToTexture, assume it without selecting it.
    if (unit != 0)
        gl.ActiveTexture(GL_TEXTURE0);
    m_boundTextures[unit] = texture;
}

void GraphicsOGL::SetPendingTexture(int32_t unit, Texture2D* texture)
{
    // Units 0 and 1 are deferred, so several changes before a draw cost at most one bind each in
    // ApplyStates. Other units have no pending slot and are bound immediately.
    if (unit == 0 || unit == 1)
        m_pendingTextures[unit] = texture ? texture : s_nullTexture;
    else
        BindTexture(texture, unit);
}

void GraphicsOGL::ApplyPendingTexture(int32_t unit)
{
    // The unit must be 0 or 1, the size of the pending array. An empty slot stands for the null
    // texture.
    Texture2D* texture = m_pendingTextures[unit] ? m_pendingTextures[unit] : s_nullTexture;
    if (!texture || m_boundTextures[unit] == texture)
        return;
    if (ensureTexturesLoaded)
        texture->EnsureLoaded();
    if (unit == 1)
    {
        gl.ActiveTexture(GL_TEXTURE1);
        gl.BindTexture(texture->GetGLTarget(), texture->GetHandle());
        gl.ActiveTexture(GL_TEXTURE0);
    }
    else
        gl.BindTexture(texture->GetGLTarget(), texture->GetHandle());
    m_boundTextures[unit] = texture;
}

void GraphicsOGL::ForgetTexture(Texture2D* texture)
{
    if (!texture || texture == s_nullTexture)
        return;
    // The caches hold plain pointers. If one were left behind, a new texture allocated at the same
    // address would look already bound and its bind would be skipped.
    for (Texture2D*& pending : m_pendingTextures)
        if (pending == texture)
            pending = s_nullTexture;
    bool otherUnitSelected = false;
    for (int32_t unit = 0; unit < m_textureUnitCount; ++unit)
    {
        if (m_boundTextures[unit] != texture)
            continue;
        if (unit != 0)
        {
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            otherUnitSelected = true;
        }
        else if (otherUnitSelected)
            gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(texture->GetGLTarget(), 0);
        m_boundTextures[unit] = s_nullTexture;
    }
    if (otherUnitSelected)
        gl.ActiveTexture(GL_TEXTURE0);
}

void GraphicsOGL::CopyFramebufferToTexture(Texture2D* texture, const float origin[2])
{
    if (!texture)
        return;
    // Copying needs the texture on the active unit, so it is bound to unit 0 and recorded there;
    // the next ApplyPendingTexture(0) sees the difference and puts the pending texture back.
    if (m_boundTextures[0] != texture)
    {
        if (ensureTexturesLoaded)
            texture->EnsureLoaded();
        gl.BindTexture(texture->GetGLTarget(), texture->GetHandle());
        m_boundTextures[0] = texture;
    }
    const GLint x = static_cast<GLint>(origin[0]);
    const GLint y = static_cast<GLint>(origin[1]);
    gl.CopyTexSubImage2D(texture->GetGLTarget(), 0, x, y, x, y, texture->width, texture->height);
}

// --- render states -------------------------------------------------------------------------------------

void GraphicsOGL::ApplyBlend()
{
    // No blend state means opaque. States are compared by address here and in the three methods
    // below, so changing the fields of an object that is already applied sends nothing; a
    // different object has to be set.
    BlendState* requested = blendState ? blendState : BlendState::Opaque;
    if (requested == m_appliedBlend)
        return;
    if (requested == BlendState::Opaque)
        gl.Disable(GL_BLEND);
    else
    {
        if (m_appliedBlend == BlendState::Opaque)
            gl.Enable(GL_BLEND);
        // The blend function is remembered apart from the applied state, because turning blending
        // off does not erase it in GL. Going from a state to Opaque and back to the same state
        // costs a disable and an enable, without sending the function again.
        if (requested != m_blendFunctionSent)
        {
            requested->Apply();
            m_blendFunctionSent = requested;
        }
    }
    m_appliedBlend = requested;
}

void GraphicsOGL::ApplyDepth()
{
    DepthState* requested = depthState ? depthState : DepthState::WriteOnly;
    const DepthState* applied = m_appliedDepth;
    if (requested == applied)
        return;
    // Two depth states often share fields, so each field is compared and just the differing ones
    // are sent. This relies on m_appliedDepth describing the driver exactly.
    if (requested->testEnabled != applied->testEnabled)
        requested->testEnabled ? gl.Enable(GL_DEPTH_TEST) : gl.Disable(GL_DEPTH_TEST);
    if (requested->writeEnabled != applied->writeEnabled)
        gl.DepthMask(requested->writeEnabled ? GL_TRUE : GL_FALSE);
    if (requested->func != applied->func)
        gl.DepthFunc(GLCompareFunc(requested->func));
    m_appliedDepth = requested;
}

void GraphicsOGL::ApplyStencil()
{
    StencilState* requested = stencilState ? stencilState : StencilState::Disabled;
    if (requested == m_appliedStencil)
        return;
    if (requested->enabled != m_appliedStencil->enabled)
        requested->enabled ? gl.Enable(GL_STENCIL_TEST) : gl.Disable(GL_STENCIL_TEST);
    // The functions, operations and masks have no effect on draws while the test is off, so a
    // disabled state sends none of them. An enabled state sends its full set, whatever was applied
    // before.
    if (requested->enabled)
    {
        const StencilFace& f = requested->front;
        if (requested->twoSided)
        {
            const StencilFace& b = requested->back;
            gl.StencilFuncSeparate(GL_FRONT, GLCompareFunc(f.func), static_cast<GLint>(f.reference), f.readMask);
            gl.StencilFuncSeparate(GL_BACK, GLCompareFunc(b.func), static_cast<GLint>(b.reference), b.readMask);
            gl.StencilOpSeparate(GL_FRONT, GLStencilOp(f.stencilFailOp), GLStencilOp(f.depthFailOp),
                                 GLStencilOp(f.passOp));
            gl.StencilOpSeparate(GL_BACK, GLStencilOp(b.stencilFailOp), GLStencilOp(b.depthFailOp),
                                 GLStencilOp(b.passOp));
            gl.StencilMaskSeparate(GL_FRONT, f.writeMask);
            gl.StencilMaskSeparate(GL_BACK, b.writeMask);
        }
        else
        {
            gl.StencilFunc(GLCompareFunc(f.func), static_cast<GLint>(f.reference), f.readMask);
            gl.StencilOp(GLStencilOp(f.stencilFailOp), GLStencilOp(f.depthFailOp), GLStencilOp(f.passOp));
            gl.StencilMask(f.writeMask);
        }
    }
    m_appliedStencil = requested;
}

void GraphicsOGL::ApplyRasterizer()
{
    RasterizerState* requested = rasterizerState ? rasterizerState : RasterizerState::CullNone;
    const RasterizerState* applied = m_appliedRasterizer;
    if (requested == applied)
        return;
    if (requested->cullMode != applied->cullMode)
    {
        if (requested->cullMode == CULL_NONE)
            gl.Disable(GL_CULL_FACE);
        else
        {
            if (applied->cullMode == CULL_NONE)
                gl.Enable(GL_CULL_FACE);
            // m_cullFace keeps the face last sent even while culling is off. Going from back to
            // none and to back again toggles culling but does not send the face again.
            if (requested->cullMode != m_cullFace)
            {
                gl.CullFace(GLCullFace(requested->cullMode));
                m_cullFace = requested->cullMode;
            }
        }
    }
    if (requested->scissorEnabled != applied->scissorEnabled)
        requested->scissorEnabled ? gl.Enable(GL_SCISSOR_TEST) : gl.Disable(GL_SCISSOR_TEST);
    m_appliedRasterizer = requested;
}

void GraphicsOGL::ApplyStates()
{
    ApplyBlend();
    ApplyDepth();
    ApplyStencil();
    ApplyRasterizer();
    ApplyPendingTexture(1);
    ApplyPendingTexture(0);
}

void GraphicsOGL::SetViewport(const RenderRect& rect)
{
    if (rect == m_viewport)
        return;
    m_viewport = rect;
    gl.Viewport(rect.x, rect.y, rect.width, rect.height);
}

// Sets the rectangle alone; whether it clips is decided by the scissorEnabled field in
// ApplyRasterizer.
void GraphicsOGL::SetScissor(const RenderRect& rect)
{
    if (rect == m_scissor)
        return;
    m_scissor = rect;
    gl.Scissor(rect.x, rect.y, rect.width, rect.height);
}

void GraphicsOGL::SetColorMask(bool r, bool g, bool b, bool a, int32_t target)
{
    KV_ASSERT(target >= 0 && target < 3);
    if (target < 0 || target >= 3)
        return;
    // Masks are kept separately for draw buffers 0 to 2, matching the three colour attachments a
    // render pass can clear.
    bool* mask = m_colorMasks[target];
    if (mask[0] == r && mask[1] == g && mask[2] == b && mask[3] == a)
        return;
    mask[0] = r;
    mask[1] = g;
    mask[2] = b;
    mask[3] = a;
    gl.ColorMaski(static_cast<GLuint>(target), r, g, b, a);
}

void GraphicsOGL::SetAlphaToCoverage(bool on)
{
    on ? gl.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE) : gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void GraphicsOGL::SetMultisample(bool on) { on ? gl.Enable(GL_MULTISAMPLE) : gl.Disable(GL_MULTISAMPLE); }

void GraphicsOGL::SetPolygonOffset(float factor, float units)
{
    // An offset of zero in both values means none, and turns the feature off. The stored values
    // stay as last sent, so setting (1, 1), then (0, 0), then (1, 1) again needs just the enable
    // the second time.
    if (factor == 0.0f && units == 0.0f)
    {
        if (m_polygonOffsetEnabled)
        {
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            m_polygonOffsetEnabled = false;
        }
        return;
    }
    if (factor != m_polygonOffset[0] || units != m_polygonOffset[1])
    {
        m_polygonOffset[0] = factor;
        m_polygonOffset[1] = units;
        gl.PolygonOffset(factor, units);
    }
    if (!m_polygonOffsetEnabled)
    {
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        m_polygonOffsetEnabled = true;
    }
}

// --- render targets ------------------------------------------------------------------------------------

void GraphicsOGL::BeginRenderPass(RenderBuffer* buffer)
{
    KV_ASSERT(buffer != nullptr);
    if (!buffer)
        return;
    const bool clearsColor = buffer->HasColor();
    if (clearsColor)
    {
        // sRGB encoding on write follows the format of the first colour attachment. A pass without
        // colour leaves the switch as it was, since it writes nothing the setting could affect.
        const bool wantSrgb = buffer->color0 && (buffer->color0->format == TextureFormat::SRGBA8 ||
                                                 buffer->color0->format == TextureFormat::SRGBA8_2);
        if (wantSrgb != m_srgbWriteEnabled)
        {
            wantSrgb ? gl.Enable(GL_FRAMEBUFFER_SRGB) : gl.Disable(GL_FRAMEBUFFER_SRGB);
            m_srgbWriteEnabled = wantSrgb;
        }
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, buffer->GetFramebuffer());
    // Clears obey the scissor rectangle while the scissor test is on, so the rectangle must move
    // to the new target before anything below is cleared.
    SetViewport(buffer->rect);
    SetScissor(buffer->rect);
    m_renderBuffer = buffer;

    const bool clearDepth = buffer->HasDepth() && buffer->depthLoadAction == RENDER_LOAD_CLEAR;
    const bool clearStencil = buffer->HasStencil() && buffer->stencilLoadAction == RENDER_LOAD_CLEAR;
    // A depth clear also obeys the depth write mask. If the applied state has writes off, the mask
    // is opened just for the clear.
    const bool restoreDepthMask = clearDepth && !m_appliedDepth->writeEnabled;
    if (restoreDepthMask)
        gl.DepthMask(GL_TRUE);
    if (clearStencil)
        gl.StencilMask(0xFFFFFFFFu);

    if (clearsColor && buffer->colorLoadActions[0] == RENDER_LOAD_CLEAR)
        gl.ClearBufferfv(GL_COLOR, 0, buffer->clearColors[0]);
    if (buffer->color1 && buffer->colorLoadActions[1] == RENDER_LOAD_CLEAR)
        gl.ClearBufferfv(GL_COLOR, 1, buffer->clearColors[1]);
    if (buffer->color2 && buffer->colorLoadActions[2] == RENDER_LOAD_CLEAR)
        gl.ClearBufferfv(GL_COLOR, 2, buffer->clearColors[2]);

    // When both are cleared, one call covers depth and stencil together, which suits targets that
    // store them packed in one attachment.
    if (clearDepth && clearStencil)
        gl.ClearBufferfi(GL_DEPTH_STENCIL, 0, buffer->clearDepth, buffer->clearStencil);
    else if (clearDepth)
        gl.ClearBufferfv(GL_DEPTH, 0, &buffer->clearDepth);
    else if (clearStencil)
        gl.ClearBufferiv(GL_STENCIL, 0, &buffer->clearStencil);

    // Closing the mask again keeps the driver equal to m_appliedDepth. Otherwise ApplyDepth would
    // find no difference and leave depth writes on.
    if (restoreDepthMask)
        gl.DepthMask(GL_FALSE);
}

void GraphicsOGL::BindRenderbuffer(RenderBuffer* buffer)
{
    if (!buffer)
        return;
    // The name is compared with the last one recorded, which may also come from
    // NoteRenderbufferBound.
    const uint32_t name = buffer->GetColorRenderbuffer();
    if (name == m_boundRenderbuffer)
        return;
    gl.BindRenderbuffer(GL_RENDERBUFFER, name);
    m_boundRenderbuffer = name;
}

void GraphicsOGL::BlitToRenderBuffer(RenderBuffer* destination, uint32_t mask)
{
    if (!destination || !m_renderBuffer)
        return;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, destination->GetFramebuffer());
    // Copies the whole current target onto the whole destination, scaling if the sizes differ. GL
    // accepts only nearest filtering when the mask includes depth or stencil.
    gl.BlitFramebuffer(0, 0, m_renderBuffer->GetWidth(), m_renderBuffer->GetHeight(), 0, 0, destination->GetWidth(),
                       destination->GetHeight(), mask & 0xFFFFu, GL_NEAREST);
    m_renderBuffer = destination;
    SetViewport(destination->rect);
}

void GraphicsOGL::CopyColorRegion(RenderBuffer* source, const RenderRect& from, RenderBuffer* destination, int32_t x,
                                  int32_t y)
{
    if (!source || !destination || from.width <= 0 || from.height <= 0)
        return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source->GetFramebuffer());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, destination->GetFramebuffer());
    // GL takes corner coordinates, not sizes. A 64 by 32 region at (10, 20) is read from (10, 20)
    // to (74, 52), and the destination corners are built from the same size, so nothing is scaled.
    gl.BlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, x, y, x + from.width,
                       y + from.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER resets both the read and draw targets to the current pass, or to the
    // default framebuffer when no pass has begun.
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_renderBuffer ? m_renderBuffer->GetFramebuffer() : 0);
}

void GraphicsOGL::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format, void* destination)
{
    if (!destination || width <= 0 || height <= 0)
        return;
    // The caller's memory must hold width * height pixels of 4 bytes for RG16F and RGBA8. Any
    // other format value is read as RGB with 3 bytes per pixel, so a 5 pixel row takes 15 bytes
    // without padding.
    if (format == READ_FORMAT_RG16F)
        gl.ReadPixels(x, y, width, height, GL_RG, GL_HALF_FLOAT, destination);
    else if (format == READ_FORMAT_RGBA8)
        gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    else
        gl.ReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, destination);
}

float GraphicsOGL::Finish()
{
    // Blocks until the driver has completed all earlier commands, so the returned time includes
    // their execution.
    gl.Finish();
    return GetTimeSeconds();
}

void GraphicsOGL::Flush() { gl.Flush(); }

void CheckGLErrors()
{
    if (!gl.GetError)
        return;
    // GL can hold several error flags and returns one per call, so reading goes on until none is
    // left. The limit of 64 ends the loop if GetError keeps reporting an error, as it can without
    // a usable context.
    for (int guard = 0; guard < 64; ++guard)
    {
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR)
            return;
        switch (error)
        {
        case GL_INVALID_ENUM: DebugLog("\nGL_INVALID_ENUM"); break;
        case GL_INVALID_VALUE: DebugLog("\nGL_INVALID_VALUE"); break;
        case GL_INVALID_OPERATION: DebugLog("\nGL_INVALID_OPERATION"); break;
        case GL_OUT_OF_MEMORY: DebugLog("\nGL_OUT_OF_MEMORY"); break;
        default: break;
        }
    }
}

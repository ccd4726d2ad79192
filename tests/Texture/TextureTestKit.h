/*
 * Supplies what a texture test needs on the way from bytes to pixels. The builders return file
 * contents as strings, WriteData puts them below the temporary data root, and DrawAndRead or
 * ReadLevel turns a texture back into Rgba values to compare. The GL objects are static and live
 * for the suite, while the data root, global settings and kept textures are renewed for each test.
 * A null s_device means there is no usable context, and the tests are then skipped.
 */
#pragma once
// Shared pieces of the texture tests: one hidden GL window and device for a whole suite, a temporary
// data root, writers for the small files the readers take (DDS from solid blocks, PVR, raw), and a
// textured quad drawn into an offscreen target and read back.
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace textest
{
// Writes the low byte first whatever the host's byte order: 0x000A1007 comes out as 07 10 0A 00.
inline void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}

// A DXT1 (8-byte) or DXT5 (16-byte) block of one exact 5-6-5 colour and alpha.
inline std::string SolidBlock(uint16_t rgb565, bool dxt5, uint8_t alpha = 255)
{
    std::string block;
    // Both alpha endpoints are equal and the six index bytes are zero, so each texel picks the
    // first endpoint and the alpha is exact.
    if (dxt5)
        block += std::string{char(alpha), char(alpha), 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 2; ++i)
        block += std::string{char(rgb565 & 0xFF), char(rgb565 >> 8)};
    // Index 0 for all sixteen texels selects the first colour. Equal endpoints put DXT1 in its
    // three-colour mode, where index 3 would mean black or transparent, so the zeros matter.
    block += std::string(4, '\0');
    return block;
}

// A DDS header; the blocks follow.
inline std::string DdsHeader(uint32_t width, uint32_t height, uint32_t levels, const char fourcc[4])
{
    std::string out = "DDS ";
    // The header proper is 124 bytes; with the four-byte magic the blocks begin at 128. Height
    // comes before width in this format.
    Put32(out, 124);
    Put32(out, 0x000A1007);
    Put32(out, height);
    Put32(out, width);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, levels);
    // Zeros fill the reserved fields up to byte 76, where the 32-byte pixel format record starts;
    // its flag 4 says that the four-character code is valid.
    out.resize(76, '\0');
    Put32(out, 32);
    Put32(out, 4);
    out.append(fourcc, 4);
    out.resize(128, '\0');
    return out;
}

// A DDS whose every level is filled by `blockFor(level, blockX, blockY)`.
template <typename Fn>
std::string MakeDds(uint32_t width, uint32_t height, uint32_t levels, bool dxt5, Fn blockFor)
{
    std::string out = DdsHeader(width, height, levels, dxt5 ? "DXT5" : "DXT1");
    for (uint32_t l = 0; l < levels; ++l)
    {
        // Sides halve per level but never fall below 1, and blocks round up: an 8 x 2 texture has
        // 2 x 1 texels at level 2, which still take one whole block.
        const uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l);
        for (uint32_t by = 0; by < (h + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx)
                out += blockFor(l, bx, by);
    }
    return out;
}

// Thirteen four-byte fields, 52 bytes in all, with the 64-bit pixel format stored low half first.
// The last field is the size of the metadata, so a caller that passes a nonzero value has to
// append that many bytes before the pixels.
inline std::string PvrV3Header(uint64_t pixelFormat, uint32_t channelType, uint32_t width, uint32_t height,
                               uint32_t levels, uint32_t faces, uint32_t colourSpace = 0, uint32_t metadata = 0)
{
    std::string out;
    Put32(out, 0x03525650u);
    Put32(out, 0);
    Put32(out, uint32_t(pixelFormat));
    Put32(out, uint32_t(pixelFormat >> 32));
    Put32(out, colourSpace);
    Put32(out, channelType);
    Put32(out, height);
    Put32(out, width);
    Put32(out, 1);
    Put32(out, 1);
    Put32(out, faces);
    Put32(out, levels);
    Put32(out, metadata);
    return out;
}

inline std::string RawHeader(int32_t format, int32_t kind, int32_t width, int32_t height, int32_t levels)
{
    std::string out;
    for (int32_t v : {format, kind, width, height, levels})
        Put32(out, uint32_t(v));
    return out;
}

// RGBA pixels of one colour.
inline std::string Pixels(int count, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string{char(r), char(g), char(b), char(a)};
    return out;
}

// Four bytes without padding, since GL writes its pixels straight into a vector of these.
struct Rgba
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ')';
}

// One GL window, device and quad program for the whole suite; a temp data root per test.
class GLTextureTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_context = std::make_unique<GLTestContext>(64, 64);
        if (!s_context->Valid())
            return;
        s_mainBuffer = new RenderBuffer(64, 64, RENDER_MASK_COLOR | RENDER_MASK_DEPTH | RENDER_MASK_STENCIL, 0);
        SetMainRenderBuffer(s_mainBuffer);
        s_device = new GraphicsOGL();
        const char* vs = "#version 330 core\nlayout(location = 0) in vec2 pos;\nout vec2 uv;\n"
                         "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        const char* fs = "#version 330 core\nuniform sampler2D tex;\nin vec2 uv;\nout vec4 color;\n"
                         "void main() { color = texture(tex, uv); }\n";
        s_program = glCreateProgram();
        for (int i = 0; i < 2; ++i)
        {
            GLuint shader = glCreateShader(i ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
            const char* text = i ? fs : vs;
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(s_program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(s_program);
        // The bindings found here are put back at the end, so making the quad leaves the vertex
        // array and buffer bindings as they were.
        GLint previousVao = 0, previousBuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        // Strip order: bottom left, bottom right, top left, top right, which makes two triangles
        // covering the target.
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &s_vao);
        glBindVertexArray(s_vao);
        glGenBuffers(1, &s_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, s_vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(GLuint(previousVao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    }
    // GL objects go while the context still exists, so s_context is released last. The main buffer
    // is unregistered before it is deleted.
    static void TearDownTestSuite()
    {
        if (s_device)
        {
            glDeleteProgram(s_program);
            glDeleteVertexArrays(1, &s_vao);
            glDeleteBuffers(1, &s_vbo);
            delete s_device;
            s_device = nullptr;
            SetMainRenderBuffer(nullptr);
            delete s_mainBuffer;
            s_mainBuffer = nullptr;
        }
        s_context.reset();
    }

protected:
    void SetUp() override
    {
        // TearDown still runs after a skip, so it must not rely on data or s_device.
        if (!s_device)
            GTEST_SKIP() << "no OpenGL 3.3 context";
        data = std::make_unique<TempDir>();
        FileSystem::Reset();
        SetDataRoot(data->Folder().c_str());
        SetUserFolder((data->Folder() + "user/").c_str());
        ResetTextureGlobals();
        SetTextureFormatSupportOverride(nullptr);
        TextureLoaderBackground = false;
    }
    void TearDown() override
    {
        // The loop over the managed list further down runs from the end, so a delete that takes
        // its entry out of the list does not shift the ones still to visit.
        for (Texture2D* texture : made)
            delete texture;
        made.clear();
        // Whatever a test left registered under a name goes too, so names do not leak between tests.
        for (int i = Texture2D::ManagedCount() - 1; i >= 0; --i)
            if (Texture2D::ManagedAt(i)->GetFileName())
                delete Texture2D::ManagedAt(i);
        ResetTextureGlobals();
        SetTextureFormatSupportOverride(nullptr);
        SetDataRoot("../");
        SetUserFolder("");
    }
    // Takes ownership of unnamed textures only. Named ones are deleted through the managed list in
    // TearDown, so keeping them here would delete them twice. Hand over each texture once, as a
    // repeated one would be listed twice.
    Texture2D* Keep(Texture2D* texture)
    {
        if (texture && texture != Graphics::NullTexture() && !texture->GetFileName())
            made.push_back(texture);
        return texture;
    }

    // Writes a file below the data root.
    void WriteData(const std::string& name, const std::string& bytes) { data->Write(name, bytes); }
    // Draws the texture over a w x h offscreen target (pixel centres on texel centres) and reads it back,
    // bottom row first.
    std::vector<Rgba> DrawAndRead(Texture2D* texture, int w, int h)
    {
        std::vector<Rgba> pixels(size_t(w) * h);
        GLuint fbo = 0, colour = 0;
        glGenTextures(1, &colour);
        glGenFramebuffers(1, &fbo);
        s_device->BindTexture(nullptr, 0);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glViewport(0, 0, w, h);
        // Turned off so that the texture's colours reach the target unchanged. These switches and
        // the viewport are not restored afterwards.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glUseProgram(s_program);
        glUniform1i(glGetUniformLocation(s_program, "tex"), 0);
        // Bound only after the raw calls above, whose final bind of 0 would otherwise replace it
        // on the active unit.
        s_device->BindTexture(texture, 0);
        GLint previousVao = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glBindVertexArray(s_vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(GLuint(previousVao));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        return pixels;
    }
    // Level `level` (face `face` of a cube) read straight from the texture object.
    std::vector<Rgba> ReadLevel(Texture2D* texture, int level, int face = -1)
    {
        s_device->BindTexture(texture, 0);
        // The six cube face targets are consecutive, so face 3 is the negative Y side.
        const GLenum target = face < 0 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
        std::vector<Rgba> pixels(size_t(w) * h);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // A level that was never defined reports a size of 0, so the result is empty and nothing
        // is read.
        if (!pixels.empty())
            glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    inline static std::unique_ptr<GLTestContext> s_context;
    inline static GraphicsOGL* s_device = nullptr;
    inline static RenderBuffer* s_mainBuffer = nullptr;
    inline static uint32_t s_program = 0;
    inline static uint32_t s_vao = 0;
    inline static uint32_t s_vbo = 0;

    std::unique_ptr<TempDir> data;
    std::vector<Texture2D*> made; // deleted after each test
};
}

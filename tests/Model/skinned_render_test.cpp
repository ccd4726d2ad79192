// Draws the skinned sample column from the model's packed buffers with its bone palette and reads the
// pixels back: the bent tip must show where the hand-computed pose puts it.
#include <GL/glew.h>

#include <memory>

#include "ModelTestFixture.h"
#include "support/GLTestContext.h"

namespace
{
// Each bone is three consecutive vec4 rows of a 3x4 matrix, so bone index 1 starts at bones[3] and
// six rows serve two bones. A row dotted with the position gives one coordinate, and the four
// results are summed by weight. A point at y 1.85 lands at (1.85 - 1.0) / 1.5, about 0.57, in clip
// space.
const char* const kSkinTestVs = R"(#version 330
layout(location = 0) in vec3 att_pos;
layout(location = 11) in vec4 att_boneI;
layout(location = 12) in vec4 att_boneW;
uniform vec4 bones[6];
void main()
{
    vec4 p = vec4(att_pos, 1.0);
    vec3 s = vec3(0.0);
    for (int k = 0; k < 4; ++k)
    {
        int b = int(att_boneI[k]) * 3;
        s += att_boneW[k] * vec3(dot(bones[b], p), dot(bones[b + 1], p), dot(bones[b + 2], p));
    }
    // Orthographic view of x in [-1.5, 0.5], y in [-0.5, 2.5].
    gl_Position = vec4((s.x + 0.5) / 1.0, (s.y - 1.0) / 1.5, 0.0, 1.0);
}
)";
const char* const kSkinTestFs = R"(#version 330
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

// Returns 0 when compilation fails, which the test's assertion on both shaders then catches. The
// null length array makes OpenGL read the text up to its terminating zero.
GLuint SkinTestShader(GLenum kind, const char* text)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    return ok ? s : 0;
}
} // namespace

class SkinnedRenderTest : public ModelFixture
{
  protected:
    std::unique_ptr<GLTestContext> context;
    void SetUp() override
    {
        ModelFixture::SetUp();
        context = std::make_unique<GLTestContext>(64, 64);
        // A skip raised in SetUp keeps the test body, and with it every OpenGL call, from running.
        if (!context->Valid())
            GTEST_SKIP() << "no OpenGL 3.3 context";
    }
};

TEST_F(SkinnedRenderTest, BentColumnDrawsWhereThePoseTakesIt)
{
    Model* built = CreateSkinnedColumnModel();
    // The model goes through a file so that the loader's result is drawn; the hand-built one can
    // go once its bytes are written.
    WriteBytes("data/models/anims/column.glm", ModelTestGlmBytes(*built));
    delete built;
    Model* m = LoadModel("data/models/anims/column.glm");
    ASSERT_NE(m, nullptr);
    std::vector<uint8_t> v(m->vertexBytes), ix(m->indexBytes);
    ASSERT_TRUE(m->PackBuffers(v.data(), uint32_t(v.size()), ix.data(), uint32_t(ix.size()), false));
    const Mesh& col = m->meshes[0];
    // The bone stream lies in the same packed vertex buffer as the positions, so attributes 11 and
    // 12 differ from attribute 0 just in offset and stride.
    const uint32_t streamAt = static_cast<uint32_t>(m->skins[0]->stream->offset);

    GLuint vs = SkinTestShader(GL_VERTEX_SHADER, kSkinTestVs), fs = SkinTestShader(GL_FRAGMENT_SHADER, kSkinTestFs);
    ASSERT_TRUE(vs && fs);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    GLuint vao, buffers[2];
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size()), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ix.size()), ix.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(uintptr_t(col.vertexOffset)));
    glEnableVertexAttribArray(11);
    // The index bytes are passed unnormalised: index 1 must reach the shader as 1.0, since 1/255
    // would be cut to bone 0.
    glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_FALSE, 20, reinterpret_cast<void*>(uintptr_t(streamAt)));
    glEnableVertexAttribArray(12);
    // The weights follow the four index bytes, and 4 + 4 * 4 bytes make the stride of 20.
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(uintptr_t(streamAt + 4)));
    glUseProgram(prog);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 64, 64);

    // Pixel of a point of the view: x in [-1.5, 0.5], y in [-0.5, 2.5].
    auto lit = [](const std::vector<uint8_t>& px, float x, float y) {
        // The point (0, 1.85) falls on column 1.5 / 2 * 64 = 48 and row 2.35 / 3 * 64 = 50.
        // glReadPixels returns the bottom row first, so y needs no flip.
        const int cx = int((x + 1.5f) / 2.0f * 64.0f), cy = int((y + 0.5f) / 3.0f * 64.0f);
        return px[size_t(cy * 64 + cx) * 4] > 128;
    };
    struct Case
    {
        float t;
        bool upright; // the tip above the root, else bent to -x
    };
    for (const Case c : {Case{0.0f, true}, Case{1.0f, false}})
    {
        // The palette is refreshed after the limbs are posed and before the upload, or the draw
        // would show the pose of the previous case.
        m->PoseLimbs(c.t, 0);
        m->UpdateBonePalette();
        glUniform4fv(glGetUniformLocation(prog, "bones"), 6, m->bonePalette[0].m);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(col.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(uintptr_t(col.indexOffset)));
        glFinish();
        std::vector<uint8_t> px(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        size_t count = 0;
        for (size_t p = 0; p < px.size(); p += 4)
            count += px[p] > 128;
        EXPECT_GT(count, 20u) << c.t;
        EXPECT_TRUE(lit(px, 0.0f, 0.25f)) << c.t; // the root part stays
        // The two probes swap between the cases: at time 0 the upper one is lit and the left one
        // dark, at time 1 the reverse.
        EXPECT_EQ(lit(px, 0.0f, 1.85f), c.upright) << c.t;
        EXPECT_EQ(lit(px, -0.75f, 1.0f), !c.upright) << c.t;
    }
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

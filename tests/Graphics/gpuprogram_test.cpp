#include "GpuTestDevice.h"
#include "SDK/utils/Debug.h"

namespace
{
Vector4 ReadUniform(GpuProgram* program, const char* name)
{
    float v[4] = {-9, -9, -9, -9};
    glGetUniformfv(program->GetName(), glGetUniformLocation(program->GetName(), name), v);
    return Vector4(v[0], v[1], v[2], v[3]);
}

const char* const kProbeBody = R"(
#if NUM_PARAM > 0
uniform vec4 param[NUM_PARAM];
#endif
struct FrameBlock { vec4 pvMatT[4]; vec4 camPos; vec4 playerBB; };
uniform FrameBlock frame;
#ifdef USE_SKIN
uniform vec4 bones[MAX_BONES * 3];
#endif
#ifdef VERT_SHADER
in vec4 att_pos;
in vec4 att_inst0;
void main()
{
    vec4 p = att_pos + frame.camPos + att_inst0;
#if NUM_PARAM > 0
    p += param[0] + param[NUM_PARAM - 1];
#endif
#ifdef USE_SKIN
    p += bones[0] + bones[MAX_BONES * 3 - 1];
#endif
    gl_Position = p;
}
#else
uniform sampler2D tex1;
out vec4 FragColor;
void main() { FragColor = texture(tex1, vec2(0.5)); }
#endif
)";
}

class GpuProgramTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (!IsSkipped())
            SetShaderBody(kProbeBody);
    }
};

// Uploads follow the change counters: a member is sent when its counter moved since this program last
// sent it, each program keeping its own record; storage changed without a count is not sent.
TEST_F(GpuProgramTest, UploadsFollowTheChangeCounters)
{
    std::unique_ptr<GpuProgram> a(CreateGpuProgram(2, nullptr, nullptr));
    std::unique_ptr<GpuProgram> b(CreateGpuProgram(2, nullptr, nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->HasFrameBinding());
    ASSERT_NE(a->GetParams(), nullptr);
    EXPECT_EQ(a->GetParams()->GetCapacity(), 2);

    device->frameData.camPos.Set(0, Vector4(1, 2, 3, 4));
    a->Use();
    a->CommitUniforms();
    EXPECT_EQ(ReadUniform(a.get(), "frame.camPos"), Vector4(1, 2, 3, 4));

    // Written behind the counter's back: a does not send it again, b (which never sent it) does.
    *static_cast<Vector4*>(device->frameData.camPos.GetData()) = Vector4(5, 6, 7, 8);
    a->CommitUniforms();
    EXPECT_EQ(ReadUniform(a.get(), "frame.camPos"), Vector4(1, 2, 3, 4));
    b->Use();
    b->CommitUniforms();
    EXPECT_EQ(ReadUniform(b.get(), "frame.camPos"), Vector4(5, 6, 7, 8));

    // An equal Set does not count; a different one does.
    const uint32_t before = device->frameData.GetChangeCount();
    device->frameData.camPos.Set(0, Vector4(5, 6, 7, 8));
    EXPECT_EQ(device->frameData.GetChangeCount(), before);
    device->frameData.camPos.Set(0, Vector4(9, 9, 9, 9));
    a->Use();
    a->CommitUniforms();
    EXPECT_EQ(ReadUniform(a.get(), "frame.camPos"), Vector4(9, 9, 9, 9));

    // Parameters: the colour of BindProgram lands in the last one.
    device->color[0] = 0.25f;
    device->BindProgram(a.get());
    a->CommitUniforms();
    EXPECT_EQ(ReadUniform(a.get(), "param[1]"), Vector4(0.25f, 1, 1, 1));
    // Samplers are set to their units.
    GLint unit = -1;
    glGetUniformiv(a->GetName(), glGetUniformLocation(a->GetName(), "tex1"), &unit);
    EXPECT_EQ(unit, 1);
}

TEST_F(GpuProgramTest, BoneMatricesUploadDirectlyOrThroughTheBlock)
{
    std::unique_ptr<GpuProgram> skinned(CreateGpuProgram(0, nullptr, nullptr, nullptr, nullptr, "#USE_SKIN"));
    ASSERT_NE(skinned, nullptr);
    UniformData<Matrix3x4>* bones = skinned->GetBones();
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->GetCount(), 128);
    skinned->Use();
    std::vector<Matrix3x4> full(128, Matrix3x4{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    const uint32_t counter = bones->GetChangeCount();
    skinned->SetBoneMatrices(full.data(), 128);
    EXPECT_EQ(bones->GetChangeCount(), counter); // straight from the caller's array
    EXPECT_EQ(ReadUniform(skinned.get(), "bones[0]"), Vector4(1, 2, 3, 4));

    const Matrix3x4 one{{7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0}};
    skinned->SetBoneMatrices(&one, 1);
    EXPECT_EQ(bones->GetChangeCount(), counter + 1);
    EXPECT_EQ(bones->Data()[0].m[0], 7.0f);
    EXPECT_EQ(ReadUniform(skinned.get(), "bones[0]"), Vector4(7, 7, 7, 7));
}

namespace
{
int g_gpuAsserts = 0;
int CountGpuAssert(const char*, const char*)
{
    ++g_gpuAsserts;
    return ASSERT_ANSWER_CONTINUE;
}
}

// The built-in body stands in when no shader data exists; it has no bones, which is then no fault. A body
// that should have them still reports.
TEST_F(GpuProgramTest, MissingBonesReportOnlyForBodiesThatShouldHaveThem)
{
    SetAssertAnswerOverride(&CountGpuAssert);
    g_gpuAsserts = 0;
    SetShaderBody(nullptr); // the built-in body
    std::unique_ptr<GpuProgram> builtIn(CreateGpuProgram(0, nullptr, nullptr, nullptr, nullptr, "#USE_SKIN"));
    EXPECT_NE(builtIn, nullptr);
    EXPECT_EQ(g_gpuAsserts, 0);
    SetShaderBody(kProbeBody);
    std::unique_ptr<GpuProgram> probe(CreateGpuProgram(0, nullptr, nullptr, nullptr, nullptr, "#USE_BONES"));
    EXPECT_NE(probe, nullptr);
    EXPECT_EQ(g_gpuAsserts, 1) << "the probe body declares bones only under USE_SKIN";
    SetAssertAnswerOverride(nullptr);
}

TEST_F(GpuProgramTest, AttributeSetsWithAndWithoutInstanceLocations)
{
    std::unique_ptr<GpuProgram> program(CreateGpuProgram(0, nullptr, nullptr));
    ASSERT_NE(program, nullptr);
    GpuProgramOGL* ogl = program->GetOGL();
    ASSERT_NE(ogl, nullptr);
    EXPECT_EQ(ogl->GetFullAttribMask(), (1u << 0) | (1u << 7));
    EXPECT_EQ(ogl->GetHighestLocation(), 7u);
    program->SelectAttribSet(0);
    EXPECT_EQ(ogl->GetAttribMask(), 1u);
    EXPECT_EQ(ogl->GetHighestLocation(), 0u);
    program->SelectAttribSet(1);
    EXPECT_EQ(ogl->GetAttribMask(), 0x81u);
}

// A camera change reaches the frame block transposed when a program is bound, and each program sends it
// on its next draw.
TEST_F(GpuProgramTest, CameraChangesReachTheFrameBlockOnBind)
{
    std::unique_ptr<GpuProgram> a(CreateGpuProgram(1, nullptr, nullptr));
    ASSERT_NE(a, nullptr);
    Matrix projection;
    projection.m[12] = 3.0f; // translation x: column 3, row 0
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix());
    const uint32_t before = device->frameData.pvMatT.GetChangeCount();
    device->BindProgram(a.get());
    EXPECT_EQ(device->frameData.pvMatT.GetChangeCount(), before + 1);
    EXPECT_EQ(device->frameData.pvMatT.Data()[0].m[3], 3.0f); // row 0 of the product, stored as a row
    device->BindProgram(a.get()); // nothing changed: no new count
    EXPECT_EQ(device->frameData.pvMatT.GetChangeCount(), before + 1);
}

// A program made to link later compiles now and links on its first use: until then the driver holds no
// linked program for it. A link that happens while another program is current (a draw asking a pending
// program for its parameters) leaves that program current, and the linked program gets the same samplers
// and blocks as one linked at once.
TEST_F(GpuProgramTest, ProgramsMadeToLinkLaterLinkOnFirstUseAndKeepTheCurrentProgram)
{
    std::unique_ptr<GpuProgram> current(CreateGpuProgram(2, nullptr, nullptr));
    std::unique_ptr<GpuProgram> later(CreateGpuProgramLinkLater(2, nullptr, nullptr, nullptr, nullptr, "#USE_SKIN"));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(current->LinkPending());
    EXPECT_TRUE(later->LinkPending());
    EXPECT_EQ(GetGpuProgramCounters().linkedLater, 0);
    current->Use();
    ASSERT_EQ(GpuProgram::GetCurrent(), current.get());

    ASSERT_NE(later->GetParams(), nullptr); // links it
    EXPECT_FALSE(later->LinkPending());
    EXPECT_EQ(GetGpuProgramCounters().linkedLater, 1);
    EXPECT_EQ(GpuProgram::GetCurrent(), current.get());
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(uint32_t(bound), current->GetName());

    EXPECT_TRUE(later->GetOGL()->Linked());
    EXPECT_NE(later->GetBones(), nullptr);
    EXPECT_TRUE(later->HasFrameBinding());
    EXPECT_EQ(later->GetOGL()->GetFullAttribMask(), current->GetOGL()->GetFullAttribMask());
    GLint unit = -1;
    glGetUniformiv(later->GetName(), glGetUniformLocation(later->GetName(), "tex1"), &unit);
    EXPECT_EQ(unit, 1);
    later->Use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(uint32_t(bound), later->GetName());
    EXPECT_EQ(GetGpuProgramCounters().failed, 0);
}

// A program made on first use finds there whether its texts compile and link: one that does not is counted
// as failed once and draws nothing (no program current), never with another's program.
TEST_F(GpuProgramTest, ProgramsMadeToLinkLaterReportTheirFailures)
{
    std::unique_ptr<GpuProgram> good(CreateGpuProgram(0, nullptr, nullptr));
    ASSERT_NE(good, nullptr);
    SetShaderBody("void main() { this does not compile; }");
    std::unique_ptr<GpuProgram> uncompilable(CreateGpuProgramLinkLater(4, nullptr, nullptr, "#USE_TEX"));
    SetShaderBody("#ifdef VERT_SHADER\nout vec4 a;\nvoid main(){a=vec4(1.0);gl_Position=vec4(0.0);}\n#else\n"
                  "in vec3 a;\nout vec4 FragColor;\nvoid main(){FragColor=vec4(a,1.0);}\n#endif\n");
    std::unique_ptr<GpuProgram> unlinkable(CreateGpuProgramLinkLater(0, nullptr, nullptr));
    SetShaderBody(kProbeBody);
    ASSERT_NE(uncompilable, nullptr);
    ASSERT_NE(unlinkable, nullptr);
    EXPECT_EQ(GetGpuProgramCounters().failed, 0);
    for (GpuProgram* failing : {uncompilable.get(), unlinkable.get()})
    {
        good->Use();
        failing->Use();
        EXPECT_FALSE(failing->GetOGL()->Linked());
        EXPECT_EQ(GpuProgram::GetCurrent(), nullptr);
        GLint bound = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(failing->GetParams(), nullptr);
        failing->Use(); // counted once
    }
    EXPECT_EQ(GetGpuProgramCounters().failed, 2);
    EXPECT_EQ(GetGpuProgramCounters().linkedLater, 2);
}

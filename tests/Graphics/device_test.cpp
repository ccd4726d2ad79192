/*
 * Checks the graphics device by the GL calls it sends and by the pixels, handles and counters it
 * leaves behind. Several tests change state on the device, run ApplyStates or a direct setter
 * under a GLRecorder, and compare what Take returns with a list of formatted calls, so that order,
 * number and arguments must all match. Take also starts a new list, and the device remembers what
 * it sent, so an expected list depends on the steps before it in the same test. Other tests run
 * real GL work and read pixels back, or look at the device's caches and counters directly. The
 * fixture starts a stage before a test and stops it afterwards.
 */
#include "GLRecorder.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "support/GLDeviceStage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// The GL constants are plain integer literals, from which the template below would deduce int;
// passing through here gives them the type GLenum.
constexpr GLenum E(GLenum value) { return value; }

// The arguments go to Format with their deduced types, which is why the expected lists write 0u,
// 1.0f and casts to GLboolean with such care: a literal of another type is another argument type
// to Format.
template <typename... Args>
std::string Call(const char* name, Args... args)
{
    return glrec::Format(name, args...);
}

using Calls = std::vector<std::string>;

// A device over a hidden 64 x 64 window, its main render buffer covering the window.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so Stop is
        // also called after a Start that failed.
        if (!stage.Start(64, 64))
            GTEST_SKIP() << "no OpenGL 3.3 context";
    }
    void TearDown() override { stage.Stop(); }

    // Must stay declared before the two references below, since members are initialized in
    // declaration order and the references bind into it. They refer to the stage's own pointers,
    // so a value that is set later is seen here, and a test that replaces the device replaces the
    // stage's device.
    GLDeviceStage stage;
    std::unique_ptr<GraphicsOGL>& device = stage.device;
    RenderBuffer*& mainBuffer = stage.mainBuffer;
};

// The blend preset of the device's start is opaque: blending is switched rather than refunctioned, and a
// blend function is sent again only for a state other than the one whose function was last sent.
TEST_F(DeviceTest, BlendChangesSendOnlyDifferences)
{
    // Made after SetUp has started the device, so the calls of the start are not part of the list.
    GLRecorder recorder;
    device->blendState = BlendState::Additive;
    device->ApplyStates();
    device->ApplyStates(); // nothing changed
    // Opaque needs only the switch turned off. The factors (one, one) stay the last ones sent, so
    // the return to Additive below costs a single Enable and no second BlendFunc.
    device->blendState = BlendState::Opaque;
    device->ApplyStates();
    device->blendState = BlendState::Additive;
    device->ApplyStates();
    // Blending is already on, so the function goes out alone. Its alpha factors, zero for the
    // source and one for the target, keep the target's alpha as it was.
    device->blendState = BlendState::Premultiplied;
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("Enable", E(GL_BLEND)),
                                   Call("BlendFunc", E(GL_ONE), E(GL_ONE)),
                                   Call("Disable", E(GL_BLEND)),
                                   Call("Enable", E(GL_BLEND)),
                                   Call("BlendFuncSeparate", E(GL_ONE), E(GL_ONE_MINUS_SRC_ALPHA), E(GL_ZERO), E(GL_ONE)),
                               }));
}

// Walks through four state changes in a row. What a step expects follows from the fields the
// earlier steps left in GL, so the steps can't be reordered or removed without rewriting the later
// lists.
TEST_F(DeviceTest, DepthStencilAndRasterizerSendChangedFieldsOnly)
{
    GLRecorder recorder;
    device->depthState = DepthState::TestWriteLessEqual; // from (off, on, less): test and function change
    device->rasterizerState = RasterizerState::CullFront;
    // Both Enable and CullFace are expected for the rasterizer state, because culling was off
    // until now and the front face was not the recorded one.
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("Enable", E(GL_DEPTH_TEST)),
                                   Call("DepthFunc", E(GL_LEQUAL)),
                                   Call("Enable", E(GL_CULL_FACE)),
                                   Call("CullFace", E(GL_FRONT)),
                               }));

    device->depthState = DepthState::TestLessEqual; // only the write flag differs
    device->rasterizerState = RasterizerState::CullNone;
    // The reference 1 is written by REPLACE through the write mask 1, so a drawn pixel gets bit 0
    // set while the other seven bits keep their value.
    device->stencilState = StencilState::SetBit0;
    // The calls come out as depth, stencil, rasterizer, although the rasterizer state was assigned
    // before the stencil state: ApplyStates sets the order, not the assignments.
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("DepthMask", static_cast<GLboolean>(GL_FALSE)),
                                   Call("Enable", E(GL_STENCIL_TEST)),
                                   Call("StencilFunc", E(GL_ALWAYS), 1, 1u),
                                   Call("StencilOp", E(GL_KEEP), E(GL_KEEP), E(GL_REPLACE)),
                                   Call("StencilMask", 1u),
                                   Call("Disable", E(GL_CULL_FACE)),
                               }));

    // Culling back on with the face already recorded as front: no CullFace.
    device->rasterizerState = RasterizerState::CullFront;
    // Switching stencil off sends the switch alone; the function, operations and mask sent above
    // stay as they are in GL.
    device->stencilState = StencilState::Disabled;
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{Call("Disable", E(GL_STENCIL_TEST)), Call("Enable", E(GL_CULL_FACE))}));

    // The state carries only the scissor switch. The rectangle is not part of it and goes through
    // SetScissor, so no Scissor call is expected here.
    device->rasterizerState = RasterizerState::CullNoneScissor;
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{Call("Disable", E(GL_CULL_FACE)), Call("Enable", E(GL_SCISSOR_TEST))}));
}

// A state built from two faces goes out through the Separate calls, front before back. Function
// and mask are equal for both faces here and are still sent once per face.
TEST_F(DeviceTest, TwoSidedStencilSendsBothFaces)
{
    StencilState volume(StencilFaceVolumeFront, StencilFaceVolumeBack);
    GLRecorder recorder;
    device->stencilState = &volume;
    device->ApplyStates();
    // The counting sits in the second operation, the one for a failed depth test: a back face
    // behind the stored depth adds one, a front face behind it takes one off. The wrapping forms
    // keep the sum right in whatever order the faces are drawn, for example 0 - 1 = 255 and then
    // 255 + 1 = 0.
    EXPECT_EQ(recorder.Take(),
              (Calls{
                  Call("Enable", E(GL_STENCIL_TEST)),
                  Call("StencilFuncSeparate", E(GL_FRONT), E(GL_NOTEQUAL), 128, 0xFFFFFFFFu),
                  Call("StencilFuncSeparate", E(GL_BACK), E(GL_NOTEQUAL), 128, 0xFFFFFFFFu),
                  Call("StencilOpSeparate", E(GL_FRONT), E(GL_KEEP), E(GL_DECR_WRAP), E(GL_KEEP)),
                  Call("StencilOpSeparate", E(GL_BACK), E(GL_KEEP), E(GL_INCR_WRAP), E(GL_KEEP)),
                  Call("StencilMaskSeparate", E(GL_FRONT), 0xFFFFFFFFu),
                  Call("StencilMaskSeparate", E(GL_BACK), 0xFFFFFFFFu),
              }));
    // The device holds a pointer to the local state, so it has to be moved to another one before
    // volume goes out of scope.
    device->stencilState = StencilState::Disabled;
    device->ApplyStates();
}

// The setters compare with what was last sent and go straight to GL, without waiting for
// ApplyStates. Repeated calls below therefore add nothing to the list.
TEST_F(DeviceTest, CachedBindingsAndRectanglesAreSentOnce)
{
    Texture2D texture;
    texture.handle = 0; // no GL object is needed to watch the cache
    // The kind picks the bind target, which is why the expected binds name the cube map target.
    texture.kind = TEXTURE_KIND_CUBE;
    GLRecorder recorder;

    // A bind on another unit ends by making unit 0 active again, so one bind there costs three
    // calls: select unit 3, bind, select unit 0.
    device->BindTexture(&texture, 3);
    device->BindTexture(&texture, 3);
    const RenderRect rect{1, 2, 30, 40};
    device->SetViewport(rect);
    device->SetViewport(rect);
    device->SetScissor(rect);
    device->SetColorMask(true, true, true, true, 0); // already so
    // The last argument is the draw buffer. Masks are remembered per buffer: buffer 0 already had
    // all channels on, while buffer 1 loses green and is sent once.
    device->SetColorMask(true, false, true, true, 1);
    device->SetColorMask(true, false, true, true, 1);
    device->SetPolygonOffset(0.0f, 0.0f); // never enabled: nothing
    device->SetPolygonOffset(1.0f, 2.0f);
    device->SetPolygonOffset(1.0f, 2.0f);
    // Reset only switches the offset off and keeps the recorded pair (1, 2), so the next call with
    // that pair needs just the Enable.
    device->ResetPolygonOffset();
    device->SetPolygonOffset(1.0f, 2.0f); // same pair as recorded: only re-enabled
    // Unit 3 still holds this texture, so forgetting it binds name 0 on the texture's own target
    // and records the null texture for the unit. Without this the cache would keep the address of
    // a local object.
    device->ForgetTexture(&texture);
    EXPECT_EQ(recorder.Take(),
              (Calls{
                  Call("ActiveTexture", E(GL_TEXTURE3)),
                  Call("BindTexture", E(GL_TEXTURE_CUBE_MAP), 0u),
                  Call("ActiveTexture", E(GL_TEXTURE0)),
                  Call("Viewport", 1, 2, 30, 40),
                  Call("Scissor", 1, 2, 30, 40),
                  Call("ColorMaski", 1u, static_cast<GLboolean>(1), static_cast<GLboolean>(0),
                       static_cast<GLboolean>(1), static_cast<GLboolean>(1)),
                  Call("PolygonOffset", 1.0f, 2.0f),
                  Call("Enable", E(GL_POLYGON_OFFSET_FILL)),
                  Call("Disable", E(GL_POLYGON_OFFSET_FILL)),
                  Call("Enable", E(GL_POLYGON_OFFSET_FILL)),
                  Call("ActiveTexture", E(GL_TEXTURE3)),
                  Call("BindTexture", E(GL_TEXTURE_CUBE_MAP), 0u),
                  Call("ActiveTexture", E(GL_TEXTURE0)),
              }));
    EXPECT_EQ(device->GetBoundTexture(3), Graphics::NullTexture());
    // The last SetPolygonOffset left the offset enabled.
    device->ResetPolygonOffset();
}

// Pending textures of units 0 and 1 wait for ApplyStates (unit 1 first); a null texture means the
// device's null texture, which every unit holds at the start.
TEST_F(DeviceTest, PendingTexturesBindAtApply)
{
    Texture2D first, second;
    GLRecorder recorder;
    device->SetPendingTexture(0, &first);
    device->SetPendingTexture(1, &second);
    EXPECT_TRUE(recorder.Take().empty());
    // Taking unit 1 first means that unit 0 is the active one at the end, the same resting state
    // that a direct bind on unit 3 returns to.
    device->ApplyStates();
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("ActiveTexture", E(GL_TEXTURE1)),
                                   Call("BindTexture", E(GL_TEXTURE_2D), 0u),
                                   Call("ActiveTexture", E(GL_TEXTURE0)),
                                   Call("BindTexture", E(GL_TEXTURE_2D), 0u),
                               }));
    // This also takes the two local textures out of the units before they are destroyed.
    device->SetPendingTexture(0, nullptr);
    device->SetPendingTexture(1, nullptr);
    device->ApplyStates();
    EXPECT_EQ(device->GetBoundTexture(0), Graphics::NullTexture());
    EXPECT_EQ(device->GetBoundTexture(1), Graphics::NullTexture());
}

// A vertex layout is specified once per (pointer, buffer, type); attribute arrays follow the program.
TEST_F(DeviceTest, VertexLayoutSpecifiedOnlyWhenStreamChanges)
{
    // Three vertices of 8 floats: 3 for position, 3 for normal and 2 for texture coordinates,
    // which gives the stride 8 * 4 = 32 expected below. Static, so that the client memory named by
    // the attribute pointers outlives the test body.
    static const float vertices[3 * 8] = {};
    GLRecorder recorder;
    // The result tells whether the layout had to be specified: true for a new stream, false when
    // pointer, buffer and type are those of the last call.
    EXPECT_TRUE(device->SetVertices(VertexBufferType::PosNormalTex, vertices));
    EXPECT_FALSE(device->SetVertices(VertexBufferType::PosNormalTex, vertices));
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("VertexAttribPointer", 0u, 3, E(GL_FLOAT), static_cast<GLboolean>(0), 32, vertices),
                                   Call("VertexAttribPointer", 1u, 3, E(GL_FLOAT), static_cast<GLboolean>(0), 32, vertices),
                                   Call("VertexAttribPointer", 3u, 2, E(GL_FLOAT), static_cast<GLboolean>(0), 32, vertices),
                               }));
    EXPECT_TRUE(device->SetVertices(VertexBufferType::Pos, vertices)); // another type: again
    // Drops the layout calls of the second type, so that the next list holds only the switching of
    // attribute arrays.
    recorder.Take();

    // The second argument is the highest attribute in the mask. From {0} to {0, 1, 3} the arrays 1
    // and 3 go on; attribute 0 is on already and is not in the list. The repeated update sends
    // nothing.
    device->SetProgramAttributes((1u << 0) | (1u << 1) | (1u << 3), 3);
    device->UpdateVertexAttribArrays();
    device->UpdateVertexAttribArrays();
    // From {0, 1, 3} to {0, 2}: 1 off, 2 on, 3 off, in index order. The highest attribute is now
    // 2, yet array 3 must still be switched off, so the update has to look beyond the new
    // program's range.
    device->SetProgramAttributes(1u << 0 | 1u << 2, 2);
    device->UpdateVertexAttribArrays();
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("EnableVertexAttribArray", 1u),
                                   Call("EnableVertexAttribArray", 3u),
                                   Call("DisableVertexAttribArray", 1u),
                                   Call("EnableVertexAttribArray", 2u),
                                   Call("DisableVertexAttribArray", 3u),
                               }));
    // Back to attribute 0 alone, the set the test began with.
    device->SetProgramAttributes(1, 0);
    device->UpdateVertexAttribArrays();
}

// Clearing depth while the applied depth state does not write turns the mask on for the clear only.
TEST_F(DeviceTest, RenderPassClearsByLoadActions)
{
    device->depthState = DepthState::TestLess;
    device->ApplyStates();
    mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    const float red[4] = {1, 0, 0, 1};
    mainBuffer->SetClearColor(red, 0);
    GLRecorder recorder;
    device->BeginRenderPass(mainBuffer);
    // Clears obey the scissor box and the write masks, so the rectangles and masks have to be sent
    // before them. The depth mask is put back afterwards because the applied state, TestLess, does
    // not write; without that the recorded state and GL would disagree. The depth and stencil
    // clear is expected although the test sets only the colour load action.
    EXPECT_EQ(recorder.Take(), (Calls{
                                   Call("BindFramebuffer", E(GL_FRAMEBUFFER), 0u),
                                   Call("Viewport", 0, 0, 64, 64),
                                   Call("Scissor", 0, 0, 64, 64),
                                   Call("DepthMask", static_cast<GLboolean>(GL_TRUE)),
                                   Call("StencilMask", 0xFFFFFFFFu),
                                   Call("ClearBufferfv", E(GL_COLOR), 0, red),
                                   Call("ClearBufferfi", E(GL_DEPTH_STENCIL), 0, 1.0f, 0),
                                   Call("DepthMask", static_cast<GLboolean>(GL_FALSE)),
                               }));
    EXPECT_EQ(device->GetCurrentRenderBuffer(), mainBuffer);
    device->depthState = DepthState::WriteOnly;
    device->ApplyStates();
}

// The real driver: a cleared target reads back its clear colour, and a triangle drawn from client memory
// with a per-vertex colour covers the centre and leaves the corners.
TEST_F(DeviceTest, DrawsColouredTriangleReadBack)
{
    // The locations are fixed in the source because they have to agree with the attribute numbers
    // the device uses for its layouts: 0 for the position and ATTR_COL for the colour.
    const char* vs = "#version 330 core\n"
                     "layout(location = 0) in vec3 att_pos;\n"
                     "layout(location = 2) in vec4 att_col;\n"
                     "out vec4 colour;\n"
                     "void main() { colour = att_col; gl_Position = vec4(att_pos, 1.0); }\n";
    const char* fs = "#version 330 core\n"
                     "in vec4 colour; out vec4 fragColour;\n"
                     "void main() { fragColour = colour; }\n";
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; GL frees it when the program goes.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    // Linking fails when an attached shader did not compile, so this one check covers both stages.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    // glGetError clears the flag it returns, so a labelled check after each step ties an error to
    // the step that raised it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "program";

    mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    const float blue[4] = {0, 0, 1, 1};
    mainBuffer->SetClearColor(blue, 0);
    device->BeginRenderPass(mainBuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "pass";

    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };
    // Three floats and four colour bytes without padding, 12 + 4 = 16; the device reads this
    // memory directly by the PosColor layout.
    static_assert(sizeof(Vertex) == 16);
    // At height 0 the triangle reaches 0.5 * 0.6 / 1.1, about 0.27, to either side, or some 8
    // pixels of the 64. The centre pixel is well inside and the corners are well outside.
    const Vertex triangle[3] = {{-0.5f, -0.5f, 0, {0, 255, 0, 255}},
                                {0.5f, -0.5f, 0, {0, 255, 0, 255}},
                                {0.0f, 0.6f, 0, {0, 255, 0, 255}}};
    glUseProgram(program);
    // The program was bound with plain GL, so the device has to be told which attributes it reads.
    device->SetProgramAttributes(1u | (1u << ATTR_COL), ATTR_COL);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "use";
    device->ApplyStates();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "apply";
    device->SetVertices(VertexBufferType::PosColor, triangle);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "vertices " << glGetString(GL_VERSION);
    device->DrawArrays(DRAW_TRIANGLES, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "draw";

    uint8_t pixels[64 * 64 * 4];
    // A read that wrote nothing would leave 85 in the buffer, which matches neither the 0 nor the
    // 255 expected below.
    memset(pixels, 0x55, sizeof(pixels));
    device->ReadCurrentRenderBuffer(READ_FORMAT_RGBA8, pixels);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "read";
    const uint8_t* centre = pixels + (32 * 64 + 32) * 4;
    const uint8_t* corner = pixels;
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 255);

    // An RGB read of an odd width fits width * height * 3 bytes exactly (rows packed tightly).
    uint8_t rgb[3 * 3 + 1];
    // Three pixels take bytes 0 to 8, so byte 9 is a guard that the read must not touch. Bytes 6
    // to 8 are the third pixel, still the blue of the clear.
    rgb[9] = 0xAB;
    device->ReadPixels(0, 0, 3, 1, 4, rgb);
    EXPECT_EQ(rgb[9], 0xAB);
    EXPECT_EQ(rgb[6], 0);
    EXPECT_EQ(rgb[8], 255);

    // A program in use would only be marked by glDeleteProgram, so it is unbound first.
    glUseProgram(0);
    glDeleteProgram(program);
    device->SetProgramAttributes(1, 0);
    device->UpdateVertexAttribArrays();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The device replaces the three anisotropic filter handles once; a second device (a restart pass)
// reuses them instead of filling the filter registry.
TEST_F(DeviceTest, AnisotropicFiltersSurviveRestart)
{
    EXPECT_TRUE(device->compressedFormats.dxt5); // assumed present whatever the driver lists
    EXPECT_FALSE(device->compressedFormats.astc);
    EXPECT_GE(device->maxAnisotropy, 1.0f);
    FilterState* made = FilterState::AnisoMip;
    EXPECT_EQ(made->minFilter, FILTER_LINEAR_MIP_NEAREST);
    EXPECT_EQ(made->maxAnisotropy, device->maxAnisotropy);
    // The handle must point at a filter made with this device's limit and no longer at the fixed
    // preset.
    EXPECT_NE(made, FilterState::LinearMipNearestAniso2);
    EXPECT_EQ(FilterDeviceMip, made);
    const int filters = FilterState::ManagedCount();
    // Destroyed before the new one is built: with the assignment alone, make_unique would run
    // first and two devices would exist at once.
    device.reset();
    device = std::make_unique<GraphicsOGL>();
    EXPECT_EQ(FilterState::AnisoMip, made);
    EXPECT_EQ(FilterState::ManagedCount(), filters);
}

// Setting the same view twice still counts camera changes, but the product changes only when it differs.
TEST_F(DeviceTest, CameraProductChangesOnlyWhenItDiffers)
{
    // The expected products rely on a new Matrix being the identity. Element 12 is the x
    // translation.
    Matrix view;
    view.m[12] = 5.0f;
    device->SetViewMatrix(view);
    device->CommitCameraMatrices();
    EXPECT_EQ(device->GetCameraChangeCount(), 1u);
    EXPECT_EQ(device->GetProjViewChangeCount(), 1u);
    EXPECT_FLOAT_EQ(device->GetProjViewMatrix().m[12], 5.0f);

    device->SetViewMatrix(view);
    device->CommitCameraMatrices();
    EXPECT_EQ(device->GetCameraChangeCount(), 2u);
    EXPECT_EQ(device->GetProjViewChangeCount(), 1u);

    Matrix projection;
    projection.m[0] = 2.0f;
    device->SetProjectionMatrix(projection);
    device->CommitCameraMatrices();
    // The product is now scale * translation, so its element 12 is 2 * 5 = 10. In the other order
    // it would have stayed 5. The second commit finds nothing to do and leaves the count at 2.
    device->CommitCameraMatrices(); // not dirty any more
    EXPECT_EQ(device->GetProjViewChangeCount(), 2u);
    EXPECT_FLOAT_EQ(device->GetProjViewMatrix().m[0], 2.0f);
    EXPECT_FLOAT_EQ(device->GetProjViewMatrix().m[12], 10.0f); // projection applied after the view
}

// Draw statistics: strips count count - 2 triangles, lists count / 3; a reset request clears them first.
TEST_F(DeviceTest, DrawStatisticsCountTriangles)
{
    g_DrawStats.resetRequested = true;
    Graphics::CountIndexedDraw(DRAW_TRIANGLE_STRIP, 6);
    Graphics::CountIndexedDraw(DRAW_TRIANGLES, 7);
    Graphics::CountArrayDraw(DRAW_LINES, 4);
    EXPECT_EQ(g_DrawStats.drawCalls, 3u);
    EXPECT_EQ(g_DrawStats.triangles, 6u);
    EXPECT_EQ(g_DrawStats.indexedElements, 13u);
    EXPECT_EQ(g_DrawStats.elements, 17u);
}

// Destroying the current vertex buffer puts the placeholder back.
TEST_F(DeviceTest, DestroyedBuffersLeaveTheCaches)
{
    auto* buffer = new BufferObject("test", BUFFER_TARGET_VERTEX, 100, true);
    // 100 bytes were asked for and 128 are reported: the size is rounded up, so it can't be
    // compared with the request.
    EXPECT_EQ(buffer->GetSize(), 128u);
    device->SetCurrentBuffer(buffer);
    EXPECT_EQ(device->GetSecondStreamBuffer(), buffer);
    // The buffer is current and also the second stream's. Both entries have to be replaced, or the
    // device would keep pointers to freed memory.
    delete buffer;
    EXPECT_EQ(device->GetCurrentVertexBuffer(), BufferObject::DefaultVertex);
    EXPECT_EQ(device->GetSecondStreamBuffer(), BufferObject::DefaultVertex);
}
}

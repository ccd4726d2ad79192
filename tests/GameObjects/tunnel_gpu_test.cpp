// The game mode's tunnel pass through a GL device: with a generated tunnel in view the mouth reads stencil
// value 1 where it was drawn and 0 elsewhere, and colour writes are left off for the caller; without a visible
// tunnel nothing is marked and colour writes stay on.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include <memory>
#include <vector>

namespace
{
class TunnelGpuTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(1);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        // Down from 20 above the flat ground to 40 below and back: the first mouth is where the path meets y 0.
        const Vector3 at[] = {Vector3(0, 20, 0),    Vector3(0, 20, -100), Vector3(0, -40, -200),
                              Vector3(0, -40, -300), Vector3(0, 20, -400), Vector3(0, 20, -500)};
        for (const Vector3& p : at)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->pos = p;
            tunnel.AddPoint(points.back().get());
        }
        for (TunnelSide& side : tunnel.sides)
            side.shape = TUNNEL_SIDE_STRAIGHT;
    }
    void TearDown() override
    {
        // The mode deletes the objects added to it.
        if (mode)
            SetCurrentGameMode(nullptr);
        mode = nullptr;
        tunnel.ForgetObject();
        object = nullptr;
        GpuDeviceTest::TearDown();
        ClearObjectIds();
    }

    // Clears colour, depth and stencil of the window's buffer and looks at the first mouth from outside.
    Vector3 BeginFrameAtMouth()
    {
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        mainBuffer->SetStencilLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        float d = 0.0f;
        while (d < tunnel.GetPathLength() && tunnel.GetPointAtDistance(d).y > 0.0f)
            d += 0.5f;
        const Vector3 mouth = tunnel.GetPointAtDistance(d);
        device->SetViewMatrix(Matrix::MakeLookAt(Vector3(mouth.x, mouth.y + 20.0f, mouth.z + 90.0f), mouth,
                                                 Vector3(0, 1, 0)));
        device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 1000.0f));
        return mouth;
    }
    // Window pixel of a world point.
    std::pair<int, int> PixelOf(const Vector3& p) const
    {
        const Matrix pv = Matrix::Multiply(device->GetProjectionMatrix(), device->GetViewMatrix());
        const float x = pv.m[0] * p.x + pv.m[4] * p.y + pv.m[8] * p.z + pv.m[12];
        const float y = pv.m[1] * p.x + pv.m[5] * p.y + pv.m[9] * p.z + pv.m[13];
        const float w = pv.m[3] * p.x + pv.m[7] * p.y + pv.m[11] * p.z + pv.m[15];
        return {int((x / w + 1.0f) * 0.5f * float(width)), int((y / w + 1.0f) * 0.5f * float(height))};
    }
    static int Stencil(int x, int y)
    {
        uint8_t value = 0;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
        return value;
    }
    static bool ColourWrites()
    {
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return mask[0] && mask[1] && mask[2] && mask[3];
    }

    GameMode* mode = nullptr; // owned through SetCurrentGameMode
    std::vector<std::unique_ptr<MapPointDef>> points;
    TunnelDef tunnel;
    GameObject* object = nullptr; // owned by the mode once added
};
} // namespace

TEST_F(TunnelGpuTest, MouthReadsStencilOneAndColourWritesStayOffForTheCaller)
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    ASSERT_GE(bits, 8) << "the context asks for an 8-bit stencil buffer";
    object = tunnel.SpawnObject();
    ASSERT_NE(object, nullptr);
    mode->AddObject(object);
    object->UpdateVisibility();

    const Vector3 mouth = BeginFrameAtMouth();
    ASSERT_TRUE(mode->RenderTunnelStencil());
    glFinish();
    EXPECT_FALSE(ColourWrites());
    const auto [mx, my] = PixelOf(mouth);
    ASSERT_TRUE(mx > 0 && mx < width && my > 0 && my < height) << mx << ", " << my;
    EXPECT_EQ(Stencil(mx, my), 1) << "the mouth is marked";
    EXPECT_EQ(Stencil(1, height - 2), 0) << "the sky above is not";
    device->SetColorMask(true, true, true, true, 0);
}

TEST_F(TunnelGpuTest, WithoutAVisibleTunnelNothingIsMarked)
{
    const Vector3 mouth = BeginFrameAtMouth();
    EXPECT_FALSE(mode->RenderTunnelStencil()) << "no tunnel listed";
    glFinish();
    EXPECT_TRUE(ColourWrites());
    const auto [mx, my] = PixelOf(mouth);
    EXPECT_EQ(Stencil(mx, my), 0);
}

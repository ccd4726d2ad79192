// The 3D cards and the model view drawn by a real device (pixels read back, images saved under
// build/test_screens/): a card turning over at 0, 0.5 and 1 s, the row of three, a part and a tank drawn into
// clipped rectangles, and the rectangles that draw nothing leaving the device as it was.
#include "sprite/SpriteTestKit.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnimRow.h"
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankDisplayObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include <cstring>
#include <memory>

namespace
{
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Pixels (rows bottom first) in the window rectangle [x0, x1) x [y0, y1) (y from the top) that are not the
// clear colour, and those bright in red (the cards and parts; the clear colour and the card's shadow have none).
struct Coverage
{
    long drawn = 0;
    long red = 0;
};
Coverage CountIn(const std::vector<uint8_t>& px, int width, int height, int x0, int y0, int x1, int y1)
{
    Coverage c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const uint8_t* p = &px[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            c.drawn += p[0] != 0 || p[1] != 0 || p[2] != 255;
            c.red += p[0] > 60;
        }
    return c;
}
} // namespace

class CardGpuTest : public Lib2DTest
{
  protected:
    CardGpuTest()
    {
        width = 320;
        height = 240;
    }
    void SetUp() override
    {
        // Models cached by earlier tests hold buffers of another context (or none).
        ResetModels();
        Lib2DTest::SetUp();
        if (IsSkipped())
            return;
        savedFrameTime = FrameTime;
    }
    void TearDown() override
    {
        FrameTime = savedFrameTime;
        if (!IsSkipped())
            ComponentMgr::GetInstance().Clear();
        ResetModels();
        Lib2DTest::TearDown();
    }
    void ClearScreen()
    {
        mainBuffer->SetClearColor(kBlue, 0);
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        mainBuffer->SetColorLoadAction(0, 0);
    }
    // What a draw that does nothing must leave as it was.
    struct DeviceState
    {
        Matrix view, projection;
        RenderRect viewport;
        BlendState* blend;
        DepthState* depth;
        RasterizerState* rasterizer;
        float colour[4];
    };
    DeviceState Capture() const
    {
        DeviceState s{device->GetViewMatrix(),
                      device->GetProjectionMatrix(),
                      device->GetViewport(),
                      device->blendState,
                      device->depthState,
                      device->rasterizerState,
                      {}};
        std::memcpy(s.colour, device->color, sizeof(s.colour));
        return s;
    }
    void ExpectSame(const DeviceState& a, const DeviceState& b)
    {
        EXPECT_EQ(std::memcmp(a.view.m, b.view.m, sizeof(a.view.m)), 0);
        EXPECT_EQ(std::memcmp(a.projection.m, b.projection.m, sizeof(a.projection.m)), 0);
        EXPECT_EQ(a.viewport, b.viewport);
        EXPECT_EQ(a.blend, b.blend);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_EQ(a.rasterizer, b.rasterizer);
        EXPECT_EQ(std::memcmp(a.colour, b.colour, sizeof(a.colour)), 0);
    }
    float savedFrameTime = 0.0f;
};

TEST_F(CardGpuTest, ACardTurnsOverInASecond)
{
    std::unique_ptr<CardAnim> anim(CardAnim::Load());
    if (!anim)
        GTEST_SKIP() << "the generated data is needed";
    Texture2D* picture = LoadTexture("data/models/cards/card_face.png", FilterState::Linear, nullptr, false);
    ASSERT_NE(picture, nullptr);
    // The card stood up 50 units in front of the eye, as a card tile places it.
    Matrix placed = MakeTranslationMatrix(Vector3(0.0f, 0.0f, -50.0f));
    placed.RotateX(1.5707963f);
    anim->SetTransform(placed);
    anim->PlayClip(CardAnim::FLIP_UP, 1.0f);
    struct Shot
    {
        int steps; // at 30 a second from the clip's start
        const char* file;
    };
    const Shot shots[] = {{0, "card_flip_0s.png"}, {15, "card_flip_0_5s.png"}, {30, "card_flip_1s.png"}};
    long body[3] = {};
    int done = 0;
    for (int i = 0; i < 3; ++i)
    {
        FrameTime = 1.0f / 30.0f;
        for (; done < shots[i].steps; ++done)
            anim->Update();
        // The first pose is set by a step of no time.
        FrameTime = 0.0f;
        anim->Update();
        ClearScreen();
        device->SetViewMatrix(Matrix::Identity);
        device->SetProjectionMatrix(Matrix::MakePerspective(0.7853982f, 320.0f / 240.0f, 0.01f, 1000.0f));
        device->CommitCameraMatrices();
        CardAnim::RenderParams p;
        p.picture = picture;
        p.quality = 2;
        // The opaque pass holds the card's body alone: how much of it shows says how far it has turned.
        p.pass = 1;
        anim->Render(p);
        body[i] = CountIn(ReadBack(), width, height, 0, 0, width, height).drawn;
        // Then the face with its picture, the sheens and the shadow.
        p.pass = 0;
        anim->Render(p);
        const std::vector<uint8_t> px = ReadBackAndSave(shots[i].file);
        const Coverage c = CountIn(px, width, height, 0, 0, width, height);
        SCOPED_TRACE(shots[i].file);
        EXPECT_GT(c.drawn, 1500);
        EXPECT_GE(c.drawn, body[i]);
        // Nothing reaches the window's edges.
        EXPECT_EQ(CountIn(px, width, height, 0, 0, width, 10).drawn, 0);
        if (i == 2)
        {
            // Face up: the picture shows, brighter than the body's blue.
            EXPECT_GT(c.red, 1000);
        }
    }
    // Flat at the start and the end, edge-on half way.
    EXPECT_GT(body[0], 1500);
    EXPECT_GT(body[2], 1500);
    EXPECT_LT(body[1] * 3, body[0]);
    EXPECT_LT(body[1] * 3, body[2]);
}

TEST_F(CardGpuTest, ARowOfThreeCards)
{
    CardAnimRow row;
    for (int i = 0; i < 3; ++i)
        row.AddCard();
    if (row.cards.Length() != 3)
        GTEST_SKIP() << "the generated data is needed";
    FrameTime = 1.0f / 30.0f;
    row.enabled = true;
    row.Layout();
    row.ResetAll();
    row.Update();
    ClearScreen();
    const DeviceState before = Capture();
    row.Render();
    ExpectSame(before, Capture());
    const std::vector<uint8_t> px = ReadBackAndSave("card_row.png");
    // One card in each third of the window.
    for (int third = 0; third < 3; ++third)
        EXPECT_GT(CountIn(px, width, height, third * width / 3, 0, (third + 1) * width / 3, height).red, 200) << third;
    // A disabled row draws nothing.
    ClearScreen();
    row.enabled = false;
    row.Render();
    EXPECT_EQ(CountIn(ReadBackAndSave("card_row_disabled.png"), width, height, 0, 0, width, height).drawn, 0);
}

TEST_F(CardGpuTest, APartAndATankInClippedRectangles)
{
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    TankAsmConfig record;
    if (!TankAsmModel::LoadBuildRecord("sample_all_parts", record))
        GTEST_SKIP() << "the generated data is needed";
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    ASSERT_NE(model.GetRoot(), nullptr);
    ModelViewState view;

    ClearScreen();
    // Drawn from inside the 2D pass, as the widgets draw them. The part: its rectangle (20, 40, 120, 120), the
    // 2D clip covering its left half only.
    lib->Begin2D();
    lib->SetClipRect(20.0f, 40.0f, 60.0f, 120.0f);
    const DeviceState before = Capture();
    EXPECT_TRUE(DrawModelInRect(view, model.GetRoot(), true, 20, 40, 120, 120));
    ExpectSame(before, Capture());
    // The tank: its rectangle (180, 40, 120, 120) under a clip over the whole window.
    lib->SetClipRect(0.0f, 0.0f, float(width), float(height));
    TankDisplayObject tank(nullptr, model.GetRoot());
    EXPECT_TRUE(DrawModelInRect(view, &tank, false, 180, 40, 120, 120));
    ExpectSame(before, Capture());
    lib->End2D();
    const std::vector<uint8_t> px = ReadBackAndSave("model_view_rects.png");
    EXPECT_GT(CountIn(px, width, height, 20, 40, 80, 160).drawn, 300);
    EXPECT_EQ(CountIn(px, width, height, 80, 0, 180, height).drawn, 0);
    EXPECT_GT(CountIn(px, width, height, 180, 40, 300, 160).drawn, 300);
    EXPECT_EQ(CountIn(px, width, height, 0, 0, width, 40).drawn, 0);
    EXPECT_EQ(CountIn(px, width, height, 0, 160, width, height).drawn, 0);
    EXPECT_EQ(CountIn(px, width, height, 300, 0, width, height).drawn, 0);
    EXPECT_EQ(CountIn(px, width, height, 0, 0, 20, height).drawn, 0);

    // Rectangles 1 pixel wide or tall, off the viewport, or under an empty clip draw nothing and change
    // nothing.
    ClearScreen();
    lib->Begin2D();
    struct Rect
    {
        int x, y, w, h;
        bool clipEmpty;
    };
    const Rect nothing[] = {{20, 40, 1, 120, false},
                            {20, 40, 120, 1, false},
                            {330, 40, 120, 120, false},
                            {-200, 40, 120, 120, false},
                            {20, 40, 120, 120, true}};
    for (const Rect& r : nothing)
    {
        SCOPED_TRACE(r.x);
        if (r.clipEmpty)
            lib->SetClipRect(50.0f, 50.0f, 0.0f, 0.0f);
        const DeviceState at = Capture();
        EXPECT_FALSE(DrawModelInRect(view, model.GetRoot(), true, r.x, r.y, r.w, r.h));
        EXPECT_FALSE(DrawModelInRect(view, &tank, false, r.x, r.y, r.w, r.h));
        ExpectSame(at, Capture());
    }
    lib->End2D();
    EXPECT_EQ(CountIn(ReadBackAndSave("model_view_nothing.png"), width, height, 0, 0, width, height).drawn, 0);
}

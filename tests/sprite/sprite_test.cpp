#include "sprite/SpriteTestKit.h"

#include "SDK/utils/FileBuffer.h"

#include <cstring>

namespace
{
// Frame 0: one piece at offset (10, 5) of module 0 (20 x 10). Frame 1: pieces 0 (module 1 at 0, 0) and
// 1 (module 0 at 2, 2), overlapping. Frame 2: empty. Frame 3: a nested piece (frame 0 at 30, 0) and
// module 1 at (0, 0). Frame 4: holds itself.
SpriteSheetData TestSheet()
{
    SpriteSheetData s;
    s.textureWidth = s.textureHeight = 100;
    s.AddModule(0, 0, 20, 10);
    s.AddModule(40, 0, 8, 8);
    s.AddModuleFrame(0, 10, 5);
    const int first = s.AddPiece(1, 0, 0);
    s.AddPiece(0, 2, 2);
    s.AddFrame(first, 2);
    s.AddFrame(0, 0);
    const int nested = s.AddPiece(0, 30, 0, SPRITE_NESTED_FRAME);
    s.AddPiece(1, 0, 0);
    s.AddFrame(nested, 2);
    s.AddFrame(s.AddPiece(4, 1, 1, SPRITE_NESTED_FRAME), 1);
    s.AddName("grip");
    return s;
}

float MinX(const std::vector<VertexPosColorTex>& v, size_t from, size_t count)
{
    float m = 1e9f;
    for (size_t i = from; i < from + count; ++i)
        m = std::min(m, v[i].x);
    return m;
}
float MaxX(const std::vector<VertexPosColorTex>& v, size_t from, size_t count)
{
    float m = -1e9f;
    for (size_t i = from; i < from + count; ++i)
        m = std::max(m, v[i].x);
    return m;
}
} // namespace

// Mirroring turns a piece about the frame origin: offset 10, width 20 covers x - 30 .. x - 10, with the
// texture flipped; the piece's own mirror flag and the call's cancel.
TEST_F(Lib2DTest, MirroredFramesFlipPiecesAboutTheOrigin)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(TestSheet());
    ASSERT_TRUE(sprite->IsLoaded());
    lib->Begin2D();
    sprite->DrawFrame(100, 50, 0, 0, 0, false, true, true);
    sprite->DrawFrame(100, 50, 0, 0, SPRITE_FLIP_X, false, true, true);
    const std::vector<VertexPosColorTex> v = Written();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(MinX(v, 0, 4), 110);
    EXPECT_FLOAT_EQ(MaxX(v, 0, 4), 130);
    EXPECT_FLOAT_EQ(MinX(v, 4, 4), 70);
    EXPECT_FLOAT_EQ(MaxX(v, 4, 4), 90);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f); // top-left corner samples the module's left edge
    EXPECT_FLOAT_EQ(v[4].u, 0.2f); // mirrored: its right edge
    lib->End2D();
}

// Pieces are visited from the last to the first, so the first piece is drawn last, on top.
TEST_F(Lib2DTest, FirstPieceIsDrawnOnTop)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(TestSheet());
    lib->Begin2D();
    sprite->DrawFrame(0, 0, 1, 0, 0, false, false, false);
    const std::vector<VertexPosColorTex> v = Written();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[0].x, 2.0f); // module 0's piece first
    EXPECT_FLOAT_EQ(v[4].x, 0.0f); // piece 0 last
    lib->End2D();
}

TEST_F(Lib2DTest, FrameSizesMeasureWithoutDrawing)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(TestSheet());
    struct Case
    {
        int frame;
        int w, h;
    };
    const Case cases[] = {
        {0, 20, 10}, // the box of the pieces, wherever they lie
        {2, 0, 0},   // empty frame
        {3, 60, 15}, // the nested frame is measured (recurse on)
    };
    lib->Begin2D();
    for (const Case& c : cases)
    {
        int w = -1, h = -1;
        sprite->GetFrameSize(c.frame, &w, &h);
        EXPECT_EQ(w, c.w) << c.frame;
        EXPECT_EQ(h, c.h) << c.frame;
    }
    Array<int> hidden;
    hidden.Add(0);
    sprite->SetHiddenFrameModules(hidden);
    int w = -1, h = -1;
    sprite->GetFrameSize(0, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    sprite->ClearHiddenFrameModules();
    EXPECT_EQ(lib->GetVertCount(), 0u);
    // Drawn without recursion, the nested piece is left out.
    sprite->DrawFrame(0, 0, 3, 0, 0, false, true, true);
    EXPECT_EQ(lib->GetVertCount(), 4u);
    lib->End2D();
}

// Numbers outside the tables are reported and draw nothing; a frame that holds itself stops at the
// nesting limit.
TEST_F(Lib2DTest, BadFramesAndModulesDrawNothing)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(TestSheet());
    lib->Begin2D();
    for (int frame : {-1, 5, 20000})
        sprite->DrawFrame(0, 0, frame, 0, 0, true, true, true);
    sprite->DrawModuleEx(0, 0, 7, 0, 0, 0, 0, 0, 0);
    sprite->DrawModuleInRect(-3, 0, 0, 5, 5, 0, 0, 0, 0);
    EXPECT_EQ(lib->GetVertCount(), 0u);
    EXPECT_GE(SpriteTestAsserts(), 2);
    int w = 0, h = 0;
    sprite->GetFrameSize(4, &w, &h);
    EXPECT_EQ(w, 0);
    lib->End2D();
}

TEST_F(Lib2DTest, QueriesAnswerScaledValues)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(TestSheet());
    EXPECT_EQ(sprite->GetFrameModuleCount(1), 2);
    EXPECT_EQ(sprite->GetFrameModuleX(0, 0), 10);
    EXPECT_EQ(sprite->GetFrameModuleSubframe(3, 0), 0);
    EXPECT_EQ(sprite->GetFrameModuleSubframe(3, 1), -1);
    EXPECT_EQ(sprite->FindFrameModuleByModule(1, 0), 1);
    EXPECT_EQ(sprite->GetFrameModuleIndex(9, 0), -1);
    EXPECT_TRUE(sprite->HitTestFrame(0, 10, 5));
    EXPECT_FALSE(sprite->HitTestFrame(0, 9, 5));
    EXPECT_FALSE(sprite->HitTestFrame(2, 0, 0));
    float u0, v0, u1, v1, aspect;
    ASSERT_TRUE(sprite->GetModuleUV(0, &u0, &v0, &u1, &v1, &aspect));
    EXPECT_FLOAT_EQ(u1, 0.2f);
    EXPECT_FLOAT_EQ(aspect, 2.0f);
}

// The reader refuses files whose header, indices or names do not fit, and leaves the sprite empty.
TEST(SpriteFileTest, BadFilesAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(SpriteSheetData&, std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"truncated", [](SpriteSheetData&, std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"count beyond the file", [](SpriteSheetData&, std::vector<uint8_t>& b) { b[14] = 0xFF; }},
        {"module index", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.frameModules[0].module = 9;
             b = WriteSpriteFile(s);
         }},
        {"nested frame index", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.frameModules[0].flags = SPRITE_NESTED_FRAME;
             s.frameModules[0].module = 40;
             b = WriteSpriteFile(s);
         }},
        {"frame range", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.frames[1].count = 30;
             b = WriteSpriteFile(s);
         }},
        {"name offset", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.frameModules[0].name = 200;
             b = WriteSpriteFile(s);
         }},
        {"nesting that multiplies", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             // Frame 5 holds itself 40 times: 40 to the ninth pieces in one draw.
             const int first = s.AddPiece(5, 0, 0, SPRITE_NESTED_FRAME);
             for (int k = 1; k < 40; ++k)
                 s.AddPiece(5, k, 0, SPRITE_NESTED_FRAME);
             s.AddFrame(first, 40);
             b = WriteSpriteFile(s);
         }},
        {"texture name path", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.textureName = "../../secret.png";
             b = WriteSpriteFile(s);
         }},
        {"texture name terminator", [](SpriteSheetData& s, std::vector<uint8_t>& b) {
             s.textureName = "a.png";
             b = WriteSpriteFile(s);
             const size_t at = sizeof(SpriteFileHeader) + s.modules.size() * 12 + s.frameModules.size() * 18 +
                               s.frames.size() * 4 + 5;
             b[at] = 'x';
         }},
    };
    for (const Case& c : cases)
    {
        SpriteSheetData sheet = TestSheet();
        std::vector<uint8_t> bytes = WriteSpriteFile(sheet);
        c.spoil(sheet, bytes);
        FileBuffer file("bad", bytes.data(), int(bytes.size()));
        CSprite sprite;
        EXPECT_FALSE(sprite.Load(&file)) << c.what;
        EXPECT_EQ(sprite.GetFrameCount(), 0) << c.what;
    }
    const std::vector<uint8_t> good = WriteSpriteFile(TestSheet());
    FileBuffer file("good", good.data(), int(good.size()));
    CSprite sprite;
    EXPECT_TRUE(sprite.Load(&file));
    EXPECT_EQ(sprite.GetFrameCount(), 5);
}

TEST(SpriteFileTest, BuildersGrowAndAttributesRestore)
{
    std::unique_ptr<CSprite> sprite(CSprite::CreateEmpty(nullptr, 2.0f, 1, 1, 1, 0, 0));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(sprite->AddSingleModuleFrame(sprite->AddModule(i, 0, 4, 4), 3), i);
    EXPECT_EQ(sprite->GetFrameModuleY(39, 0), 6);
    EXPECT_EQ(sprite->GetFrameModuleX(39, 0), 0);
    sprite->PushAttributes();
    sprite->scaleX = 3.0f;
    sprite->SetColorU32(0x80402010u);
    EXPECT_EQ(sprite->m_color[0], 0x10);
    EXPECT_EQ(sprite->m_color[3], 0x80);
    sprite->PopAttributes();
    sprite->PopAttributes(); // empty: ignored
    EXPECT_FLOAT_EQ(sprite->scaleX, 1.0f);
    EXPECT_EQ(sprite->GetColorU32(), 0xFFFFFFFFu);
}

// A module placed in the world is drawn at once with the current camera, outside 2D mode, without reports;
// the immediate outline is drawn at once too.
TEST_F(Lib2DTest, ImmediateDrawsUseTheCamera)
{
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadFromFile("data/sprites/menu.bspr", 1.0f, false, false));
    ASSERT_NE(sprite.GetTexture(), nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    IdentityCamera(); // world = clip space
    const float position[3] = {0, 0, 0}, size[2] = {1, 1}, axisA[3] = {1, 0, 0}, axisB[3] = {0, 1, 0};
    sprite.DrawModuleInWorld(position, sprite.GetFrameModuleIndex(5, 0), size, axisA, axisB);
    const auto centre = TopPixel(width / 2, height / 2);
    EXPECT_GT(int(centre[0]) + centre[1] + centre[2], 60);
    const auto corner = TopPixel(2, 2);
    EXPECT_EQ(int(corner[0]) + corner[1] + corner[2], 0);
    EXPECT_EQ(SpriteTestAsserts(), 0);

    lib->Begin2D();
    const uint8_t white[4] = {255, 255, 255, 255};
    lib->DrawRectOutline(10.5f, 10.5f, 50, 50, white);
    lib->End2D();
    EXPECT_GT(TopPixel(10, 30)[0], 200);
    EXPECT_LT(TopPixel(30, 30)[0], 60); // an outline, not a fill
}

#include "sprite/SpriteTestKit.h"

#include <algorithm>

namespace
{
// Frames 0..2: a bar's left end (10 x 10), middle (8 x 10) and right end (10 x 10); frame 3: a middle of
// width 0; frame 4: a nine-piece frame of 6 x 6 pieces, all at offset 0 (the stretched drawing adds each
// piece's offset to where its corner goes).
SpriteSheetData BarSheet()
{
    SpriteSheetData s;
    s.textureWidth = s.textureHeight = 128;
    s.AddModuleFrame(s.AddModule(0, 0, 10, 10));
    s.AddModuleFrame(s.AddModule(10, 0, 8, 10));
    s.AddModuleFrame(s.AddModule(20, 0, 10, 10));
    s.AddModuleFrame(s.AddModule(30, 0, 0, 10));
    const int first = int(s.frameModules.size());
    for (int i = 0; i < 9; ++i)
        s.AddPiece(s.AddModule(40 + (i % 3) * 6, (i / 3) * 6, 6, 6), 0, 0);
    s.AddFrame(first, 9);
    return s;
}

struct Span
{
    float left, right;
};

std::vector<Span> QuadSpans(const std::vector<VertexPosColorTex>& v)
{
    std::vector<Span> spans;
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        spans.push_back({std::min({v[i].x, v[i + 2].x}), std::max({v[i].x, v[i + 2].x})});
    return spans;
}
} // namespace

// An inner length of 2.5 middles is 3 tiles whose widths differ by at most one and meet without gaps.
TEST_F(Lib2DTest, TiledBarsSplitTheInnerLengthEvenly)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(BarSheet());
    lib->Begin2D();
    sprite->DrawBarTiled(0, 1, 2, 0, 0, 40);
    const std::vector<Span> spans = QuadSpans(Written());
    ASSERT_EQ(spans.size(), 5u); // left, right, three tiles
    EXPECT_FLOAT_EQ(spans[0].left, 0);
    EXPECT_FLOAT_EQ(spans[1].left, 30);
    float previous = 10.0f, smallest = 1e9f, largest = 0.0f;
    for (size_t i = 2; i < spans.size(); ++i)
    {
        EXPECT_FLOAT_EQ(spans[i].left, previous);
        const float w = spans[i].right - spans[i].left;
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
        previous = spans[i].right;
    }
    EXPECT_FLOAT_EQ(previous, 30.0f);
    EXPECT_LE(largest - smallest, 1.0f);
    EXPECT_FLOAT_EQ(sprite->scaleX, 1.0f); // restored
    lib->End2D();
}

TEST_F(Lib2DTest, ShortAndEmptyBarsStayBounded)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(BarSheet());
    lib->Begin2D();
    sprite->DrawBarFitted(0, 1, 2, 0, 0, 10); // shorter than both ends: they shrink, no middle
    std::vector<Span> spans = QuadSpans(Written());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_FLOAT_EQ(spans[0].right, 5.0f);
    EXPECT_FLOAT_EQ(spans[1].left, 5.0f);
    lib->Submit();
    // A middle of width 0 has nothing to tile by: the ends only, for every bar kind.
    sprite->DrawBarTiled(0, 3, 2, 0, 0, 1000);
    sprite->DrawBarTiledVertical(0, 3, 2, 0, 0, 1000);
    sprite->DrawFrameRowTiled(0, 3, 2, 0, 0, 1000);
    sprite->DrawBarFitted(0, 3, 2, 0, 0, 1000);
    EXPECT_EQ(QuadSpans(Written()).size(), 6u);
    EXPECT_EQ(sprite->GetTiledSize(0, 3, 2, 1000), 20);
    sprite->DrawBarTiled(0, 99, 2, 0, 0, 40); // bad middle: reported, nothing drawn
    EXPECT_EQ(QuadSpans(Written()).size(), 6u);
    lib->End2D();
}

// Stretched to exactly its corners, a nine-piece frame has edges and a centre of no width.
TEST_F(Lib2DTest, NinePieceFrameStretchesItsEdges)
{
    std::unique_ptr<CSprite> sprite = LoadSheet(BarSheet());
    lib->Begin2D();
    sprite->DrawFrameStretched(4, 100, 50, 60, 30);
    std::vector<Span> spans = QuadSpans(Written());
    ASSERT_EQ(spans.size(), 9u);
    EXPECT_FLOAT_EQ(spans[0].left, 100); // corners first
    EXPECT_FLOAT_EQ(spans[1].right, 160);
    EXPECT_FLOAT_EQ(spans[4].left, 106); // top edge between the corners
    EXPECT_FLOAT_EQ(spans[4].right, 154);
    lib->Submit();
    sprite->DrawFrameStretched(4, 0, 0, 12, 12);
    spans = QuadSpans(Written());
    EXPECT_FLOAT_EQ(spans[4].right - spans[4].left, 0.0f);
    int w = 0, h = 0;
    const int nine[9] = {0, 1, 2, 1, 1, 1, 0, 1, 2};
    sprite->GetTiled9Size(nine, 45, 33, &w, &h); // not whole tiles: covers more than asked
    EXPECT_EQ(w, 10 + 10 + 4 * 8);
    EXPECT_EQ(h, 10 + 10 + 2 * 10);
    lib->End2D();
}

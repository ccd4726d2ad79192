// Smooth 2D lines: the geometry each shape records and builds (counts, index order, shadows first, the
// hand-over at 4,086 vertices, the 16-bit limit of a mesh) and, under Xvfb, lines of three widths with
// their shadows drawn, read back and saved as build/test_screens/smooth_lines.png.
#include "sprite/SpriteTestKit.h"

#include "SDK/Graphics/RenderStates.h"
#include "SDK/sprite/SmoothLine.h"

#include <GL/glew.h>

namespace
{
const uint8_t kWhite[4] = {255, 255, 255, 255};

class SmoothLineGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(SpriteTestAssertAnswer);
        SpriteTestAsserts() = 0;
        SmoothLine2D::Begin();
        SmoothLine2D::SetShadow(false, 0.02f);
        SmoothLine2D::SetWidth(2.0f);
        SmoothLine2D::SetColor(kWhite);
    }
    void TearDown() override
    {
        SmoothLine2D::EndCapture();
        SmoothLine2D::Shutdown();
        SetAssertAnswerOverride(nullptr);
    }
    // What one shape builds into a fresh mesh.
    template <typename F> void Capture(SmoothLineMesh& mesh, F shape)
    {
        SmoothLine2D::BeginCapture(&mesh);
        shape();
        SmoothLine2D::EndCapture();
    }
};

TEST_F(SmoothLineGeometry, ShapesBuildTheirVerticesAndIndices)
{
    struct Case
    {
        const char* what;
        void (*shape)();
        int vertices, indices;
    };
    const Case cases[] = {
        {"open two-point line", [] { SmoothLine2D::Line(10, 10, 50, 10); }, 8, 18},
        {"closed rectangle", [] { SmoothLine2D::Rect(10, 10, 40, 20); }, 8, 24},
        {"two lines", [] { SmoothLine2D::Line(0, 0, 5, 5), SmoothLine2D::Line(9, 9, 1, 1); }, 16, 36},
        {"dashed line of 3", [] { SmoothLine2D::DashedLine(0, 0, 90, 0, 3, 0.5f); }, 24, 54},
        {"dashed line of 0", [] { SmoothLine2D::DashedLine(0, 0, 90, 0, 0, 0.5f); }, 0, 0},
        {"dashed circle of 0", [] { SmoothLine2D::DashedCircle(50, 50, 20, 0, 0.5f, 0); }, 0, 0},
        {"group without points", [] { SmoothLine2D::BeginGroup(true); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        SmoothLineMesh mesh;
        Capture(mesh, c.shape);
        EXPECT_EQ(mesh.vertices.Length(), c.vertices) << c.what;
        EXPECT_EQ(mesh.indices.Length(), c.indices) << c.what;
        for (uint16_t i : mesh.indices)
            ASSERT_LT(i, mesh.vertices.Length()) << c.what;
    }
    EXPECT_EQ(SpriteTestAsserts(), 0);

    // The rectangle's last quad joins its last pair to the first; the open line's caps fade at the ends.
    SmoothLineMesh rect, line;
    Capture(rect, [] { SmoothLine2D::Rect(10, 10, 40, 20); });
    const uint16_t lastQuad[6] = {6, 7, 0, 7, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rect.indices[18 + i], lastQuad[i]);
    Capture(line, [] { SmoothLine2D::Line(10, 10, 50, 10); });
    EXPECT_FLOAT_EQ(line.vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(line.vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(line.vertices[7].u, 1.0f);
    EXPECT_FLOAT_EQ(line.vertices[0].x, 9.0f);  // the start cap reaches back half the width
    EXPECT_FLOAT_EQ(line.vertices[6].x, 51.0f); // the end cap forward
    EXPECT_NEAR(line.vertices[2].y - line.vertices[3].y, -2.0f, 1e-4); // one width across
}

TEST_F(SmoothLineGeometry, CirclesArcsAndRoundedCornersPlaceTheirPoints)
{
    SmoothLine2D::Circle(100, 100, 40, 0, 0);
    ASSERT_EQ(SmoothLine2D::GetGroups().Length(), 1);
    const auto& circle = SmoothLine2D::GetGroups()[0];
    EXPECT_EQ(circle.points.Length(), 63);
    EXPECT_EQ(circle.closed, 1);
    EXPECT_FLOAT_EQ(circle.points[0].x, 140.0f);
    EXPECT_NEAR(circle.points[0].y, 100.0f, 1e-4);
    SmoothLine2D::Begin();

    SmoothLine2D::RoundRect(0, 0, 100, 50, -1);
    const auto& round = SmoothLine2D::GetGroups()[0];
    // Radius 10: the start point, then the first arc from straight above its centre (90, 10).
    EXPECT_FLOAT_EQ(round.points[0].x, 10.0f);
    EXPECT_NEAR(round.points[1].x, 90.0f, 1e-4);
    EXPECT_NEAR(round.points[1].y, 0.0f, 1e-4);
    SmoothLine2D::Begin();

    // An arc or a point without a group is reported and adds nothing.
    SmoothLine2D::Arc(0, 0, 10, 0, 90, 4);
    SmoothLine2D::AddPoint(1, 1);
    EXPECT_EQ(SpriteTestAsserts(), 2);
    EXPECT_EQ(SmoothLine2D::GetGroups().Length(), 0);
    SmoothLine2D::DashedLine(5, 5, 5, 5, 2, 0.5f);
    EXPECT_EQ(SpriteTestAsserts(), 3);
    EXPECT_EQ(SmoothLine2D::GetGroups().Length(), 0);
}

TEST_F(SmoothLineGeometry, ShadowsComeBeforeEveryLine)
{
    SmoothLineMesh mesh;
    SmoothLine2D::SetShadow(true, 0.4f);
    const uint8_t red[4] = {200, 0, 0, 250};
    SmoothLine2D::SetColor(red);
    Capture(mesh, [] { SmoothLine2D::Line(10, 10, 50, 10), SmoothLine2D::Line(10, 30, 50, 30); });
    ASSERT_EQ(mesh.vertices.Length(), 32);
    for (int i = 0; i < 16; ++i) // both shadows, offset by half the width x 2.5 x 0.4 = 1 pixel
    {
        const VertexPos2DColorTex& shadow = mesh.vertices[i];
        const VertexPos2DColorTex& line = mesh.vertices[16 + i];
        EXPECT_FLOAT_EQ(shadow.x - line.x, 1.0f);
        EXPECT_FLOAT_EQ(shadow.y - line.y, 1.0f);
        EXPECT_EQ(shadow.r, 40 * 50 / 255);
        EXPECT_EQ(shadow.a, (i % 8 < 2 || i % 8 >= 6) ? 250 : 125) << i;
        EXPECT_EQ(line.r, 200);
    }
    for (int k = 0; k < 36; ++k)
        EXPECT_LT(mesh.indices[k], 16);
}

TEST_F(SmoothLineGeometry, LargeBuildsHandOverAndMeshesStayAddressable)
{
    SmoothLineMesh mesh;
    SmoothLine2D::BeginCapture(&mesh);
    auto bigGroup = [] {
        SmoothLine2D::BeginGroup(false);
        for (int i = 0; i < 2038; ++i) // 2 x 2038 + 4 = 4,080 vertices
            SmoothLine2D::AddPoint(float(i), 0);
    };
    const int before = SmoothLine2D::GetHandOverCount();
    bigGroup();
    SmoothLine2D::Line(0, 5, 10, 5); // 4,080 + 8 reaches 4,086: the big group goes first
    SmoothLine2D::Build();
    EXPECT_EQ(SmoothLine2D::GetHandOverCount(), before + 1);
    ASSERT_EQ(mesh.vertices.Length(), 4088);
    EXPECT_EQ(mesh.indices.Last(), 4080 + 6); // the line's indices follow the big group's vertices

    // Up to 65,535 vertices fit; the append that would pass the 16-bit range is refused.
    for (int i = 0; i < 15; ++i)
        bigGroup();
    SmoothLine2D::Build();
    const int full = mesh.vertices.Length();
    EXPECT_EQ(full, 4088 + 15 * 4080);
    EXPECT_EQ(SpriteTestAsserts(), 0);
    bigGroup();
    SmoothLine2D::Build();
    EXPECT_EQ(SpriteTestAsserts(), 1);
    EXPECT_EQ(mesh.vertices.Length(), full);
    for (uint16_t i : mesh.indices)
        ASSERT_LT(i, full);
}

TEST(SmoothLineFalloff, FadesFromTheCentre)
{
    EXPECT_EQ(SmoothLine2D::FalloffValue(16, 16), 255);
    EXPECT_EQ(SmoothLine2D::FalloffValue(16, 8), uint8_t(255 * std::pow(0.5f, 3.8f)));
    EXPECT_EQ(SmoothLine2D::FalloffValue(0, 0), 0);
    EXPECT_EQ(SmoothLine2D::FalloffValue(16, 0), 0);
}

class SmoothLineDraw : public Lib2DTest
{
protected:
    SmoothLineDraw()
    {
        width = 256;
        height = 128;
    }
    void TearDown() override
    {
        SmoothLine2D::Shutdown();
        Lib2DTest::TearDown();
    }
};

TEST_F(SmoothLineDraw, LinesOfThreeWidthsWithShadows)
{
    SmoothLineMesh mesh;
    SmoothLine2D::Begin();
    SmoothLine2D::SetBlend(BlendState::AlphaBlend);
    SmoothLine2D::SetShadow(true, 0.4f); // shadows half a width down and right
    SmoothLine2D::SetColor(kWhite);
    SmoothLine2D::BeginCapture(&mesh);
    const float widths[3] = {1, 4, 12};
    const float ys[3] = {20.5f, 50.5f, 90.5f};
    for (int i = 0; i < 3; ++i)
    {
        SmoothLine2D::SetWidth(widths[i]);
        SmoothLine2D::Line(20, ys[i], 220, ys[i]);
    }
    SmoothLine2D::EndCapture();
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    SmoothLine2D::DrawMesh(&mesh, nullptr);
    lib->End2D();
    EXPECT_TRUE(mesh.IsUploaded());
    EXPECT_EQ(SmoothLine2D::GetTriangleCount(), 6 * 6);

    const std::vector<uint8_t> rgba = ReadBackAndSave("smooth_lines.png");

    auto grey = [&](int x, int y) { return int(rgba[(size_t(height - 1 - y) * width + x) * 4]); };
    const int background = grey(5, 5);
    EXPECT_NEAR(background, 128, 2);
    for (int i = 0; i < 3; ++i)
    {
        const int y = int(ys[i]);
        EXPECT_GT(grey(120, y), 180) << widths[i];                   // the line's centre is bright
        EXPECT_NEAR(grey(120, y - int(widths[i]) - 2), background, 2); // nothing above it
        EXPECT_NEAR(grey(10, y), background, 2);                      // nor before its start cap
    }
    // The wide line's shadow darkens the grey below it; the centre stays lit over its own shadow.
    EXPECT_LT(grey(120, 96), background - 20);
    EXPECT_EQ(grey(3, 120), background);
    // The clip keeps a redraw inside its rectangle.
    glClear(GL_COLOR_BUFFER_BIT);
    SmoothLine2D::SetClip(0, 0, 100, 128);
    lib->Begin2D();
    SmoothLine2D::DrawMesh(&mesh, nullptr);
    lib->End2D();
    EXPECT_GT(TopPixel(60, 90)[0], 180);
    EXPECT_NEAR(TopPixel(150, 90)[0], background, 2);
    SmoothLine2D::SetClip(0, 0, 0, 0);
}
} // namespace

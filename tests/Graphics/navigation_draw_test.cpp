// The navigation mesh's debug view drawn through the collector under Xvfb: the walkable ground appears in
// its travel colour, the box it goes around does not.
#include "GpuTestDevice.h"

#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/Graphics/DebugGraphicUtils.h"

#include <gtest/gtest.h>

class NavigationDrawTest : public GpuDrawTest
{
protected:
    void TearDown() override
    {
        DebugGraphicUtils::ResetInstance();
        GpuDrawTest::TearDown();
    }
};

TEST_F(NavigationDrawTest, MeshShowsInItsColour)
{
    NavGeometrySoup soup;
    soup.AddBox(Vector3(-20, -1, -20), Vector3(20, 0, 20));
    soup.AddBox(Vector3(-4, 0, -4), Vector3(4, 3, 4));
    NavBuildSettings settings;
    settings.tileSize = 20.0f;
    Array<uint8_t> file;
    ASSERT_TRUE(BuildNavigationFile(soup, settings, file));
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    EXPECT_GT(nav.GetDebugTriangleCount(), 0);

    // x and z onto the screen, 25 m to the clip edge; the matrix is its own transpose.
    Matrix* pv = device->frameData.pvMatT.GetForWrite();
    *pv = Matrix();
    const float s = 1.0f / 25.0f;
    pv->m[0] = s;
    pv->m[5] = 0.0f;
    pv->m[6] = s;
    pv->m[9] = s;
    pv->m[10] = 0.0f;
    DebugGraphicUtils::ResetInstance();
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    debug->SetLayerEnabled(DebugGraphicUtils::kLayerNav, true);
    nav.DebugDraw();
    EXPECT_TRUE(debug->GetRecords().IsEmpty()) << "drawing is off until switched on";
    nav.drawingEnabled = true;
    nav.DebugDraw();
    EXPECT_FALSE(debug->GetRecords().IsEmpty());
    Clear();
    debug->RenderShapes();
    const std::vector<uint8_t> px = Read();
    // Ground at (12 m, 12 m) and (-12 m, 6 m); nothing outside the slab at (23 m, 23 m).
    EXPECT_TRUE(Drawn(px, 12 * s, 12 * s));
    EXPECT_TRUE(Drawn(px, -12 * s, 6 * s));
    EXPECT_FALSE(Drawn(px, 23 * s, 23 * s));
    // Polygons outside the main region take the outside colour whatever their travel kind.
    EXPECT_EQ(GameNavigation::PolygonColour(NAV_FLAG_OUTSIDE | 0x0001).b, 64);
}

// The crosshair's spread ring, reticle and a marker's life bar drawn from the generated HUD sheet under
// Xvfb and read back: the ring's stroke at its radius with gaps at 45 degrees, the reticle at the screen
// centre (red while hostile), a half-full life bar filled in the marker's colour with a half-bright trail, and
// map-view icons at their projected points. The frames go to build/test_screens/hud_*.png.
#include "sprite/SpriteTestKit.h"

#include "Game/GameHUD/HEMapView.h"
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/HudGappedCircle.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/sprite/SpriteTables.h"

#include <GL/glew.h>
#include <array>
#include <cmath>

namespace
{
class CrosshairDrawTest : public SpriteTablesDrawTest
{
protected:
    CrosshairDrawTest() : SpriteTablesDrawTest(256, 256) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        if (IsSkipped())
            return;
        savedScale = SpriteScale;
        SpriteScale = 1.0f;
    }
    void TearDown() override
    {
        SpriteScale = savedScale;
        SpriteTablesDrawTest::TearDown();
    }
    std::array<uint8_t, 4> At(const std::vector<uint8_t>& rgba, int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Opaque black over the whole target, drawn through the 2D layer.
    void Clear() { lib->FillRect(0.0f, 0.0f, float(width), float(height), 0, 0, 0, 255, true); }
    bool Lit(const std::vector<uint8_t>& rgba, int x, int y) const
    {
        const auto p = At(rgba, x, y);
        return p[0] > 120 && p[1] > 120 && p[2] > 120;
    }
    // Lit anywhere in the 3 x 3 pixels around (x, y): a 2-pixel stroke met at a slant.
    bool LitNear(const std::vector<uint8_t>& rgba, int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Lit(rgba, x + dx, y + dy))
                    return true;
        return false;
    }
    float savedScale = 1.0f;
};

class LifeObject : public GameObject
{
public:
    LifeObject()
    {
        m_showOnHud = 1;
        m_enabled = 1;
        StoreTeamId(1);
        SetMaxLife(100.0f);
        SetLife(50.0f);
        m_iconFrame = HEScreenEntity::kMarkerIconFrame;
    }
};
} // namespace

TEST_F(CrosshairDrawTest, TheRingsStrokeLiesOnItsRadiusWithGapsAt45Degrees)
{
    // The ring draws with the scene's white texture. With the scene's resources set up this small window
    // takes 2D draws in its lower half only (not traced further), so the ring stands there.
    ASSERT_TRUE(SetupSceneResources());
    {
        HudGappedCircle ring;
        ASSERT_TRUE(ring.HasBuffers());
        ring.SetRadiusAndColour(50.0f, Color(255, 255, 255, 255));
        const float cx = 128.0f, cy = 192.0f;
        lib->Begin2D();
        Clear();
        ring.Draw(cx, cy);
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave("hud_ring.png");
        // Along +x: the stroke runs from radius 49 to 51, nothing a few pixels either side.
        EXPECT_TRUE(Lit(rgba, 178, 192));
        EXPECT_FALSE(Lit(rgba, 175, 192));
        EXPECT_FALSE(Lit(rgba, 181, 192));
        EXPECT_FALSE(Lit(rgba, 128, 192)) << "the ring is hollow";
        // Lit at 0, 36 and 54 degrees of each quarter, a gap at 45.
        for (float quarter : {0.0f, 90.0f, 180.0f, 270.0f})
        {
            auto on = [&](float degrees) {
                const float a = (quarter + degrees) * 0.017453292f;
                return LitNear(rgba, int(std::lround(cx + 50.0f * std::cos(a))), int(std::lround(cy + 50.0f * std::sin(a))));
            };
            EXPECT_TRUE(on(36.0f)) << quarter;
            EXPECT_TRUE(on(54.0f)) << quarter;
            EXPECT_FALSE(on(45.0f)) << quarter;
            EXPECT_TRUE(on(0.0f)) << quarter;
        }
    }
    ReleaseSceneResources();
}

TEST_F(CrosshairDrawTest, TheReticleSitsAtTheCentreAndTurnsRedWhileHostile)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    Weapon gun; // loaded (no reload to show)
    HudCrosshairTank cross(sheet, nullptr);
    cross.SetWeapon(&gun);
    cross.aimInFront = false; // no ring: the reticle alone
    for (bool hostile : {false, true})
    {
        cross.hostile = hostile;
        lib->Begin2D();
        Clear();
        cross.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave(hostile ? "hud_reticle_red.png" : "hud_reticle.png");
        const auto centre = At(rgba, 128, 128);
        EXPECT_GT(centre[0], 200) << hostile;
        if (hostile)
            EXPECT_LT(centre[1], 60) << "red";
        else
            EXPECT_GT(centre[1], 200) << "white";
        // The reticle is centred: its cross reaches as far left as right.
        int left = 0, right = 0;
        while (left < 40 && At(rgba, 127 - left, 128)[0] > 200)
            ++left;
        while (right < 40 && At(rgba, 128 + right, 128)[0] > 200)
            ++right;
        EXPECT_NEAR(left, right, 2) << hostile;
        EXPECT_GT(left, 3) << hostile;
    }
}

TEST_F(CrosshairDrawTest, AHalfLifeBarIsFilledInTheMarkerColourWithAHalfBrightTrail)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    {
        LifeObject object;
        HEScreen viewer(sheet, nullptr);
        viewer.Show();
        auto* marker = static_cast<HEScreenEntity*>(viewer.AddEntity(&object));
        ASSERT_NE(marker, nullptr);
        marker->flag3 = 1;
        marker->alpha = 1.0f;
        marker->colour = Color(255, 0, 0, 255);
        marker->adjustedPos[0] = marker->screenPos[0] = 128.0f;
        marker->adjustedPos[1] = marker->screenPos[1] = 128.0f;
        FrameTime = 0.0f; // the trail stays where it is
        lib->Begin2D();
        Clear();
        viewer.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave("hud_marker.png");
        // The bar spans 62 pixels from the point plus its offset; its row is 3 pixels below the offset.
        const int x0 = int(128.0f + marker->lifeBarOffset.x), y = int(128.0f + marker->lifeBarOffset.y) + 3;
        const auto filled = At(rgba, x0 + 10, y);
        const auto trail = At(rgba, x0 + 50, y);
        EXPECT_GT(filled[0], 200) << "the first half in the marker's red";
        EXPECT_LT(filled[1], 60);
        EXPECT_GT(trail[0], 90) << "the lost half at half intensity";
        EXPECT_LT(trail[0], 170);
        // The marker icon stands above the point, in red.
        const auto icon = At(rgba, 128, 124);
        EXPECT_GT(icon[0], 200);
        EXPECT_LT(icon[1], 60);
        // The HUD's debug switch leaves the life bar out; the icon stays.
        DebugGraphicUtils::Instance()->hudAllEnemies = 1;
        lib->Begin2D();
        Clear();
        viewer.Draw();
        lib->End2D();
        DebugGraphicUtils::Instance()->hudAllEnemies = 0;
        const std::vector<uint8_t> debugged = ReadBackAndSave("hud_marker_debug.png");
        EXPECT_LT(At(debugged, x0 + 10, y)[0], 60) << "no bar under the debug switch";
        EXPECT_GT(At(debugged, 128, 124)[0], 200);
        FrameTime = 1.0f / 30.0f;
    }
    SetCurrentGameMode(nullptr);
}

namespace
{
// An object on the map with the HUD sheet's white square as its icon.
class MapObject : public GameObject
{
public:
    explicit MapObject(const Vector3& at)
    {
        m_showOnMap = 1;
        m_enabled = 1;
        m_iconFrame = 156;
        StoreTeamId(1);
        SetPosition(at);
    }
};
} // namespace

// Map markers project like screen markers and draw their object's icon at the projected point.
TEST_F(CrosshairDrawTest, MapViewIconsStandAtTheirProjectedPoints)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    {
        Scene scene; // identity view and projection: screen = ((x + 1), (1 - y)) x 128, in front for negative z
        scene.frustum.Update(Matrix(), Matrix());
        MapObject left(Vector3(-0.5f, 0.0f, -10.0f)), lower(Vector3(0.25f, -0.5f, -10.0f));
        HEViewerMapView map(sheet, nullptr);
        map.Show();
        for (MapObject* o : {&left, &lower})
        {
            HudEntity* marker = map.AddEntity(o);
            ASSERT_NE(marker, nullptr);
            marker->visibility = HUD_VISIBILITY_UNSIGHTED; // no HUD owner: nothing sights, fully seen
        }
        FrameTime = 1.0f; // fully faded in at once
        map.Update();
        auto* a = static_cast<HEMapView*>(map.FindEntity(&left));
        auto* b = static_cast<HEMapView*>(map.FindEntity(&lower));
        EXPECT_FLOAT_EQ(a->screenPos[0], 64.0f);
        EXPECT_FLOAT_EQ(a->screenPos[1], 128.0f);
        EXPECT_FLOAT_EQ(b->screenPos[0], 160.0f);
        EXPECT_FLOAT_EQ(b->screenPos[1], 192.0f);
        EXPECT_EQ(a->iconFrame, 156);
        lib->Begin2D();
        Clear();
        map.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave("hud_map_view.png");
        EXPECT_TRUE(Lit(rgba, 64, 128));
        EXPECT_TRUE(Lit(rgba, 160, 192));
        EXPECT_FALSE(Lit(rgba, 128, 128)) << "nothing between them";
        EXPECT_FALSE(Lit(rgba, 64, 150));
        FrameTime = 1.0f / 30.0f;
    }
    SetCurrentGameMode(nullptr);
}

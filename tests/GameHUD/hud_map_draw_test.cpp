// The HUD map drawn from the generated HUD sheet under Xvfb: a marker for each object shown on the map, the
// player's own drawn last in white over a marker at the same place, and a disabled object's marker gone from
// every viewer. The frame is saved as build/test_screens/hud_map.png.
#include "sprite/SpriteTestKit.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEMap.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

#include <GL/glew.h>
#include <memory>

namespace
{
// An object the map shows, with the marker frame and team the test gives it.
struct MarkedObject : GameObject
{
    MarkedObject(uint8_t team, int markerFrame, const Vector3& at) : GameObject(nullptr), frame(markerFrame)
    {
        StoreTeamId(team);
        SetPosition(at);
    }
    bool ShowsOnMap(bool /*force*/) override { return true; }
    int GetIconFrame(int /*forMap*/) override { return frame; }
    int frame;
};

class HudMapDrawTest : public SpriteTablesDrawTest
{
protected:
    HudMapDrawTest() : SpriteTablesDrawTest(256, 256) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        if (IsSkipped())
            return;
        mode = new GameMode();
        SetCurrentGameMode(mode);
        FrameTime = 1.0f; // markers fade fully in at the first draw
    }
    void TearDown() override
    {
        if (mode)
        {
            mode->SetPlayerActor(nullptr);
            mode->SetHud(nullptr);
            SetCurrentGameMode(nullptr);
        }
        FrameTime = 1.0f / 30.0f;
        SpriteTablesDrawTest::TearDown();
    }
    std::array<uint8_t, 4> At(const std::vector<uint8_t>& rgba, int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    GameMode* mode = nullptr; // owned through SetCurrentGameMode
};
} // namespace

TEST_F(HudMapDrawTest, MarksEachObjectAndDrawsThePlayersLastInWhite)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded() && sheet->GetTexture());

    GameHUD* hud = new GameHUD();
    mode->SetHud(hud);
    hud->root = new HudObjectGroup(sheet, hud->font);
    hud->root->currentFrame = -1;
    hud->Resize();
    hud->viewers = new HEViewerList(hud);
    auto* map = new HudMap(sheet, hud->font);
    map->SetName("map");
    hud->root->AddChild(map, true);
    map->SetFrame(11); // the minimap's square, centred on its position
    map->SetPosition(128, 128);
    auto* second = new HEViewer(nullptr, nullptr); // a second viewer that draws nothing
    hud->root->AddChild(second, true);
    hud->viewers->AddViewer(map);
    hud->viewers->AddViewer(second);
    hud->root->SetOwningHudRecursive(hud);
    ASSERT_GT(map->rectH, 40);

    // The player at the origin facing -z; an ally under it; an enemy half the range ahead, one to the right.
    MarkedObject player(1, 134, Vector3(0, 0, 0));
    MarkedObject ally(1, 156, Vector3(0, 0, 0));
    MarkedObject ahead(2, 156, Vector3(0, 0, -250));
    MarkedObject right(2, 156, Vector3(250, 0, 0));
    GameActor actor;
    actor.SetObject(&player);
    mode->SetPlayerActor(&actor);
    hud->SetOwner(&player);
    map->followed = &player;
    for (GameObject* o : {static_cast<GameObject*>(&ally), static_cast<GameObject*>(&player),
                          static_cast<GameObject*>(&ahead), static_cast<GameObject*>(&right)})
        mode->EnableObject(o);
    ASSERT_EQ(map->GetEntityCount(), 4);
    ASSERT_EQ(second->GetEntityCount(), 4);
    // No team list: markers keep their colours; give the others colours apart from white.
    map->FindEntity(&ally)->colour = Color(0, 0, 255, 255);
    map->FindEntity(&ahead)->colour = Color(255, 0, 0, 255);
    map->FindEntity(&right)->colour = Color(255, 0, 0, 255);

    const int half = map->rectH / 2;
    const int step = half / 2; // half the range
    lib->Begin2D();
    hud->Render();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBackAndSave("hud_map.png");
    const auto centre = At(rgba, 128, 128);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 200);
    EXPECT_GT(centre[2], 200) << "the player's marker is drawn last, in white";
    const auto up = At(rgba, 128, 128 - step);
    EXPECT_GT(up[0], 200);
    EXPECT_LT(up[1], 80) << "the enemy ahead sits half way up";
    const auto side = At(rgba, 128 + step, 128);
    EXPECT_GT(side[0], 200);
    EXPECT_LT(side[1], 80) << "the enemy to the right sits half way right";

    // Disabling an object removes its marker from every viewer, and the map stops drawing it.
    mode->DisableObject(&ahead);
    EXPECT_EQ(map->FindEntity(&ahead), nullptr);
    EXPECT_EQ(second->FindEntity(&ahead), nullptr);
    EXPECT_EQ(map->GetEntityCount(), 3);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    hud->Render();
    lib->End2D();
    const std::vector<uint8_t> after = ReadBack();
    const auto upAfter = At(after, 128, 128 - step);
    EXPECT_FALSE(upAfter[0] > 200 && upAfter[1] < 80) << "no red marker left ahead";
    const auto centreAfter = At(after, 128, 128);
    EXPECT_GT(centreAfter[2], 200);
    for (GameObject* o : {static_cast<GameObject*>(&ally), static_cast<GameObject*>(&player),
                          static_cast<GameObject*>(&right)})
        mode->DisableObject(o);
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
}

// The minimap's picture, the status dial, the domination bar, a warning label and the match clock drawn from the
// generated HUD sheet and the sample terrain's top view under Xvfb and read back: the picture centred on the
// owner and turned with the camera, a damaged part lit red, the bar split at its balance, the fire label red at
// its place, the clock's box gone at 0; the HUD's scope picture and film grain from sheets that cannot be drawn
// (no grain frames, a scope frame of no size) draw nothing. The frames go to build/test_screens/hud_*.png.
#include "sprite/SpriteTestKit.h"

#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/HudWarnings.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/SpriteTables.h"

#include <array>
#include <memory>
#include <string>

namespace
{
constexpr int kSide = 320;
constexpr int kClockFrame = 44; // the match clock's box in the generated sheet
constexpr int kScopeSprite = 8, kScopeFrame = 6, kGrainSprite = 10;

class HudMapDrawTest : public SpriteTablesDrawTest
{
protected:
    HudMapDrawTest() : SpriteTablesDrawTest(kSide, kSide) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        if (IsSkipped())
            return;
        savedScale = SpriteScale;
        SpriteScale = 1.0f;
        FrameTime = 1.0f / 24.0f;
        sheet = GetSprite(HUD_SPRITE_ID, false, false);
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
    static bool IsRed(const std::array<uint8_t, 4>& p) { return p[0] > 150 && p[1] < 70 && p[2] < 70; }
    static bool IsCyan(const std::array<uint8_t, 4>& p) { return p[0] < 70 && p[1] > 150 && p[2] > 150; }
    static bool IsAxisBlue(const std::array<uint8_t, 4>& p) { return p[2] > 150 && p[0] < 90 && p[1] < 120; }
    static bool IsField(const std::array<uint8_t, 4>& p) { return p[0] > 100 && p[2] < p[0] && p[1] > 60; }
    void Clear() { lib->FillRect(0.0f, 0.0f, float(width), float(height), 0, 0, 0, 255, true); }
    template <typename Fn> std::vector<uint8_t> Frame(const char* file, Fn draw)
    {
        lib->Begin2D();
        Clear();
        draw();
        lib->End2D();
        return ReadBackAndSave(file);
    }
    float savedScale = 1.0f;
    CSprite* sheet = nullptr;
};

class DrawTank : public TankObject
{
public:
    DrawTank()
    {
        m_life = m_maxLife = 100.0f;
        m_enabled = 1;
    }
    void PlaceAt(const Vector3& p)
    {
        m_position = p;
        m_transform.SetTranslation(p);
        Matrix::GetInverse(m_transform, m_inverseTransform);
    }
    ObjectHitsInformation* GetHitsInformation() override { return hits; }
    ObjectHitsInformation* hits = nullptr;
};

class BurningRecord : public ObjectHitsInformation
{
public:
    BurningRecord()
    {
        m_initialised = true;
        m_criticalCount = 5;
        for (int i = 0; i < 5; ++i)
            m_criticalValue[i] = 1.0f;
        m_criticalValue[HudWarnings::FIRE_CRITICAL] = 0.3f;
    }
};
} // namespace

TEST_F(HudMapDrawTest, TheMinimapShowsTheTopViewCentredOnItsOwnerAndTurnedByTheCamera)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    Scene scene;
    scene.topViewTexture = LoadTexture("data/terrain/sample/topview.png", FilterState::Linear, WrapState::Clamp, false);
    ASSERT_NE(scene.topViewTexture, nullptr) << "the sample terrain's top view";
    scene.topViewSize = 1000.0f;
    TankHUD hud;
    DrawTank owner;
    hud.SetOwner(&owner);
    TankHudMap map(sheet, nullptr, false);
    map.SetOwningHud(&hud);
    map.currentFrame = TankHudMap::FRAME;
    map.SetRect(-48, -48, 96, 96);
    map.SetPosition(160.0f, 160.0f);
    EXPECT_EQ(map.GetPicture(), scene.topViewTexture) << "no picture of the map's own: the top view";
    // At the origin: the axes' cross (blue) at the map's centre, the sandy field beside it, nothing outside.
    const std::vector<uint8_t> centred = Frame("hud_map_centred.png", [&] { map.Draw(); });
    EXPECT_TRUE(IsAxisBlue(At(centred, 160, 140))) << "the vertical axis through the centre";
    EXPECT_TRUE(IsField(At(centred, 140, 140)));
    EXPECT_FALSE(IsField(At(centred, 160 + 70, 140))) << "clipped to the map";
    // 250 units along x: the picture moves t/4 x 250 / 500 = 24 pixels, turned by pi (the camera's yaw 0).
    owner.PlaceAt(Vector3(250.0f, 0.0f, 0.0f));
    const std::vector<uint8_t> moved = Frame("hud_map_moved.png", [&] { map.Draw(); });
    EXPECT_TRUE(IsAxisBlue(At(moved, 160 + 24, 140))) << "the axis moved right (turned by pi)";
    EXPECT_FALSE(IsAxisBlue(At(moved, 160, 140)));
    hud.SetOwner(nullptr);
}

TEST_F(HudMapDrawTest, TheBigMapCoversASquareOfTheScreensHeightOverADarkenedScreen)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    Scene scene;
    scene.topViewTexture = LoadTexture("data/terrain/sample/topview.png", FilterState::Linear, WrapState::Clamp, false);
    ASSERT_NE(scene.topViewTexture, nullptr);
    scene.topViewSize = 1000.0f;
    TankHudMap big(sheet, nullptr, true);
    big.currentFrame = TankHudMap::FRAME;
    // A square of 200 (the height of a 320 x 200 game view) in the middle of the target.
    big.SetRect(-100, -100, 200, 200);
    big.SetPosition(160.0f, 160.0f);
    // A light screen under it.
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    big.Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBackAndSave("hud_map_big.png");
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The whole picture inside: its axes cross at the middle, the field around.
    EXPECT_TRUE(IsAxisBlue(At(rgba, 160, 100)));
    EXPECT_TRUE(IsAxisBlue(At(rgba, 100, 160)));
    EXPECT_TRUE(IsField(At(rgba, 130, 130)));
    EXPECT_TRUE(IsField(At(rgba, 250, 250)) || IsField(At(rgba, 245, 245)));
    // Outside it the light screen darkened by black at 180 of 255.
    const auto outside = At(rgba, 20, 160);
    EXPECT_LT(outside[0], 80);
    EXPECT_GT(outside[0], 40);
}

TEST_F(HudMapDrawTest, AHitPartOfTheDialLightsRed)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    TankStatusHudDial dial(sheet, nullptr);
    dial.SetPosition(160.0f, 160.0f);
    dial.Init();
    ASSERT_GE(dial.GetPart(TankStatusHudDial::PART_BODY).frame, 0) << "the layout names the body";
    ASSERT_GE(dial.GetPart(TankStatusHudDial::PART_BODY).damageFrame, 0);
    const std::vector<uint8_t> intact = Frame("hud_map_dial.png", [&] { dial.Draw(); });
    EXPECT_FALSE(IsRed(At(intact, 160, 160)));
    dial.StartPartDamage(TankStatusHudDial::PART_BODY);
    for (int i = 0; i < 10; ++i)
        dial.Update();
    const std::vector<uint8_t> hit = Frame("hud_map_dial_hit.png", [&] { dial.Draw(); });
    EXPECT_TRUE(IsRed(At(hit, 160, 160))) << "the body's damage image";
    EXPECT_FALSE(IsRed(At(hit, 160 + 30, 160 - 30))) << "the radar is untouched";
}

TEST_F(HudMapDrawTest, TheBarSplitsAtItsBalance)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    HudDominationBar bar(sheet, nullptr);
    bar.SetPosition(160.0f, 100.0f);
    // Frame 139 is 240 wide, centred: x 40..280.
    struct Row
    {
        float balance;
        bool leftCyan, rightCyan;
    } rows[] = {{-1.0f, false, false}, {1.0f, true, true}, {0.0f, true, false}};
    for (const Row& r : rows)
    {
        bar.SetBalance(r.balance);
        const std::vector<uint8_t> rgba = Frame("hud_map_bar.png", [&] { bar.Draw(); });
        const auto left = At(rgba, 80, 106), right = At(rgba, 240, 106);
        EXPECT_EQ(IsCyan(left), r.leftCyan) << r.balance;
        EXPECT_EQ(IsCyan(right), r.rightCyan) << r.balance;
        EXPECT_EQ(IsRed(left), !r.leftCyan) << r.balance;
        EXPECT_EQ(IsRed(right), !r.rightCyan) << r.balance;
    }
    // The player of team B: team A (the fill) is red and on the right.
    bar.SetSide(true);
    bar.SetBalance(0.0f);
    const std::vector<uint8_t> turned = Frame("hud_map_bar_side.png", [&] { bar.Draw(); });
    EXPECT_TRUE(IsCyan(At(turned, 80, 106)));
    EXPECT_TRUE(IsRed(At(turned, 240, 106)));
}

TEST_F(HudMapDrawTest, TheFireLabelShowsRedAboveTheMiddle)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    TankHUD hud;
    DrawTank tank;
    BurningRecord burning;
    tank.hits = &burning;
    hud.SetOwner(&tank);
    HudWarnings warnings(sheet, nullptr);
    warnings.bubbles = nullptr;
    warnings.SetOwningHud(&hud);
    FrameTime = 0.3f; // one step into the label's life: scale 2, brightness 0.8
    const std::vector<uint8_t> rgba = Frame("hud_map_fire.png", [&] { warnings.Draw(); });
    FrameTime = 1.0f / 24.0f;
    // "FIRE" is 40 x 14 centred 130 above the middle, drawn twice its size: x 120..200, y 16..44.
    EXPECT_TRUE(IsRed(At(rgba, 122, 30)));
    EXPECT_FALSE(IsRed(At(rgba, 160, 160))) << "nothing at the middle";
    EXPECT_FALSE(IsRed(At(rgba, 160, 250))) << "no drowning bar on dry land";
    hud.SetOwner(nullptr);
}

TEST_F(HudMapDrawTest, TheClockDrawsItsBoxWhileCountingAndNothingAtZero)
{
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    HUDCounter clock(sheet, nullptr);
    clock.SetFrame(kClockFrame);
    clock.SetPosition(100.0f, 100.0f);
    clock.Init();
    const auto lit = [](const std::vector<uint8_t>& rgba) {
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            n += rgba[i] > 0 || rgba[i + 1] > 0 || rgba[i + 2] > 0 ? 1 : 0;
        return n;
    };
    clock.SetValue(65.0f, -1.0f);
    EXPECT_GT(lit(Frame("hud_clock_running.png", [&] { clock.Draw(); })), 100) << "the box and its colon";
    clock.SetValue(0.0f, -1.0f);
    EXPECT_EQ(lit(Frame("hud_clock_zero.png", [&] { clock.Draw(); })), 0) << "not even its frame at 0";
}

namespace
{
// The tank HUD's own drawing (scope picture, film grain) over an empty tree, with a sheet of the test's own in
// place of a generated one.
class HudOverlayDrawTest : public HudMapDrawTest
{
protected:
    void SetUp() override
    {
        HudMapDrawTest::SetUp();
        if (IsSkipped())
            return;
        hud = std::make_unique<TankHUD>();
        hud->root = new HudObjectGroup(nullptr, nullptr);
        hud->root->SetRect(0, 0, width, height);
    }
    void TearDown() override
    {
        hud.reset();
        HudMapDrawTest::TearDown();
    }
    // The table's sheet `spriteId` replaced by `data` (written to the user folder).
    CSprite* Replace(int spriteId, const SpriteSheetData& data)
    {
        CSprite* sprite = GetSprite(spriteId, false, false);
        FreeSpriteData(spriteId, true);
        const std::vector<uint8_t> bytes = WriteSpriteFile(data);
        const std::string name = "replaced_" + std::to_string(spriteId) + ".bspr";
        user.Write(name, std::string(bytes.begin(), bytes.end()));
        sprite->LoadFromFile(name.c_str(), 1.0f, false, false);
        return sprite;
    }
    static bool AllBlack(const std::vector<uint8_t>& rgba)
    {
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] || rgba[i + 1] || rgba[i + 2])
                return false;
        return true;
    }
    std::unique_ptr<TankHUD> hud;
};
} // namespace

// A grain sheet without frames: the grain's clock has nothing to wrap by (it would loop for ever) and nothing
// is drawn.
TEST_F(HudOverlayDrawTest, AGrainSheetWithoutFramesDrawsNothing)
{
    SpriteSheetData empty;
    empty.textureWidth = empty.textureHeight = 64;
    empty.AddModule(0, 0, 8, 8);
    CSprite* grain = Replace(kGrainSprite, empty);
    ASSERT_TRUE(grain->IsLoaded());
    ASSERT_EQ(grain->GetFrameCount(), 0);
    Scene scene;
    scene.world.screenEffectLevel = 1.0f;
    const std::vector<uint8_t> rgba = Frame("hud_grain_empty.png", [&] { hud->Render(); });
    EXPECT_TRUE(AllBlack(rgba));
    EXPECT_FLOAT_EQ(grain->scaleX, 1.0f);
}

// A scope frame of no size cannot be stretched over the screen (a division by 0): nothing is drawn.
TEST_F(HudOverlayDrawTest, AScopeFrameOfNoSizeDrawsNothing)
{
    SpriteSheetData data = PanelSheet(kScopeFrame);
    data.AddModuleFrame(data.AddModule(0, 0, 0, 0));
    CSprite* scope = Replace(kScopeSprite, data);
    ASSERT_EQ(scope->GetFrameCount(), kScopeFrame + 1);
    int w = -1, h = -1;
    scope->GetFrameSize(kScopeFrame, &w, &h);
    ASSERT_EQ(w, 0);
    ASSERT_EQ(h, 0);
    Scene scene;
    DrawTank tank;
    hud->SetOwner(&tank);
    hud->scopeFade = 1.0f;
    const std::vector<uint8_t> rgba = Frame("hud_scope_empty.png", [&] { hud->Render(); });
    hud->SetOwner(nullptr);
    EXPECT_TRUE(AllBlack(rgba));
    EXPECT_FLOAT_EQ(scope->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(scope->scaleY, 1.0f);
}

// The game frames' shared look on the generated sheets under Xvfb: a frame with its profile block (name,
// money, experience, rank badge), the side menu slid in with its seven entries, a button in mid-shine and
// the badge, read back and saved as build/test_screens/base_frame.png; then a tutorial step's dimmed screen
// with its clear hole and hint panel, saved as build/test_screens/tutorial_hint.png.
#include "Menus/MenuScreenKit.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/CustomMenuButton.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/GameUpdate/OnlineRecords.h"

#include <cmath>

namespace
{
struct ScreenBaseFrame : BaseMenuFrame
{
    ScreenBaseFrame() : BaseMenuFrame("ScreenBaseFrame", FRAME_TYPE_NONE, false, true, true) {}
};

class BaseFrameScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        GetSettings().SetDefaults();
    }
    void TearDown() override
    {
        DestroyMetaGameTutorial();
        MenuScreenTest::TearDown();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
    }
    void DrawMenus()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        MenuManager::GetInstance()->Draw();
        lib->End2D();
    }
    // Pixels of the box whose colour differs between two read-backs.
    int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const MenuItem* item)
    {
        int n = 0;
        for (int y = item->y; y < item->y + item->height; ++y)
            for (int x = item->x; x < item->x + item->width; ++x)
            {
                const size_t i = (size_t(height - 1 - y) * width + x) * 4;
                n += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
            }
        return n;
    }
    // Mean brightness of a box, y from the top.
    float Brightness(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh)
    {
        double sum = 0.0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return float(sum / (double(bw) * bh));
    }
};
} // namespace

TEST_F(BaseFrameScreenTest, TheProfileBlockSideMenuShineAndBadgeShow)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    EXPECT_EQ(std::u16string(MenuManager::TextOfId(BaseMenuFrame::kTextOffline)),
              u"This needs a connection to the game server.");
    Settings& settings = GetSettings();
    settings.options.SetPlayerName(u"Tester", OPTIONS_TEXT_CAPACITY);
    settings.statistics.playerLevel = 7;
    settings.statistics.xpPoints = 300;
    settings.statistics.neededXpPointForLevelup = 300;
    settings.statistics.techPoints = 1500;

    MenuManager* m = MenuManager::GetInstance();
    ScreenBaseFrame* frame = new ScreenBaseFrame();
    frame->BuildTopBar();
    CustomMenuButton* shiny = new CustomMenuButton();
    shiny->SetText(u"Shiny");
    shiny->SetLook(14, 454, 455, 456, 1, -1, false);
    shiny->minWidth = 220;
    shiny->UpdateSize();
    shiny->anchorMode = MENU_ANCHOR_OFFSET;
    shiny->baseX = 80;
    shiny->baseY = 300;
    frame->AddItem(shiny);
    frame->AddShine(shiny);
    m->ShowFrame(frame, false);
    ASSERT_NE(frame->rankBadge, nullptr);
    EXPECT_NEAR(frame->rankBadge->progress, 0.5f, 1e-5f);
    EXPECT_EQ(frame->rankBadge->BadgeFrame(), 8);

    frame->ToggleSideMenu();
    for (float t = 0.0f; t < m->halfTime + 0.2f; t += FrameTime)
        m->Update();
    ASSERT_TRUE(frame->IsSideMenuOnScreen());
    EXPECT_EQ(frame->sideMenu->x, width - frame->sideMenu->width);

    DrawMenus();
    const std::vector<uint8_t> plain = ReadBack();
    shiny->StartShine(0.0f, BaseMenuFrame::kShineDuration);
    for (int i = 0; i < 8; ++i)
        shiny->Update();
    ASSERT_TRUE(shiny->IsShining());
    DrawMenus();
    const std::vector<uint8_t> rgba = ReadBack();

    // The side menu's seven entries are drawn inside it, the last one too.
    for (ResizableSpriteButton* entry : frame->sideEntries)
    {
        ASSERT_NE(entry, nullptr);
        EXPECT_GE(entry->x, frame->sideMenu->x);
        EXPECT_GT(Lit(rgba, entry->x + 4, entry->y + 2, entry->width - 8, entry->height - 4), 0) << entry->textId;
    }
    EXPECT_GT(Lit(rgba, frame->nameLabel->x, frame->nameLabel->y, frame->nameLabel->width, frame->nameLabel->height), 0);
    EXPECT_GT(Lit(rgba, frame->currencyLabel->x, frame->currencyLabel->y, frame->currencyLabel->width,
                  frame->currencyLabel->height), 0);
    RankXpIndicator* badge = frame->rankBadge;
    ASSERT_GT(badge->width, 0);
    EXPECT_GT(Lit(rgba, badge->x, badge->y, badge->width, badge->height), 0) << "the badge";
    EXPECT_GT(Differing(plain, rgba, shiny), 0) << "the sweep shows on the shining button";
    EXPECT_TRUE(SaveTestScreen(rgba, "base_frame.png"));
}

TEST_F(BaseFrameScreenTest, ATutorialStepDimsAllButItsHoleAndShowsItsHint)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
    MenuManager* m = MenuManager::GetInstance();
    ScreenBaseFrame* frame = new ScreenBaseFrame();
    m->ShowFrame(frame, false);
    MetaGameTutorial* tutorial = CreateMetaGameTutorial();
    tutorial->SetStepUnchecked(4);
    MetaGameTutorialStep* step = tutorial->GetCurrentStep();
    ASSERT_NE(step, nullptr);
    EXPECT_NE(std::u16string(step->text), u"DUMMY") << "the step's first text from the generated table";
    EXPECT_GT(step->textWidth, 0);
    step->SetHighlight(200.0f, 400.0f, 160.0f, 80.0f, false);
    for (int i = 0; i < 40; ++i)
        tutorial->Update();
    EXPECT_FLOAT_EQ(step->highlightAlpha, MetaGameTutorialStep::kHighlightAlpha);

    // The bright frame below: a white fill makes the dimming measurable.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    tutorial->Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBack();
    glClearColor(0, 0, 0, 1);
    const float hole = Brightness(rgba, 180, 390, 40, 20);
    const float dimmed = Brightness(rgba, 20, 600, 60, 30);
    EXPECT_GT(hole, dimmed + 60.0f) << "the hole stays clear, the rest dims";
    // The hint panel sits centred, 170 pixels above the middle, and stands out of the dimmed screen.
    const int panelY = height / 2 - 170;
    EXPECT_GT(std::fabs(Brightness(rgba, width / 2 - step->textWidth / 2, panelY - 20, 20, 10) - dimmed), 8.0f);
    // The straight sides of the hole stretch the mask's middle: no lighter band runs along them.
    EXPECT_NEAR(Brightness(rgba, 180, 20, 40, 20), dimmed, 8.0f);
    EXPECT_TRUE(SaveTestScreen(rgba, "tutorial_hint.png"));
}

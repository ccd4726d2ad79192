// The developer card browser drawn on the generated sheets under Xvfb (read back, saved as
// build/test_screens/cheats_*.png): the category bar with its highlight, the first page's card tiles, and a
// picked card in the details panel with its text, each drawn without a report.
#include "Menus/MenuScreenKit.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CheatsMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
int g_cheatsReports = 0;

// Distinct colours among every fifth pixel.
int DistinctColours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 20)
        seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return int(seen.size());
}

class CheatsBrowserScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        if (IsSkipped())
            return;
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        GetServerCommand()->ResetForTests();
        GetProfile()->ResetForTests();
        // The tiles' 3D part models need a 3D scene this 2D test has not: the tiles are drawn flat.
        savedVisuals = GetCardButtonCardHooks().createVisuals;
        GetCardButtonCardHooks().createVisuals = nullptr;
        g_cheatsReports = 0;
        SetAssertAnswerOverride([](const char*, const char*) {
            ++g_cheatsReports;
            return static_cast<int>(ASSERT_ANSWER_CONTINUE);
        });
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            SetAssertAnswerOverride(nullptr);
            GetCardButtonCardHooks().createVisuals = savedVisuals;
            GetServerCommand()->ResetForTests();
            KelvoInventory::Get().DeleteAllCards();
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
            GetProfile()->ResetForTests();
        }
        MenuScreenTest::TearDown();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    std::vector<uint8_t> DrawAndSave(MenuFrame* frame, const char* name)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        frame->Draw();
        lib->End2D();
        std::vector<uint8_t> rgba = ReadBack();
        EXPECT_TRUE(SaveTestScreen(rgba, name));
        return rgba;
    }
    // Percent of the item's box that is lit; its part inside the window only.
    int LitShare(const std::vector<uint8_t>& rgba, const MenuItem* item)
    {
        const int x0 = std::max(0, item->x), y0 = std::max(0, item->y);
        const int x1 = std::min(width, item->x + item->width), y1 = std::min(height, item->y + item->height);
        const int area = (x1 - x0) * (y1 - y0);
        return x1 > x0 && y1 > y0 ? 100 * Lit(rgba, x0, y0, x1 - x0, y1 - y0) / area : 0;
    }
    CardTileVisuals* (*savedVisuals)(CardButton&, bool) = nullptr;
};
} // namespace

TEST_F(CheatsBrowserScreenTest, TheCategoryBarTheFirstPageAndAPickedCardDraw)
{
    CheatsMenuFrame* frame = CheatsMenuFrame::GetInstance();
    frame->OnEnter();
    frame->SetPosition(0, 0);
    CheatsCategoryCardPanel* panel = frame->GetPanel(0);
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->GetTileCount(), 0) << "the sample data has bodies";
    const std::vector<uint8_t> page = DrawAndSave(frame, "cheats_browser.png");
    EXPECT_EQ(g_cheatsReports, 0);
    EXPECT_GT(DistinctColours(page), 20) << "a drawn page, not a flat fill";
    for (int i = 0; i < CheatsMenuFrame::kCategoryCount; ++i)
        EXPECT_GT(LitShare(page, frame->categoryButtons[i]), 20) << "category button " << i;
    EXPECT_GT(LitShare(page, frame->highlight), 20) << "the highlight is drawn";
    const MenuItem* first = frame->categoryButtons[0];
    const int hx = frame->highlight->x + frame->highlight->width / 2, hy = frame->highlight->y + frame->highlight->height / 2;
    EXPECT_TRUE(hx >= first->x && hx <= first->x + first->width && hy >= first->y && hy <= first->y + first->height)
        << "the highlight stands on category 0's button";
    // The first page: as many tiles as its cells hold, each drawn inside the window.
    const int perPage = panel->layout.columns * panel->layout.rows;
    ASSERT_GT(perPage, 0);
    int drawn = 0;
    for (int i = 0; i < std::min(perPage, panel->GetTileCount()); ++i)
    {
        const CardButton* tile = panel->GetTile(i);
        if (tile->x >= 0 && tile->y >= 0 && tile->x + tile->width <= width && tile->y + tile->height <= height)
            drawn += LitShare(page, tile) > 50 ? 1 : 0;
    }
    EXPECT_EQ(drawn, std::min(perPage, panel->GetTileCount()));

    // A picked card: the details panel's tile and its text.
    frame->ShowCard(panel->GetTile(0));
    frame->SetPosition(0, 0);
    const std::vector<uint8_t> picked = DrawAndSave(frame, "cheats_browser_card.png");
    EXPECT_EQ(g_cheatsReports, 0);
    ASSERT_NE(frame->details->GetCard(), nullptr);
    EXPECT_GT(LitShare(picked, frame->details->cardTile), 30) << "the picked card's tile";
    EXPECT_GT(LitShare(picked, frame->details->infoLabel), 0) << "the card's text";
}

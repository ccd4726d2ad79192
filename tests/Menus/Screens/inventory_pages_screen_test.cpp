// The inventory pages on the generated sheets under Xvfb: the card tiles of a category, the selection frame
// around the picked tile, the details bar's chips, cost labels and the sell and trade buttons, each drawn
// without a report. Saved as build/test_screens/inventory_*.png.
#include "Menus/MenuScreenKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/InventoryMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

namespace
{
// The handler installed in SetUp captures nothing, so its count lives outside the fixture; SetUp
// sets it back to zero for each test.
int g_inventoryReports = 0;

class InventoryPagesScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        // A skip inside the base SetUp ends only that function, so it is asked for again here.
        // TearDown makes the same check, or it would put back a hook that was never saved.
        if (IsSkipped())
            return;
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        GetSettings().unlocks.tutorialsStatus[4] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // The disk cache is switched off before the first Get() and on again in TearDown only
        // after Destroy(), which covers the whole time the fixture uses the inventory.
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        GetServerCommand()->ResetForTests();
        GetServerCommand()->SetOfflineFlagOnly(false);
        GetProfile()->ResetForTests();
        // The tiles' 3D part models need the 3D scene this 2D test has not: the tiles are drawn flat.
        savedVisuals = GetCardButtonCardHooks().createVisuals;
        GetCardButtonCardHooks().createVisuals = nullptr;
        g_inventoryReports = 0;
        // Answering "continue" lets drawing go on after a report, so the picture is still saved
        // and the count is checked by the test.
        SetAssertAnswerOverride([](const char*, const char*) {
            ++g_inventoryReports;
            return static_cast<int>(ASSERT_ANSWER_CONTINUE);
        });
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The handler goes first, so nothing the clean-up below reports is counted.
            SetAssertAnswerOverride(nullptr);
            GetCardButtonCardHooks().createVisuals = savedVisuals;
            GetServerCommand()->ResetForTests();
            KelvoInventory::Get().DeleteAllCards();
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
        }
        MenuScreenTest::TearDown();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    // Draws the frame directly, not through MenuManager, so the caller has to have positioned it
    // with SetPosition.
    void DrawFrame(MenuFrame* frame)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        frame->Draw();
        lib->End2D();
    }
    std::vector<uint8_t> ReadBackAndSave(const char* name)
    {
        std::vector<uint8_t> rgba = ReadBack();
        EXPECT_TRUE(SaveTestScreen(rgba, name));
        return rgba;
    }
    // The hook as SetUp found it. The hooks are shared, so without putting it back later tests
    // would keep the flat tiles.
    CardTileVisuals* (*savedVisuals)(CardButton&, bool) = nullptr;
    // Lit part of the item's rectangle in whole percent: 2,600 lit pixels of an 80 by 50 item give
    // 65. An item without a size gives 0, so it fails the checks instead of dividing by zero.
    int LitShare(const std::vector<uint8_t>& rgba, const MenuItem* item)
    {
        const int area = item->width * item->height;
        return area > 0 ? 100 * Lit(rgba, item->x, item->y, item->width, item->height) / area : 0;
    }
};
} // namespace

TEST_F(InventoryPagesScreenTest, TilesSelectionChipsCostsAndActionsDraw)
{
    int body = 0;
    for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && !body; ++i)
        if (CardDataMgr::GetInstance().At(i)->type == CARD_BODY)
            body = CardDataMgr::GetInstance().At(i)->id;
    ASSERT_GT(body, 0) << "the sample cards";
    // The three cards share one card id and differ in level (3 to 5), quality (0 to 2) and item id
    // (100 to 102), so the panel has to show a tile for each and not merge them.
    for (int i = 0; i < 3; ++i)
    {
        CardCfg* card = new CardCfg();
        card->SetCardId(body);
        card->level = 3 + i;
        card->quality = i;
        card->itemId = 100 + i;
        KelvoInventory::Get().AddCard(card);
    }
    InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
    frame->waitingForInventory = false;
    frame->ShowCategory(0);
    frame->SetPosition(0, 0);
    CategoryCardPanel* panel = frame->GetCurrentPanel();
    ASSERT_EQ(panel->GetTileCount(), 3);
    CardButton* picked = panel->GetTile(1);
    panel->OnCardClicked(picked);
    // Positioned once more after the click, so the coordinates read below belong to the layout
    // that is drawn.
    frame->SetPosition(0, 0);
    DrawFrame(frame);
    EXPECT_EQ(g_inventoryReports, 0);
    const std::vector<uint8_t> image = ReadBackAndSave("inventory_bodies.png");
    for (int i = 0; i < panel->GetTileCount(); ++i)
        EXPECT_GT(LitShare(image, panel->GetTile(i)), 50) << "tile " << i;
    // The selection frame stands just outside the picked tile, on its left edge.
    const int margin = picked->width / 16;
    // The strip ends where the tile begins, so the tile's own picture cannot light it. A tile 160
    // wide and 200 high gives a strip of 10 by 200, of which more than 1,000 pixels must be lit.
    EXPECT_GT(Lit(image, picked->x - margin, picked->y, margin, picked->height), margin * picked->height / 2)
        << "the selection frame";
    CardDetailsPanel* bar = frame->GetDetailsPanel();
    // Without at least one chip the loop below would pass without checking anything.
    ASSERT_GT(bar->GetChipCount(), 0);
    for (int i = 0; i < bar->GetChipCount(); ++i)
        EXPECT_GT(LitShare(image, bar->GetChip(i)), 5) << "chip " << i;
    EXPECT_GT(Lit(image, bar->installCostLabel->x, bar->installCostLabel->y, bar->installCostLabel->width,
                  bar->installCostLabel->height),
              0)
        << "the install cost";
    EXPECT_GT(Lit(image, bar->removeCostLabel->x, bar->removeCostLabel->y, bar->removeCostLabel->width,
                  bar->removeCostLabel->height),
              0)
        << "the remove cost";
    EXPECT_GT(LitShare(image, bar->sellButton), 20);
    EXPECT_GT(LitShare(image, bar->tradeButton), 20);
}

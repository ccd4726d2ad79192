// The inventory pages without a screen: the page grid and the four card orders as tables, which cards a
// category lists, the details bar's chips and costs, selling (the neighbour, the last and the only tile, cards
// the server has not numbered, offline), pruning, and the inventory frame's tabs, sort menu, bulk actions, wait
// and empty inventory. The sample cards come from the generated pak; requests go to the stand-in transport.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/MenuTexts.h"
#include "Menus/OfflineMenus.h"
#include "Menus/TradeMenuFrame.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::u16string Caption(const SpriteButton* b) { return b ? std::u16string(b->caption) : u""; }

int CountCommand(const std::vector<StubRequest>& requests, int command)
{
    int n = 0;
    for (const StubRequest& r : requests)
        n += r.command == command;
    return n;
}

class InventoryPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
        GetSettings().SetDefaults();
        GetSettings().unlocks.tutorialsStatus[4] = 1; // the inventory tour is not what these tests look at
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        StartMenusSignedIn(7);
    }
    void TearDown() override
    {
        GetServerCommand()->WaitForWorker();
        TakeStubRequests();
        MenuTest::TearDown();
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        GetProfile()->ResetForTests();
        GetServerCommand()->ResetForTests();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
    }
    // The first definitions of the card type (and weapon kind when given, -2 for "not a rocket launcher").
    static std::vector<CardDataCfg*> Definitions(int type, int weaponKind = -1)
    {
        std::vector<CardDataCfg*> out;
        CardDataMgr& mgr = CardDataMgr::GetInstance();
        for (int i = 0; i < mgr.GetCount(); ++i)
        {
            CardDataCfg* data = mgr.At(i);
            if (data->type != type)
                continue;
            CardCfg probe;
            probe.SetCardId(data->id);
            const int kind = probe.GetWeaponType();
            if (weaponKind == -1 || (weaponKind == -2 && kind != 16) || kind == weaponKind)
                out.push_back(data);
        }
        return out;
    }
    static CardCfg* AddCard(int cardId, int level, int quality, int seed, int itemId)
    {
        CardCfg* card = new CardCfg();
        card->SetCardId(cardId);
        card->level = level;
        card->quality = quality;
        card->seed = seed;
        card->itemId = itemId;
        KelvoInventory::Get().AddCard(card);
        return card;
    }
    static int BodyId()
    {
        auto bodies = Definitions(CARD_BODY);
        return bodies.empty() ? 0 : bodies[0]->id;
    }
    InventoryMenuFrame* OpenInventory()
    {
        InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
        MenuManager::GetInstance()->ShowFrame(frame, false);
        TakeStubRequests(); // the download (its empty answer is a failure)
        Steps(0.2f);
        return frame;
    }
};

// The grid: columns from the cell width with a fifth between, the gap shared out only with two columns or
// more, the rows from the strip's height less 50 units; a screen too small for one cell still has one.
TEST(InventoryPageGrid, ColumnsRowsAndGapFollowTheTileAndThePanel)
{
    const struct
    {
        int panelW, sliderH, tileW, tileH;
        float unit;
        int cellW, cellH, columns, gap, rows;
    } cases[] = {
        // 72 x 96 tiles: cells 86 x 115, columns 960 / 103.2 = 9, gap (960 - 774) / 10 = 18, rows 370 / 133 = 2.
        {960, 420, 72, 96, 1.0f, 86, 115, 9, 18, 2},
        // One column: no gap.
        {150, 420, 72, 96, 1.0f, 86, 115, 1, 0, 3},
        // A screen smaller than a cell: one column and one row, never zero.
        {40, 30, 72, 96, 1.0f, 86, 115, 1, 0, 1},
        // Twice the unit: 50 units are 100 pixels.
        {960, 420, 72, 96, 2.0f, 86, 115, 9, 18, 2},
        // No card sheet (0 x 0 frames): one cell a page, no division by zero.
        {960, 420, 0, 0, 1.0f, 0, 0, 1, 0, 1},
    };
    for (const auto& c : cases)
    {
        const CardPageGrid g = ComputeCardPageGrid(c.panelW, c.sliderH, c.tileW, c.tileH, c.unit);
        EXPECT_EQ(g.cellWidth, c.cellW) << c.panelW;
        EXPECT_EQ(g.cellHeight, c.cellH) << c.panelW;
        EXPECT_EQ(g.columns, c.columns) << c.panelW;
        EXPECT_EQ(g.gap, c.gap) << c.panelW;
        EXPECT_EQ(g.rows, c.rows) << c.panelW << " unit " << c.unit;
        EXPECT_EQ(g.perPage, g.rows * g.columns);
    }
    EXPECT_EQ(CardPageCount(0, 18), 0);
    EXPECT_EQ(CardPageCount(18, 18), 1);
    EXPECT_EQ(CardPageCount(19, 18), 2);
    EXPECT_EQ(CardPageCount(5, 0), 5) << "no room counts as one card a page";
}

// The four orders on cards of equal and different qualities, levels and names.
TEST_F(InventoryPagesTest, TheFourSortOrdersBreakTiesByLevelQualityThenName)
{
    auto bodies = Definitions(CARD_BODY);
    ASSERT_GE(bodies.size(), 2u) << "two body definitions";
    CardDataCfg* a = bodies[0];
    CardDataCfg* b = bodies[1];
    if (std::strcmp(a->name, b->name) > 0)
        std::swap(a, b);
    ASSERT_LT(std::strcmp(a->name, b->name), 0);
    struct Spec
    {
        const char* tag;
        CardDataCfg* data;
        int level, quality;
    };
    const Spec specs[] = {{"Bq1l5", b, 5, 1}, {"Aq1l5", a, 5, 1}, {"Aq0l9", a, 9, 0},
                          {"Aq2l1", a, 1, 2}, {"Bq2l5", b, 5, 2}, {"Aq1l2", a, 2, 1}};
    std::vector<CardCfg> cards(std::size(specs));
    for (size_t i = 0; i < cards.size(); ++i)
    {
        cards[i].SetCardId(specs[i].data->id);
        cards[i].level = specs[i].level;
        cards[i].quality = specs[i].quality;
    }
    const struct
    {
        int mode;
        std::vector<std::string> order;
    } cases[] = {
        {0, {"Aq0l9", "Aq1l2", "Aq1l5", "Bq1l5", "Aq2l1", "Bq2l5"}},
        {1, {"Bq2l5", "Aq2l1", "Aq1l5", "Bq1l5", "Aq1l2", "Aq0l9"}},
        {2, {"Aq2l1", "Aq1l2", "Aq1l5", "Bq1l5", "Bq2l5", "Aq0l9"}},
        {3, {"Aq0l9", "Bq2l5", "Aq1l5", "Bq1l5", "Aq1l2", "Aq2l1"}},
    };
    for (const auto& c : cases)
    {
        Array<CardCfg*> list;
        for (CardCfg& card : cards)
            list.Add(&card);
        SortCardsForPage(list, c.mode);
        std::vector<std::string> got;
        for (CardCfg* card : list)
            got.push_back(specs[card - cards.data()].tag);
        EXPECT_EQ(got, c.order) << "sort mode " << c.mode;
    }
}

// A rocket launcher is listed with the turrets, never with the guns; an empty category has no pages, no dots
// and nothing to select.
TEST_F(InventoryPagesTest, RocketLaunchersListUnderTurretsAndAnEmptyCategoryHasNoPages)
{
    auto rockets = Definitions(CARD_GUN, 16);
    auto guns = Definitions(CARD_GUN, -2);
    auto turrets = Definitions(CARD_TURRET);
    ASSERT_FALSE(rockets.empty()) << "the sample rocket launcher";
    ASSERT_FALSE(guns.empty());
    ASSERT_FALSE(turrets.empty());
    AddCard(rockets[0]->id, 3, 1, 11, 101);
    AddCard(guns[0]->id, 3, 1, 12, 102);
    AddCard(turrets[0]->id, 3, 1, 13, 103);

    CategoryCardPanel turretPanel(CARD_TURRET), gunPanel(CARD_GUN), enginePanel(CARD_ENGINE);
    turretPanel.Rebuild();
    gunPanel.Rebuild();
    ASSERT_EQ(turretPanel.GetTileCount(), 2);
    ASSERT_EQ(gunPanel.GetTileCount(), 1);
    EXPECT_EQ(gunPanel.GetTile(0)->GetCard()->itemId, 102);
    bool rocketWithTurrets = false;
    for (int i = 0; i < turretPanel.GetTileCount(); ++i)
        rocketWithTurrets |= turretPanel.GetTile(i)->GetCard()->itemId == 101;
    EXPECT_TRUE(rocketWithTurrets);
    EXPECT_EQ(turretPanel.GetPageCount(), 1);
    EXPECT_EQ(turretPanel.pageIndicator->pageCount, 1);

    enginePanel.Rebuild();
    EXPECT_EQ(enginePanel.GetPageCount(), 0);
    EXPECT_EQ(enginePanel.GetTileCount(), 0);
    EXPECT_EQ(enginePanel.pageIndicator->pageCount, 0);
    SelectedCardButton = nullptr;
    enginePanel.SelectRememberedCard();
    EXPECT_EQ(SelectedCardButton, nullptr);
    EXPECT_TRUE(enginePanel.GetCurrentPageCards().IsEmpty());
}

// Chips: the sixteen values in the table's order with their icons, "%.2f", none for a value of exactly 0, body
// armour weighted front 1.5, top 0.5; the costs rounded up in texts 1698 and 1699.
TEST_F(InventoryPagesTest, TheDetailsBarShowsNonZeroChipsInOrderAndTheRoundedUpCosts)
{
    const int bodyId = BodyId();
    ASSERT_GT(bodyId, 0);
    CardCfg card;
    card.SetCardId(bodyId);
    card.level = 4;
    card.quality = 2;
    CardDataCfg* data = card.cardData;
    ASSERT_NE(data, nullptr);
    // A definition whose every value is known: level-1 and level-100 blocks equal, so the level changes none.
    CardDataParams savedLevel1, savedLevel100;
    savedLevel1.CopyFrom(data->level1);
    savedLevel100.CopyFrom(data->level100);
    auto set = [&](const char* key, float v) {
        const int i = FindCardParam(key);
        ASSERT_GE(i, 0) << key;
        data->level1.values[i] = data->level100.values[i] = v;
    };
    data->level1.SetZero();
    data->level100.SetZero();
    set("mass_t", 31.5f);
    set("frontArmor_mm", 100.0f);
    set("sideArmor_mm", 40.0f);
    set("rearArmor_mm", 20.0f);
    set("upDownArmor_mm", 10.0f);
    set("reload_s", 2.126f);
    set("xpBooster", 0.5f);
    set("install_cost", 1234.2f);
    set("remove_cost", 99.01f);
    set("card_price", 310.0f);

    CardDetailsPanel bar;
    bar.SetCard(&card);
    // mass 271, body armour (150 + 40 + 20 + 5) / 4 = 53.75 → 267, reload 281, xp booster 282.
    const struct
    {
        int icon;
        std::u16string caption;
    } expected[] = {{271, u"31.50"}, {267, u"53.75"}, {281, u"2.13"}, {282, u"0.50"}};
    ASSERT_EQ(bar.GetChipCount(), int(std::size(expected)));
    for (int i = 0; i < bar.GetChipCount(); ++i)
    {
        EXPECT_EQ(bar.GetChip(i)->frame, expected[i].icon) << i;
        EXPECT_EQ(Caption(bar.GetChip(i)), expected[i].caption) << i;
    }
    EXPECT_EQ(Text(bar.installCostLabel), u"Install: 1235$");
    EXPECT_EQ(Text(bar.removeCostLabel), u"Remove: 100$");
    EXPECT_EQ(Caption(bar.sellButton), u"310$");
    EXPECT_TRUE(bar.sellButton->visible && bar.tradeButton->visible && bar.installCostLabel->visible);

    // Every value 0: an empty grid; the bar cleared: nothing shown.
    data->level1.SetZero();
    data->level100.SetZero();
    bar.SetCard(&card);
    EXPECT_EQ(bar.GetChipCount(), 0);
    bar.SetCard(nullptr);
    EXPECT_EQ(bar.GetCard(), nullptr);
    EXPECT_FALSE(bar.sellButton->visible || bar.tradeButton->visible || bar.installCostLabel->visible ||
                 bar.removeCostLabel->visible);
    data->level1.CopyFrom(savedLevel1);
    data->level100.CopyFrom(savedLevel100);
}

// Selling from the frame: the confirmation, then DEL_ITEM with the card's id and price, the card gone from the
// inventory, the neighbour shown (the next tile, else the previous one), the only tile's sale clearing the bar;
// a card the server never numbered and an offline client sell nothing.
TEST_F(InventoryPagesTest, SellingShowsTheNeighbourAndSendsTheSaleOfNumberedCardsOnly)
{
    const int bodyId = BodyId();
    ASSERT_GT(bodyId, 0);
    AddCard(bodyId, 5, 1, 1, 201);
    AddCard(bodyId, 4, 1, 2, 202);
    AddCard(bodyId, 3, 1, 3, 203);
    InventoryMenuFrame* frame = OpenInventory();
    ASSERT_FALSE(frame->waitingForInventory);
    CategoryCardPanel* panel = frame->GetCurrentPanel();
    ASSERT_EQ(panel->GetTileCount(), 3);
    CardDetailsPanel* bar = frame->GetDetailsPanel();
    MenuManager* manager = MenuManager::GetInstance();

    auto sellTile = [&](int index) {
        panel->OnCardClicked(panel->GetTile(index));
        bar->OnSell();
        EXPECT_TRUE(manager->IsAlertOpen());
        MenuAlert::OnOkClicked(manager->GetAlert());
        return TakeStubRequests();
    };
    // Sort mode 1 (level descending within a quality): 201 (5), 202 (4), 203 (3).
    ASSERT_EQ(panel->GetTile(2)->GetCard()->itemId, 203);
    int price = 0;
    CardDetailsPanel::ComputeCosts(*panel->GetTile(2)->GetCard(), &price, nullptr, nullptr);
    std::vector<StubRequest> sent = sellTile(2);
    ASSERT_EQ(CountCommand(sent, 19), 1);
    for (const StubRequest& r : sent)
        if (r.command == 19)
        {
            EXPECT_EQ(r.Get("item_id"), "203");
            EXPECT_EQ(r.Get("price"), std::to_string(price));
            EXPECT_EQ(r.Get("owner_id"), "7");
        }
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 2);
    // The last tile sold: the previous one is shown, not highlighted until the refresh.
    ASSERT_NE(bar->GetCard(), nullptr);
    EXPECT_EQ(bar->GetCard()->itemId, 202);
    EXPECT_EQ(SelectedCardButton, nullptr);
    EXPECT_FALSE(bar->actionsEnabled);
    // The sale's answer asks for the inventory; the refreshed inventory prunes the sold tile and highlights the
    // remembered card again.
    frame->OnDeleteItems();
    EXPECT_EQ(CountCommand(TakeStubRequests(), 18), 1);
    frame->OnInventory();
    EXPECT_EQ(panel->GetTileCount(), 2);
    ASSERT_NE(SelectedCardButton, nullptr);
    EXPECT_EQ(SelectedCardButton->GetCard()->itemId, 202);
    EXPECT_TRUE(bar->actionsEnabled);

    // A tile in the middle: the next one is shown.
    sent = sellTile(0);
    EXPECT_EQ(CountCommand(sent, 19), 1);
    ASSERT_NE(bar->GetCard(), nullptr);
    EXPECT_EQ(bar->GetCard()->itemId, 202);
    frame->OnDeleteItems();
    TakeStubRequests();
    frame->OnInventory();
    ASSERT_EQ(panel->GetTileCount(), 1);

    // The only tile: the bar is cleared.
    sent = sellTile(0);
    EXPECT_EQ(CountCommand(sent, 19), 1);
    EXPECT_EQ(bar->GetCard(), nullptr);
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 0);

    // A card the server has not numbered (0 or -1) asks nothing and sends nothing.
    for (int itemId : {0, -1})
    {
        CardCfg loose;
        loose.SetCardId(bodyId);
        loose.itemId = itemId;
        bar->SetCard(&loose);
        bar->OnSell();
        EXPECT_FALSE(manager->IsAlertOpen()) << itemId;
        EXPECT_EQ(CountCommand(TakeStubRequests(), 19), 0) << itemId;
    }
    // Offline: the actions are hidden and a sale does nothing; trade tells why.
    GetServerCommand()->SetOfflineFlagOnly(true);
    CardCfg numbered;
    numbered.SetCardId(bodyId);
    numbered.itemId = 300;
    bar->SetOfflineMode(true);
    bar->SetCard(&numbered);
    EXPECT_FALSE(bar->sellButton->visible || bar->tradeButton->visible);
    bar->OnSell();
    EXPECT_FALSE(manager->IsAlertOpen());
    bar->OnTrade();
    EXPECT_EQ(manager->lastAlertId, CardDetailsPanel::kTextTradeOffline);
    EXPECT_TRUE(TakeStubRequests().empty());
    GetServerCommand()->SetOfflineFlagOnly(false);
}

// Several tiles of a page losing their cards at once are all pruned; the pages stay; the selection never
// names a deleted tile.
TEST_F(InventoryPagesTest, PruningRemovesEveryTileWhoseCardWentAndClearsTheSelection)
{
    const int bodyId = BodyId();
    for (int i = 0; i < 6; ++i)
        AddCard(bodyId, 1 + i, 1, 10 + i, 400 + i);
    CategoryCardPanel panel(CARD_BODY);
    panel.Rebuild();
    ASSERT_EQ(panel.GetTileCount(), 6);
    const int pages = panel.GetPageCount();
    CardButton* doomed = nullptr;
    for (int i = 0; i < panel.GetTileCount(); ++i)
        if (panel.GetTile(i)->GetCard()->itemId == 402)
            doomed = panel.GetTile(i);
    ASSERT_NE(doomed, nullptr);
    SelectedCardButton = doomed;
    Array<int> ids;
    for (int id : {401, 402, 404})
        ids.Add(id);
    KelvoInventory::Get().DeleteCardsByItemId(ids);
    panel.PruneMissingCards();
    EXPECT_EQ(panel.GetTileCount(), 3);
    EXPECT_EQ(panel.GetPageCount(), pages);
    EXPECT_EQ(SelectedCardButton, nullptr);
    for (int i = 0; i < panel.GetTileCount(); ++i)
    {
        const int id = panel.GetTile(i)->GetCard()->itemId;
        EXPECT_TRUE(id == 400 || id == 403 || id == 405) << id;
    }
    // Clearing the panel takes the selection with its tiles.
    SelectedCardButton = panel.GetTile(0);
    panel.Clear();
    EXPECT_EQ(SelectedCardButton, nullptr);
    EXPECT_EQ(panel.GetTileCount(), 0);
}

// Tabs and sort: the current tab does nothing, another rebuilds only its category; a sort change keeps the
// bar's card and highlights nothing.
TEST_F(InventoryPagesTest, TabsSwitchCategoriesAndASortChangeKeepsTheDetails)
{
    const int bodyId = BodyId();
    auto turrets = Definitions(CARD_TURRET);
    ASSERT_FALSE(turrets.empty());
    AddCard(bodyId, 2, 0, 1, 501);
    AddCard(bodyId, 7, 3, 2, 502);
    AddCard(turrets[0]->id, 1, 1, 3, 503);
    InventoryMenuFrame* frame = OpenInventory();
    ASSERT_EQ(frame->currentCategory, 0);
    CategoryCardPanel* bodies = frame->GetPanel(0);
    CategoryCardPanel* turretPanel = frame->GetPanel(1);
    ASSERT_EQ(bodies->GetTileCount(), 2);
    EXPECT_TRUE(bodies->visible);
    EXPECT_EQ(frame->categoryTabs[0]->normalFrame, InventoryMenuFrame::kTabSelectedFrame);
    CardButton* first = bodies->GetTile(0);
    // The current tab: nothing is rebuilt (the same tiles stay).
    frame->SelectCategory(frame->categoryTabs[0]);
    EXPECT_EQ(bodies->GetTile(0), first);
    // Another tab: only its panel is built and shown.
    frame->SelectCategory(frame->categoryTabs[1]);
    EXPECT_EQ(frame->currentCategory, 1);
    EXPECT_FALSE(bodies->visible);
    EXPECT_TRUE(turretPanel->visible);
    EXPECT_EQ(turretPanel->GetTileCount(), 1);
    EXPECT_EQ(frame->GetPanel(2)->GetTileCount(), 0);
    EXPECT_EQ(frame->categoryTabs[0]->normalFrame, InventoryMenuFrame::kTabNormalFrame);
    EXPECT_EQ(frame->categoryTabs[1]->normalFrame, InventoryMenuFrame::kTabSelectedFrame);
    ASSERT_NE(frame->GetDetailsPanel()->GetCard(), nullptr);
    EXPECT_EQ(frame->GetDetailsPanel()->GetCard()->itemId, 503);

    frame->SelectCategory(frame->categoryTabs[0]);
    ASSERT_NE(frame->GetDetailsPanel()->GetCard(), nullptr);
    const int shown = frame->GetDetailsPanel()->GetCard()->itemId;
    // Sort mode 0 (quality ascending) puts 501 first; mode 1 had 502 first.
    EXPECT_EQ(bodies->GetTile(0)->GetCard()->itemId, 502);
    frame->OnSortButton();
    EXPECT_TRUE(frame->sortMenu->visible);
    frame->OnSortChosen(0);
    EXPECT_FALSE(frame->sortMenu->visible);
    EXPECT_EQ(bodies->GetTile(0)->GetCard()->itemId, 501);
    EXPECT_EQ(frame->GetDetailsPanel()->GetCard()->itemId, shown);
    EXPECT_EQ(SelectedCardButton, nullptr);
    // The two menus never show together.
    frame->OnSortButton();
    frame->OnActionsButton();
    EXPECT_FALSE(frame->sortMenu->visible);
    EXPECT_TRUE(frame->actionsMenu->visible);
    frame->OnActionsButton();
    EXPECT_FALSE(frame->actionsMenu->visible);
}

// The bulk actions after their confirmation: quality 0 cards, cards below the profile's level (none without a
// profile record), the shown page (nothing sent for an empty category, the bar still cleared), duplicates (one
// of each group left); each deletes what it sends from the inventory.
TEST_F(InventoryPagesTest, BulkActionsDeleteWhatTheyNameAndAnEmptyListSendsNothing)
{
    const int bodyId = BodyId();
    auto turrets = Definitions(CARD_TURRET);
    ASSERT_FALSE(turrets.empty());
    const int turretId = turrets[0]->id;
    struct Setup
    {
        int cardId, level, quality, seed, itemId;
    };
    const std::vector<Setup> start = {
        {bodyId, 2, 0, 1, 601},   {bodyId, 2, 0, 2, 602},  {bodyId, 9, 2, 3, 603},
        {turretId, 1, 0, 4, 604}, {turretId, 5, 1, 5, 605}, {turretId, 5, 1, 6, 606}, {turretId, 5, 1, 7, 607},
    };
    const struct
    {
        int action;
        int category;
        bool profile;
        std::vector<int> sent;
    } cases[] = {
        {0, 0, false, {601, 602, 604}},
        {1, 0, false, {}},
        {1, 0, true, {601, 602, 604}}, // profile level 3
        {2, 1, false, {604, 605, 606, 607}},
        {2, 2, false, {}},
        {3, 0, false, {602, 606, 607}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("action " + std::to_string(c.action) + " category " + std::to_string(c.category));
        KelvoInventory::Get().DeleteAllCards();
        for (const Setup& s : start)
            AddCard(s.cardId, s.level, s.quality, s.seed, s.itemId);
        GetProfile()->ResetForTests();
        if (c.profile)
        {
            DbPlayerProfile* record = new DbPlayerProfile();
            record->level = 3;
            GetProfile()->OnPlayerProfile(0, reinterpret_cast<intptr_t>(record));
        }
        InventoryMenuFrame* frame = OpenInventory();
        frame->ShowCategory(c.category);
        frame->OnActionsButton();
        frame->OnActionChosen(c.action);
        MenuManager* manager = MenuManager::GetInstance();
        ASSERT_TRUE(manager->IsAlertOpen());
        EXPECT_EQ(std::u16string(manager->GetAlert()->message->GetText()),
                  std::u16string(MenuManager::TextOfId(InventoryMenuFrame::ConfirmTextOfAction(c.action))));
        MenuAlert::OnOkClicked(manager->GetAlert());
        const std::vector<StubRequest> sent = TakeStubRequests();
        std::vector<int> ids;
        for (const StubRequest& r : sent)
            if (r.command == 70)
                for (int i = 0; i < std::stoi(r.Get("count")); ++i)
                    ids.push_back(std::stoi(r.Get("id" + std::to_string(i))));
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.sent);
        EXPECT_EQ(CountCommand(sent, 70), c.sent.empty() ? 0 : 1);
        EXPECT_EQ(KelvoInventory::Get().GetCardCount(), int(start.size() - c.sent.size()));
        EXPECT_EQ(frame->GetDetailsPanel()->GetCard(), nullptr);
        EXPECT_TRUE(frame->refreshPending);
        EXPECT_EQ(frame->focusedItem, frame->actionsButton);
        MenuManager::GetInstance()->ClearStack(true);
        frame->ReleaseInstance();
    }
}

// Entering waits for the download's answer (the indicator is drawn meanwhile); an empty inventory goes back
// with 1754, or with 1511 when the client reported an error; offline the bulk actions do nothing.
TEST_F(InventoryPagesTest, TheFrameWaitsForTheDownloadAndLeavesAnEmptyInventoryWithItsAlert)
{
    const int bodyId = BodyId();
    MenuManager* manager = MenuManager::GetInstance();
    ProbeFrame previous("Previous", nullptr);
    // While the request has no answer the frame keeps waiting.
    AddCard(bodyId, 2, 1, 1, 701);
    manager->ShowFrame(&previous, false);
    InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
    manager->ShowFrame(frame, true);
    std::vector<StubRequest> held = TakeStubRequestsUndelivered();
    EXPECT_EQ(CountCommand(held, 18), 1) << "the inventory download";
    EXPECT_TRUE(frame->waitingForInventory);
    Steps(0.2f);
    EXPECT_TRUE(frame->waitingForInventory) << "the answer is not delivered yet";
    EXPECT_EQ(frame->GetCurrentPanel()->GetTileCount(), 0);
    TakeStubRequests(); // the (failed) answer is delivered: the wait ends with the cards the game holds
    Steps(0.2f);
    EXPECT_FALSE(frame->waitingForInventory);
    EXPECT_EQ(frame->GetCurrentPanel()->GetTileCount(), 1);

    // No cards at all: back with 1754; after a reported error with 1511.
    const struct
    {
        bool error;
        int alert;
    } cases[] = {{false, InventoryMenuFrame::kTextEmpty}, {true, InventoryMenuFrame::kTextDownloadFailed}};
    for (const auto& c : cases)
    {
        KelvoInventory::Get().DeleteAllCards();
        manager->ClearStack(true);
        manager->ShowFrame(&previous, false);
        manager->ShowFrame(frame, true);
        TakeStubRequests();
        if (c.error)
            GetServerCommand()->ReportError(5, "get_inventory");
        Steps(0.3f);
        EXPECT_EQ(manager->GetCurrentFrame(), &previous) << c.alert;
        EXPECT_EQ(manager->lastAlertId, c.alert);
        manager->DeleteAlert();
    }
    manager->ClearStack(true);

    // Offline: bulk actions send and delete nothing; the focus still moves to their button.
    AddCard(bodyId, 2, 0, 1, 702);
    GetServerCommand()->SetOfflineFlagOnly(true);
    frame = OpenInventory();
    frame->pendingAction = 0;
    frame->OnActionConfirmed();
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 1);
    EXPECT_TRUE(TakeStubRequests().empty());
    EXPECT_EQ(frame->focusedItem, frame->actionsButton);
    GetServerCommand()->SetOfflineFlagOnly(false);
}

// The client's sale request: DEL_ITEM with the id, the owner and the price (kept as the pending price); ids the
// server never gives and empty delete lists send nothing.
TEST_F(InventoryPagesTest, TheSaleRequestCarriesItsPriceAndRefusesUnnumberedCards)
{
    EXPECT_EQ(InventoryRequests::RequestDeleteItem(0, 50), -1);
    EXPECT_EQ(InventoryRequests::RequestDeleteItem(-1, 50), -1);
    EXPECT_EQ(InventoryRequests::RequestDeleteItems(nullptr, 0), -1);
    EXPECT_TRUE(TakeStubRequests().empty());
    EXPECT_NE(InventoryRequests::RequestDeleteItem(812, 77), -1);
    EXPECT_EQ(GetServerCommand()->m_pendingPrice, 77);
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 19);
    EXPECT_EQ(sent[0].Get("item_id"), "812");
    EXPECT_EQ(sent[0].Get("price"), "77");
    EXPECT_EQ(sent[0].Get("owner_id"), "7");
}
} // namespace

namespace
{
// The trade offer frame: the rows by the offered card's type, the part word and the optional statistic (a second
// press clears it, another replaces it), posting enabled and focused once a part is chosen; after posting the
// offer is sent with its words, the card is gone, every trade button ignores releases and the inventory comes
// back on its category.
TEST_F(InventoryPagesTest, TheTradeFrameOffersRowsByCardTypeAndPostsTheChosenWords)
{
    auto secondaries = Definitions(CARD_SECWPN);
    auto turrets = Definitions(CARD_TURRET);
    ASSERT_FALSE(secondaries.empty());
    ASSERT_FALSE(turrets.empty());
    AddCard(turrets[0]->id, 3, 1, 1, 901);
    AddCard(turrets[0]->id, 2, 1, 2, 902);
    AddCard(secondaries[0]->id, 3, 1, 3, 903);
    MenuManager* manager = MenuManager::GetInstance();
    InventoryMenuFrame* inventory = OpenInventory();
    TradeMenuFrame* trade = TradeMenuFrame::GetInstance();
    auto inFrame = [&](TradeButton* b) { return b->parent == trade && b->visible; };

    // A secondary weapon: the nine accessory buttons, no statistic row; the third is "antenna".
    inventory->ShowCategory(5);
    ASSERT_EQ(inventory->GetCurrentPanel()->GetTileCount(), 1);
    inventory->GetDetailsPanel()->OnTrade();
    ASSERT_EQ(manager->GetCurrentFrame(), trade);
    EXPECT_FALSE(inventory->GetDetailsPanel()->actionsEnabled);
    int shown = 0;
    for (int i = 0; i < trade->partButtons.Length(); ++i)
        shown += inFrame(trade->partButtons[i]);
    EXPECT_EQ(shown, 9);
    for (int i = 0; i < trade->accessoryStart; ++i)
        EXPECT_FALSE(inFrame(trade->partButtons[i])) << i;
    for (TradeButton* b : trade->statButtons)
        EXPECT_FALSE(inFrame(b));
    EXPECT_FALSE(trade->statLabel->visible);
    EXPECT_FALSE(trade->postButton->enabled);
    trade->partButtons[trade->accessoryStart + 2]->OnPointerUp(0, 0);
    ASSERT_NE(trade->wantedPart, nullptr);
    EXPECT_STREQ(trade->wantedPart, "antenna");
    EXPECT_TRUE(trade->partButtons[trade->accessoryStart + 2]->selected);
    EXPECT_EQ(trade->InfoText(), "antenna") << "no statistic: the part word alone";
    trade->Back();
    ASSERT_EQ(manager->GetCurrentFrame(), inventory);
    EXPECT_EQ(trade->wantedPart, nullptr) << "leaving resets the choice";
    TakeStubRequests();
    Steps(0.2f);
    EXPECT_EQ(inventory->currentCategory, 5) << "back on the category it showed";

    // A turret: the five part buttons and the statistic row.
    inventory->ShowCategory(1);
    inventory->GetCurrentPanel()->OnCardClicked(inventory->GetCurrentPanel()->GetTile(0));
    const int offeredId = inventory->GetDetailsPanel()->GetCard()->itemId;
    inventory->GetDetailsPanel()->OnTrade();
    ASSERT_EQ(manager->GetCurrentFrame(), trade);
    shown = 0;
    for (int i = 0; i < trade->partButtons.Length(); ++i)
        shown += inFrame(trade->partButtons[i]);
    EXPECT_EQ(shown, 5);
    for (TradeButton* b : trade->statButtons)
        EXPECT_TRUE(inFrame(b));
    TradeButton* arm = trade->statButtons[0];
    TradeButton* spd = trade->statButtons[1];
    TradeButton* dmg = trade->statButtons[2];
    dmg->OnPointerUp(0, 0);
    dmg->OnPointerUp(0, 0);
    EXPECT_EQ(trade->wantedStat, nullptr);
    EXPECT_FALSE(dmg->selected);
    arm->OnPointerUp(0, 0);
    spd->OnPointerUp(0, 0);
    ASSERT_NE(trade->wantedStat, nullptr);
    EXPECT_STREQ(trade->wantedStat, "SPD");
    EXPECT_FALSE(arm->selected);
    EXPECT_TRUE(spd->selected);
    // Posting waits for a part; the first frame after the choice focuses it.
    trade->OnPost();
    EXPECT_TRUE(TakeStubRequests().empty());
    trade->partButtons[0]->OnPointerUp(0, 0);
    EXPECT_STREQ(trade->wantedPart, "body");
    manager->Update();
    EXPECT_TRUE(trade->postButton->enabled);
    EXPECT_EQ(trade->focusedItem, trade->postButton);
    trade->OnPost();
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(CountCommand(sent, 46), 1);
    for (const StubRequest& r : sent)
        if (r.command == 46)
        {
            EXPECT_EQ(r.Get("info"), "body SPD");
            EXPECT_EQ(r.Get("id"), std::to_string(offeredId));
        }
    bool stillOwned = false;
    for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
        stillOwned |= KelvoInventory::Get().GetCard(i)->itemId == offeredId;
    EXPECT_FALSE(stillOwned);
    for (TradeButton* b : TradeButton::GetAll())
        EXPECT_FALSE(b->OnPointerUp(0, 0)) << "locked until the frame is entered again";
    EXPECT_EQ(manager->GetCurrentFrame(), inventory);
    Steps(0.2f);
    EXPECT_EQ(inventory->currentCategory, 1);
    EXPECT_EQ(inventory->GetCurrentPanel()->GetTileCount(), 1);

    // The buttons leave the global list with the frame.
    MenuManager::GetInstance()->ClearStack(true);
    trade->ReleaseInstance();
    EXPECT_TRUE(TradeButton::GetAll().IsEmpty());
}
} // namespace

namespace
{
// A window resize builds every frame again: the inventory comes back on the category and card it showed, the
// trade frame with the card it offered.
TEST_F(InventoryPagesTest, AfterAResizeTheSameCategoryCardAndOfferedCardComeBack)
{
    auto turrets = Definitions(CARD_TURRET);
    ASSERT_FALSE(turrets.empty());
    AddCard(BodyId(), 2, 1, 1, 951);
    AddCard(turrets[0]->id, 5, 1, 2, 952);
    AddCard(turrets[0]->id, 3, 1, 3, 953);
    InventoryMenuFrame* frame = OpenInventory();
    frame->ShowCategory(1);
    CategoryCardPanel* panel = frame->GetCurrentPanel();
    ASSERT_EQ(panel->GetTileCount(), 2);
    panel->OnCardClicked(panel->GetTile(1));
    const int picked = panel->GetTile(1)->GetCard()->itemId;
    frame->GetDetailsPanel()->OnTrade();
    ASSERT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), TradeMenuFrame::GetInstance());

    InventoryMenuFrame::CarryOverForResize();
    MenuManager::GetInstance()->ClearStack(true);
    DestroyAllMenuFrames();
    ASSERT_EQ(InventoryMenuFrame::GetInstanceIfAny(), nullptr);
    InventoryMenuFrame::RestoreAfterResize(TradeMenuFrame::kFrameType);
    ASSERT_NE(TradeMenuFrame::GetInstance()->GetOfferedCard(), nullptr);
    EXPECT_EQ(TradeMenuFrame::GetInstance()->GetOfferedCard()->itemId, picked);
    frame = OpenInventory();
    EXPECT_EQ(frame->currentCategory, 1);
    ASSERT_NE(frame->GetDetailsPanel()->GetCard(), nullptr);
    EXPECT_EQ(frame->GetDetailsPanel()->GetCard()->itemId, picked);
    ASSERT_NE(SelectedCardButton, nullptr);
    EXPECT_EQ(SelectedCardButton->GetCard()->itemId, picked);
}
} // namespace

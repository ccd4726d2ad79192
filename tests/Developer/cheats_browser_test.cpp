// The developer card browser over the generated pak's cards: the page layout as a table (a panel narrower
// or lower than a card has no pages), the orders of the sort buttons, a category with no card data, the
// current category selected again without a rebuild, a picked card in the details, and the add button
// offline (the inventory grows and its cache is written) and online (one item sent).
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CheatsMenuFrame.h"
#include "Menus/OfflineMenus.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "support/ServerStub.h"

#include <filesystem>
#include <string>

namespace
{
// A missing button reads as an empty caption, so the comparison fails instead of the test
// crashing.
std::u16string Caption(const SpriteButton* b) { return b ? std::u16string(b->caption) : u""; }

// Gives each test the generated card data, an empty inventory and offline menus. These live in
// global managers, so TearDown has to undo what SetUp loads, or the next test would start with
// leftover cards and requests.
class CheatsBrowserTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The pak has to be in place before the strings, components and cards are loaded below.
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::Get().DeleteAllCards();
        // Offline is the starting state; a test that needs the server signs in itself.
        StartMenusOffline();
    }
    void TearDown() override
    {
        // Waits for the worker first, since it could otherwise still be busy while the state below
        // is reset. Taking the stub's requests then discards those that a test left unread.
        GetServerCommand()->WaitForWorker();
        TakeStubRequests();
        MenuTest::TearDown();
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Destroy();
        GetProfile()->ResetForTests();
        GetServerCommand()->ResetForTests();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
    }
    // Counts straight from the card data, so the panel's own count is compared with a figure that
    // it did not produce.
    static int CardsOfType(int type)
    {
        int n = 0;
        CardDataMgr& mgr = CardDataMgr::GetInstance();
        for (int i = 0; i < mgr.GetCount(); ++i)
            n += mgr.At(i)->type == type;
        return n;
    }
};
} // namespace

TEST(CheatsPageLayout, ColumnsRowsAndPages)
{
    // The first five numbers go in and the last four are expected back. In the first row 400 / 180
    // gives 2 rows, so a page holds 8 x 2 = 16 cards and 20 cards need 2 pages. In the third, a
    // page holds 1 x 2 cards and 5 cards need 3.
    struct Case
    {
        int width, height, tileW, tileH, cards;
        int columns, rows, spacing, pages;
    };
    // Cells are 1.2 x the tile: 120 x 180 here.
    const Case cases[] = {
        {960, 400, 100, 150, 20, 8, 2, 0, 2},    // 960 = 8 x 120: spacing 0
        {1000, 400, 100, 150, 16, 8, 2, 4, 1},   // 40 spare over 9 gaps: 4
        {130, 400, 100, 150, 5, 1, 2, 0, 3},     // one column: no spacing
        {100, 400, 100, 150, 5, 0, 2, 0, 0},     // narrower than a card: no pages
        {960, 100, 100, 150, 5, 8, 0, 0, 0},     // lower than a card: no pages
        {960, 400, 100, 150, 0, 8, 2, 0, 0},     // no cards
        {960, 400, 0, 0, 5, 0, 0, 0, 0},         // no tile art
    };
    for (const Case& c : cases)
    {
        // Spare width is shared in whole pixels: 1000 - 960 leaves 40, and 40 / 9 is cut to 4. A
        // single column gets no spacing, although 10 pixels are spare at width 130.
        const CheatsPageLayout layout = ComputeCheatsPageLayout(c.width, c.height, c.tileW, c.tileH, c.cards);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.cards);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.spacing, c.spacing);
        EXPECT_EQ(layout.pages, c.pages);
    }
}

TEST(CheatsPageLayout, TheSortButtonsOrders)
{
    auto card = [](int quality, int level) {
        CardCfg c;
        c.quality = quality;
        c.level = level;
        return c;
    };
    // a and b share a quality, so only the level can separate them. c has the higher quality but
    // the lowest level, so sorting by quality and sorting by level place it at opposite ends.
    const CardCfg a = card(1, 5), b = card(1, 7), c = card(2, 3);
    struct Case
    {
        // ab means "a goes before b", and so on. aa must be false in every order, because a sort
        // needs a strict comparison in which no card precedes itself.
        int order;
        bool ab, ac, ca, aa;
    };
    const Case cases[] = {
        {0, true, true, false, false},  // quality up, then level up
        {1, false, false, true, false}, // quality down, then level down
        {2, true, false, true, false},  // level up, then quality up
        {3, false, true, false, false}, // level down, then quality down
    };
    for (const Case& k : cases)
    {
        // For order 1, a and b tie on quality and the higher level goes first: 7 beats 5, so a is
        // not before b.
        EXPECT_EQ(CheatsCardBefore(k.order, a, b), k.ab) << k.order;
        EXPECT_EQ(CheatsCardBefore(k.order, a, c), k.ac) << k.order;
        EXPECT_EQ(CheatsCardBefore(k.order, c, a), k.ca) << k.order;
        EXPECT_EQ(CheatsCardBefore(k.order, a, a), k.aa) << k.order;
    }
}

TEST_F(CheatsBrowserTest, EnteringShowsCategoryZeroAndReselectingDoesNotRebuild)
{
    CheatsMenuFrame* frame = CheatsMenuFrame::GetInstance();
    frame->OnEnter();
    ASSERT_EQ(frame->selectedCategory, 0);
    CheatsCategoryCardPanel* bodies = frame->GetPanel(0);
    ASSERT_NE(bodies, nullptr);
    EXPECT_TRUE(bodies->visible);
    // fillCount goes up with each fill of the panel, which lets the steps below tell a rebuild
    // from a plain reselect.
    EXPECT_EQ(bodies->fillCount, 1);
    const int expected = CardsOfType(CARD_BODY);
    ASSERT_GT(expected, 0) << "the sample data has bodies";
    EXPECT_EQ(bodies->GetCardCount(), expected);
    EXPECT_EQ(bodies->GetTileCount(), expected);
    // The text is plain ASCII, so copying it character by character into a UTF-16 string is enough
    // for the comparison.
    const std::string total = std::to_string(expected) + " total";
    EXPECT_EQ(Caption(bodies->totalButton), std::u16string(total.begin(), total.end()));
    // All bodies land in the last of the five quality counters, which leaves the first at "0
    // common".
    EXPECT_EQ(bodies->qualityCounts[4], expected) << "every card is shown at quality 4";
    EXPECT_EQ(Caption(bodies->qualityButtons[0]), u"0 common");
    for (int i = 0; i < bodies->GetCardCount(); ++i)
        EXPECT_EQ(bodies->GetCard(i)->quality, 4);
    ASSERT_NE(frame->highlight, nullptr);
    EXPECT_TRUE(frame->highlight->visible);

    frame->SelectCategory(0);
    EXPECT_EQ(bodies->fillCount, 1) << "the shown category is not filled again";
    frame->SelectCategory(1);
    EXPECT_FALSE(bodies->visible);
    EXPECT_TRUE(frame->GetPanel(1)->visible);
    // Category 1 is showing at this point, so falling back to 0 is a real change and fills the
    // bodies a second time.
    frame->SelectCategory(42);
    EXPECT_EQ(frame->selectedCategory, 0) << "an index outside 0..7 counts as 0";
    EXPECT_EQ(bodies->fillCount, 2);
}

TEST_F(CheatsBrowserTest, ACategoryWithoutCardDataCountsZerosAndHasNoPages)
{
    // The sample data fills every category of the browser's buttons: a panel of a type with no card data.
    constexpr int kNoSuchType = 99;
    // Guards the premise: if the data ever gained cards of this type, the zeros below would prove
    // nothing.
    ASSERT_EQ(CardsOfType(kNoSuchType), 0);
    CheatsCategoryCardPanel panel(kNoSuchType, 960, 400);
    panel.Fill();
    EXPECT_EQ(panel.GetCardCount(), 0);
    EXPECT_EQ(panel.GetTileCount(), 0);
    EXPECT_EQ(panel.layout.pages, 0);
    EXPECT_EQ(Caption(panel.totalButton), u"0 total");
    // Indexed by quality, 0 to 4, in the same order as the buttons.
    const char16_t* names[] = {u"0 common", u"0 uncommon", u"0 rare", u"0 epic", u"0 legendary"};
    for (int q = 0; q < CheatsCategoryCardPanel::kQualityCount; ++q)
        EXPECT_EQ(Caption(panel.qualityButtons[q]), names[q]);
    // A panel narrower than a card lists the cards but lays out no page.
    CheatsCategoryCardPanel narrow(CARD_BODY, 20, 400);
    // Width 20 leaves room for no column, so the cards are still counted but no tiles are made.
    narrow.Fill();
    EXPECT_GT(narrow.GetCardCount(), 0);
    EXPECT_EQ(narrow.layout.pages, 0);
    EXPECT_EQ(narrow.GetTileCount(), 0);
}

TEST_F(CheatsBrowserTest, APickedCardIsShownAndAddedOfflineToTheSavedInventory)
{
    CheatsMenuFrame* frame = CheatsMenuFrame::GetInstance();
    frame->OnEnter();
    CheatsCategoryCardPanel* bodies = frame->GetPanel(0);
    ASSERT_GT(bodies->GetTileCount(), 0);
    // Has to run before any tile is picked, as the details panel keeps the card it shows.
    EXPECT_FALSE(frame->details->AddShownCard()) << "no card shown: nothing to add";
    CardButton* tile = bodies->GetTile(0);
    // Calls the tile's handler with the tile itself as sender, which takes the same route as a
    // click.
    tile->onClickSender(tile->userData, tile);
    const CardCfg* shown = frame->details->GetCard();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->cardId, bodies->GetCard(0)->cardId);
    // Any text other than this one shows that the pick replaced the label's title.
    EXPECT_NE(std::u16string(frame->details->titleLabel->GetText()), u"TITLE!");

    // The cache must be enabled for the add to write it, and an older file is removed so that its
    // existence later proves a new write.
    KelvoInventory::SetDiskCacheDisabled(false);
    const std::filesystem::path cache = folders.user.Path() / INVENTORY_CACHE_NAME;
    std::filesystem::remove(cache);
    const int before = KelvoInventory::Get().GetCardCount();
    ASSERT_TRUE(GetServerCommand()->IsOffline());
    frame->details->addButton->onClick(frame->details->addButton->userData);
    ASSERT_EQ(KelvoInventory::Get().GetCardCount(), before + 1);
    // The new card goes at the end, so the old count is its index.
    const CardCfg* added = KelvoInventory::Get().GetCard(before);
    EXPECT_EQ(added->cardId, shown->cardId);
    EXPECT_EQ(added->quality, 4);
    EXPECT_TRUE(std::filesystem::exists(cache)) << "the inventory was saved to its cache";
    EXPECT_TRUE(TakeStubRequests().empty()) << "nothing is sent offline";
}

TEST_F(CheatsBrowserTest, OnlineTheAddButtonSendsOneItem)
{
    // Replaces the offline state from SetUp, so that the add goes to the stub server.
    StartMenusSignedIn(7);
    CheatsMenuFrame* frame = CheatsMenuFrame::GetInstance();
    frame->OnEnter();
    CardButton* tile = frame->GetPanel(0)->GetTile(0);
    ASSERT_NE(tile, nullptr);
    frame->ShowCard(tile);
    // Taken before the add, because the inventory must have the same size afterwards.
    const int before = KelvoInventory::Get().GetCardCount();
    EXPECT_TRUE(frame->details->AddShownCard());
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Get("count"), "1");
    // The fields of the first item end in 0: ci0 carries the card's id and cq0 its quality.
    EXPECT_EQ(sent[0].Get("ci0"), std::to_string(tile->GetCard()->cardId));
    EXPECT_EQ(sent[0].Get("cq0"), "4");
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), before) << "the server's answer adds it, not the frame";
}

TEST_F(CheatsBrowserTest, TheSortPanelOpensChoosesAndClosesOnAReleaseElsewhere)
{
    CheatsMenuFrame* frame = CheatsMenuFrame::GetInstance();
    frame->OnEnter();
    CheatsCategoryCardPanel* bodies = frame->GetPanel(0);
    frame->sortButton->onClick(frame->sortButton->userData);
    EXPECT_TRUE(frame->sortPanel->visible);
    // Releases near the left edge on the frame's bottom row, a point that counts as outside the
    // open panel.
    frame->OnPointerUp(1, frame->height - 1);
    EXPECT_FALSE(frame->sortPanel->visible) << "a release elsewhere closes it";
    frame->OpenSortPanel();
    frame->OnPointerCancel();
    EXPECT_FALSE(frame->sortPanel->visible) << "so does a cancelled pointer";
    // Opened again because the cancelled pointer has just closed it; ChooseSort must close it by
    // itself.
    frame->OpenSortPanel();
    frame->ChooseSort(3);
    EXPECT_FALSE(frame->sortPanel->visible);
    EXPECT_EQ(bodies->sortOrder, 3);
    // One fill comes from entering and one from the choice, so opening and closing the sort panel
    // causes none.
    EXPECT_EQ(bodies->fillCount, 2) << "the shown panel is filled again in the new order";
}

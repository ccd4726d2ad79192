// The card-pack table and the received-cards display under Xvfb, with the generated cards and the stand-in
// transport, online: quick taps end the animations, picks are granted once and further cards are bought as
// extra draws at rising prices, a "CHEST" pack turns over by itself once, a draw without cards leaves the
// frame, the back key stays, a draw that never comes ends the wait; the display lays out its cards, walks
// through builds one at a time, turns the tank by dragging and skips its first draws. Time is frame time.
#include "Menus/CardScreenKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/CustomControls/CardTileView.h"
#include "Menus/OfflineMenus.h"
#include "Menus/PlainMenuFrame.h"
#include "Menus/SampleBuildText.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "support/ServerStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Records the add-cards requests: the number of cards and the extra draw of each.
struct Grant
{
    int cards;
    int extraDraw;
};

class CardPackTest : public CardScreenTest
{
  protected:
    void SetUp() override
    {
        CardScreenTest::SetUp();
        if (IsSkipped())
            return;
        GetSettings().SetDefaults();
        KelvoInventory::SetDiskCacheDisabled(true);
        StartMenusSignedIn(7);
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && cardIds.size() < 6; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob > 0.0f)
                cardIds.push_back(data->id);
        ASSERT_GE(cardIds.size(), 3u) << "the sample cards";
        manager = MenuManager::GetInstance();
        savedScreen = GetCurrentScreen();
        SetCurrentScreen(MenuScreen::GetInstance());
        FrameTime = kMenuStep;
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            GetServerCommand()->WaitForWorker();
            TakeStubRequestsUndelivered();
            manager->DeleteAlert();
            manager->CloseOverlayFrame();
            manager->ClearStack(true);
            SetCurrentScreen(savedScreen);
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
            GetProfile()->ResetForTests();
            GetServerCommand()->ResetForTests();
            GetSettings().SetDefaults();
        }
        CardScreenTest::TearDown();
    }

    // The pack shown as an overlay (its draw asked for and not answered) or as the current frame.
    GambleMenuFrame* Enter(bool overlay)
    {
        GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
        pack->overlay = overlay;
        pack->requestedGambleId = 4;
        if (overlay)
        {
            manager->QueueOverlayFrame(pack);
            manager->Update();
            EXPECT_EQ(manager->GetOverlayFrame(), pack);
        }
        else
        {
            manager->ShowFrame(pack, true);
            EXPECT_EQ(manager->GetCurrentFrame(), pack);
        }
        TakeStubRequestsUndelivered();
        return pack;
    }
    // The server's draw in the client's cache, then its notice.
    void Deal(GambleMenuFrame* pack, int count, int select, const char* type, int firstPrice = 10)
    {
        ServerCommand& server = *GetServerCommand();
        {
            CriticalSectionLock lock(server.GetDataLock());
            server.ClearGamble();
            for (int i = 0; i < count; ++i)
            {
                auto* item = new DbItem();
                item->cardId = cardIds[size_t(i) % cardIds.size()];
                item->quality = 1;
                server.GetGambleItems().Add(item);
            }
            server.SetGamble(select, 77);
            delete[] server.m_gambleType;
            server.m_gambleType = new char[strlen(type) + 1];
            strcpy(server.m_gambleType, type);
            for (int i = 0; i < 5; ++i)
                server.SetGamblePrice(i, firstPrice * (1 << i));
        }
        pack->OnGamble(1, 0, select, 77);
    }
    // Frames until the shuffle has ended, then two more so the table is laid out where the cards landed.
    static int Shuffle(GambleMenuFrame* pack, int limit = 400)
    {
        int frames = 0;
        while (!pack->shuffleDone && frames < limit)
            pack->Update(), ++frames;
        pack->Update();
        pack->Update();
        return frames;
    }
    static std::vector<Grant> Grants()
    {
        std::vector<Grant> out;
        for (const StubRequest& r : TakeStubRequestsUndelivered())
            if (!r.Get("extraDraw").empty())
                out.push_back({std::stoi(r.Get("count")), std::stoi(r.Get("extraDraw"))});
        return out;
    }
    void GiveMoney(int amount)
    {
        auto* record = new DbPlayerProfile();
        record->currencyA = amount;
        GetProfile()->OnPlayerProfile(0, reinterpret_cast<intptr_t>(record));
        GetSettings().statistics.techPoints = amount;
    }

    std::vector<int> cardIds;
    MenuManager* manager = nullptr;
    IGameScreen* savedScreen = nullptr;
};
} // namespace

// Presses on the table that hit no card, each within half a second of the previous: the fourth turns fast mode
// on and the intro, gathering and shuffle are over within a few frames; three, or a pause between, do not.
TEST_F(CardPackTest, FourQuickTapsOnTheTableFinishTheAnimationsAtOnce)
{
    if (IsSkipped())
        return;
    struct Case
    {
        std::vector<float> gaps; // seconds before each tap after the first
        bool fast;
    };
    const Case cases[] = {{{0.1f, 0.1f, 0.1f}, true},
                          {{0.4f, 0.4f, 0.4f}, true},
                          {{0.1f, 0.1f}, false},
                          {{0.1f, 0.6f, 0.1f}, false},
                          {{0.1f, 0.6f, 0.1f, 0.1f, 0.1f}, true}};
    for (const Case& c : cases)
    {
        GambleMenuFrame* pack = Enter(true);
        Deal(pack, 5, 1, "STANDARD");
        ASSERT_TRUE(pack->dealt);
        // The first tap comes a while after the deal (a tap within half a second of it would count as quick).
        int used = 18;
        for (int i = 0; i < used; ++i)
            pack->Update();
        // A corner of the screen holds no card.
        pack->OnPointerDown(1, ScreenHeight - 2);
        for (float gap : c.gaps)
        {
            for (int i = 0; i < int(std::lround(gap / kMenuStep)); ++i)
                pack->Update(), ++used;
            pack->OnPointerDown(1, ScreenHeight - 2);
        }
        EXPECT_EQ(bool(pack->fastMode), c.fast) << c.gaps.size() << " gaps";
        const int frames = Shuffle(pack);
        if (c.fast)
            EXPECT_LE(frames, 12) << "only the pause between gathering and shuffling is left";
        else
            EXPECT_GE(used + frames, int(3.7f / kMenuStep)) << "the three-second intro, the gathering and the shuffle";
        manager->CloseOverlayFrame();
    }
}

// "sel" 1 with five cards: one tap grants one card (one request, extra draw 0); each of the four others is then
// bought in turn after a confirmation showing its price, at prices 0 to 3, paid from the server's currency and
// the saved money, and granted with its extra draw's number. The cards show their price until bought.
TEST_F(CardPackTest, OnePickIsGrantedAndTheOtherFourAreBoughtAtRisingPrices)
{
    if (IsSkipped())
        return;
    GiveMoney(1000);
    GambleMenuFrame* pack = Enter(true);
    Deal(pack, 5, 1, "STANDARD", 10); // prices 10, 20, 40, 80, 160
    Shuffle(pack);
    ASSERT_EQ(int(pack->slotOrder.size()), 5);
    EXPECT_EQ(pack->focusedItem, pack->cardButtons[pack->slotOrder[0]]) << "the first place has the focus";
    CardButton* first = pack->cardButtons[pack->slotOrder[2]];
    first->Click();
    EXPECT_TRUE(first->revealed);
    EXPECT_EQ(pack->grants, 1);
    std::vector<Grant> grants = Grants();
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].cards, 1);
    EXPECT_EQ(grants[0].extraDraw, 0);
    EXPECT_TRUE(pack->actionButton->visible);
    EXPECT_EQ(pack->focusedItem, pack->actionButton);
    EXPECT_EQ(pack->extraDraw, 0);
    int money = 1000;
    int bought = 0;
    for (CardButton* card : pack->cardButtons)
    {
        if (card == first)
            continue;
        const int price = 10 << bought;
        EXPECT_EQ(pack->ExtraDrawPrice(), price);
        EXPECT_FALSE(card->revealed);
        card->Click();
        EXPECT_FALSE(card->revealed) << "nothing is bought before it is confirmed";
        ASSERT_TRUE(manager->IsAlertOpen());
        MenuAlert* alert = manager->GetAlert();
        ASSERT_NE(alert->onOk, nullptr);
        // The confirmation names the price.
        ASSERT_NE(alert->message, nullptr);
        const std::u16string shown = alert->message->GetText() ? alert->message->GetText() : u"";
        const std::string digits = std::to_string(price);
        EXPECT_NE(shown.find(std::u16string(digits.begin(), digits.end())), std::u16string::npos);
        alert->onOk(alert->context);
        manager->DeleteAlert();
        money -= price;
        ++bought;
        EXPECT_TRUE(card->revealed);
        EXPECT_FALSE(card->enabled);
        EXPECT_EQ(GetProfile()->GetPlayerProfile()->currencyA, money);
        EXPECT_EQ(GetSettings().statistics.techPoints, money);
        EXPECT_EQ(pack->extraDraw, bought);
        grants = Grants();
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(grants[0].extraDraw, bought);
    }
    EXPECT_EQ(bought, 4);
    EXPECT_TRUE(pack->picked.IsEmpty()) << "every record went to a request";
    pack->Close();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
}

// Not enough currency for an extra draw: the alert, nothing paid or granted, the card stays to be bought.
TEST_F(CardPackTest, AnExtraDrawBeyondTheMoneyIsRefused)
{
    if (IsSkipped())
        return;
    GiveMoney(15);
    GambleMenuFrame* pack = Enter(true);
    Deal(pack, 3, 1, "STANDARD", 20);
    Shuffle(pack);
    pack->cardButtons[0]->Click();
    Grants();
    pack->cardButtons[1]->Click();
    ASSERT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(manager->GetAlert()->onOk, nullptr) << "an alert, not a confirmation";
    manager->DeleteAlert();
    pack->BuyExtraDraw();
    EXPECT_TRUE(manager->IsAlertOpen());
    manager->DeleteAlert();
    EXPECT_FALSE(pack->cardButtons[1]->revealed);
    EXPECT_TRUE(pack->cardButtons[1]->enabled);
    EXPECT_EQ(GetProfile()->GetPlayerProfile()->currencyA, 15);
    EXPECT_TRUE(Grants().empty());
}

// What follows the grant: a first price below -1000 offers no extra draw; a draw allowing more picks than it
// has cards allows them all (and its last pick grants); a "CHEST" pack, of any letter case, turns every card
// over by itself in the first frame, grants them in one request, once, and offers no extra draw.
TEST_F(CardPackTest, TheGrantAndWhatFollowsIt)
{
    if (IsSkipped())
        return;
    struct Case
    {
        int cards, select;
        const char* type;
        int firstPrice;
        int picks;
        int extraDraw; // after the grant
    };
    const Case cases[] = {{3, 1, "STANDARD", -1001, 1, -1},
                          {3, 1, "STANDARD", -1000, 1, 0},
                          {2, 5, "STANDARD", 10, 2, -1},
                          {4, 1, "CHEST", 10, 4, -1},
                          {3, 2, "chest", 10, 3, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.cards) + " cards");
        GambleMenuFrame* pack = Enter(true);
        Deal(pack, c.cards, c.select, c.type, c.firstPrice);
        EXPECT_EQ(pack->picksAllowed, c.picks);
        const bool chest = strcasecmp(c.type, "CHEST") == 0;
        EXPECT_EQ(bool(pack->chestMode), chest);
        if (chest)
        {
            for (int i = 0; i < 5; ++i)
                pack->Update();
            EXPECT_FALSE(pack->gatherStarted) << "a chest is not shuffled";
            EXPECT_TRUE(pack->finished);
        }
        else
        {
            Shuffle(pack);
            for (int i = 0; i < c.picks; ++i)
                pack->cardButtons[i]->Click();
        }
        for (CardButton* card : pack->cardButtons)
            EXPECT_EQ(bool(card->revealed), chest || pack->cardButtons.IndexOf(card) < c.picks);
        const std::vector<Grant> grants = Grants();
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(grants[0].cards, c.picks);
        EXPECT_EQ(grants[0].extraDraw, 0);
        EXPECT_EQ(pack->grants, 1);
        EXPECT_EQ(pack->extraDraw, c.extraDraw);
        EXPECT_TRUE(pack->actionButton->visible);
        EXPECT_TRUE(pack->canClose);
        pack->grants = 0;
        manager->CloseOverlayFrame();
    }
}

// A draw without cards: as an overlay it closes the overlay and calls the close callback once; as the current
// frame it goes back, to the previous frame, or to the main menu when there is no history.
TEST_F(CardPackTest, ADrawWithoutCardsLeavesAtOnce)
{
    if (IsSkipped())
        return;
    int closed = 0;
    GambleMenuFrame* pack = Enter(true);
    pack->closeContext = &closed;
    pack->onClose = [](void* context) { ++*static_cast<int*>(context); };
    GetServerCommand()->ClearGamble();
    pack->OnGamble(0, 0, 0, 0);
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
    EXPECT_EQ(closed, 1);
    pack->FinishDraw();
    pack->Close();
    EXPECT_EQ(closed, 1) << "the callback is called once";

    auto* before = new PlainFrame();
    manager->ShowFrame(before, false);
    pack = Enter(false);
    ASSERT_FALSE(manager->history.IsEmpty());
    pack->OnGamble(0, 0, 0, 0);
    EXPECT_EQ(manager->GetCurrentFrame(), before);
    EXPECT_TRUE(pack->requestPending) << "the next entry asks again";

    manager->ClearStack(true);
    pack = Enter(false);
    manager->history.Clear();
    pack->OnGamble(0, 0, 0, 0);
    ASSERT_NE(manager->GetCurrentFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);
    manager->ClearStack(true);
    delete before;
}

// The back key leaves neither the pack shown as the current frame nor its overlay.
TEST_F(CardPackTest, TheBackKeyDoesNothing)
{
    if (IsSkipped())
        return;
    auto* before = new PlainFrame();
    manager->ShowFrame(before, false);
    GambleMenuFrame* pack = Enter(false);
    manager->HandleBackKey();
    EXPECT_EQ(manager->GetCurrentFrame(), pack);
    manager->ClearStack(true);
    delete before;
}

// Online, without cards for 20 seconds of frames, the pack gives up and goes back; not a frame earlier.
TEST_F(CardPackTest, NoCardsForTwentySecondsOnlineLeaves)
{
    if (IsSkipped())
        return;
    auto* before = new PlainFrame();
    manager->ShowFrame(before, false);
    GambleMenuFrame* pack = Enter(false);
    const int limit = int(GambleMenuFrame::kWaitSeconds / kMenuStep);
    for (int i = 0; i < limit - 2; ++i)
        pack->Update();
    EXPECT_EQ(manager->GetCurrentFrame(), pack);
    for (int i = 0; i < 4 && manager->GetCurrentFrame() == pack; ++i)
        pack->Update();
    EXPECT_EQ(manager->GetCurrentFrame(), before);
    EXPECT_TRUE(pack->requestPending);
    manager->ClearStack(true);
    delete before;
}

// The display's grid: one card at the centre place, its reveal clip started at once; six in two rows of three,
// the first at the centre less half a card, the second a card and a gap lower.
TEST_F(CardPackTest, TheDisplayLaysOutItsCards)
{
    if (IsSkipped())
        return;
    CardsDisplayMenuFrame* display = CardsDisplayMenuFrame::GetInstance();
    const float g = GambleMenuFrame::kCardGap * SpriteScale;
    const int cy = display->cardsPanel->height / 2 - 100;
    for (int n : {1, 2, 6})
    {
        Array<CardCfg*> cards;
        for (int i = 0; i < n; ++i)
        {
            auto* card = new CardCfg();
            card->cardId = cardIds[size_t(i) % cardIds.size()];
            cards.Add(card);
        }
        display->ShowCards(cards);
        for (CardCfg* card : cards)
            delete card;
        ASSERT_EQ(display->cardButtons.Length(), n);
        ASSERT_EQ(int(display->slots.size()), n);
        auto* view = dynamic_cast<CardTileView*>(display->cardButtons[0]->GetVisuals());
        ASSERT_TRUE(view && view->flipAnim) << "the generated card";
        const CardAnim* anim = view->flipAnim;
        display->cardButtons[0]->Update(); // one frame of its clip
        const int revealStart = anim->clipRanges[CardAnim::REVEAL_UP][0];
        const int revealEnd = anim->clipRanges[CardAnim::REVEAL_UP][1];
        const float frame = anim->GetFrame();
        if (n == 1)
        {
            EXPECT_EQ(display->slots[0].x, display->cardsPanel->width / 2 - 100);
            EXPECT_EQ(display->slots[0].y, cy);
            EXPECT_TRUE(frame >= float(revealStart) && frame <= float(revealEnd)) << frame;
        }
        else
            EXPECT_FALSE(frame >= float(revealStart) && frame <= float(revealEnd)) << n << " cards: " << frame;
        if (n == 6)
            for (int i = 0; i < 6; ++i)
            {
                EXPECT_EQ(display->slots[size_t(i)].row, i / 3);
                EXPECT_EQ(display->slots[size_t(i)].y, int(float(cy - 100) + float(i / 3) * (200.0f + g))) << i;
            }
        // Every card turns over by itself in the next frame, once; nothing is granted.
        display->Update();
        display->Update();
        EXPECT_EQ(display->picked.Length(), n);
        for (CardButton* card : display->cardButtons)
            EXPECT_TRUE(card->revealed);
        EXPECT_EQ(display->grants, 0);
        EXPECT_TRUE(display->actionButton->visible);
    }
}

// Cards and two builds received together: only the builds are shown, one after the other, each as its cards
// first; two seconds after they landed the tank shows and zooms in; it turns by dragging inside the middle 70 %
// of its area only (the whole width being half a turn); the action button shows the second build, then closes
// the overlay for good. The first three draws after entry draw nothing.
TEST_F(CardPackTest, TheDisplayWalksThroughBuildsAndTurnsTheTank)
{
    if (IsSkipped())
        return;
    Array<DbItem*> cards;
    auto* item = new DbItem();
    item->cardId = cardIds[0];
    cards.Add(item);
    const std::string sample = ReadSampleBuild("sample_medium");
    if (sample.empty())
        GTEST_SKIP() << "the generated sample build";
    Array<DbObject*> builds;
    for (int i = 0; i < 2; ++i)
    {
        auto* build = new DbObject();
        DbObject::SetText(build->blob, sample.c_str());
        builds.Add(build);
    }
    EXPECT_EQ(CardsDisplayMenuFrame::QueueReceived(&cards, &builds), 2);
    for (DbItem* card : cards)
        delete card;
    for (DbObject* build : builds)
        delete build;
    manager->Update();
    CardsDisplayMenuFrame* display = CardsDisplayMenuFrame::GetInstanceIfAny();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(manager->GetOverlayFrame(), display);
    EXPECT_TRUE(display->buildMode) << "the builds replaced the cards";
    display->Update();
    EXPECT_EQ(display->BuildsLeft(), 1) << "the first build is shown";
    ASSERT_NE(display->tankDef, nullptr);
    const int buildCards = display->cardButtons.Length();
    ASSERT_GT(buildCards, 0);
    EXPECT_EQ(display->picksAllowed, buildCards);

    // Before the tank shows no press starts a drag.
    const int w = ScreenWidth, h = ScreenHeight;
    display->OnPointerDown(w / 2, h / 2);
    EXPECT_FALSE(display->dragging);
    display->OnPointerUp(w / 2, h / 2);
    int frames = 0;
    while (!display->tankVisible && frames < 200)
        display->Update(), ++frames;
    ASSERT_TRUE(display->tankVisible);
    EXPECT_GE(frames, int(2.0f / kMenuStep)) << "the cards lie two seconds first";
    EXPECT_NEAR(display->zoom, 1.0f - kMenuStep, 1e-5f) << "set, then the first frame of the zoom";
    for (int i = 0; i < int(1.0f / kMenuStep) + 20; ++i)
        display->Update();
    EXPECT_FLOAT_EQ(display->zoom, 0.0f);
    for (CardButton* card : display->cardButtons)
        EXPECT_FALSE(card->visible) << "the cards went into the tank";

    // The first three draws draw nothing; the fourth draws the tank.
    lib->Begin2D();
    display->drawDelay = 0;
    for (int i = 0; i < 3; ++i)
        display->Draw();
    EXPECT_EQ(display->tanksDrawn, 0);
    display->Draw();
    lib->End2D();
    EXPECT_EQ(display->tanksDrawn, 1);

    const int top = display->topBar ? display->topBar->height : 0;
    const int bottom = display->bottomBar ? display->bottomBar->height : 0;
    const int m = top + (h - bottom - top) / 2;
    // Outside the middle 70 %: no drag.
    for (auto [px, py] : {std::pair{w / 2 - int(0.36f * float(w)), m}, std::pair{w / 2, m + int(0.36f * float(h))}})
    {
        display->OnPointerDown(px, py);
        EXPECT_FALSE(display->dragging) << px << "," << py;
        display->OnPointerUp(px, py);
    }
    display->OnPointerDown(w / 2, m);
    ASSERT_TRUE(display->dragging);
    display->OnPointerMove(w * 3 / 4, m);
    display->OnPointerMove(w, m);
    display->OnPointerUp(w, m);
    EXPECT_NEAR(display->yaw, float(M_PI) / 2.0f, 1e-4f);
    display->OnPointerMove(w / 2, m);
    EXPECT_NEAR(display->yaw, float(M_PI) / 2.0f, 1e-4f) << "released";

    display->Close();
    EXPECT_EQ(manager->GetOverlayFrame(), display) << "the second build comes";
    EXPECT_EQ(display->tankDef, nullptr);
    display->Update();
    display->Update();
    EXPECT_EQ(display->BuildsLeft(), 0);
    EXPECT_NE(display->tankDef, nullptr);
    EXPECT_TRUE(display->actionButton->visible);
    display->Close();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
    EXPECT_TRUE(manager->overlayQueue.IsEmpty()) << "not shown a second time";
}

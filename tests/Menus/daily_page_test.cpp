// The daily page under Xvfb with the generated cards and texts and the stand-in transport: the inbox and its
// claims by message type (one at a time), the day's tasks with progress, rewards and the reset countdown, the
// offers column with its countdowns and the quick-trade panel, and the trade box of lost and won cards. Server
// answers are put into the client's caches and told through the profile, as the client does after a reply.
#include "Menus/CardScreenKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/MenuTexts.h"
#include "Menus/PlainMenuFrame.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/DailyPageFrames.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/OfflineMenus.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Clock.h"
#include "support/ServerStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int64_t g_calendar = 1000000;
int64_t TestCalendar() { return g_calendar; }

char* Dup(const char* s)
{
    char* out = new char[std::strlen(s) + 1];
    std::strcpy(out, s);
    return out;
}

class DailyPageTest : public CardScreenTest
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
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount(); ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i))
            {
                if (data->prob > 0.0f && drawable.size() < 6)
                    drawable.push_back(data->id);
                if (data->prob <= 0.0f && undrawable == 0)
                    undrawable = data->id;
            }
        ASSERT_GE(drawable.size(), 3u) << "the sample cards";
        manager = MenuManager::GetInstance();
        savedScreen = GetCurrentScreen();
        SetCurrentScreen(MenuScreen::GetInstance());
        FrameTime = kMenuStep;
        TradeItem::calendarClock = &TestCalendar;
        g_calendar = 1000000;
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
            TreatMenuFrame::GetInstance()->ReleaseInstance();
            if (TradeBox* box = TradeBox::GetInstanceIfAny())
                box->ReleaseInstance();
            SetCurrentScreen(savedScreen);
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
            GetProfile()->ResetForTests();
            GetServerCommand()->ResetForTests();
            GetSettings().SetDefaults();
            ResetClocks(); // the real clock again, re-based: a test clock left on stops every later timer
        }
        CardScreenTest::TearDown();
    }

    // The treats page entered over a plain frame (so that back leads somewhere); its requests are taken.
    TreatMenuFrame* Enter()
    {
        manager->ShowFrame(&before, false);
        TreatMenuFrame* treats = TreatMenuFrame::GetInstance();
        manager->ShowFrame(treats, true);
        EXPECT_EQ(manager->GetCurrentFrame(), treats);
        // Taken without delivering the stand-in's empty replies: each test answers for the server itself.
        commands.clear();
        for (const StubRequest& request : TakeStubRequestsUndelivered())
            commands.push_back(GetServerCommandName(request.command));
        return treats;
    }
    // The server's messages (type, info) in the client's cache, then their notice.
    void Messages(const std::vector<std::pair<SysMessageType, const char*>>& list)
    {
        ServerCommand& server = *GetServerCommand();
        {
            CriticalSectionLock lock(server.GetDataLock());
            PlayerRequests::ClearSysMessages();
            int id = 100;
            for (const auto& entry : list)
            {
                auto* message = new DbSysMessage();
                message->id = ++id;
                message->type = entry.first;
                message->text = Dup(("message " + std::to_string(id)).c_str());
                if (entry.second)
                    message->info = Dup(entry.second);
                server.GetSysMessages().Add(message);
            }
        }
        GetProfile()->OnSysMessages(0, 0);
    }
    // The ids of the read requests sent since the last call.
    std::vector<std::string> ReadRequests()
    {
        std::vector<std::string> out;
        for (const StubRequest& r : TakeStubRequestsUndelivered())
            if (!r.Get("id0").empty() && r.Get("count") == "1")
                out.push_back(r.Get("id0"));
        return out;
    }
    void Confirm(int type, Array<DbItem*>* cards = nullptr)
    {
        auto* reward = new SysMessageReward();
        reward->type = new int32_t(type);
        reward->cards = cards;
        GetProfile()->OnReadSysMessage(0, reinterpret_cast<intptr_t>(reward));
    }
    DbDailyTask* Task(const char* s, int p, int nc, bool done, int x, int c)
    {
        auto* task = new DbDailyTask();
        task->s = s ? Dup(s) : nullptr;
        task->si = 0;
        task->p = p;
        task->nc = nc;
        task->l = done;
        task->x = x;
        task->c = c;
        return task;
    }
    void Tasks(const std::vector<DbDailyTask*>& tasks, float resetIn)
    {
        ServerCommand& server = *GetServerCommand();
        {
            CriticalSectionLock lock(server.GetDataLock());
            PlayerRequests::ClearDailyTasks();
            for (DbDailyTask* task : tasks)
                server.GetDailyTasks().Add(task);
            server.SetDailyResetTime(resetIn == 0.0f ? 0.0f : GetTimeSeconds() + resetIn);
        }
        GetProfile()->OnGenericInfo(0, 1);
    }
    // Offers as the trade-offers reply brings them: each its trade id, a drawable card and its age.
    void Offers(TreatMenuFrame* treats, const std::vector<float>& ages)
    {
        auto* offers = new Array<DbTradeInfo*>();
        for (size_t i = 0; i < ages.size(); ++i)
        {
            auto* offer = new DbTradeInfo();
            offer->tradeId = 50 + int(i);
            offer->card.itemId = 0;
            offer->card.cardId = drawable[i % drawable.size()];
            offer->card.level = 3;
            offer->card.seed = 11 + int(i);
            offer->card.quality = 1;
            offer->words = {"gun", "dmg"};
            offer->time = ages[i];
            offers->Add(offer);
        }
        GetProfile()->OnTradeOffers(0, reinterpret_cast<intptr_t>(offers));
        (void)treats;
    }
    void TradeCandidates(int count)
    {
        ServerCommand& server = *GetServerCommand();
        CriticalSectionLock lock(server.GetDataLock());
        server.ClearTradeItems();
        for (int i = 0; i < count; ++i)
        {
            auto* item = new DbItem();
            item->itemId = 0;
            item->cardId = drawable[size_t(i + 1) % drawable.size()];
            item->level = 2 + i;
            item->seed = 30 + i;
            item->quality = i % 3;
            server.GetTradeItems().Add(item);
        }
    }
    void Pairs(int lost, int won)
    {
        ServerCommand& server = *GetServerCommand();
        CriticalSectionLock lock(server.GetDataLock());
        PlayerRequests::ClearLostWonCards();
        for (int i = 0; i < lost; ++i)
        {
            auto* item = new DbItem();
            item->cardId = drawable[size_t(i) % drawable.size()];
            item->level = 1 + i;
            server.GetLostCards().Add(item);
        }
        for (int i = 0; i < won; ++i)
        {
            auto* item = new DbItem();
            item->cardId = drawable[size_t(i + 2) % drawable.size()];
            item->level = 4 + i;
            server.GetWonCards().Add(item);
        }
    }
    std::u16string AlertText()
    {
        MenuAlert* alert = manager->alertShown ? manager->GetAlert() : nullptr;
        return alert && alert->message && alert->message->GetText() ? alert->message->GetText() : u"";
    }
    // The labels of a task row, in order.
    static std::vector<const SpriteLabel*> RowLabels(MenuPanel* row)
    {
        std::vector<const SpriteLabel*> out;
        for (int i = 0; i < row->GetChildCount(); ++i)
            if (auto* label = dynamic_cast<SpriteLabel*>(row->GetChild(i)))
                out.push_back(label);
        return out;
    }

    std::vector<int> drawable;
    int undrawable = 0;
    MenuManager* manager = nullptr;
    IGameScreen* savedScreen = nullptr;
    // Deleted with every live frame at the tear-down.
    PlainFrame& before = *new PlainFrame();
    std::vector<std::string> commands;
};
} // namespace

// --- the inbox ---------------------------------------------------------------------------------------------------

TEST_F(DailyPageTest, EnteringAsksForTheMessagesAndAnEmptyInboxShowsTheTitleAndTheCentredEmptyText)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    auto has = [&](const char* name) { return std::find(commands.begin(), commands.end(), name) != commands.end(); };
    EXPECT_TRUE(has("GET SYS MESSAGES"));
    EXPECT_TRUE(has("GENERIC_INFO"));
    EXPECT_TRUE(has("GET TRADE INFO"));
    SystemMessagesMenuFrame* inbox = treats->messages;
    EXPECT_EQ(inbox->busy, 1);
    Messages({});
    EXPECT_EQ(inbox->busy, 0);
    ASSERT_EQ(inbox->GetChildCount(), 2) << "the title and the empty text";
    EXPECT_EQ(Text(dynamic_cast<SpriteLabel*>(inbox->GetChild(0))), TextOf(SystemMessagesMenuFrame::kTextTitle));
    ASSERT_NE(inbox->emptyLabel, nullptr);
    EXPECT_EQ(Text(inbox->emptyLabel), TextOf(SystemMessagesMenuFrame::kTextEmpty));
    inbox->Update();
    EXPECT_NEAR(inbox->emptyLabel->x + inbox->emptyLabel->width / 2, inbox->x + inbox->width / 2, 1);
    EXPECT_NEAR(inbox->emptyLabel->y + inbox->emptyLabel->height / 2, inbox->y + inbox->height / 2, 1);
}

// A press on a message's text (not its button) claims it: one read request with its id; a second claim before
// the confirmation is ignored; the confirmation takes the panel out, the next claim goes through, and the last
// one confirmed shows the empty text.
TEST_F(DailyPageTest, APressOnTheTextClaimsOneMessageAtATimeAndTheLastConfirmationShowsTheEmptyText)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    SystemMessagesMenuFrame* inbox = treats->messages;
    Messages({{SYS_MESSAGE_SIMPLE_TEXT, nullptr}, {SYS_MESSAGE_CARD, nullptr}});
    ASSERT_EQ(inbox->panels.Length(), 2);
    EXPECT_EQ(inbox->emptyLabel, nullptr);
    treats->Update();
    SysMessagePanel* first = inbox->panels[0];
    SysMessagePanel* second = inbox->panels[1];
    EXPECT_EQ(Text(first->textLabel), u"message 101");
    const int px = first->textLabel->x + first->textLabel->width / 2;
    const int py = first->textLabel->y + first->textLabel->height / 2;
    ASSERT_FALSE(first->claimButton->Contains(px, py, 0, 0)) << "the press is on the text";
    inbox->OnPointerDown(px, py);
    inbox->OnPointerUp(px, py);
    EXPECT_EQ(ReadRequests(), std::vector<std::string>{"101"});
    EXPECT_EQ(inbox->claimedPanel, first);

    // The second message cannot be claimed while the first waits.
    SysMessagePanel::OnClaimRead(second);
    EXPECT_TRUE(ReadRequests().empty());
    EXPECT_EQ(inbox->claimedPanel, first);

    Confirm(SYS_MESSAGE_SIMPLE_TEXT);
    EXPECT_EQ(inbox->panels.Length(), 1);
    EXPECT_EQ(inbox->panels[0], second);
    EXPECT_EQ(inbox->emptyLabel, nullptr);
    treats->Update();
    EXPECT_EQ(inbox->claimedPanel, nullptr);

    SysMessagePanel::OnClaimRead(second);
    EXPECT_EQ(ReadRequests(), std::vector<std::string>{"102"});
    Confirm(SYS_MESSAGE_CARD);
    EXPECT_EQ(inbox->panels.Length(), 0);
    ASSERT_NE(inbox->emptyLabel, nullptr);
    EXPECT_EQ(Text(inbox->emptyLabel), TextOf(SystemMessagesMenuFrame::kTextEmpty));
    treats->Update();
}

// Cash: the alert of text 1720 with the amount of the info and the spend sound, before any confirmation.
TEST_F(DailyPageTest, ACashClaimShowsTheAmountAndPlaysTheSpendSoundBeforeTheConfirmation)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Messages({{SYS_MESSAGE_CASH, "250"}});
    SystemMessagesMenuFrame* inbox = treats->messages;
    ASSERT_EQ(inbox->panels.Length(), 1);
    SysMessagePanel::OnClaimCash(inbox->panels[0]);
    char16_t expected[256];
    WStringFormatChecked(expected, 256, TextOf(SystemMessagesMenuFrame::kTextCash).c_str(), "d", 250);
    EXPECT_EQ(AlertText(), expected);
    EXPECT_NE(AlertText().find(u"250"), std::u16string::npos);
    EXPECT_EQ(inbox->cashSounds, 1);
    EXPECT_EQ(ReadRequests(), std::vector<std::string>{"101"});
    EXPECT_EQ(inbox->panels.Length(), 1) << "the panel stays until the confirmation";
}

// A chest's cards are shown only when at least one can be drawn ("prob" above 0).
TEST_F(DailyPageTest, AChestWhoseCardsCannotBeDrawnShowsNoCardsDisplay)
{
    if (IsSkipped())
        return;
    ASSERT_NE(undrawable, 0) << "the sample cards hold one of probability 0";
    TreatMenuFrame* treats = Enter();
    struct Case
    {
        std::vector<int> cards;
        bool shown;
    };
    const Case cases[] = {{{undrawable, undrawable}, false}, {{undrawable, drawable[0]}, true}};
    for (const Case& c : cases)
    {
        Messages({{SYS_MESSAGE_CHEST, nullptr}});
        SysMessagePanel::OnClaimRead(treats->messages->panels[0]);
        auto* cards = new Array<DbItem*>();
        for (int id : c.cards)
        {
            auto* item = new DbItem();
            item->cardId = id;
            item->level = 2;
            cards->Add(item);
        }
        manager->overlayQueue.Clear();
        Confirm(SYS_MESSAGE_CHEST, cards);
        EXPECT_EQ(manager->overlayQueue.IndexOf(CardsDisplayMenuFrame::GetInstance()) >= 0, c.shown);
        manager->overlayQueue.Clear();
        treats->Update();
    }
}

// A draw message opens the card-pack frame with the gamble id of its info and leaves the list alone until the
// draw has been dealt; then it is read on the server, so that it is drawn once.
TEST_F(DailyPageTest, ADrawMessageOpensTheCardPackWithItsGambleIdAndIsReadWhenTheDrawArrives)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Messages({{SYS_MESSAGE_DRAW, " 3 cards"}, {SYS_MESSAGE_SIMPLE_TEXT, nullptr}});
    SystemMessagesMenuFrame* inbox = treats->messages;
    SysMessagePanel::OnClaimDraw(inbox->panels[0]);
    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    EXPECT_EQ(pack->requestedGambleId, 3);
    EXPECT_GE(manager->overlayQueue.IndexOf(pack), 0);
    EXPECT_TRUE(ReadRequests().empty()) << "no read request for a draw";
    EXPECT_EQ(inbox->panels.Length(), 2);
    treats->Update();
    EXPECT_EQ(inbox->panels.Length(), 2);

    inbox->OnGamble(1, 0, 1, 9);
    EXPECT_EQ(inbox->panels.Length(), 1);
    EXPECT_EQ(ReadRequests(), std::vector<std::string>{"101"});
    manager->overlayQueue.Clear();
}

// Leaving clears the inbox; a claimed panel already out of the list goes too (the next entry starts clean).
TEST_F(DailyPageTest, LeavingFreesAClaimedPanelAlreadyOutOfTheList)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Messages({{SYS_MESSAGE_CARD, nullptr}, {SYS_MESSAGE_CARD, nullptr}});
    SystemMessagesMenuFrame* inbox = treats->messages;
    SysMessagePanel::OnClaimRead(inbox->panels[0]);
    Confirm(SYS_MESSAGE_CARD); // out of the list, deleted at the next update
    ASSERT_EQ(inbox->deleteClaimed, 1);
    inbox->ClearMessages();
    EXPECT_EQ(inbox->claimedPanel, nullptr);
    EXPECT_EQ(inbox->deleteClaimed, 0);
    EXPECT_EQ(inbox->panels.Length(), 0);
    treats->Update();
    // A claim is possible again after a refresh.
    Messages({{SYS_MESSAGE_CARD, nullptr}});
    TakeStubRequestsUndelivered();
    SysMessagePanel::OnClaimRead(inbox->panels[0]);
    EXPECT_EQ(ReadRequests(), std::vector<std::string>{"101"});
}

// --- the tasks -------------------------------------------------------------------------------------------------

TEST_F(DailyPageTest, TaskRowsShowProgressRewardsAndDoneInGrey)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    struct Case
    {
        const char* s;
        int p, nc;
        bool done;
        int x, c;
        std::u16string text, second;
        bool grey;
    };
    const std::u16string done = TextOf(TreatMenuFrame::kTextDone);
    const Case cases[] = {
        {"Win", 3, 10, false, 50, 0, u"Win (3/10)", u"50 XP", false},
        {"Win", 3, 10, true, 50, 0, u"Win (10/10)", done, true},
        {"Play", 0, 0, false, 0, 0, u"Play", u"$0\n0 XP", false},
        {"Kill", -1, 5, false, 0, 40, u"Kill", u"$40", false},
        {"Both", 1, 2, false, 30, 20, u"Both (1/2)", u"$20\n30 XP", false},
    };
    std::vector<DbDailyTask*> tasks;
    for (const Case& c : cases)
        tasks.push_back(Task(c.s, c.p, c.nc, c.done, c.x, c.c));
    tasks.push_back(Task(nullptr, 1, 1, false, 1, 1)); // no text: an empty row
    Tasks(tasks, 3600.0f);
    EXPECT_EQ(treats->waiting, 0);
    ASSERT_EQ(treats->tasksList->GetChildCount(), int(std::size(cases)) + 1);
    EXPECT_TRUE(treats->tasksList->visible);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        auto labels = RowLabels(static_cast<MenuPanel*>(treats->tasksList->GetChild(int(i))));
        ASSERT_EQ(labels.size(), 2u) << i;
        EXPECT_EQ(Text(labels[0]), c.text) << i;
        EXPECT_EQ(Text(labels[1]), c.second) << i;
        const uint8_t grey[4] = {100, 100, 100, 255};
        EXPECT_EQ(std::memcmp(labels[0]->textColor, grey, 4) == 0, c.grey) << i;
        EXPECT_EQ(std::memcmp(labels[1]->textColor, grey, 4) == 0, c.grey) << i;
    }
    EXPECT_TRUE(RowLabels(static_cast<MenuPanel*>(treats->tasksList->GetChild(int(std::size(cases))))).empty());
    // The heading and the countdown stand above the list.
    EXPECT_GE(treats->leftColumn->children.IndexOf(treats->countdownLabel), 0);
}

TEST_F(DailyPageTest, WithoutTasksTheNoTaskTextShowsAndNoCountdown)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Tasks({}, 3600.0f);
    EXPECT_LT(treats->leftColumn->children.IndexOf(treats->countdownLabel), 0);
    bool noTasks = false;
    for (MenuItem* child : treats->leftColumn->children)
        if (auto* label = dynamic_cast<SpriteLabel*>(child))
            noTasks = noTasks || Text(label) == TextOf(TreatMenuFrame::kTextNoTasks);
    EXPECT_TRUE(noTasks);
    EXPECT_FALSE(treats->tasksList->visible);
}

// The reset countdown follows the clock; a reset already past shows zeros.
TEST_F(DailyPageTest, TheResetCountdownRunsAndStopsAtZero)
{
    if (IsSkipped())
        return;
    SetTestClockNanos(int64_t(500) * 1000000000);
    // The game clock counts from its start, which an earlier real-time reading may have set anywhere; counted
    // from here its seconds are whole, so the float reset time lands exactly on the seconds the page shows.
    StartClock();
    TreatMenuFrame* treats = Enter();
    Tasks({Task("Win", 0, 3, false, 10, 0)}, 3661.0f);
    treats->Update();
    EXPECT_EQ(Text(treats->countdownLabel), u"01:01:01");
    SetTestClockNanos(int64_t(500 + 61) * 1000000000);
    treats->Update();
    EXPECT_EQ(Text(treats->countdownLabel), u"01:00:00");
    SetTestClockNanos(int64_t(500 + 4000) * 1000000000);
    treats->Update();
    EXPECT_EQ(Text(treats->countdownLabel), u"00:00:00");
}

TEST_F(DailyPageTest, CountdownTextsOfSecondsIncludingNegativeAndHuge)
{
    const struct
    {
        int64_t seconds;
        const char16_t* text;
    } cases[] = {{0, u"00:00:00"},       {800, u"00:13:20"},  {3661, u"01:01:01"}, {-1, u"00:00:00"},
                 {-7322, u"00:00:00"},   {86399, u"23:59:59"}, {int64_t(1) << 40, u"99999:00:00"}};
    for (const auto& c : cases)
    {
        char16_t out[32];
        FormatCountdown(c.seconds, out, 32);
        if (c.seconds < (int64_t(1) << 40))
            EXPECT_EQ(std::u16string(out), c.text) << c.seconds;
        else
            EXPECT_EQ(std::u16string(out).substr(0, 5), u"99999") << c.seconds;
    }
}

// No generic info within 10 s of frame time: back to the previous frame with text 1513.
TEST_F(DailyPageTest, NoGenericInfoWithinTenSecondsGoesBackWithTheAlert)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    int frames = 0;
    while (manager->GetCurrentFrame() == treats && frames < 400)
        treats->Update(), ++frames;
    EXPECT_EQ(manager->GetCurrentFrame(), &before);
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 302);
    EXPECT_EQ(AlertText(), TextOf(TreatMenuFrame::kTextNoAnswer));
}

// --- the offers ------------------------------------------------------------------------------------------------

TEST_F(DailyPageTest, AnOfferTenThousandSecondsOldShowsItsTimeLeftCountingDown)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Offers(treats, {10000.0f, 20000.0f});
    ASSERT_EQ(treats->offersList->GetChildCount(), 2);
    auto* row = dynamic_cast<TradeItem*>(treats->offersList->GetChild(0));
    auto* old = dynamic_cast<TradeItem*>(treats->offersList->GetChild(1));
    ASSERT_TRUE(row && old);
    row->Update();
    old->Update();
    EXPECT_EQ(Text(row->countdownLabel), u"00:13:20");
    EXPECT_EQ(Text(old->countdownLabel), u"00:00:00") << "past its three hours";
    g_calendar += 1;
    row->Update();
    EXPECT_EQ(Text(row->countdownLabel), u"00:13:19");
    g_calendar += 60;
    row->Update();
    EXPECT_EQ(Text(row->countdownLabel), u"00:12:19");
    EXPECT_EQ(row->lastIcon->frame, 317) << "the statistic's icon after the part's";
}

// A row's trade button opens the quick trade for its card (GET_TRADE with the offer's trade id); a second
// button while it is open closes it instead; a completed trade removes the row, and the last shows 1633.
TEST_F(DailyPageTest, TradeButtonsOpenOneQuickTradeAndACompletedTradeRemovesItsRow)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Offers(treats, {100.0f, 200.0f});
    auto* first = static_cast<TradeItem*>(treats->offersList->GetChild(0));
    auto* second = static_cast<TradeItem*>(treats->offersList->GetChild(1));
    TakeStubRequestsUndelivered();
    first->tradeButton->onClickSender(first->tradeButton->userData, first->tradeButton);
    ASSERT_NE(treats->quickTrade, nullptr);
    EXPECT_EQ(treats->tradedItem, first);
    auto requests = TakeStubRequestsUndelivered();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 45);
    EXPECT_EQ(requests[0].Get("trid"), "50");
    EXPECT_EQ(requests[0].Get("card_id"), std::to_string(drawable[0]));

    second->tradeButton->onClickSender(second->tradeButton->userData, second->tradeButton);
    EXPECT_EQ(treats->closePending, 1);
    EXPECT_TRUE(TakeStubRequestsUndelivered().empty());
    treats->Update();
    EXPECT_EQ(treats->quickTrade, nullptr);
    EXPECT_EQ(treats->closePending, 0);

    // Trade the second: the completed trade removes its row.
    second->tradeButton->onClickSender(second->tradeButton->userData, second->tradeButton);
    ASSERT_NE(treats->quickTrade, nullptr);
    treats->quickTrade->onDone(treats->quickTrade->owner);
    treats->Update();
    GetProfile()->OnTradeList(0, 1);
    ASSERT_EQ(treats->offersList->GetChildCount(), 1);
    EXPECT_EQ(treats->offersList->GetChild(0), first);

    first->tradeButton->onClickSender(first->tradeButton->userData, first->tradeButton);
    treats->quickTrade->onDone(treats->quickTrade->owner);
    treats->Update();
    GetProfile()->OnTradeList(0, 1);
    ASSERT_EQ(treats->offersList->GetChildCount(), 1);
    EXPECT_EQ(Text(dynamic_cast<SpriteLabel*>(treats->offersList->GetChild(0))), TextOf(TreatMenuFrame::kTextNoOffers));
    // A trade reply without a traded row changes nothing.
    GetProfile()->OnTradeList(0, 1);
    EXPECT_EQ(treats->offersList->GetChildCount(), 1);
}

// --- the quick trade -------------------------------------------------------------------------------------------

TEST_F(DailyPageTest, QuickTradeListsTheCandidatesWithTheFocusedCardsValuesAndSendsTheChosenOne)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Offers(treats, {100.0f});
    auto* row = static_cast<TradeItem*>(treats->offersList->GetChild(0));
    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    QuickTradePanel* panel = treats->quickTrade;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->waiting, 1);
    // A new candidate list before the selection exists does nothing.
    panel->OnTradeList(0);
    EXPECT_EQ(panel->selection, nullptr);
    TakeStubRequestsUndelivered();

    TradeCandidates(3);
    GetProfile()->OnTradeItem(0, 1);
    EXPECT_EQ(panel->waiting, 0);
    ASSERT_NE(panel->selection, nullptr);
    ASSERT_EQ(panel->selection->GetTileCount(), 3);
    EXPECT_EQ(panel->selection->GetSelectedTile(), panel->selection->GetTile(0));
    auto values = [&](CardButton* tile) {
        std::vector<std::u16string> out;
        CardParamChip chips[CardDetailsPanel::kChipCount];
        CardDetailsPanel::ComputeChips(*tile->GetCard(), chips);
        for (const CardParamChip& chip : chips)
            if (chip.value != 0.0f)
            {
                char16_t caption[32];
                WStringFormatV(caption, 32, "%.2f", double(chip.value));
                out.push_back(caption);
            }
        return out;
    };
    auto shown = [&] {
        std::vector<std::u16string> out;
        for (int i = 0; i < panel->statsPanel->GetChildCount(); ++i)
            out.push_back(static_cast<SpriteButton*>(panel->statsPanel->GetChild(i))->caption);
        return out;
    };
    EXPECT_FALSE(values(panel->selection->GetTile(0)).empty());
    EXPECT_EQ(shown(), values(panel->selection->GetTile(0)));
    panel->selection->SelectTile(panel->selection->GetTile(2));
    panel->OnCardFocused(panel->selection->GetTile(2));
    EXPECT_EQ(shown(), values(panel->selection->GetTile(2)));

    // OK: the offer card given, the candidate taken, then the panel goes.
    panel->OnTradeChosen();
    auto requests = TakeStubRequestsUndelivered();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 47);
    EXPECT_EQ(requests[0].Get("cil"), std::to_string(drawable[0]));
    EXPECT_EQ(requests[0].Get("cll"), "3");
    EXPECT_EQ(requests[0].Get("csl"), "11");
    EXPECT_EQ(requests[0].Get("idl"), "0");
    const CardCfg* taken = panel->selection->GetTile(2)->GetCard();
    EXPECT_EQ(requests[0].Get("ciw"), std::to_string(taken->cardId));
    EXPECT_EQ(requests[0].Get("clw"), std::to_string(taken->level));
    EXPECT_EQ(treats->closePending, 1);
    treats->Update();
    EXPECT_EQ(treats->quickTrade, nullptr);
}

TEST_F(DailyPageTest, QuickTradeCancelSendsNothingAndNoCandidateShowsTheAlertAndCloses)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Offers(treats, {100.0f});
    auto* row = static_cast<TradeItem*>(treats->offersList->GetChild(0));
    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    TakeStubRequestsUndelivered();
    TradeCandidates(2);
    GetProfile()->OnTradeItem(0, 1);
    ASSERT_NE(treats->quickTrade->selection, nullptr);
    treats->quickTrade->selection->OnCancel();
    EXPECT_TRUE(TakeStubRequestsUndelivered().empty());
    EXPECT_EQ(treats->closePending, 1);
    treats->Update();
    EXPECT_EQ(treats->quickTrade, nullptr);

    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    TakeStubRequestsUndelivered();
    GetProfile()->OnTradeItem(0, 0); // count 0
    EXPECT_EQ(AlertText(), TextOf(QuickTradePanel::kTextNoCandidates));
    EXPECT_EQ(treats->closePending, 1);
    EXPECT_EQ(treats->quickTrade->selection, nullptr);
    treats->Update();
    EXPECT_EQ(treats->quickTrade, nullptr);
}

// Candidates gone from the trade cache before their count arrives (or a new list that comes empty): the
// selection shows text 1753 with no OK or Cancel, and its own button (focused, and reached by a press through the
// page) closes the panel; a list with cards again brings OK and Cancel back.
TEST_F(DailyPageTest, QuickTradeWithNoCandidateLeftShowsTheNoCardsTextAndItsButtonClosesThePanel)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    Offers(treats, {100.0f});
    auto* row = static_cast<TradeItem*>(treats->offersList->GetChild(0));
    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    TakeStubRequestsUndelivered();
    // The count as the listener hears it, the cache emptied before the panel reads it.
    TradeCandidates(0);
    QuickTradePanel* panel = treats->quickTrade;
    ASSERT_NE(panel, nullptr);
    panel->OnTradeItem(2);
    SelectionMenuFrame* selection = panel->selection;
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetTileCount(), 0);
    EXPECT_EQ(selection->GetOkButton(), nullptr);
    EXPECT_EQ(selection->GetCancelButton(), nullptr);
    ASSERT_NE(selection->GetNoCardsLabel(), nullptr);
    EXPECT_EQ(Text(selection->GetNoCardsLabel()), TextOf(QuickTradePanel::kTextNoCards));
    SpriteButton* way = selection->GetEmptyButton();
    ASSERT_NE(way, nullptr);
    EXPECT_TRUE(way->visible);
    EXPECT_EQ(treats->focusedItem, way) << "a pad reaches it at once";
    treats->Update();
    const int px = way->x + way->width / 2, py = way->y + way->height / 2;
    treats->OnPointerDown(px, py);
    treats->OnPointerUp(px, py);
    EXPECT_TRUE(TakeStubRequestsUndelivered().empty()) << "nothing is traded";
    EXPECT_EQ(treats->closePending, 1);
    treats->Update();
    EXPECT_EQ(treats->quickTrade, nullptr);

    // Cards first, then a new list without any: OK and Cancel step aside for the button; cards bring them back.
    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    TakeStubRequestsUndelivered();
    TradeCandidates(2);
    GetProfile()->OnTradeItem(0, 2);
    panel = treats->quickTrade;
    ASSERT_NE(panel->selection, nullptr);
    selection = panel->selection;
    ASSERT_NE(selection->GetOkButton(), nullptr);
    TradeCandidates(0);
    panel->OnTradeList(0);
    EXPECT_EQ(selection->GetTileCount(), 0);
    EXPECT_FALSE(selection->GetOkButton()->visible);
    EXPECT_FALSE(selection->GetCancelButton()->visible);
    ASSERT_NE(selection->GetEmptyButton(), nullptr);
    EXPECT_TRUE(selection->GetEmptyButton()->visible);
    EXPECT_EQ(treats->focusedItem, selection->GetEmptyButton());
    TradeCandidates(1);
    panel->OnTradeList(0);
    EXPECT_EQ(selection->GetTileCount(), 1);
    EXPECT_EQ(selection->GetNoCardsLabel(), nullptr);
    EXPECT_TRUE(selection->GetOkButton()->visible);
    EXPECT_TRUE(selection->GetCancelButton()->visible);
    EXPECT_FALSE(selection->GetEmptyButton()->visible);
}

// While the candidates are awaited the screen is greyed.
TEST_F(DailyPageTest, QuickTradeDrawsTheBusyOverlayWhileWaiting)
{
    if (IsSkipped())
        return;
    CardCfg* card = DbItem::ToCardCfg(DbItem{drawable[0], 0, 2, 3, 1, 1});
    QuickTradePanel panel(*card);
    delete card;
    panel.MenuContainer::SetPosition(0, 0);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawItem(panel);
    auto waiting = ReadBack();
    panel.waiting = 0;
    DrawItem(panel);
    auto idle = ReadBack();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_LT(int(Pixel(waiting, 5, 5)[0]), 240) << "greyed";
    EXPECT_EQ(int(Pixel(idle, 5, 5)[0]), 255);
    GetServerCommand()->WaitForWorker();
    TakeStubRequestsUndelivered();
}

// --- the trade box ---------------------------------------------------------------------------------------------

TEST_F(DailyPageTest, TheTradeBoxHasAPagePerPairTheFirstDotLitAndDraggingLightsTheSecond)
{
    if (IsSkipped())
        return;
    Pairs(2, 2);
    TradeBox::QueueIfLostCards();
    TradeBox::QueueIfLostCards(); // once only
    EXPECT_EQ(manager->overlayQueue.Length(), 1);
    manager->Update();
    TradeBox* box = TradeBox::GetInstance();
    ASSERT_EQ(manager->GetOverlayFrame(), box);
    ASSERT_EQ(box->GetPageCount(), 2);
    EXPECT_EQ(box->indicator->pageCount, 2);
    EXPECT_EQ(box->indicator->currentPage, 0);
    EXPECT_EQ(box->pages[0]->leftTile->GetCard()->cardId, drawable[0]);
    EXPECT_EQ(box->pages[0]->rightTile->GetCard()->cardId, drawable[2]);
    EXPECT_EQ(box->pages[1]->leftTile->GetCard()->level, 2);
    // The pad: up from OK reaches the first page's left tile, down from any tile OK.
    EXPECT_EQ(box->okButton->focusLinks[MENU_DIR_UP], box->pages[0]->leftTile);
    for (TradePage* page : box->pages)
    {
        EXPECT_EQ(page->leftTile->focusLinks[MENU_DIR_DOWN], box->okButton);
        EXPECT_EQ(page->rightTile->focusLinks[MENU_DIR_DOWN], box->okButton);
    }
    // A drag that starts on a card tile moves the strip to the second page.
    for (int i = 0; i < 3; ++i)
        box->Update();
    CardButton* tile = box->pages[0]->rightTile;
    const int sx = tile->x + tile->width / 2, sy = tile->y + tile->height / 2;
    EXPECT_TRUE(box->OnPointerDown(sx, sy));
    for (int step = 1; step <= 10; ++step)
    {
        box->OnPointerMove(sx - step * box->width / 10, sy);
        box->Update();
    }
    box->OnPointerUp(sx - box->width, sy);
    for (int i = 0; i < 120; ++i)
        box->Update();
    EXPECT_EQ(box->indicator->currentPage, 1);
    EXPECT_EQ(box->strip->selected, box->pages[1]);
}

TEST_F(DailyPageTest, AnEmptyTradeBoxShowsItsTitleIconAndOkAndOkEmptiesBothLists)
{
    if (IsSkipped())
        return;
    Pairs(0, 0);
    TradeBox* box = TradeBox::GetInstance();
    manager->ShowFrame(&before, false);
    manager->QueueOverlayFrame(box);
    manager->Update();
    EXPECT_EQ(box->GetPageCount(), 0);
    EXPECT_EQ(Text(box->titleLabel), TextOf(TradeBox::kTextTitle));
    EXPECT_TRUE(box->exchangeIcon->visible);
    EXPECT_TRUE(box->okButton->visible);
    box->OnOk();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);

    // Pairs in both lists, one lost card without its won card: pages only for whole pairs.
    Pairs(3, 2);
    TradeBox::QueueIfLostCards();
    manager->Update();
    ASSERT_EQ(manager->GetOverlayFrame(), box);
    EXPECT_EQ(box->GetPageCount(), 2);
    box->okButton->onClick(box->okButton->userData);
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
    {
        ServerCommand& server = *GetServerCommand();
        CriticalSectionLock lock(server.GetDataLock());
        EXPECT_TRUE(server.GetLostCards().IsEmpty());
        EXPECT_TRUE(server.GetWonCards().IsEmpty());
    }
    EXPECT_EQ(box->GetPageCount(), 0);
    TradeBox::QueueIfLostCards();
    EXPECT_EQ(manager->overlayQueue.Length(), 0) << "no new box until a new pair";
}

// The box is queued (by the main menu and the garage after a generic info) only when a lost card is listed.
TEST_F(DailyPageTest, TheTradeBoxIsQueuedOnlyWhenTheLostListHoldsACard)
{
    if (IsSkipped())
        return;
    Pairs(0, 0);
    TradeBox::QueueIfLostCards();
    EXPECT_EQ(manager->overlayQueue.Length(), 0);
    Pairs(1, 1);
    TradeBox::QueueIfLostCards();
    EXPECT_EQ(manager->overlayQueue.IndexOf(TradeBox::GetInstance()), 0);
    manager->overlayQueue.Clear();
}

// The top bar's treats entry shows the page only online; offline it says so and stays.
TEST_F(DailyPageTest, OpenTreatsShowsThePageOnlyOnline)
{
    if (IsSkipped())
        return;
    manager->ShowFrame(&before, false);
    GetServerCommand()->SetOffline(true);
    BaseMenuFrame::OnTreatsClicked(GambleMenuFrame::GetInstance());
    EXPECT_EQ(manager->GetCurrentFrame(), &before);
    std::u16string shown = AlertText();
    std::replace(shown.begin(), shown.end(), u'\n', u' '); // the alert wraps its text
    EXPECT_EQ(shown, TextOf(BaseMenuFrame::kTextOffline));
    manager->DeleteAlert();
    GetServerCommand()->SetOffline(false);
    BaseMenuFrame::OnTreatsClicked(GambleMenuFrame::GetInstance());
    EXPECT_EQ(manager->GetCurrentFrame(), TreatMenuFrame::GetInstance());
    EXPECT_EQ(TreatMenuFrame::GetInstance()->frameType, 18);
}

// The columns draw their background (frame 360 of the menu sheet, stretched over each column).
TEST_F(DailyPageTest, TheColumnsDrawTheirStretchedBackground)
{
    if (IsSkipped())
        return;
    TreatMenuFrame* treats = Enter();
    for (MenuPanel* column : {treats->leftColumn, static_cast<MenuPanel*>(treats->messages), treats->rightColumn})
    {
        column->MenuContainer::SetPosition(0, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        column->MenuPanel::Draw();
        lib->End2D();
        const auto rgba = ReadBack();
        // Near the bottom, below any text.
        const uint8_t* p = Pixel(rgba, column->x + column->width / 2, column->y + column->height - 4);
        EXPECT_GT(int(p[0]) + int(p[1]) + int(p[2]), 0) << column->x << "," << column->y << " " << column->width
                                                        << "x" << column->height;
    }
}

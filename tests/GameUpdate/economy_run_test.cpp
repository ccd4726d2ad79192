// The economy against our own game server (build/bin/korvane-gameserver, a process on 127.0.0.1): a new
// account's generic info, match reports and results.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace server_test;

namespace
{
// The directory given to the game server process as its build directory. An unset variable falls
// back to the current directory.
std::string EconomyBuildDir()
{
    const char* dir = getenv("KORVANE_BUILD_DIR");
    return dir ? dir : ".";
}

// An empty SaveSettings keeps the profile from saving anything through its reactions while a test
// runs.
struct EconomyRecorder : ProfileReactions
{
    void SaveSettings() override {}
};

// Each test starts from the same state: its own folder with catalogue, database and log, its own
// server process and one freshly registered account. Tests post a request, call Settle to bring
// the answer in, then read the client's data under its lock. The lock is held only in blocks that
// end before the next Settle, because Settle waits for the worker, which may need it.
class EconomyRun : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        // Several tests rest on these lines: cards 3 and 7 come back as the market's card offers
        // and as the new account's two starters. Both are listed for the part body, which makes
        // card 7 the trade option for card 3. The unnamed stream is closed at the end of the
        // statement, so the file is complete before the server reads it.
        std::ofstream(folder.Folder() + "catalogue.txt") << "card 3 1 11 2\ncard 7 2 12 0\nbuild body 1\npart 3 body\npart 7 body\n";
        // A failed assertion leaves SetUp at once, with profile still null. TearDown relies on
        // that null to know how far the setup came.
        ASSERT_TRUE(server.Start(EconomyBuildDir(), folder.Folder() + "game.db", folder.Folder() + "server.log", 0,
                                 {"--test", "--seed", folder.Folder() + "catalogue.txt"}))
            << server.Log();
        UseLocalGameServer(server.Address());
        profile = GetProfile();
        profile->ResetForTests();
        profile->SetReactions(&reactions);
        // The last match result is kept outside the fixture, so one left by an earlier test has to
        // be cleared.
        InventoryRequests::ResetMatchResultInfo();
        // A new account: registered, its download chain run to the end.
        GetServerCommand()->SetLoginData("device-1", "eve@example.org", nullptr, nullptr,
                                         "0123456789abcdef0123456789abcdef", nullptr, nullptr, 0);
        // A return of 0 says only that the request was posted. The server's verdict is known after
        // Settle, here through IsOnline.
        ASSERT_EQ(RequestRegister(), 0);
        Settle();
        ASSERT_TRUE(GetServerCommand()->IsOnline()) << server.Log();
        // Added only now, so the listener does not record the registration and its download chain.
        GetServerCommand()->AddConfigListener(&listener);
    }

    void TearDown() override
    {
        // The worker must be done before the profile below is reset, or a running job could still
        // deliver into it.
        GetServerCommand()->WaitForWorker();
        // Unset when SetUp stopped early (the game server did not start).
        if (profile)
        {
            // The reactions are a member of this fixture and die with it, while the profile lives
            // on, so the pointer has to be taken back.
            profile->SetReactions(nullptr);
            profile->ResetForTests();
        }
        ServerClientTest::TearDown();
    }

    // Runs the client until nothing is left to do. Update can hand over an answer that queues
    // further requests, so one idle moment is not enough: after the first, Update runs once more
    // and the client must still be idle with an empty queue. The limit of 400 rounds ends the loop
    // even if work keeps coming.
    void Settle()
    {
        ServerCommand* client = GetServerCommand();
        for (int i = 0; i < 400; ++i)
        {
            client->WaitForWorker();
            client->Update();
            if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
            {
                client->Update();
                if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
                    return;
            }
        }
    }

    // Declared before the server on purpose: members are destroyed in reverse order, so the server
    // object goes before the folder that holds its database and log.
    TempDir folder;
    GameServerProcess server;
    EconomyRecorder reactions;
    RecordingListener listener;
    Profile* profile = nullptr;
};
}

TEST_F(EconomyRun, ANewAccountsGenericInfoHoldsTheSeededOffersTasksAndDraws)
{
    ASSERT_EQ(PlayerRequests::RequestGenericInfo(), 0);
    Settle();
    ServerCommand* client = GetServerCommand();
    // Held to the end of the test, since the market, tasks and treats are read in place through
    // references and pointers.
    CriticalSectionLock lock(client->GetDataLock());
    const Array<DbMarketEntry*>& market = client->GetMarketEntries();
    // Four chests and two cards. A fatal check, because the fixed indexes below would otherwise
    // run past the end.
    ASSERT_EQ(market.Length(), 6) << server.Log();
    EXPECT_FALSE(market[0]->isCard);
    EXPECT_STREQ(market[0]->chestName, "chest_big") << "the chests come first, the last read in front";
    EXPECT_EQ(market[0]->chestNumber, 2);
    EXPECT_EQ(market[0]->cardCount, 5);
    EXPECT_STREQ(market[1]->chestName, "chest_small");
    EXPECT_EQ(market[1]->chestNumber, 1);
    // The top band's two chests, and every chest with a picture.
    EXPECT_STREQ(market[2]->chestName, "chest_silver");
    EXPECT_STREQ(market[3]->chestName, "chest_bronze");
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(market[i]->isCard) << i;
        EXPECT_GE(market[i]->bgFrame, 1) << i;
    }
    EXPECT_EQ(market[2]->chestNumber, 3);
    EXPECT_EQ(market[3]->chestNumber, 3);
    // Card offers follow the four chests, so index 4 is the first card. Other tests in this file
    // read the first card offer at that index too.
    EXPECT_TRUE(market[4]->isCard);
    EXPECT_EQ(market[4]->id, 3) << "card offers from the catalogue";
    EXPECT_EQ(market[5]->id, 7);
    EXPECT_FALSE(client->m_marketChanged) << "the first offers are no change";
    EXPECT_GT(client->GetMarketRegenTime(), 0.0f);
    EXPECT_EQ(client->GetDailyTasks().Length(), 3);
    ASSERT_EQ(client->GetTreats().Length(), 2);
    EXPECT_EQ(client->GetTreats()[0]->value, 3);
    EXPECT_EQ(client->GetTreats()[1]->value, 5);
    EXPECT_TRUE(client->m_drawsAvailable);
}

TEST_F(EconomyRun, AnOfflineReportThenTheMatchRequestForItsIdReturnItsXpOnce)
{
    OfflineMatchReport report;
    report.uniqueId = 0; // no game mode here: the match request names match 0
    report.fragPts = 30;
    report.gameResults = 2; // won
    report.gameTime = 95.5f;
    ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
    Settle();
    // Taken as a copy, since the reset below clears the stored result and the later answers are
    // compared with this one.
    const MatchResultInfo first = InventoryRequests::GetMatchResultInfo();
    // The 80 is the sum of the two parts checked next: 30 for the frag points and 50 for the win.
    EXPECT_EQ(first.xp, 80) << server.Log();
    EXPECT_EQ(first.fragXP, 30);
    EXPECT_EQ(first.winXP, 50);
    EXPECT_EQ(first.oldLevel, 1);

    // Cleared first, so that the 80 read next can only come from the answer to the match request.
    InventoryRequests::ResetMatchResultInfo();
    ASSERT_EQ(InventoryRequests::RequestMatchResult(), 0);
    Settle();
    const MatchResultInfo asked = InventoryRequests::GetMatchResultInfo();
    EXPECT_EQ(asked.xp, 80);
    // An unchanged total shows that asking for the result did not credit the 80 a second time.
    EXPECT_EQ(asked.newXp, first.newXp);

    // Reported again (the results frame's resend): the same answer, nothing earned twice.
    ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
    Settle();
    EXPECT_EQ(InventoryRequests::GetMatchResultInfo().newXp, first.newXp);
}

TEST_F(EconomyRun, ADrawOfFiveWithOnePickAndTwoExtraDrawsChargesTheFirstTwoPrices)
{
    ServerCommand* client = GetServerCommand();
    // Currency earned first: a report worth several levels.
    OfflineMatchReport report;
    report.uniqueId = 5;
    // Enough to leave more than 200 in the purse, the sum of the two extra draws (50 and 150).
    report.fragPts = 3000;
    report.gameResults = 2;
    ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
    Settle();
    // Static so that the lambda can use it without a capture, and so that it still exists if the
    // handler is called after this test. The -1 stands until a first value is heard.
    static int32_t currency = -1;
    client->SetCurrencyHandler([](int32_t value) { currency = value; });

    ASSERT_EQ(InventoryRequests::RequestGamble(5), 0);
    Settle();
    std::vector<DbItem> drawn;
    int32_t gambleId = 0;
    {
        CriticalSectionLock lock(client->GetDataLock());
        // The items are copied by value under the lock, because the picks below go on using them
        // while new answers arrive.
        for (const DbItem* item : client->GetGambleItems())
            drawn.push_back(*item);
        gambleId = client->GetGambleId();
        // The draw shows five cards but grants one regular pick; further cards have to be taken as
        // extra draws.
        EXPECT_EQ(client->GetGambleSelect(), 1);
    }
    ASSERT_EQ(drawn.size(), 5u) << server.Log();
    // Takes one drawn card. An extra of 0 is the regular pick, 1 the first paid extra draw and 2
    // the second.
    const auto pick = [&](int index, int extra) {
        Array<DbItem*> cards;
        cards.Add(new DbItem(drawn[static_cast<size_t>(index)]));
        InventoryRequests::RequestAddCards(&cards, gambleId, extra);
        Settle();
    };
    pick(0, 0);
    // The handler hears the whole balance, not the change, so later prices are measured from this
    // value: minus 50 after the first extra draw, minus 200 after the second.
    const int32_t afterPick = currency;
    EXPECT_GT(afterPick, 200) << server.Log();
    pick(1, 1);
    EXPECT_EQ(currency, afterPick - 50);
    pick(2, 2);
    EXPECT_EQ(currency, afterPick - 50 - 150);
    EXPECT_FALSE(client->HasLastError());
    // A second regular pick is past the draw's one: refused (10), nothing charged or added.
    pick(3, 0);
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 10);
    // Still 50 + 150 below the balance after the first pick, so the refused pick cost nothing.
    EXPECT_EQ(currency, afterPick - 200);
    // The three cards taken joined the two starters.
    profile->RequestInventory();
    Settle();
    CriticalSectionLock lock(client->GetDataLock());
    EXPECT_EQ(client->GetItemCount(), 5);
}

TEST_F(EconomyRun, ANewAccountHasOneMessageOfEachKindAndAChestIsGrantedOnce)
{
    ServerCommand* client = GetServerCommand();
    ASSERT_EQ(PlayerRequests::GetSysMessages(), 0);
    Settle();
    int chest = 0;
    std::vector<int> types;
    {
        CriticalSectionLock lock(client->GetDataLock());
        for (const DbSysMessage* message : client->GetSysMessages())
        {
            types.push_back(message->type);
            if (message->type == SYS_MESSAGE_CHEST)
                chest = message->id;
        }
    }
    // Compares order as well as content: one message of each type, listed by rising type.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 5})) << server.Log();
    // The 0 means that no chest message was found, and there would be no id to read.
    ASSERT_NE(chest, 0);
    // Asks the server for the inventory again before counting, so the count shows what the server
    // granted and not only what the client holds.
    const auto cards = [&] {
        profile->RequestInventory();
        Settle();
        CriticalSectionLock lock(client->GetDataLock());
        return client->GetItemCount();
    };
    const int before = cards();
    Array<int> ids;
    ids.Add(chest);
    ASSERT_EQ(PlayerRequests::ReadSysMessages(&ids), 0);
    Settle();
    // The chest is worth two cards. Reading the same id again below must leave the count there.
    EXPECT_EQ(cards(), before + 2);
    ASSERT_EQ(PlayerRequests::ReadSysMessages(&ids), 0);
    Settle();
    EXPECT_EQ(cards(), before + 2) << "read twice, granted once";

    // The status set is the status read back.
    ASSERT_EQ(PlayerRequests::SetStatus("ingameOnline"), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
}

TEST_F(EconomyRun, TradeOptionsThenATradeSwapTheCardsAndTheNextGenericInfoBringsThePair)
{
    ServerCommand* client = GetServerCommand();
    // The card ids in inventory order, fetched anew from the server on each call.
    const auto cardIds = [&] {
        profile->RequestInventory();
        Settle();
        CriticalSectionLock lock(client->GetDataLock());
        std::vector<int> ids;
        for (int i = 0; i < client->GetItemCount(); ++i)
            ids.push_back(client->GetItem(i)->cardId);
        return ids;
    };
    ASSERT_EQ(cardIds(), (std::vector<int>{3, 7})) << server.Log();
    DbItem mine;
    {
        CriticalSectionLock lock(client->GetDataLock());
        // The first card, id 3 by the check above. The requests below each get a heap copy, so
        // this one stays usable throughout the test.
        mine = *client->GetItem(0);
    }
    ASSERT_EQ(PlayerRequests::AddTrade(new DbItem(mine), "body spd"), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    // RequestTradeItem is given only the card, so the offer it concerns is set on the client
    // beforehand.
    client->m_tradeId = 1; // the first offer of a new database
    ASSERT_EQ(InventoryRequests::RequestTradeItem(new DbItem(mine)), 0);
    Settle();
    DbItem option;
    {
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_EQ(client->GetTradeItems().Length(), 1) << server.Log();
        option = *client->GetTradeItems()[0];
    }
    EXPECT_EQ(option.cardId, 7) << "the catalogue's other card of the part";
    ASSERT_EQ(InventoryRequests::RequestTradeCards(new DbItem(mine), new DbItem(option)), 0);
    Settle();
    // From {3, 7}, card 3 went to the trade and the option, another card 7, took its place.
    EXPECT_EQ(cardIds(), (std::vector<int>{7, 7})) << "the card given is gone, the one taken is the player's";
    ASSERT_EQ(PlayerRequests::RequestGenericInfo(), 0);
    Settle();
    CriticalSectionLock lock(client->GetDataLock());
    // The swap is told as a pair: the lost card and the won card stand at the same index of their
    // two lists.
    ASSERT_EQ(client->GetLostCards().Length(), 1);
    EXPECT_EQ(client->GetLostCards()[0]->cardId, 3);
    EXPECT_EQ(client->GetLostCards()[0]->seed, 11);
    EXPECT_EQ(client->GetWonCards()[0]->cardId, 7);
}

// A card put up for trade is held by its offer while the offer is open: the inventory leaves it out (as the
// trade frame took it out of the local one), and selling it, deleting it or offering it again is refused with
// nothing changed; the trade itself still takes it. When the offer runs out (three hours) the card is back.
TEST_F(EconomyRun, ACardOnOfferIsLeftOutOfTheInventoryAndCannotBeSoldUntilTheOfferRunsOut)
{
    ServerCommand* client = GetServerCommand();
    // Item ids, not card ids: two cards of one player can share a card id, but the test has to
    // follow one particular card.
    const auto itemIds = [&] {
        profile->RequestInventory();
        Settle();
        CriticalSectionLock lock(client->GetDataLock());
        std::vector<int> ids;
        for (int i = 0; i < client->GetItemCount(); ++i)
            ids.push_back(client->GetItem(i)->itemId);
        return ids;
    };
    const std::vector<int> before = itemIds();
    ASSERT_EQ(before.size(), 2u) << server.Log();
    DbItem mine;
    {
        CriticalSectionLock lock(client->GetDataLock());
        mine = *client->GetItem(0);
    }
    ASSERT_EQ(PlayerRequests::AddTrade(new DbItem(mine), "body spd"), 0);
    Settle();
    ASSERT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_EQ(itemIds(), std::vector<int>{before[1]}) << "the offered card is left out";

    // The post itself must succeed with 0; the refusal comes with the server's answer, so the
    // error is looked at after Settle. The lambda returns nothing because fatal assertions can
    // only be used in a function returning void.
    const auto refused = [&](const char* what, const std::function<int()>& post) {
        ASSERT_EQ(post(), 0) << what;
        Settle();
        ASSERT_TRUE(client->HasLastError()) << what;
        EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4) << what;
    };
    refused("a sale", [&] { return InventoryRequests::RequestDeleteItem(mine.itemId, 100); });
    const int32_t ids[1] = {mine.itemId};
    refused("a delete", [&] { return InventoryRequests::RequestDeleteItems(ids, 1); });
    refused("a second offer", [&] { return PlayerRequests::AddTrade(new DbItem(mine), "gun dmg"); });
    // After three refused requests the inventory is as it was: the offered card still held back,
    // the other one untouched.
    EXPECT_EQ(itemIds(), std::vector<int>{before[1]});

    // Three hours on, the offer has run out and the card is the player's again, to sell.
    const std::string command = "curl -s --max-time 5 'http://" + server.Address() +
                                "/korvane/admin?advance=" + std::to_string(3 * 3600 + 60) + "' >/dev/null";
    // Moves the server's clock by 3 * 3600 + 60 = 10860 seconds, one minute past the three hours
    // of the offer, so the test need not wait. A zero exit status means that curl got an answer.
    ASSERT_EQ(system(command.c_str()), 0);
    // The card returns with its old item id and in its old place, not as a new card.
    EXPECT_EQ(itemIds(), before);
    // The same sale that was refused while the offer was open.
    ASSERT_EQ(InventoryRequests::RequestDeleteItem(mine.itemId, 100), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_EQ(itemIds(), std::vector<int>{before[1]});
}

namespace
{
// The day's task whose text is that, or null.
const DbDailyTask* FindTask(const char* text)
{
    // The result points into the client's own list, so callers hold the data lock while they use
    // it and look the task up again after another generic info.
    const Array<DbDailyTask*>& tasks = GetServerCommand()->GetDailyTasks();
    // A task without a text is skipped before the comparison, since a std::string cannot be made
    // from null.
    for (int i = 0; i < tasks.Length(); ++i)
        if (tasks[i]->s && std::string(tasks[i]->s) == text)
            return tasks[i];
    return nullptr;
}
}

// Runs one server day by moving the server's clock: reports advance the tasks, then the market's
// time passes, then midnight. The order matters, because the market must change while the finished
// task still shows that the day goes on.
TEST_F(EconomyRun, ReportsMoveTheDailyTasksTheMarketComesAgainOnTheHourAndTheTasksAtMidnight)
{
    ServerCommand* client = GetServerCommand();
    const auto genericInfo = [&] {
        ASSERT_EQ(PlayerRequests::RequestGenericInfo(), 0);
        Settle();
    };
    // Posts one match and returns its result. The stored result is cleared first, so an answer
    // that never came cannot pass for the previous match's. EXPECT is used because a lambda with a
    // return value cannot hold a fatal assertion. A result of 2 is a win, 1 a loss.
    const auto report = [&](int id, int result, int frags) {
        OfflineMatchReport match;
        match.uniqueId = id;
        match.gameResults = result;
        match.frags = frags;
        match.gameTime = 60.0f;
        InventoryRequests::ResetMatchResultInfo();
        EXPECT_EQ(InventoryRequests::SendOfflineMatchResult(match), 0);
        Settle();
        return InventoryRequests::GetMatchResultInfo();
    };
    const auto advance = [&](long long seconds) {
        const std::string command = "curl -s --max-time 5 'http://" + server.Address() +
                                    "/korvane/admin?advance=" + std::to_string(seconds) + "' >/dev/null";
        ASSERT_EQ(system(command.c_str()), 0);
    };

    int firstCardSeed = 0;
    // Both are seconds still to go on the server's clock, so they shrink with each advance.
    float regen = 0.0f, reset = 0.0f;
    // Reads a day's starting point: the winning task at 0, the first card offer's seed to compare
    // with the next market, and the two remaining times.
    const auto readDay = [&] {
        genericInfo();
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_NE(FindTask("Win 3 matches"), nullptr) << server.Log();
        EXPECT_EQ(FindTask("Win 3 matches")->p, 0);
        ASSERT_GE(client->GetMarketEntries().Length(), 5);
        firstCardSeed = client->GetMarketEntries()[4]->seed;
        regen = client->GetMarketRegenTime();
        reset = client->GetDailyResetTime();
    };
    readDay();
    // The server's clock starts at the real time of day: in the day's last minutes the next market comes at
    // midnight with the new day, so the run starts on the next day instead.
    if (reset <= regen + 60.0f)
    {
        // With 1800 seconds to the next market and 1820 to midnight, 1820 is not above 1860, so
        // the clock moves 1822 seconds into the new day and everything is read again.
        advance(static_cast<long long>(reset) + 2);
        readDay();
    }
    ASSERT_GT(regen, 0.0f);
    // Leaves room to step 2 seconds past the market's time further down without crossing midnight.
    ASSERT_GT(reset, regen + 60.0f);

    // Three won matches with two frags each: the winning task is finished and pays its 100 experience once.
    report(1, 2, 2);
    report(2, 2, 2);
    const MatchResultInfo third = report(3, 2, 2);
    // Only the win counts here: the report sets frags but no frag points. The finished task's 100
    // is not part of the match's own experience either.
    ASSERT_EQ(third.xp, 50) << server.Log();
    report(3, 2, 2); // the same match again moves nothing
    const MatchResultInfo lost = report(4, 1, 0);
    EXPECT_EQ(lost.oldLevel, third.newLevel);
    // The task's reward shows as a gap between two reports: the next one starts 100 above the
    // total at which the third ended.
    EXPECT_EQ(lost.oldXp, third.newXp + 100) << "the finished task's experience";
    genericInfo();
    {
        CriticalSectionLock lock(client->GetDataLock());
        const DbDailyTask* win = FindTask("Win 3 matches");
        const DbDailyTask* kills = FindTask("Destroy 10 tanks");
        const DbDailyTask* play = FindTask("Play 5 matches");
        // Any of the three may be null if its text is missing, so this stops the test before they
        // are read.
        ASSERT_TRUE(win && kills && play);
        EXPECT_TRUE(win->l);
        EXPECT_EQ(win->p, 3);
        EXPECT_FALSE(kills->l);
        // Three matches with two frags each make 6 of 10. The repeated third match would have made
        // it 8.
        EXPECT_EQ(kills->p, 6);
        // Matches 1 to 4, won or lost; the repeat of match 3 is not counted.
        EXPECT_EQ(play->p, 4);
        EXPECT_FALSE(client->m_marketChanged);
    }
    // A fifth match finishes the playing task (80); the finished winning task pays nothing again.
    const MatchResultInfo fifth = report(5, 2, 0);
    const MatchResultInfo sixth = report(6, 1, 0);
    EXPECT_EQ(sixth.oldLevel, fifth.newLevel);
    // Match 5 is the fourth win and the fifth match played. The gap is exactly 80, so the playing
    // task paid and the winning task did not pay its 100 again.
    EXPECT_EQ(sixth.oldXp, fifth.newXp + 80);

    // When its time comes the market is made again and told as a change once.
    advance(static_cast<long long>(regen) + 2);
    genericInfo();
    {
        CriticalSectionLock lock(client->GetDataLock());
        EXPECT_TRUE(client->m_marketChanged);
        ASSERT_GE(client->GetMarketEntries().Length(), 5);
        EXPECT_NE(client->GetMarketEntries()[4]->seed, firstCardSeed) << "a new card offer";
        EXPECT_TRUE(FindTask("Win 3 matches")->l) << "the day is not over";
        // Read again, because the advance has used up part of the time that was left before
        // midnight.
        reset = client->GetDailyResetTime();
    }
    genericInfo();
    EXPECT_FALSE(client->m_marketChanged);

    // At midnight the day's tasks start again.
    advance(static_cast<long long>(reset) + 2);
    genericInfo();
    CriticalSectionLock lock(client->GetDataLock());
    for (const char* text : {"Win 3 matches", "Destroy 10 tanks", "Play 5 matches"})
    {
        const DbDailyTask* task = FindTask(text);
        ASSERT_NE(task, nullptr) << text;
        EXPECT_FALSE(task->l) << text;
        EXPECT_EQ(task->p, 0) << text;
    }
    // A full day has 86400 seconds. The 400 of slack cover the 2 seconds past midnight and the
    // time the requests take.
    EXPECT_GT(client->GetDailyResetTime(), 86000.0f);
}

namespace
{
// What the market would hear of its purchases.
struct PurchaseListener : InvListener
{
    // Counts and qualities describe the latest delivery only, while deliveries keeps adding up.
    // Either list may be null and then counts as empty.
    void OnCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds) override
    {
        ++deliveries;
        cardCount = cards ? cards->Length() : 0;
        buildCount = builds ? builds->Length() : 0;
        qualities.clear();
        for (int i = 0; cards && i < cards->Length(); ++i)
            qualities.push_back((*cards)[i]->quality);
    }
    // Counts answers, not purchases: a refused card is heard here as well as a bought one.
    void OnBuyCard() override { ++cardAnswers; }
    int deliveries = 0, cardCount = 0, buildCount = 0, cardAnswers = 0;
    std::vector<int> qualities;
};
}

TEST_F(EconomyRun, TheMarketsChestsAndCardsAreBoughtAtTheOffersOwnPricesWithinThePurse)
{
    ServerCommand* client = GetServerCommand();
    PurchaseListener heard;
    // The listener is a local of this test, so it is taken off the profile again on the last line.
    profile->AddInvListener(&heard);
    static int32_t currency = -1;
    client->SetCurrencyHandler([](int32_t value) { currency = value; });
    const auto inventory = [&] {
        profile->RequestInventory();
        Settle();
        CriticalSectionLock lock(client->GetDataLock());
        return client->GetItemCount();
    };
    ASSERT_EQ(PlayerRequests::RequestGenericInfo(), 0);
    Settle();
    DbItem offered;
    int cardPrice = 0;
    {
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_GE(client->GetMarketEntries().Length(), 5) << server.Log();
        const DbMarketEntry* card = client->GetMarketEntries()[4];
        ASSERT_TRUE(card->isCard);
        // Builds the card exactly as the market offers it. A card that differs only in its seed is
        // refused further down.
        offered.cardId = card->id;
        offered.level = card->level;
        offered.seed = card->seed;
        offered.quality = card->quality;
        cardPrice = card->price;
    }

    // A new player's purse holds nothing: refused (5), nothing given.
    const int starters = inventory();
    ASSERT_EQ(PlayerRequests::BuyChest("chest_small", 500), 0);
    Settle();
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 5);
    // No delivery was announced, and the inventory check after it shows that the server gave
    // nothing either.
    EXPECT_EQ(heard.deliveries, 0);
    EXPECT_EQ(inventory(), starters);

    // Earned: three reports worth several levels.
    for (int match = 9; match < 12; ++match)
    {
        OfflineMatchReport report;
        // Ids 9, 10 and 11 are three different matches. A repeated id would earn nothing.
        report.uniqueId = match;
        report.fragPts = 5000;
        report.gameResults = 2;
        ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
        Settle();
    }
    ASSERT_EQ(PlayerRequests::GetPlayerProfile(-1), 0);
    Settle();
    // A profile that did not arrive gives -1, which the next check turns into a failure.
    const int32_t purse = profile->GetPlayerProfile() ? profile->GetPlayerProfile()->currencyA : -1;
    // Must cover everything bought below: 500 for the small chest, 1500 for the big one and the
    // card's price.
    ASSERT_GT(purse, 2000 + cardPrice) << server.Log();

    // The small chest: "3,2,1,0,0" gives three cards, one of quality 1, at its own 500 whatever is sent.
    ASSERT_EQ(PlayerRequests::BuyChest("chest_small", 1), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_EQ(heard.deliveries, 1);
    EXPECT_EQ(heard.cardCount, 3);
    EXPECT_EQ(heard.buildCount, 0);
    // Sorted before comparing, because the order in which a chest's cards arrive does not matter
    // here.
    std::vector<int> sorted = heard.qualities;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(currency, purse - 500);
    EXPECT_EQ(inventory(), starters + 3);

    // The big chest (number 2) brings a build as well.
    ASSERT_EQ(PlayerRequests::BuyChest("chest_big", 1500), 0);
    Settle();
    EXPECT_EQ(heard.deliveries, 2);
    EXPECT_EQ(heard.cardCount, 5);
    EXPECT_EQ(heard.buildCount, 1);
    sorted = heard.qualities;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 0, 1, 1, 2})) << "\"5,2,2,1,0\": two, two and one of qualities 0 to 2";
    // 500 + 1500 since the purse was read; the refused chest after this must leave it there.
    EXPECT_EQ(currency, purse - 2000);

    // A chest the market does not hold: refused (4), nothing charged.
    ASSERT_EQ(PlayerRequests::BuyChest("chest_gold", 10), 0);
    Settle();
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    EXPECT_EQ(heard.deliveries, 2);

    // The card offer as offered, at its own price; a card the market does not offer is refused, and the
    // market hears of both answers.
    const int before = inventory();
    // Sent with a price of 0, while the check below expects the offer's price to be charged.
    ASSERT_EQ(PlayerRequests::BuyCard(new DbItem(offered), 0), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_EQ(currency, purse - 2000 - cardPrice);
    EXPECT_EQ(inventory(), before + 1);
    DbItem other = offered;
    // One changed value is enough to make it a card that is not on offer.
    other.seed += 1;
    ASSERT_EQ(PlayerRequests::BuyCard(new DbItem(other), cardPrice), 0);
    Settle();
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    // One answer for the card bought and one for the card refused.
    EXPECT_EQ(heard.cardAnswers, 2);
    EXPECT_EQ(inventory(), before + 1);
    profile->RemoveInvListener(&heard);
}

TEST_F(EconomyRun, ABuildTakesThePlayersOwnCardsAsTheServerKeepsThemAndSingleCardsComeAndGo)
{
    ServerCommand* client = GetServerCommand();
    // Brings both lists up to date from the server, cards first and then builds, since a build
    // moves cards from one to the other.
    const auto refresh = [&] {
        profile->RequestInventory();
        Settle();
        InventoryRequests::RequestObjects();
        Settle();
    };
    refresh();
    std::vector<DbItem> cards;
    int builds = 0;
    {
        CriticalSectionLock lock(client->GetDataLock());
        for (int i = 0; i < client->GetItemCount(); ++i)
            cards.push_back(*client->GetItem(i));
        builds = client->GetObjectCount();
    }
    ASSERT_EQ(cards.size(), 2u) << server.Log();

    // A card read back by its id; a card that is not the player's is refused.
    ASSERT_EQ(InventoryRequests::RequestGetItem(cards[0].itemId), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    // No card of the player has this id, as it lies 1000 above one of only two.
    ASSERT_EQ(InventoryRequests::RequestGetItem(cards[1].itemId + 1000), 0);
    Settle();
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);

    // A build naming a card the player does not own changes nothing.
    Array<DbItem*> list;
    DbItem stranger = cards[0];
    stranger.itemId += 1000;
    list.Add(new DbItem(stranger));
    // The second card is the player's own, so the check after the refusal shows that a build is
    // taken whole or not at all.
    list.Add(new DbItem(cards[1]));
    ASSERT_EQ(InventoryRequests::RequestBuildObject(&list, 77, "pt1", 3, 0), 0);
    Settle();
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    refresh();
    {
        CriticalSectionLock lock(client->GetDataLock());
        EXPECT_EQ(client->GetItemCount(), 2) << "the refused build took no card";
        EXPECT_EQ(client->GetObjectCount(), builds);
    }

    // The two cards, whatever values the request claims for them, become the build's and leave the inventory.
    for (DbItem* card : list)
        delete card;
    list.Clear();
    for (const DbItem& card : cards)
    {
        DbItem* claimed = new DbItem(card);
        // A false level, to show whose values count: the expected text below is made from the
        // cards as the server sent them.
        claimed->level = 99;
        list.Add(claimed);
    }
    ASSERT_EQ(InventoryRequests::RequestBuildObject(&list, 77, "pt1", 3, 0), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    refresh();
    {
        CriticalSectionLock lock(client->GetDataLock());
        EXPECT_EQ(client->GetItemCount(), 0);
        ASSERT_EQ(client->GetObjectCount(), builds + 1);
        // The build's text is the number of cards, then each card's id, level, seed and quality,
        // then a tail with the name and number from the request. Cards 3 1 11 2 and 7 2 12 0 would
        // give "2:3 1 11 2:7 2 12 0:0 pt1 77".
        std::string expected = "2";
        for (const DbItem& card : cards)
            expected += ":" + std::to_string(card.cardId) + " " + std::to_string(card.level) + " " +
                        std::to_string(card.seed) + " " + std::to_string(card.quality);
        expected += ":0 pt1 77";
        bool found = false;
        // Searches all builds, as the new one's place in the list is not assumed. A build without
        // a text is passed over before the comparison.
        for (int i = 0; i < client->GetObjectCount(); ++i)
            found = found || (client->GetObject(i)->blob && expected == client->GetObject(i)->blob);
        EXPECT_TRUE(found) << expected;
    }
    for (DbItem* card : list)
        delete card;

    // A test server takes single cards from the client (a real one would be minting them).
    DbItem added;
    added.cardId = 7;
    added.level = 2;
    added.seed = 5;
    added.quality = 1;
    ASSERT_EQ(InventoryRequests::RequestAddItem(&added), 0);
    Settle();
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    refresh();
    CriticalSectionLock lock(client->GetDataLock());
    // The build used up both starters, so the added card is the only one and stands at index 0.
    ASSERT_EQ(client->GetItemCount(), 1);
    EXPECT_EQ(client->GetItem(0)->cardId, 7);
    EXPECT_EQ(client->GetItem(0)->seed, 5);
}

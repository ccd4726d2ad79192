// The economy jobs against fixed replies (a stand-in transport that records what each job sends and answers
// with the pairs a case gives): the keys sent, how each reply is read, what reaches the listener and in which
// order, and what stays in the client's caches.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/ObfuscationKeys.h"
#include "support/TempDir.h"
#include "utils/LogCapture.h"
#include "SDK/utils/Clock.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Guards the canned reply and the record of sent requests: the transport runs while the client's
// worker handles a job, and the tests set and read both from their own thread.
std::mutex g_fixedLock;
// A flat list read two at a time. It stays in place until a test sets another, so each job posted
// in between gets the same answer.
std::vector<std::string> g_fixedReply; // key, value, key, value ...
// Grows by one record per request and is emptied in SetUp, so the last element is the newest
// request of the running test.
std::vector<StubRequest> g_fixedSent;

// Stands in for the network: copies the request into a record, then fills the reply from the
// canned list. An empty list leaves the reply without pairs, which is how the tests express an
// empty answer.
void FixedTransport(const ServerRequestParams& request, ServerRequestParams& reply)
{
    StubRequest record;
    record.command = request.GetCommand();
    // The pairs are copied into strings, so a test can still look at them after the job has
    // finished with its request.
    for (int i = 0; i < request.GetLength(); ++i)
        record.pairs.emplace_back(request.GetPair(i).key, request.GetPair(i).value);
    std::lock_guard<std::mutex> hold(g_fixedLock);
    g_fixedSent.push_back(record);
    // Testing i + 1 rather than size() - 1 matters for an empty list, where the unsigned
    // subtraction would wrap to a huge bound. A key left without a value at the end is dropped.
    for (size_t i = 0; i + 1 < g_fixedReply.size(); i += 2)
        reply.AddStringCopy(g_fixedReply[i].c_str(), g_fixedReply[i + 1].c_str());
}

// Keeps what the match calls hand over (and frees it).
struct EconomyListener : RecordingListener
{
    // Copies of the shared match record, taken at the moment of the call, since the next request
    // changes that record.
    std::vector<MatchResultInfo> results;
    std::vector<LevelUpReward> rewards;
    int rewardLists = 0;
    // -1 stands for a null list and 0 for a list that is there but empty; the tests tell the two
    // apart.
    int rewardCards = -1, rewardBuilds = -1;
    std::vector<std::string> builds;
    // The base class logs the call first, then the record is read through InventoryRequests, not
    // through data, which serves here as a yes-or-no flag.
    void OnMatchResult(int32_t code, intptr_t data) override
    {
        RecordingListener::OnMatchResult(code, data);
        if (data)
            results.push_back(InventoryRequests::GetMatchResultInfo());
    }
    // The listener owns the reward it is handed: it takes a copy for the checks and then frees the
    // original. Data must not be null here.
    void OnLevelUpReward(int32_t code, intptr_t data) override
    {
        RecordingListener::OnLevelUpReward(code, data);
        LevelUpReward* reward = reinterpret_cast<LevelUpReward*>(data);
        rewards.push_back(*reward);
        delete reward;
    }
    void OnMatchRewards(int32_t code, intptr_t data) override
    {
        RecordingListener::OnMatchRewards(code, data);
        TakeRewards(data);
    }
    void OnBuyChest(int32_t code, intptr_t data) override
    {
        RecordingListener::OnBuyChest(code, data);
        TakeRewards(data);
    }
    // Shared by match rewards and chest purchases, which hand over the same structure. It notes
    // the lengths and build texts, then frees the elements, the lists and the structure, in that
    // order. For two cards and a null build list it leaves rewardCards 2 and rewardBuilds -1.
    void TakeRewards(intptr_t data)
    {
        RewardLists* lists = reinterpret_cast<RewardLists*>(data);
        ++rewardLists;
        rewardCards = lists->cards ? lists->cards->Length() : -1;
        rewardBuilds = lists->builds ? lists->builds->Length() : -1;
        // Emptied on each call so that builds describes the latest rewards, while rewardLists
        // keeps counting until a test resets it.
        builds.clear();
        if (lists->cards)
            for (DbItem* card : *lists->cards)
                delete card;
        if (lists->builds)
            for (DbObject* build : *lists->builds)
            {
                // A build without text is kept as an empty string, because making a std::string
                // from a null pointer is undefined.
                builds.push_back(build->blob ? build->blob : "");
                delete build;
            }
        delete lists->cards;
        delete lists->builds;
        delete lists;
    }
    // Trade offers as "id:card:words:time".
    std::vector<std::string> offers;
    void OnTradeOffers(int32_t code, intptr_t data) override
    {
        // The pointer is logged as 1 or 0, since its value differs from run to run: a call with a
        // list ends in ":1" and one without in ":0".
        RecordingListener::OnTradeOffers(code, data ? 1 : 0);
        // Also called when data is 0: a reply without a count reports a null list, and offers is
        // then overwritten as well.
        offers = TakeTradeOffers(data);
    }
    // The read reward as "cards/builds/type" (-1 for a null list).
    std::string readReward;
    void OnReadSysMessage(int32_t code, intptr_t data) override
    {
        RecordingListener::OnReadSysMessage(code, data ? 1 : 0);
        SysMessageReward* reward = reinterpret_cast<SysMessageReward*>(data);
        // A null reward leaves readReward as the previous call set it.
        if (!reward)
            return;
        // One card, no build list and type 3 become "1/-1/3". A null type pointer would show as
        // -9, apart from the -1 of a null list.
        readReward = std::to_string(reward->cards ? reward->cards->Length() : -1) + "/" +
                     std::to_string(reward->builds ? reward->builds->Length() : -1) + "/" +
                     std::to_string(reward->type ? *reward->type : -9);
        if (reward->cards)
            for (DbItem* card : *reward->cards)
                delete card;
        if (reward->builds)
            for (DbObject* build : *reward->builds)
                delete build;
        delete reward->cards;
        delete reward->builds;
        // The type is an allocation of its own behind a pointer, so it is freed separately before
        // the structure that holds it.
        delete reward->type;
        delete reward;
    }
    std::string status;
    void OnGetStatus(int32_t code, intptr_t data) override
    {
        // Logged with a fixed 1 in place of the pointer; the text itself is checked through
        // status.
        RecordingListener::OnGetStatus(code, 1);
        char* text = reinterpret_cast<char*>(data);
        status = text ? text : "";
        // The text arrives as a char array owned by the receiver, hence delete[]; on a null
        // pointer this does nothing.
        delete[] text;
    }
};

// Fixture that joins the client, the canned transport and the listener. A test gives Run a reply
// and a posting function, then compares the returned calls, the request last sent and the client's
// caches.
class EconomyReply : public ServerClientTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first; the transport, listener and user id are then put on top of
        // what it prepared.
        ServerClientTest::SetUp();
        SetServerTransportForTests(&FixedTransport);
        GetServerCommand()->AddConfigListener(&listener);
        // This id comes back as "31" in the owner_id pair of the requests that carry one.
        GetServerCommand()->SetUserId(int64_t{31});
        // The match record is shared state that outlives a test and that a failed reply changes in
        // part, so each test starts from a reset one.
        InventoryRequests::ResetMatchResultInfo();
        std::lock_guard<std::mutex> hold(g_fixedLock);
        g_fixedSent.clear();
    }
    void TearDown() override
    {
        // The worker is drained and its queued calls are delivered while the listener still
        // exists. The listener is a member of this fixture and frees the payloads it gets, so this
        // has to come before the base class tears down.
        GetServerCommand()->WaitForWorker();
        GetServerCommand()->Update();
        ServerClientTest::TearDown();
    }
    // Posts, lets the job answer with the reply and delivers its calls; the calls as "part:slot:code".
    template <typename Post>
    std::vector<std::string> Run(const std::vector<std::string>& reply, Post post)
    {
        {
            // The lock is held just for the assignment. The transport takes the same non-recursive
            // mutex on the worker, so holding it through WaitForWorker below would deadlock.
            std::lock_guard<std::mutex> hold(g_fixedLock);
            g_fixedReply = reply;
        }
        // Dropping the earlier calls means the returned list belongs to this one post. Counters
        // and copies in the listener are not reset here; tests that need that do it themselves.
        listener.calls.clear();
        post();
        // Waiting comes before updating: the job has to finish and queue its calls before Update
        // can deliver them to the listener.
        GetServerCommand()->WaitForWorker();
        GetServerCommand()->Update();
        std::vector<std::string> out;
        // Cuts the last field, the data value, so "1:8:0:12345" becomes "1:8:0". Data can be a
        // pointer that changes between runs; tests that care about it look at
        // listener.calls.back().
        for (const std::string& call : listener.calls)
            out.push_back(call.substr(0, call.rfind(':')));
        return out;
    }
    // Returns a copy made under the lock. With nothing sent yet it returns an empty record, so a
    // check on its keys fails instead of reading past the list.
    StubRequest LastSent()
    {
        std::lock_guard<std::mutex> hold(g_fixedLock);
        return g_fixedSent.empty() ? StubRequest() : g_fixedSent.back();
    }
    // Keeps the order of sending, so comparisons with this list check the sequence of keys as well
    // as their presence. The loop binds to a member of the returned temporary, which keeps that
    // temporary alive until the loop ends.
    std::vector<std::string> SentKeys()
    {
        std::vector<std::string> keys;
        // The job's own keys: the device id and client version SendRequest adds are left out.
        for (const auto& pair : LastSent().pairs)
            if (pair.first != "device_uidA" && pair.first != "scv")
                keys.push_back(pair.first);
        return keys;
    }

    // Registered with the client by address in SetUp. GoogleTest makes a new fixture object for
    // each test, so its lists and counters start fresh.
    EconomyListener listener;
};

int PostMatchResult() { return InventoryRequests::RequestMatchResult(); }
}

// --- Match results ---

TEST_F(EconomyReply, AMatchReplyFillsTheRecordAndItsCallsComeInOrder)
{
    // Each row gives a reply and what must follow from it. In calls, "1:9" is the match result,
    // "1:10" the level-up and "1:11" the rewards.
    const struct
    {
        const char* name;
        std::vector<std::string> reply;
        std::vector<std::string> calls;
        // The reply's fraction times 100 with the rest cut off: 0.456 gives 45.6 and so 45.
        // "1e999" is too large for a floating-point number and must end as 0.
        int32_t progress;
        // Rewards expected and the length of each list. A count key in the reply is enough for a
        // list to exist, even when no card can be read: a count of 2000000000 with no card pairs
        // gives 0 cards, not -1.
        int rewardLists, cards, builds;
    } cases[] = {
        {"a fraction as a percentage", {"xp", "10", "oldLevelProgress", "0.456"}, {"1:9:0"}, 45, 0, 0, 0},
        {"a progress that is no finite number", {"xp", "10", "oldLevelProgress", "1e999"}, {"1:9:0"}, 0, 0, 0, 0},
        {"a level-up alone comes before the result", {"lvl_l", "7"}, {"1:10:0", "1:9:0"}, 0, 0, 0, 0},
        {"a level of 0 is no level-up", {"lvl_l", "0", "xp", "3"}, {"1:9:0"}, 0, 0, 0, 0},
        {"cards without builds",
         {"cards_count", "2", "card_id0", "5", "card_level0", "2", "card_seed0", "9", "card_quality0", "1",
          "card_id1", "6", "card_level1", "3", "card_seed1", "8", "card_quality1", "0"},
         {"1:9:0", "1:11:0"}, 0, 1, 2, -1},
        {"a card lacking its seed is skipped",
         {"cards_count", "2", "card_id0", "5", "card_level0", "2", "card_quality0", "1", "card_id1", "6",
          "card_level1", "3", "card_seed1", "8", "card_quality1", "0"},
         {"1:9:0", "1:11:0"}, 0, 1, 1, -1},
        {"a count past the reply's pairs", {"cards_count", "2000000000"}, {"1:9:0", "1:11:0"}, 0, 1, 0, -1},
        {"neither count: no rewards", {"xp", "1"}, {"1:9:0"}, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One listener serves all rows, so what the previous row left is cleared before the next
        // reply.
        listener.results.clear();
        listener.rewards.clear();
        listener.rewardLists = 0;
        listener.rewardCards = listener.rewardBuilds = 0;
        EXPECT_EQ(Run(c.reply, &PostMatchResult), c.calls);
        // An assertion that stops the test, because the next line reads element 0. It also shows
        // that a reply with just a level-up still yields one match result.
        ASSERT_EQ(listener.results.size(), 1u);
        EXPECT_EQ(listener.results[0].oldLevelProgress, c.progress);
        EXPECT_EQ(listener.rewardLists, c.rewardLists);
        // Without rewards the list lengths keep the 0 set above and say nothing, so they are
        // compared only when lists arrived.
        if (c.rewardLists)
        {
            EXPECT_EQ(listener.rewardCards, c.cards);
            EXPECT_EQ(listener.rewardBuilds, c.builds);
        }
    }
    // The level-up alone: level 7, every other number 0 and no build.
    Run({"lvl_l", "7"}, &PostMatchResult);
    // The last row of the table cleared this list and brought no level-up, so the single entry
    // comes from the request just made.
    ASSERT_EQ(listener.rewards.size(), 1u);
    EXPECT_EQ(listener.rewards[0].level, 7);
    EXPECT_EQ(listener.rewards[0].currency, 0);
    EXPECT_EQ(listener.rewards[0].cardId, 0);
    EXPECT_EQ(listener.rewards[0].cardQuality, 0);
    EXPECT_EQ(listener.rewards[0].cardLevel, 0);
    EXPECT_EQ(listener.rewards[0].lvlR, 0);
    EXPECT_TRUE(listener.rewards[0].build.empty());
}

// The text starts with the number of cards, then gives each card as id, level, seed and quality,
// separated by colons. Cards 11 2 3 1 and 12 4 5 0 give "2:11 2 3 1:12 4 5 0". The closing part is
// "0 " and the paint after its blank, so "name 7#1#2" contributes "7#1#2".
TEST_F(EconomyReply, ARewardBuildBecomesItsTextFormWithThePaintAfterTheBlank)
{
    Run({"tanks_count", "2", "cards_count0", "2", "paint0", "name 7#1#2", "card_id0_0", "11", "card_level0_0", "2",
         "card_seed0_0", "3", "card_quality0_0", "1", "card_id0_1", "12", "card_level0_1", "4", "card_seed0_1", "5",
         "card_quality0_1", "0", "cards_count1", "0"},
        &PostMatchResult);
    EXPECT_EQ(listener.rewardBuilds, 1) << "a build whose card count is 0 is skipped";
    // Stops the test if there is no single build, since the next line reads element 0.
    ASSERT_EQ(listener.builds.size(), 1u);
    EXPECT_EQ(listener.builds[0], "2:11 2 3 1:12 4 5 0:0 7#1#2");
}

// The first request fills the shared record and the second fails. Only xp and currency turn to -1;
// the level numbers still hold the values of the earlier success, so a reader has to look at xp or
// currency to notice the failure.
TEST_F(EconomyReply, AFailedMatchReplySetsXpAndCurrencyToMinusOneAndKeepsTheRest)
{
    Run({"xp", "40", "currency", "4", "newLevel", "5", "oldLevel", "4", "winXP", "20"}, &PostMatchResult);
    // The call keeps code 0 although the reply carries error 9: the failure shows in the record,
    // not in the listener's code.
    EXPECT_EQ(Run({"error", "9"}, &PostMatchResult), std::vector<std::string>{"1:9:0"});
    const MatchResultInfo info = InventoryRequests::GetMatchResultInfo();
    EXPECT_EQ(info.xp, -1);
    EXPECT_EQ(info.currency, -1);
    EXPECT_EQ(info.newLevel, 5);
    EXPECT_EQ(info.oldLevel, 4);
    EXPECT_EQ(info.winXP, 20);
    EXPECT_EQ(Run({}, &PostMatchResult), std::vector<std::string>{"1:9:0"}) << "an empty reply is answered too";
}

TEST_F(EconomyReply, MatchRequestsSendTheirKeysAndNothingOffline)
{
    Run({"xp", "1"}, &PostMatchResult);
    EXPECT_EQ(LastSent().command, 55);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "match", "owner_id"}));
    EXPECT_EQ(LastSent().Get("match"), "0") << "no game mode: match 0";
    EXPECT_EQ(LastSent().Get("owner_id"), "31");

    OfflineMatchReport report;
    report.uniqueId = 77;
    // Fractions are cut toward zero: 12.9 is sent as "12" and -3.7 as "-3", not "-4".
    report.gameTime = 12.9f;
    report.dmgDone = -3.7f;
    // Converting NaN or infinity to an integer is undefined in C++, so these values must be caught
    // before the conversion; both are sent as "0".
    report.dmgTaken = NAN;
    report.dmgDoneSpotting = INFINITY;
    report.param1 = 1;
    report.param2 = 2;
    report.subGameMode = 3;
    // The lambda holds report by reference, which works because Run waits for the worker before it
    // returns.
    Run({"xp", "1"}, [&] { return InventoryRequests::SendOfflineMatchResult(report); });
    const StubRequest sent = LastSent();
    EXPECT_EQ(sent.command, 72);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "uniqueId", "gameMode", "param1",
                                                    "param2", "subGameMode", "gameTime", "gameResults", "frags",
                                                    "deaths", "fragPts", "deathPts", "domPts", "dmgDone", "dmgTaken",
                                                    "dmgDoneSpotting", "dmgPts", "dmgDoneSpottingPts"}));
    EXPECT_EQ(sent.Get("gameTime"), "12");
    EXPECT_EQ(sent.Get("dmgDone"), "-3");
    EXPECT_EQ(sent.Get("dmgTaken"), "0");
    EXPECT_EQ(sent.Get("dmgDoneSpotting"), "0");
    EXPECT_EQ(sent.Get("uniqueId"), "77");

    // With a null first argument two keys go out, and neither session keys nor owner_id are among
    // them.
    Run({}, [] { return InventoryRequests::SendMatchReport(nullptr, "b,c", 4); });
    EXPECT_EQ(LastSent().command, 49);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"lossers", "gamemode"}));
    EXPECT_TRUE(listener.calls.empty()) << "the report's reply is not read";

    GetServerCommand()->SetOfflineMode(true);
    const size_t before = g_fixedSent.size();
    EXPECT_EQ(InventoryRequests::RequestMatchResult(), -1);
    EXPECT_EQ(InventoryRequests::SendOfflineMatchResult(report), -1);
    // Without this wait, a job posted by mistake might not have reached the transport when the
    // sizes are compared, and the check would pass wrongly.
    GetServerCommand()->WaitForWorker();
    EXPECT_EQ(g_fixedSent.size(), before);
}

// --- Generic info ---

namespace
{
int PostGenericInfo() { return PlayerRequests::RequestGenericInfo(); }

// A ".str" image (the localization tables' form), written here apart from the reader.
std::string EconomyStrImage(const std::vector<std::u16string>& strings, int width)
{
    // The image is built in order: the tag, the width and the string count in two bytes each, one
    // offset per string plus an end offset, and then the scrambled characters.
    std::string out = "STRB";
    // Writes a number with its lowest byte first, whatever the machine's own byte order: put(4, 2)
    // gives the bytes 04 00.
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The width is stored as a digit character: width 2 becomes '2' followed by a zero byte.
    put('0' + width, 2);
    put(static_cast<uint32_t>(strings.size()), 2);
    uint32_t offset = 0;
    for (const auto& text : strings)
    {
        put(offset, 4);
        // Offsets count characters, not bytes, and include the closing zero. For "First" and "A
        // gift from %s" (5 and 14 characters) the offsets are 0 and 6, and the end offset is 21.
        offset += static_cast<uint32_t>(text.size() + 1);
    }
    // One more offset than there are strings, giving the end of the last one.
    put(offset, 4);
    for (const auto& text : strings)
        for (size_t i = 0; i <= text.size(); ++i)
        {
            // The loop runs one step past the text, and that step writes the closing zero,
            // scrambled like the other characters.
            const char16_t unit = i < text.size() ? text[i] : 0;
            for (int b = 0; b < width; ++b)
            {
                // A char16_t has two bytes, so higher bytes of a wider form are 0. With width 1
                // just the low byte is written, so such texts must stay within codes 0 to 255.
                const uint8_t plain = b < 2 ? static_cast<uint8_t>(unit >> (8 * b)) : 0;
                // Subtracts first and then applies the XOR, with the byte wrapping modulo 256.
                // Undoing it takes the reverse order: XOR, then add.
                out += static_cast<char>(static_cast<uint8_t>(plain - ObfuscationKeys::kStrScrambleAdd) ^
                                         ObfuscationKeys::kStrScrambleXor);
            }
        }
    return out;
}
}

// Messages name their text by identifier: the table's first entry (index 0) shows nothing, a text with exactly
// one "%s" takes the parameter, any other text is shown as it stands (no argument is read that is not there).
TEST_F(EconomyReply, AMessageEntryFormatsItsTextOnlyWithExactlyOneConversion)
{
    TempDir user, root;
    // Both tables list their strings in the same order, since an identifier's index in the first
    // picks the text in the second: GIFT is index 1 and so is "A gift from %s". Identifiers use
    // one byte per character here and texts two.
    root.Write("data/localization/strings_ID.str", EconomyStrImage({u"FIRST", u"GIFT", u"TWO", u"NUMBER"}, 1));
    root.Write("data/localization/strings_EN.str",
               EconomyStrImage({u"First", u"A gift from %s", u"%s and %s", u"%d points"}, 2));
    // The string tables, folders and file system are global, so what is loaded is dropped before
    // the new folders are set and the language applied.
    StrMgr::Reset();
    SetUserFolder(user.Folder().c_str());
    SetDataRoot(root.Folder().c_str());
    FileSystem::Reset();
    StrMgr::SetLanguageCode("en");
    StrMgr::ApplyLanguageCode();
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
    std::string text;
    {
        // The alerts are checked through the log, so capturing starts before the reply is
        // processed and its text is copied out before the block ends.
        LogCapture log;
        // The entries cover the first identifier, a plain text without identifier, and texts with
        // one "%s", two "%s" and a "%d". Their parameters use the entry's own number, as in
        // msgParam2 for entry 2.
        EXPECT_EQ(Run({"count", "5", "type0", "0", "msgIdStr0", "FIRST", "type1", "0", "msg1", "Plain words",
                       "type2", "0", "msgIdStr2", "GIFT", "msgParam2", "Ann", "type3", "0", "msgIdStr3", "TWO",
                       "msgParam3", "Bo", "type4", "0", "msgIdStr4", "NUMBER", "msgParam4", "Cy"},
                      &PostGenericInfo),
                  std::vector<std::string>{"2:3:0"});
        text = log.Text();
    }
    // The global tables and folders are put back before the checks, which need nothing but the
    // copied log text.
    StrMgr::Reset();
    FileSystem::Reset();
    SetDataRoot("../");
    SetUserFolder("");
    EXPECT_EQ(text.find("alert: First"), std::string::npos) << "the table's first identifier queues nothing";
    EXPECT_NE(text.find("alert: Plain words"), std::string::npos) << text;
    EXPECT_NE(text.find("alert: A gift from Ann"), std::string::npos) << text;
    EXPECT_NE(text.find("alert: %s and %s"), std::string::npos) << text;
    EXPECT_NE(text.find("alert: %d points"), std::string::npos) << text;
}

TEST_F(EconomyReply, GenericInfoSendsItsRequestIndexAndSetsTheTimers)
{
    // The index is kept between requests and tests; starting again from 0 makes the "0" and "1"
    // expected below certain.
    PlayerRequests::ResetRequestIndexForTests();
    EXPECT_EQ(Run({"marketRegenTime", "0", "timeToReset", "100", "count", "0"}, &PostGenericInfo),
              std::vector<std::string>{}) << "no entries: the timers only";
    EXPECT_EQ(LastSent().command, 51);
    EXPECT_EQ(LastSent().Get("reqIdx"), "0");
    // A regeneration time of 0 is stored as -1, not as the current time, and the -5 further down
    // ends the same way.
    EXPECT_EQ(GetServerCommand()->GetMarketRegenTime(), -1.0f);
    // The reply gives seconds from now and the client stores a point in time, so 100 becomes now +
    // 100. The tolerance of 2 allows for time passing between the reply and this check.
    EXPECT_NEAR(GetServerCommand()->GetDailyResetTime(), GetTimeSeconds() + 100.0f, 2.0f);
    Run({"marketRegenTime", "30", "count", "1", "type0", "6"}, &PostGenericInfo);
    EXPECT_EQ(LastSent().Get("reqIdx"), "1");
    EXPECT_NEAR(GetServerCommand()->GetMarketRegenTime(), GetTimeSeconds() + 30.0f, 2.0f);
    // An entry of type 6 needs no further keys to raise this flag.
    EXPECT_TRUE(GetServerCommand()->m_rewardNotice);
    Run({"marketRegenTime", "-5", "count", "0"}, &PostGenericInfo);
    EXPECT_EQ(GetServerCommand()->GetMarketRegenTime(), -1.0f);
}

TEST_F(EconomyReply, GenericInfoEntriesFillTheirCachesByType)
{
    ServerCommand* client = GetServerCommand();
    // One reply with nine entries whose keys end in the entry's number. Market entries land in an
    // order of their own: chest 5 first, card 44 behind it, then chest 9 in front, which gives 9,
    // 5, 44. However many entries there are, the listener gets one call.
    EXPECT_EQ(Run({"count", "9",
                   // 0-2: market offers, chests to the front
                   "type0", "7", "chest0", "5", "chestName0", "five", "price0", "500", "info0", "1,2,3,4,5,6,7",
                   "type1", "7", "chest1", "0", "card_id1", "44", "card_price1", "90", "changed1", "1",
                   "type2", "7", "chest2", "9", "bgFrame2", "3",
                   // 3: two treat draws numbered from the entry's own index; 0 and a decoy "draw_t0" unread
                   "type3", "2", "draws3", "2", "draw_t3", "4", "draw_t4", "6", "draw_t0", "99",
                   // 4: a lost/won pair with only the won card's id
                   "type4", "8", "win_id4", "17",
                   // 5: a slot; 6: a task; 7: a task without "s"; 8: a market entry without "chest"
                   "type5", "1", "cat5", "2", "subtype5", "3", "level5", "4",
                   "type6", "9", "s6", "Win", "x6", "10", "c6", "20", "l6", "1", "nc6", "3",
                   "type7", "9", "x7", "5",
                   "type8", "7"},
                  &PostGenericInfo),
              std::vector<std::string>{"2:3:0"});
    // The caches are shared with the worker, so they are read under the client's data lock.
    CriticalSectionLock lock(client->GetDataLock());
    const Array<DbMarketEntry*>& market = client->GetMarketEntries();
    // Four entries have type 7, but the last one names neither a chest nor a card and adds
    // nothing.
    ASSERT_EQ(market.Length(), 3);
    EXPECT_EQ(market[0]->chestNumber, 9);
    EXPECT_EQ(market[0]->bgFrame, 3);
    // A missing name stays null instead of becoming an empty string, so code that shows it has to
    // test for null.
    EXPECT_EQ(market[0]->chestName, nullptr);
    EXPECT_EQ(market[1]->chestNumber, 5);
    EXPECT_STREQ(market[1]->chestName, "five");
    EXPECT_EQ(market[1]->price, 500);
    // The info text "1,2,3,4,5,6,7" is split by position: the first number is the card count and
    // the next four fill qualities 0 to 3, leaving the fifth slot at 0.
    EXPECT_EQ(market[1]->cardCount, 1);
    EXPECT_EQ((std::vector<int>{market[1]->qualityCounts[0], market[1]->qualityCounts[1],
                                market[1]->qualityCounts[2], market[1]->qualityCounts[3],
                                market[1]->qualityCounts[4]}),
              (std::vector<int>{2, 3, 4, 5, 0}))
        << "seven numbers: the count and qualities 0-3, the rest ignored";
    // A chest number of 0 does not make a chest: the entry is read as a card, with its id and
    // price taken from the card keys.
    EXPECT_TRUE(market[2]->isCard);
    EXPECT_EQ(market[2]->id, 44);
    EXPECT_EQ(market[2]->price, 90);
    EXPECT_TRUE(client->m_marketChanged);
    // Entry 3 announces two draws, read from draw_t3 and draw_t4. The value 99 in draw_t0 must not
    // appear.
    ASSERT_EQ(client->GetTreats().Length(), 2);
    EXPECT_EQ(client->GetTreats()[0]->value, 4);
    EXPECT_EQ(client->GetTreats()[1]->value, 6);
    EXPECT_TRUE(client->m_drawsAvailable);
    // One entry adds to both lists even when it names just one card. The missing side becomes a
    // record of zeros, so the two lists stay the same length and match by index.
    ASSERT_EQ(client->GetLostCards().Length(), 1);
    ASSERT_EQ(client->GetWonCards().Length(), 1);
    const DbItem* lost = client->GetLostCards()[0];
    EXPECT_EQ((std::vector<int>{lost->cardId, lost->level, lost->quality, lost->seed}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(client->GetWonCards()[0]->cardId, 17);
    ASSERT_EQ(client->GetDbSlots().Length(), 1);
    EXPECT_EQ(client->GetDbSlots()[0]->level, 4);
    // Two entries have type 9, but the one without "s" is not stored.
    ASSERT_EQ(client->GetDailyTasks().Length(), 1);
    const DbDailyTask* task = client->GetDailyTasks()[0];
    EXPECT_STREQ(task->s, "Win");
    EXPECT_EQ(task->si, -1) << "no identifier";
    EXPECT_EQ(task->x, 10);
    EXPECT_EQ(task->c, 20);
    EXPECT_TRUE(task->l);
    // The reply has no key for this flag, so it stays false.
    EXPECT_FALSE(task->n);
    EXPECT_EQ(task->nc, 3);
}

TEST_F(EconomyReply, AGenericInfoErrorEmptiesTheCachesAndCallsNoOne)
{
    ServerCommand* client = GetServerCommand();
    Run({"count", "2", "type0", "7", "chest0", "1", "type1", "8", "win_id1", "3"}, &PostGenericInfo);
    // Makes sure there is something to lose before the failing reply; otherwise the empty cache
    // checked below would prove nothing.
    ASSERT_EQ(client->GetMarketEntries().Length(), 1);
    EXPECT_EQ(Run({"error", "9"}, &PostGenericInfo), std::vector<std::string>{});
    EXPECT_EQ(client->GetMarketEntries().Length(), 0);
    EXPECT_EQ(client->GetLostCards().Length(), 1) << "the lost and won lists are kept";
    EXPECT_TRUE(client->HasLastError());
    // A draw count past the reply's pairs reads no further than the pairs.
    EXPECT_EQ(Run({"count", "1", "type0", "2", "draws0", "2000000000", "draw_t0", "1"}, &PostGenericInfo),
              std::vector<std::string>{"2:3:0"});
    // The reply announces 2000000000 draws but carries only draw_t0, so exactly one treat results.
    EXPECT_EQ(client->GetTreats().Length(), 1);
}

// --- Card packs and trades ---

namespace
{
int PostGamble3() { return InventoryRequests::RequestGamble(3); }

// Makes a card on the heap. The arguments run id, level, seed, quality, while some checks list
// quality before seed. Several requests below take the card over; for the build requests the test
// stays the owner and frees it.
DbItem* NewCard(int cardId, int level, int seed, int quality, int itemId = 0)
{
    DbItem* card = new DbItem();
    card->cardId = cardId;
    card->level = level;
    card->seed = seed;
    card->quality = quality;
    card->itemId = itemId;
    return card;
}
}

TEST_F(EconomyReply, AGambleReplyFillsTheCacheWithItsPricesTypeAndPicks)
{
    ServerCommand* client = GetServerCommand();
    // The listener is expected to get the address of the client's own card list, not a copy, so
    // the cards are not the listener's to free.
    const std::string cache = std::to_string(reinterpret_cast<intptr_t>(&client->GetGambleItems()));
    EXPECT_EQ(Run({"count", "4", "id", "12", "type", "chest", "sel", "1", "price2", "99", "ci0", "5", "cl0", "2",
                   "cs0", "3", "cq0", "1", "ci1", "6", "ci2", "7", "ci3", "8"},
                  &PostGamble3),
              std::vector<std::string>{"1:8:0"});
    EXPECT_EQ(listener.calls.back(), "1:8:0:" + cache);
    EXPECT_EQ(LastSent().command, 33);
    // The "id" sent is the argument of the request; the id of 12 in the reply is a separate number
    // and goes into the cache.
    EXPECT_EQ(LastSent().Get("id"), "3");
    {
        CriticalSectionLock lock(client->GetDataLock());
        // The reply says "sel" 1, but for the type "chest" the number of picks is the card count,
        // here 4.
        EXPECT_EQ(client->GetGambleSelect(), 4) << "a chest: every card is the player's, whatever \"sel\" says";
        EXPECT_EQ(client->GetGambleId(), 12);
        EXPECT_STREQ(client->m_gambleType, "chest");
        EXPECT_EQ((std::vector<int>(client->GetGamblePrices(), client->GetGamblePrices() + 5)),
                  (std::vector<int>{50, 150, 99, 1350, 4050}))
            << "only the price the reply names changes";
        ASSERT_EQ(client->GetGambleItems().Length(), 4);
        const DbItem* only = client->GetGambleItems()[1];
        // Keys that are missing leave 0 in the record. Unlike reward cards, a gamble card is kept
        // even if it has nothing but its id.
        EXPECT_EQ((std::vector<int>{only->cardId, only->level, only->quality, only->seed, only->itemId}),
                  (std::vector<int>{6, 0, 0, 0, 0}))
            << "an entry with only its card id";
    }
    // A reply without cards: (0, null), the cache and its picks kept, no error shown.
    EXPECT_EQ(Run({"id", "3"}, &PostGamble3), std::vector<std::string>{"1:8:0"});
    // The last field is 0 this time: the listener is told that no cards came, although the cache
    // still holds the four from before.
    EXPECT_EQ(listener.calls.back(), "1:8:0:0");
    EXPECT_EQ(client->GetGambleItems().Length(), 4);
    EXPECT_FALSE(client->HasLastError());
    // A failure: (0, null) then the error.
    EXPECT_EQ(Run({"error", "9"}, &PostGamble3), std::vector<std::string>{"1:8:0"});
    EXPECT_TRUE(client->HasLastError());
    InventoryRequests::ClearCachedGamble();
    EXPECT_EQ(client->GetGambleItems().Length(), 0);
    EXPECT_EQ(client->m_gambleType, nullptr);
    EXPECT_EQ(client->GetGambleSelect(), 0);
    EXPECT_EQ(client->GetGambleId(), 12) << "the id and prices stay (a reply without cards changed neither)";
}

TEST_F(EconomyReply, AddedCardsAreTheRequestsOnlineAndOffline)
{
    ServerCommand* client = GetServerCommand();
    // Online: the caller's list is emptied at once; a reply with neither key queues nothing.
    Array<DbItem*> cards;
    cards.Add(NewCard(5, 2, 3, 1, 44));
    cards.Add(NewCard(6, 1, 0, 0, 45));
    EXPECT_EQ(Run({"something", "1"}, [&] { return InventoryRequests::RequestAddCards(&cards, 12, 2); }),
              std::vector<std::string>{});
    // The list is empty as soon as the request returns and the test does not free the cards,
    // because they now belong to the request. The same array can therefore be filled again below.
    EXPECT_EQ(cards.Length(), 0);
    EXPECT_EQ(LastSent().command, 34);
    // Each card sends four keys with its number. The item ids 44 and 45 are not sent.
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "count", "extraDraw", "dbId", "ci0",
                                                    "cl0", "cs0", "cq0", "ci1", "cl1", "cs1", "cq1"}));
    EXPECT_EQ(LastSent().Get("extraDraw"), "2");
    EXPECT_EQ(LastSent().Get("dbId"), "12");
    EXPECT_EQ(LastSent().Get("ci1"), "6");
    cards.Add(NewCard(5, 2, 3, 1));
    EXPECT_EQ(Run({"ok", "1"}, [&] { return InventoryRequests::RequestAddCards(&cards, 12, 0); }),
              std::vector<std::string>{"1:12:0"});
    EXPECT_EQ(listener.calls.back(), "1:12:0:1");
    cards.Add(NewCard(5, 2, 3, 1));
    // When both keys are present the error wins: the data field is 0 despite "ok". Here the error
    // number is also the code of the call, unlike the gamble, which reports code 0 for a failure.
    EXPECT_EQ(Run({"error", "10", "ok", "1"}, [&] { return InventoryRequests::RequestAddCards(&cards, 12, 0); }),
              std::vector<std::string>{"1:12:10"});
    EXPECT_EQ(listener.calls.back(), "1:12:10:0");

    // Offline: 1, the inventory cache becomes copies with item id 0, (0, 1) in the next update.
    client->SetOfflineMode(true);
    // Delivers whatever is still queued and then clears the log, so the calls checked below can
    // only come from the offline request.
    client->Update();
    listener.calls.clear();
    cards.Add(NewCard(7, 4, 8, 2, 99));
    cards.Add(NewCard(9, 1, 1, 0, 98));
    EXPECT_EQ(InventoryRequests::RequestAddCards(&cards, 1, 0), 1);
    EXPECT_EQ(cards.Length(), 0);
    {
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_EQ(client->GetItemCount(), 2);
        EXPECT_EQ(client->GetItem(0)->cardId, 7);
        // The card was given item id 99, but the stored copy has 0.
        EXPECT_EQ(client->GetItem(0)->itemId, 0);
        EXPECT_EQ(client->GetItem(1)->cardId, 9);
    }
    // The offline request changes the cache at once but does not call the listener from inside
    // itself; the call waits for the next Update.
    EXPECT_TRUE(listener.calls.empty());
    client->Update();
    EXPECT_EQ(listener.calls, std::vector<std::string>{"1:12:0:1"});
}

TEST_F(EconomyReply, TradeRepliesFillTheTradeCache)
{
    ServerCommand* client = GetServerCommand();
    // Builds two new cards on each use, because the request takes them over and the test may not
    // pass the same ones again.
    const auto trade = [] { return InventoryRequests::RequestTradeCards(NewCard(1, 2, 3, 4, 5), NewCard(6, 7, 8, 9, 10)); };
    EXPECT_EQ(Run({"ok", "1"}, trade), std::vector<std::string>{"1:17:0"});
    EXPECT_EQ(listener.calls.back(), "1:17:0:1") << "no \"count\": (0, 1)";
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "idl", "cil", "cll", "csl", "cql",
                                                    "idw", "ciw", "clw", "csw", "cqw"}));
    // Keys ending in "l" carry the first card and those ending in "w" the second: "cil" is the
    // first card's id, 1, and "cqw" the second card's quality, 9.
    EXPECT_EQ(LastSent().Get("cil"), "1");
    EXPECT_EQ(LastSent().Get("cqw"), "9");
    EXPECT_EQ(Run({"count", "3", "ci0", "1", "cl0", "1", "cs0", "1", "cq0", "1", "ci1", "2", "cl1", "2", "cs1", "2",
                   "cq1", "2", "ci2", "3"},
                  trade),
              std::vector<std::string>{"1:17:0"});
    // The data value reads backwards from what one might expect: 0 means that cards arrived, 1
    // that the reply had no count.
    EXPECT_EQ(listener.calls.back(), "1:17:0:0") << "cards: (0, 0)";
    EXPECT_EQ(client->GetTradeItems().Length(), 2) << "an entry lacking a key is skipped";
    EXPECT_EQ(Run({"error", "4"}, trade), std::vector<std::string>{}) << "a failed trade calls no one";

    // The trade options: error 18 is the alert, no report; others are reported.
    client->m_tradeId = 77;
    const auto options = [] { return InventoryRequests::RequestTradeItem(NewCard(1, 2, 3, 4, 5)); };
    EXPECT_EQ(Run({"error", "18"}, options), std::vector<std::string>{"1:16:0"});
    EXPECT_EQ(listener.calls.back(), "1:16:0:0");
    EXPECT_FALSE(client->HasLastError());
    EXPECT_EQ(LastSent().Get("trid"), "77");
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "id", "card_id", "card_level",
                                                    "card_seed", "card_quality", "trid"}));
    EXPECT_EQ(Run({"count", "2", "id0", "4", "ci0", "1", "cl0", "1", "cs0", "1", "cq0", "1", "ci1", "2"}, options),
              std::vector<std::string>{"1:16:0"});
    // For the trade options 1 means that cards arrived and 0 goes with the alert, the reverse of
    // the trade reply above.
    EXPECT_EQ(listener.calls.back(), "1:16:0:1");
    // The cache held two cards after the earlier trade, so a result of 1 shows that a new reply
    // replaces the old cards instead of adding to them.
    EXPECT_EQ(client->GetTradeItems().Length(), 1);
    EXPECT_EQ(client->GetTradeItems()[0]->itemId, 4);
    InventoryRequests::ClearCachedTradeCards();
    EXPECT_EQ(client->GetTradeItems().Length(), 0);
}

// --- Trades, messages, status, name ---

TEST_F(EconomyReply, TradeOffersKeepCompleteEntriesWithTheirWords)
{
    EXPECT_EQ(Run({"count", "3", "trid0", "1", "ci0", "5", "cl0", "1", "cs0", "2", "cq0", "0", "ce0", "body", "time0",
                   "90", "trid1", "2", "ci1", "6", "cl1", "1", "cs1", "2", "cq1", "0", "ce1", "gun", "cex1", "dmg",
                   "time1", "30", "trid2", "3", "ci2", "7", "cl2", "1", "cs2", "2", "cq2", "0", "ce2", "turret"},
                  &PlayerRequests::GetTradeOffers),
              std::vector<std::string>{"2:11:0"});
    EXPECT_EQ(LastSent().command, 74);
    // Two words are joined by a plus sign, so "gun" and "dmg" give "gun+dmg". The time is a
    // floating-point number printed with six decimals.
    EXPECT_EQ(listener.offers, (std::vector<std::string>{"1:5:body:90.000000", "2:6:gun+dmg:30.000000"}))
        << "no \"time\": skipped; no \"cex\": one word";
    EXPECT_EQ(Run({"ok", "1"}, &PlayerRequests::GetTradeOffers), std::vector<std::string>{"2:11:0"});
    // A reply without a count is reported with a null list, while the error below leads to no
    // call.
    EXPECT_EQ(listener.calls.back(), "2:11:0:0");
    EXPECT_EQ(Run({"error", "9"}, &PlayerRequests::GetTradeOffers), std::vector<std::string>{});
}

TEST_F(EconomyReply, MessagesAreReadByTypeWordAndAnErrorKeepsThem)
{
    ServerCommand* client = GetServerCommand();
    // The numbers are mismatched on purpose: entry 2 has an id but no type and entry 3 a type but
    // no id, so both drop out. Of five entries, numbers 0, 1 and 4 remain and move up to positions
    // 0 to 2.
    EXPECT_EQ(Run({"count", "5", "id0", "1", "type0", "TYPE_CASH", "text0", "Hi", "id1", "2", "type1", "type_nothing",
                   "stringId1", "no_such_identifier", "id2", "3", "type3", "type_card", "id4", "4", "type4",
                   "type_draw", "info4", "x"},
                  &PlayerRequests::GetSysMessages),
              std::vector<std::string>{"2:6:0"});
    EXPECT_EQ(LastSent().command, 66);
    {
        CriticalSectionLock lock(client->GetDataLock());
        const Array<DbSysMessage*>& messages = client->GetSysMessages();
        ASSERT_EQ(messages.Length(), 3) << "entries without a type or an id are skipped";
        // The reply spells the type in capitals, so the word is matched without regard to case.
        EXPECT_EQ(messages[0]->type, SYS_MESSAGE_CASH);
        EXPECT_STREQ(messages[0]->text, "Hi");
        // 0 means that the entry had no identifier and -1 that it had one the table does not know;
        // the two must stay distinct.
        EXPECT_EQ(messages[0]->stringIndex, 0) << "no identifier";
        EXPECT_EQ(messages[1]->type, SYS_MESSAGE_CHEST) << "an unknown word";
        EXPECT_EQ(messages[1]->stringIndex, -1) << "an identifier not in the table";
        EXPECT_EQ(messages[2]->type, SYS_MESSAGE_DRAW);
        EXPECT_STREQ(messages[2]->info, "x");
    }
    EXPECT_EQ(Run({"error", "9"}, &PlayerRequests::GetSysMessages), std::vector<std::string>{});
    EXPECT_EQ(client->GetSysMessages().Length(), 3) << "an error keeps the messages";
}

// A reply without its count is no answer to the request: it is reported as the missing reply, the messages stay
// and the inbox is not told (it would show "no messages"); a count of 0 is an answer and empties the cache.
TEST_F(EconomyReply, AMessagesReplyWithoutItsCountIsAFailureAndKeepsTheMessages)
{
    ServerCommand* client = GetServerCommand();
    // Stops the test if the two messages do not arrive, since the checks that they are kept depend
    // on them.
    ASSERT_EQ(Run({"count", "2", "id0", "1", "type0", "type_card", "id1", "2", "type1", "type_cash"},
                  &PlayerRequests::GetSysMessages),
              std::vector<std::string>{"2:6:0"});
    ASSERT_EQ(client->GetSysMessages().Length(), 2);
    // Three ways to lack the count: no pairs at all, an unrelated pair, and a complete message
    // without "count". The last must not be stored although it could be read.
    const std::vector<std::vector<std::string>> failures = {{}, {"ok", "1"}, {"id0", "3", "type0", "type_card"}};
    for (const std::vector<std::string>& reply : failures)
    {
        EXPECT_EQ(Run(reply, &PlayerRequests::GetSysMessages), std::vector<std::string>{})
            << reply.size() << " values: no listener call";
        EXPECT_EQ(client->GetSysMessages().Length(), 2) << "the messages stay";
        EXPECT_TRUE(client->HasLastError()) << "reported";
        EXPECT_EQ(client->GetLastError(nullptr).errorCode, SERVER_ERROR_NO_REPLY);
    }
    EXPECT_EQ(Run({"count", "0"}, &PlayerRequests::GetSysMessages), std::vector<std::string>{"2:6:0"});
    EXPECT_EQ(client->GetSysMessages().Length(), 0) << "an empty inbox is an answer";
}

TEST_F(EconomyReply, ReadingMessagesSendsTheIdsAndHandsTheRewards)
{
    Array<int> ids;
    ids.Add(7);
    ids.Add(9);
    EXPECT_EQ(Run({"ok", "1"}, [&] { return PlayerRequests::ReadSysMessages(&ids); }),
              std::vector<std::string>{"2:7:0"});
    EXPECT_EQ(LastSent().command, 67);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "count", "id0", "id1"}));
    EXPECT_EQ(LastSent().Get("count"), "2");
    EXPECT_EQ(LastSent().Get("id0"), "7");
    EXPECT_EQ(LastSent().Get("id1"), "9");
    EXPECT_EQ(listener.readReward, "-1/-1/0") << "pairs without cards: null lists and the type";
    EXPECT_EQ(Run({"cards_count", "1", "card_id0", "4", "card_level0", "1", "card_seed0", "1", "card_quality0", "1",
                   "type", "type_card"},
                  [] { return PlayerRequests::ReadSysMessages(nullptr); }),
              std::vector<std::string>{"2:7:0"});
    // A null list of ids is sent as a count of 0, with no id keys after it.
    EXPECT_EQ(LastSent().Get("count"), "0");
    // A key that was not sent reads as an empty string.
    EXPECT_EQ(LastSent().Get("id0"), "");
    EXPECT_EQ(listener.readReward, "1/-1/3");
    EXPECT_EQ(Run({}, [] { return PlayerRequests::ReadSysMessages(nullptr); }), std::vector<std::string>{})
        << "an empty reply queues nothing";
}

TEST_F(EconomyReply, StatusAndNameCopyTheirTextWhenPosted)
{
    ServerCommand* client = GetServerCommand();
    char word[16] = "online";
    EXPECT_EQ(Run({"ok", "1"},
                  [&] {
                      // The buffer is overwritten right after posting, while the job may still be
                      // waiting. A job that kept just the pointer could send "changed" instead of
                      // "online".
                      const int result = PlayerRequests::SetStatus(word);
                      std::snprintf(word, sizeof(word), "changed");
                      return result;
                  }),
              std::vector<std::string>{"2:8:0"});
    EXPECT_EQ(LastSent().Get("status"), "online") << "the text as it was when posted";
    EXPECT_STREQ(PlayerRequests::GetInstance().GetLastStatus(), "online");
    EXPECT_EQ(Run({"status", "away"}, &PlayerRequests::GetStatus), std::vector<std::string>{"2:9:0"});
    EXPECT_EQ(listener.status, "away");
    EXPECT_EQ(Run({"ok", "1"}, &PlayerRequests::GetStatus), std::vector<std::string>{}) << "no status: no call";
    // Both flags are raised by hand so that the checks below can show that the name change lowers
    // them, even though its reply is an error.
    client->m_drawsAvailable = client->m_rewardNotice = true;
    char name[16] = "Eve";
    EXPECT_EQ(Run({"error", "3"},
                  [&] {
                      const int result = PlayerRequests::ChangeUsername(name);
                      std::snprintf(name, sizeof(name), "Mallory");
                      return result;
                  }),
              std::vector<std::string>{});
    EXPECT_EQ(LastSent().Get("username"), "Eve");
    EXPECT_FALSE(client->m_drawsAvailable);
    EXPECT_FALSE(client->m_rewardNotice);
    EXPECT_FALSE(client->HasLastError()) << "the name change reports nothing";
    Run({"ok", "1"}, [] { return PlayerRequests::SyncTankStats(12, "44"); });
    EXPECT_EQ(LastSent().command, 75);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "tank_id", "stats"}));
    DbItem* card = NewCard(5, 2, 3, 1, 40);
    EXPECT_EQ(Run({"error", "4"}, [&] { return PlayerRequests::AddTrade(card, "body spd"); }),
              std::vector<std::string>{"2:2:0"})
        << "the trade frame is told even after an error";
    EXPECT_EQ(LastSent().Get("info"), "body spd");
    // The id sent is the card's item id, 40, not its card id, 5.
    EXPECT_EQ(LastSent().Get("id"), "40");
}

// --- Purchases ---

TEST_F(EconomyReply, AChestReplyHandsItsRewardsAndAFailureCallsNoOne)
{
    ServerCommand* client = GetServerCommand();
    const auto buy = [] { return PlayerRequests::BuyChest("chest_big", 1500); };
    // The second card has an id but no level, seed or quality. The build uses its own keys with
    // two numbers, the first for the build and the second for the card in it.
    EXPECT_EQ(Run({"cards_count", "2", "card_id0", "3", "card_level0", "1", "card_seed0", "5", "card_quality0", "1",
                   "card_id1", "3", "tanks_count", "1", "cards_count0", "1", "card_id0_0", "3", "card_level0_0", "1",
                   "card_seed0_0", "2", "card_quality0_0", "0"},
                  buy),
              std::vector<std::string>{"2:4:0"});
    EXPECT_EQ(LastSent().command, 62);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "chest_name", "price"}));
    EXPECT_EQ(LastSent().Get("chest_name"), "chest_big");
    EXPECT_EQ(LastSent().Get("price"), "1500");
    EXPECT_EQ(listener.rewardCards, 1) << "the card lacking keys is skipped";
    EXPECT_EQ(listener.rewardBuilds, 1);
    EXPECT_FALSE(client->HasLastError());

    // Replies that must not reach the listener. Two counts of 0 belong here as well: a purchase
    // that brings nothing is not handed over as an empty reward.
    const struct
    {
        std::vector<std::string> reply;
        int reported; // 0: nothing reported
    } failures[] = {
        {{"error", "5"}, 5},
        {{"error", "-1", "cards_count", "1"}, 0},
        {{}, 0},
        {{"cards_count", "0", "tanks_count", "0"}, 0},
        {{"ok", "1"}, 0},
    };
    for (const auto& failure : failures)
    {
        EXPECT_EQ(Run(failure.reply, buy), std::vector<std::string>{}) << failure.reply.size();
        // The first row leaves an error behind and the second expects none, so this also checks
        // that a new purchase clears the error of the one before.
        EXPECT_EQ(client->HasLastError(), failure.reported != 0);
        if (failure.reported != 0)
        {
            EXPECT_EQ(client->GetLastError(nullptr).errorCode, failure.reported);
        }
    }
}

TEST_F(EconomyReply, ACardPurchaseSendsTheOffersValuesAndTellsTheMarketAfterAnErrorToo)
{
    ServerCommand* client = GetServerCommand();
    // The card is created inside the call and not freed here, so the request takes it over. Its
    // item id 12 is not among the keys sent.
    EXPECT_EQ(Run({"ok", "1", "curr", "40"}, [] { return PlayerRequests::BuyCard(NewCard(7, 2, 99, 3, 12), 250); }),
              std::vector<std::string>{"2:5:0"});
    EXPECT_EQ(LastSent().command, 63);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "ci", "cl", "cs", "cq", "price"}));
    EXPECT_EQ(LastSent().Get("ci"), "7");
    EXPECT_EQ(LastSent().Get("cs"), "99");
    EXPECT_EQ(LastSent().Get("cq"), "3");
    EXPECT_EQ(LastSent().Get("price"), "250");
    EXPECT_FALSE(client->HasLastError());
    // The call still has code 0 here; the error number is found in the client's last error
    // instead.
    EXPECT_EQ(Run({"error", "4"}, [] { return PlayerRequests::BuyCard(NewCard(7, 2, 99, 3), 250); }),
              std::vector<std::string>{"2:5:0"});
    ASSERT_TRUE(client->HasLastError());
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    // The build senders go without the session head.
    Run({}, [] {
        // Wrapped in a lambda because Run takes a function without arguments. Run ignores its
        // result, so the 0 has no effect.
        PlayerRequests::SendObjectMags(31, 8, "m1");
        return 0;
    });
    EXPECT_EQ(LastSent().command, 38);
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"owner_id", "tank_id", "diff"}));
}

// --- Cards inside a build ---

TEST_F(EconomyReply, BuildCardRequestsNumberBothListsAndLeaveTheCallersRecords)
{
    // Two cards to take out and one to put in, each with distinct numbers so that the keys sent
    // show which card is which.
    Array<DbItem*> out, in;
    out.Add(NewCard(1, 1, 1, 1, 11));
    out.Add(NewCard(2, 2, 2, 2, 12));
    in.Add(NewCard(3, 3, 3, 3, 13));
    EXPECT_EQ(Run({"ok", "1"}, [&] { return InventoryRequests::RequestReplaceCards(9, &out, &in, "7#1"); }),
              std::vector<std::string>{"1:21:0"});
    const StubRequest sent = LastSent();
    EXPECT_EQ(sent.command, 61);
    EXPECT_EQ(sent.Get("tankId"), "9");
    EXPECT_EQ(sent.Get("tankSeed"), "7#1");
    EXPECT_EQ(sent.Get("count"), "3");
    // Both lists share one run of numbers: the cards taken out are 0 and 1 with "to" 0, and the
    // card put in follows as 2 with "to" 1.
    EXPECT_EQ((std::vector<std::string>{sent.Get("to0"), sent.Get("to1"), sent.Get("to2")}),
              (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_EQ(sent.Get("ci2"), "3");
    EXPECT_EQ(sent.Get("qa2"), "1");

    // Empty lists still send a request, with a count of 0 and no card keys.
    Array<DbItem*> none;
    EXPECT_EQ(Run({"ok", "1"}, [&] { return InventoryRequests::RequestReplaceCardsInObject(9, &none, &none); }),
              std::vector<std::string>{"1:20:0"});
    EXPECT_EQ(LastSent().Get("count"), "0");
    EXPECT_EQ(SentKeys(), (std::vector<std::string>{"sessk", "logk", "owner_id", "tankId", "count"}));

    // An accessory request answered with an error reports "Add accesories" and frees none of the caller's
    // records: they stay readable and the caller frees them.
    {
        // The reply is set by hand and not through Run, because Run ends with an Update and the
        // error message has to be read before that.
        std::lock_guard<std::mutex> hold(g_fixedLock);
        g_fixedReply = {"error", "9"};
    }
    InventoryRequests::RequestAddAccessories(nullptr, 9, &out, 120);
    GetServerCommand()->WaitForWorker();
    EXPECT_EQ(LastSent().command, 57);
    EXPECT_EQ(LastSent().Get("price"), "120");
    // The message is read before the next update hands it to the user (and clears it).
    CommandStatus status;
    GetServerCommand()->GetLastError(&status);
    EXPECT_NE(std::string(status.message).find("Add accesories"), std::string::npos) << status.message;
    listener.calls.clear();
    GetServerCommand()->Update();
    // Even after the update the listener has nothing: the failed accessory request shows up in the
    // client's error alone.
    EXPECT_TRUE(listener.calls.empty());
    ASSERT_EQ(out.Length(), 2);
    EXPECT_EQ(out[1]->cardId, 2);
    EXPECT_EQ(Run({"ok", "1"}, [&] { return InventoryRequests::RequestAddCardsToObject(9, &in); }),
              std::vector<std::string>{"1:18:0"});
    EXPECT_EQ(Run({"ok", "1"}, [&] { return InventoryRequests::RequestRemoveCardsFromObject(9, &in); }),
              std::vector<std::string>{"1:20:0"});
    EXPECT_EQ(LastSent().command, 52);
    // The requests in this test left the caller's records alone, so the test frees them here. If
    // one of them began to take ownership, these loops would free the cards twice.
    for (DbItem* card : out)
        delete card;
    for (DbItem* card : in)
        delete card;
}

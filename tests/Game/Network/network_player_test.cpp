// The network players' registry and the host's per-user statistics.
#include "Game/Network/NetworkPlayer.h"
#include "Game/Network/PlayerStats.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Kept at namespace scope because the override is a plain function pointer and has no fixture to
// write into.
std::vector<std::string> g_reports;
// Stands in for the assertion handler. It stores the text, with null becoming an empty string, and
// answers "continue" so that the code after a failed assertion still runs and can be checked.
int RecordReport(const char* text, const char*)
{
    g_reports.push_back(text ? text : "");
    return ASSERT_ANSWER_CONTINUE;
}

class NetworkPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry and the statistics are global, so both are emptied before each test as well
        // as after it.
        DeleteAllNetworkPlayers();
        ResetPlayerStats();
        g_reports.clear();
        SetAssertAnswerOverride(RecordReport);
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        DeleteAllNetworkPlayers();
        ResetPlayerStats();
    }
};
} // namespace

TEST_F(NetworkPlayerTest, The201stPlayerIsReportedAndNeverFound)
{
    std::vector<NetworkPlayer*> players;
    for (int i = 0; i < NETWORK_PLAYER_CAPACITY; ++i)
    {
        players.push_back(new NetworkPlayer(255));
        players.back()->targetId = i;
    }
    EXPECT_TRUE(g_reports.empty());
    // The registry holds no slot for this one, so DeleteAllNetworkPlayers would not free it as it
    // does the others; the unique_ptr owns it instead.
    auto extra = std::make_unique<NetworkPlayer>(7);
    extra->targetId = 900;
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("Expression: 0"), std::string::npos);
    // An index equal to the capacity is one past the last slot and marks a player that was never
    // registered.
    EXPECT_EQ(extra->GetIndex(), NETWORK_PLAYER_CAPACITY);
    EXPECT_EQ(GetNetworkPlayerCount(), NETWORK_PLAYER_CAPACITY);
    // Target id 900 and cid 7 were given to the extra player alone, so a null result shows that
    // the searches do not see it.
    EXPECT_EQ(FindNetworkPlayerByTargetId(900), nullptr);
    EXPECT_EQ(FindNetworkPlayerByCid(7), nullptr);
    extra.reset(); // leaving changes nothing in the full registry
    EXPECT_EQ(GetNetworkPlayerCount(), NETWORK_PLAYER_CAPACITY);
    DeleteAllNetworkPlayers();
    EXPECT_EQ(GetNetworkPlayerCount(), 0);
}

TEST_F(NetworkPlayerTest, DestroyingTheFirstMovesTheLastIntoItsPlace)
{
    NetworkPlayer* first = new NetworkPlayer(0);
    new NetworkPlayer(1);
    NetworkPlayer* third = new NetworkPlayer(2);
    // Removal fills the gap with the last entry: the third player goes from slot 2 to slot 0 and
    // its own index is updated. Indices and order therefore do not survive a deletion.
    delete first;
    EXPECT_EQ(GetNetworkPlayer(0), third);
    EXPECT_EQ(third->GetIndex(), 0);
    EXPECT_EQ(GetNetworkPlayerCount(), 2);
}

TEST_F(NetworkPlayerTest, SearchesFindTheFirstMatchAndCid255NamesNoOne)
{
    GameActor record;
    NetworkPlayer* computer = new NetworkPlayer(255);
    computer->targetId = 12;
    NetworkPlayer* guest = new NetworkPlayer(3);
    guest->Link(&record);
    EXPECT_EQ(record.GetNetworkByte(), 3);
    guest->targetId = 40;

    // The computer player does hold cid 255, yet the search refuses that value; such players are
    // found by target id.
    EXPECT_EQ(FindNetworkPlayerByCid(255), nullptr);
    EXPECT_EQ(FindNetworkPlayerByCid(3), guest);
    EXPECT_EQ(FindNetworkPlayerByCid(4), nullptr);
    EXPECT_EQ(FindNetworkPlayerByTargetId(12), computer);
    EXPECT_EQ(FindNetworkPlayerByTargetId(40), guest);
    EXPECT_EQ(FindNetworkPlayerByRecord(&record), guest);
    // The computer player was never linked to a record, and a null search must not match it.
    EXPECT_EQ(FindNetworkPlayerByRecord(nullptr), nullptr);
    EXPECT_EQ(guest->lastShotTime, 0.0f);
}

TEST_F(NetworkPlayerTest, AReturningUserGetsHisStatisticsEntryBack)
{
    GameActor first;
    first.SetUid(0x100000007LL); // only the low 32 bits are kept
    PlayerStats* stats = PlayerStats::Create(2, &first);
    // 0x100000007 is 2^32 + 7, so the kept half is 7, the id used for the lookups below.
    EXPECT_EQ(stats->userId, 7);
    EXPECT_EQ(stats->firstJoin, 1);
    EXPECT_EQ(stats->leaveReason, 255);
    ASSERT_EQ(PlayerStats::Present().Length(), 1);

    // The arguments are the cid and the leave reason. The entry moves to the departed list as the
    // same object, and its record pointer is cleared.
    PlayerStats::ReportDisconnect(2, 1);
    EXPECT_EQ(PlayerStats::Present().Length(), 0);
    ASSERT_EQ(PlayerStats::Departed().Length(), 1);
    EXPECT_EQ(stats->leaveReason, 1);
    EXPECT_EQ(stats->record, nullptr);
    EXPECT_TRUE(PlayerStats::HasDepartedUser(7));

    GameActor again;
    EXPECT_EQ(PlayerStats::ReconnectUser(0, &again, 3), nullptr); // user id 0 changes nothing
    EXPECT_EQ(PlayerStats::Departed().Length(), 1);
    // The old entry is revived, not copied: the same pointer comes back, bound to the new actor
    // and cid 3. The leave reason becomes 0, not the 255 of a fresh entry.
    EXPECT_EQ(PlayerStats::ReconnectUser(7, &again, 3), stats);
    EXPECT_EQ(PlayerStats::Present().Length(), 1);
    EXPECT_EQ(PlayerStats::Departed().Length(), 0);
    EXPECT_EQ(stats->record, &again);
    EXPECT_EQ(stats->cid, 3);
    EXPECT_EQ(stats->firstJoin, 0);
    EXPECT_EQ(stats->leaveReason, 0);
    EXPECT_FALSE(PlayerStats::HasDepartedUser(7));
}

TEST_F(NetworkPlayerTest, ADisconnectMovesOnlyTheMatchingPresentEntry)
{
    GameActor a, b;
    a.SetUid(1);
    b.SetUid(2);
    PlayerStats* first = PlayerStats::Create(1, &a);
    PlayerStats* second = PlayerStats::Create(2, &b);
    PlayerStats::ReportDisconnect(2, 0);
    ASSERT_EQ(PlayerStats::Departed().Length(), 1);
    EXPECT_EQ(PlayerStats::Departed()[0], second);
    EXPECT_EQ(PlayerStats::Present()[0], first);
    // An unknown cid leaves the present list as it was.
    PlayerStats::ReportDisconnect(5, 0); // no such connection
    EXPECT_EQ(PlayerStats::Present().Length(), 1);
}

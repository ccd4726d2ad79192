/*
 * Exercises the player's unlock record and the manager of unlock events through direct calls with
 * small hand-made states. The record tests set or read the status arrays themselves and, where a
 * report matters, attach a listener that stores each callback for comparison. The last test uses a
 * fixture that points the user folder at a temporary directory, writes a scrambled event file
 * there, loads it into a second manager and fires the loaded events by their conditions. Firing
 * depends on that load, and the closing failed load must leave the manager empty.
 */
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Unlocks.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct RecordingListener : UnlocksListener
{
    void OnAchievementEvent(int eventId) override { events.push_back(eventId); }
    void OnUnlockAchievement(int achievementId) override { unlocked.push_back(achievementId); }
    void OnStoreStat(const char* name, int value) override { stats.emplace_back(name, value); }
    std::vector<int> events, unlocked;
    std::vector<std::pair<std::string, int>> stats;
};

// Builds a heap event for the manager's array; the test pushes the pointer and never deletes it
// itself. Without text, parameterString stays as the constructor left it.
UnlockEvent* MakeEvent(int type, int p1, int p2, const char* text = nullptr)
{
    UnlockEvent* e = new UnlockEvent();
    e->eventType = type;
    e->parameterInt1 = p1;
    e->parameterInt2 = p2;
    if (text)
    {
        e->parameterString = new char[strlen(text) + 1];
        strcpy(e->parameterString, text);
    }
    return e;
}
} // namespace

TEST(Unlocks, FreshRecordHasOnlyTheFirstMissionAvailable)
{
    Unlocks unlocks;
    EXPECT_EQ(unlocks.missionUnlocks[0], AvailabelMissionStatusType);
    for (int i = 1; i < UNLOCK_MISSION_COUNT; ++i)
        ASSERT_EQ(unlocks.missionUnlocks[i], LockedMissionStatusType) << i;
    // A checkpoint tells the two resets apart: Reset(false) keeps it, Reset(true) clears it.
    unlocks.missionCheckPoint[3] = 2;
    unlocks.Reset(false);
    EXPECT_EQ(unlocks.missionCheckPoint[3], 2);
    unlocks.Reset(true);
    EXPECT_EQ(unlocks.missionCheckPoint[3], 0);
}

TEST(Unlocks, MissionResultsOpenTheNextLockedMissionOnly)
{
    struct Case
    {
        int position, status, nextBefore, nextAfter;
    };
    // After a result of 3 on mission 5, slot 6 goes from 0 to 1 but keeps a 4 it already had; a
    // result of 0 opens nothing. Position 127 has no next slot, and 128 and -1 lie outside the
    // array. A -1 in the last two columns means there is no next slot to prepare or check.
    const Case cases[] = {{5, 3, 0, 1}, {5, 3, 4, 4}, {5, 0, 0, 0}, {127, 2, -1, -1}, {128, 2, -1, -1}, {-1, 2, -1, -1}};
    for (const Case& c : cases)
    {
        Unlocks unlocks;
        if (c.position + 1 >= 0 && c.position + 1 < UNLOCK_MISSION_COUNT && c.nextBefore >= 0)
            unlocks.missionUnlocks[c.position + 1] = c.nextBefore;
        // The snapshot is taken after the next slot is prepared and before the call, so a rejected
        // position can be compared over the whole array.
        Unlocks before;
        memcpy(before.missionUnlocks, unlocks.missionUnlocks, sizeof(before.missionUnlocks));
        unlocks.SetMissionUnlock(c.position, c.status);
        if (c.position >= 0 && c.position < UNLOCK_MISSION_COUNT)
        {
            EXPECT_EQ(unlocks.missionUnlocks[c.position], c.status);
        }
        if (c.nextAfter >= 0)
        {
            EXPECT_EQ(unlocks.missionUnlocks[c.position + 1], c.nextAfter) << c.position;
        }
        else if (c.position != 127)
        {
            // Position 127 is kept out of this comparison because its own slot does change, to 2.
            EXPECT_EQ(memcmp(before.missionUnlocks, unlocks.missionUnlocks, sizeof(before.missionUnlocks)), 0);
        }
    }
}

TEST(Unlocks, FourteenMedalsReportAchievementEvent24)
{
    Unlocks unlocks;
    RecordingListener listener;
    unlocks.listener = &listener;
    for (int i = 0; i < 13; ++i)
        unlocks.SetMissionUnlock(i, BronzeMissionStatusType);
    EXPECT_TRUE(listener.events.empty());
    // The fourteenth medal is gold after thirteen bronze ones, so both kinds count towards the
    // total, and the event must come exactly once.
    unlocks.SetMissionUnlock(13, GoldMissionStatusType);
    EXPECT_EQ(listener.events, std::vector<int>{24});
}

TEST(Unlocks, DrillsLandInSetsCompleteOnSixAndUnlockAt50)
{
    Unlocks unlocks;
    RecordingListener listener;
    unlocks.listener = &listener;
    // Sets count from 1 with ten places each: set 3, place 4 is (3 - 1) * 10 + 4 = 24, and the
    // set's own status is at index 2.
    unlocks.SetDrillStatus(3, 4, 7);
    EXPECT_EQ(unlocks.drillsStatus[24], 7);
    // With place 4 already filled these make five, one short of completing the set.
    for (int place : {0, 1, 2, 3})
        unlocks.SetDrillStatus(3, place, 1);
    EXPECT_EQ(unlocks.drillsSetsStatus[2], 0);
    unlocks.SetDrillStatus(3, 5, 1);
    EXPECT_EQ(unlocks.drillsSetsStatus[2], 1); // places 26..29 still empty
    EXPECT_EQ(listener.stats.back(), (std::pair<std::string, int>("drills", 6)));
    EXPECT_TRUE(listener.unlocked.empty());
    // Five sets of nine places add 45 drills to the 6 already stored, giving 51.
    for (int set = 10; set < 15; ++set)
        for (int place = 0; place < 9; ++place)
            unlocks.SetDrillStatus(set, place, 2);
    EXPECT_EQ(listener.stats.back().second, 51);
    EXPECT_EQ(listener.unlocked.front(), 23);

    const int before = static_cast<int>(listener.stats.size());
    // Each pair has a set outside 1..200 or a place outside 0..9. By the index formula {0, 9} and
    // {1, -1} would both land on -1, and {201, 0} and {200, 10} on 2000, so set and place must
    // each be checked. A rejected call reports no stat.
    for (auto [set, place] : std::vector<std::pair<int, int>>{{0, 9}, {201, 0}, {-5, 3}, {1, -1}, {200, 10}})
        unlocks.SetDrillStatus(set, place, 3);
    EXPECT_EQ(static_cast<int>(listener.stats.size()), before);
}

TEST(Unlocks, CampaignMissionsOpenAtTheirOwnIdUnlessMarkedLocked)
{
    Unlocks unlocks;
    // The ids are not the places among the "CMP" entries: each mission opens its own entry.
    const char* types[] = {"CMP", "TUT", "CMP", "CMP,FRE", nullptr, "CMP", "CMP", "CMP"};
    const bool locked[] = {false, false, true, false, false, false, false, false};
    // Read the three arrays by column: the null type at id 2 is skipped, "CMP,FRE" at id 4 counts
    // as a campaign entry, and the last two ids fall outside the array and must write nothing.
    const int ids[] = {0, 9, 1, 4, 2, 3, -1, UNLOCK_MISSION_COUNT};
    // A mission that already has a result must not be lowered to merely available.
    unlocks.missionUnlocks[3] = GoldMissionStatusType;
    unlocks.OpenCampaignMissions(types, locked, ids, 8);
    EXPECT_EQ(unlocks.missionUnlocks[0], 1);
    EXPECT_EQ(unlocks.missionUnlocks[1], 0); // locked in the list
    EXPECT_EQ(unlocks.missionUnlocks[2], 0); // not a campaign entry
    EXPECT_EQ(unlocks.missionUnlocks[3], GoldMissionStatusType);
    EXPECT_EQ(unlocks.missionUnlocks[4], 1);
    EXPECT_EQ(unlocks.missionUnlocks[9], 0); // the tutorial's id
}

TEST(Unlocks, TutorialsDoneWhenAllFiveHaveResults)
{
    Unlocks unlocks;
    for (int i = 0; i < 4; ++i)
        unlocks.tutorialsStatus[i] = 1;
    EXPECT_FALSE(unlocks.AreAllTutorialsDone());
    // A different non-zero value completes the five, so any mix of 1 and 3 counts as done.
    unlocks.tutorialsStatus[4] = 3;
    EXPECT_TRUE(unlocks.AreAllTutorialsDone());
}

class UnlocksFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGamePrototypes();
        // The old folder is copied before it is replaced, so TearDown can put it back while the
        // temporary directory still exists.
        m_oldUser = GetUserFolder();
        SetUserFolder(dir.Folder().c_str());
    }
    void TearDown() override { SetUserFolder(m_oldUser.c_str()); }
    TempDir dir;
    std::string m_oldUser;
};

TEST_F(UnlocksFile, ScrambledEventsRoundTripAndFireByCondition)
{
    UnlocksMgr written;
    UnlocksMgr& source = written;
    SValueList fields;
    source.DescribeFields(fields);
    // The array is reached through the field description, so this relies on the field keeping the
    // name "events" and its array type.
    SArrayBase* events = static_cast<SArrayBase*>(fields.Find("events")->address);
    for (int level = 1; level <= 12; ++level)
        events->Push(MakeEvent(ET_RANK, level, -1));
    events->Push(MakeEvent(ET_START, -1, -1));
    events->Push(MakeEvent(ET_CAMPAIGN_MISSION_WIN, 2, 3));
    events->Push(MakeEvent(ET_ACE_POINTS, 500, -1));
    UnlockEvent* achievement = MakeEvent(ET_ACHIEVEMENT, 9, -1, "tankdestroyer100");
    UnlockItem* item = new UnlockItem();
    item->itemType = IT_TANK;
    achievement->items.PushItem(item);
    events->Push(achievement);
    ASSERT_TRUE(SaveSerializableText(&source, "specific_info.cfg", SERIALIZE_SCRAMBLE));
    // Scrambled: the names are not readable as they stand.
    std::ifstream in(dir.Folder() + "specific_info.cfg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("ET_RANK"), std::string::npos);

    UnlocksMgr loaded;
    ASSERT_TRUE(loaded.Load("specific_info.cfg"));
    // Twelve rank events and four others make 16; the achievement, pushed last, is at index 15.
    ASSERT_EQ(loaded.GetEventCount(), 16);
    EXPECT_STREQ(loaded.GetEvent(15)->parameterString, "tankdestroyer100");
    ASSERT_EQ(loaded.GetEvent(15)->items.Length(), 1);
    EXPECT_EQ(loaded.GetEvent(15)->items.At(0)->itemType, IT_TANK);

    // Ranks 1 to 10 fire out of the twelve stored; 11 and 12 stay above the level.
    EXPECT_EQ(loaded.FireLevelEvents(10), 10);
    EXPECT_EQ(loaded.FireLevelEvents(10), 10); // applied again on every call
    EXPECT_EQ(loaded.FireEventsOfType(ET_START), 1);
    EXPECT_EQ(loaded.FireMissionWinEvents(2, 3), 1);
    // Both parameters must match: the stored event is for 2 and 3.
    EXPECT_EQ(loaded.FireMissionWinEvents(2, 4), 0);
    EXPECT_EQ(loaded.FireAcePointsEvents(499), 0);
    EXPECT_EQ(loaded.FireAcePointsEvents(500), 1);
    EXPECT_EQ(loaded.FireAchievementEvents(9), 1);
    EXPECT_EQ(loaded.GetUnlockedItemCount(), 0);

    // A failed load also drops the 16 events loaded before it.
    EXPECT_FALSE(loaded.Load("missing.cfg"));
    EXPECT_EQ(loaded.GetEventCount(), 0);
}

/*
 * Pins down social entry points that do no real work: login leaves the user logged out, counts
 * stay at zero, and joining or leaving a squad answers false. Both tests call ResetSocialPlatform
 * before and after their checks, because the state record belongs to the whole process and one
 * left by an earlier test would break the nullptr check.
 */
#include "SDK/utils/SocialPlatform.h"

#include <gtest/gtest.h>

TEST(SocialPlatform, StateRecordIsMadeOnce)
{
    ResetSocialPlatform();
    EXPECT_EQ(PlatformState::Get(), nullptr);
    PlatformState* first = PlatformState::EnsureCreated();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flag, 0);
    EXPECT_EQ(PlatformState::EnsureCreated(), first);
    EXPECT_EQ(PlatformState::Get(), first);
    ResetSocialPlatform();
}

TEST(SocialPlatform, EntriesGiveTheirFixedAnswersWhateverTheArguments)
{
    ResetSocialPlatform();
    EXPECT_STREQ(GetDeviceIdentifier(), "DEVICEID");
    EXPECT_STREQ(GetAdvertisingIdentifier(), "DEVICEID");
    SocialManager* social = SocialManager::GetInstance();
    EXPECT_EQ(SocialManager::GetInstance(), social);
    social->Login();
    EXPECT_FALSE(social->IsLoggedIn());
    EXPECT_FALSE(social->IsAvailable());
    // The smallest id, an ordinary one and the largest a uint32_t can hold, so neither end of the
    // range gets its own answer.
    for (uint32_t id : {0u, 7u, 0xFFFFFFFFu})
    {
        social->InviteFriend(id);
        EXPECT_FALSE(social->JoinSquad(id));
    }
    social->PostMessage(nullptr);
    EXPECT_FALSE(social->LeaveSquad());
    EXPECT_EQ(social->GetPendingRequestCount(), 0);
    EXPECT_EQ(social->GetFriendCount(), 0);
    EXPECT_EQ(social->GetSquads().count, 0);

    const FbUserInfo* me = social->GetCurrentUser();
    const uint8_t defaults[7] = {1, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(me->words[i], 0u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(me->flags[i], defaults[i]);

    SocialFeed* feed = SocialFeed::GetInstance();
    feed->Refresh();
    EXPECT_FALSE(feed->IsLoading());
    EXPECT_EQ(feed->GetEntries().count, 0);
    ResetSocialPlatform();
}

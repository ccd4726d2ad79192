#pragma once
// The social-network and device interface of the platform layer (users, squads, a news feed, a device
// identifier). This desktop platform has no social network behind it: every entry point exists and answers
// with a fixed, harmless result (no user, no squad, an empty feed, not logged in). Implemented in
// platforms/linux/SocialPlatform.cpp. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>
#include <string>

void ResetSocialPlatform();

// The platform state record, made once on first use (achievements and the menu screen ensure it exists).
struct PlatformState
{
    uint8_t flag = 0;
    uint8_t reserved[11] = {};

    // Makes the record on the first call; later calls return the same record.
    static PlatformState* EnsureCreated();
    // The record, or null before EnsureCreated.
    static PlatformState* Get();
};
static_assert(sizeof(PlatformState) == 12, "the platform state record is 12 bytes");

struct FbUserInfo
{
    uint32_t words[4] = {0, 0, 0, 0};
    uint8_t flags[7] = {1, 0, 0, 1, 0, 0, 0};
};

struct FbSquadInfo
{
    uint32_t id = 0;
    std::string name;
};

// One news item: four owned texts, released with the entry.
struct FeedEntry
{
    std::string texts[4];
};

class SocialManager
{
public:
    static SocialManager* GetInstance();

    bool IsAvailable() const { return false; }
    bool IsLoggedIn() const { return false; }
    void Login() {}
    void Logout() {}
    void RequestFriends() {}
    void RequestSquads() {}
    void PostMessage(const char*) {}
    void InviteFriend(uint32_t) {}
    bool JoinSquad(uint32_t) { return false; }
    bool LeaveSquad() { return false; }
    int GetPendingRequestCount() const { return 0; }

    FbUserInfo* GetCurrentUser() { return &m_currentUser; }
    const Array<FbUserInfo*>& GetFriends() const { return m_friends; }
    const Array<FbUserInfo*>& GetSquadMembers() const { return m_squadMembers; }
    const Array<FbSquadInfo*>& GetSquads() const { return m_squads; }
    int GetFriendCount() const { return m_friends.count; }
    // Releases every user and squad record held.
    void ClearRecords();

private:
    friend void ResetSocialPlatform();
    SocialManager() = default;
    ~SocialManager();

    Array<FbSquadInfo*> m_squads;
    Array<FbUserInfo*> m_friends;
    Array<FbUserInfo*> m_squadMembers;
    FbUserInfo m_currentUser;
};

class SocialFeed
{
public:
    static SocialFeed* GetInstance();

    void Refresh() {}
    bool IsLoading() const { return false; }
    const Array<FeedEntry*>& GetEntries() const { return m_entries; }
    // Releases every entry with its texts.
    void Clear();

private:
    friend void ResetSocialPlatform();
    SocialFeed() = default;
    ~SocialFeed();
    Array<FeedEntry*> m_entries;
};

// "DEVICEID": this platform has no device identifier to offer.
const char* GetDeviceIdentifier();
const char* GetAdvertisingIdentifier();
// Forgets the platform state, the managers and their records (tests).
void ResetSocialPlatform();

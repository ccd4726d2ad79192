/*
 * Keeps three process-wide objects in file-level pointers, each made on first request. The manager
 * and the feed own the records in their lists and free them in their destructors.
 * ResetSocialPlatform deletes all three, so pointers fetched earlier must not be used afterwards,
 * and the next request makes a new object.
 */
#include "SDK/utils/SocialPlatform.h"

namespace
{
PlatformState* g_platformState = nullptr;
SocialManager* g_socialManager = nullptr;
SocialFeed* g_socialFeed = nullptr;
}

PlatformState* PlatformState::EnsureCreated()
{
    if (!g_platformState)
        g_platformState = new PlatformState();
    return g_platformState;
}

// Never creates the object: null until EnsureCreated has run, and again after a reset.
PlatformState* PlatformState::Get() { return g_platformState; }

SocialManager* SocialManager::GetInstance()
{
    if (!g_socialManager)
        g_socialManager = new SocialManager();
    return g_socialManager;
}

SocialManager::~SocialManager() { ClearRecords(); }

void SocialManager::ClearRecords()
{
    // A record must stand in one list only, or it would be deleted twice.
    for (FbSquadInfo* squad : m_squads)
        delete squad;
    for (FbUserInfo* user : m_friends)
        delete user;
    for (FbUserInfo* user : m_squadMembers)
        delete user;
    m_squads.Clear();
    m_friends.Clear();
    m_squadMembers.Clear();
    m_currentUser = FbUserInfo();
}

SocialFeed* SocialFeed::GetInstance()
{
    if (!g_socialFeed)
    {
        g_socialFeed = new SocialFeed();
        g_socialFeed->Clear();
    }
    return g_socialFeed;
}

SocialFeed::~SocialFeed() { Clear(); }

void SocialFeed::Clear()
{
    for (FeedEntry* entry : m_entries)
        delete entry;
    m_entries.Clear();
}

const char* GetDeviceIdentifier() { return "DEVICEID"; }
const char* GetAdvertisingIdentifier() { return "DEVICEID"; }

void ResetSocialPlatform()
{
    delete g_platformState;
    g_platformState = nullptr;
    delete g_socialManager;
    g_socialManager = nullptr;
    delete g_socialFeed;
    g_socialFeed = nullptr;
}

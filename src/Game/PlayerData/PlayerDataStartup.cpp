/*
 * Joins the achievements, the unlock events and the global settings, then rebuilds the player's
 * progress from the saved statistics. The links run both ways: the achievements get pointers into
 * the settings, and the settings' unlock record reports back through a static listener. Start-up
 * makes these links before it replays events and saves last, so the file holds the final state.
 */
#include "Game/PlayerData/PlayerDataStartup.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"

namespace player_data_startup
{
void SaveGlobalSettings() { GetSettings().Save(); }

// The unlock record's reports go to the achievements.
class UnlocksToAchievements : public UnlocksListener
{
public:
    void OnAchievementEvent(int eventId) override { ReportAchievementEvent(eventId); }
    void OnUnlockAchievement(int achievementId) override { UnlockAchievement(achievementId); }
    void OnStoreStat(const char* name, int value) override
    {
        // Without a store the stat is dropped.
        if (AchievementStore* store = GetAchievementServices().store)
            store->SetStat(name, value);
    }
};

// Static because the settings keep a bare pointer to it.
UnlocksToAchievements s_unlocksListener;
}

void InstallPlayerDataServices()
{
    Settings& settings = GetSettings();
    // Editing a copy of the current services keeps the fields not set here, such as the store.
    AchievementServices services = GetAchievementServices();
    services.statistics = &settings.statistics;
    services.unlocks = &UnlocksMgr::GetInstance();
    services.saveSettings = &player_data_startup::SaveGlobalSettings;
    SetAchievementServices(services);
    settings.unlocks.listener = &player_data_startup::s_unlocksListener;
}

void InitPlayerData()
{
    InstallPlayerDataServices();
    Settings& settings = GetSettings();
    BuildAchievements();
    UnlocksMgr& unlocks = UnlocksMgr::GetInstance();
    unlocks.Reset();
    unlocks.Load();
    unlocks.FireEventsOfType(ET_START);
    unlocks.FireLevelEvents(settings.statistics.GetPlayerLevel(nullptr));
    unlocks.FireAcePointsEvents(settings.statistics.GetXpPoints(nullptr));
    unlocks.ClearItems();
    for (int id = 0; id < ACHIEVEMENT_COUNT; ++id)
        if (settings.statistics.achUnlocked[id])
            unlocks.FireAchievementEvents(id);
    // The campaign missions that do not start locked are open to the player.
    const MissionList& missions = MissionList::GetInstance();
    const char* types[MISSION_SLOTS] = {};
    bool locked[MISSION_SLOTS] = {};
    int ids[MISSION_SLOTS] = {};
    int count = 0;
    // Empty slots are skipped and the arrays packed: with only slots 0 and 2 filled, entries 0 and
    // 1 are written and count is 2.
    for (int slot = 0; slot < MISSION_SLOTS; ++slot)
        if (const MapInfoCfg* mission = missions.Get(slot))
        {
            types[count] = mission->type;
            locked[count] = mission->locked;
            ids[count] = mission->campaignId;
            ++count;
        }
    settings.unlocks.OpenCampaignMissions(types, locked, ids, count);
    // Called first because GetSelectedStack gives null while no inventory exists.
    KelvoInventory::Get();
    settings.GetSelectedStack();
    settings.options.ClampValues();
    settings.Save();
}

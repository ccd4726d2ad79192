// The match's statistics and achievement events: kills of tanks, the guest's online games and wins, and
// the result's event.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

// Turns kills and match ends into achievement events and saved statistics. OnObjectKilled judges
// one kill as it happens and may report several events for it, while RecordMatchStatistics and
// ReportModeAchievement work from the finished match. Events go out through ReportEvent; online
// games and wins go to the object from GetStatistics, which callers test for null. The running
// event points are static, so they carry over from one match to the next.
int GameModeKelvo::s_scoreEventPoints = 0;

namespace kelvostats_detail
{
// The achievement event of a kill by the victim's last damage type; -1 for none.
int KillEventOfDamageType(int damageType)
{
    switch (damageType)
    {
    case 3: return 29;
    case 4: return 30;
    case 5: return 31;
    case 6: return 32;
    case 8: return 33;
    default: return -1;
    }
}
} // namespace kelvostats_detail

// Ranks by valueB alone: 0 gives 3, 1 or 2 gives 2, and everything else, a missing result
// included, gives 1.
int GetMedalFromResult(const GameMode::ResultInfo* result)
{
    if (!result)
        return 1;
    if (result->valueB == 0)
        return 3;
    if (result->valueB == 1 || result->valueB == 2)
        return 2;
    return 1;
}

void GameModeKelvo::ReportEvent(int eventId) { ReportAchievementEvent(eventId); }

Statistics* GameModeKelvo::GetStatistics() { return GetAchievementServices().statistics; }

void GameModeKelvo::OnObjectKilled(GameObject* victim, GameObject* killer)
{
    TankObject* tank = victim ? victim->AsTank() : nullptr;
    if (!tank)
        return;
    GameObject* player = GetPlayerObject();
    // The events of one kill add up: a rear hit scored as a network client reports 9, 11 and 10,
    // then perhaps 12 and one event for the damage type.
    if (m_playerActor && player && killer == player)
    {
        ReportEvent(9);
        if (tank->lastHitFromRear)
            ReportEvent(11);
        if (IsNetworkClient())
            ReportEvent(10);
        TankObject* own = player->AsTank();
        if (own && own->tankClass <= 2 && (tank->tankClass == 7 || tank->tankClass == 4))
            ReportEvent(12);
        const int byType = kelvostats_detail::KillEventOfDamageType(victim->GetAttackerMode());
        if (byType >= 0)
            ReportEvent(byType);
    }
    else if (player && victim->GetDetectedBy() == player)
        ReportEvent(34);
    // Tested apart from the chain above, because the player's own death can go with either of its
    // branches or with neither.
    if (player && victim == player && victim->GetLife() <= 0.0f)
        ReportEvent(7);
}

void GameModeKelvo::RecordMatchStatistics()
{
    Statistics* stats = GetStatistics();
    GameObject* player = GetPlayerObject();
    StackCfg* stack = player ? player->GetStackCfg() : nullptr;
    // A test drive in the hangar is no online game.
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    const bool testDriving = hangar && hangar->IsTestDriveOn();
    if (stats && stack && IsNetworkClient() && !testDriving)
    {
        const int32_t id = static_cast<int32_t>(stack->m_dbId);
        const ResultInfo* result = GetResultInfo();
        if (result && result->kind == KELVO_RESULT_WON)
            stats->AddOnlineWin(id); // a win is a game too
        else
            stats->AddOnlineGame(id);
        stats->SaveStatsFile();
    }
    GameScore* score = m_playerActor ? m_playerActor->GetScore() : nullptr;
    if (score && (m_matchKind == KELVO_KIND_KOH || m_matchKind == KELVO_KIND_CTB))
    {
        // The sum may be negative, so the total is held at zero: 5 points and a match worth -8
        // leave 0, not -3.
        s_scoreEventPoints += ComputeScoreEventPoints(score, m_matchKind);
        if (s_scoreEventPoints < 0)
            s_scoreEventPoints = 0;
    }
}

void GameModeKelvo::ReportModeAchievement(int resultCode)
{
    switch (resultCode)
    {
    case KELVO_RESULT_LOST: ReportEvent(19); break;
    case KELVO_RESULT_WON: ReportEvent(18); break;
    case KELVO_RESULT_TIE: ReportEvent(20); break;
    default: break;
    }
}

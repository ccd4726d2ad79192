// King of the hill: the hill's shares, the bar, and the end when a team takes the hill.
#include "Game/GameModes/GameModeKOH.h"

#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/TeamAI_KOH.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "Game/Network/NetworkGameHandler.h"

#include <algorithm>
#include <cmath>

namespace
{
// Score and player events are plain numbers here: the share event is written for each team while
// the hill is neutral, the winner event is reported once the match is over.
constexpr int kHillShareEvent = 3;
constexpr float kHillRoomClosingShare = 0.75f;
// A base definition counts as a hill when its spawnMask holds this bit; the 35 returned by
// GetModeMask (32 + 2 + 1) contains it too.
constexpr uint32_t kHillMaskBit = 32;
constexpr int32_t kHillMarker = 153;
constexpr int kHillWinnerEvent = 17;
} // namespace

GameModeKOH::GameModeKOH() { m_matchKind = CUSTOM_KIND_KOH; }

bool GameModeKOH::HasRequiredSpawnPoints()
{
    GetSpawnPointDef(0, SpawnPointDef::SPAWN_BASE);
    GetSpawnPointDef(1, SpawnPointDef::SPAWN_BASE);
    return true;
}

void GameModeKOH::ResetDefPosition(ObjectDef* definition)
{
    if (m_hill)
        FaceTowards(definition, m_hill->GetPosition());
}

// Positive influence belongs to team 0 and negative to team 1, with one point of dead zone on
// either side of zero. With max 100, v = 76 gives shares 0.75 and 0, v = -76 gives 0 and 0.75, and
// v = 0.5 gives 0 and 0. Full influence of 100 yields only 0.99.
void GameModeKOH::ComputeShares(float v, float max, float& share0, float& share1)
{
    // A hill nobody can fill gives nobody a share (and divides by nothing).
    if (!(max > 0.0f))
    {
        share0 = share1 = 0.0f;
        return;
    }
    share0 = std::clamp((v - 1.0f) / max, 0.0f, 1.0f);
    share1 = std::fabs(std::clamp((v + 1.0f) / max, -1.0f, 0.0f));
}

// Maps -max .. max onto 0 .. 1, with 0.5 for an even hill: v = 50 of 100 gives 0.75.
float GameModeKOH::ComputeFill(float v, float max) { return max > 0.0f ? (v / max + 1.0f) * 0.5f : 0.0f; }

void GameModeKOH::UpdateObjects()
{
    ClearScoreObjectiveFlags(this);
    GameModeCustom::UpdateObjects();
}

void GameModeKOH::SetupMatch()
{
    InitMapWeather();
    ResetTimedEnvValue();
    if (m_teams)
        m_teams->SetAllRelations(TEAM_RELATION_ENEMY);
    InitSpawnPointSelection();
    SetMatchState(MATCH_STATE_WAITING);

    // Cleared first so that a layout without a matching hill leaves null here, which the other
    // methods test for, and not a pointer from an earlier set-up.
    m_hill = nullptr;
    if (m_mapEditor)
    {
        // With several hills in the layout the last one counts.
        Array<ObjectDef*> hills;
        for (ObjectDef* definition : m_mapEditor->GetObjectDefs())
            if (GameBaseDef* base = RCast<GameBaseDef>(definition))
                if ((base->spawnMask & kHillMaskBit) != 0 && base->customIndex == m_customSpawnIndex)
                    hills.Add(base);
        // An object is created and marked for each matching definition, but only the last one
        // created decides the match through m_hill.
        for (ObjectDef* definition : hills)
            if (auto* hill = dynamic_cast<GameBaseObject*>(CreateObject(definition, nullptr)))
            {
                hill->ShowAsMapMarker(kHillMarker);
                m_hill = hill;
            }
    }
    // The AIs receive m_hill by value, so they are made after the hill exists; it may still be
    // null. Guests make none.
    if (!IsNetworkClient() && m_teams)
        for (int team = 0; team < 2; ++team)
            if (GameTeam* record = m_teams->GetTeam(team))
                record->SetTeamAI(new TeamAI_KOH(record, this, m_hill));

    SpawnCaptureTeams();
    if (TankHUD* hud = GetTankHud(); hud && hud->GetRoot())
        hud->AttachWidget(HudDominationBar::MODE_HILL);
    // Only an offline match starts here; a networked one stays in the waiting state when set-up
    // ends.
    if (!IsNetworkClient() && !IsNetworkHost())
    {
        SetMatchState(MATCH_STATE_RUNNING);
        HideChatButton();
    }
    ResetGameplayTips();
}

void GameModeKOH::UpdateModeRules()
{
    if (m_matchState == MATCH_STATE_RUNNING)
    {
        UpdateGameplayTips();
        // Shares are written only while the hill is neutral, so the last ones written stay in the
        // score records once a team takes it.
        if (m_hill && m_hill->GetBaseTeam() == BASE_NEUTRAL_TEAM)
        {
            float shares[2];
            ComputeShares(m_hill->GetInfluence(), m_hill->GetMaxInfluence(), shares[0], shares[1]);
            for (int team = 0; team < 2; ++team)
                if (GameTeamScore* score = GetTeamScoreRecord(team))
                    score->SetValue(kHillShareEvent, shares[team]);
            NetworkGameHandler& network = NetworkGameHandler::GetInstance();
            if (IsNetworkHost() && network.AcceptsConnections() &&
                (shares[0] > kHillRoomClosingShare || shares[1] > kHillRoomClosingShare))
                network.StopIncomingConnections();
        }
    }
    if (!m_hill)
        return;
    TankHUD* hud = GetTankHud();
    if (HudDominationBar* bar = hud ? hud->dominationBar : nullptr)
    {
        // Stretches the fill from 0 .. 1 to -1 .. 1: v = 50 of 100 is a fill of 0.75 and a balance
        // of 0.5. This runs in every match state and on guests as well.
        bar->SetBalance(ComputeFill(m_hill->GetInfluence(), m_hill->GetMaxInfluence()) * 2.0f - 1.0f);
        GameObject* player = GetPlayerObject();
        bar->SetSide(player && player->GetTeamId() == 1);
    }
}

void GameModeKOH::UpdateMatchTimer()
{
    GameModeCustom::UpdateMatchTimer();
    // Any owner other than neutral ends the match, whichever team it is; a guest leaves that
    // decision to the host.
    if (m_matchState == MATCH_STATE_RUNNING && !IsNetworkClient() && m_hill &&
        m_hill->GetBaseTeam() != BASE_NEUTRAL_TEAM)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeKOH::RenderHud()
{
    if (m_matchState != MATCH_STATE_OVER)
        GameModeCustom::RenderHud();
}

void GameModeKOH::OnMatchOver(bool abandoned)
{
    GameModeCustom::OnMatchOver(abandoned);
    if (!abandoned && m_playerActor && IsPlayerWinner())
        ReportEvent(kHillWinnerEvent);
}

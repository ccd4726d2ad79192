// Team deathmatch, and the set-up, facing and team labels that it shares with team last man standing.
#include "Game/GameModes/GameModeTDM.h"

#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <cstdio>

namespace
{
// Tanks are dealt to teams 0 and 1 in turn, so this has to stay even for equal sides; 14 gives
// seven each, the player's tank included.
constexpr int kTwoTeamOfflineTanks = 14;
constexpr int32_t kTeamBaseMarker = 153;
constexpr int kKillEvent = 0; // the scoring event of a kill, counted with the other object
} // namespace

// --- class quotas ----------------------------------------------------------------------------------------------

void TwoTeamClasses::MakeQuotas(int count, float difficulty, int quota[3])
{
    const int third = count / 3;
    // The shift moves places from the weakest quota to the last one and leaves the sum at three
    // thirds. For 14 tanks at difficulty 0.5, third is 4 and q is 1, so the quotas are 3, 4 and 5.
    // The player draws none, so 13 draws meet 12 places and the last one gets class 0. A quota at
    // or below zero counts as spent.
    const int q = int(std::ceil(2.0f * difficulty));
    quota[0] = third - q;
    quota[1] = third;
    quota[2] = third + q;
}

// Takes one place from the first quota that has any left and writes it back to the caller's array,
// so all draws of one set-up must share that array.
int TwoTeamClasses::FromQuotas(int quota[3], int draw, bool lastManStanding)
{
    if (quota[0] > 0)
    {
        --quota[0];
        // Draws 0 to 24 give class 1 and 25 to 75 class 2; 76 to 99 give class 2 as well, or class
        // 5 in last man standing.
        if (draw < 25)
            return 1;
        return !lastManStanding || draw <= 75 ? 2 : 5;
    }
    if (quota[1] > 0)
    {
        --quota[1];
        return !lastManStanding || draw <= 75 ? 3 : 6;
    }
    if (quota[2] > 0)
    {
        --quota[2];
        return !lastManStanding || draw <= 75 ? 4 : 7;
    }
    return 0;
}

// --- the shared parts of the two-team modes ----------------------------------------------------------------------

void GameModeCustom::FaceTowards(ObjectDef* definition, const Vector3& point)
{
    if (!definition)
        return;
    const Vector3 delta = point - definition->GetPosition();
    // A tank standing on the point has no direction to face: it keeps the rotation it has.
    if (delta.x * delta.x + delta.z * delta.z <= 0.0f)
        return;
    // Yaw 0 looks along negative z, hence both minus signs: a point 10 units towards negative x
    // gives atan2(10, 0), a quarter turn. Pitch and roll are reset to zero.
    definition->SetRotation(Vector3(0.0f, std::atan2(-delta.x, -delta.z), 0.0f));
}

void GameModeCustom::FaceEnemySpawn(ObjectDef* definition)
{
    if (!definition)
        return;
    // Any team but 0 is turned towards the base point of team 0.
    const int enemy = definition->team == 0 ? 1 : 0;
    FaceTowards(definition, GetSpawnPointDef(enemy, SpawnPointDef::SPAWN_BASE)->GetPosition());
}

GameTeamScore* GameModeCustom::GetTeamScoreRecord(int team)
{
    // Null when there is no team list, no such team or no score, so callers have to test the
    // result.
    GameTeam* record = m_teams ? m_teams->GetTeam(team) : nullptr;
    return record ? record->GetScore() : nullptr;
}

void GameModeCustom::UpdateTeamLabels()
{
    GameObject* player = GetPlayerObject();
    if (!m_playerActor || !m_teams)
        return;
    int kills[2] = {0, 0};
    for (int team = 0; team < 2; ++team)
        if (GameTeam* record = m_teams->GetTeam(team))
            if (GameTeamScore* score = record->GetScore())
                kills[team] = score->GetCountFor(kKillEvent);
    // With no player object the labels are shown from the side of team 1.
    const int own = player && player->GetTeamId() == 0 ? 0 : 1;
    // The player's side comes first: with 5 kills for team 0 and 9 for team 1, a player of team 1
    // sees 9, then 5.
    const int shown[2] = {kills[own], kills[1 - own]};
    for (int i = 0; i < 2; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", shown[i]);
        int n = 0;
        for (; text[n] && n < 15; ++n)
            m_teamLabelTexts[i][n] = char16_t(text[n]);
        m_teamLabelTexts[i][n] = 0;
    }
    if (TankHUD* hud = GetTankHud(); hud && hud->GetRoot())
        hud->SetTeamLabels(m_teamLabelTexts[0], m_teamLabelTexts[1]);
}

void GameModeCustom::SetupTwoTeamMatch(bool lastManStanding)
{
    InitMapWeather();
    ResetTimedEnvValue();
    if (m_teams)
        m_teams->SetAllRelations(TEAM_RELATION_ENEMY);
    InitSpawnPointSelection();
    SetMatchState(MATCH_STATE_WAITING);

    for (int team = 0; team < 2; ++team)
    {
        SpawnPointDef* point = GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE);
        // The team-base markers come from the loaded map's points only.
        if (m_mapEditor)
            if (GameObject* marker = CreateObject(point, nullptr))
                marker->ShowAsMapMarker(kTeamBaseMarker);
    }
    const bool guest = IsNetworkClient();
    const bool networked = guest || IsNetworkHost();
    if (!guest && m_teams)
        for (int team = 0; team < 2; ++team)
            if (GameTeam* record = m_teams->GetTeam(team))
            {
                record->SetTeamAI(new TeamAI_TDM(record, this));
            }

    // A guest creates no tanks here, a host just its own player tank, and an offline match all 14.
    const int count = networked ? (guest ? 0 : 1) : kTwoTeamOfflineTanks;
    int quota[3];
    TwoTeamClasses::MakeQuotas(count, GetSetupSettings().difficulty, quota);
    // The index also picks the side, because a tank's team is its index modulo 2: offline the
    // player lands in team 0 or 1 at random, while a host is index 0 and so team 0.
    const int playerIndex = networked ? 0 : int(GlobalRandom().NextU64() & 1u);
    const int level = GetPlayerCardLevel();
    const float difficulty = GetSetupSettings().difficulty;
    for (int i = 0; i < count; ++i)
    {
        TankDef* definition;
        if (i == playerIndex)
        {
            definition = CreateTeamPlayerTankDef(playerIndex);
        }
        else
        {
            // The upper half of the random number, reduced to the 0 to 99 that FromQuotas expects.
            const int draw = int((GlobalRandom().NextU64() >> 32) % 100);
            const int tankClass = TwoTeamClasses::FromQuotas(quota, draw, lastManStanding);
            // The team AI moves the tanks: they start halted.
            definition = lastManStanding
                             ? CreateComputerTankDef(tankClass, level - 1, level + 2, 1, difficulty, GetPlayerLevel())
                             : CreateComputerTankDef(tankClass, level - 1, level + 2, 1, 1.0f, level);
        }
        // Quotas are spent in the same order as the tanks are dealt, so consecutive places of a
        // quota go to opposite sides and the teams stay close in strength.
        SpawnTeamTank(definition, i & 1);
    }
    FinishSoloSetup();
}

// --- team deathmatch -------------------------------------------------------------------------------------------

GameModeTDM::GameModeTDM() { m_matchKind = CUSTOM_KIND_TDM; }

bool GameModeTDM::HasRequiredSpawnPoints()
{
    // The results are dropped on purpose: asking for a base point is what makes a missing one, so
    // the answer can be true without a test.
    GetSpawnPointDef(0, SpawnPointDef::SPAWN_BASE);
    GetSpawnPointDef(1, SpawnPointDef::SPAWN_BASE);
    return true;
}

void GameModeTDM::OnMatchOver(bool abandoned)
{
    GameModeCustom::OnMatchOver(abandoned);
    if (abandoned || !m_playerActor || !IsPlayerWinner())
        return;
    GameScore* own = m_playerActor->GetScore();
    GameObject* player = m_playerActor->GetObject();
    if (!own || !player)
        return;
    // First of its own team: nobody of the team killed more.
    for (GameScore* score : m_scoringManager.GetScoreList())
    {
        GameActor* owner = score->GetOwner();
        GameObject* object = owner ? owner->GetObject() : nullptr;
        // The comparison is strict, so a tie still counts as first: with 7 kills each the event is
        // earned, with a teammate at 8 it is not.
        if (score != own && object && object->GetTeamId() == player->GetTeamId() &&
            score->GetCountFor(kKillEvent) > own->GetCountFor(kKillEvent))
            return;
    }
    ReportEvent(25);
}

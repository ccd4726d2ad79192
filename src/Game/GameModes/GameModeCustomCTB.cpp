// Capture the base: the bases, the resource tick, the lead and its announcer, the bar; and the tanks of the
// base and hill matches.
#include "Game/GameModes/GameModeCustomCTB.h"

#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/TeamAI_CTB.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
// Counts the player too: 13 computer tanks and one player, seven a side.
constexpr int kCaptureOfflineTanks = 14;
// The bit a base's spawnMask must carry to take part; GetModeMask's 67 (64 + 2 + 1) contains it as
// well.
constexpr uint32_t kBaseMaskBit = 64;
constexpr int32_t kBaseMarker = 153;
constexpr int kAllBasesEvent = 26;
// Shares of the 700 lead limit: the announcer speaks above 560, and the host stops taking players
// above 630.
constexpr float kLeadAnnounce = 0.8f;
constexpr float kLeadRoomClosing = 0.9f;
constexpr int kLineOwnLead = 34;
constexpr int kLineEnemyLead = 33;
constexpr int kLineBaseGained = 31;
constexpr int kLineBaseLost = 32;
} // namespace

// --- the tanks of the base and hill matches ----------------------------------------------------------------------

void GameModeCustom::SpawnCaptureTeams()
{
    // A guest spawns no tanks, a host only its own, and an offline match all 14.
    const bool guest = IsNetworkClient();
    const bool networked = guest || IsNetworkHost();
    const int count = networked ? (guest ? 0 : 1) : kCaptureOfflineTanks;
    const float difficulty = GetSetupSettings().difficulty;
    Array<int> classes;
    CaptureBaseTankClasses(count, difficulty, classes);
    // Both the player's slot and its team, since teams go by i & 1. Offline it is 0 or 1 at
    // random; a host is always slot 0 on team 0.
    const int playerIndex = networked ? 0 : int(GlobalRandom().NextU64() & 1u);
    const int level = GetPlayerCardLevel();
    // Counted apart from i because the player's slot uses no class: with the player in slot 1,
    // slot 2 takes classes[1].
    int computer = 0;
    for (int i = 0; i < count; ++i)
    {
        TankDef* definition;
        if (i == playerIndex)
        {
            definition = CreateTeamPlayerTankDef(playerIndex);
        }
        else
        {
            const int tankClass = computer < classes.Length() ? classes[computer] : 0;
            ++computer;
            // The team AI moves the tanks: they start halted.
            definition = CreateComputerTankDef(tankClass, level - 1, level + 2, 1, 1.0f, level);
        }
        // Even slots join team 0 and odd ones team 1, so 14 tanks split evenly.
        SpawnTeamTank(definition, i & 1);
    }
    // After the loop, when the player's tank exists; on a guest without a player object the call
    // returns at once.
    FollowPlayerTank(false);
}

// --- capture the base ------------------------------------------------------------------------------------------

GameModeCTB::GameModeCTB() { m_matchKind = CUSTOM_KIND_CTB; }

bool GameModeCTB::HasRequiredSpawnPoints()
{
    GetSpawnPointDef(0, SpawnPointDef::SPAWN_BASE);
    GetSpawnPointDef(1, SpawnPointDef::SPAWN_BASE);
    return true;
}

// Team 1 is turned to home base 0 and any other team to home base 1. The definition's position
// must be set already, and FindHomeBases must have run.
void GameModeCTB::ResetDefPosition(ObjectDef* definition)
{
    if (!definition)
        return;
    if (GameBaseObject* target = m_homeBases[definition->team == 1 ? 0 : 1])
        FaceTowards(definition, target->GetPosition());
}

GameBaseObject* GameModeCTB::FindNearestBase(const Vector3& position)
{
    KV_ERROR_MSG(m_bases.Length() > 0, "No bases found in CTB map.");
    GameBaseObject* best = nullptr;
    float bestDistance = 0.0f;
    for (GameBaseObject* base : m_bases)
    {
        // Squared lengths order the bases as true distances would, without the square root.
        const float d = (base->GetPosition() - position).LengthSquared();
        if (!best || d < bestDistance)
        {
            best = base;
            bestDistance = d;
        }
    }
    return best;
}

// Both entries are cleared first, so a match without bases keeps no pointer to an earlier one's.
// With a single base both teams share it as home.
void GameModeCTB::FindHomeBases()
{
    m_homeBases[0] = m_homeBases[1] = nullptr;
    // Leaves before FindNearestBase, which would report an error for an empty list.
    if (m_bases.Length() == 0)
        return;
    for (int team = 0; team < 2; ++team)
        m_homeBases[team] = FindNearestBase(GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE)->GetPosition());
}

float GameModeCTB::GetTeamResources(int team)
{
    KV_ERROR_MSG(team >= 0 && team <= 126, "Invalid team id.");
    if (team < 0 || team > 126)
        return 0.0f;
    GameTeamScore* score = GetTeamScoreRecord(team);
    return score ? score->GetValue(kResourceEvent) : 0.0f;
}

void GameModeCTB::UpdateObjects()
{
    ClearScoreObjectiveFlags(this);
    GameModeCustom::UpdateObjects();
}

// The steps depend on each other: the bases are created first, then the home bases are chosen
// among them, then the team AIs and tanks that use those are made. The match waits throughout, and
// only an offline one is set running at the end.
void GameModeCTB::SetupMatch()
{
    m_previousLead = 0.0f;
    InitMapWeather();
    ResetTimedEnvValue();
    if (m_teams)
        m_teams->SetAllRelations(TEAM_RELATION_ENEMY);
    SetMatchState(MATCH_STATE_WAITING);
    InitSpawnPointSelection();
    // Starts with a full interval, so the first payment comes after 5 s of running play.
    m_tickInterval = m_tickLeft = kResourceInterval;

    m_bases.Clear();
    if (m_mapEditor)
    {
        // Matching definitions are gathered first and created in a second pass, so the editor's
        // list is not being walked while objects are made.
        Array<ObjectDef*> found;
        for (ObjectDef* definition : m_mapEditor->GetObjectDefs())
            if (GameBaseDef* base = RCast<GameBaseDef>(definition))
                if ((base->spawnMask & kBaseMaskBit) != 0 && base->customIndex == m_customSpawnIndex)
                    found.Add(base);
        // A failed creation gives null, which the cast passes on, so m_bases never receives a null
        // from here.
        for (ObjectDef* definition : found)
            if (auto* base = dynamic_cast<GameBaseObject*>(CreateObject(definition, nullptr)))
            {
                base->ShowAsMapMarker(kBaseMarker);
                m_bases.Add(base);
            }
    }
    FindHomeBases();
    // The team AIs read the bases and the home bases.
    if (!IsNetworkClient() && m_teams)
        for (int team = 0; team < 2; ++team)
            if (GameTeam* record = m_teams->GetTeam(team))
                record->SetTeamAI(new TeamAI_CTB(record, this));

    // Needs the home bases, because each tank is turned towards the enemy's as it is placed.
    SpawnCaptureTeams();
    if (TankHUD* hud = GetTankHud(); hud && hud->GetRoot())
    {
        hud->AttachWidget(HudDominationBar::MODE_BASES);
        hud->ShowScores(true);
    }
    m_leadLimit = kLeadLimit;
    m_shownBases[0] = m_shownBases[1] = 0;
    // Offline there is nobody to wait for; a host or guest stays in the waiting state here.
    if (!IsNetworkClient() && !IsNetworkHost())
    {
        SetMatchState(MATCH_STATE_RUNNING);
        HideChatButton();
    }
    ResetGameplayTips();
}

// Pays at most once a call and carries the overshoot over, so payments keep their 5 s average:
// 0.01 s left and a step of 0.03 s leave 4.98 s, not 5.
void GameModeCTB::UpdateResourceTick(float dt)
{
    m_tickLeft -= dt;
    if (m_tickLeft >= 0.0f)
        return;
    m_tickLeft += m_tickInterval;
    for (GameBaseObject* base : m_bases)
    {
        const int team = base->GetBaseTeam();
        if (team == BASE_NEUTRAL_TEAM)
            continue;
        // A base with a gain of 2 adds 5 * 2 = 10 to its holder; several bases of one team add up.
        if (GameTeamScore* score = GetTeamScoreRecord(team))
            score->AddValue(kResourceEvent, m_tickInterval * base->GetResourcesGain(), nullptr);
    }
}

// Neutral bases count for neither side, so one of them is enough to hold back the all-bases event.
void GameModeCTB::CountBases(int& team0, int& team1)
{
    team0 = team1 = 0;
    for (GameBaseObject* base : m_bases)
    {
        if (base->GetBaseTeam() == 0)
            ++team0;
        else if (base->GetBaseTeam() == 1)
            ++team1;
    }
    GameObject* player = GetPlayerObject();
    // Without bases 0 == 0 would pass the test below and report the event.
    if (!player || m_bases.Length() == 0)
        return;
    const int all = m_bases.Length();
    if ((player->GetTeamId() == 1 && team1 == all) || (player->GetTeamId() == 0 && team0 == all))
        ReportEvent(kAllBasesEvent);
}

void GameModeCTB::UpdateModeRules()
{
    int held[2] = {0, 0};
    // Only a running match pays resources and goes through CountBases, which may report the event;
    // in other states the bases are just counted, so the bar stays right.
    if (m_matchState == MATCH_STATE_RUNNING)
    {
        UpdateResourceTick(FrameTime);
        CountBases(held[0], held[1]);
        UpdateGameplayTips();
    }
    else
    {
        for (GameBaseObject* base : m_bases)
            if (base->GetBaseTeam() == 0 || base->GetBaseTeam() == 1)
                ++held[base->GetBaseTeam()];
    }
    // The lead as a signed share of the limit, positive for team 0: 350 against 0 gives 0.5. It is
    // not clamped and can pass 1.
    const float e = (GetTeamResources(0) - GetTeamResources(1)) / kLeadLimit;
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    if (std::fabs(e) > kLeadRoomClosing && IsNetworkHost() && network.AcceptsConnections())
        network.StopIncomingConnections();

    // The announcer speaks from the player's side: its lead or the enemy's passing 80 %, then a base gained or lost.
    GameObject* player = GetPlayerObject();
    const float p = m_previousLead;
    // Without a player, or with one of any team but 1, the view is that of team 0.
    const int side = player && player->GetTeamId() == 1 ? 1 : 0;
    const float own = side == 0 ? e : -e;
    const float ownBefore = side == 0 ? p : -p;
    if (player)
    {
        // Needs the value before and after the step, so a line is spoken only on the crossing:
        // 0.79 to 0.81 speaks, 0.81 to 0.82 is silent. A lead that drops back and passes 0.8 again
        // is announced again.
        if (own > kLeadAnnounce && ownBefore <= kLeadAnnounce)
            PlayVoiceLine(kLineOwnLead, 0.0f);
        else if (own < -kLeadAnnounce && ownBefore >= -kLeadAnnounce)
            PlayVoiceLine(kLineEnemyLead, 0.0f);
        // Compares net counts of the player's side, so a base gained and another lost in the same
        // step cancel out silently.
        if (held[side] > m_shownBases[side])
            PlayVoiceLine(kLineBaseGained, 0.0f);
        else if (held[side] < m_shownBases[side])
            PlayVoiceLine(kLineBaseLost, 0.0f);
    }
    // Stored after the comparison, and also without a player, so one who appears later hears
    // nothing of old changes.
    m_shownBases[0] = held[0];
    m_shownBases[1] = held[1];
    TankHUD* hud = GetTankHud();
    if (HudDominationBar* bar = hud ? hud->dominationBar : nullptr)
    {
        bar->SetCounts(held[0], held[1]);
        bar->SetBalance(e);
        bar->SetSide(side == 1);
    }
    // The two teams' resources beside the bar, the player's team first.
    if (hud)
        hud->SetScores(int(GetTeamResources(side)), int(GetTeamResources(1 - side)));
    // Last, because the crossing tests above need the lead of the previous step.
    m_previousLead = e;
}

// The clock runs first, so a match it has ended is not tested again. The difference counts for
// either side and must exceed the limit: a lead of exactly 700 plays on.
void GameModeCTB::UpdateMatchTimer()
{
    GameModeCustom::UpdateMatchTimer();
    if (m_matchState == MATCH_STATE_RUNNING && !IsNetworkClient() &&
        std::fabs(GetTeamResources(0) - GetTeamResources(1)) > m_leadLimit)
        SetMatchState(MATCH_STATE_OVER);
}

void GameModeCTB::RenderHud()
{
    if (m_matchState != MATCH_STATE_OVER)
        GameModeCustom::RenderHud();
}

/*
 * Decides who gets a score, ranks the scores, picks the winner and writes kill feed lines. Deaths
 * arrive through KelvoScore::AddCountFor, which counts them in the engine's score and then formats
 * a line for the HUD console. At the end of a match the manager stores either a winning team or a
 * list of leaders, and IsWinner and IsTie only read that stored result. The free functions turn
 * raw event values into whole points, which ComputeTotals gathers into the summary. Most of them
 * accept a null score and return 0.
 */
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"

#include <cmath>

namespace kelvoscoring_detail
{
constexpr int kEventKills = 0;
constexpr int kEventDeaths = 1;
constexpr int kEventHillShare = 3;
constexpr int kEventPoints = 4;
constexpr int kEventBaseResources = 5;
constexpr int kEventExtra6 = 6;
constexpr int kEventExtra7 = 7;
constexpr int kEventExtra8 = 8;
constexpr int kTextKilledBy = 889;
constexpr int kTextDied = 890;
constexpr char16_t kFeedIconFirst = 0x24B5; // the icon of damage type y is this + y
constexpr float kFeedSeconds = 5.0f;
constexpr int kNameUnits = 128;

// The two switches choose which definitions count, and one match is enough. A null object or one
// without a definition never matches, so callers need no check of their own.
bool DefinitionIs(GameObject* object, bool tank, bool planeOrBoat)
{
    ObjectDef* def = object ? object->GetDefinition() : nullptr;
    if (!def)
        return false;
    if (tank && RCast<TankDef>(def))
        return true;
    return planeOrBoat && (RCast<AirplaneDef>(def) || RCast<BoatDef>(def));
}

// Appends the text at *at, keeping room for the terminator.
void Append(char16_t* out, int capacity, int& at, const char16_t* text)
{
    for (int i = 0; text && text[i] && at < capacity - 1; ++i)
        out[at++] = text[i];
    out[at] = 0;
}

// The localized line with each "%w" replaced by the next name (none left: nothing) and "%%" by '%'. The
// table's text is data: every other character, other conversions included, is copied as it stands, so a
// text never reads arguments it was not given.
void FillNames(const char16_t* text, const char16_t* first, const char16_t* second, char16_t* out, int capacity)
{
    if (capacity <= 0)
        return;
    out[0] = 0;
    int at = 0;
    const char16_t* names[2] = {first, second};
    int used = 0;
    for (int i = 0; text && text[i] && at < capacity - 1; ++i)
    {
        // Looking one unit ahead stays inside the text, because text[i] is not the terminator
        // here. With the names A and B, "%w > %w" becomes "A > B"; a third "%w" is skipped and
        // leaves no trace.
        if (text[i] == u'%' && text[i + 1] == u'w')
        {
            if (used < 2)
                Append(out, capacity, at, names[used++]);
            ++i;
            continue;
        }
        // Steps over the first '%' so that the copy below writes the second one: "5%%" comes out
        // as "5%".
        if (text[i] == u'%' && text[i + 1] == u'%')
            ++i;
        out[at++] = text[i];
        out[at] = 0;
    }
}
} // namespace kelvoscoring_detail

// --- the manager ------------------------------------------------------------------------------------------

void KelvoCustomScoringManager::ResetRules()
{
    using namespace kelvoscoring_detail;
    // The kind set here must match how an event is read later: kills and deaths go through
    // GetCountFor, the events from 2 up through GetValue.
    SetRule(kEventKills, SCORING_KIND_COUNT_FOR);
    SetRule(kEventDeaths, SCORING_KIND_COUNT_FOR);
    for (int event = 2; event < SCORING_EVENT_COUNT; ++event)
    {
        SetRule(event, SCORING_KIND_VALUE);
        SetValueStart(0.0f, 0.0f, event);
    }
    ClearCountForStart(kEventKills);
    ClearCountForStart(kEventDeaths);
}

GameScore* KelvoCustomScoringManager::AddScore(GameActor* participant)
{
    using namespace kelvoscoring_detail;
    GameObject* object = participant ? participant->GetObject() : nullptr;
    if (!object)
        return nullptr;
    // A network client in the campaign fails this test, so there it adds scores for tanks only.
    const bool campaignHost = m_mode && m_mode->GetMatchKind() == KELVO_KIND_CAMPAIGN && !m_mode->IsNetworkClient();
    if (!DefinitionIs(object, true, campaignHost))
        return nullptr;
    return GameScoringManager::AddScore(participant);
}

bool KelvoCustomScoringManager::IsBetter(GameScore* a, GameScore* b) const
{
    using namespace kelvoscoring_detail;
    const int kind = m_mode ? m_mode->GetMatchKind() : 0;
    // Hill and base matches rank by the summary total, which stays 0 until ComputeTotals has run.
    // When either score is not a custom one, the order falls back to kills and deaths.
    if (kind == KELVO_KIND_KOH || kind == KELVO_KIND_CTB)
    {
        KelvoScore* ka = static_cast<KelvoScore*>(a->AsCustomScore());
        KelvoScore* kb = static_cast<KelvoScore*>(b->AsCustomScore());
        if (ka && kb)
            return ka->summary.total > kb->summary.total;
    }
    const int killsA = a->GetCountFor(kEventKills);
    const int killsB = b->GetCountFor(kEventKills);
    if (killsA != killsB)
        return killsA > killsB;
    // With equal kills, fewer deaths rank first: 5 kills and 2 deaths come before 5 kills and 3
    // deaths. Equal deaths give false both ways round, which the sort and the search for leaders
    // rely on.
    return a->GetCountFor(kEventDeaths) < b->GetCountFor(kEventDeaths);
}

void KelvoCustomScoringManager::CollectScores(int team, Array<GameScore*>& out, bool sort)
{
    // Entries the caller already had in out stay where they are; the sort touches only those from
    // this index on.
    const int first = out.Length();
    for (GameScore* score : GetScoreList())
    {
        GameObject* object = score ? score->GetOwnerObject() : nullptr;
        // Planes and boats are left out here even when AddScore gave them a score in the campaign,
        // so they can't become leaders either.
        if (!kelvoscoring_detail::DefinitionIs(object, true, false))
            continue;
        if (team != -1 && object->GetTeamId() != team)
            continue;
        out.Add(score);
    }
    if (!sort)
        return;
    // Adjacent swaps until a pass changes nothing: scores that compare equal keep their order.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = first; i + 1 < out.Length(); ++i)
        {
            // The comparison has to be strict. If it were true for equal scores, two of them would
            // swap in every pass and the loop would not end.
            if (IsBetter(out[i + 1], out[i]))
            {
                GameScore* held = out[i];
                out[i] = out[i + 1];
                out[i + 1] = held;
                swapped = true;
            }
        }
    }
}

void KelvoCustomScoringManager::FinalizeScores()
{
    for (GameScore* score : GetScoreList())
        if (GameScore* custom = score ? score->AsCustomScore() : nullptr)
            static_cast<KelvoScore*>(custom)->ComputeTotals();
}

void KelvoCustomScoringManager::ComputeResult()
{
    using namespace kelvoscoring_detail;
    // The old result is dropped first, so every early return below leaves no winning team and no
    // leaders.
    m_winningTeam = -1;
    m_leaders.Clear();
    if (!m_mode)
        return;
    if (m_mode->IsTeamMode())
    {
        GameTeamList* teams = m_mode->GetTeamList();
        GameTeam* teamA = teams ? teams->GetTeam(0) : nullptr;
        GameTeam* teamB = teams ? teams->GetTeam(1) : nullptr;
        GameTeamScore* a = teamA ? teamA->GetScore() : nullptr;
        GameTeamScore* b = teamB ? teamB->GetScore() : nullptr;
        if (!a || !b)
            return;
        int comparison = 0; // > 0: team 0 ahead
        const int kind = m_mode->GetMatchKind();
        if (kind == KELVO_KIND_KOH)
        {
            const float va = a->GetValue(kEventHillShare);
            const float vb = b->GetValue(kEventHillShare);
            comparison = va > vb ? 1 : va < vb ? -1 : 0;
        }
        else if (kind == KELVO_KIND_CTB)
            comparison = static_cast<int>(a->GetValue(kEventBaseResources) - b->GetValue(kEventBaseResources));
        // Hill matches have no second criterion: equal hill shares stay a tie whatever the kills
        // are. The other kinds compare team kills, and a tie remains only if those are equal too.
        if (kind != KELVO_KIND_KOH && comparison == 0)
            comparison = a->GetCountFor(kEventKills) - b->GetCountFor(kEventKills);
        if (comparison > 0)
            m_winningTeam = 0;
        else if (comparison < 0)
            m_winningTeam = 1;
        return;
    }
    Array<GameScore*> sorted;
    CollectScores(-1, sorted, true);
    if (sorted.Length() == 0)
        return;
    GameScore* best = sorted[0];
    // Everyone level with the first score is a leader, the first score included, since it is not
    // better than itself. Two players at 7 kills and 2 deaths both enter the list; one at 7 and 3
    // does not.
    for (GameScore* score : sorted)
        if (!IsBetter(best, score) && !IsBetter(score, best) && score->GetOwner())
            m_leaders.Add(score->GetOwner());
}

bool KelvoCustomScoringManager::IsWinner(GameActor* actor)
{
    if (m_mode && m_mode->IsTeamMode())
    {
        GameObject* object = actor ? actor->GetObject() : nullptr;
        // The check for a negative team comes before the cast because -1 would turn into 255 as a
        // uint8_t and could match an object with that team id.
        return object && m_winningTeam >= 0 && object->GetTeamId() == static_cast<uint8_t>(m_winningTeam);
    }
    return actor && m_leaders.Contains(actor);
}

bool KelvoCustomScoringManager::IsTie(GameActor* actor)
{
    // In team modes the answer is the same for every actor, and it is also true before a result
    // has been computed, as -1 is the starting value.
    if (m_mode && m_mode->IsTeamMode())
        return m_winningTeam == -1;
    return m_leaders.Length() > 1 && actor && m_leaders.Contains(actor);
}

// --- the score ----------------------------------------------------------------------------------------------

void KelvoScore::AddCountFor(int event, GameObject* other, int n)
{
    using namespace kelvoscoring_detail;
    // The count comes first, so it stands even when one of the returns below skips the feed line.
    // One call writes at most one line, whatever n is.
    GameScore::AddCountFor(event, other, n);
    if (event != kEventDeaths)
        return;
    GameMode* mode = GetCurrentGameMode();
    if (!mode || mode->GetMatchKind() == KELVO_KIND_CAMPAIGN || mode->GetMatchKind() == KELVO_KIND_TUTORIAL)
        return;
    GameObject* victim = GetOwnerObject();
    if (!victim)
        return;
    // The score's owner is the one who died, and other is passed as the killer; a null other gives
    // the line that names only the victim.
    FormatKillFeedLine(other, victim, victim->GetAttackerMode(), m_feed, kFeedUnits);
    GameHUD* hud = mode->GetHud();
    if (hud && hud->messageConsole)
        hud->messageConsole->AddMessage(m_feed, kFeedSeconds);
}

void KelvoScore::ComputeTotals()
{
    using namespace kelvoscoring_detail;
    GameMode* mode = GetCurrentGameMode();
    GameActor* actor = GetOwner();
    summary.endBonus = mode && actor ? mode->GetEndBonus(actor) : 0;
    summary.zeroA = 0;
    summary.zeroB = 0;
    summary.termA = 0;
    summary.termB = 0;
    summary.eventPoints = ComputeScoreEventPoints(this, mode ? mode->GetMatchKind() : 0);
    summary.event7Points = GetScoreEvent7Points(this);
    summary.event8Points = GetScoreEvent8Points(this);
    summary.reserved = 0;
    // In a hill match, an event 4 value of 3 gives 8 points, an event 7 value of 200 gives 5 and
    // an event 8 value of 150 gives 1, so the total is 14. The medal is not written here, so one
    // set earlier survives.
    summary.total = summary.eventPoints + summary.event7Points + summary.event8Points + summary.zeroA +
                    2 * summary.zeroB + summary.termA + summary.termB;
}

// --- free functions --------------------------------------------------------------------------------------

int ComputeScoreEventPoints(GameScore* score, int matchKind)
{
    if (!score)
        return 0;
    const float perUnit = matchKind == KELVO_KIND_KOH ? 5.0f : matchKind == KELVO_KIND_CTB ? 10.0f : 0.0f;
    if (perUnit == 0.0f)
        return 0;
    // Rounds up, unlike the other point functions, which cut the fraction. A value of 3 gives
    // ceil(7.5) = 8 in a hill match and 15 in a base match.
    return static_cast<int>(std::ceil(perUnit * 0.5f * score->GetValue(kelvoscoring_detail::kEventPoints)));
}

void ClearScoreObjectiveFlags(GameMode* mode)
{
    if (!mode)
        return;
    for (GameActor* actor : mode->GetActors())
        if (GameScore* score = actor ? actor->GetScore() : nullptr)
            if (auto* custom = static_cast<KelvoScore*>(score->AsCustomScore()))
                custom->flags &= ~1u;
}

int GetScoreEventCount(GameScore* score) { return score ? score->GetCountFor(kelvoscoring_detail::kEventKills) : 0; }
int GetScoreDeathCount(GameScore* score) { return score ? score->GetCountFor(kelvoscoring_detail::kEventDeaths) : 0; }
int GetScoreEvent3(GameScore* score)
{
    return score ? static_cast<int>(score->GetValue(kelvoscoring_detail::kEventHillShare)) : 0;
}
int GetScoreEvent5(GameScore* score)
{
    return score ? static_cast<int>(score->GetValue(kelvoscoring_detail::kEventBaseResources)) : 0;
}
int GetTeamScoreEventCount(GameTeamScore* score)
{
    return score ? score->GetCountFor(kelvoscoring_detail::kEventKills) : 0;
}
int GetTeamScoreDeathCount(GameTeamScore* score)
{
    return score ? score->GetCountFor(kelvoscoring_detail::kEventDeaths) : 0;
}
int GetScoreEvent6Points(GameScore* score)
{
    return score ? static_cast<int>(0.0025f * score->GetValue(kelvoscoring_detail::kEventExtra6)) : 0;
}
int GetScoreEvent7Points(GameScore* score)
{
    // The fraction is dropped: a value of 100 gives 2.5 and counts as 2 points.
    return score ? static_cast<int>(0.025f * score->GetValue(kelvoscoring_detail::kEventExtra7)) : 0;
}
int GetScoreEvent8Points(GameScore* score)
{
    return score ? static_cast<int>(0.01f * score->GetValue(kelvoscoring_detail::kEventExtra8)) : 0;
}

void SetScoreMedal(int medal)
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    GameScore* score = player ? player->GetScore() : nullptr;
    if (GameScore* custom = score ? score->AsCustomScore() : nullptr)
        static_cast<KelvoScore*>(custom)->summary.medal = medal;
}

void GetKillFeedName(GameObject* object, char16_t* out, int capacity)
{
    if (capacity <= 0)
        return;
    out[0] = 0;
    if (!object)
        return;
    const char16_t* name = object->GetName() ? object->GetName() : u"";
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (!player)
    {
        WStrCopyN(out, name, capacity);
        return;
    }
    GameTeamList* teams = mode->GetTeamList();
    int relation = TEAM_RELATION_NEUTRAL;
    // The relation is looked up only for two valid team ids; otherwise it stays neutral and the
    // name gets colour 4.
    if (teams && IsValidTeamId(player->GetTeamId()) && IsValidTeamId(object->GetTeamId()))
        relation = teams->GetRelation(player->GetTeamId(), object->GetTeamId());
    const int colour = relation == TEAM_RELATION_ENEMY ? 3 : relation == TEAM_RELATION_ALLIED ? 2 : 4;
    GameActor* actor = object->GetActor();
    // Each "%c*" puts a number into the text as a character code followed by '*'. An enemy AI gets
    // code 3 before its name, 1 after it, 7 before "AI" and 1 again at the end.
    if (actor && actor->GetKind() == ACTOR_KIND_AI)
        WStringFormatV(out, capacity, "%c*%w%c*[%c*AI%c*]", colour, name, 1, 7, 1);
    else
        WStringFormatV(out, capacity, "%c*%w%c*", colour, name, 1);
}

void FormatKillFeedLine(GameObject* killer, GameObject* victim, int damageType, char16_t* out, int capacity)
{
    using namespace kelvoscoring_detail;
    if (capacity <= 0)
        return;
    out[0] = 0;
    char16_t victimName[kNameUnits];
    GetKillFeedName(victim, victimName, kNameUnits);
    const char16_t icon = static_cast<char16_t>(kFeedIconFirst + damageType);
    if (killer)
    {
        char16_t killerName[kNameUnits];
        GetKillFeedName(killer, killerName, kNameUnits);
        // Damage types below 1 have no icon and use the localized sentence, which goes through
        // FillNames because its text comes from a table. Type 1 puts the character 0x24B6 between
        // the two names.
        if (damageType < 1)
            FillNames(StrMgr::GetTextByIndex(kTextKilledBy), killerName, victimName, out, capacity);
        else
            WStringFormatV(out, capacity, "%w %c %w", killerName, icon, victimName);
        return;
    }
    if (damageType < 1)
        FillNames(StrMgr::GetTextByIndex(kTextDied), victimName, nullptr, out, capacity);
    else
        WStringFormatV(out, capacity, "%c %w", icon, victimName);
}

/*
 * Tallies nine kinds of match event for participants and teams and turns those tallies into
 * fixed-size records. A participant's event is checked against the manager, applied to its own
 * arrays, passed to the team score found through its owner's object, and last announced to the
 * manager's listener. Starting values sit in the manager and reach a score only when a reset
 * copies them, so they must be in place before scores are added. Scores and manager hold raw
 * pointers to each other, so whichever dies first unlinks itself from the other.
 */
#include "SDK/GameMode/GameScore.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

namespace
{
// Steps shared by participant and team events: a disabled manager stops the event, an index outside 0..8
// is reported and stops it, a rule of another kind is reported and lets it go on.
bool BeginEvent(const GameScoringManager* manager, int event, int kind)
{
    // The enabled test comes first, so a disabled manager also silences the report about a bad
    // index. Without a manager only the index is checked.
    if (manager && !manager->IsEnabled())
        return false;
    if (!IsScoringEvent(event))
    {
        KV_ERROR_MSG(false, "Invalid scoring event type.");
        return false;
    }
    // The comparison feeds the report and nothing else: with event 2 under the value rule,
    // AddCount(2, 5) is reported and still adds 5 to m_count[2].
    if (manager)
        KV_ERROR_MSG(manager->GetRule(event) == kind, "Invalid event type for scoring event type.");
    return true;
}

// True when the whole record lies inside the buffer (an unbounded buffer always has room).
bool HasRecord(const DataBuffer& reader, int size) { return !reader.IsBounded() || reader.Remaining() >= size; }
} // namespace

// --- GameScore -----------------------------------------------------------------------------------------------

GameScore::~GameScore()
{
    // An actor given a second score already points to the newer one; deleting the older must not
    // clear that link.
    if (m_owner && m_owner->GetScore() == this)
        m_owner->SetScore(nullptr);
    if (m_manager)
        m_manager->RemoveScore(this);
}

bool GameScore::Begin(int event, int kind) const { return BeginEvent(m_manager, event, kind); }

void GameScore::Notify(int event)
{
    if (m_manager)
        m_manager->NotifyChanged(this, event);
}

void GameScore::OnEvent(int event)
{
    if (!Begin(event, SCORING_KIND_NOTIFY))
        return;
    if (GameTeamScore* team = GetTeamScore())
        team->OnEvent(event, GetOwnerObject());
    Notify(event);
}

void GameScore::AddCount(int event, int n)
{
    if (!Begin(event, SCORING_KIND_COUNT))
        return;
    // The tally changes before the team call and the notification, so a listener reading it sees
    // the new total.
    m_count[event] += n;
    // The log is separate from the tallies: resets, CopyFrom and Read leave it as it is. Its
    // amount is a float, so counts are exact there only up to 16777216, while m_count keeps the
    // full integer.
    m_events.Add(Event{event, SCORING_KIND_COUNT, float(n), nullptr});
    if (GameTeamScore* team = GetTeamScore())
        team->AddCount(event, n, GetOwnerObject());
    Notify(event);
}

void GameScore::AddValue(int event, float x)
{
    if (!Begin(event, SCORING_KIND_VALUE))
        return;
    m_value[event] += x;
    m_events.Add(Event{event, SCORING_KIND_VALUE, x, nullptr});
    if (GameTeamScore* team = GetTeamScore())
        team->AddValue(event, x, GetOwnerObject());
    Notify(event);
}

void GameScore::Report(int event, int n)
{
    if (!Begin(event, SCORING_KIND_REPORT))
        return;
    // The number goes no further than the team's virtual Report; no tally or log entry takes it,
    // and the listener receives just the event index.
    if (GameTeamScore* team = GetTeamScore())
        team->Report(event, n, GetOwnerObject());
    Notify(event);
}

void GameScore::AddCountFor(int event, GameObject* other, int n)
{
    if (!Begin(event, SCORING_KIND_COUNT_FOR))
        return;
    // One total per event, whichever object is named. Only the log entry tells the objects apart,
    // through a pointer this class does not own.
    m_countFor[event] += n;
    m_events.Add(Event{event, SCORING_KIND_COUNT_FOR, float(n), other});
    if (GameTeamScore* team = GetTeamScore())
        team->AddCountFor(event, other, n, GetOwnerObject());
    Notify(event);
}

GameObject* GameScore::GetOwnerObject() const { return m_owner ? m_owner->GetObject() : nullptr; }

GameTeamScore* GameScore::GetTeamScore() const
{
    // Looked up afresh for each event, so after a change of team later events go to the new team
    // while earlier amounts stay with the old one.
    GameObject* object = GetOwnerObject();
    GameTeam* team = object ? object->GetTeam() : nullptr;
    return team ? team->GetScore() : nullptr;
}

void GameScore::ResetCount(int event)
{
    if (!IsScoringEvent(event))
        return;
    // Resets skip the enabled and kind checks and do not notify. The team's whole tally restarts
    // too, not just this participant's share: with members at 3 and 4 and a team count of 7,
    // resetting one member puts the team back to teamCountStart.
    m_count[event] = m_manager ? m_manager->countStart[event] : 0;
    if (GameTeamScore* team = GetTeamScore())
        team->ResetCount(event);
}

void GameScore::ResetValue(int event)
{
    if (!IsScoringEvent(event))
        return;
    m_value[event] = m_manager ? m_manager->valueStart[event] : 0.0f;
    if (GameTeamScore* team = GetTeamScore())
        team->ResetValue(event);
}

void GameScore::ResetCountFor(int event)
{
    if (!IsScoringEvent(event))
        return;
    m_countFor[event] = m_manager ? m_manager->countForStart[event] : 0;
    if (GameTeamScore* team = GetTeamScore())
        team->ResetCountFor(event);
}

void GameScore::CopyFrom(const GameScore& other)
{
    // Copies tallies only; owner, manager, log and team totals stay as they were, and the listener
    // is not told.
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        m_count[i] = other.m_count[i];
        m_value[i] = other.m_value[i];
        m_countFor[i] = other.m_countFor[i];
    }
}

void GameScore::Write(DataBuffer& writer) const
{
    // Field order must match Read. Each event takes 4 + 4 + 4 bytes, so nine make the 108 of
    // kRecordSize.
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        writer.WriteInt32(m_count[i]);
        writer.WriteFloat(m_value[i]);
        writer.WriteInt32(m_countFor[i]);
    }
}

bool GameScore::Read(DataBuffer& reader)
{
    // Checked once for the whole record, so a bounded buffer with 107 bytes left is refused before
    // any field is overwritten.
    if (!HasRecord(reader, kRecordSize))
        return false;
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        m_count[i] = reader.ReadInt32();
        m_value[i] = reader.ReadFloat();
        m_countFor[i] = reader.ReadInt32();
    }
    return true;
}

// --- GameTeamScore -------------------------------------------------------------------------------------------

GameTeamScore::~GameTeamScore()
{
    // Otherwise the manager's destructor would later call SetManager on a deleted score.
    if (m_manager)
        m_manager->ForgetTeamScore(this);
}

bool GameTeamScore::Begin(int event, int kind) const { return BeginEvent(m_manager, event, kind); }

void GameTeamScore::SetCount(int event, int n)
{
    if (IsScoringEvent(event))
        m_count[event] = n;
}

void GameTeamScore::SetValue(int event, float x)
{
    if (IsScoringEvent(event))
        m_value[event] = x;
}

// Stores nothing; Begin is called for its reports alone.
void GameTeamScore::OnEvent(int event, GameObject* /*object*/) { Begin(event, SCORING_KIND_NOTIFY); }

void GameTeamScore::AddCount(int event, int n, GameObject* /*object*/)
{
    if (Begin(event, SCORING_KIND_COUNT))
        m_count[event] += n;
}

void GameTeamScore::AddValue(int event, float x, GameObject* /*object*/)
{
    if (Begin(event, SCORING_KIND_VALUE))
        m_value[event] += x;
}

void GameTeamScore::Report(int event, int /*n*/, GameObject* /*object*/) { Begin(event, SCORING_KIND_REPORT); }

void GameTeamScore::SetTeamValue(int event, uint8_t value)
{
    // Replaces the byte instead of adding to it. No GameScore event forwards here, so callers
    // address the team score directly.
    if (Begin(event, SCORING_KIND_TEAM_VALUE))
        m_teamValue[event] = value;
}

void GameTeamScore::AddCountFor(int event, GameObject* /*other*/, int n, GameObject* /*owner*/)
{
    if (Begin(event, SCORING_KIND_COUNT_FOR))
        m_countFor[event] += n;
}

void GameTeamScore::ResetCount(int event)
{
    if (IsScoringEvent(event))
        m_count[event] = m_manager ? m_manager->teamCountStart[event] : 0;
}

void GameTeamScore::ResetValue(int event)
{
    if (IsScoringEvent(event))
        m_value[event] = m_manager ? m_manager->teamValueFloatStart[event] : 0.0f;
}

void GameTeamScore::ResetTeamValue(int event)
{
    // The fallback is the "none" marker because 0 is itself a team id.
    if (IsScoringEvent(event))
        m_teamValue[event] = m_manager ? m_manager->teamValueStart[event] : SCORING_TEAM_VALUE_NONE;
}

void GameTeamScore::ResetCountFor(int event)
{
    if (IsScoringEvent(event))
        m_countFor[event] = m_manager ? m_manager->teamCountForStart[event] : 0;
}

void GameTeamScore::Write(DataBuffer& writer) const
{
    // The team byte sits between count and value, giving 13 bytes per event and 117 in total, so
    // this record cannot be read as a GameScore one.
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        writer.WriteInt32(m_count[i]);
        writer.WriteUInt8(m_teamValue[i]);
        writer.WriteFloat(m_value[i]);
        writer.WriteInt32(m_countFor[i]);
    }
}

bool GameTeamScore::Read(DataBuffer& reader)
{
    if (!HasRecord(reader, kRecordSize))
        return false;
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        m_count[i] = reader.ReadInt32();
        m_teamValue[i] = reader.ReadUInt8();
        m_value[i] = reader.ReadFloat();
        m_countFor[i] = reader.ReadInt32();
    }
    return true;
}

// --- GameScoringManager --------------------------------------------------------------------------------------

GameScoringManager::GameScoringManager()
{
    // The array is zeroed in the class, and 0 would make resets name team 0.
    for (uint8_t& start : teamValueStart)
        start = SCORING_TEAM_VALUE_NONE;
}

GameScoringManager::~GameScoringManager()
{
    // Scores may outlive the manager (their owners delete them): they must not reach back into it.
    for (GameScore* score : m_scores)
        score->SetManager(nullptr);
    for (GameTeamScore* score : m_teamScores)
        score->SetManager(nullptr);
}

void GameScoringManager::ResetRules()
{
    // SetRule also zeroes the starting values for these kinds, so custom ones for events 0 to 2
    // must be set after this call. Events 3 to 8 keep their rules.
    SetRule(0, SCORING_KIND_COUNT_FOR);
    SetRule(1, SCORING_KIND_COUNT_FOR);
    SetRule(2, SCORING_KIND_VALUE);
}

GameScore* GameScoringManager::AddScore(GameActor* participant)
{
    GameScore* score = NewScore();
    // Must precede the resets, which fall back to zero without a manager.
    score->SetManager(this);
    // The resets copy the starting values; without an owner yet they leave the team's score alone.
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        score->ResetCount(i);
        score->ResetValue(i);
        score->ResetCountFor(i);
    }
    score->SetOwner(participant);
    if (participant)
        participant->SetScore(score);
    // Listed last, so the listener receives a score that already has its owner and starting
    // values.
    AppendScore(score);
    return score;
}

void GameScoringManager::ForgetOwner(const GameActor* participant)
{
    if (!participant)
        return;
    // Scores stay listed with their tallies; only the link goes, so GetOwnerObject and the
    // destructor no longer follow a pointer to the departed actor.
    for (GameScore* score : m_scores)
        if (score && score->GetOwner() == participant)
            score->SetOwner(nullptr);
}

GameTeamScore* GameScoringManager::AddTeamScore(GameTeam* team)
{
    GameTeamScore* score = NewTeamScore();
    score->SetManager(this);
    score->SetOwner(team);
    // Team resets do not forward to anyone, so the owner can be set beforehand, unlike in
    // AddScore.
    for (int i = 0; i < SCORING_EVENT_COUNT; ++i)
    {
        score->ResetCount(i);
        score->ResetValue(i);
        score->ResetTeamValue(i);
        score->ResetCountFor(i);
    }
    m_teamScores.Add(score);
    if (team)
        team->SetScore(score);
    return score;
}

void GameScoringManager::InitTeamScores(GameTeamList& teams)
{
    for (int id = 0; id < TEAM_COUNT; ++id)
        AddTeamScore(teams.GetTeam(id));
}

bool GameScoringManager::CheckKind(int event, int kind) const
{
    if (!IsScoringEvent(event))
    {
        KV_ERROR_MSG(false, "Invalid scoring event type.");
        return false;
    }
    // Unlike BeginEvent, a mismatch here also stops the caller, leaving the starting values
    // unchanged.
    KV_ERROR_MSG(m_rule[event] == kind, "Invalid event type for scoring event type.");
    return m_rule[event] == kind;
}

void GameScoringManager::SetRule(int event, int kind)
{
    if (!IsScoringEvent(event))
    {
        KV_ERROR_MSG(false, "Invalid scoring event type.");
        return;
    }
    // Stored before the calls below, because they check the event against m_rule and would refuse
    // to clear under the old kind.
    m_rule[event] = kind;
    if (kind == SCORING_KIND_VALUE)
        SetValueStart(0.0f, 0.0f, event);
    else if (kind == SCORING_KIND_COUNT_FOR)
        ClearCountForStart(event);
}

void GameScoringManager::SetValueStart(float participantStart, float teamStart, int event)
{
    if (!CheckKind(event, SCORING_KIND_VALUE))
        return;
    // Existing tallies do not move. After SetValueStart(10, 50, 2), a participant added next
    // starts event 2 at 10, while a team score shows 50 only once it is reset or created.
    valueStart[event] = participantStart;
    teamValueFloatStart[event] = teamStart;
}

void GameScoringManager::ClearCountStart(int event)
{
    if (!CheckKind(event, SCORING_KIND_COUNT))
        return;
    countStart[event] = 0;
    teamCountStart[event] = 0;
}

void GameScoringManager::ClearCountForStart(int event)
{
    if (!CheckKind(event, SCORING_KIND_COUNT_FOR))
        return;
    countForStart[event] = 0;
    teamCountForStart[event] = 0;
}

void GameScoringManager::ClearTeamValueStart(int event)
{
    if (CheckKind(event, SCORING_KIND_TEAM_VALUE))
        teamValueStart[event] = SCORING_TEAM_VALUE_NONE;
}

void GameScoringManager::AppendScore(GameScore* score)
{
    // The score's manager is not set here; the caller must do that, or its events will not reach
    // the listener.
    m_scores.Add(score);
    if (m_listener)
        m_listener->OnScoreAdded(score);
}

void GameScoringManager::RemoveScore(GameScore* score)
{
    // Told before the removal, so the score is still in the list during the callback. The call is
    // made even when the score was not listed.
    if (m_listener)
        m_listener->OnScoreRemoved(score);
    const int index = m_scores.IndexOf(score);
    if (index >= 0)
        m_scores.RemoveAt(index);
}

void GameScoringManager::NotifyChanged(GameScore* score, int event)
{
    if (m_listener)
        m_listener->OnScoreChanged(score, event);
}

void GameScoringManager::Clear()
{
    // The length is read again on each pass because RemoveScore shrinks the list. Team scores are
    // not touched.
    while (m_scores.Length() > 0)
    {
        GameScore* score = m_scores[m_scores.Length() - 1];
        GameActor* owner = score->GetOwner();
        if (owner && owner->GetScore() == score)
            owner->SetScore(nullptr);
        RemoveScore(score);
        // Cleared so that the destructor does not call RemoveScore again and announce the same
        // removal twice. Removing before the delete also lets the listener see the complete
        // object, derived part included.
        score->SetManager(nullptr);
        delete score;
    }
}

#pragma once
// Scores of the match. Nine scoring events (0..8), each with a rule of the scoring manager saying what tally
// it keeps (ScoringKind). Every participant (an actor) has a GameScore, every team a GameTeamScore; an
// event on a participant updates its tally, goes on to the team of the participant's object and tells the
// manager's listener. Scores travel in match messages as fixed little-endian records.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class DataBuffer;
class GameActor;
class GameObject;
class GameTeam;

constexpr int SCORING_EVENT_COUNT = 9;
constexpr int GAMESCORE_EVENT_COUNT = SCORING_EVENT_COUNT;
constexpr uint8_t SCORING_TEAM_VALUE_NONE = 126;

// The rule of one scoring event: which tally it keeps.
enum ScoringKind : int32_t
{
    SCORING_KIND_NONE = 0,
    SCORING_KIND_NOTIFY = 1,     // nothing stored
    SCORING_KIND_COUNT = 2,      // integer count
    SCORING_KIND_VALUE = 3,      // float value
    SCORING_KIND_REPORT = 4,     // integer report, not stored
    SCORING_KIND_COUNT_FOR = 5,  // integer count tied to another object
    SCORING_KIND_TEAM_VALUE = 6, // one byte per team (a team id)
};

inline bool IsScoringEvent(int event) { return event >= 0 && event < SCORING_EVENT_COUNT; }

class GameScore;
class GameScoringManager;

// What the match menus attach to a scoring manager; called synchronously inside the score operations.
class IScoreListener
{
public:
    virtual ~IScoreListener() = default;
    virtual void OnScoreChanged(GameScore* score, int event) = 0;
    virtual void OnScoreAdded(GameScore* score) = 0;
    virtual void OnScoreRemoved(GameScore* score) = 0;
};

class GameTeamScore;

class GameScore
{
public:
    static constexpr int kRecordSize = SCORING_EVENT_COUNT * 12;

    GameScore() = default;
    // Leaves its manager's list (telling the listener) when it still has a manager.
    virtual ~GameScore();
    GameScore(const GameScore&) = delete;
    GameScore& operator=(const GameScore&) = delete;

    // The five score events. Nothing while the manager is disabled or for an event outside 0..8 (reported);
    // a rule of another kind is reported and the event still counts. The team of the owner's object gets
    // the same event, then the listener hears of the change.
    virtual void OnEvent(int event);
    virtual void AddCount(int event, int n);
    virtual void AddValue(int event, float x);
    virtual void Report(int event, int n);
    virtual void AddCountFor(int event, GameObject* other, int n);
    // The game layer's score class answers itself.
    virtual GameScore* AsCustomScore() { return nullptr; }

    // The team score of the team of the owner's object; none without owner, object, team or team score.
    GameTeamScore* GetTeamScore() const;
    GameObject* GetOwnerObject() const;
    // Back to the starting values, for the participant and its team.
    void ResetCount(int event);
    void ResetValue(int event);
    void ResetCountFor(int event);
    // 0 outside 0..8.
    int GetCount(int event) const { return IsScoringEvent(event) ? m_count[event] : 0; }
    float GetValue(int event) const { return IsScoringEvent(event) ? m_value[event] : 0.0f; }
    int GetCountFor(int event) const { return IsScoringEvent(event) ? m_countFor[event] : 0; }
    void CopyFrom(const GameScore& other);
    // For each event: count (int32), value (float32), count-for (int32).
    void Write(DataBuffer& writer) const;
    // False, with the score unchanged, when the record is cut short.
    bool Read(DataBuffer& reader);
    int GetRecordSize() const { return kRecordSize; }

    GameActor* GetOwner() const { return m_owner; }
    void SetOwner(GameActor* owner) { m_owner = owner; }
    GameScoringManager* GetManager() const { return m_manager; }
    void SetManager(GameScoringManager* manager) { m_manager = manager; }
    // Every event that changed a tally, in order: what a match history or a test reads back.
    struct Event
    {
        int event;
        int kind;
        float amount;
        GameObject* other;
    };
    const Array<Event>& GetEvents() const { return m_events; }

private:
    // Steps 1 to 3 of every event: enabled, valid index, kind (reported on mismatch). False stops the event.
    bool Begin(int event, int kind) const;
    void Notify(int event);

    GameActor* m_owner = nullptr;
    GameScoringManager* m_manager = nullptr;
    int32_t m_count[SCORING_EVENT_COUNT] = {};
    float m_value[SCORING_EVENT_COUNT] = {};
    int32_t m_countFor[SCORING_EVENT_COUNT] = {};
    int32_t m_extra = 0;
    Array<Event> m_events;
};

class GameTeamScore
{
public:
    static constexpr int kRecordSize = SCORING_EVENT_COUNT * 13;

    GameTeamScore() = default;
    // Leaves its manager's list of team scores.
    virtual ~GameTeamScore();
    GameTeamScore(const GameTeamScore&) = delete;
    GameTeamScore& operator=(const GameTeamScore&) = delete;

    // Stored directly, without the kind check (nothing outside 0..8).
    virtual void SetCount(int event, int n);
    virtual void SetValue(int event, float x);
    // The team's share of a participant's event; never tells the listener.
    virtual void OnEvent(int event, GameObject* object);
    virtual void AddCount(int event, int n, GameObject* object);
    virtual void AddValue(int event, float x, GameObject* object);
    virtual void Report(int event, int n, GameObject* object);
    virtual void SetTeamValue(int event, uint8_t value);
    virtual void AddCountFor(int event, GameObject* other, int n, GameObject* owner);

    void ResetCount(int event);
    void ResetValue(int event);
    void ResetTeamValue(int event);
    void ResetCountFor(int event);
    int GetCount(int event) const { return IsScoringEvent(event) ? m_count[event] : 0; }
    float GetValue(int event) const { return IsScoringEvent(event) ? m_value[event] : 0.0f; }
    uint8_t GetTeamValue(int event) const { return IsScoringEvent(event) ? m_teamValue[event] : SCORING_TEAM_VALUE_NONE; }
    int GetCountFor(int event) const { return IsScoringEvent(event) ? m_countFor[event] : 0; }
    // For each event: count (int32), team value (uint8), value (float32), count-for (int32).
    void Write(DataBuffer& writer) const;
    // False, with the score unchanged, when the record is cut short.
    bool Read(DataBuffer& reader);

    GameTeam* GetOwner() const { return m_owner; }
    void SetOwner(GameTeam* owner) { m_owner = owner; }
    GameScoringManager* GetManager() const { return m_manager; }
    void SetManager(GameScoringManager* manager) { m_manager = manager; }

private:
    bool Begin(int event, int kind) const;

    GameTeam* m_owner = nullptr;
    GameScoringManager* m_manager = nullptr;
    int32_t m_count[SCORING_EVENT_COUNT] = {};
    float m_value[SCORING_EVENT_COUNT] = {};
    uint8_t m_teamValue[SCORING_EVENT_COUNT] = {SCORING_TEAM_VALUE_NONE, SCORING_TEAM_VALUE_NONE,
                                                SCORING_TEAM_VALUE_NONE, SCORING_TEAM_VALUE_NONE,
                                                SCORING_TEAM_VALUE_NONE, SCORING_TEAM_VALUE_NONE,
                                                SCORING_TEAM_VALUE_NONE, SCORING_TEAM_VALUE_NONE,
                                                SCORING_TEAM_VALUE_NONE};
    int32_t m_countFor[SCORING_EVENT_COUNT] = {};
};

// The little-endian record layouts, field by field.
static_assert(GameScore::kRecordSize == 108);
static_assert(GameTeamScore::kRecordSize == 117);

class GameTeamList;

class GameScoringManager
{
public:
    GameScoringManager();
    // Frees the list only: scores still listed lose their manager link (they never call into it again).
    virtual ~GameScoringManager();
    GameScoringManager(const GameScoringManager&) = delete;
    GameScoringManager& operator=(const GameScoringManager&) = delete;

    // The engine's rules: events 0 and 1 count for another object (kind 5), event 2 is a value (kind 3).
    virtual void ResetRules();
    virtual GameScore* NewScore() { return new GameScore(); }
    virtual GameTeamScore* NewTeamScore() { return new GameTeamScore(); }
    // A new score (from NewScore) with this manager, the participant and the starting values, stored as
    // the participant's score and listed.
    virtual GameScore* AddScore(GameActor* participant);
    // Every listed score owned by the participant lets go of it (the participant is going away): a
    // participant given a second score still owns the first one.
    void ForgetOwner(const GameActor* participant);
    // The game layer collects (and sorts) the scores of a team here; nothing in the engine.
    virtual void GetScores(int /*team*/, Array<GameScore*>& /*out*/, bool /*sort*/) {}
    virtual void OnScoreHook() {}
    virtual bool QueryA() { return false; }
    virtual bool QueryB() { return false; }
    // Called by the game mode when the match ends.
    virtual void OnMatchEnd() {}
    virtual void SetEnabled(bool on) { m_enabled = on; }
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetSecondFlag(bool on) { m_secondFlag = on; }
    virtual bool GetSecondFlag() const { return m_secondFlag; }

    // A team score with the team starting values, owned by the team from here.
    GameTeamScore* AddTeamScore(GameTeam* team);
    // One team score for each of the 127 teams of the list.
    void InitTeamScores(GameTeamList& teams);
    // The kind of an event (0..8; others reported and ignored). Kinds 3 and 5 also zero their starting
    // values.
    void SetRule(int event, int kind);
    int GetRule(int event) const { return IsScoringEvent(event) ? m_rule[event] : SCORING_KIND_NONE; }
    // Each checks that the event has the matching kind (3, 2, 5, 6).
    void SetValueStart(float participantStart, float teamStart, int event);
    void ClearCountStart(int event);
    void ClearCountForStart(int event);
    void ClearTeamValueStart(int event);
    void AppendScore(GameScore* score);
    // Tells the listener, then drops the first occurrence (the order of the others kept).
    void RemoveScore(GameScore* score);
    void NotifyChanged(GameScore* score, int event);
    // Deletes every listed score (each leaves the list itself).
    void Clear();
    const Array<GameScore*>& GetScoreList() const { return m_scores; }
    IScoreListener* GetListener() const { return m_listener; }
    void SetListener(IScoreListener* listener) { m_listener = listener; }
    // The team scores made here leave this list when deleted.
    void ForgetTeamScore(GameTeamScore* score) { m_teamScores.Remove(score); }

    // Starting values (read by the scores' resets).
    int32_t countStart[SCORING_EVENT_COUNT] = {};
    float valueStart[SCORING_EVENT_COUNT] = {};
    int32_t countForStart[SCORING_EVENT_COUNT] = {};
    int32_t teamCountStart[SCORING_EVENT_COUNT] = {};
    float teamValueFloatStart[SCORING_EVENT_COUNT] = {};
    int32_t teamCountForStart[SCORING_EVENT_COUNT] = {};
    uint8_t teamValueStart[SCORING_EVENT_COUNT] = {};

private:
    // Reports and answers false unless the event has the kind.
    bool CheckKind(int event, int kind) const;

    Array<GameScore*> m_scores;
    Array<GameTeamScore*> m_teamScores;
    IScoreListener* m_listener = nullptr;
    int32_t m_rule[SCORING_EVENT_COUNT] = {};
    bool m_enabled = true;
    bool m_secondFlag = true;
};

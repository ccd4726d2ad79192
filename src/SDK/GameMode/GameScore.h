#pragma once
// Scores of the match: one GameScore per participant counting the nine scoring events, kept by the mode's
// scoring manager. Values (kind 3) add an amount; counts (kind 5) add n and remember the other object of
// the last count.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class GameActor;
class GameObject;

constexpr int GAMESCORE_EVENT_COUNT = 9;

class GameScoringManager;

class GameScore
{
public:
    explicit GameScore(GameScoringManager* manager, GameActor* owner) : m_manager(manager), m_owner(owner) {}
    virtual ~GameScore() = default;
    // Nothing while the manager is disabled or for an event outside 0..8 (reported).
    void AddValue(int event, float x);
    void AddCountFor(int event, GameObject* other, int n);

    float GetValue(int event) const;
    int GetCount(int event) const;
    GameObject* GetLastOther(int event) const;
    // Every event applied, in order: what a match history or a test reads back.
    struct Event
    {
        int event;
        int kind; // 3 value, 5 count
        float amount;
        GameObject* other;
    };
    const Array<Event>& GetEvents() const { return m_events; }
    GameActor* GetOwner() const { return m_owner; }

private:
    bool Accepts(int event) const;

    GameScoringManager* m_manager;
    GameActor* m_owner;
    float m_values[GAMESCORE_EVENT_COUNT] = {};
    int m_counts[GAMESCORE_EVENT_COUNT] = {};
    GameObject* m_lastOther[GAMESCORE_EVENT_COUNT] = {};
    Array<Event> m_events;
};

// A team's share of the score; the team scoring of a mode grows it.
class GameTeamScore
{
public:
    virtual ~GameTeamScore() = default;
};

class GameScoringManager
{
public:
    ~GameScoringManager();
    // A new score for the participant (owned here), also set as the participant's score record.
    GameScore* AddScore(GameActor* participant);
    void Clear();
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    // The bonus flag a scored kill carries while its events are counted.
    bool GetSecondFlag() const { return m_secondFlag; }
    void SetSecondFlag(bool on) { m_secondFlag = on; }

private:
    Array<GameScore*> m_scores;
    bool m_enabled = true;
    bool m_secondFlag = false;
};

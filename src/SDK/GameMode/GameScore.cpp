#include "SDK/GameMode/GameScore.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/utils/Debug.h"

bool GameScore::Accepts(int event) const
{
    if (event < 0 || event >= GAMESCORE_EVENT_COUNT)
    {
        DebugPrint(DEBUG_PRINT_WARNING, "GameScore: event %d out of range", event);
        return false;
    }
    return !m_manager || m_manager->IsEnabled();
}

void GameScore::AddValue(int event, float x)
{
    if (!Accepts(event))
        return;
    m_values[event] += x;
    m_events.Add(Event{event, 3, x, nullptr});
}

void GameScore::AddCountFor(int event, GameObject* other, int n)
{
    if (!Accepts(event))
        return;
    m_counts[event] += n;
    m_lastOther[event] = other;
    m_events.Add(Event{event, 5, static_cast<float>(n), other});
}

float GameScore::GetValue(int event) const
{
    return event >= 0 && event < GAMESCORE_EVENT_COUNT ? m_values[event] : 0.0f;
}

int GameScore::GetCount(int event) const { return event >= 0 && event < GAMESCORE_EVENT_COUNT ? m_counts[event] : 0; }

GameObject* GameScore::GetLastOther(int event) const
{
    return event >= 0 && event < GAMESCORE_EVENT_COUNT ? m_lastOther[event] : nullptr;
}

GameScoringManager::~GameScoringManager() { Clear(); }

GameScore* GameScoringManager::AddScore(GameActor* participant)
{
    GameScore* score = new GameScore(this, participant);
    m_scores.Add(score);
    if (participant)
        participant->SetScore(score);
    return score;
}

void GameScoringManager::Clear()
{
    for (int i = 0; i < m_scores.Length(); ++i)
    {
        GameActor* owner = m_scores[i]->GetOwner();
        if (owner && owner->GetScore() == m_scores[i])
            owner->SetScore(nullptr);
        delete m_scores[i];
    }
    m_scores.Clear();
}

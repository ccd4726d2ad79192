#pragma once
// The game's scoring of a match over the engine's: which objects get a score (tanks; planes and boats in
// the campaign), the order of scores in each match kind, the winning team or the leaders, the end-of-match
// summary of points, and the kill feed a death writes to the HUD's message console.
//
// Events: 0 kills and 1 deaths (counted with the other object), 2..8 float values; 3 is a hill share, 4 the
// points of hill and base matches, 5 base resources, 7 and 8 points at 0.025 and 0.01 a unit.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMode/GameScore.h"

#include <cstdint>

class GameMode;

// The end summary of a score; all zero until the match's totals are computed.
struct KelvoScoreSummary
{
    int32_t zeroA = 0;
    int32_t zeroB = 0;
    int32_t eventPoints = 0;
    int32_t termA = 0;
    int32_t termB = 0;
    int32_t endBonus = 0; // shown beside the total, not part of it
    int32_t reserved = 0;
    int32_t event7Points = 0;
    int32_t event8Points = 0;
    int32_t total = 0;
    int32_t medal = 0;
};

class KelvoScore : public GameScore
{
public:
    static constexpr int kFeedUnits = 256;

    // The engine's count; a death then writes the kill feed line (not in the campaign or the tutorial).
    void AddCountFor(int event, GameObject* other, int n) override;
    GameScore* AsCustomScore() override { return this; }
    // The summary from this score's events, the match kind and the mode's end bonus.
    void ComputeTotals();

    KelvoScoreSummary summary;
    // Bit 0: the participant stands in the hill or a base this step (the hill and base matches clear it at
    // the start of each object update, the bases set it again); the score table marks the row. Bit 1: it has
    // stood in one during the match (the gameplay tips stop then).
    uint32_t flags = 0;
    // The last kill-feed line (the console copies it).
    const char16_t* GetFeedLine() const { return m_feed; }

private:
    char16_t m_feed[kFeedUnits] = {};
};

class KelvoTeamScore : public GameTeamScore
{
};

class KelvoCustomScoringManager : public GameScoringManager
{
public:
    // The mode whose match is scored (not owned; it owns the manager).
    explicit KelvoCustomScoringManager(GameMode* mode) : m_mode(mode) {}
    ~KelvoCustomScoringManager() override = default;

    // Events 0 and 1 counted with the other object, 2..8 float values, every start value 0.
    void ResetRules() override;
    GameScore* NewScore() override { return new KelvoScore(); }
    GameTeamScore* NewTeamScore() override { return new KelvoTeamScore(); }
    // Only for an actor with an object that is a tank, or in the campaign on the host or offline also a plane
    // or a boat; none otherwise.
    GameScore* AddScore(GameActor* participant) override;
    void GetScores(int team, Array<GameScore*>& out, bool sort) override { CollectScores(team, out, sort); }
    // The match is over: the result, then every summary.
    void OnMatchEnd() override
    {
        ComputeResult();
        FinalizeScores();
    }

    // The scores of tanks of the team (-1: every team), appended; sorted best first (stable) on request.
    void CollectScores(int team, Array<GameScore*>& out, bool sort);
    void FinalizeScores();
    // Team modes: the winning team (or -1 for a tie). Other modes: the leaders.
    void ComputeResult();
    bool IsWinner(GameActor* actor);
    bool IsTie(GameActor* actor);
    // Whether a ranks before b in the match kind's order (false for equals).
    bool IsBetter(GameScore* a, GameScore* b) const;

    int8_t GetWinningTeam() const { return m_winningTeam; }
    const Array<GameActor*>& GetLeaders() const { return m_leaders; }
    GameMode* GetMode() const { return m_mode; }

private:
    GameMode* m_mode;
    int8_t m_winningTeam = -1;
    Array<GameActor*> m_leaders;
};

// Points from event 4: ceil(P x 0.5 x value) with P 5 in hill matches (kind 5), 10 in base matches (kind 6);
// 0 in every other kind or without a score.
int ComputeScoreEventPoints(GameScore* score, int matchKind);
// Kills and deaths of a score (0 without one).
int GetScoreEventCount(GameScore* score);
int GetScoreDeathCount(GameScore* score);
// The integer part of events 3 and 5.
int GetScoreEvent3(GameScore* score);
int GetScoreEvent5(GameScore* score);
// Kills and deaths of a team.
int GetTeamScoreEventCount(GameTeamScore* score);
int GetTeamScoreDeathCount(GameTeamScore* score);
// Points of events 6, 7 and 8 (0.0025, 0.025 and 0.01 a unit).
int GetScoreEvent6Points(GameScore* score);
int GetScoreEvent7Points(GameScore* score);
int GetScoreEvent8Points(GameScore* score);
// Bit 0 of the flags of every actor's score of the mode cleared (nothing without a mode).
void ClearScoreObjectiveFlags(GameMode* mode);
// The medal in the summary of the player actor's score (nothing without one).
void SetScoreMedal(int medal);
// An object's name in the kill feed: coloured by its relation to the player's team (3 enemy, 2 ally, 4
// other) with "[AI]" after a computer-driven one; the plain name without a player object. Written into out
// (capacity in units, always terminated).
void GetKillFeedName(GameObject* object, char16_t* out, int capacity);
// The feed line of a death: the killer's and the victim's names (killer none: the victim's only) by the
// damage type; written into out, always terminated.
void FormatKillFeedLine(GameObject* killer, GameObject* victim, int damageType, char16_t* out, int capacity);

#pragma once
// AnalyticsParams: the key and value texts describing the latest game occasion (a mission or match
// starting or ending, joining a network match, a market offer) for an analytics event. One global block;
// each builder replaces its whole content, so a sender reads it right after the builder ran. Nothing here
// sends anything. Missions are named by their map ("edt") from the missions list, game types by their
// short kind names. Main thread only.
#include <cstdint>

constexpr int ANALYTICS_MAX_PAIRS = 12;
// Bytes of a key or value, terminator included: longer texts are cut.
constexpr int ANALYTICS_TEXT_SIZE = 64;
constexpr int ANALYTICS_BUFFER_SIZE = 1536;
static_assert(ANALYTICS_MAX_PAIRS * 2 * ANALYTICS_TEXT_SIZE == ANALYTICS_BUFFER_SIZE);

class AnalyticsParams
{
public:
    // Builders whose mission index names no loaded mission change nothing.
    void SetMission(int mission);
    void SetCheckpoint(int mission);
    void SetMissionResult(int mission, int medal, int score);
    void SetMatchStart(int gameType, int mission, int level, int levelIndex);
    void SetMatchScore(int gameType, int mission, int score);
    void SetMatchTank(int gameType, int mission);
    void SetMatchResult(int gameType, int mission, int score, bool won);
    void SetTankSetup(int autoAim, int control);
    void SetType(const char* text);
    void SetTypeNumber(int number);

    int GetCount() const { return count; }
    // Null outside 0..count-1.
    const char* GetKey(int index) const;
    const char* GetValue(int index) const;
    // The value of the first pair with that key, null when none.
    const char* Find(const char* key) const;
    void Clear();

    int32_t reserved = 0;
    int32_t count = 0;
    char buffer[ANALYTICS_BUFFER_SIZE] = {};

private:
    void Begin() { count = 0; }
    // Starts the block with "MAP_ID" of the mission; false (the block untouched) for an unknown mission.
    bool BeginWithMapId(int mission);
    void Add(const char* key, const char* value);
    void AddNumber(const char* key, int value);
};

// The global block (made on first use).
AnalyticsParams& GetAnalyticsParams();

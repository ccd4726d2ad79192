#pragma once
// The teams of a match: 127 teams (0..126, 126 neutral; 255 no team), the directed relation of every team
// towards every other (0 neutral, 1 allied, 2 enemy), each team's members, AI, score, name and colour.
// The game mode owns one list per match; it hears the mode's enable/disable messages to keep the team AIs
// told which units are in play, and serves one team's AI per update step.
#include "SDK/DataStructures/Array.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Color.h"

#include <cstdint>

class GameObject;
class GameTeamScore;
class TeamAI;

constexpr int TEAM_COUNT = 127;
constexpr int TEAM_NEUTRAL = 126;
constexpr int TEAM_NONE = 255;
constexpr int TEAM_NAME_UNITS = 64; // 63 units and the terminator

enum TeamRelation : int32_t
{
    TEAM_RELATION_NEUTRAL = 0,
    TEAM_RELATION_ALLIED = 1,
    TEAM_RELATION_ENEMY = 2,
};

// Whether the id names one of the 127 teams (scripts and peers may send anything).
inline bool IsValidTeamId(int id) { return id >= 0 && id < TEAM_COUNT; }

// A per-team object a match may keep (made by GameMode::CreateTeamData at each team list reset, owned by
// its team). The engine's modes and the game's make none.
class GameTeamData
{
public:
    virtual ~GameTeamData() = default;
};

class GameTeam
{
public:
    GameTeam() = default;
    ~GameTeam();
    GameTeam(const GameTeam&) = delete;
    GameTeam& operator=(const GameTeam&) = delete;

    void AddMember(GameObject* object);
    // Nothing for an object that is not a member.
    void RemoveMember(GameObject* object);
    void OnMemberEnabled(GameObject* object);
    void OnMemberDisabled(GameObject* object);
    // The old AI loses every member and is deleted; the new one (owned, may be none) gains them in order.
    void SetTeamAI(TeamAI* ai);
    TeamAI* GetTeamAI() const { return m_ai; }
    // Stores the id and applies the default look.
    void SetId(uint8_t id);
    void ApplyDefaultLook();
    // The look of the team as the player's team regards it.
    void ApplyPlayerRelativeLook(int relationToPlayer);
    void Update(bool refreshLook, int relationToPlayer);
    void DebugDraw();
    // Cut at 63 units.
    void SetName(const char16_t* name);

    uint8_t GetId() const { return m_id; }
    const Array<GameObject*>& GetMembers() const { return m_members; }
    GameTeamScore* GetScore() const { return m_score; }
    void SetScore(GameTeamScore* score); // owned, replaces (deletes) the old one
    GameTeamData* GetTeamData() const { return m_teamData; }
    // Owned from here; the old one is deleted.
    void SetTeamData(GameTeamData* data);
    const char16_t* GetName() const { return m_name; }
    const Color& GetColor() const { return m_color; }

private:
    void SetLook(int textIndex, Color color);

    TeamAI* m_ai = nullptr;
    uint8_t m_id = TEAM_NONE;
    Array<GameObject*> m_members;
    GameTeamScore* m_score = nullptr;
    GameTeamData* m_teamData = nullptr;
    char16_t m_name[TEAM_NAME_UNITS] = {};
    Color m_color;
};

class GameTeamList : public MessageSystemListener
{
public:
    // Registers for every message of the current game mode; Reset must run before use.
    GameTeamList();
    GameTeamList(const GameTeamList&) = delete;
    GameTeamList& operator=(const GameTeamList&) = delete;

    // Relations neutral, ids and default looks, timers 0, next team 0, player-relative looks on; with a
    // current mode, each team's data is replaced by the mode's CreateTeamData. Members and AIs stay.
    void Reset();
    // Every entry value, then each team its own ally and neutral towards 126 (126 is not its own ally).
    void SetAllRelations(int32_t value);
    // An id outside 0..126 is reported and changes nothing.
    void SetRelation(int a, int b, int32_t value, bool both);
    // 0 (neutral, after a report) for an id outside 0..126.
    int32_t GetRelation(int a, int b) const;
    // None for an id outside 0..126 (reported, except 255).
    GameTeam* GetTeam(int id);
    float GetTeamTimer(int id) const;
    // Leaves the old team; 255 (or -1) stops there with the object's id unchanged. An invalid new team is
    // reported and changes nothing more.
    void SetObjectTeam(GameObject* object, int team);
    // The object leaves the match: its team drops it, and every other team's AI is told it is gone.
    void RemoveObject(GameObject* object);
    void OnMessage(Message* message) override;
    void OnObjectEnabled(GameObject* object);
    void OnObjectDisabled(GameObject* object);
    // One team's AI per step, in turn; every timer grows by the step.
    void UpdateNextTeam();
    void DebugDrawTeams();

    int GetNextTeamToUpdate() const { return m_nextTeam; }
    bool UsesPlayerRelativeNames() const { return m_playerRelativeNames; }
    void SetPlayerRelativeNames(bool on) { m_playerRelativeNames = on; }
    // The team of the object the mode's player actor controls; 0 without one.
    static int GetPlayerTeam();

private:
    GameTeam m_teams[TEAM_COUNT];
    int32_t m_relations[TEAM_COUNT * TEAM_COUNT] = {};
    uint8_t m_nextTeam = 0;
    float m_timers[TEAM_COUNT] = {};
    bool m_playerRelativeNames = true;
};

#pragma once
// TeamAI_TDM: a team of the two-team fights (team deathmatch, team last man standing) moved as a front line.
// Five waypoints run from the team's own spawn point to the enemy's (snapped to the navigation mesh when
// the match has one). Each update measures the front, the mean progress along the waypoints of the leading
// half of the units, and sends every unit to roam round the waypoint just ahead of it; once the front
// reaches the enemy end (3.5) the team falls back waypoint by waypoint, and advances again once it is
// home (below 0.5). A unit is re-ordered when its target changes or once it has reached it.
//
// The team list runs it once every 127 steps. Units and the mode are not owned; the records are.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameModeCustom;
class GameObject;
class SpawnPointDef;

class TeamAI_TDM : public TeamAI
{
public:
    // One added unit and the waypoint it was last sent to.
    struct UnitInfo
    {
        GameObject* unit = nullptr;
        int32_t waypoint = 0;
    };

    static constexpr int kWaypointCount = 5;
    // Navigation polygons the waypoints may stand on, and the search's horizontal reach (world units).
    static constexpr uint16_t kSnapFlags = 0x0043; // with 0x0E00 always included, 0x0100 excluded
    static constexpr float kSnapExtent = 100000.0f;
    // The roaming order round the target waypoint (world units); a unit without a build's weapon reach
    // attacks within kDefaultAttackRadius.
    static constexpr float kRoamRadius = 100.0f;
    static constexpr float kDefaultAttackRadius = 500.0f;
    static constexpr float kRetreatRadius = 50.0f;
    // Fronts (in waypoints) at which the team turns round.
    static constexpr float kTurnMargin = 0.5f;

    TeamAI_TDM(GameTeam* team, GameModeCustom* mode);
    ~TeamAI_TDM() override;
    TeamAI_TDM(const TeamAI_TDM&) = delete;
    TeamAI_TDM& operator=(const TeamAI_TDM&) = delete;

    // A unit with a navigator controller gets a record (once).
    void AddUnit(GameObject* unit) override;
    void AddControlledUnit(GameObject* unit) override { AddUnit(unit); }
    void RemoveUnit(GameObject* unit) override;
    void RemoveControlledUnit(GameObject* unit) override { RemoveUnit(unit); }
    void Update() override;
    // Boxes at the waypoints, a marker over the target and one over every unit, in the team's colour, on
    // the AI layer.
    void DebugDraw() override;

    // Lays the waypoints from the spawn points (the raw points where the mesh has none near).
    void BuildWaypoints();
    // A point's fractional waypoint index along the line through its two nearest waypoints (not clamped).
    float GetProgress(const Vector3& point) const;
    // The mean progress of the leading half of the units; 0 for fewer than two units or a mean not above 0,
    // at most the waypoint count.
    float GetFront();

    const Vector3& GetWaypoint(int index) const { return m_waypoints[index]; }
    // Tests place the line where they want it.
    void SetWaypoint(int index, const Vector3& point) { m_waypoints[index] = point; }
    int GetTargetWaypoint() const { return m_target; }
    bool IsFallingBack() const { return m_fallingBack; }
    const Array<UnitInfo*>& GetUnits() const { return m_units; }
    // The last front an update measured.
    float GetLastFront() const { return m_lastFront; }

private:
    int FindUnit(GameObject* unit) const;
    void OrderUnit(UnitInfo& record);

    GameModeCustom* m_mode = nullptr;
    SpawnPointDef* m_ownSpawn = nullptr;   // not owned
    SpawnPointDef* m_enemySpawn = nullptr; // not owned
    Vector3 m_waypoints[kWaypointCount];
    int32_t m_target = 0;
    bool m_fallingBack = false;
    float m_lastFront = 0.0f;
    Array<UnitInfo*> m_units; // owned records
};

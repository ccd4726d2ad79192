#pragma once
// The custom modes without teams. GameModeFFA (free-for-all, kind 3): every tank alone in its own team, the
// dead respawn, the match runs to its time limit, and a new tank starts at the point of the shared spawn
// area farthest from every tank. GameModeFree (free roam, kind 8): the player's tank alone on the map, no
// time limit, no opponents, no spawn selection.
#include "Game/GameModes/GameModeCustom.h"

// The shared placement of the free-for-all modes: farthest from every tank within the area of team 126.
class FarthestSpawnPicker
{
public:
    // The ground points (x, z) of every tank of the mode, active or not.
    static void CollectTankPoints(GameModeCustom& mode, Array<Vector2>& out);
    // No tank: a free point of the circle; one tank: the far side of the circle; more: the Voronoi vertex
    // farthest from all tanks; each snapped by the respawn map when there is one. A circle of radius 0 or
    // less, or no vertex, gives the centre.
    static void Pick(GameModeCustom& mode, Vector3& out);
    // The candidate whose nearest tank is strictly farthest (the first on a tie); (0, 0) without one.
    static Vector2 FindFarthest(const Array<Vector2>& tanks, const Array<Vector2>& candidates);
};

class GameModeFFA : public GameModeCustom
{
public:
    GameModeFFA();
    int GetModeMask() override { return 11; }
    bool HasRequiredSpawnPoints() override;
    // The next team id: 0 .. 126, then 0 again.
    int GetTeamIdForPlayer(int roomTeam, uint64_t userId, uint64_t groupId, int32_t squadId,
                           const StackCfg* stack) override;
    void PickSpawnPosition(int team, Vector3& position) override;
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation) override;
    // Weather, relations, spawn selection; ten tanks offline (the player and nine computer tanks), the
    // local one only in a networked match; an offline match starts at once.
    void SetupMatch() override;
    virtual void PickSpawnPoint(Vector3& out) { FarthestSpawnPicker::Pick(*this, out); }
    virtual Vector2 FindFarthestSpawn(const Array<Vector2>& tanks, const Array<Vector2>& candidates)
    {
        return FarthestSpawnPicker::FindFarthest(tanks, candidates);
    }
    int GetNextTeam() const { return m_nextTeam; }

protected:
    int16_t m_nextTeam = -1;
};

class GameModeFree : public GameModeCustom
{
public:
    GameModeFree();
    int GetModeMask() override { return 259; }
    // The player's tank at the map's "menu_camera_point" (else within 300 of the origin); no state change.
    void SetupMatch() override;
    // As the base, and no clock: "time_limit" and "current_time" 0.
    void PrepareSetupSettings(GameSetupSettings& settings) override;
    // Nothing is ever in the line of fire of a lone tank.
    void CheckLineOfFire(Projectile* projectile, const Vector3& target, bool& inLine, bool& near) override;
};

// Shared by the free-for-all modes: the tank count of a set-up, the offline tank list (player at index 0,
// computer tanks after it), each in team i mod 127 at a farthest point moved up to 30 in x and z.
namespace CustomSoloSetup
{
// The tank count of an offline free-for-all or last-man match when above 0 (tests and benchmarks play
// bigger matches with it); 0 keeps the count of ten.
extern int g_presetTankCount;
// Returns the index counter's last value (the next-team counter takes it).
int CreateTanks(GameModeCustom& mode, int count, void (*pick)(GameModeCustom&, Vector3&));
}

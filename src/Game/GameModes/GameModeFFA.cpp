// The free-for-all and free roam modes, and the farthest-point placement the free-for-all modes share.
#include "Game/GameModes/GameModeFFA.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Random.h"
#include "SDK/math/VoronoiDiagram.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSoloSpawnJitter = 30.0f;  // world units either way in x and z
constexpr float kFreeRoamSearch = 300.0f;  // world units around the origin
constexpr float kFreeForAllPi = 3.14159265358979f;
// With the host's own tank this makes at most 32 tanks at set-up.
constexpr int kHostedComputerTanksMax = 31; // a hosted match's computer tanks beside the host's own

// NextU64 / 2^64 x 60 - 30: within [-30, 30).
float CustomSoloJitter()
{
    return float(double(GlobalRandom().NextU64()) / 18446744073709551616.0 * (2.0 * kSoloSpawnJitter)) -
           kSoloSpawnJitter;
}
} // namespace

// --- farthest placement ------------------------------------------------------------------------------------

void FarthestSpawnPicker::CollectTankPoints(GameModeCustom& mode, Array<Vector2>& out)
{
    out.Clear();
    // Life is not tested, so a destroyed tank still listed among the objects keeps others away as
    // well.
    for (GameObject* object : mode.GetObjects())
        if (object && RCast<TankDef>(object->GetDefinition()))
        {
            const Vector3 p = object->GetPosition();
            // The second component holds world z, and Pick has to turn it back when it builds a
            // Vector3.
            out.Add(Vector2(p.x, p.z));
        }
}

// Picks the candidate whose nearest tank is farthest away, comparing squared distances. With tanks
// at (0, 0) and (10, 0), candidate (5, 0) scores 25 and (5, 12) scores 169, so the latter wins.
// The first of equals is kept; with no candidates, or all of them on top of tanks, the result is
// (0, 0).
Vector2 FarthestSpawnPicker::FindFarthest(const Array<Vector2>& tanks, const Array<Vector2>& candidates)
{
    Vector2 result(0.0f, 0.0f);
    float best = 0.0f;
    for (const Vector2& candidate : candidates)
    {
        float nearest = 1e30f;
        for (const Vector2& tank : tanks)
        {
            const float dx = candidate.x - tank.x;
            const float dz = candidate.y - tank.y;
            nearest = std::fmin(nearest, dx * dx + dz * dz);
        }
        if (nearest > best)
        {
            best = nearest;
            result = candidate;
        }
    }
    return result;
}

// The method depends on the number of tanks: with none the respawn map searches the area, with one
// the opposite side of the circle is taken, and with more the emptiest vertex of a Voronoi
// diagram.
void FarthestSpawnPicker::Pick(GameModeCustom& mode, Vector3& out)
{
    Array<Vector2> tanks;
    CollectTankPoints(mode, tanks);
    SpawnPointDef* area = mode.GetSpawnPointDef(CUSTOM_FFA_TEAM, SpawnPointDef::SPAWN_BASE);
    const Vector3 centre = area->GetPosition();
    const float radius = area->GetScale();
    RespawnZones* respawn = mode.GetRespawnMap();
    out = centre;
    if (tanks.Length() == 0)
    {
        if (respawn)
            respawn->FindSpawnPosition(centre, radius, &out, true);
        return;
    }
    Vector3 candidate = centre;
    if (tanks.Length() == 1)
    {
        // The angle is measured from the z axis, matching sin for x and cos for z below. With the
        // centre at the origin, radius 100 and the tank at (30, 0), it is pi/2; adding pi and
        // wrapping gives -pi/2, so the candidate is x = -100, z = 0.
        float a = std::atan2(tanks[0].x - centre.x, tanks[0].y - centre.z);
        // A tank exactly on the centre gives 0, not NaN, and sends the newcomer to centre.z -
        // radius.
        if (std::isnan(a))
            a = 0.0f;
        a += kFreeForAllPi;
        if (a > kFreeForAllPi)
            a -= 2.0f * kFreeForAllPi;
        else if (a <= -kFreeForAllPi)
            a += 2.0f * kFreeForAllPi;
        candidate = Vector3(centre.x + radius * std::sin(a), 0.0f, centre.z + radius * std::cos(a));
    }
    else
    {
        // An empty area or a diagram without a vertex leaves the centre.
        if (radius <= 0.0f)
            return;
        // A Voronoi vertex is equally far from its nearest tanks, which makes the vertices good
        // candidates without scanning the area. The bounds are the square around the circle, whose
        // corners lie beyond the radius: about 141 units out for a radius of 100.
        VoronoiDiagram diagram;
        diagram.Generate(0.0f, tanks, Vector2(centre.x - radius, centre.z - radius),
                         Vector2(centre.x + radius, centre.z + radius));
        if (diagram.vertices.Length() == 0)
            return;
        const Vector2 far = FindFarthest(tanks, diagram.vertices);
        candidate = Vector3(far.x, 0.0f, far.y);
    }
    // The candidate has height 0 and is the result when there is no respawn map, so callers have
    // to correct the height.
    out = candidate;
    if (respawn)
        respawn->FindNearestSpawn(candidate, &out, true);
}

// --- the shared set-up ---------------------------------------------------------------------------------------

int CustomSoloSetup::g_presetTankCount = 0;

// The first tank is the player's, the rest are computer tanks. Returns the last team given, or -1
// for a count of 0; GameModeFFA continues its numbering from it.
int CustomSoloSetup::CreateTanks(GameModeCustom& mode, int count, void (*pick)(GameModeCustom&, Vector3&))
{
    const int level = mode.GetPlayerCardLevel();
    const float difficulty = mode.GetSetupSettings().difficulty;
    const int rank = mode.GetPlayerLevel();
    int team = -1;
    for (int i = 0; i < count; ++i)
    {
        TankDef* definition;
        if (i == 0)
            definition = mode.CreatePlayerTankDef();
        else
        {
            // Gives 0 to 99, the draw from which FreeForAllTankClass chooses the class.
            const int draw = int((GlobalRandom().NextU64() >> 32) % 100);
            definition = mode.CreateComputerTankDef(GameModeCustom::FreeForAllTankClass(draw), level - 1, level + 1,
                                                    3, difficulty, rank);
        }
        // Each tank has a team of its own up to 127 tanks, after which numbers repeat;
        // GetTeamIdForPlayer wraps at the same value.
        team = i % 127;
        definition->SetTeam(team);
        Vector3 position;
        // Tanks are spawned one at a time at the end of each turn, so this pick already takes the
        // earlier ones into account.
        pick(mode, position);
        position.x += CustomSoloJitter();
        position.z += CustomSoloJitter();
        // Read after the jitter, because the ground may differ at the shifted place. The larger
        // value lifts a tank out of the ground but leaves a higher place alone.
        position.y = std::fmax(position.y, mode.GetTerrainHeight(position));
        definition->SetPosition(position);
        mode.SpawnTankFromDef(definition);
    }
    return team;
}

void GameModeCustom::FinishSoloSetup()
{
    FollowPlayerTank(false);
    if (!IsNetworkClient() && !IsNetworkHost())
    {
        // Assigned directly so that the call below finds the match waiting. Only an offline match
        // is started here.
        m_matchState = MATCH_STATE_WAITING;
        SetMatchState(MATCH_STATE_RUNNING);
        HideChatButton();
    }
}

// --- free-for-all --------------------------------------------------------------------------------------------

GameModeFFA::GameModeFFA() { m_matchKind = CUSTOM_KIND_FFA; }

// Always true: asking for the area is enough to create it when the map has none.
bool GameModeFFA::HasRequiredSpawnPoints()
{
    GetSpawnPointDef(CUSTOM_FFA_TEAM, SpawnPointDef::SPAWN_BASE);
    return true;
}

// Ignores everything known about the player and hands out the next number. After SetupMatch seats
// ten tanks (teams 0 to 9) the first guest gets 10; after 126 comes 0.
int GameModeFFA::GetTeamIdForPlayer(int, uint64_t, uint64_t, int32_t, const StackCfg*)
{
    ++m_nextTeam;
    if (m_nextTeam >= 127)
        m_nextTeam = 0;
    return m_nextTeam;
}

void GameModeFFA::PickSpawnPosition(int /*team*/, Vector3& position)
{
    PickSpawnPoint(position);
    if (!HasNavigationMesh())
        position.y = GetTerrainHeight(position);
}

// Unlike the team modes, a tank gets a new place only when a navigation mesh is loaded; otherwise
// it keeps the one in its definition, which CreateTanks has already spread out.
void GameModeFFA::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    if (!definition)
    {
        GameMode::GetStartTransform(object, position, orientation);
        return;
    }
    GetDefinitionTransform(definition, position, orientation, true);
    if (HasNavigationMesh() && RCast<TankDef>(definition))
    {
        PickSpawnPoint(position);
        orientation = Quaternion();
    }
    // A place the respawn map could not settle (the area's centre at height 0) must not bury the tank.
    position.y = std::fmax(position.y, GetTerrainHeight(position));
}

void GameModeFFA::SetupMatch()
{
    GameModeCustom::SetupMatch();
    // Must precede CreateTanks, whose picks need the selected spawn area.
    InitSpawnPointSelection();
    // A positive preset replaces the usual ten tanks, but only offline: both network cases below
    // overwrite the count.
    const int offline = CustomSoloSetup::g_presetTankCount > 0 ? CustomSoloSetup::g_presetTankCount : 10;
    // A guest seats only its own tank: the others come through the network layer. A host seats its own and the
    // computer tanks its room asks for ("numMPAI"), which its guests then receive like every participant.
    int count = offline;
    if (IsNetworkClient())
        count = 1;
    else if (IsNetworkHost())
        count = 1 + std::clamp(GetSetupSettings().numMPAI, 0, kHostedComputerTanksMax);
    m_nextTeam = int16_t(CustomSoloSetup::CreateTanks(*this, count, [](GameModeCustom& mode, Vector3& out) {
        static_cast<GameModeFFA&>(mode).PickSpawnPoint(out);
    }));
    FinishSoloSetup();
}

// --- free roam -----------------------------------------------------------------------------------------------

GameModeFree::GameModeFree()
{
    m_matchKind = CUSTOM_KIND_FREE;
    createAllDefinitions = true;
}

void GameModeFree::PrepareSetupSettings(GameSetupSettings& settings)
{
    GameModeCustom::PrepareSetupSettings(settings);
    // Set after the base call so that its values do not win. With a limit of 0 BlendTimedEnvValue
    // also leaves the sky value alone.
    settings.timeLimit = 0;
    settings.currentTime = 0.0f;
}

void GameModeFree::SetupMatch()
{
    GameModeCustom::SetupMatch();
    TankDef* definition = CreatePlayerTankDef();
    definition->SetTeam(0);
    BaseDef* point = nullptr;
    if (m_mapEditor)
    {
        // The name is looked up among objects, then other definitions, then triggers; the first
        // hit gives both place and rotation.
        point = m_mapEditor->FindObjectDef("menu_camera_point");
        if (!point)
            point = m_mapEditor->FindOtherDef("menu_camera_point");
        if (!point)
            point = m_mapEditor->FindTriggerDef("menu_camera_point");
    }
    if (point)
    {
        definition->SetPosition(point->GetPosition());
        definition->SetRotation(point->GetRotation());
    }
    else if (m_respawnMap)
    {
        Vector3 position;
        // The position is used only if the search succeeds; otherwise the tank keeps the place
        // CreatePlayerTankDef gave it.
        if (m_respawnMap->FindSpawnPosition(Vector3(0.0f, 0.0f, 0.0f), kFreeRoamSearch, &position, false))
            definition->SetPosition(position);
    }
    // Team and place are set before this call because the tank is made from the definition.
    SpawnTankFromDef(definition);
    FollowPlayerTank(true);
    if (!IsNetworkClient() && !IsNetworkHost())
        HideChatButton();
}

// The answer is no for every shot; both outputs are still written so that the caller does not read
// unset values.
void GameModeFree::CheckLineOfFire(Projectile*, const Vector3&, bool& inLine, bool& near)
{
    inLine = false;
    near = false;
}

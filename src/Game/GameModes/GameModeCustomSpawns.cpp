// Where the tanks of a custom match start: the mode's spawn points of the map's current layout (a missing
// one is made at the origin), a free place in a team's circle, a respawning tank's new place, the counts of
// players, and the team of a player who joins a networked team match.
#include "Game/GameModes/GameModeCustom.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
// It becomes the scale of a made-up point, and GetTeamSpawnPosition and PickSpawnPosition read
// that scale back as the radius of the circle.
constexpr float kFallbackSpawnRadius = 5.0f; // world units
constexpr const char* kFallbackSpawnModel = "data/models/others/sphere.glm";
constexpr float kDegreesToRadians = 0.017453292f;

// Callers rely on this check to use actor->GetObject() afterwards without a null test of their
// own.
bool CustomIsTankActor(GameActor* actor) { return actor && actor->GetObject() && actor->GetObject()->AsTank(); }
} // namespace

// Rebuilds the list from the definitions of the current layout. GetStartTransform leaves tanks at
// their definition's own place until the ready mark is set at the end.
void GameModeCustom::InitSpawnPointSelection()
{
    m_spawnPoints.Clear();
    const uint32_t mask = uint32_t(GetModeMask());
    if (m_mapEditor)
    {
        for (ObjectDef* definition : m_mapEditor->GetObjectDefs())
        {
            if (SpawnPointDef* point = RCast<SpawnPointDef>(definition))
            {
                // One shared mode bit is enough, but the layout must match exactly: a point with
                // mask 6 serves a mode with mask 2 (6 & 2 = 2) and not one with mask 1.
                if ((point->spawnMask & mask) != 0 && point->customSpawnIndex == m_customSpawnIndex)
                    m_spawnPoints.Add(point);
            }
            else if (BaseRepairDef* pad = RCast<BaseRepairDef>(definition))
            {
                // The map's own objects may have made the pad already (it spawns at start like any
                // definition): a second zone on the same spot would heal twice as fast.
                if ((pad->spawnMask & mask) != 0 && pad->customSpawnIndex == m_customSpawnIndex && !pad->GetObject())
                    CreateObject(pad, nullptr);
            }
        }
    }
    // The answer is dropped because the call is made for its side effect: GameModeFFA's version
    // asks for its area and so creates a missing one. It stays after the loop because creating a
    // point calls AddDef on the editor whose definitions are walked above.
    HasRequiredSpawnPoints();
    m_spawnSelectionReady = true;
}

// Returns the first point of that team and type and never null, so callers use the result
// unchecked. The team is compared as int8_t, so 255 finds a point stored with team -1.
SpawnPointDef* GameModeCustom::GetSpawnPointDef(int team, int spawnType)
{
    for (SpawnPointDef* point : m_spawnPoints)
        if (point->team == int8_t(team) && point->spawnType == spawnType)
            return point;
    // A map without the point still plays: a small circle at the origin stands in, made once.
    SpawnPointDef* point = new SpawnPointDef();
    point->Clear();
    // A made-up point carries the plain sphere, not the axis marker of the map's own points.
    point->model = LoadModel(kFallbackSpawnModel, false, FilterDeviceMip, WrapRepeat);
    // Buffers need running graphics; without them the point still serves as a place.
    if (point->model && Graphics::GetInstance())
        point->model->CreateBuffers();
    // The scale doubles as the radius of the spawn circle.
    point->SetScaleVector(Vector3(kFallbackSpawnRadius, kFallbackSpawnRadius, kFallbackSpawnRadius));
    point->floating = true;
    point->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    point->team = int8_t(team);
    point->spawnType = spawnType;
    // Layout and mask are the values InitSpawnPointSelection tests for, so a later selection
    // accepts this point if it meets it among the definitions.
    point->customSpawnIndex = m_customSpawnIndex;
    point->spawnMask = uint32_t(GetModeMask());
    m_spawnPoints.Add(point);
    // m_spawnPoints only refers to the point and may be cleared at will; the editor or
    // m_ownedSpawnPoints holds on to it.
    if (m_mapEditor)
        m_mapEditor->AddDef(point);
    else
        m_ownedSpawnPoints.Add(point);
    return point;
}

// Gives the whole circle, not a free place in it. An actor that is missing or has no object is
// treated as team 0.
void GameModeCustom::GetTeamSpawnPosition(GameActor* actor, Vector3& position, float& radius)
{
    GameObject* object = actor ? actor->GetObject() : nullptr;
    const int team = object ? object->GetTeamId() : 0;
    SpawnPointDef* point = GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE);
    position = point->GetPosition();
    radius = point->GetScale();
}

// Starts from the centre of the team's circle, which stands when there is no respawn map, and lets
// the map look for a place within the radius.
void GameModeCustom::PickSpawnPosition(int team, Vector3& position)
{
    SpawnPointDef* point = GetSpawnPointDef(team, SpawnPointDef::SPAWN_BASE);
    const Vector3 centre = point->GetPosition();
    position = centre;
    if (m_respawnMap)
        m_respawnMap->FindSpawnPosition(centre, point->GetScale(), &position, true);
    // The height depends on the final x and z, so it is read after the search. With a mesh loaded
    // the height found by the search is kept.
    if (!HasNavigationMesh())
        position.y = GetTerrainHeight(position);
}

bool GameModeCustom::HasNavigationMesh() const { return m_navigation && m_navigation->IsLoaded(); }

// Only the rotation is cleared. CreateClientTank sets the position first and relies on it staying.
void GameModeCustom::ResetDefPosition(ObjectDef* definition)
{
    if (definition)
        definition->SetRotation(Vector3(0.0f, 0.0f, 0.0f));
}

// The definition must not be null. With degrees set the stored angles are converted first: 90
// becomes about 1.571 radians.
void GameModeCustom::GetDefinitionTransform(ObjectDef* definition, Vector3& position, Quaternion& orientation,
                                            bool degrees)
{
    position = definition->GetPosition();
    const Vector3& angles = definition->GetRotation();
    const float k = degrees ? kDegreesToRadians : 1.0f;
    orientation.SetEuler(angles.y * k, angles.x * k, angles.z * k);
}

// Without a definition the base mode decides. A tank gets a newly picked place and a zero rotation
// once the spawn points are selected; before that, and for other objects at any time, the
// definition's own transform holds.
void GameModeCustom::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    if (!definition)
    {
        GameMode::GetStartTransform(object, position, orientation);
        return;
    }
    GetDefinitionTransform(definition, position, orientation, true);
    if (m_spawnSelectionReady && RCast<TankDef>(definition))
    {
        Vector3 picked;
        PickSpawnPosition(object->GetTeamId(), picked);
        ResetDefPosition(definition);
        Vector3 unused;
        // Called for the orientation alone. The angles are zero by now, so the degrees flag makes
        // no difference, and the position it returns is the definition's old one.
        GetDefinitionTransform(definition, unused, orientation, false);
        position = picked;
    }
}

// Team -1 counts all teams. Actors without a tank are left out, which CountActivePlayers does not
// do.
int GameModeCustom::CountTeamPlayers(int team, bool includeAI)
{
    int count = 0;
    for (GameActor* actor : m_actors)
    {
        if (!CustomIsTankActor(actor))
            continue;
        if (!includeAI && actor->HasAI())
            continue;
        if (team == -1 || actor->GetObject()->GetTeamId() == team)
            ++count;
    }
    return count;
}

bool GameModeCustom::StandsForPlayer(GameActor* actor)
{
    const int kind = actor->GetKind();
    if (kind == ACTOR_KIND_LOCAL_PLAYER || kind == ACTOR_KIND_REMOTE)
        return true;
    // A computer tank that holds a player's slot or a substitute for a guest who left.
    return actor->HasFlaggedActorDef() || actor->HasAIWithUid();
}

// An actor without an object has team -1 here, so it counts towards the total but towards no
// single team.
int GameModeCustom::CountActivePlayers(int team, bool onlyReady)
{
    // Only the host hears its guests say they are ready; elsewhere the mark means nothing.
    const bool skipUnready = onlyReady && IsNetworkHost();
    int count = 0;
    for (GameActor* actor : m_actors)
    {
        if (skipUnready && !actor->IsReady())
            continue;
        if (!StandsForPlayer(actor))
            continue;
        GameObject* object = actor->GetObject();
        const int actorTeam = object ? object->GetTeamId() : -1;
        if (team == -1 || actorTeam == team)
            ++count;
    }
    return count;
}

// Outside team modes, or with a room team from 0 to 126, the room's value is returned untouched.
// Otherwise the rules run in order and the first that decides wins: a full team, squad mates,
// fewer players, group mates, level balance, and last the parity of the actor count.
int GameModeCustom::GetTeamIdForPlayer(int roomTeam, uint64_t userId, uint64_t groupId, int32_t squadId,
                                       const StackCfg* stack)
{
    if (!IsTeamMode() || (roomTeam >= 0 && roomTeam < 127))
        return roomTeam;
    DebugLog("\n----------- Get team id for uid %llu gid %llu", (unsigned long long)userId,
             (unsigned long long)groupId);
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    const int64_t group0 = network.GetTeamGroupId(0);
    const int64_t group1 = network.GetTeamGroupId(1);
    const int onlineType = network.GetOnlineType();
    const bool grouped = onlineType == 2 || onlineType == 4 || (IsNetworkHost() && group0 == group1 && group0 != 0);
    // Group mates matter to a guest with a group unless the match is already grouped. For a guest
    // without one they matter only when exactly one team has a group, and then the guests counted
    // are the others without a group.
    const bool countGroups = (groupId != 0 && !grouped) || (groupId == 0 && ((group0 != 0) != (group1 != 0)));
    int g[2] = {0, 0};
    int s[2] = {0, 0};
    int n[2] = {0, 0};
    int levels[2] = {0, 0};
    for (GameActor* actor : m_actors)
    {
        if (!CustomIsTankActor(actor))
            continue;
        const int team = actor->GetObject()->GetTeamId();
        if (team != 0 && team != 1)
            continue;
        if (!actor->HasAI())
        {
            if (countGroups && uint64_t(actor->GetGroupId()) == groupId)
                ++g[team];
            if (squadId != 0 && actor->GetSquadId() == squadId)
                ++s[team];
        }
        // A computer tank without a flagged definition takes up no room: it adds neither to the
        // team's size nor to its level.
        if (actor->HasAI() && !actor->HasFlaggedActorDef())
            continue;
        ++n[team];
        if (TankDef* definition = RCast<TankDef>(actor->GetObject()->GetDefinition()))
            levels[team] += StackEffectiveLevel(definition->GetStack());
    }
    // Integer division: 15 players give 7 a side. Team 0 is tested first, so with both teams full
    // the answer is 1.
    const int half = m_setupSettings.maxPlayers / 2;
    if (n[0] >= half)
        return 1;
    if (n[1] >= half)
        return 0;
    if (squadId != 0)
    {
        if (s[1] < s[0])
            return 0;
        if (s[1] > s[0])
            return 1;
    }
    if (n[1] > n[0])
        return 0;
    if (n[1] < n[0])
        return 1;
    if (g[1] < g[0])
        return 0;
    if (g[1] > g[0])
        return 1;
    // The level rule compares averages of equal teams; with nobody counted there is nothing to average.
    if (stack && n[0] > 0)
    {
        // Sizes are equal here, so n[0] divides both sums. With two players each and sums 20 and
        // 26 the averages are 10 and 13 and the mean 11.5: a newcomer of level 12 joins the weaker
        // team 0, one of level 11 the stronger team 1.
        const float a0 = float(levels[0]) / float(n[0]);
        const float a1 = float(levels[1]) / float(n[0]);
        const float mean = (a0 + a1) * 0.5f;
        const float own = float(StackEffectiveLevel(stack));
        if (own > mean)
        {
            if (a1 > a0)
                return 0;
            if (a0 > a1)
                return 1;
        }
        else
        {
            if (a1 > a0)
                return 1;
            if (a0 > a1)
                return 0;
        }
    }
    // The count takes in every actor, computer tanks too: 4 actors give team 0, 5 give team 1.
    return (m_actors.Length() % 2) == 0 ? 0 : 1;
}

// Rounds to the nearest whole level, halves upwards (7.5 gives 8); no build counts as level 0.
int GameModeCustom::StackEffectiveLevel(const StackCfg* stack)
{
    return stack ? int(std::lround(stack->GetAverageEffectiveLevel())) : 0;
}

// What the missions share about their sites and routes: the seeded search for a flat rectangle, the grown site
// and its inside test, the clearing of props, the ring of spawn points round a base and its artillery.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMScript.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector2.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSitePi = 3.14159265359f;
constexpr int kSiteSiteCandidates = 100;
// Eighteen headings of 20 degrees make a full turn. Headings k and k + 9 cover the same rectangle
// with corners 0 and 3, and 1 and 2, exchanged.
constexpr int kSiteSiteAngles = 18;
constexpr float kSiteRingStep = 0.62831855f; // 36 degrees
constexpr float kSiteRingSnapReach = 50.0f;  // world units a snapped ring point may move
constexpr float kSiteArtilleryTilt = 0.8f;   // of the slope
constexpr const char* kSiteArtilleryModel = "data/models/vehicles/artilery1.POD";

// Null without a scene as well as without a terrain, so callers test the one result for both
// cases.
GeoTerrain* SiteSceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}
} // namespace

// Takes the first rectangle that passes, not the flattest. Bit m of midpoints adds a probe halfway
// between the centre and corner m. On failure candidate and angle are -1, and centre and corners
// keep what the caller had in them.
void MissionFindFlatSite(float halfLength, float halfWidth, float slope, unsigned midpoints, bool logDiffs,
                         Vector3& centre, Vector3 corners[4], int& candidate, int& angle)
{
    candidate = -1;
    angle = -1;
    GeoTerrain* terrain = SiteSceneTerrain();
    const float w = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float d = terrain ? terrain->GetBounds().half.z : 0.0f;
    Vector3 candidates[kSiteSiteCandidates];
    // All hundred candidates are drawn before the first is tested, so a call takes 200 signed
    // draws wherever the search ends. Drawing inside the search instead would make the number of
    // draws depend on the terrain and change what later draws yield. The x draw must also stay
    // ahead of the z draw.
    for (Vector3& c : candidates)
    {
        const float x = DrawMissionSigned() * w;
        const float z = DrawMissionSigned() * d;
        // The snap goes 5 units beyond the nearest mesh point, along the line from the query to
        // it. Without a loaded navigation mesh the candidate stays as drawn, at height 0.
        GMScript::SnapToNavMesh(5.0f, Vector3(x, 0.0f, z), c);
    }
    for (int i = 0; i < kSiteSiteCandidates; ++i)
    {
        const Vector3& c = candidates[i];
        const float h0 = MissionTerrainHeight(c.x, c.z);
        for (int k = 0; k < kSiteSiteAngles; ++k)
        {
            const float a = static_cast<float>(k) * (kSitePi / 9.0f);
            const Vector3 along(std::cos(a), 0.0f, std::sin(a));
            const Vector3 across(-along.z, 0.0f, along.x);
            const Vector3 ahead = c + along * halfLength, behind = c - along * halfLength;
            // The corners run in a zigzag, not round the edge. With half length 20, half width 10
            // and k = 0 they lie at (20, 10), (20, -10), (-20, 10) and (-20, -10) from the centre
            // in x and z.
            const Vector3 quad[4] = {ahead + across * halfWidth, ahead - across * halfWidth, behind + across * halfWidth,
                                     behind - across * halfWidth};
            // Zeroed because the log prints all eight values even when only the four corners are
            // probed. Midpoint results are packed: a mask of 1010 binary puts corner 1's midpoint
            // in slot 4 and corner 3's in slot 5.
            float diffs[8] = {};
            int probes = 0;
            for (const Vector3& corner : quad)
                diffs[probes++] = std::fabs(MissionTerrainHeight(corner.x, corner.z) - h0);
            for (int m = 0; m < 4; ++m)
                if (midpoints & (1u << m))
                {
                    const Vector3 middle = (c + quad[m]) * 0.5f;
                    diffs[probes++] = std::fabs(MissionTerrainHeight(middle.x, middle.z) - h0);
                }
            if (logDiffs)
                DebugLog("\nHEIGHT DIFFS %.2f %.2f %.2f %.2f \n %.2f %.2f %.2f %.2f \n", diffs[0], diffs[1], diffs[2],
                         diffs[3], diffs[4], diffs[5], diffs[6], diffs[7]);
            bool flat = true;
            // The limit is a height difference from the centre in world units, not an angle. With
            // slope 2 a corner 1.9 higher passes and one 2.1 lower fails.
            for (int p = 0; p < probes; ++p)
                flat = flat && diffs[p] <= slope;
            if (!flat)
                continue;
            DebugLog("\nUSING POSITION %.2f %.2f %.2f", c.x, c.y, c.z);
            candidate = i;
            angle = k;
            centre = c;
            for (int q = 0; q < 4; ++q)
                corners[q] = quad[q];
            return;
        }
    }
}

// Scales each corner's offset from the centre, so growth 1 keeps the size and 1.5 moves a corner
// 20 units out to 30. The y of each result holds world z.
void MissionGrowSite(const Vector3& centre, const Vector3 corners[4], float growth, Vector2 out[4])
{
    // Swapping the last two turns the zigzag from MissionFindFlatSite into a walk round the edge,
    // which MissionInsideQuad needs; in the original order two sides would cross.
    const int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3& corner = corners[order[k]];
        out[k] = Vector2(centre.x + (corner.x - centre.x) * growth, centre.z + (corner.z - centre.z) * growth);
    }
}

// Counts the edges that lie on the greater-x side of the point at its z; an odd count means
// inside. For the square from (0, 0) to (10, 10) and the point (5, 5), only the edge at x = 10
// counts, so it is inside.
bool MissionInsideQuad(const Vector2 quad[4], float x, float z)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector2& a = quad[i];
        const Vector2& b = quad[j];
        // The first test is true only when the edge's ends differ in z, so the division after it
        // never meets a zero. Its strict comparison on both ends also counts a corner shared by
        // two edges consistently.
        if ((a.y > z) != (b.y > z) && x < (b.x - a.x) * (z - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

int MissionClearProps(EnvPropsLayer* props, const Vector2 quad[4])
{
    if (!props)
        return 0;
    int removed = 0;
    // Runs from the end so that a removal cannot move an entry that is still to be visited.
    for (int i = props->instances.Length() - 1; i >= 0; --i)
    {
        EnvObjectDef* instance = props->instances[i];
        if (!instance || !MissionInsideQuad(quad, instance->position.x, instance->position.z))
            continue;
        props->instances.RemoveAt(i);
        // A prop already standing in the match leaves with its definition.
        if (EnvObject* object = instance->object)
        {
            if (props->manager)
                props->manager->RemoveObject(object);
            // The object must let go of the definition before the definition is deleted below.
            object->SetDefinition(nullptr);
        }
        delete instance;
        ++removed;
    }
    // Removals change positions in the list, so each remaining definition gets its index anew
    // before the recount.
    for (int i = 0; i < props->instances.Length(); ++i)
        props->instances[i]->listIndex = i;
    props->RecountInstances();
    return removed;
}

// Tries ten bearings 36 degrees apart from one random start and returns the first snapped point
// that moved less than the allowed reach. One random draw is used however many tries it takes.
Vector3 MissionRingPoint(const Vector3& centre, float distance)
{
    const float a0 = DrawMissionSigned() * kSitePi;
    Vector3 candidate, snapped;
    for (int i = 0; i < 10; ++i)
    {
        const float a = a0 + static_cast<float>(i) * kSiteRingStep;
        candidate = centre + Vector3(std::cos(a), 0.0f, std::sin(a)) * distance;
        GMScript::SnapToNavMesh(5.0f, candidate, snapped);
        // Only the horizontal shift counts, so a height difference between the centre and the mesh
        // does not reject a point.
        if (std::hypot(candidate.x - snapped.x, candidate.z - snapped.z) < kSiteRingSnapReach)
            return snapped;
    }
    // When all ten bearings fail, the last one's shift toward the mesh becomes the new direction
    // from the centre. The point at the wanted distance that way is snapped and returned without
    // another reach test, so it may lie nearer or farther than asked.
    Vector3 offset(snapped.x - candidate.x, 0.0f, snapped.z - candidate.z);
    const float length = std::hypot(offset.x, offset.z);
    offset = length > 0.0f ? offset * (1.0f / length) : Vector3();
    Vector3 point;
    GMScript::SnapToNavMesh(5.0f, centre + offset * distance, point);
    return point;
}

// Returns null without a scripted mode or its registry, and when the object cannot be created; in
// that last case the definition stays registered. flatYaw counts only on level ground.
GameObject* MissionPlaceArtillery(const Vector3& at, int team, const char* name, float flatYaw, float lifeFactor)
{
    GameModeScripted* mode = GetScriptedMode();
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    // The map's registry keeps the definition; without a map there is nothing to stand the gun on.
    if (!registry)
        return nullptr;
    auto* def = new ArtileryDef();
    def->Clear();
    // A drill without a set (0) still gives its guns the first set's level.
    def->weaponLevel = std::max(mode->GetDrillSet(), 1);
    def->SetModel(LoadModel(kSiteArtilleryModel, true));
    def->actorId = -1;
    def->SetTeam(team);
    Vector3 position = at;
    position.y = MissionGroundUnder(at, 5.0f) - 0.3f;
    // Tilted to 80 % of the slope under it when the ground there is the terrain.
    Vector3 normal(0.0f, 1.0f, 0.0f);
    GeoTerrain* terrain = SiteSceneTerrain();
    // The 0.3 sunk above is added back before comparing. Ground at 12.0 over terrain at 12.2 takes
    // the terrain's normal; over terrain at 8.0 the gun stands on something else and the normal
    // stays upright.
    if (terrain && std::fabs(GetTerrainHeightClamped(position) - (position.y + 0.3f)) < 0.5f)
        terrain->GetHeightAndNormal(position.x, position.z, &normal);
    const bool level = normal.x == 0.0f && normal.z == 0.0f;
    def->SetPosition(position);
    // Each horizontal part of the normal becomes an angle in proportion: 0.2 gives 0.2 * 0.8 * pi
    // / 2, about 0.25 radians. A tilted gun has yaw 0.
    def->SetRotation(Vector3(normal.z * kSiteArtilleryTilt * kSitePi * 0.5f, level ? flatYaw : 0.0f,
                             -normal.x * kSiteArtilleryTilt * kSitePi * 0.5f));
    def->showOnHud = true;
    def->showOnMap = true;
    def->SetName(name);
    def->UpdateTransform();
    registry->AddDef(def);
    GameObject* gun = mode->CreateObject(def, nullptr);
    if (!gun)
        return nullptr;
    // The maximum is scaled first so that the life read back from it fills the gun: 1000 with a
    // factor of 1.5 gives 1500 for both.
    gun->SetMaxLife(gun->GetMaxLife() * lifeFactor);
    gun->SetLife(gun->GetMaxLife());
    gun->SetInvulnerable(false);
    char16_t* wide = CharToWideDup(name);
    gun->SetName(wide);
    delete[] wide;
    GMScript::AnnounceToHud(gun);
    return gun;
}

// Entries are told apart by position alone: 0 to 3 the corners, 4 to 7 the strip as (x, z, 0), 8
// the front, 9 the direction. The route layout uses the same list, so one params object holds one
// layout or the other.
void MissionStoreBaseLayout(MapInfoCfgParams* params, const Vector3& start, const Vector3& end, int seed,
                            const Vector3 corners[4], const Vector2 strip[4], const Vector3& front,
                            const Vector3& direction)
{
    if (!params)
        return;
    params->start = start;
    params->end = end;
    params->randSeed = seed;
    params->vectors.Clear();
    Vector3 entries[10];
    for (int k = 0; k < 4; ++k)
    {
        entries[k] = corners[k];
        entries[4 + k] = Vector3(strip[k].x, strip[k].y, 0.0f);
    }
    entries[8] = front;
    entries[9] = direction;
    for (const Vector3& entry : entries)
    {
        auto* v = new SerializableVector3();
        v->value = entry;
        params->vectors.PushItem(v);
    }
}

// Route points go to vectors with world z in the y slot and waypoints go whole to vectors2;
// MissionReadRouteLayout relies on this packing.
void MissionStoreRouteLayout(MapInfoCfgParams* params, const Vector3& start, const Vector3& end, int seed,
                             const Array<Vector2>& routePoints, const Array<Vector3>& waypoints)
{
    if (!params)
        return;
    params->start = start;
    params->end = end;
    params->randSeed = seed;
    params->vectors.Clear();
    for (const Vector2& point : routePoints)
    {
        auto* v = new SerializableVector3();
        v->value = Vector3(point.x, point.y, 0.0f);
        params->vectors.PushItem(v);
    }
    params->vectors2.Clear();
    for (const Vector3& point : waypoints)
    {
        auto* v = new SerializableVector3();
        v->value = point;
        params->vectors2.PushItem(v);
    }
}

// Also reseeds the global random generator, so later draws from it follow the stored seed. Points
// are appended, so the caller's arrays should come in empty.
void MissionReadRouteLayout(const MapInfoCfgParams& params, int& seed, Vector3& start, Vector3& end,
                            Array<Vector2>& routePoints, Array<Vector3>& waypoints)
{
    seed = params.randSeed;
    // The step through 32 bits keeps a negative seed from being sign-extended: -1 seeds with
    // 4294967295.
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    start = params.start;
    end = params.end;
    for (int i = 0; i < params.vectors.Length(); ++i)
        if (const SerializableVector3* v = params.vectors.At(i))
            routePoints.Add(Vector2(v->value.x, v->value.y));
    for (int i = 0; i < params.vectors2.Length(); ++i)
        if (const SerializableVector3* v = params.vectors2.At(i))
            waypoints.Add(v->value);
}

// Adds the end only where the last entry is not exactly equal to it, so a second call changes
// nothing. The route point comparison ignores height.
void MissionCloseRoute(const Vector3& end, Array<Vector2>& routePoints, Array<Vector3>& waypoints)
{
    if (waypoints.IsEmpty() || !(waypoints.Last() == end))
        waypoints.Add(end);
    if (routePoints.IsEmpty() || routePoints.Last().x != end.x || routePoints.Last().y != end.z)
        routePoints.Add(Vector2(end.x, end.z));
}

// A definition is held back when keep returns true, or when keep is null. Those already held are
// skipped and not counted, so repeating the call returns 0.
int MissionHoldDefinitionsInside(MapEditor* registry, const Vector2 quad[4], bool (*keep)(const ObjectDef*, uint32_t),
                                 uint32_t value)
{
    int held = 0;
    if (registry)
        for (ObjectDef* def : registry->GetObjectDefs())
        {
            if (!def || !def->spawnAtStart || (keep && !keep(def, value)))
                continue;
            const Vector3& at = def->GetPosition();
            if (MissionInsideQuad(quad, at.x, at.z))
            {
                def->spawnAtStart = false;
                ++held;
            }
        }
    return held;
}

void MissionClearForestAlong(const Array<Vector2>& points, bool wideAtEnd)
{
    Scene* scene = GetScene();
    ProceduralForest* forest = scene ? scene->world.forest : nullptr;
    // Written as a negated comparison so that a NaN cell size is refused along with zero and
    // negative ones, before anything is divided by it.
    if (!forest || forest->GetCellsPerSide() < 2 || !(forest->GetCellSize() > 0.0f))
        return;
    const int n = forest->GetCellsPerSide();
    const float cell = forest->GetCellSize();
    const Vector3& origin = forest->GetOrigin();
    for (int k = 0; k + 1 < points.Length(); ++k)
    {
        // The first leg is always cleared wide, the last only on request; a route of two points
        // has one leg that is both.
        const bool wide = k == 0 || (wideAtEnd && k + 2 == points.Length());
        const int e = wide ? 4 : 2; // cells each side of the route
        // Samples run from t = 0 to 0.98, since a leg's end is the next leg's first sample.
        for (int j = 0; j < 50; ++j)
        {
            const float t = static_cast<float>(j) / 50.0f;
            const float x = points[k].x + (points[k + 1].x - points[k].x) * t;
            const float z = points[k].y + (points[k + 1].y - points[k].y) * t;
            // Floor matters below the origin: -0.3 becomes -1 and is rejected, where a plain cast
            // would give cell 0.
            const int column = static_cast<int>(std::floor((x - origin.x) / cell));
            const int row = static_cast<int>(std::floor((z - origin.z) / cell));
            if (column < 0 || column >= n || row < 0 || row >= n)
                continue;
            // The upper bound is exclusive, so e = 2 covers four cells a side, from two before the
            // sample's cell to one after it.
            for (int r = row - e; r < row + e; ++r)
                for (int c = column - e; c < column + e; ++c)
                {
                    const int index = r * n + c;
                    if (r >= 0 && r < n && c >= 0 && c < n && index > 0 && index < n * n)
                        forest->SetCellGroup(r, c, 0);
                }
        }
    }
}

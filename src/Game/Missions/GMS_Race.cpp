/*
 * Builds a race course over the navigation mesh, lines up the racers on it and runs the race from
 * intro to closing view. Loading generates the course, the start grid and the parked cars. Prepare
 * then spawns the computer racers on that grid, and AfterSpawn adds the player's record in front
 * of theirs. Update steps the phases and UpdateRacing ranks the racers by the gates they have
 * passed. A record stays in m_standings throughout, while finishing moves it from m_racers to
 * m_finishers, so code that walks m_racers sees only those still under way. The path and the
 * checkpoints are built in step and have to be shortened together until the grid is placed.
 */
#include "Game/Missions/GMS_Race.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/NCSpline3.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/VoiceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr float kRacePi = 3.14159265359f;
constexpr float kRaceIntroSeconds = 6.0f;
constexpr float kRacePreviewSeconds = 15.0f;
constexpr float kRaceSweepSeconds = 16.0f;
constexpr float kRaceCountdownSeconds = 5.0f;
constexpr float kRaceClosingSeconds = 10.0f;
// Has to stay above kRacePreviewSeconds, the longest of the timed waits.
constexpr float kRaceSkipWait = 100.0f; // seconds: a timed phase ends at the next step
constexpr int kRaceFont = 2;
constexpr int kRaceCentred = 5;
constexpr int kRaceLeft = 1;
constexpr int kRaceCarSamples = 25;
constexpr int kRaceGrassSamples = 50;
constexpr float kRaceVoicePriority = 0.1f;

// Gives a sideways or heading vector that does not shrink on slopes. A vector with no ground part
// yields a default Vector3 instead of a division by zero.
Vector3 RaceHorizontal(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

// Keeps the height, so on a slope the ground part is shorter than one: (0, 3, 4) gives (0, 0.6,
// 0.8).
Vector3 RaceNormalised(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vector3();
}

float RaceLength3(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Works on the ground plane, and the y of the result holds the world's z. Turning (1, 0) by a
// quarter gives (0, 1).
Vector2 RaceRotate(float x, float z, float a)
{
    return Vector2(std::cos(a) * x - std::sin(a) * z, std::cos(a) * z + std::sin(a) * x);
}

GeoTerrain* RaceTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

GameCamera* RaceCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

float RaceGround(const Vector3& point) { return MissionGroundUnder(point, 2.0f); }

// Takes the weapons off the mode's list by walking the unit's own list, which RaceAddWeapons walks
// again to put them back.
void RaceRemoveWeapons(GameObject* unit)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !unit)
        return;
    for (Weapon* weapon : unit->GetWeapons())
        mode->RemoveWeapon(weapon);
}

void RaceAddWeapons(GameObject* unit)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !unit)
        return;
    // The Contains test lets this run twice for one unit, as EnableWeapons does for the player,
    // without listing a weapon twice.
    for (Weapon* weapon : unit->GetWeapons())
        if (weapon && !mode->GetWeapons().Contains(weapon))
            mode->AddWeapon(weapon);
}

// Copies byte by byte, which is right for plain ASCII such as the numbers printed here but not for
// UTF-8 text beyond it.
std::u16string RaceWide(const char* text)
{
    std::u16string out;
    for (const char* c = text; *c; ++c)
        out += static_cast<char16_t>(*c);
    return out;
}

// The font is shared, so a scale left behind would affect the next text drawn with it. It goes
// back to 1 and not to its former value.
void RaceDraw(CFont* font, const std::u16string& text, float x, float y, float scale, int flags)
{
    font->scaleX = scale;
    font->scaleY = scale;
    font->DrawString(text.c_str(), x, y, flags);
    font->scaleX = 1.0f;
    font->scaleY = 1.0f;
}
} // namespace

GMS_Race::~GMS_Race()
{
    DeleteRecords();
    delete m_arrow;
}

// A record is normally in two lists at once, so the pointers are merged without repeats first and
// each is deleted once. The player's pointer refers to one of them and is cleared with the lists.
void GMS_Race::DeleteRecords()
{
    // Every record sits in the standings (the player's from AfterSpawn, each computer racer's from the spawn);
    // records that never reached them are still racing.
    Array<TRacerUnitInfo*> all = m_standings;
    for (TRacerUnitInfo* record : m_racers)
        if (!all.Contains(record))
            all.Add(record);
    for (TRacerUnitInfo* record : m_finishers)
        if (!all.Contains(record))
            all.Add(record);
    for (TRacerUnitInfo* record : all)
        delete record;
    m_standings.Clear();
    m_racers.Clear();
    m_finishers.Clear();
    m_playerRacer = nullptr;
}

int GMS_Race::GetObjectState(GameObject* object) { return object ? object->GetState() : 0; }

// --- the course ------------------------------------------------------------------------------------------------

void GMS_Race::GenerateStartAndEnd(float distance)
{
    // Lies between 2 and 101. The generator starts again from it, so the logged number stands for
    // the draws that follow.
    seed = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
    DebugLog("\nUSING SEED %d", seed);
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    GeoTerrain* terrain = RaceTerrain();
    const float hx = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float hz = terrain ? terrain->GetBounds().half.z : 0.0f;
    const float s1 = DrawMissionSigned();
    const float s2 = DrawMissionSigned();
    const Vector3 candidate(s1 * hx, 0.0f, s2 * hz);
    DebugLog("\nSTART POS %.2f %.2f", candidate.x, candidate.z);
    SnapToNavMesh(5.0f, candidate, m_startPos);
    m_startPos.y = RaceGround(m_startPos);
    // The vector from the start to the map's origin; c is its length.
    const float cx = -m_startPos.x, cz = -m_startPos.z;
    const float c = std::sqrt(cx * cx + cz * cz);
    Vector2 v;
    if (c > 0.0f)
    {
        const float diagonal = std::sqrt(hx * hx + hz * hz);
        // The farther out the start, the narrower the choice of direction around the one to the
        // middle. At the origin the spread is a full turn; at half the diagonal it is 2 pi - 0.75
        // pi = 1.25 pi, or 112.5 degrees each way; in a corner it is pi / 2, or 45 degrees each
        // way. This turns a start near the edge back into the map.
        const float spread = 2.0f * kRacePi - 1.5f * kRacePi * (diagonal > 0.0f ? c / diagonal : 0.0f);
        const float angle = DrawMissionUniform(-spread * 0.5f, spread * 0.5f);
        v = RaceRotate(cx / c, cz / c, angle);
    }
    else
        v = RaceRotate(1.0f, 0.0f, DrawMissionSigned() * kRacePi);
    SnapToNavMesh(5.0f, Vector3(m_startPos.x + v.x * distance, 0.0f, m_startPos.z + v.y * distance), m_endPos);
    DebugLog("\nEND POS %.2f %.2f", m_endPos.x, m_endPos.z);
}

// Looks at three neighbouring points and removes the middle one when a side is too short or the
// corner too sharp. The first and last points are never removed. Either the list shrinks or the
// index grows, so the loop ends.
void GMS_Race::PruneCourse(Array<Vector2>& p)
{
    int i = 0;
    while (i < p.Length() - 2)
    {
        // Both vectors point to the middle point from its neighbours. On a straight line they
        // oppose each other and the cosine is -1; where the course doubles back it is 1, so a high
        // cosine marks a sharp corner.
        const Vector2 a(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
        const Vector2 b(p[i + 1].x - p[i + 2].x, p[i + 1].y - p[i + 2].y);
        const float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
        // A segment of no length never reaches the angle test.
        bool remove = !(la >= RACE_MIN_SEGMENT) || !(lb >= RACE_MIN_SEGMENT);
        if (!remove)
            remove = (a.x * b.x + a.y * b.y) / (la * lb) > RACE_PRUNE_COSINE;
        if (remove)
        {
            p.RemoveAt(i + 1);
            // The corner before the removed point has a new neighbour, so from index 2 on the scan
            // steps back to test it again: 3 becomes 2.
            i = i >= 2 ? i - 1 : i;
        }
        else
            ++i;
    }
}

// Splits long segments in half and stays at the same index, so the first half is tested again
// before moving on. A segment three times the limit becomes halves of 1.5 and then four pieces of
// 0.75.
void GMS_Race::SubdivideCourse(Array<Vector2>& p)
{
    int i = 0;
    while (i < p.Length() - 1)
    {
        const float dx = p[i + 1].x - p[i].x, dz = p[i + 1].y - p[i].y;
        if (std::sqrt(dx * dx + dz * dz) > RACE_MAX_SEGMENT)
            p.Insert(i + 1, Vector2((p[i].x + p[i + 1].x) * 0.5f, (p[i].y + p[i + 1].y) * 0.5f));
        else
            ++i;
    }
}

void GMS_Race::GenerateCourse()
{
    Array<Vector2> points;
    m_pathSearched = false;
    m_navigationLength = 0.0f;
    // A course of fewer than two points has no direction to start along: such a record is generated anew.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= 2;
    if (mapInfo && !stored)
        DebugLog("\nThe stored race course is short of points: the course is generated");
    if (stored)
    {
        // A race has no second list of points; StoreLayout writes an empty one in the same place.
        Array<Vector3> unused;
        MissionReadRouteLayout(*mapInfo, seed, m_startPos, m_endPos, points, unused);
    }
    else
    {
        // The end found here only gives the direction and the length of the steps. The walk below
        // replaces it with the point it reaches.
        GenerateStartAndEnd(RACE_STRAIGHT_DISTANCE);
        m_pathSearched = true;
        const Vector3 d = RaceHorizontal(m_endPos - m_startPos);
        const float baseStep = RaceLength3(m_endPos - m_startPos) / static_cast<float>(RACE_WALK_STEPS);
        Vector3 current = m_startPos;
        float straight = 0.0f;
        GameMode* mode = GetCurrentGameMode();
        GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
        bool ended = false;
        for (int step = 0; step < RACE_WALK_STEPS && !ended; ++step)
        {
            // Between -30 and 30 degrees, in radians.
            const float alpha = DrawMissionUniform(0.0f, 1.0471976f) - 0.5235988f;
            // Each step is 0.8 to 1.2 times the base step: a draw of 0.1 gives 0.9.
            const float length = (DrawMissionUniform(0.0f, 0.40000004f) + 0.8f) * baseStep;
            // Turns the overall direction and not the last step's, so the bends do not add up and
            // the walk keeps heading for the far side.
            const Vector2 turned = RaceRotate(d.x, d.z, alpha);
            Vector3 target;
            SnapToNavMesh(5.0f, Vector3(current.x + turned.x * length, 0.0f, current.z + turned.y * length), target);
            DebugLog("\nCOMPUTING MAP PATH BETWEEN %.2f %.2f %.2f x %.2f %.2f %.2f", current.x, current.y, current.z,
                     target.x, target.y, target.z);
            straight += RaceLength3(target - current);
            Array<Vector3> path;
            // Without loaded navigation the path stays empty and the walk adds no points. The
            // course then holds only its end point, a case the length checks of the later methods
            // handle.
            if (navigation && navigation->IsLoaded())
                navigation->FindStraightPath(current, target, path);
            for (int j = 0; j + 1 < path.Length(); ++j)
            {
                const float segment = RaceLength3(path[j + 1] - path[j]);
                // Stops at the last corner that fits: with a budget of 100 and 90 already walked,
                // a segment of 15 is not entered. That corner is not in the list yet and is added
                // after the loop.
                if (m_navigationLength + segment > RACE_COURSE_BUDGET)
                {
                    target = path[j];
                    ended = true;
                    break;
                }
                m_navigationLength += segment;
                // Only the start of a segment is added, because its end is the start of the next
                // one, or of the next step. The very last point follows after the loop.
                points.Add(Vector2(path[j].x, path[j].z));
                // The next step continues from where the path really ends, which may fall short of
                // the point asked for.
                target = path[j + 1];
            }
            current = target;
            current.y = RaceGround(current);
        }
        m_endPos = current;
        points.Add(Vector2(current.x, current.z));
        DebugLog("\nFULL AI2 PATH= %.2f", m_navigationLength);
        DebugLog("\nGENERATED PATH= %.2f", straight);
    }
    // Stored points pass through here as well. Pruning comes first because each removal joins two
    // segments into a longer one, which may then need splitting.
    PruneCourse(points);
    SubdivideCourse(points);
    m_path2D = points;
    m_path.Clear();
    for (const Vector2& p : m_path2D)
        m_path.Add(Vector3(p.x, MissionTerrainHeight(p.x, p.y), p.y));
    m_checkpoints.Clear();
    for (const Vector2& p : m_path2D)
    {
        const Vector3 at(p.x, MissionTerrainHeight(p.x, p.y), p.y);
        // One sphere per path point, so checkpoint i belongs to path point i until the first is
        // removed at the end of this method.
        m_checkpoints.Add(BoundingSphere(Vector3(p.x, MissionGroundHeight(at, 2.0f), p.y), RACE_CHECKPOINT_RADIUS));
    }
    if (m_path.Length() >= 2)
    {
        // The finish lies beyond the last point, along the last segment, so the racers do not stop
        // aiming at the final corner itself.
        const Vector3& last = m_path.Last();
        const Vector3 d = RaceNormalised(last - m_path[m_path.Length() - 2]);
        m_checkpoints.Add(BoundingSphere(last + d * RACE_FINISH_BEYOND, RACE_FINISH_RADIUS));
    }
    PlaceStartGrid();
    PlacePlayer();
    // The racers start at the first point, so it is no goal for them. It is removed only now
    // because PlaceStartGrid drops entries from both lists by the same index.
    if (!m_checkpoints.IsEmpty())
        m_checkpoints.RemoveAt(0);
}

// Corners 0 and 1 are the front pair, 2 and 3 the rear pair, with 0 and 2 on one side. Two corners
// off the mesh on opposite sides cannot be cured by moving sideways, so front, rear and diagonal
// pairs move the start; 0 with 2 or 1 with 3 does not. An offset of exactly 1 still counts as on
// the mesh.
bool GMS_Race::GridMustMoveStart(const float off[4])
{
    const bool o0 = off[0] > 1.0f, o1 = off[1] > 1.0f, o2 = off[2] > 1.0f, o3 = off[3] > 1.0f;
    return (o0 && o1) || (o2 && o3) || (o0 && o3) || (o1 && o2);
}

// Moves the grid away from the side that is off the mesh, by the larger offset plus 3 units.
// Offsets of 4 and 2 at corners 0 and 2 give 7; an offset of 5 at corner 3 gives -8. It relies on
// GridMustMoveStart being false, so that only one side is off.
float GMS_Race::GridSideShift(const float off[4])
{
    if (off[0] > 1.0f || off[2] > 1.0f)
        return std::max(off[0], off[2]) + 3.0f;
    if (off[1] > 1.0f || off[3] > 1.0f)
        return -(std::max(off[1], off[3]) + 3.0f);
    return 0.0f;
}

// Tries the grid at the first path point and drops that point when the place does not suit, then
// starts over with a new direction. Each retry shortens the path and two points always remain, so
// the loop ends.
void GMS_Race::PlaceStartGrid()
{
    if (m_path.Length() < 2)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    for (;;)
    {
        const Vector3 d = RaceNormalised(m_path[1] - m_path[0]);
        const Vector3 side(-d.z, 0.0f, d.x);
        // The start position is the middle of the rear edge, and the grid reaches forward from it.
        const Vector3 front = m_startPos + d * RACE_GRID_LENGTH;
        Vector3 corners[4] = {front - side * RACE_GRID_HALF_WIDTH, front + side * RACE_GRID_HALF_WIDTH,
                              m_startPos - side * RACE_GRID_HALF_WIDTH, m_startPos + side * RACE_GRID_HALF_WIDTH};
        corners[0].y = corners[1].y = front.y;
        corners[2].y = corners[3].y = m_startPos.y;
        // Stays zero without navigation or when no near mesh point is found, so such a corner
        // counts as standing on the mesh.
        float off[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (navigation && navigation->IsLoaded())
            for (int k = 0; k < 4; ++k)
            {
                Vector3 nearest;
                if (navigation->FindNearestPoint(corners[k], &nearest, nullptr, MISSION_NAV_EXTENT))
                    off[k] = std::hypot(nearest.x - corners[k].x, nearest.z - corners[k].z);
            }
        // Moving on would leave a course of one point, which has no direction: the grid then stays.
        if (GridMustMoveStart(off) && m_path.Length() > 2)
        {
            // The path and the checkpoints lose their first entry together to keep their indexes
            // matched. m_path2D keeps the dropped point, so the parked cars and the stored layout
            // still include it.
            m_path.RemoveAt(0);
            if (!m_checkpoints.IsEmpty())
                m_checkpoints.RemoveAt(0);
            m_startPos = m_path[0];
            continue;
        }
        // A grid that ought to move but has only two path points left stays where it is, without a
        // sideways shift.
        const float shift = GridMustMoveStart(off) ? 0.0f : GridSideShift(off);
        for (Vector3& corner : corners)
            corner = corner + side * shift;
        m_startGrid.Clear();
        // Four rows of two, counted from the front: slot j * 2 + k. Slot 0 lies a quarter across
        // and an eighth back; slot 7 lies three quarters across and seven eighths back.
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 2; ++k)
                m_startGrid.Add(corners[0] + (corners[1] - corners[0]) * (0.25f + 0.5f * static_cast<float>(k)) +
                                (corners[2] - corners[0]) * (0.125f + 0.25f * static_cast<float>(j)));
        return;
    }
}

void GMS_Race::PlacePlayer()
{
    // Places count from zero, so 8 is past the last of eight. The first ranking therefore
    // registers as a change of place.
    m_playerPlace = 8;
    if (m_startGrid.Length() < 8)
    {
        m_playerSpawnPos = m_startPos;
        return;
    }
    // The last slot of the rear row. Computer racers fill the grid from slot 0 upward.
    m_playerSpawnPos = m_startGrid[7];
    GeoTerrain* terrain = RaceTerrain();
    // Ground below height zero moves the player to the opposite side of the start by reflection:
    // start x = 10 and slot x = 14 give 6.
    if (terrain && terrain->GetHeight(m_playerSpawnPos.x, m_playerSpawnPos.z) < 0.0f)
        m_playerSpawnPos = m_startPos * 2.0f - m_startGrid[7];
}

void GMS_Race::OnLoadStep5(void* /*registry*/)
{
    // Has to run before the cars are placed, since they line the course it generates.
    GenerateCourse();
    GameMode* mode = GetCurrentGameMode();
    MapDocument* document = mode ? mode->GetMapDocument() : nullptr;
    m_carsPlaced = PlaceParkedCars(document ? document->props : nullptr);
}

// Draws a spline through the course, offsets samples of it to both sides and parks cars at even
// distances along the two resulting borders. Returns how many the layer accepted, zero without a
// layer, a model or a course.
int GMS_Race::PlaceParkedCars(EnvPropsLayer* props)
{
    Model* car = LoadModel(RACE_CAR_MODEL, true);
    if (!props || !car || m_path2D.Length() < 2)
        return 0;
    NCSpline3 centre;
    for (const Vector2& p : m_path2D)
    {
        const Vector3 at(p.x, MissionTerrainHeight(p.x, p.y), p.y);
        centre.AddPoint(Vector3(p.x, MissionGroundHeight(at, 2.0f), p.y), false);
    }
    centre.Rebuild();
    NCSpline3 borders[2];
    // Cut to whole units: a length of 1030 gives 41.2 and so 41. The 25 samples then reach 24 * 41
    // = 984, so the borders stop before the course ends.
    const float step = static_cast<float>(static_cast<int>(centre.GetLength() / kRaceCarSamples));
    for (int k = 0; k < kRaceCarSamples; ++k)
    {
        TPosTangPair sample;
        centre.GetPosTangAtDistance(step * static_cast<float>(k), sample);
        const Vector3 t = RaceHorizontal(sample.tangent);
        const Vector3 s(-t.z, 0.0f, t.x);
        borders[0].AddPoint(sample.position + s * RACE_CAR_OFFSET, false);
        borders[1].AddPoint(sample.position - s * RACE_CAR_OFFSET, false);
    }
    // The distance between cars is 2.2 times their size along the model's x axis: centred bounds 2
    // units wide give 4.4. The test below rejects bounds that would make the division by it
    // meaningless.
    const float spacing = 2.2f * 2.0f * (car->boundsCentre.x + (car->boundsMax.x - car->boundsMin.x) * 0.5f);
    if (!(spacing > 0.0f))
        return 0;
    GeoTerrain* terrain = RaceTerrain();
    int placed = 0;
    for (NCSpline3& border : borders)
    {
        border.Rebuild();
        const int n = static_cast<int>(border.GetLength() / spacing);
        for (int i = 0; i < n; ++i)
        {
            TPosTangPair sample;
            border.GetPosTangAtDistance(spacing * static_cast<float>(i), sample);
            const Vector3 t = RaceHorizontal(sample.tangent);
            // The quarter turn lays the car's x axis along the border, which is the axis the
            // spacing was measured on.
            const float yaw = std::atan2(-t.x, -t.z) - kRacePi * 0.5f;
            // Stays upright without terrain, which gives the car no tilt. On a slope the tilt
            // grows with the normal's sideways part: normal.x = 0.1 gives an angle of -0.157.
            Vector3 normal(0.0f, 1.0f, 0.0f);
            const float h = terrain ? terrain->GetHeightAndNormal(sample.position.x, sample.position.z, &normal) : 0.0f;
            if (props->AddInstance(RACE_CAR_MODEL, sample.position.x, h, sample.position.z, normal.z * kRacePi * 0.5f,
                                   yaw, -normal.x * kRacePi * 0.5f))
                ++placed;
        }
    }
    return placed;
}

// Clears the set cells of a square mask along the course and returns how many changed. The mask
// covers -extent to extent on both axes, row by row along z. Fewer than two points leave it
// untouched.
int GMS_Race::ClearGrassAlong(const Array<Vector2>& points, BitArray1& mask, int cellsPerSide, float extent)
{
    if (cellsPerSide <= 0 || !(extent > 0.0f))
        return 0;
    const int segments = points.Length() - 1;
    // With 512 cells and an extent of 1024 this is 0.25, so x = 0 falls into cell 256.
    const float cellsPerUnit = static_cast<float>(cellsPerSide) / (2.0f * extent);
    int cleared = 0;
    for (int i = 0; i < segments; ++i)
    {
        // The first and last segments clear a block of 8 by 8 cells around each sample, the others
        // 4 by 4, since the loops run from -e up to but not including e.
        const int e = (i == 0 || i == segments - 1) ? 4 : 2;
        for (int k = 0; k < kRaceGrassSamples; ++k)
        {
            // Runs from 0 to 0.98. The end of a segment is the first sample of the next one.
            const float f = static_cast<float>(k) / static_cast<float>(kRaceGrassSamples);
            const float x = points[i].x + (points[i + 1].x - points[i].x) * f;
            const float z = points[i].y + (points[i + 1].y - points[i].y) * f;
            if (!(x > -extent && x < extent && z > -extent && z < extent))
                continue;
            const int cx = static_cast<int>(cellsPerUnit * (x + extent));
            const int cz = static_cast<int>(cellsPerUnit * (z + extent));
            for (int row = cz - e; row < cz + e; ++row)
                for (int column = cx - e; column < cx + e; ++column)
                {
                    // A block near the edge can reach outside. Without the column test its index
                    // would land in the neighbouring row.
                    if (row < 0 || column < 0 || row >= cellsPerSide || column >= cellsPerSide)
                        continue;
                    const uint32_t index = static_cast<uint32_t>(row * cellsPerSide + column);
                    // The blocks of neighbouring samples overlap, so only a cell still set is
                    // counted.
                    if (index < mask.GetCount() && mask.IsSet(index))
                    {
                        mask.Clear(index);
                        ++cleared;
                    }
                }
        }
    }
    return cleared;
}

void GMS_Race::OnLoadStep8()
{
    // The map factory builds no grass yet: without a grass mask there is nothing to clear.
}

void GMS_Race::StoreLayout(MapInfoCfgParams* params)
{
    MissionStoreRouteLayout(params, m_startPos, m_endPos, seed, m_path2D, Array<Vector3>());
}

// --- the racers ------------------------------------------------------------------------------------------------

TankDef* GMS_Race::CreatePlayerTankDef()
{
    TankDef* definition = GMScript::CreatePlayerTankDef();
    if (!definition)
        return nullptr;
    definition->SetName("player");
    // The computer racers get teams from 1 upward in SpawnRacers, so no racer shares a team with
    // the player.
    definition->team = 0;
    definition->actorId = 0;
    definition->rank = 0;
    return definition;
}

void GMS_Race::Prepare()
{
    m_phase = RACE_INTRO;
    m_phaseTime = 0.0f;
    m_raceTime = 0.0f;
    // Relies on the path, grid and checkpoints from OnLoadStep5, and spawns nobody when the path
    // has fewer than two points.
    SpawnRacers();
}

void GMS_Race::SpawnRacers()
{
    if (m_path.Length() < 2)
        return;
    for (int i = 0; i < RACE_COMPUTER_RACERS && i < m_startGrid.Length(); ++i)
    {
        Vector3 at = m_startGrid[i];
        at.y = RaceGround(at);
        const Vector3 d = RaceNormalised(m_path[1] - m_path[0]);
        // Removing the draw would shift the numbers that the seeded generator gives afterwards.
        GlobalRandom().NextU64(); // drawn and not used
        char name[8];
        std::snprintf(name, sizeof(name), "%d", i + 1);
        GameObject* tank = SpawnMissionTank(at, d, 1, nullptr, i + 1, name);
        if (!tank)
            continue;
        // At difficulty 1 the maximum is 2.5 times as high. Life is set afterwards because it
        // copies the raised maximum.
        tank->SetMaxLife(tank->GetMaxLife() * (difficulty + 1.5f));
        tank->SetLife(tank->GetMaxLife());
        tank->SetMapPriority(false);
        SetupUnitAIChecked(tank);
        NavigatorAIController* controller = MissionController(tank);
        // The driver steers for the checkpoints, while the markings below measure progress along
        // the path points.
        if (controller)
            controller->MovePaths(m_checkpoints, false, -1.0f);
        auto* record = new TRacerUnitInfo();
        record->m_unit = tank;
        record->m_controller = controller;
        record->m_markings = new RacePathMarkings(m_path, false);
        record->m_markings->owner = tank;
        record->m_markings->Reset();
        m_racers.Add(record);
        m_standings.Add(record);
    }
    // The racers have their route already but must wait, so they are switched off until the
    // countdown ends.
    StopRacers();
}

void GMS_Race::OnGameReady(GameObject* player) { RaceRemoveWeapons(player); }

void GMS_Race::AfterSpawn()
{
    GameObject* player = MissionPlayerObject();
    if (!player)
        return;
    // Stays off through intro, preview and countdown; Update turns it on when the race starts.
    player->SetInputEnabled(false);
    auto* record = new TRacerUnitInfo();
    record->m_unit = player;
    record->m_markings = new RacePathMarkings(m_path, true);
    record->m_markings->owner = player;
    record->m_markings->Reset();
    // Without a player this method has returned already and m_playerRacer stays null, which later
    // code tests for.
    m_racers.Insert(0, record);
    m_playerRacer = record;
    // Replaces the list instead of adding to it, since the computer racers are in both already.
    // Nobody has finished yet, so no record is lost.
    m_standings = m_racers;
    RaceRemoveWeapons(player);
    const float angle = MissionSlopeHeading(m_startPos);
    DebugLog("\nangle = %.2f", angle);
    CameraSpiralAroundPoint(GetCameraPathSpline(), player->GetPosition(), 15.0f, 2.0f, 12.0f, angle, 40.0f, 0.4f);
    ShowMessage(RACE_TEXT_INTRO, 6.0f);
}

// The player's record is given no controller and is passed over.
void GMS_Race::ActivateRacers()
{
    for (TRacerUnitInfo* record : m_racers)
        if (record->m_controller)
        {
            record->m_controller->SetTargetListActive(true, false);
            if (NavigatorAI* ai = record->m_controller->GetNavigator())
                ai->SetEnabled(true);
        }
}

// Reaches only those still in m_racers, so at the end of the race it stops the ones that have not
// finished.
void GMS_Race::StopRacers()
{
    for (TRacerUnitInfo* record : m_racers)
    {
        if (record->m_controller)
        {
            record->m_controller->SetTargetListActive(false, false);
            if (NavigatorAI* ai = record->m_controller->GetNavigator())
                ai->SetEnabled(false);
        }
        RaceRemoveWeapons(record->m_unit);
    }
}

// The flag keeps UpdateRacing from calling this at every step once the leader is far enough.
void GMS_Race::EnableWeapons()
{
    if (m_playerRacer)
        RaceAddWeapons(m_playerRacer->m_unit);
    for (TRacerUnitInfo* record : m_racers)
        RaceAddWeapons(record->m_unit);
    m_weaponsEnabled = true;
    ++m_weaponsHandedBack;
}

// Deletes the records still racing. Each leaves m_standings first, because DeleteRecords later
// deletes what that list holds. Finished records stay listed and are freed there.
void GMS_Race::ReleaseUnits()
{
    for (int i = m_racers.Length() - 1; i >= 0; --i)
    {
        TRacerUnitInfo* record = m_racers[i];
        m_standings.Remove(record);
        if (record == m_playerRacer)
            m_playerRacer = nullptr;
        delete record;
    }
    m_racers.Clear();
}

// Searches only those still racing, so a finished racer gives null and is treated like any other
// object by the respawn methods.
GMS_Race::TRacerUnitInfo* GMS_Race::FindRacer(GameObject* object) const
{
    if (!object)
        return nullptr;
    for (TRacerUnitInfo* record : m_racers)
        if (record->m_unit == object)
            return record;
    return nullptr;
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_Race::Update()
{
    m_phaseTime += FrameTime;
    switch (m_phase)
    {
    case RACE_INTRO:
        if (m_phaseTime > kRaceIntroSeconds)
        {
            m_phase = RACE_PREVIEW;
            m_phaseTime = 0.0f;
            const Vector3 mid = (m_startPos + m_endPos) * 0.5f;
            const Vector3 n = RaceHorizontal(m_endPos - m_startPos);
            GameMode* mode = GetCurrentGameMode();
            const float h = mode ? mode->GetTerrainHeight(mid) : 0.0f;
            CameraLookAlongPath(GetCameraPathSpline(), m_path, Vector3(mid.x + 20.0f * n.z, h + 120.0f, mid.z + 20.0f * n.x),
                                Vector3(), kRaceSweepSeconds);
        }
        break;
    case RACE_PREVIEW:
        if (m_phaseTime <= kRacePreviewSeconds)
        {
            const int n = m_path.Length();
            // Counts path points at a rate that reaches the last one after 10 of the 15 seconds:
            // with 40 points, 2.5 seconds give 10. Only multiples of four get a beam, point 0 gets
            // none, and c < n keeps the index inside the path.
            const int c = static_cast<int>(static_cast<float>(n) * m_phaseTime / 10.0f);
            if (c % 4 == 0 && c - 1 >= m_previewBeams.Length() && c < n)
                if (PConfig* config = PCfgMgr::GetConfig(RACE_PREVIEW_EFFECT))
                {
                    auto* beam = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
                    beam->SetPosition(m_path[c].x, m_path[c].y, m_path[c].z);
                    beam->SetTimeScale(4.0f);
                    beam->Advance(10.0f);
                    AddEffect(beam);
                    m_previewBeams.Add(beam);
                }
        }
        else
        {
            m_phase = RACE_COUNTDOWN;
            m_phaseTime = 0.0f;
            if (GameCamera* camera = RaceCamera())
                camera->RestoreView(false);
            // The beams are only stopped here, not deleted, since they were handed over with
            // AddEffect.
            for (PSystem* beam : m_previewBeams)
                beam->Stop();
            m_previewBeams.Clear();
        }
        break;
    case RACE_COUNTDOWN:
        if (m_phaseTime < kRaceCountdownSeconds)
        {
            // The number is rounded, and the fraction falls from 1 to 0 while it shows. With 4.8
            // seconds left it is 5 and 5.3 - 5 = 0.3; with 4.4 left it is 4 and 0.9. RenderHud
            // multiplies the text size by it, so each number shrinks away.
            m_countdown = static_cast<int>(std::lround(kRaceCountdownSeconds - m_phaseTime));
            m_countdownFraction = (kRaceCountdownSeconds - m_phaseTime + 0.5f) - static_cast<float>(m_countdown);
        }
        else
        {
            m_phase = RACE_RUNNING;
            m_phaseTime = 0.0f;
            ActivateRacers();
            GameObject* player = m_playerRacer ? m_playerRacer->m_unit : nullptr;
            if (player)
                player->SetInputEnabled(false);
            PlayTextVoiceLine(RACE_VOICE_START, kRaceVoicePriority);
            if (player)
                player->SetInputEnabled(true);
        }
        break;
    case RACE_RUNNING: UpdateRacing(); break;
    case RACE_FINISHED:
        // The test of finished makes the stop happen once. Reaching the finish wins the mission at
        // any place; the place only changes the texts.
        if (m_phaseTime > kRaceClosingSeconds && !finished)
        {
            StopRacers();
            result = MISSION_RESULT_WON;
            finished = true;
        }
        break;
    default: break;
    }
}

// Ranks by finishing place first, then by the higher gate, then by the shorter way to it: gate 5
// with 30 units left stands before gate 4 with 2. Places are assigned only on arrival, so racers
// under way are decided by gate and distance. Equal records return false, as std::sort requires.
bool GMS_Race::StandsBefore(const TRacerUnitInfo* a, const TRacerUnitInfo* b)
{
    if (a->m_place != b->m_place)
        return a->m_place < b->m_place;
    const int ga = a->m_markings ? a->m_markings->GetGateIndex() : 0;
    const int gb = b->m_markings ? b->m_markings->GetGateIndex() : 0;
    if (ga != gb)
        return ga > gb;
    const float da = a->m_markings ? a->m_markings->GetRemainingDistance() : 0.0f;
    const float db = b->m_markings ? b->m_markings->GetRemainingDistance() : 0.0f;
    return da < db;
}

void GMS_Race::UpdateRacing()
{
    // The markings have to be current before the sorts, which compare their gates and distances.
    // Finished racers are no longer updated and keep their last values.
    for (TRacerUnitInfo* record : m_racers)
        record->m_markings->Update();
    std::sort(m_racers.begin(), m_racers.end(), StandsBefore);
    std::sort(m_standings.begin(), m_standings.end(), StandsBefore);
    // Taken before anyone is added in this step. The list holds only those still racing, so with
    // two finished its first entry is named "3", its place in the race.
    const int finishedBefore = m_finishers.Length();
    Array<TRacerUnitInfo*> arrived;
    for (int i = 0; i < m_racers.Length(); ++i)
    {
        TRacerUnitInfo* record = m_racers[i];
        char name[12];
        std::snprintf(name, sizeof(name), "%d", finishedBefore + 1 + i);
        record->m_unit->SetName(RaceWide(name).c_str());
        if (!record->m_markings->IsFinished())
            continue;
        // Collected here and removed after the loop, because removing now would shift the indexes
        // the names are built from.
        arrived.Add(record);
        record->m_unit->SetInvulnerable(true);
        if (record == m_playerRacer)
        {
            // The rest of this step still runs, so the player is entered among the finishers. From
            // the next step on the ranking stands still while the closing time counts.
            m_phase = RACE_FINISHED;
            record->m_unit->SetInvulnerable(true);
            record->m_unit->ResetControlInput();
            record->m_unit->SetInputEnabled(false);
            m_phaseTime = 0.0f;
            const int texts[] = {RACE_TEXT_WON, RACE_TEXT_FINISHED_SECOND, RACE_TEXT_FINISHED_THIRD};
            ShowMessage(finishedBefore < 3 ? texts[finishedBefore] : RACE_TEXT_FINISHED_LOWER, 10.0f);
        }
    }
    // A message appears only when the place changes. Places count from zero: 2 to 3 reports the
    // drop, 5 to 2 and 1 to 2 both report third, and 4 to 5 says nothing.
    const int placeBefore = m_playerPlace;
    for (int j = 0; j < m_standings.Length(); ++j)
    {
        if (m_standings[j] != m_playerRacer)
            continue;
        m_playerPlace = j;
        if (j == placeBefore)
            continue;
        if (placeBefore == 2 && j > 2)
            ShowMessage(RACE_TEXT_DROPPED, 6.0f);
        else if (j == 2)
            ShowMessage(RACE_TEXT_THIRD, 6.0f);
        else if (j == 1)
            ShowMessage(RACE_TEXT_SECOND, 6.0f);
        else if (j == 0)
            ShowMessage(RACE_TEXT_FIRST, 6.0f);
    }
    // Who was nearest the finishing gate a step earlier crossed first.
    std::sort(arrived.begin(), arrived.end(), [](const TRacerUnitInfo* a, const TRacerUnitInfo* b) {
        return a->m_markings->GetPreviousRemainingDistance() < b->m_markings->GetPreviousRemainingDistance();
    });
    for (TRacerUnitInfo* record : arrived)
    {
        // Read before the record is added, so the first to arrive gets place 0.
        record->m_place = m_finishers.Length();
        m_finishers.Add(record);
        m_racers.Remove(record);
    }
    // Comparing the time before and after the step makes the message appear once, in the step that
    // passes 6 seconds.
    const float before = m_raceTime;
    m_raceTime += FrameTime;
    if (before <= 6.0f && m_raceTime > 6.0f)
        ShowMessage(RACE_TEXT_UNDER_WAY, 6.0f);
    if (!m_weaponsEnabled && !m_racers.IsEmpty())
    {
        // The list is sorted, so its first entry leads those still racing. With 40 points the
        // weapons come back when it reaches gate 10.
        const RacePathMarkings* leader = m_racers[0]->m_markings;
        if (leader->GetGateIndex() >= leader->GetPointCount() / 4)
        {
            EnableWeapons();
            ShowMessage(RACE_TEXT_WEAPONS, 5.0f);
        }
    }
}

// --- respawns ----------------------------------------------------------------------------------------------

void GMS_Race::GateFrame(const TRacerUnitInfo* racer, Vector3& point, Vector3& direction) const
{
    const int n = m_path.Length();
    // The inner max keeps the upper limit from going below zero on an empty path, which std::clamp
    // does not allow.
    int a = std::clamp(racer->m_markings->GetGateIndex(), 0, std::max(n - 1, 0));
    point = n > 0 ? m_path[a] : m_startPos;
    if (a + 1 < n)
        direction = RaceNormalised(m_path[a + 1] - m_path[a]);
    else if (a >= 1)
        direction = RaceNormalised(m_path[a] - m_path[a - 1]);
    else
        direction = Vector3(0.0f, 0.0f, -1.0f);
}

void GMS_Race::GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation)
{
    if (const TRacerUnitInfo* racer = FindRacer(object))
    {
        Vector3 point, d;
        GateFrame(racer, point, d);
        const bool follows = racer->m_markings->GetGateIndex() + 1 < m_path.Length();
        // Puts the racer short of its gate, so it still has to drive through it: 2 units before
        // the point while another follows, otherwise 1.
        position = point - d * (follows ? 2.0f : 1.0f);
        position.y = RaceGround(position);
        rotation = Quaternion();
        rotation.SetEuler(std::atan2(-d.x, -d.z), 0.0f, 0.0f);
        return;
    }
    // Drawn into separate values because C++ does not fix the order in which call arguments are
    // evaluated, and the position would then not follow from the seed alone.
    const float s1 = DrawMissionSigned(), s2 = DrawMissionSigned(), s3 = DrawMissionSigned();
    SnapToNavMesh(5.0f, Vector3(m_startPos.x + s1 * 6.0f + 10.0f, m_startPos.y + s2 * 0.0f, m_startPos.z + s3 * 6.0f + 10.0f),
                  position);
    // Steps through three places 8 units apart on both axes, so respawns in a row do not share one
    // spot.
    m_respawnSlot = (m_respawnSlot + 1) % 3;
    const Vector3 offsets[3] = {{-8.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 8.0f}};
    position = position + offsets[m_respawnSlot];
    // The offset was applied after the snap, so the height has to be read again.
    position.y = RaceGround(position);
}

// Moves a racer that is still under way to its gate and returns true; for anything else it changes
// nothing and returns false.
bool GMS_Race::OnObjectKilledAt(GameObject* object, const Vector3* /*point*/)
{
    const TRacerUnitInfo* racer = FindRacer(object);
    if (!racer)
        return false;
    Vector3 point, d;
    GateFrame(racer, point, d);
    const bool follows = racer->m_markings->GetGateIndex() + 1 < m_path.Length();
    // Here the place is ahead of the gate's point, unlike in GetStartTransform, which puts it
    // behind.
    Vector3 position = point + d * (follows ? 2.0f : 1.0f);
    position.y = RaceGround(position);
    Quaternion rotation;
    rotation.SetEuler(std::atan2(-d.x, -d.z), 0.0f, 0.0f);
    object->SetOrientation(rotation);
    Matrix transform = Quaternion::ToMatrix(rotation);
    transform.SetTranslation(position);
    object->SetTransform(transform);
    object->SetPosition(position);
    GameMode* mode = GetCurrentGameMode();
    if (IGameListener* listener = mode ? mode->GetGameListener() : nullptr)
        listener->OnObjectRepositioned(object, position);
    return true;
}

// --- the player's view --------------------------------------------------------------------------------------

Vector3 GMS_Race::GetPlayerStartRotation()
{
    if (m_path.Length() < 2)
        return Vector3();
    const Vector3 n = RaceHorizontal(m_path[1] - m_path[0]);
    return Vector3(0.0f, std::atan2(-n.x, -n.z), 0.0f);
}

// Once the countdown runs, a skip only gives the camera back and does not touch the clock. In the
// other phases it ends the current wait, and the change of phase starts the next one from zero.
void GMS_Race::OnSkip()
{
    if (m_phase == RACE_COUNTDOWN || m_phase == RACE_RUNNING)
    {
        GameCamera* camera = RaceCamera();
        if (camera && camera->IsPlayMode())
            camera->RestoreView(false);
        return;
    }
    m_phaseTime = kRaceSkipWait;
}

void GMS_Race::RenderHud()
{
    CFont* font = GetFont(kRaceFont);
    if (!font)
        return;
    const float s = SpriteScale;
    const float cx = static_cast<float>(ScreenCenterX);
    char text[32];
    // In the last half second the number rounds to 0 and nothing is drawn.
    if (m_phase == RACE_COUNTDOWN && m_countdown > 0)
    {
        std::snprintf(text, sizeof(text), "%d", m_countdown);
        RaceDraw(font, RaceWide(text), cx, 200.0f * s, 4.0f * m_countdownFraction, kRaceCentred);
    }
    else if (m_phase == RACE_RUNNING)
    {
        // Shrinks from four times the size to nothing over the first second, which works because
        // the phase time restarts when the race does.
        if (m_phaseTime < 1.0f)
            if (const char16_t* go = StrMgr::GetTextByIndex(RACE_TEXT_GO))
                RaceDraw(font, go, cx, 200.0f * s, 4.0f * (1.0f - m_phaseTime), kRaceCentred);
        std::snprintf(text, sizeof(text), "%d", m_playerPlace + 1);
        RaceDraw(font, RaceWide(text), 80.0f * s, 100.0f * s, 1.0f, kRaceLeft);
        RaceDraw(font, u"/8", 110.0f * s, 100.0f * s, 1.0f, kRaceLeft);
        // Whole seconds are split into minutes and seconds: 125.7 shows as 02:05.
        const int seconds = static_cast<int>(m_raceTime);
        std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
        RaceDraw(font, RaceWide(text), 100.0f * s, 60.0f * s, 1.2f, kRaceCentred);
    }
    else if (m_phase == RACE_FINISHED && m_playerPlace > 0)
    {
        const char16_t* format = StrMgr::GetTextByIndex(RACE_TEXT_FINAL_PLACE);
        std::u16string line = format ? format : u"%d";
        std::snprintf(text, sizeof(text), "%d", m_playerPlace + 1);
        // The number is put in by hand because the text is char16_t, which snprintf does not take.
        // A text without the placeholder is drawn as it is.
        const size_t at = line.find(u"%d");
        if (at != std::u16string::npos)
            line.replace(at, 2, RaceWide(text));
        RaceDraw(font, line, cx, 160.0f * s, 1.0f, kRaceCentred);
    }
}

void GMS_Race::Render(int pass)
{
    if (pass != 0 || (m_phase != RACE_COUNTDOWN && m_phase != RACE_RUNNING) || !m_playerRacer ||
        m_playerRacer->m_markings->IsFinished() || m_path.IsEmpty())
        return;
    GameCamera* camera = RaceCamera();
    if (!camera)
        return;
    // Loaded at the first frame that needs it and kept until the destructor. A failed load draws
    // nothing and is tried again at the next frame.
    if (!m_arrow)
        if (Model* model = LoadModel(RACE_ARROW_MODEL, true))
        {
            m_arrow = new GameObjectModel();
            m_arrow->Load(model);
        }
    if (!m_arrow)
        return;
    // Limited to the path because the gate index may pass its last point on the way to the finish.
    const int gate = std::clamp(m_playerRacer->m_markings->GetGateIndex(), 0, m_path.Length() - 1);
    // Hangs 20 units ahead of the camera and 3 above, so it stays in the same part of the view
    // while its rotation points at the gate.
    const Vector3 at = camera->position + camera->up * 3.0f + camera->forward * 20.0f;
    const Vector3 d = m_path[gate] - camera->position;
    const float yaw = std::atan2(-d.x, -d.z);
    // The angle up to the gate, less 30 degrees: a gate level with the camera gives -30.
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) - 30.0f * kRacePi / 180.0f;
    Quaternion rotation;
    rotation.SetEuler(yaw, pitch, 0.0f);
    Matrix transform = Quaternion::ToMatrix(rotation);
    transform.SetTranslation(at);
    // Its own presets: drawn whole over what stands near the camera, both faces; the standard ones after it.
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // Saved so that whatever the arrow's drawing changes is put back for what is drawn next.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* raster = device->rasterizerState;
    m_arrow->opaqueDepthState = DepthState::WriteAlways;
    device->rasterizerState = RasterizerState::CullNone;
    m_arrow->Render(transform, PART_KIND_OPAQUE);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = raster;
}

/*
 * Runs a mission in which the player must destroy a line of tanks before its leader reaches the
 * end of a route. Loading builds or reads the route once: path holds the coarse waypoints, detail
 * the navigation corners between them, and routeSpheres the targets the leader drives through.
 * Prepare then spawns the convoy and escorts, AfterSpawn adds the allies, and Update steps a phase
 * machine through intro, route view and running to arrived or destroyed. The convoy and convoyBars
 * lists are paired by index, so whatever changes one must change the other. waypointIndex drives
 * the ambushes, the arrival test and the respawn place.
 */
#include "Game/Missions/GMS_AttackConvoy.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Strings/WString.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kPi = 3.14159265359f;
constexpr float kLegSpan = 0.40000004f;        // the legs' length factor spans 0.8 to 1.2
constexpr float kWaypointReach = 3600.0f;      // squared world units (60 units)
constexpr float kPlayerSideDistance = 300.0f;  // world units
constexpr float kRespawnSideDistance = 250.0f; // world units
constexpr float kIntroSeconds = 6.0f;
constexpr float kRouteViewSeconds = 5.0f;
constexpr float kArrivedSeconds = 9.0f;
constexpr float kDestroyedSeconds = 10.0f;
constexpr float kFirstAmbushSeconds = 20.0f;
constexpr float kLaterAmbushSeconds = 60.0f;
constexpr float kMessageSeconds = 10.0f;
constexpr float kSkipWait = 100.0f; // seconds: any phase wait ends at the next step
constexpr int kNameFont = 2;
constexpr int kNameAlignment = 4;
constexpr const char* kBeamEffect = "way_point_beam2.psc";

// Turns a ground vector by a radians; the result's y member holds the world z. For example (1, 0)
// turned by a quarter circle gives (0, 1), so callers read heading.y as a z component.
Vector2 Rotate2D(float x, float z, float a)
{
    return Vector2(x * std::cos(a) - z * std::sin(a), x * std::sin(a) + z * std::cos(a));
}

// Drops the height before scaling to length one. Two points that coincide on the ground give the
// zero vector instead of a division by zero, so a caller can receive a heading without direction.
Vector3 Normalized2D(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

float Length3(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Gives null for a navigation mesh that exists but is not loaded, as well as for a missing mode.
// GenerateRoute then still places its waypoints but gets no corner points between them.
GameNavigation* CurrentNavigation()
{
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    return navigation && navigation->IsLoaded() ? navigation : nullptr;
}

GeoTerrain* SceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

// The drill set and number of the scripted mode (0, 0 without one).
void DrillKey(int& set, int& number)
{
    GameModeScripted* mode = GetScriptedMode();
    set = mode ? mode->GetDrillSet() : 0;
    number = mode ? mode->GetDrillNumber() : 0;
}

// Drill set 6, number 2 always puts the player on the same side.
bool DrawsPlayerSide()
{
    int set = 0, number = 0;
    DrillKey(set, number);
    return !(set == 6 && number == 2);
}
} // namespace

GMS_AttackConvoy::GMS_AttackConvoy() { lifeFactor = 15.0f; }

GMS_AttackConvoy::~GMS_AttackConvoy()
{
    // The mission owns the life bars and frees them here; the tanks they belong to are not deleted
    // with them.
    for (HudLifeBar* bar : convoyBars)
        delete bar;
    convoyBars.Clear();
}

// --- the route -------------------------------------------------------------------------------------------------

void GMS_AttackConvoy::GenerateRoute()
{
    // Everything a previous route left is cleared first, because both branches below append to or
    // fill these lists. Either branch has to leave routeStart, routeEnd, path and detail ready for
    // the shared steps 9 to 11.
    path.Clear();
    detail.Clear();
    routeSpheres.Clear();
    routeWalked = 0.0f;
    routeCut = false;
    // A stored layout needs two points in each list: with fewer the mission would index past them.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= 2 && mapInfo->vectors2.Length() >= 2;
    if (mapInfo && !stored)
        DebugLog("\nThe stored convoy layout is short of points: the route is generated");
    if (!stored)
    {
        // 1. The seed.
        const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
        DebugLog("\nUSING SEED %d", drawn);
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(drawn)));
        // 2. The start anywhere on the terrain.
        GeoTerrain* terrain = SceneTerrain();
        const float w = terrain ? terrain->GetBounds().half.x : 0.0f;
        const float d = terrain ? terrain->GetBounds().half.z : 0.0f;
        // half.x and half.z are half extents, so a signed draw scaled by them covers the terrain
        // about its middle. Without a terrain both are zero and the start candidate is the origin.
        const float x = DrawMissionSigned() * w;
        const float z = DrawMissionSigned() * d;
        Vector3 start;
        SnapToNavMesh(5.0f, Vector3(x, 0.0f, z), start);
        DebugLog("\nSTART POS %.2f %.2f %.2f", start.x, start.y, start.z);
        // 3. The heading: toward the middle, within a cone that narrows the farther out the start is.
        const float vx = -start.x, vz = -start.z;
        const float length = std::sqrt(vx * vx + vz * vz);
        Vector2 heading;
        if (length > 0.0f)
        {
            const float diagonal = std::sqrt(w * w + d * d);
            // The cone is the full circle at the middle and shrinks to a quarter circle at a
            // corner. Halfway out it is 2 pi - 0.75 pi = 1.25 pi, so the heading may stray up to
            // 112.5 degrees to either side of the line to the middle.
            const float cone = 2.0f * kPi - 1.5f * kPi * (diagonal > 0.0f ? length / diagonal : 0.0f);
            const float theta = DrawMissionUniform(-cone * 0.5f, cone * 0.5f);
            heading = Rotate2D(vx / length, vz / length, theta);
        }
        else
        {
            // A start exactly on the middle has no direction toward it, so any heading on the
            // circle may be drawn.
            const float theta = DrawMissionSigned() * kPi;
            heading = Rotate2D(1.0f, 0.0f, theta);
        }
        const Vector3 endCandidate(start.x + heading.x * CONVOY_ROUTE_LENGTH, 0.0f,
                                   start.z + heading.y * CONVOY_ROUTE_LENGTH);
        // 4. The two ends.
        routeStart = start;
        // The end that counts is the snapped one, so the straight distance to it can differ from
        // CONVOY_ROUTE_LENGTH. The leg length below is therefore measured from the real span.
        SnapToNavMesh(5.0f, endCandidate, routeEnd);
        routeStart.y = MissionGroundHeight(routeStart, 2.0f);
        path.Add(routeStart);
        // 5.-6. Five legs turned up to 30 degrees off the straight line, each 0.8 to 1.2 of a fifth.
        const Vector3 span = routeEnd - routeStart;
        const Vector3 h = Normalized2D(span);
        const float leg = Length3(span) / 5.0f;
        Vector3 c = routeStart;
        float generated = 0.0f;
        GameNavigation* navigation = CurrentNavigation();
        for (int round = 0; round < 5 && !routeCut; ++round)
        {
            // Each turn is taken from h, the straight line's heading, and not from the previous
            // leg. The turns therefore do not add up, and every leg keeps pointing within 30
            // degrees of the general direction.
            const float alpha = DrawMissionUniform(-kPi / 6.0f, kPi / 6.0f);
            const Vector2 turned = Rotate2D(h.x, h.z, alpha);
            const uint64_t r = GlobalRandom().NextU64();
            // The constant is 2 to the power of -64, which brings the 64-bit draw into 0 to 1. A
            // draw in the middle of the range gives 0.8 + 0.5 * 0.4 = 1.0, a leg of exactly one
            // fifth.
            const float f =
                0.8f + static_cast<float>(static_cast<double>(r) * 5.421010862427522e-20 * double(kLegSpan));
            Vector3 target;
            SnapToNavMesh(5.0f, Vector3(c.x + turned.x * f * leg, 0.0f, c.z + turned.y * f * leg), target);
            DebugLog("\nCOMPUTING MAP PATH BETWEEN %.2f %.2f %.2f x %.2f %.2f %.2f", c.x, c.y, c.z, target.x,
                     target.y, target.z);
            Array<Vector3> points;
            if (navigation)
                navigation->FindStraightPath(c, target, points);
            // Adds the start of each segment but not the leg's last corner, because the next leg
            // begins there and would repeat it. The final point is added after the loop.
            for (int j = 0; j + 1 < points.Length(); ++j)
            {
                const float s = Length3(points[j + 1] - points[j]);
                // The cap is tested before the segment is counted, so the route ends on the corner
                // before the one that would exceed it; a segment is never split. That corner
                // becomes routeEnd, and the flag stops the outer loop too.
                if (routeWalked + s > CONVOY_ROUTE_LENGTH)
                {
                    routeEnd = points[j];
                    routeCut = true;
                    break;
                }
                routeWalked += s;
                detail.Add(Vector2(points[j].x, points[j].z));
            }
            if (routeCut)
                break;
            generated += Length3(target - c);
            // The next leg starts from the snapped target, so the legs join up on the mesh. A leg
            // that was cut does not get here, and its target stays out of path.
            c = target;
            path.Add(target);
        }
        // 7. The last point reached.
        const Vector3& last = routeCut ? routeEnd : c;
        detail.Add(Vector2(last.x, last.z));
        DebugLog("\nFULL AI2 PATH= %.2f", routeWalked);
        DebugLog("\nGENERATED PATH= %.2f", generated);
    }
    else
    {
        // The stored branch takes the ends, the seed and both lists from the map info. routeWalked
        // stays 0 here because nothing is measured.
        MissionReadRouteLayout(*mapInfo, seed, routeStart, routeEnd, detail, path);
    }
    // 8. The log of the detail.
    DebugLog("\nDETAILED POINTS COUNT %d", detail.Length());
    for (int i = 0; i + 2 < detail.Length(); ++i)
        DebugLog("\nDETAIL [%d] = (%.2f, %.2f) (%.2f %.2f) (%.2f %.2f)", i, detail[i].x, detail[i].y,
                 detail[i + 1].x, detail[i + 1].y, detail[i + 2].x, detail[i + 2].y);
    DebugLog("\nSTEP 1 DONE");
    DebugLog("\nDETAILED POINTS COUNT %d", detail.Length());
    DebugLog("\nFINAL TOLL");
    // 9. The end closes both lists (a layout this mission stored already ends with it).
    if (stored)
        MissionCloseRoute(routeEnd, detail, path);
    else
    {
        // An uncut route ends up with seven waypoints: the start, five leg targets and routeEnd. A
        // cut one has fewer, since the loop stops early.
        path.Add(routeEnd);
        detail.Add(Vector2(routeEnd.x, routeEnd.z));
    }
    // 10. One sphere per detail point on the ground, the first (the start) dropped.
    for (const Vector2& point : detail)
    {
        // The clamped terrain height is found first and passed on as the starting height for
        // MissionGroundHeight, because detail points carry no height of their own.
        const float ground = GetTerrainHeightClamped(Vector3(point.x, 0.0f, point.y));
        const float y = MissionGroundHeight(Vector3(point.x, ground, point.y), 2.0f);
        routeSpheres.Add(BoundingSphere(Vector3(point.x, y, point.y), CONVOY_SPHERE_RADIUS));
    }
    // The front tanks are placed ahead of routeStart, so a sphere there would be a first target
    // behind the leader.
    if (!routeSpheres.IsEmpty())
        routeSpheres.RemoveAt(0);
    // 11.
    ComputePlayerSpawn();
}

void GMS_AttackConvoy::ComputePlayerSpawn()
{
    // Puts the player beside the stretch between the second and third waypoints, or beside the
    // middle of the whole route when there are only two. It needs the closed path, which is why
    // GenerateRoute calls it last.
    Vector3 middle = (routeStart + routeEnd) * 0.5f;
    Vector3 d = routeEnd - routeStart;
    if (path.Length() > 2)
    {
        middle = (path[1] + path[2]) * 0.5f;
        d = d - (path[2] - path[1]);
    }
    // A quarter turn on the ground: a d along +x gives a side along +z. playerSide records whether
    // that side was kept (1) or reversed (-1).
    Vector3 side = Normalized2D(Vector3(-d.z, 0.0f, d.x));
    playerSide = 1;
    // DrawsPlayerSide() is tested first, so the fixed drill takes no number from the generator and
    // leaves the later sequence unshifted.
    if (DrawsPlayerSide() && (GlobalRandom().NextU32() & 1u) == 0)
    {
        side = side * -1.0f;
        playerSide = -1;
    }
    SnapToNavMesh(5.0f, middle + side * kPlayerSideDistance, playerSpawn);
}

// Works from detail, so it has to run after GenerateRoute has filled that list.
void GMS_AttackConvoy::ClearRouteOfTrees() { MissionClearForestAlong(detail, false); }

void GMS_AttackConvoy::OnLoadStep8()
{
    GenerateRoute();
    ClearRouteOfTrees();
}

void GMS_AttackConvoy::StoreLayout(MapInfoCfgParams* params)
{
    // Writes the values that GenerateRoute reads back through MissionReadRouteLayout, so the two
    // argument sets have to stay matched. The route must already have been generated.
    MissionStoreRouteLayout(params, routeStart, routeEnd, seed, detail, path);
}

// --- the units -------------------------------------------------------------------------------------------------

void GMS_AttackConvoy::Prepare()
{
    // The convoy comes first because the escorts are told to defend leader, which SpawnConvoy
    // sets. InitWaypoints sizes the ambush types by the path, so the route must exist by then.
    phase = CONVOY_PHASE_INTRO;
    phaseTime = 0.0f;
    totalTime = 0.0f;
    ambushTime = 0.0f;
    SpawnConvoy();
    SpawnEscorts();
    InitWaypoints();
    AddObjective(CONVOY_TEXT_OBJECTIVE);
}

void GMS_AttackConvoy::SpawnConvoy()
{
    if (path.Length() < 2)
        return;
    const Vector3 heading = Normalized2D(path[1] - path[0]);
    // The route may have left the generator on one of its few seeds; reseeding from the clock
    // keeps the tank build from depending on the route.
    GlobalRandom().SeedFromTime();
    int set = 0, number = 0;
    DrillKey(set, number);
    // Drill set 0, also used without a scripted mode, gives level 2, and set 6 gives level 8. The
    // clamp keeps odd set numbers within 1 to 100.
    const int level = std::min(std::max(set + 2, 1), 100);
    StackCfg* build = CreateGeneratedStack(GlobalRandom().NextU32(), level, level, 1, 1, 4);
    for (int i = 0; i < CONVOY_TANKS; ++i)
    {
        // Lines the tanks up 25 units apart along the first leg: tank 0 stands 45 units ahead of
        // the start, tank 1 at 20 and tank 2 at 5 units behind it.
        Vector3 at = routeStart + heading * 45.0f - heading * (25.0f * static_cast<float>(i));
        at.y = GetTerrainHeightClamped(at);
        char name[16];
        std::snprintf(name, sizeof(name), "HVT %i", i);
        GameObject* tank = SpawnMissionTank(at, heading, 6, build, 1, name);
        if (!tank)
            continue;
        tank->SetLife(tank->GetMaxLife());
        SetupUnitAIChecked(tank);
        AnnounceToHud(tank);
        // Taken before the new tank is added, so it is the last tank that really spawned. A failed
        // spawn is skipped, the chain closes over the gap, and the first tank that succeeds
        // becomes the leader.
        GameObject* previous = convoy.IsEmpty() ? nullptr : convoy[convoy.Length() - 1];
        convoy.Add(tank);
        // Added even if no bar comes back, to keep the index equal to the tank's; users of the
        // list test the entry for null.
        convoyBars.Add(CreateUnitLifeBar(tank));
        NavigatorAIController* controller = MissionController(tank);
        if (!previous)
        {
            leader = tank;
            leaderController = controller;
            // Only the leader gets the route. Each other tank follows the one before it, so a loss
            // in the line has to be relinked in OnObjectKilled.
            if (controller)
                controller->MovePaths(routeSpheres, false, -1.0f);
        }
        else if (controller)
            controller->Follow(previous, -1.0f);
    }
    // One build serves the whole convoy and belongs to this method, so it is freed only after the
    // last spawn.
    delete build;
}

void GMS_AttackConvoy::SpawnEscorts()
{
    for (int i = 0; i < 3; ++i)
    {
        // The offsets grow with i while the random part stays within 30 units: escort 0 lands -20
        // to 40 units from the start on each axis, escort 2 between 0 and 60. The height is looked
        // up after x and z are final.
        Vector3 at = routeStart;
        at.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        at.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        at.y = MissionGroundHeight(at, 2.0f);
        GameObject* tank = SpawnMissionTank(at, Normalized2D(routeStart - at), 0, nullptr, 1, "");
        if (tank)
            SetupDefenderAI(tank, leader);
    }
}

void GMS_AttackConvoy::SpawnAllies()
{
    GameObject* player = MissionPlayerObject();
    for (int i = 0; i < 2; ++i)
    {
        Vector3 at = playerSpawn;
        at.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        at.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        at.y = MissionGroundHeight(at, 2.0f);
        GameObject* tank = SpawnMissionTank(at, Normalized2D(playerSpawn - at), 1, nullptr, 0, "");
        if (!tank)
            continue;
        SetupDefenderAI(tank, player);
        // Membership in this list is what later makes ShouldRespawn accept the tank and
        // OnObjectEnabled send it back to defending the player.
        allies.Add(tank);
    }
}

void GMS_AttackConvoy::InitWaypoints()
{
    // Waypoint 0 is the start itself, so the first one to reach is index 1.
    waypointIndex = 1;
    FillAmbushTypes(ambushTypes, path.Length());
}

void GMS_AttackConvoy::OnGameReady(GameObject* player)
{
    // The allies were set up with whatever MissionPlayerObject() returned when they spawned; this
    // points them at the player object handed in.
    for (GameObject* ally : allies)
        GMScript::SetupDefenderAI(ally, player);
}

void GMS_AttackConvoy::AfterSpawn()
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    GameObject* first = convoy.IsEmpty() ? nullptr : convoy[0];
    if (first)
    {
        if (MissionRegion() == 1)
            CameraWatchObject(first, first->GetPosition() + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
        else
        {
            const float angle = MissionSlopeHeading(routeStart);
            // Fifteen seconds at move speed 2, 92 units above the tank, starting on the slope's heading; a
            // spiral of 40 units widening by a tenth per radian.
            CameraSpiralAroundPoint(GetCameraPathSpline(), first->GetPosition(), 15.0f, 2.0f, 92.0f, angle, 40.0f,
                                    0.1f);
            DebugLog("\nangle = %.2f", angle);
        }
    }
    if (camera)
    {
        // About 13.7 degrees, a tight view on the first tank. Update widens it to 45 degrees when
        // the intro ends.
        camera->SetFovTarget(0.2385283f);
        camera->SetFovRate(0.75f);
    }
    ShowMessage(CONVOY_TEXT_INTRO, 6.0f);
    SpawnAllies();
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_AttackConvoy::Update()
{
    // phaseTime counts from the last phase change, so each change must reset it; otherwise the
    // next phase would start with its wait partly used up.
    phaseTime += FrameTime;
    totalTime += FrameTime;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    switch (phase)
    {
    case CONVOY_PHASE_INTRO:
        if (phaseTime > kIntroSeconds)
        {
            phase = CONVOY_PHASE_ROUTE_VIEW;
            phaseTime = 0.0f;
            if (camera)
            {
                camera->SetFovTarget(kPi / 4.0f);
                camera->SetFovRate(0.75f);
            }
            Vector3 middle = (routeStart + routeEnd) * 0.5f;
            const Vector3 across = Normalized2D(Vector3(routeEnd.z - routeStart.z, 0.0f, routeEnd.x - routeStart.x));
            Vector3 at(middle.x + 20.0f * across.x, 0.0f, middle.z + 20.0f * across.z);
            at.y = GetTerrainHeightClamped(middle) + 50.0f;
            CameraLookAlongPath(GetCameraPathSpline(), path, at, Vector3(), 16.0f);
        }
        break;
    case CONVOY_PHASE_ROUTE_VIEW:
        if (phaseTime > kRouteViewSeconds)
        {
            phase = CONVOY_PHASE_RUNNING;
            phaseTime = 0.0f;
            if (camera)
                camera->RestoreView(false);
        }
        else if (!beamPlaced)
        {
            beamPlaced = true;
            if (!path.IsEmpty() && PCfgMgr::GetConfig(kBeamEffect))
                if (PSystem* beam = SpawnEffect(kBeamEffect, path[path.Length() - 1], Vector3(0.0f, 1.0f, 0.0f), 4.0f))
                {
                    // Runs the effect forward so that the beam already stands at the route's end
                    // when it is first seen.
                    beam->Advance(10.0f);
                    effects.Add(beam);
                }
        }
        break;
    case CONVOY_PHASE_RUNNING: UpdateConvoyProgress(); break;
    case CONVOY_PHASE_ARRIVED:
        if (phaseTime > kArrivedSeconds)
        {
            // The leader is told to halt only when the wait is over, in the same step that marks
            // the mission as failed.
            if (leaderController)
                leaderController->Halt(-1.0f);
            result = MISSION_RESULT_FAILED;
            finished = true;
        }
        break;
    case CONVOY_PHASE_DESTROYED:
        if (phaseTime > kDestroyedSeconds)
        {
            result = MISSION_RESULT_WON;
            finished = true;
        }
        break;
    default: break;
    }
}

void GMS_AttackConvoy::UpdateConvoyProgress()
{
    // Two things move the index on: the leader coming within 60 units of its waypoint, or the
    // first timer running out. While leader is null only the timer part works.
    if (waypointIndex < path.Length())
    {
        if (leader)
        {
            const Vector3 d = leader->GetPosition() - path[waypointIndex];
            if (d.x * d.x + d.y * d.y + d.z * d.z < kWaypointReach)
            {
                // The index moves before the ambush is placed, so the group waits at the next
                // waypoint and not at the one just reached. Reaching the last waypoint makes the
                // index equal the path's length, which means arrival below.
                ++waypointIndex;
                if (spawnedUnits.Length() < 7 && waypointIndex < path.Length())
                    SpawnFrontAmbush();
            }
        }
        ambushTime += FrameTime;
        // While the leader is still short of the first waypoint an ambush comes after 20 seconds;
        // from then on the timer asks for 60. The timed kind also needs fewer than two spawned
        // units left.
        const float limit = waypointIndex == 1 ? kFirstAmbushSeconds : kLaterAmbushSeconds;
        if (ambushTime > limit && spawnedUnits.Length() < 2 && waypointIndex < path.Length())
        {
            if (waypointIndex == 1)
            {
                // Here the ambush is placed before the index moves, so it stands at the first
                // waypoint. Moving the index afterwards keeps this early branch from running
                // again.
                SpawnFrontAmbush();
                ++waypointIndex;
            }
            else
                SpawnSideAmbush();
        }
    }
    if (waypointIndex >= path.Length())
    {
        ShowMessage(CONVOY_TEXT_ARRIVED, kMessageSeconds);
        phase = CONVOY_PHASE_ARRIVED;
        phaseTime = 0.0f;
        GameMode* mode = GetCurrentGameMode();
        if (GameCamera* camera = mode ? mode->GetCamera() : nullptr; camera && leader)
            camera->FollowObject(leader, 15.0f);
    }
    for (HudLifeBar* bar : convoyBars)
        if (bar)
            bar->Update();
}

void GMS_AttackConvoy::SpawnFrontAmbush()
{
    // Reset even when the checks below refuse the ambush, so a refused one still costs a full
    // interval before the timer asks again.
    ambushTime = 0.0f;
    // room only decides whether an ambush happens and does not size it: with five units counted it
    // is 1, and a group of three is still requested.
    const int room = 6 - teamOneUnits.Length() - spawnedUnits.Length();
    // The waypoint and the one before it: an ambush needs both.
    if (room <= 0 || waypointIndex < 1 || waypointIndex >= path.Length())
        return;
    const Vector3 p = path[waypointIndex];
    const Vector3 q = path[waypointIndex - 1];
    // groupSize is a shared member, so it is changed only for this call and then put back.
    const int kept = groupSize;
    groupSize = 3;
    // The group stands beyond the waypoint by a fifth of the leg leading to it: on a leg of 100
    // units, 20 units past its end.
    SpawnTankGroup(p + (p - q) * 0.2f, p - q, nullptr, false, "");
    groupSize = kept;
}

void GMS_AttackConvoy::SpawnSideAmbush()
{
    ambushTime = 0.0f;
    const int room = 6 - teamOneUnits.Length() - spawnedUnits.Length();
    if (room <= 0 || convoy.IsEmpty() || waypointIndex >= path.Length())
        return;
    const Vector3 c = convoy[0]->GetPosition();
    const Vector3 p = path[waypointIndex];
    const Vector3 o = p - c;
    // A quarter turn of the line from the first tank to its waypoint. With the tank at the origin
    // and the waypoint at (100, 0, 0), the group is placed at (50, 0, -400), looking back toward
    // (50, 0, 0).
    const Vector3 side = Normalized2D(Vector3(o.z, 0.0f, -o.x));
    const Vector3 middle = (c + p) * 0.5f;
    const Vector3 at = middle + side * 400.0f;
    GlobalRandom().NextU64(); // drawn and not used
    const int kept = groupSize;
    groupSize = 1;
    SpawnTankGroup(at, middle - at, nullptr, false, "");
    groupSize = kept;
}

// --- losses ----------------------------------------------------------------------------------------------------

void GMS_AttackConvoy::OnObjectKilled(GameObject* object)
{
    // An object outside the convoy skips to the end, where leaving spawnedUnits makes room for
    // another ambush. Convoy losses first drop the bar at the same index, so the two lists stay
    // paired.
    const int i = convoy.IndexOf(object);
    if (i >= 0)
    {
        if (i < convoyBars.Length())
        {
            delete convoyBars[i];
            convoyBars.RemoveAt(i);
        }
        if (i > 0)
        {
            convoy.RemoveAt(i);
            // After the removal, i names the tank that followed the lost one. If tank 1 of 0, 1, 2
            // dies, the former tank 2 is now at index 1 and is told to follow index 0. Losing the
            // last tank needs no relinking.
            if (convoy.Length() > 1 && i < convoy.Length())
                if (NavigatorAIController* controller = MissionController(convoy[i]))
                    controller->Follow(convoy[i - 1], -1.0f);
        }
        else
        {
            convoy.RemoveAt(0);
            if (convoy.IsEmpty())
            {
                GameObject* player = MissionPlayerObject();
                // Done at once, before the ten seconds that pass until Update records the win.
                if (player)
                    player->SetInvulnerable(true);
                phase = CONVOY_PHASE_DESTROYED;
                phaseTime = 0.0f;
                GameMode* mode = GetCurrentGameMode();
                if (GameCamera* camera = mode ? mode->GetCamera() : nullptr; camera && player)
                    camera->FollowObject(player, 15.0f);
                ShowMessage(CONVOY_TEXT_DESTROYED, kMessageSeconds);
            }
            else
            {
                // The tanks further back already follow this one, so only the new head needs fresh
                // orders.
                PromoteLeader(convoy[0]);
                ShowMessage(CONVOY_TEXT_NEW_LEADER, kMessageSeconds);
            }
        }
    }
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

void GMS_AttackConvoy::PromoteLeader(GameObject* tank)
{
    NavigatorAIController* controller = MissionController(tank);
    Array<BoundingSphere> remaining;
    // The remaining spheres have to be read before leaderController is replaced below, since they
    // come from the old leader's controller. The new leader then carries on from there instead of
    // driving the route from its start.
    if (leaderController)
        leaderController->GetRemainingPath(remaining);
    if (controller)
    {
        // The old orders, among them following the lost leader, are cleared before the path is
        // given.
        controller->ClearActionQueue();
        controller->Halt(-1.0f);
        controller->MovePaths(remaining, false, -1.0f);
    }
    leaderController = controller;
    leader = tank;
}

bool GMS_AttackConvoy::ShouldRespawn(GameObject* object)
{
    return object == MissionPlayerObject() || teamOneUnits.Contains(object) || allies.Contains(object);
}

bool GMS_AttackConvoy::ShouldRemove(GameObject* object)
{
    // The player is the one object refused. A convoy tank is also taken out of the lists here,
    // which changes the order of the line but gives out no new follow orders.
    if (object == MissionPlayerObject())
        return false;
    const int i = convoy.IndexOf(object);
    if (i >= 0)
    {
        // The last entries move into the freed place.
        convoy[i] = convoy[convoy.Length() - 1];
        convoy.RemoveAt(convoy.Length() - 1);
        if (i < convoyBars.Length())
        {
            delete convoyBars[i];
            // The same move as for the tanks, so index i again names a tank and its own bar. If i
            // is already the last entry, the freed pointer is copied onto itself and removed on
            // the next line.
            convoyBars[i] = convoyBars[convoyBars.Length() - 1];
            convoyBars.RemoveAt(convoyBars.Length() - 1);
        }
    }
    return true;
}

void GMS_AttackConvoy::OnObjectDisabled(GameObject* object)
{
    // Only the tank pointer is dropped. leaderController stays, because PromoteLeader still needs
    // it for the remaining path.
    if (object && object == leader)
        leader = nullptr;
}

void GMS_AttackConvoy::OnObjectEnabled(GameObject* object)
{
    if (finished || !object)
        return;
    // Gives a returning unit the role it had: team one units guard the leader, allies guard the
    // player, and others get the general setup. Nothing is restarted once the mission has
    // finished.
    if (teamOneUnits.Contains(object))
        SetupDefenderAI(object, leader);
    else if (allies.Contains(object))
        SetupDefenderAI(object, MissionPlayerObject());
    else
        SetupUnitAIChecked(object);
}

int GMS_AttackConvoy::GetObjectState(GameObject* object)
{
    if (!object)
        return 0;
    const int state = object->GetState();
    // More than a query: a leader found in state 1 is dropped, and UpdateConvoyProgress then stops
    // measuring its distance.
    if (state == 1 && object == leader)
        leader = nullptr;
    return state;
}

void GMS_AttackConvoy::OnHudRebuilt() { RecreateUnitLifeBars(convoyBars, convoy); }

void GMS_AttackConvoy::UpdateMarkedObjects(Array<GameObject*>& objects)
{
    GMScript::UpdateMarkedObjects(objects);
    // During the intro the base class's marks are replaced by the convoy tanks alone; in later
    // phases its list is left as it is.
    if (phase != CONVOY_PHASE_INTRO)
        return;
    objects.Clear();
    for (GameObject* tank : convoy)
        objects.Add(tank);
}

// --- the player's place and view ---------------------------------------------------------------------------

Vector3 GMS_AttackConvoy::GetPlayerStartRotation()
{
    if (path.Length() < 2)
        return Vector3();
    // Faces the second waypoint from the spawn point. The forward axis is (0, 0, -1), hence the
    // negated parts: a d along -z gives a yaw of 0.
    const Vector3 d = Normalized2D(path[1] - playerSpawn);
    return Vector3(0.0f, std::atan2(-d.x, -d.z), 0.0f);
}

void GMS_AttackConvoy::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& rotation)
{
    Vector3 middle = (routeStart + routeEnd) * 0.5f;
    Vector3 d = routeEnd - routeStart;
    const int k = waypointIndex;
    // The respawn place moves along with the convoy: at index 3 it is beside the stretch from
    // path[2] to path[3]. Index 1, and an index past the end once the convoy has arrived, use the
    // first leg instead.
    if (k >= 2 && path.Length() >= 3 && k < path.Length())
    {
        middle = (path[k - 1] + path[k]) * 0.5f;
        d = d - (path[k - 1] - path[k]);
    }
    else if (path.Length() >= 2)
    {
        middle = (path[0] + path[1]) * 0.5f;
        d = d - (path[1] - path[0]);
    }
    Vector3 side = Normalized2D(Vector3(-d.z, 0.0f, d.x));
    // Drawn anew on each call, so the side may differ from playerSide and from the last respawn.
    if (DrawsPlayerSide() && (GlobalRandom().NextU32() & 1u) == 0)
        side = side * -1.0f;
    SnapToNavMesh(5.0f, middle + side * kRespawnSideDistance + Vector3(10.0f, 0.0f, 10.0f), position);
    position.y = MissionGroundHeight(position, 10.0f) + 1.0f;
    // Facing the route: the forward axis (0, 0, -1) turned toward -side.
    rotation = Quaternion();
    // With side at (0, 0, 1) the angle is 0 and the view runs along (0, 0, -1), back at the route.
    // The turn goes in as the first argument here, while GetPlayerStartRotation carries it in y.
    rotation.SetEuler(std::atan2(side.x, side.z), 0.0f, 0.0f);
}

void GMS_AttackConvoy::OnSkip()
{
    if (phase != CONVOY_PHASE_RUNNING)
    {
        // The phase is not changed here; Update sees the long time and runs its usual change,
        // including the camera work and the mission result. As that change resets phaseTime, one
        // skip ends one phase only.
        phaseTime = kSkipWait;
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_AttackConvoy::RenderHud()
{
    if (phase != CONVOY_PHASE_RUNNING)
        return;
    const float s = SpriteScale;
    CFont* font = GetFont(kNameFont);
    for (int i = 0; i < convoy.Length(); ++i)
    {
        // Rows are 30 units apart before scaling: at scale 1 the second tank's row is at 110.
        const float y = (80.0f + 30.0f * static_cast<float>(i)) * s;
        if (i < convoyBars.Length() && convoyBars[i])
        {
            // A bar half of 190 u wide centred at 257.5 u: from 210 u, level with the name.
            HudLifeBar* bar = convoyBars[i];
            // Set on each draw, because the row depends on the tank's current index and moves up
            // when one ahead of it is lost.
            bar->rectW = static_cast<int32_t>(95.0f * s);
            bar->rectH = static_cast<int32_t>(10.0f * s);
            bar->absX = 257.5f * s - 0.5f * static_cast<float>(bar->rectW);
            bar->absY = y - 0.5f * static_cast<float>(bar->rectH);
            bar->Draw();
        }
        if (font)
        {
            // The font object is shared, so its scale is put back after each name; otherwise other
            // text drawn with it would shrink too.
            const float keptX = font->scaleX, keptY = font->scaleY;
            font->scaleX = 0.75f;
            font->scaleY = 0.75f;
            font->DrawString(convoy[i]->GetName(), 170.0f * s, y, kNameAlignment);
            font->scaleX = keptX;
            font->scaleY = keptY;
        }
    }
}

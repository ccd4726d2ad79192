/*
 * Plays an escort from route building to the final result. Loading builds the route (waypoints,
 * finer route points and drive spheres), which must exist before Prepare spawns the convoy,
 * because the tanks, their orders and the player's place are derived from it. Update then steps a
 * phase machine on one phase clock. While escorting, the leader's distance to the current waypoint
 * moves an index forward, and that index decides where enemies appear and when the mission is won.
 * Losses arrive through OnObjectKilled, which repairs the chain of followers or switches the phase
 * to failed. The convoy list and its life bar list share indexes and must change together.
 */
#include "Game/Missions/GMS_Escort.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Strings/WString.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kEscortPi = 3.14159265359f;
constexpr int kEscortLegs = 5;
constexpr float kEscortEndDistance = 1000.0f;     // world units from the start to the end candidate
constexpr float kEscortIntroSeconds = 6.0f;
constexpr float kEscortRouteViewSeconds = 5.0f;
constexpr float kEscortSweepSeconds = 16.0f;
constexpr float kEscortClosingSeconds = 10.0f;
constexpr float kEscortClearingLimit = 60.0f;     // seconds after the arrival the remaining enemies are ignored
constexpr float kEscortQuietRoad = 20.0f;         // seconds without a wave before the timed one
// Larger than the 6, 5 and 10 second limits of the phases that wait on phaseTime, so one value
// serves them all in OnSkip.
constexpr float kEscortSkipWait = 100.0f;         // seconds: any phase wait ends at the next step
constexpr float kEscortRespawnSide = 50.0f;       // world units beside the leg
constexpr float kEscortSideAttackDistance = 400.0f; // world units

// Turns (x, z) by a radians: (1, 0) turned by a quarter circle becomes (0, 1).
Vector2 EscortRotate2D(float x, float z, float a)
{
    return Vector2(x * std::cos(a) - z * std::sin(a), x * std::sin(a) + z * std::cos(a));
}

// The height is dropped before normalising, so a slope does not shorten the result. A vertical or
// zero vector has no heading and gives a default Vector3 instead of a division by zero.
Vector3 EscortHorizontal(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

float EscortLength3(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Spares the root where only a comparison is needed; the limit on the other side must be squared
// too.
float EscortSquared3(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

GeoTerrain* EscortSceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

GameCamera* EscortModeCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

float EscortGroundAt(const Vector3& point) { return MissionGroundUnder(point, 2.0f); }
} // namespace

GMS_Escort::~GMS_Escort()
{
    // Only the bars are deleted, as the mission owns them; the convoy tanks are left alone.
    for (HudLifeBar* bar : convoyLifeBars)
        delete bar;
    convoyLifeBars.Clear();
}

int GMS_Escort::GetObjectState(GameObject* object) { return object ? object->GetState() : 0; }

// --- the layout ------------------------------------------------------------------------------------------------

void GMS_Escort::GenerateLayout()
{
    // Emptied first, so that a second call does not append to the former route.
    waypoints.Clear();
    routePoints.Clear();
    routeSpheres.Clear();
    routeWalked = 0.0f;
    routeCut = false;
    // The convoy reads waypoint 1 and drives the spheres left after two are dropped: shorter lists are not a
    // layout the mission can play, so it generates one.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= 2 && mapInfo->vectors2.Length() >= 2;
    if (mapInfo && !stored)
        DebugLog("\nThe stored escort layout is short of points: the route is generated");
    if (stored)
    {
        MissionReadRouteLayout(*mapInfo, seed, routeStart, routeEnd, routePoints, waypoints);
        routeEnd = waypoints.Last();
    }
    else
    {
        // The clock only picks the number, 2 to 101. GenerateRoute then reseeds the generator with
        // it, so the same number on the same terrain and mesh gives the same route, and the logged
        // seed is enough to repeat it.
        GlobalRandom().SeedFromTime();
        const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
        DebugLog("\nUSING SEED %d", drawn);
        GenerateRoute(drawn);
    }
    // The common tail: the end closes both lists (after a cut it stands twice in the route points); a stored
    // layout already ends with it.
    if (stored)
        MissionCloseRoute(routeEnd, routePoints, waypoints);
    else
    {
        // A full route has 7 waypoints: the start, five leg ends and this end. A route cut in its
        // third leg has 4: the start, two leg ends and the point of the cut.
        waypoints.Add(routeEnd);
        routePoints.Add(Vector2(routeEnd.x, routeEnd.z));
    }
    for (const Vector2& point : routePoints)
    {
        const Vector3 at(point.x, 0.0f, point.y);
        routeSpheres.Add(BoundingSphere(Vector3(point.x, EscortGroundAt(at), point.y), ESCORT_SPHERE_RADIUS));
    }
    // The first sphere lies on the start itself, so it is no goal to drive to.
    if (!routeSpheres.IsEmpty())
        routeSpheres.RemoveAt(0);
    // Comes last because it reads the start and the first two waypoints.
    PlacePlayerStart();
}

void GMS_Escort::GenerateRoute(int routeSeed)
{
    // The cast through uint32_t keeps a negative seed from being sign-extended to 64 bits. From
    // here on the order of the draws is part of the result: an added or moved draw gives another
    // route for the same seed.
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(routeSeed)));
    waypoints.Clear();
    routePoints.Clear();
    routeWalked = 0.0f;
    routeCut = false;
    // The start anywhere on the terrain.
    GeoTerrain* terrain = EscortSceneTerrain();
    // Without a terrain both half sizes are 0, and the start is searched at the origin.
    const float hx = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float hz = terrain ? terrain->GetBounds().half.z : 0.0f;
    const float sx = DrawMissionSigned() * hx;
    const float sz = DrawMissionSigned() * hz;
    const Vector3 s0(sx, 0.0f, sz);
    SnapToNavMesh(5.0f, s0, routeStart);
    // The end 1000 units on, toward the middle within a cone that narrows the farther out the start lies.
    const float vx = -routeStart.x, vz = -routeStart.z;
    const float length = std::sqrt(vx * vx + vz * vz);
    Vector3 candidate;
    if (length > 0.0f)
    {
        const float diagonal = std::sqrt(hx * hx + hz * hz);
        // The cone is a full circle for a start in the middle and a quarter circle at the far
        // corner. Halfway out it is 2 pi - 0.75 pi = 1.25 pi, or 112.5 degrees to either side.
        const float spread = 2.0f * kEscortPi - 1.5f * kEscortPi * (diagonal > 0.0f ? length / diagonal : 0.0f);
        const float angle = DrawMissionUniform(-spread * 0.5f, spread * 0.5f);
        const Vector2 heading = EscortRotate2D(vx / length, vz / length, angle);
        candidate = s0 + Vector3(heading.x, 0.0f, heading.y) * kEscortEndDistance;
    }
    else
    {
        // A start exactly at the origin has no direction toward the middle, so the heading is
        // drawn freely.
        const float angle = DrawMissionSigned() * kEscortPi;
        candidate = s0 + Vector3(std::cos(angle), 0.0f, std::sin(angle)) * kEscortEndDistance;
    }
    SnapToNavMesh(5.0f, candidate, routeEnd);
    routeStart.y = EscortGroundAt(routeStart);
    routeEnd.y = EscortGroundAt(routeEnd);
    waypoints.Add(routeStart);
    // Five legs turned up to 30 degrees off the line, each 0.8 to 1.2 of a fifth, walked along the mesh.
    const Vector3 d = EscortHorizontal(routeEnd - routeStart);
    // For a line of 1000 units this is 200, which gives legs of 160 to 240 units before snapping.
    const float nominal = EscortLength3(routeEnd - routeStart) / 5.0f;
    Vector3 current = routeStart;
    float straight = 0.0f;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    for (int leg = 0; leg < kEscortLegs && !routeCut; ++leg)
    {
        const float turn = DrawMissionUniform(-kEscortPi / 6.0f, kEscortPi / 6.0f);
        const float legLength = (DrawMissionUniform(0.0f, 0.4f) + 0.8f) * nominal;
        const Vector2 turned = EscortRotate2D(d.x, d.z, turn);
        Vector3 next;
        SnapToNavMesh(5.0f, current + Vector3(turned.x, 0.0f, turned.y) * legLength, next);
        DebugLog("\nCOMPUTING MAP PATH BETWEEN %.2f %.2f %.2f x %.2f %.2f %.2f", current.x, current.y, current.z,
                 next.x, next.y, next.z);
        Array<Vector3> points;
        // Without a loaded mesh the list stays empty: the leg still adds its waypoint, but no
        // route points and no walked length.
        if (navigation && navigation->IsLoaded())
            navigation->FindStraightPath(current, next, points);
        // Only the first point of each segment is stored. The last point of a leg is where the
        // next leg starts, so storing it here would double it; the final one is added after the
        // loop.
        for (int k = 0; k + 1 < points.Length(); ++k)
        {
            const float segment = EscortLength3(points[k + 1] - points[k]);
            // Tested before the segment is counted, so routeWalked stays within the limit. With
            // 950 walked and a segment of 80 the sum is 1030, and the route ends at the segment's
            // first point with 950.
            if (segment + routeWalked > ESCORT_ROUTE_LENGTH)
            {
                routeEnd = points[k];
                current = points[k];
                routeCut = true;
                break;
            }
            routeWalked += segment;
            routePoints.Add(Vector2(points[k].x, points[k].z));
        }
        // A cut leg adds no waypoint of its own; GenerateLayout closes the list with the new
        // routeEnd.
        if (routeCut)
            break;
        straight += EscortLength3(next - current);
        waypoints.Add(next);
        current = next;
    }
    routePoints.Add(Vector2(current.x, current.z));
    DebugLog("\nFULL AI2 PATH= %.2f", routeWalked);
    DebugLog("\nGENERATED PATH= %.2f", straight);
}

void GMS_Escort::PlacePlayerStart()
{
    Vector3 p = routeStart + Vector3(-10.0f, 0.0f, -10.0f);
    // Where the terrain lies below height 0 at this corner, the opposite side of the start is
    // taken.
    if (GeoTerrain* terrain = EscortSceneTerrain(); terrain && terrain->GetHeight(p.x, p.z) < 0.0f)
        p = routeStart + Vector3(10.0f, 0.0f, 10.0f);
    // The leg's direction needs two waypoints; with fewer the place stays at the plain offset.
    if (waypoints.Length() >= 2)
    {
        const Vector3 d = EscortHorizontal(waypoints[1] - waypoints[0]);
        p.x += 5.0f * d.z;
        p.z += 5.0f * d.x;
    }
    FindFreeSpawnPoint(p);
    playerStart = p;
}

void GMS_Escort::OnLoadStep8()
{
    // Must run first, since the forest is cleared along the points it fills.
    GenerateLayout();
    // The road: the forest's cells along the route, wider at both ends.
    MissionClearForestAlong(routePoints, true);
}

void GMS_Escort::StoreLayout(MapInfoCfgParams* params)
{
    MissionStoreRouteLayout(params, routeStart, routeEnd, seed, routePoints, waypoints);
}

// --- the units -------------------------------------------------------------------------------------------------

void GMS_Escort::Prepare()
{
    phase = ESCORT_PHASE_INTRO;
    totalTime = 0.0f;
    phaseTime = 0.0f;
    // The convoy comes before the allies, because SpawnEscorts hands them the leader chosen here.
    CreateConvoy();
    SpawnEscorts();
    FillAmbushTypes();
    AddObjective(ESCORT_TEXT_OBJECTIVE);
}

void GMS_Escort::CreateConvoy()
{
    // A direction needs two waypoints. With fewer no tank is created, and leader stays null, which
    // the other methods test for.
    if (waypoints.Length() < 2)
        return;
    const Vector3 d = EscortHorizontal(waypoints[1] - waypoints[0]);
    // 60, 30 and 0 units along the route, each on the nearest spawn place.
    Array<Vector3> points;
    ResamplePath(30.0f, waypoints, points);
    GameModeScripted* mode = GetScriptedMode();
    RespawnZones* respawn = mode ? mode->GetRespawnMap() : nullptr;
    for (Vector3& point : points)
        if (respawn)
            respawn->FindNearestSpawn(point, &point, false);
    // The second drop, after the one in GenerateLayout: 12 route points leave 10 spheres for the
    // leader. A second call would shorten the path again.
    if (!routeSpheres.IsEmpty())
        routeSpheres.RemoveAt(0);
    // The last goal is widened from 35 to 80 units, still less than the 120 within which
    // UpdateEscort counts the last waypoint as reached.
    if (!routeSpheres.IsEmpty())
        routeSpheres.Last().radius = ESCORT_LAST_SPHERE_RADIUS;
    // One build for the three, of the drill set's level + 2.
    const uint32_t buildSeed = GlobalRandom().NextU32();
    // Drill set 0 gives level 2; set 99 would give 101 and is held at 100.
    const int level = std::clamp(MissionDrillSet() + 2, 1, 100);
    StackCfg* build = CreateGeneratedStack(buildSeed, level, level, 1, 1, 4);
    // An empty build is dropped, so that the spawn call receives null instead.
    if (build && build->IsEmpty())
    {
        delete build;
        build = nullptr;
    }
    for (int i = 0; i < ESCORT_TANKS && i < points.Length(); ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "VIP %d", i);
        Vector3 at = points[i];
        at.y = EscortGroundAt(at);
        GameObject* tank = SpawnMissionTank(at, d, ESCORT_TANK_CLASS, build, 0, name);
        // A failed spawn leaves no gap: the next tank follows the last one that exists, and the
        // first that succeeds leads, whatever its number.
        if (!tank)
            continue;
        // It may drive through water for as long as the route takes; it is no objective marker on the map.
        tank->SetValueB(360000.0f);
        tank->SetMapPriority(false);
        SetupUnitAIChecked(tank);
        AnnounceToHud(tank);
        // Read before the tank is added, otherwise it would be told to follow itself.
        GameObject* previous = convoy.IsEmpty() ? nullptr : convoy.Last();
        convoy.Add(tank);
        // Added in the same step as the tank, so that both lists keep the same index for it.
        convoyLifeBars.Add(CreateUnitLifeBar(tank));
        NavigatorAIController* controller = MissionController(tank);
        if (!previous)
        {
            leader = tank;
            leaderController = controller;
            if (controller)
                controller->MovePaths(routeSpheres, false, -1.0f);
        }
        else if (controller)
            controller->Follow(previous, -1.0f);
    }
    // Each tank's definition holds its own copy of the build.
    delete build;
    // This copy keeps its length and order while convoy shrinks, so an index given to
    // GetProtectedUnit means the same tank for the whole mission.
    convoyRoster = convoy;
}

void GMS_Escort::SpawnEscorts()
{
    for (int i = 0; i < 2; ++i)
    {
        Vector3 p = routeStart;
        // The first ally is drawn from -20 to 40 units off the start on each axis, the second from
        // -10 to 50.
        p.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.y = EscortGroundAt(p);
        GameObject* tank = SpawnMissionTank(p, EscortHorizontal(routeStart - p), 1, nullptr, 0, "");
        if (tank)
            SetupDefenderAI(tank, leader);
    }
}

void GMS_Escort::FillAmbushTypes()
{
    // Waypoint 0 is the start, so the first one to reach is 1. SendWave also needs a waypoint
    // before the current one.
    waypointIndex = 1;
    GMScript::FillAmbushTypes(ambushTypes, waypoints.Length());
}

void GMS_Escort::AfterSpawn()
{
    if (leader)
    {
        if (MissionRegion() == 1)
            CameraWatchObject(leader, leader->GetPosition() + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
        else
        {
            const float angle = MissionSlopeHeading(routeStart);
            DebugLog("\nangle = %.2f", angle);
            CameraSpiralAroundPoint(GetCameraPathSpline(), leader->GetPosition(), 15.0f, 2.0f, 12.0f, angle, 40.0f,
                                    0.4f);
        }
    }
    ShowMessage(ESCORT_TEXT_INTRO, 6.0f);
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_Escort::Update()
{
    // phaseTime is set back at each phase change and once more on arrival; totalTime runs on from
    // Prepare.
    phaseTime += FrameTime;
    totalTime += FrameTime;
    switch (phase)
    {
    case ESCORT_PHASE_INTRO:
        if (phaseTime > kEscortIntroSeconds)
        {
            phaseTime = 0.0f;
            phase = ESCORT_PHASE_ROUTE_VIEW;
            Vector3 c = (routeStart + routeEnd) * 0.5f;
            // The view point is put 100 units above the ground under the middle of the route, not
            // above the average height of its ends.
            c.y = EscortGroundAt(c) + 100.0f;
            const Vector3 q = EscortHorizontal(Vector3(routeEnd.z - routeStart.z, 0.0f, routeEnd.x - routeStart.x));
            c.x += 20.0f * q.x;
            c.z += 20.0f * q.z;
            CameraLookAlongPath(GetCameraPathSpline(), waypoints, c, Vector3(), kEscortSweepSeconds);
            ShowMessage(ESCORT_TEXT_ROUTE, 6.0f);
        }
        break;
    case ESCORT_PHASE_ROUTE_VIEW:
        if (phaseTime <= kEscortRouteViewSeconds)
        {
            // This branch runs at each step of the phase; the test on beams keeps it to one
            // effect. If no configuration is found, the next step tries again.
            if (beams.IsEmpty() && !waypoints.IsEmpty())
                if (PConfig* config = PCfgMgr::GetConfig(ESCORT_BEAM_EFFECT))
                {
                    auto* beam = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
                    const Vector3& at = waypoints.Last();
                    beam->SetPosition(at.x, at.y, at.z);
                    beam->SetTimeScale(4.0f);
                    beam->Advance(10.0f);
                    AddEffect(beam);
                    beams.Add(beam);
                }
        }
        else
        {
            phaseTime = 0.0f;
            phase = ESCORT_PHASE_ESCORTING;
            if (GameCamera* camera = EscortModeCamera())
                camera->RestoreView(false);
        }
        break;
    case ESCORT_PHASE_ESCORTING: UpdateEscort(); break;
    case ESCORT_PHASE_FAILED:
        if (phaseTime > kEscortClosingSeconds)
        {
            result = MISSION_RESULT_FAILED;
            finished = true;
        }
        break;
    case ESCORT_PHASE_SUCCEEDED:
        if (phaseTime > kEscortClosingSeconds)
        {
            // Until now the leader has kept its driving orders, so it goes on moving during the
            // closing seconds.
            if (leaderController)
                leaderController->Halt(-1.0f);
            result = MISSION_RESULT_WON;
            finished = true;
        }
        break;
    default: break;
    }
    // Runs in each phase, also before the escorting starts, because the leader has its path from
    // Prepare on.
    KeepConvoyTogether();
}

void GMS_Escort::UpdateEscort()
{
    const int n = waypoints.Length();
    const int i = waypointIndex;
    if (i < n)
    {
        // The distance is compared in squares: 90 units become 8100, and 120 at the last waypoint
        // 14400.
        const float reach = i >= n - 1 ? ESCORT_LAST_WAYPOINT_REACH : ESCORT_WAYPOINT_REACH;
        if (leader && EscortSquared3(leader->GetPosition() - waypoints[i]) < reach * reach)
        {
            ++waypointIndex;
            if (waypointIndex == n)
            {
                // From here phaseTime counts the seconds since the arrival, which the 60 second
                // limit below relies on.
                phaseTime = 0.0f;
                if (!spawnedUnits.IsEmpty())
                    ShowMessage(ESCORT_TEXT_CLEAR_AREA, 10.0f);
            }
            // The index already names the next waypoint, so the wave comes in ahead of the convoy.
            // With 7 waypoints, waves are sent for 2 to 5, and none for the last leg. At 6 or 7
            // living enemies the test passes, but SendWave finds no room and returns.
            if (waypointIndex < n - 1 && spawnedUnits.Length() < 8)
                SendWave();
        }
        waveTimer += FrameTime;
        if (waypointIndex < n - 1 && waveTimer > kEscortQuietRoad && spawnedUnits.Length() < 2)
        {
            // If the first leg takes too long, its wave is sent on time and waypoint 1 counts as
            // passed. Later legs get a single enemy instead and keep their index.
            if (waypointIndex == 1)
            {
                SendWave();
                ++waypointIndex;
            }
            else
                SendReinforcement();
        }
    }
    else if (spawnedUnits.IsEmpty() || phaseTime > kEscortClearingLimit)
    {
        // OnObjectKilled does not look at the phase: a convoy lost in the closing seconds would
        // turn the success into a failure. The protection is therefore set before the phase
        // changes.
        if (GameObject* player = MissionPlayerObject())
            player->SetInvulnerable(true);
        for (GameObject* tank : convoy)
        {
            tank->SetInvulnerable(true);
            tank->SetTakesHitDamage(false);
        }
        phase = ESCORT_PHASE_SUCCEEDED;
        phaseTime = 0.0f;
        if (leader)
            CameraWatchObject(leader, leader->GetPosition() + Vector3(5.0f, 90.0f, 5.0f), 15.0f);
        ShowMessage(ESCORT_TEXT_ARRIVED, 4.0f);
    }
    for (HudLifeBar* bar : convoyLifeBars)
        if (bar)
            bar->Update();
}

void GMS_Escort::SendWave()
{
    // Fills up to six living enemies: with 4 left the wave brings 2. The size travels in the
    // groupSize member, as the spawn call has no argument for it.
    groupSize = 6 - spawnedUnits.Length();
    // A wave needs its waypoint and the one before it.
    if (groupSize <= 0 || waypointIndex < 1 || waypointIndex >= waypoints.Length())
        return;
    waveTimer = 0.0f;
    const Vector3 w = waypoints[waypointIndex];
    const Vector3 d = w - waypoints[waypointIndex - 1];
    // For a leg of 200 units the group appears 240 beyond the waypoint. At the last waypoint it
    // goes back by the same 240, which is 40 behind the waypoint before it.
    const Vector3 point = waypointIndex == waypoints.Length() - 1 ? w - d * 1.2f : w + d * 1.2f;
    SpawnTankGroup(point, d, nullptr, false, "");
    ++wavesSent;
}

void GMS_Escort::SendReinforcement()
{
    if (spawnedUnits.Length() >= 6 || convoy.IsEmpty() || waypointIndex >= waypoints.Length())
        return;
    waveTimer = 0.0f;
    const Vector3 r = convoy[0]->GetPosition();
    const Vector3 w = waypoints[waypointIndex];
    const Vector3 d = w - r;
    // At right angles to the line from the first tank to the waypoint: a line along +z gives +x.
    // The side is not drawn, so it follows from the direction of travel alone.
    const Vector3 normal = EscortHorizontal(Vector3(d.z, 0.0f, -d.x));
    const Vector3 middle = (r + w) * 0.5f;
    const Vector3 point = middle + normal * kEscortSideAttackDistance;
    // The draw still moves the generator on; without it the values drawn afterwards would shift.
    GlobalRandom().NextU64(); // drawn and not used
    // groupSize is lent to this one spawn and put back, so the size of the last wave is kept.
    const int kept = groupSize;
    groupSize = 1;
    SpawnTankGroup(point, middle - point, nullptr, false, "");
    groupSize = kept;
    ++reinforcementsSent;
}

void GMS_Escort::KeepConvoyTogether()
{
    if (convoy.IsEmpty() || !leader || !leaderController)
        return;
    float farthest = 0.0f;
    for (GameObject* tank : convoy)
        if (tank != leader)
            farthest = std::max(farthest, EscortSquared3(tank->GetPosition() - leader->GetPosition()));
    // Three tanks allow 2 x 60 = 120 units and two allow 60, measured to the farthest follower. A
    // leader on its own has distance 0 and limit 0, so it is not held back.
    const float places = static_cast<float>(convoy.Length() - 1);
    const float limit = ESCORT_CONVOY_SPACING * places;
    leaderController->SetPassive(!(farthest > limit * limit));
}

// --- losses ----------------------------------------------------------------------------------------------------

void GMS_Escort::OnObjectKilled(GameObject* object)
{
    const int i = convoy.IndexOf(object);
    if (i >= 0)
    {
        // The bar goes while i still fits both lists; leaving it would show the following tanks
        // with the wrong bars.
        if (i < convoyLifeBars.Length())
        {
            delete convoyLifeBars[i];
            convoyLifeBars.RemoveAt(i);
        }
        convoy.RemoveAt(i);
        // Index 0 is the leader. After the removal convoy[0] is the tank that followed it, and a
        // third tank already follows that one, so only the new leader needs orders.
        if (i == 0)
        {
            if (convoy.IsEmpty())
            {
                phaseTime = 0.0f;
                phase = ESCORT_PHASE_FAILED;
                leader = nullptr;
                leaderController = nullptr;
                ShowMessage(ESCORT_TEXT_LOST, 6.0f);
            }
            else
            {
                SetLeader(convoy[0]);
                ShowMessage(ESCORT_TEXT_NEW_LEADER, 6.0f);
            }
        }
        else if (convoy.Length() >= 2 && i < convoy.Length())
            if (NavigatorAIController* controller = MissionController(convoy[i]))
                controller->Follow(convoy[i - 1], -1.0f);
    }
    // UpdateEscort counts this list to time its waves and to see that the area is clear, so a dead
    // unit must leave it.
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

void GMS_Escort::SetLeader(GameObject* tank)
{
    NavigatorAIController* controller = MissionController(tank);
    Array<BoundingSphere> remaining;
    // The path is read from the old leader's controller, so this has to come before
    // leaderController is replaced below.
    if (leaderController)
        leaderController->GetRemainingPath(remaining);
    if (controller)
    {
        // Clears the order to follow the lost tank before the path is given.
        controller->ClearActionQueue();
        controller->Halt(-1.0f);
        controller->MovePaths(remaining, false, -1.0f);
    }
    leaderController = controller;
    leader = tank;
}

void GMS_Escort::OnObjectRemoved(GameObject* object)
{
    for (GameObject*& entry : convoyRoster)
        if (entry == object)
            entry = nullptr;
}

bool GMS_Escort::ShouldRespawn(GameObject* object)
{
    return object && (object == MissionPlayerObject() || teamZeroUnits.Contains(object));
}

bool GMS_Escort::ShouldRemove(GameObject* object) { return object != MissionPlayerObject(); }

void GMS_Escort::OnObjectEnabled(GameObject* object)
{
    // A returning ally gets its orders again, for the present leader, who may have changed in the
    // meantime.
    if (object && teamZeroUnits.Contains(object))
        SetupDefenderAI(object, leader);
}

GameObject* GMS_Escort::GetProtectedUnit(int index)
{
    return index >= 0 && index < convoyRoster.Length() ? convoyRoster[index] : nullptr;
}

float GMS_Escort::GetProtectedLifeFraction(int index)
{
    GameObject* unit = GetProtectedUnit(index);
    // Written as a negated comparison so that a maximum of 0 or NaN also ends here and not in the
    // division.
    if (!unit || !(unit->GetMaxLife() > 0.0f))
        return 0.0f;
    return unit->GetLife() / unit->GetMaxLife();
}

void GMS_Escort::OnHudRebuilt() { RecreateUnitLifeBars(convoyLifeBars, convoy); }

// --- the player's place and view ---------------------------------------------------------------------------

Vector3 GMS_Escort::GetPlayerStartRotation()
{
    if (waypoints.Length() < 2)
        return Vector3();
    const Vector3 d = EscortHorizontal(waypoints[1] - routeStart);
    // Yaw 0 looks along (0, 0, -1), hence the two minus signs: a leg toward -z gives 0, one toward
    // -x a quarter turn.
    return Vector3(0.0f, std::atan2(-d.x, -d.z), 0.0f);
}

void GMS_Escort::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& rotation)
{
    const int n = waypoints.Length();
    const int i = waypointIndex;
    // The whole route before the first leg is passed (or without legs), else the current leg, the last two
    // pointing backwards along the route.
    Vector3 m = (routeStart + routeEnd) * 0.5f;
    Vector3 d = routeEnd - routeStart;
    // With 7 waypoints, index 1 uses the whole route and index 3 the leg from 2 to 3. Index 7,
    // after the arrival, is past the list and falls back to the last leg.
    const bool wholeRoute = n < 2 || (n >= 3 && i <= 1);
    if (!wholeRoute && n == 2)
    {
        m = (waypoints[0] + waypoints[1]) * 0.5f;
        d = waypoints[1] - waypoints[0];
    }
    else if (!wholeRoute && i >= n)
    {
        m = (waypoints[n - 2] + waypoints[n - 1]) * 0.5f;
        d = waypoints[n - 2] - waypoints[n - 1];
    }
    else if (!wholeRoute)
    {
        m = (waypoints[i - 1] + waypoints[i]) * 0.5f;
        d = waypoints[i - 1] - waypoints[i];
    }
    Vector3 normal = EscortHorizontal(Vector3(-d.z, 0.0f, d.x));
    // The side of the route is drawn evenly, so it does not matter that some legs above are taken
    // backwards.
    if ((GlobalRandom().NextU32() & 1u) == 0)
        normal = normal * -1.0f;
    Vector3 box;
    box.x = DrawMissionSigned() * 10.0f;
    // The height offset is zero, yet the draw still advances the generator before z is drawn.
    box.y = DrawMissionSigned() * 0.0f;
    box.z = DrawMissionSigned() * 10.0f;
    SnapToNavMesh(5.0f, m + normal * kEscortRespawnSide + box, position);
    position.y = EscortGroundAt(position);
    // Facing away from the side it came in on: the forward axis (0, 0, -1) turned toward -normal.
    rotation = Quaternion();
    // A place on the +z side has normal (0, 0, 1) and yaw 0, so the unit looks along -z, back at
    // the route.
    rotation.SetEuler(std::atan2(normal.x, normal.z), 0.0f, 0.0f);
}

void GMS_Escort::OnSkip()
{
    // The waiting phases end through their own branch in Update, so their closing work is still
    // done. While escorting there is nothing to wait for, and a skip only gives the camera back.
    if (phase != ESCORT_PHASE_ESCORTING)
    {
        phaseTime = kEscortSkipWait;
        return;
    }
    GameCamera* camera = EscortModeCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_Escort::RenderHud()
{
    if (phase != ESCORT_PHASE_ESCORTING || convoy.IsEmpty())
        return;
    DrawUnitLifeBarRow(convoyLifeBars, convoy);
}

/*
 * Runs the attack on an enemy base from site layout to victory. Loading settles the seed, the site
 * and the runway strip and clears the ground. Prepare then places guns, guards and wingmen around
 * those points, so the layout has to exist first. Update drives the phases, and while fighting it
 * sends waves and single reinforcements on two timers that share waveCount and the room left for
 * units. Kill and removal reports keep targets and targetLifeBars in step by index, and the last
 * gun killed starts the victory phase. Enable and disable reports switch the wingmen between
 * following the player and ordinary unit AI.
 */
#include "Game/Missions/GMS_DestroyTheBase.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kDestroyPi = 3.14159265359f;
constexpr float kDestroyIntroSeconds = 6.0f;
constexpr float kDestroyVictorySeconds = 10.0f;
constexpr float kDestroySkipWait = 100.0f;          // seconds: any phase wait ends at the next step
constexpr float kDestroyReinforceMessageAt = 290.0f; // seconds of reinforcement time left
constexpr float kDestroyWaveSeconds = 60.0f;
constexpr float kDestroyFirstWaveWait = 20.0f;
constexpr float kDestroyLaterWait = 10.0f;
constexpr int kDestroyLastWave = 4;
constexpr int kDestroyUnitRoom = 6;          // team-one and spawned units at most
constexpr float kDestroyWaveDistance = 400.0f;
constexpr float kDestroyReinforceDistance = 500.0f;
constexpr float kDestroySiteGrowth = 1.3f;
constexpr float kDestroyRunwayOut = 300.0f;
constexpr float kDestroyRunwayBack = 200.0f;
constexpr float kDestroyRunwayAhead = 400.0f;
constexpr float kDestroySpread = 30.0f;      // world units either way
constexpr float kDestroyAboveGround = 1.0f;  // world units
constexpr unsigned kDestroySiteMidpoints = 0xF;
constexpr int kDestroyNameFont = 2;
constexpr int kDestroyNameAlignment = 4;
constexpr uint16_t kDestroyViewRayMask = kCollisionSightMask;

// Direction across the ground: height is dropped before the length is taken, so (3, 50, 4) gives
// (0.6, 0, 0.8). The length test avoids a division by zero when two points lie one above the
// other.
Vector3 DestroyNormalized2D(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

Vector3 DestroyNormalized(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : Vector3();
}

GameCamera* DestroyCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

// True only for a unit whose actor is driven by a NavigatorAIController. A missing unit, actor or
// controller gives false, since dynamic_cast of a null pointer is null.
bool DestroyHasController(GameObject* unit)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    return actor && dynamic_cast<NavigatorAIController*>(actor->GetController());
}
} // namespace

// Only the bars are deleted here. The guns they describe belong to the game mode.
GMS_DestroyTheBase::~GMS_DestroyTheBase()
{
    for (HudLifeBar* bar : targetLifeBars)
        delete bar;
    targetLifeBars.Clear();
}

// --- the site --------------------------------------------------------------------------------------------------

void GMS_DestroyTheBase::GenerateLayout()
{
    siteCandidate = -1;
    siteAngle = -1;
    // A stored layout needs all ten entries these missions write: with fewer it would be read past its end.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= DESTROY_LAYOUT_VECTORS;
    if (mapInfo && !stored)
        DebugLog("\nThe stored base layout is short of points: the site is generated");
    // Only the seed, the centre, the four corners and the front point (entry 8) are read back. The
    // player's start is worked out again below, and the runway strip by ComputeRunway.
    if (stored)
    {
        seed = mapInfo->randSeed;
        // Going through uint32_t keeps a negative seed from being sign-extended: -1 seeds with
        // 4294967295, not with the largest 64-bit value.
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
        baseCentre = mapInfo->start;
        for (int k = 0; k < 4; ++k)
            if (const SerializableVector3* v = mapInfo->vectors.At(k))
                baseCorners[k] = v->value;
        if (const SerializableVector3* v = mapInfo->vectors.At(8))
            frontPoint = v->value;
    }
    else
    {
        // The remainder is 0 to 99, so the seed lies between 2 and 101.
        const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
        // The seed that made the layout is the one it stores, so that the stored layout plays the same.
        seed = drawn;
        DebugLog("\nUSING SEED %d", drawn);
        // Seeding comes before the site search, so the draws made from this generator afterwards
        // follow from the seed alone.
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(drawn)));
        // No site found: the previous centre and corners stay.
        MissionFindFlatSite(DESTROY_SITE_LENGTH, DESTROY_SITE_WIDTH, DESTROY_SITE_SLOPE, kDestroySiteMidpoints, true,
                            baseCentre, baseCorners, siteCandidate, siteAngle);
        baseCentre.y = MissionGroundUnder(baseCentre, 2.0f);
        for (Vector3& corner : baseCorners)
            corner.y = MissionGroundUnder(corner, 2.0f);
        // The front is the middle of the edge between corners 0 and 1. Its height is taken again
        // because the average of two corner heights need not match the ground between them.
        frontPoint = (baseCorners[0] + baseCorners[1]) * 0.5f;
        frontPoint.y = MissionGroundUnder(frontPoint, 2.0f);
    }
    // Runs for both branches and needs the final baseCentre.
    PlacePlayerStart();
}

void GMS_DestroyTheBase::PlacePlayerStart()
{
    // 200 units across the ground: the base's height is no part of the direction toward the map's centre.
    Vector3 p = baseCentre - DestroyNormalized2D(baseCentre) * DESTROY_PLAYER_DISTANCE;
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    // Where the ground lies below height 0, the start is mirrored through the base to its far
    // side. With the base at x 600, z 800 the first choice is (480, 640) and the mirrored one
    // (720, 960), both 200 units away.
    if (terrain && terrain->GetHeight(p.x, p.z) < 0.0f)
        p = baseCentre * 2.0f - p;
    SnapToNavMesh(5.0f, p, playerStart);
}

void GMS_DestroyTheBase::ComputeRunway()
{
    const Vector3 a = DestroyNormalized2D(frontPoint - baseCentre);
    // A quarter turn of the front direction within the ground plane. Its sign is still open; the
    // next steps settle it.
    const Vector3 across(-a.z, 0.0f, a.x);
    const Vector3 n = DestroyNormalized2D(baseCentre);
    // Picks the side facing away from the map's centre. With the front along +x, across is +z; for
    // a base at z -500 the dot product is -1, so the side becomes -z.
    sideDirection = across.x * n.x + across.z * n.z > 0.0f ? across : across * -1.0f;
    for (int k = 0; k < 4; ++k)
    {
        // Corners 0 and 1 form the front edge and go 200 units back, while corners 2 and 3 go 400
        // units ahead. The strip thus runs along the front direction, 300 units off to the side of
        // the base.
        const float along = k < 2 ? -kDestroyRunwayBack : kDestroyRunwayAhead;
        runwayPoints[k] = Vector2(baseCorners[k].x + sideDirection.x * kDestroyRunwayOut + a.x * along,
                                  baseCorners[k].z + sideDirection.z * kDestroyRunwayOut + a.z * along);
    }
}

void GMS_DestroyTheBase::SitePolygon(Vector2 out[4]) const
{
    MissionGrowSite(baseCentre, baseCorners, kDestroySiteGrowth, out);
}

void GMS_DestroyTheBase::ClearSite(EnvPropsLayer* props, MapEditor* registry, int* propsRemoved, int* defsCleared)
{
    Vector2 polygon[4];
    SitePolygon(polygon);
    const int removed = MissionClearProps(props, polygon);
    // Every definition the running mode would place.
    GameMode* mode = GetCurrentGameMode();
    // Without a running mode the mask is 0, the filter below matches no definition and none is
    // held back.
    const uint32_t mask = mode ? static_cast<uint32_t>(mode->GetModeMask()) : 0u;
    const int cleared = MissionHoldDefinitionsInside(
        registry, polygon, [](const ObjectDef* def, uint32_t m) { return (def->spawnMask & m) != 0u; }, mask);
    if (propsRemoved)
        *propsRemoved = removed;
    if (defsCleared)
        *defsCleared = cleared;
}

void GMS_DestroyTheBase::OnLoadStep5(void* registry)
{
    // The order matters: the runway is built from the corners and front point, and the clearing
    // polygon from the centre and corners.
    GenerateLayout();
    ComputeRunway();
    GameMode* mode = GetCurrentGameMode();
    MapDocument* document = mode ? mode->GetMapDocument() : nullptr;
    int removed = 0, cleared = 0;
    ClearSite(document ? document->props : nullptr, static_cast<MapEditor*>(registry), &removed, &cleared);
    DebugLog("\nBASE SITE CLEARED: %d props, %d definitions", removed, cleared);
    LoadModel(DESTROY_TOWER_MODEL, true);
}

void GMS_DestroyTheBase::StoreLayout(MapInfoCfgParams* params)
{
    MissionStoreBaseLayout(params, baseCentre, playerStart, seed, baseCorners, runwayPoints, frontPoint,
                           sideDirection);
}

// --- the units -------------------------------------------------------------------------------------------------

void GMS_DestroyTheBase::Prepare()
{
    phase = DESTROY_PHASE_INTRO;
    totalTime = 0.0f;
    phaseTime = 0.0f;
    PlaceTargets();
    PlaceGuards();
    FillAmbushTypes(ambushTypes, 6);
    SpawnWingmen();
}

// Lays the guns out on a square grid inside the site, all turned toward the front, and gives each
// one a life bar.
void GMS_DestroyTheBase::PlaceTargets()
{
    const Vector3 a = baseCorners[1] - baseCorners[0];
    const Vector3 b = baseCorners[2] - baseCorners[0];
    // The smallest square grid that holds all guns: 4 guns need 2 by 2, 5 would need 3 by 3.
    const int g = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(DESTROY_TARGETS))));
    const float set = static_cast<float>(std::max(MissionDrillSet(), 1));
    // A higher difficulty value means less life: at set 1, difficulty 0 gives 480, 0.5 gives 360
    // and 1 gives 240. The set multiplies this and is held to at least 1, so the life cannot come
    // out as zero through it.
    const float life = 20.0f * (12.0f + 12.0f * (1.0f - difficulty)) * set;
    const Vector3 f = DestroyNormalized2D(frontPoint - baseCentre);
    // Both parts are negated because yaw 0 stands for facing along -z. GetPlayerStartRotation uses
    // the same convention.
    const float yaw = std::atan2(-f.x, -f.z);
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j)
        {
            const int k = i * g + j;
            // Skips the spare cells when the number of guns is not a perfect square.
            if (k >= DESTROY_TARGETS)
                continue;
            char name[16];
            std::snprintf(name, sizeof(name), "HVT %d", k);
            // Each edge contributes 0.2 plus 0.6 * index / g. With g = 2 the guns stand at 20 %
            // and 50 % of both edges, measured from corner 0.
            const Vector3 at = baseCorners[0] + a * 0.2f + b * 0.2f + a * (0.6f * static_cast<float>(i) / g) +
                               b * (0.6f * static_cast<float>(j) / g);
            GameObject* gun = MissionPlaceArtillery(at, 1, name, yaw, life);
            if (!gun)
                continue;
            // Bar and gun are added together, and only for a gun that was really created. The
            // kill, removal and HUD code rely on equal indexes in the two lists.
            targetLifeBars.Add(CreateUnitLifeBar(gun));
            targets.Add(gun);
        }
}

void GMS_DestroyTheBase::PlaceGuards()
{
    for (int i = 0; i < 5; ++i)
    {
        Vector3 p = baseCentre;
        // Guard i is offset by 10 * i + 10 on both axes with up to 30 either way: guard 0 lands
        // between -20 and 40, guard 4 between 20 and 80.
        p.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-kDestroySpread, kDestroySpread);
        p.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-kDestroySpread, kDestroySpread);
        p.y = MissionGroundUnder(p, 2.0f) + kDestroyAboveGround;
        if (GameObject* tank = SpawnMissionTank(p, DestroyNormalized2D(baseCentre - p), 1, nullptr, 1, ""))
            SetupUnitAIChecked(tank);
    }
}

void GMS_DestroyTheBase::SpawnWingmen()
{
    for (int i = 0; i < 2; ++i)
    {
        Vector3 p = playerStart;
        p.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-kDestroySpread, kDestroySpread);
        p.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-kDestroySpread, kDestroySpread);
        p.y = MissionGroundUnder(p, 2.0f) + kDestroyAboveGround;
        GameObject* tank = SpawnMissionTank(p, DestroyNormalized2D(playerStart - p), 1, nullptr, 0, "");
        if (!tank)
            continue;
        // These orders are given while units are still being placed. OnGameReady repeats them with
        // the player object it is handed.
        SetupDefenderAI(tank, MissionPlayerObject());
        wingmen.Add(tank);
    }
}

void GMS_DestroyTheBase::OnGameReady(GameObject* player)
{
    for (GameObject* wingman : wingmen)
        SetupDefenderAI(wingman, player);
}

void GMS_DestroyTheBase::AfterSpawn()
{
    nextWaveTime = 30.0f;
    // Straight up is the fallback when there is no terrain or the ground at the base is not above
    // height 0.
    Vector3 n(0.0f, 1.0f, 0.0f);
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (terrain && terrain->GetHeight(baseCentre.x, baseCentre.z) > 0.0f)
        terrain->GetHeightAndNormal(baseCentre.x, baseCentre.z, &n);
    // Level ground looks in from a fixed slant.
    if (n.y > 4.0f * n.x && n.y > 4.0f * n.z)
        n = DestroyNormalized(Vector3(-0.4f, 0.3f, -0.4f));
    Vector3 eye = baseCentre + n * 30.0f;
    // In region 1 the eye goes 60 units straight above the base and the test for a blocked view is
    // skipped.
    if (MissionRegion() == 1)
        eye = baseCentre + Vector3(0.0f, 60.0f, 0.0f);
    else
    {
        const int set = MissionDrillSet();
        if (set == 6 || set == 11)
            eye = baseCentre + Vector3(40.0f, 30.0f, 40.0f);
        // Something between the eye and the base: look from farther out, on the other side of the slope.
        const Vector3 d = DestroyNormalized(baseCentre - eye);
        GameMode* mode = GetCurrentGameMode();
        PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
        PhysicsCollisionInfo hit;
        // The ray starts 10 units behind the eye and stops 5 units short of the base centre, so an
        // obstacle just behind the eye counts and one at the centre itself does not.
        if (world && world->RayTest(eye - d * 10.0f, baseCentre - d * 5.0f, hit, kDestroyViewRayMask) &&
            hit.GetPhysicsBodyB())
            eye = baseCentre + Vector3(-n.x, n.y, -n.z) * 80.0f;
    }
    GameObject* first = targets.IsEmpty() ? nullptr : targets[0];
    if (first)
    {
        CameraWatchObject(first, eye, 20.0f);
        markedUnits.Add(first);
    }
    markTimer = 10.0f;
    if (GameCamera* camera = DestroyCamera())
    {
        // The camera takes radians. This narrows the view to 10 degrees for the intro; the victory
        // sequence later sets 45 degrees.
        camera->SetFovTarget(10.0f * kDestroyPi / 180.0f);
        camera->SetFovRate(0.75f);
    }
    DebugLog("\nangle = %.2f", std::atan2(n.z, n.x));
    ShowMessage(DESTROY_TEXT_INTRO, 6.0f);
}

Vector3 GMS_DestroyTheBase::GetPlayerStartRotation()
{
    const Vector3 d = DestroyNormalized2D(baseCentre - playerStart);
    return Vector3(0.0f, std::atan2(-d.x, -d.z), 0.0f);
}

void GMS_DestroyTheBase::GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation)
{
    Vector3 r;
    r.SetRandomInBox(1.0f, 0.0f, 1.0f);
    const Vector3 flat(r.x, 0.0f, r.z);
    // Team-one units come back scattered round the base at a scale of 150 units, and anything
    // else, null included, round the player's start at a scale of 50.
    const Vector3 p = object && teamOneUnits.Contains(object) ? baseCentre + flat * 150.0f : playerStart + flat * 50.0f;
    SnapToNavMesh(5.0f, p, position);
    // The height is taken after the snap, because snapping may move the point to other ground.
    position.y = MissionGroundUnder(position, 10.0f) + kDestroyAboveGround;
    const Vector3 d = DestroyNormalized(baseCentre - position);
    // A unit standing exactly on the base centre has no direction to face, so the caller's
    // rotation is left as it was.
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
        rotation.SetDirection(d);
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_DestroyTheBase::Update()
{
    phaseTime += FrameTime;
    totalTime += FrameTime;
    switch (phase)
    {
    case DESTROY_PHASE_INTRO:
        if (phaseTime > kDestroyIntroSeconds)
        {
            // The phase clock restarts with each phase change, since the waits are measured from
            // the start of their own phase.
            phaseTime = 0.0f;
            phase = DESTROY_PHASE_FIGHTING;
            if (GameCamera* camera = DestroyCamera())
                camera->RestoreView(false);
        }
        break;
    case DESTROY_PHASE_FIGHTING: UpdateFighting(); break;
    case DESTROY_PHASE_VICTORY:
        if (phaseTime > kDestroyVictorySeconds)
        {
            result = MISSION_RESULT_WON;
            finished = true;
        }
        break;
    default: break;
    }
    // Runs in every phase and spaces out the message about a returning wingman.
    if (messageCooldown > 0.0f)
        messageCooldown -= FrameTime;
}

void GMS_DestroyTheBase::UpdateFighting()
{
    if (reinforcementTime > 0.0f)
    {
        const float before = reinforcementTime;
        reinforcementTime -= FrameTime;
        // Comparing the values before and after the step shows the message once, on the step that
        // crosses 290, which is about 10 seconds into the fighting.
        if (before >= kDestroyReinforceMessageAt && reinforcementTime < kDestroyReinforceMessageAt)
            ShowMessage(DESTROY_TEXT_REINFORCEMENTS, 6.0f);
    }
    // The same condition covers waves and reinforcements, so both stop when the 300 seconds are
    // over or the wave count reaches 5.
    if (reinforcementTime > 0.0f && waveCount < 5)
    {
        nextWaveTime -= FrameTime;
        bool ended = false;
        if (nextWaveTime < 0.0f)
        {
            nextWaveTime = kDestroyWaveSeconds;
            ++waveCount;
            // The fifth expiry sends nothing and only closes the attacks. If the first wave leaves
            // at 20 seconds, the next go at about 80, 140 and 200, and the count reaches 5 at
            // about 260.
            if (waveCount > kDestroyLastWave)
                ended = true;
            else
                SendWave();
        }
        if (!ended)
        {
            waveTimer += FrameTime;
            const float wait = waveCount == 0 ? kDestroyFirstWaveWait : kDestroyLaterWait;
            // A quiet field is filled early: with fewer than two spawned units alive, the first
            // wave comes after 20 seconds instead of 30. Later a single reinforcement comes once
            // 10 seconds have passed since the last sending.
            if (waveTimer > wait && spawnedUnits.Length() < 2)
            {
                if (waveCount == 0)
                {
                    SendWave();
                    ++waveCount;
                    nextWaveTime = kDestroyWaveSeconds;
                }
                else
                    SendReinforcement();
            }
        }
    }
    for (HudLifeBar* bar : targetLifeBars)
        if (bar)
            bar->Update();
}

Vector3 GMS_DestroyTheBase::FindWavePoint() { return MissionRingPoint(baseCentre, kDestroyWaveDistance); }

void GMS_DestroyTheBase::SendWave()
{
    markTimer = 10.0f;
    // Both timers restart before the room check, so a wave that finds no room is not tried again
    // on the next step. The caller counts it as a wave all the same.
    waveTimer = 0.0f;
    // One free place is enough: 4 team-one and 1 spawned unit pass, 5 and 1 do not. The group size
    // of three is not reduced to the places left.
    if (kDestroyUnitRoom - teamOneUnits.Length() - spawnedUnits.Length() <= 0)
        return;
    const Vector3 w = FindWavePoint();
    groupSize = 3;
    SpawnTankGroup(w, DestroyNormalized2D(baseCentre - w), targets.IsEmpty() ? nullptr : targets[0], false, "");
    ++wavesSent;
}

void GMS_DestroyTheBase::SendReinforcement()
{
    waveTimer = 0.0f;
    // The test for remaining guns also protects the read of targets[0] below.
    if (kDestroyUnitRoom - teamOneUnits.Length() - spawnedUnits.Length() <= 0 || targets.IsEmpty())
        return;
    const Vector3 p = targets[0]->GetPosition();
    Vector3 d;
    d.SetRandomInBox(1.0f, 0.0f, 1.0f);
    d = DestroyNormalized(d);
    // The draw still advances the shared generator. Taking it out would shift the later random
    // values for a given seed.
    GlobalRandom().NextU64(); // drawn and not used
    groupSize = 1;
    SpawnTankGroup(p + d * kDestroyReinforceDistance, d, nullptr, false, "");
    ++reinforcementsSent;
}

// --- losses and returns ----------------------------------------------------------------------------------------

void GMS_DestroyTheBase::OnObjectKilled(GameObject* object)
{
    // A null object gives -1 and skips the gun handling. Index i then serves both lists, so bar
    // and gun must leave together.
    const int i = object ? targets.IndexOf(object) : -1;
    if (i >= 0)
    {
        if (i < targetLifeBars.Length())
        {
            delete targetLifeBars[i];
            targetLifeBars.RemoveAt(i);
        }
        targets.RemoveAt(i);
        if (targets.IsEmpty())
        {
            if (GameCamera* camera = DestroyCamera())
            {
                camera->RestoreView(false);
                camera->SetFovTarget(kDestroyPi / 4.0f);
            }
            CameraSpiralAroundPoint(GetCameraPathSpline(), baseCentre, 15.0f, 10.0f, 100.0f, 0.0f, 104.0f, 0.4f);
            ShowMessage(DESTROY_TEXT_DESTROYED, 10.0f);
            // Keeps the player from being killed during the closing ten seconds.
            if (GameObject* player = MissionPlayerObject())
                player->SetInvulnerable(true);
            phase = DESTROY_PHASE_VICTORY;
            phaseTime = 0.0f;
        }
    }
    // Done for every unit killed, not just guns. A shorter spawnedUnits list frees room for the
    // next group and can trigger an early reinforcement.
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

void GMS_DestroyTheBase::OnObjectRemoved(GameObject* object)
{
    // A gun already reported killed is no longer in the list, so its later removal ends here and
    // no bar is deleted twice.
    const int i = object ? targets.IndexOf(object) : -1;
    if (i < 0)
        return;
    if (i < targetLifeBars.Length())
    {
        delete targetLifeBars[i];
        targetLifeBars.RemoveAt(i);
    }
    targets.RemoveAt(i);
    markedUnits.Remove(object);
}

bool GMS_DestroyTheBase::ShouldRespawn(GameObject* object)
{
    // A unit listed only in spawnedUnits does not come back.
    return object && (object == MissionPlayerObject() || teamZeroUnits.Contains(object) || teamOneUnits.Contains(object) ||
                      wingmen.Contains(object));
}

bool GMS_DestroyTheBase::ShouldRemove(GameObject* object) { return object != MissionPlayerObject(); }

float GMS_DestroyTheBase::GetRespawnDelay(GameObject* object)
{
    // Wingmen are tested first, so their 10 seconds hold even if a team list contains them too.
    // The player gets the 3 seconds at the end.
    if (wingmen.Contains(object))
        return 10.0f;
    if (teamOneUnits.Contains(object))
        return 20.0f;
    return 3.0f;
}

void GMS_DestroyTheBase::OnObjectEnabled(GameObject* object)
{
    if (!object)
        return;
    GameObject* player = MissionPlayerObject();
    if (wingmen.Contains(object))
    {
        SetupDefenderAI(object, player);
        // Several wingmen returning close together give one message; the cooldown then silences
        // the rest for 45 seconds.
        if (!(messageCooldown > 0.0f))
        {
            ShowMessage(DESTROY_TEXT_WINGMAN_BACK, 6.0f);
            messageCooldown = DESTROY_MESSAGE_COOLDOWN;
        }
    }
    else if (teamOneUnits.Contains(object) || DestroyHasController(object))
        SetupUnitAIChecked(object);
    // The player's return undoes OnObjectDisabled: the wingmen are bound to the player object
    // again.
    if (object == player)
        for (GameObject* wingman : wingmen)
            SetupDefenderAI(wingman, player);
}

void GMS_DestroyTheBase::OnObjectDisabled(GameObject* object)
{
    if (!object || object != MissionPlayerObject())
        return;
    // With the player down there is nobody to follow, so the wingmen fight on with the ordinary
    // unit AI until the player is enabled again.
    for (GameObject* wingman : wingmen)
        SetupUnitAIChecked(wingman);
}

int GMS_DestroyTheBase::GetObjectState(GameObject* object)
{
    if (!object)
        return 0;
    const int state = object->GetState();
    // This query has a side effect: each call that finds the player in state 1 gives the wingmen
    // their independent orders again.
    if (state == 1)
        OnObjectDisabled(object);
    return state;
}

void GMS_DestroyTheBase::OnHudRebuilt() { RecreateUnitLifeBars(targetLifeBars, targets); }

void GMS_DestroyTheBase::OnSkip()
{
    if (phase != DESTROY_PHASE_FIGHTING)
    {
        // 100 seconds exceeds both the 6 second intro and the 10 second victory wait, so the next
        // Update ends the phase by its normal path. While fighting, a skip only affects the
        // camera.
        phaseTime = kDestroySkipWait;
        return;
    }
    GameCamera* camera = DestroyCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_DestroyTheBase::RenderHud()
{
    if (phase != DESTROY_PHASE_FIGHTING)
        return;
    const float s = SpriteScale;
    float x = 220.0f * s, y = 35.0f * s;
    CFont* font = GetFont(kDestroyNameFont);
    for (int i = 0; i < targets.Length(); ++i)
    {
        if (i < targetLifeBars.Length() && targetLifeBars[i])
        {
            HudLifeBar* bar = targetLifeBars[i];
            bar->rectW = static_cast<int32_t>(95.0f * s);
            bar->rectH = static_cast<int32_t>(10.0f * s);
            // Centres the bar on a fixed point, so the width lost by rounding down is shared by
            // both ends. At scale 1.5 the width 142.5 becomes 142 and the bar starts at 330.25
            // instead of 330.
            bar->absX = x + 47.5f * s - 0.5f * static_cast<float>(bar->rectW);
            bar->absY = y - 0.5f * static_cast<float>(bar->rectH);
            bar->Draw();
        }
        if (font)
        {
            // The scale belongs to the font object itself, so it is put back after drawing to
            // leave other text drawn with this font unchanged.
            const float keptX = font->scaleX, keptY = font->scaleY;
            font->scaleX = 0.75f;
            font->scaleY = 0.75f;
            font->DrawString(targets[i]->GetName(), x - 40.0f * s, y, kDestroyNameAlignment);
            font->scaleX = keptX;
            font->scaleY = keptY;
        }
        y += 30.0f * s;
        // After a fifth row the list goes on in a second column 180 units to the right. Four guns
        // stay in the first column, at heights 35, 65, 95 and 125 before scaling.
        if (i == 4)
        {
            y = 100.0f * s;
            x += 180.0f * s;
        }
    }
}

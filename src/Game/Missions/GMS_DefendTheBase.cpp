#include "Game/Missions/GMS_DefendTheBase.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/VoiceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kDefencePi = 3.14159265359f;
constexpr float kDefenceIntroSeconds = 6.0f;
constexpr float kDefenceEndSeconds = 10.0f;
constexpr float kDefenceSkipWait = 100.0f;          // seconds: any phase wait ends at the next step
constexpr float kDefenceCountdownMessageAt = 290.0f; // seconds left
constexpr float kDefenceWaveSeconds = 60.0f;
constexpr float kDefenceFirstRaidSeconds = 20.0f;
constexpr float kDefenceLaterRaidSeconds = 30.0f;
constexpr float kDefenceLateSeconds = 60.0f;   // below it, waves instead of raids and no new wave
constexpr float kDefenceBeatenSeconds = 30.0f; // below it, a base without attackers is held at once
constexpr int kDefenceLastWave = 4;
constexpr int kDefenceWaveSize = 5;
constexpr float kDefenceWaveDistance = 350.0f; // world units from the centre
constexpr unsigned kDefenceSiteMidpoints = 0xB; // between the centre and corners 0, 1 and 3
constexpr float kDefenceRaidDistance = 400.0f;  // world units from the first gun
constexpr float kDefenceMapCentreKeepOff = 500.0f; // world units: spawn points this near the map's centre are faults
constexpr float kDefenceStripLength = 300.0f;   // world units
constexpr float kDefenceClearingGrowth = 1.3f;
constexpr float kDefenceSpawnOffset = 10.0f;    // world units along x and z
constexpr float kDefenceSpawnScatter = 6.0f;    // world units
constexpr float kDefenceGunSink = 1.0f;         // world units a step
constexpr float kDefenceGunTurnX = -5.2359877f; // radians a second
constexpr float kDefenceGunTurnZ = -15.707964f; // radians a second
constexpr float kDefenceExplosionHeight = 75.0f;
constexpr float kDefenceExplosionAlong = 600.0f;
constexpr float kDefenceExplosionAcross = 70.0f;
constexpr float kDefenceAllyMessageCooldown = 15.0f;
constexpr float kDefenceMessageSeconds = 6.0f;
constexpr float kDefenceEndMessageSeconds = 10.0f;
constexpr int kDefenceNameFont = 2;
constexpr int kDefenceCentredAlignment = 5;

Vector3 DefenceNormalized2D(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

GeoTerrain* DefenceSceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

GameCamera* DefenceModeCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

void DefenceRemoveSwapped(Array<GameObject*>& list, Array<HudLifeBar*>& bars, int i)
{
    const int last = list.Length() - 1;
    list[i] = list[last];
    list.RemoveAt(last);
    if (i < bars.Length())
    {
        delete bars[i];
        const int lastBar = bars.Length() - 1;
        bars[i] = bars[lastBar];
        bars.RemoveAt(lastBar);
    }
}
} // namespace

GMS_DefendTheBase::~GMS_DefendTheBase()
{
    for (HudLifeBar* bar : gunBars)
        delete bar;
    gunBars.Clear();
}

int GMS_DefendTheBase::GetObjectState(GameObject* object) { return object ? object->GetState() : 0; }

// --- the site --------------------------------------------------------------------------------------------------

void GMS_DefendTheBase::ChooseBaseSite()
{
    siteCandidate = -1;
    siteAngle = -1;
    // A stored layout needs all ten entries these missions write: with fewer it would be read past its end.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= DEFENCE_LAYOUT_VECTORS;
    if (mapInfo && !stored)
        DebugLog("\nThe stored base layout is short of points: the site is generated");
    if (stored)
    {
        seed = mapInfo->randSeed;
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
        baseCentre = mapInfo->start;
        playerSpawn = mapInfo->end;
        Vector3 entries[DEFENCE_LAYOUT_VECTORS];
        for (int i = 0; i < DEFENCE_LAYOUT_VECTORS; ++i)
            if (const SerializableVector3* v = mapInfo->vectors.At(i))
                entries[i] = v->value;
        for (int k = 0; k < 4; ++k)
        {
            corners[k] = entries[k];
            strip[k] = Vector2(entries[4 + k].x, entries[4 + k].y);
        }
        front = entries[8];
        outward = entries[9];
        // The corners stand 50 units from the centre, whatever the record says.
        for (Vector3& corner : corners)
        {
            const Vector3 d = corner - baseCentre;
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (length > 0.0f)
                corner = baseCentre + d * (DEFENCE_STORED_CORNER / length);
        }
        return;
    }

    // 1. The seed.
    const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
    seed = drawn;
    DebugLog("\nUSING SEED %d", drawn);
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(drawn)));
    // 2.-3. The first candidate and angle whose square lies flat enough; the centre and corners stay zero
    // when none does.
    baseCentre = Vector3();
    for (Vector3& corner : corners)
        corner = Vector3();
    MissionFindFlatSite(DEFENCE_SITE_HALF, DEFENCE_SITE_HALF, DEFENCE_SITE_SLOPE, kDefenceSiteMidpoints, false, baseCentre,
                        corners, siteCandidate, siteAngle);
    // 4.-5. On the ground.
    baseCentre.y = MissionGroundUnder(baseCentre, 2.0f);
    for (Vector3& corner : corners)
        corner.y = MissionGroundUnder(corner, 2.0f);
    front = (corners[0] + corners[1]) * 0.5f;
    front.y = MissionTerrainHeight(front.x, front.z);
    // 6.
    ComputePlayerSpawn();
}

void GMS_DefendTheBase::ComputePlayerSpawn()
{
    Vector3 offset;
    offset.SetRandomInBox(kDefenceSpawnScatter, 0.0f, kDefenceSpawnScatter);
    Vector3 p = baseCentre + offset + Vector3(kDefenceSpawnOffset, 0.0f, kDefenceSpawnOffset);
    // Under the water line the point is mirrored through the centre.
    if (GeoTerrain* terrain = DefenceSceneTerrain(); terrain && terrain->GetHeight(p.x, p.z) < 0.0f)
        p = p - (p - baseCentre) * 2.0f;
    SnapToNavMesh(5.0f, p, playerSpawn);
    playerSpawn.y = MissionGroundUnder(playerSpawn, 2.0f);
}

void GMS_DefendTheBase::ComputeStrip()
{
    // 7. The side of the base facing away from the map's centre.
    const Vector3 f = DefenceNormalized2D(front - baseCentre);
    const Vector3 side(-f.z, 0.0f, f.x);
    const Vector3 n = DefenceNormalized2D(baseCentre);
    outward = side.x * n.x + side.z * n.z > 0.0f ? side : side * -1.0f;
    // 8. The approach strip.
    for (int k = 0; k < 4; ++k)
        strip[k] = Vector2(corners[k].x + outward.x * kDefenceStripLength, corners[k].z + outward.z * kDefenceStripLength);
    for (int k = 0; k < 4; ++k)
    {
        const float along = k < 2 ? -15.0f : 30.0f;
        strip[k] = Vector2(strip[k].x + f.x * along, strip[k].y + f.z * along);
    }
}

void GMS_DefendTheBase::ClearingPolygon(Vector2 out[4]) const
{
    MissionGrowSite(baseCentre, corners, kDefenceClearingGrowth, out);
}

bool GMS_DefendTheBase::InsideClearing(float x, float z) const
{
    Vector2 polygon[4];
    ClearingPolygon(polygon);
    return MissionInsideQuad(polygon, x, z);
}

void GMS_DefendTheBase::ClearSite(EnvPropsLayer* props, MapEditor* registry, int* propsRemoved, int* wrecksCleared)
{
    Vector2 polygon[4];
    ClearingPolygon(polygon);
    const int removed = MissionClearProps(props, polygon);
    // Only the wrecks: the site's other definitions stay.
    const int cleared = MissionHoldDefinitionsInside(
        registry, polygon, [](const ObjectDef* def, uint32_t) { return def->IsA(DeathTankDef::s_typeId); }, 0u);
    if (propsRemoved)
        *propsRemoved = removed;
    if (wrecksCleared)
        *wrecksCleared = cleared;
}

void GMS_DefendTheBase::OnLoadStep5(void* registry)
{
    ChooseBaseSite();
    ComputeStrip();
    GameMode* mode = GetCurrentGameMode();
    MapDocument* document = mode ? mode->GetMapDocument() : nullptr;
    int removed = 0, cleared = 0;
    ClearSite(document ? document->props : nullptr, static_cast<MapEditor*>(registry), &removed, &cleared);
    DebugLog("\nBASE SITE CLEARED: %d props, %d wrecks", removed, cleared);
}

namespace
{
// Clears the forest cells under a parallelogram walked a unit at a time; answers the cells visited.
int DefenceClearForestParallelogram(ProceduralForest& forest, const Vector2& origin, const Vector2& e1, const Vector2& e2)
{
    const float l1 = std::hypot(e1.x, e1.y), l2 = std::hypot(e2.x, e2.y);
    if (!(l1 != 0.0f) || !(l2 != 0.0f))
    {
        static bool once = false;
        ReportAssert("ASSERT FAILED", "Expression: val != 0.f", __FILE__, __LINE__, &once);
        return 0;
    }
    const int n = forest.GetCellsPerSide();
    const float cell = forest.GetCellSize();
    const Vector3& corner = forest.GetOrigin();
    int visited = 0;
    for (int i = 0; i < static_cast<int>(std::ceil(l1)); ++i)
        for (int j = 0; j < static_cast<int>(std::ceil(l2)); ++j)
        {
            const float x = origin.x + e1.x / l1 * static_cast<float>(i) + e2.x / l2 * static_cast<float>(j);
            const float z = origin.y + e1.y / l1 * static_cast<float>(i) + e2.y / l2 * static_cast<float>(j);
            const int column = static_cast<int>(std::floor((x - corner.x) / cell));
            const int row = static_cast<int>(std::floor((z - corner.z) / cell));
            if (column < 0 || column >= n || row < 0 || row >= n)
                continue;
            const int v = column + n * row;
            if (v > 0 && v < n * n)
            {
                forest.SetCellGroup(row, column, 0);
                ++visited;
            }
        }
    return visited;
}
} // namespace

int GMS_DefendTheBase::ClearTrees()
{
    Scene* scene = GetScene();
    ProceduralForest* forest = scene ? scene->world.forest : nullptr;
    if (!forest || forest->GetCellsPerSide() < 2 || !(forest->GetCellSize() > 0.0f))
        return 0;
    const Vector2 c0(corners[0].x, corners[0].z);
    int visited = DefenceClearForestParallelogram(*forest, c0, Vector2(corners[1].x - c0.x, corners[1].z - c0.y),
                                           Vector2(corners[2].x - c0.x, corners[2].z - c0.y));
    visited += DefenceClearForestParallelogram(*forest, strip[0], Vector2(strip[1].x - strip[0].x, strip[1].y - strip[0].y),
                                        Vector2(strip[3].x - strip[0].x, strip[3].y - strip[0].y));
    return visited;
}

void GMS_DefendTheBase::OnLoadStep8() { ClearTrees(); }

void GMS_DefendTheBase::StoreLayout(MapInfoCfgParams* params)
{
    MissionStoreBaseLayout(params, baseCentre, playerSpawn, seed, corners, strip, front, outward);
}

// --- the units -------------------------------------------------------------------------------------------------

void GMS_DefendTheBase::Prepare()
{
    phase = DEFENCE_PHASE_INTRO;
    phaseTime = 0.0f;
    totalTime = 0.0f;
    SpawnBaseGuns();
    SpawnDefenders();
    FillAmbushTypes(ambushTypes, 6);
    AddObjective(DEFENCE_TEXT_OBJECTIVE);
}

void GMS_DefendTheBase::SpawnBaseGuns()
{
    // A drill without a set (0) still gives its guns the first set's life, not none.
    const float set = static_cast<float>(std::max(MissionDrillSet(), 1));
    const float life = 35.0f * (12.0f * (1.0f - difficulty) + 12.0f) * set;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "HVT %d", 2 * i + j);
            const Vector3 at = corners[0] + (corners[1] - corners[0]) * (0.2f + 0.4f * static_cast<float>(i)) +
                               (corners[2] - corners[0]) * (0.2f + 0.4f * static_cast<float>(j));
            GameObject* gun = MissionPlaceArtillery(at, 0, name, 0.0f, life);
            if (!gun)
                continue;
            lastGun = gun;
            guns.Add(gun);
            gunBars.Add(CreateUnitLifeBar(gun));
        }
}

void GMS_DefendTheBase::SpawnDefenders()
{
    for (int k = 0; k < 2; ++k)
    {
        GlobalRandom().NextU64(); // two draws made and not used
        GlobalRandom().NextU64();
        Vector3 at = corners[k];
        at.y = MissionGroundUnder(at, 2.0f);
        GameObject* tank = SpawnMissionTank(at, DefenceNormalized2D(baseCentre - at), 1, nullptr, 0, "");
        if (tank)
            SetupDefenderAI(tank, lastGun);
    }
}

void GMS_DefendTheBase::AfterSpawn()
{
    waveTime = 30.0f;
    GameObject* first = FirstGun();
    if (first)
    {
        if (MissionRegion() == 1)
            CameraWatchObject(first, baseCentre + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
        else
        {
            float angle = MissionSlopeHeading(baseCentre);
            const int set = MissionDrillSet();
            if (set == 6 || set == 11)
                angle += kDefencePi;
            // Fifteen seconds at move speed 10, 12 units above the gun; a spiral of 40 units widening by a
            // tenth per radian, as the other missions' intros.
            CameraSpiralAroundPoint(GetCameraPathSpline(), first->GetPosition(), 15.0f, 10.0f, 12.0f, angle, 40.0f,
                                    0.1f);
            DebugLog("\nangle = %.2f", angle);
        }
    }
    ShowMessage(DEFENCE_TEXT_INTRO, kDefenceMessageSeconds);
}

void GMS_DefendTheBase::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& /*rotation*/)
{
    Vector3 offset;
    offset.SetRandomInBox(kDefenceSpawnScatter, 0.0f, kDefenceSpawnScatter);
    SnapToNavMesh(5.0f, baseCentre + offset + Vector3(kDefenceSpawnOffset, 0.0f, kDefenceSpawnOffset), position);
    position.y = MissionGroundUnder(position, 3.0f);
}

Vector3 GMS_DefendTheBase::GetPlayerStartRotation()
{
    const Vector3 n = DefenceNormalized2D(baseCentre);
    return Vector3(0.0f, std::atan2(-n.x, -n.z), 0.0f);
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_DefendTheBase::Update()
{
    const float before = phaseTime;
    phaseTime += FrameTime;
    totalTime += FrameTime;
    switch (phase)
    {
    case DEFENCE_PHASE_INTRO:
        if (phaseTime > kDefenceIntroSeconds)
        {
            phase = DEFENCE_PHASE_DEFENCE;
            phaseTime = 0.0f;
            if (GameCamera* camera = DefenceModeCamera())
                camera->RestoreView(false);
        }
        break;
    case DEFENCE_PHASE_DEFENCE: UpdateDefence(); break;
    case DEFENCE_PHASE_LOST:
    {
        const Vector3 along = fallenTransform.GetColumn3(2);
        const Vector3 across = fallenTransform.GetColumn3(0);
        for (int t = 1; t <= 9; ++t)
            if (before < static_cast<float>(t) && phaseTime >= static_cast<float>(t))
            {
                const float u = DrawMissionUniform(-kDefenceExplosionAlong, kDefenceExplosionAlong);
                const float v = DrawMissionUniform(-kDefenceExplosionAcross, kDefenceExplosionAcross);
                const Vector3 at = baseCentre + Vector3(0.0f, kDefenceExplosionHeight, 0.0f) + along * u + across * v;
                if (EffectsCollection* effects = GetEffectsCollection())
                    effects->SpawnExplosion(at, Vector3(0.0f, 1.0f, 0.0f), 10.0f, 0);
            }
        // The fallen gun sinks and keels over; its kept transform goes on once the mode has removed it.
        Vector3 position = fallenTransform.GetTranslation();
        position.y -= kDefenceGunSink;
        Matrix turned = Matrix::Multiply(Matrix::MakeRotationZ(kDefenceGunTurnZ * FrameTime),
                                         Matrix::MakeRotationX(kDefenceGunTurnX * FrameTime));
        Matrix rotation = fallenTransform;
        rotation.SetTranslation(Vector3());
        fallenTransform = Matrix::Multiply(turned, rotation);
        fallenTransform.SetTranslation(position);
        if (fallenGun)
            fallenGun->SetTransform(fallenTransform);
        if (phaseTime > kDefenceEndSeconds)
        {
            result = MISSION_RESULT_FAILED;
            finished = true;
        }
        break;
    }
    case DEFENCE_PHASE_HELD:
        if (phaseTime > kDefenceEndSeconds)
        {
            result = MISSION_RESULT_WON;
            finished = true;
        }
        break;
    default: break;
    }
    if (guns.Length() == 1 && phase != DEFENCE_PHASE_LOST)
    {
        GameObject* gun = guns[0];
        if (!(gun->GetLife() > 0.0f) || gun->GetState() != GAMEOBJECT_ALIVE)
            LoseBase(gun, true);
    }
    if (voiceCooldown > 0.0f)
        voiceCooldown -= FrameTime;
}

void GMS_DefendTheBase::UpdateDefence()
{
    const float before = countdown;
    countdown -= FrameTime;
    if (before >= kDefenceCountdownMessageAt && countdown < kDefenceCountdownMessageAt)
        ShowMessage(DEFENCE_TEXT_COUNTDOWN, kDefenceMessageSeconds);
    if (countdown > 0.0f && waveCount <= kDefenceLastWave)
    {
        waveTime -= FrameTime;
        if (waveTime < 0.0f)
        {
            ++waveCount;
            waveTime = kDefenceWaveSeconds;
            if (waveCount > kDefenceLastWave || countdown < kDefenceLateSeconds)
                return;
            SpawnWave();
        }
        raidTime += FrameTime;
        const float limit = waveCount == 0 ? kDefenceFirstRaidSeconds : kDefenceLaterRaidSeconds;
        if (raidTime > limit && spawnedUnits.Length() < 2)
        {
            if (waveCount == 0 || countdown < kDefenceLateSeconds)
            {
                SpawnWave();
                ++waveCount;
                waveTime = kDefenceWaveSeconds;
            }
            else
                SpawnRaid();
        }
    }
    else if (countdown <= 0.0f || (countdown < kDefenceBeatenSeconds && spawnedUnits.IsEmpty()))
        HoldBase();
    for (HudLifeBar* bar : gunBars)
        if (bar)
            bar->Update();
}

void GMS_DefendTheBase::HoldBase()
{
    PlayRandomVoiceLine(DEFENCE_VOICE_HELD, nullptr, 1.0f, 0, 0.0f);
    if (countdown > 0.0f)
        ShowMessage(DEFENCE_TEXT_BEATEN, kDefenceEndMessageSeconds);
    if (GameObject* player = MissionPlayerObject())
        player->SetInvulnerable(true);
    phase = DEFENCE_PHASE_HELD;
    phaseTime = 0.0f;
    GameObject* first = FirstGun();
    GameCamera* camera = DefenceModeCamera();
    if (!first)
        return;
    if (MissionRegion() == 1)
        CameraWatchObject(first, baseCentre + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
    else
    {
        if (camera)
            camera->SetFovTarget(kDefencePi / 4.0f);
        CameraWatchObject(first, first->GetPosition() + Vector3(15.0f, 20.0f, 5.0f), 10.0f);
    }
}

void GMS_DefendTheBase::LoseBase(GameObject* gun, bool fromStep)
{
    phase = DEFENCE_PHASE_LOST;
    fallenGun = gun;
    // The gun's transform from its position and rotation, which the sinking then carries on.
    if (gun)
        Quaternion::ToMatrix(gun->GetOrientation(), fallenTransform);
    else
        fallenTransform = Matrix();
    fallenTransform.SetTranslation(gun ? gun->GetPosition() : baseCentre);
    if (GameCamera* camera = DefenceModeCamera())
    {
        camera->RestoreView(false);
        camera->SetFovTarget(kDefencePi / 4.0f);
    }
    PlayRandomVoiceLine(DEFENCE_VOICE_LOST, nullptr, 1.0f, 0, 0.0f);
    CameraSpiralAroundPoint(GetCameraPathSpline(), baseCentre, 15.0f, 10.0f, 100.0f, 0.0f, 40.0f, 0.1f);
    if (fromStep)
    {
        const uint32_t high = GlobalRandom().NextU32();
        ShowMessage((high & 1u) ? DEFENCE_TEXT_LOST_A : DEFENCE_TEXT_LOST_B, kDefenceEndMessageSeconds);
    }
    phaseTime = 0.0f;
}

Vector3 GMS_DefendTheBase::ChooseWaveSpawnPoint()
{
    const Vector3 point = MissionRingPoint(baseCentre, kDefenceWaveDistance);
    if (std::hypot(point.x, point.z) < kDefenceMapCentreKeepOff)
        DebugLog("\nDEBUG!");
    return point;
}

void GMS_DefendTheBase::SpawnWave()
{
    markTimer = 10.0f;
    raidTime = 0.0f;
    const Vector3 at = ChooseWaveSpawnPoint();
    DebugLog("\nSPAWNING WAVE AT %.2f %.2f %.2f", at.x, at.y, at.z);
    const int kept = groupSize;
    groupSize = kDefenceWaveSize;
    SpawnTankGroup(at, DefenceNormalized2D(baseCentre - at), nullptr, false, "");
    groupSize = kept;
    ++wavesSpawned;
}

void GMS_DefendTheBase::SpawnRaid()
{
    raidTime = 0.0f;
    GameObject* first = FirstGun();
    if (!first)
        return;
    const Vector3 g = first->GetPosition();
    GeoTerrain* terrain = DefenceSceneTerrain();
    const float w = terrain ? terrain->GetBounds().half.x : 0.0f;
    Vector3 direction;
    if (w > 0.0f && std::fabs(g.x / w) > 0.75f)
    {
        const Vector3 in = DefenceNormalized2D(g * -1.0f);
        const float turn = DrawMissionUniform(-kDefencePi / 3.0f, kDefencePi / 3.0f);
        direction = Vector3(in.x * std::cos(turn) - in.z * std::sin(turn), 0.0f,
                            in.x * std::sin(turn) + in.z * std::cos(turn));
    }
    else
    {
        direction.SetRandomInBox(1.0f, 0.0f, 1.0f);
        direction = DefenceNormalized2D(direction);
    }
    const Vector3 at = g + direction * kDefenceRaidDistance;
    // A raid point next to the map's centre is a fault of the draw: no raid then.
    if (std::hypot(at.x, at.z) < kDefenceMapCentreKeepOff)
    {
        DebugLog("\nDEBUG!");
        ++raidsDropped;
        return;
    }
    GlobalRandom().NextU64(); // drawn and not used
    const int kept = groupSize;
    groupSize = 1;
    SpawnTankGroup(at, direction, first, false, "");
    groupSize = kept;
    ++raidsSpawned;
}

// --- losses ----------------------------------------------------------------------------------------------------

void GMS_DefendTheBase::OnObjectKilled(GameObject* object)
{
    if (phase != DEFENCE_PHASE_LOST && object && guns.Length() == 1 && guns[0] == object)
        LoseBase(object, false);
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

void GMS_DefendTheBase::OnObjectRemoved(GameObject* object)
{
    // The sinking goes on on the transform it has reached.
    if (object && object == fallenGun)
        fallenGun = nullptr;
    if (object == lastGun)
        lastGun = nullptr;
    const int i = guns.IndexOf(object);
    if (i >= 0)
        DefenceRemoveSwapped(guns, gunBars, i);
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

bool GMS_DefendTheBase::ShouldRespawn(GameObject* object)
{
    return object && (object == MissionPlayerObject() || teamZeroUnits.Contains(object));
}

bool GMS_DefendTheBase::ShouldRemove(GameObject* object)
{
    if (object == MissionPlayerObject())
        return false;
    const int i = guns.IndexOf(object);
    if (i < 0)
        return true;
    // The gun leaves the base now and the match on a later step, once no longer listed.
    DefenceRemoveSwapped(guns, gunBars, i);
    return false;
}

bool GMS_DefendTheBase::IsKeyUnit(GameObject* object)
{
    if (!object || !guns.Contains(object))
        return false;
    const uint32_t high = GlobalRandom().NextU32();
    const int every = std::max(1, static_cast<int>(6.0f - 5.0f * difficulty));
    return high % static_cast<uint32_t>(every) == 0u;
}

float GMS_DefendTheBase::GetProtectedLifeFraction(int /*index*/)
{
    GameObject* first = FirstGun();
    if (!first || !(first->GetMaxLife() > 0.0f))
        return 0.0f;
    return first->GetLife() / first->GetMaxLife();
}

void GMS_DefendTheBase::OnObjectEnabled(GameObject* object)
{
    if (!object || !teamZeroUnits.Contains(object))
        return;
    GameObject* first = FirstGun();
    SetupDefenderAI(object, first ? first : MissionPlayerObject());
    if (!(voiceCooldown > 0.0f))
    {
        ShowMessage(DEFENCE_TEXT_ALLY_BACK, kDefenceMessageSeconds);
        voiceCooldown = kDefenceAllyMessageCooldown;
    }
}

void GMS_DefendTheBase::OnHudRebuilt() { RecreateUnitLifeBars(gunBars, guns); }

void GMS_DefendTheBase::OnSkip()
{
    if (phase != DEFENCE_PHASE_DEFENCE)
    {
        phaseTime = kDefenceSkipWait;
        return;
    }
    GameCamera* camera = DefenceModeCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_DefendTheBase::RenderHud()
{
    if (phase != DEFENCE_PHASE_DEFENCE || guns.IsEmpty())
        return;
    DrawUnitLifeBarRow(gunBars, guns);
    CFont* font = GetFont(kDefenceNameFont);
    if (!font)
        return;
    const float s = SpriteScale;
    const float x0 = static_cast<float>(ScreenCenterX);
    const int left = std::max(0, static_cast<int>(countdown));
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", left / 60, left % 60);
    char16_t wide[16] = {};
    for (int i = 0; i < 15 && text[i]; ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    font->scaleX = 1.2f;
    font->scaleY = 1.2f;
    font->DrawString(wide, x0, 60.0f * s, kDefenceCentredAlignment);
    font->scaleX = 1.0f;
    font->scaleY = 1.0f;
}

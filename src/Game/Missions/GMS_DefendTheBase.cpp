#include "Game/Missions/GMS_DefendTheBase.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/ProceduralForest.h"
#include "SDK/Strings/WString.h"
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
constexpr float kPi = 3.14159265359f;
constexpr float kIntroSeconds = 6.0f;
constexpr float kEndSeconds = 10.0f;
constexpr float kSkipWait = 100.0f;          // seconds: any phase wait ends at the next step
constexpr float kCountdownMessageAt = 290.0f; // seconds left
constexpr float kWaveSeconds = 60.0f;
constexpr float kFirstRaidSeconds = 20.0f;
constexpr float kLaterRaidSeconds = 30.0f;
constexpr float kLateSeconds = 60.0f;   // below it, waves instead of raids and no new wave
constexpr float kBeatenSeconds = 30.0f; // below it, a base without attackers is held at once
constexpr int kLastWave = 4;
constexpr int kWaveSize = 5;
constexpr float kWaveDistance = 350.0f; // world units from the centre
constexpr float kWaveSnapReach = 50.0f; // world units a snapped wave point may move
constexpr float kWaveAngleStep = 0.62831855f; // 36 degrees
constexpr float kRaidDistance = 400.0f;  // world units from the first gun
constexpr float kMapCentreKeepOff = 500.0f; // world units: spawn points this near the map's centre are faults
constexpr float kStripLength = 300.0f;   // world units
constexpr float kClearingGrowth = 1.3f;
constexpr float kSpawnOffset = 10.0f;    // world units along x and z
constexpr float kSpawnScatter = 6.0f;    // world units
constexpr float kGunSink = 1.0f;         // world units a step
constexpr float kGunTurnX = -5.2359877f; // radians a second
constexpr float kGunTurnZ = -15.707964f; // radians a second
constexpr float kExplosionHeight = 75.0f;
constexpr float kExplosionAlong = 600.0f;
constexpr float kExplosionAcross = 70.0f;
constexpr float kGunTilt = 0.8f;         // of the slope
constexpr float kAllyMessageCooldown = 15.0f;
constexpr float kMessageSeconds = 6.0f;
constexpr float kEndMessageSeconds = 10.0f;
constexpr int kNameFont = 2;
constexpr int kCentredAlignment = 5;

Vector3 Normalized2D(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

float Distance2D(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

GeoTerrain* SceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

GameCamera* ModeCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

// The point at ground level: first onto the terrain (the point may stand far above or below it), then the
// ground ray from `up` above.
float GroundUnder(const Vector3& point, float up)
{
    Vector3 at = point;
    if (SceneTerrain())
        at.y = GetTerrainHeightClamped(point);
    return MissionGroundHeight(at, up);
}

void RemoveSwapped(Array<GameObject*>& list, Array<HudLifeBar*>& bars, int i)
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

GameObject* GMS_DefendTheBase::PlayerObject()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetPlayerObject() : nullptr;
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
    // 2. The candidates.
    GeoTerrain* terrain = SceneTerrain();
    const float w = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float d = terrain ? terrain->GetBounds().half.z : 0.0f;
    Vector3 candidates[DEFENCE_SITE_CANDIDATES];
    for (Vector3& candidate : candidates)
    {
        const float x = DrawMissionSigned() * w;
        const float z = DrawMissionSigned() * d;
        SnapToNavMesh(5.0f, Vector3(x, 0.0f, z), candidate);
    }
    // 3. The first candidate and angle whose square lies flat enough.
    baseCentre = Vector3();
    for (Vector3& corner : corners)
        corner = Vector3();
    for (int i = 0; i < DEFENCE_SITE_CANDIDATES && siteCandidate < 0; ++i)
    {
        const Vector3& c = candidates[i];
        const float h0 = MissionTerrainHeight(c.x, c.z);
        for (int k = 0; k < 18; ++k)
        {
            const float a = static_cast<float>(k) * (kPi / 9.0f);
            const Vector3 direction(std::cos(a), 0.0f, std::sin(a));
            const Vector3 q = c + direction * DEFENCE_SITE_HALF;
            const Vector3 p = c - direction * DEFENCE_SITE_HALF;
            const Vector3 s(-direction.z, 0.0f, direction.x);
            const Vector3 n = q + s * DEFENCE_SITE_HALF, m = q - s * DEFENCE_SITE_HALF;
            const Vector3 south = p + s * DEFENCE_SITE_HALF, v = p - s * DEFENCE_SITE_HALF;
            const Vector3 probes[] = {n, m, south, v, (c + n) * 0.5f, (c + m) * 0.5f, (c + v) * 0.5f};
            bool flat = true;
            for (const Vector3& probe : probes)
                if (std::fabs(MissionTerrainHeight(probe.x, probe.z) - h0) > DEFENCE_SITE_SLOPE)
                {
                    flat = false;
                    break;
                }
            if (!flat)
                continue;
            DebugLog("\nUSING POSITION %.2f %.2f %.2f", c.x, c.y, c.z);
            siteCandidate = i;
            siteAngle = k;
            baseCentre = c;
            corners[0] = n;
            corners[1] = m;
            corners[2] = south;
            corners[3] = v;
            break;
        }
    }
    // 4.-5. On the ground.
    baseCentre.y = GroundUnder(baseCentre, 2.0f);
    for (Vector3& corner : corners)
        corner.y = GroundUnder(corner, 2.0f);
    front = (corners[0] + corners[1]) * 0.5f;
    front.y = MissionTerrainHeight(front.x, front.z);
    // 6.
    ComputePlayerSpawn();
}

void GMS_DefendTheBase::ComputePlayerSpawn()
{
    Vector3 offset;
    offset.SetRandomInBox(kSpawnScatter, 0.0f, kSpawnScatter);
    Vector3 p = baseCentre + offset + Vector3(kSpawnOffset, 0.0f, kSpawnOffset);
    // Under the water line the point is mirrored through the centre.
    if (GeoTerrain* terrain = SceneTerrain(); terrain && terrain->GetHeight(p.x, p.z) < 0.0f)
        p = p - (p - baseCentre) * 2.0f;
    SnapToNavMesh(5.0f, p, playerSpawn);
    playerSpawn.y = GroundUnder(playerSpawn, 2.0f);
}

void GMS_DefendTheBase::ComputeStrip()
{
    // 7. The side of the base facing away from the map's centre.
    const Vector3 f = Normalized2D(front - baseCentre);
    const Vector3 side(-f.z, 0.0f, f.x);
    const Vector3 n = Normalized2D(baseCentre);
    outward = side.x * n.x + side.z * n.z > 0.0f ? side : side * -1.0f;
    // 8. The approach strip.
    for (int k = 0; k < 4; ++k)
        strip[k] = Vector2(corners[k].x + outward.x * kStripLength, corners[k].z + outward.z * kStripLength);
    for (int k = 0; k < 4; ++k)
    {
        const float along = k < 2 ? -15.0f : 30.0f;
        strip[k] = Vector2(strip[k].x + f.x * along, strip[k].y + f.z * along);
    }
}

void GMS_DefendTheBase::ClearingPolygon(Vector2 out[4]) const
{
    const int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3& corner = corners[order[k]];
        out[k] = Vector2(baseCentre.x + (corner.x - baseCentre.x) * kClearingGrowth,
                         baseCentre.z + (corner.z - baseCentre.z) * kClearingGrowth);
    }
}

bool GMS_DefendTheBase::InsideClearing(float x, float z) const
{
    Vector2 polygon[4];
    ClearingPolygon(polygon);
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[j];
        if ((a.y > z) != (b.y > z) && x < (b.x - a.x) * (z - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void GMS_DefendTheBase::ClearSite(EnvPropsLayer* props, MapEditor* registry, int* propsRemoved, int* wrecksCleared)
{
    int removed = 0, cleared = 0;
    if (props)
    {
        for (int i = props->instances.Length() - 1; i >= 0; --i)
        {
            EnvObjectDef* instance = props->instances[i];
            if (!instance || !InsideClearing(instance->position.x, instance->position.z))
                continue;
            props->instances.RemoveAt(i);
            delete instance;
            ++removed;
        }
        for (int i = 0; i < props->instances.Length(); ++i)
            props->instances[i]->listIndex = i;
        props->RecountInstances();
    }
    if (registry)
        for (ObjectDef* def : registry->GetObjectDefs())
        {
            if (!def || !def->IsA(DeathTankDef::s_typeId))
                continue;
            const Vector3 at = def->GetPosition();
            if (InsideClearing(at.x, at.z) && def->spawnAtStart)
            {
                def->spawnAtStart = false;
                ++cleared;
            }
        }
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
int ClearForestParallelogram(ProceduralForest& forest, const Vector2& origin, const Vector2& e1, const Vector2& e2)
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
    int visited = ClearForestParallelogram(*forest, c0, Vector2(corners[1].x - c0.x, corners[1].z - c0.y),
                                           Vector2(corners[2].x - c0.x, corners[2].z - c0.y));
    visited += ClearForestParallelogram(*forest, strip[0], Vector2(strip[1].x - strip[0].x, strip[1].y - strip[0].y),
                                        Vector2(strip[3].x - strip[0].x, strip[3].y - strip[0].y));
    return visited;
}

void GMS_DefendTheBase::OnLoadStep8() { ClearTrees(); }

void GMS_DefendTheBase::StoreLayout(MapInfoCfgParams* params)
{
    if (!params)
        return;
    params->start = baseCentre;
    params->end = playerSpawn;
    params->randSeed = seed;
    params->vectors.Clear();
    Vector3 entries[DEFENCE_LAYOUT_VECTORS];
    for (int k = 0; k < 4; ++k)
    {
        entries[k] = corners[k];
        entries[4 + k] = Vector3(strip[k].x, strip[k].y, 0.0f);
    }
    entries[8] = front;
    entries[9] = outward;
    for (const Vector3& entry : entries)
    {
        auto* v = new SerializableVector3();
        v->value = entry;
        params->vectors.PushItem(v);
    }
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
    GameModeScripted* mode = GetScriptedMode();
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    if (!mode)
        return;
    // A drill without a set (0) still gives its guns the first set's level and life, not none.
    const int set = std::max(mode->GetDrillSet(), 1);
    GeoTerrain* terrain = SceneTerrain();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            const int number = 2 * i + j;
            char name[16];
            std::snprintf(name, sizeof(name), "HVT %d", number);
            auto* def = new ArtileryDef();
            def->Clear();
            def->weaponLevel = set;
            def->SetModel(LoadModel(DEFENCE_GUN_MODEL, true));
            def->actorId = -1;
            def->SetTeam(0);
            Vector3 at = corners[0] + (corners[1] - corners[0]) * (0.2f + 0.4f * static_cast<float>(i)) +
                         (corners[2] - corners[0]) * (0.2f + 0.4f * static_cast<float>(j));
            at.y = GroundUnder(at, 5.0f) - 0.3f;
            // Tilted to 80 % of the slope under it.
            Vector3 normal(0.0f, 1.0f, 0.0f);
            if (terrain && std::fabs(GetTerrainHeightClamped(at) - (at.y + 0.3f)) < 0.5f)
                terrain->GetHeightAndNormal(at.x, at.z, &normal);
            def->SetPosition(at);
            def->SetRotation(Vector3(normal.z * kGunTilt * kPi * 0.5f, 0.0f, -normal.x * kGunTilt * kPi * 0.5f));
            def->showOnHud = true;
            def->showOnMap = true;
            def->SetName(name);
            def->UpdateTransform();
            // The map's registry keeps the definition; without a map there is nothing to stand the guns on.
            if (!registry)
            {
                delete def;
                continue;
            }
            registry->AddDef(def);
            GameObject* gun = mode->CreateObject(def, nullptr);
            if (!gun)
                continue;
            gun->SetMaxLife(gun->GetMaxLife() * 35.0f * (12.0f * (1.0f - difficulty) + 12.0f) * static_cast<float>(set));
            gun->SetLife(gun->GetMaxLife());
            gun->SetInvulnerable(false);
            char16_t* wide = CharToWideDup(name);
            gun->SetName(wide);
            delete[] wide;
            lastGun = gun;
            AnnounceToHud(gun);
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
        at.y = GroundUnder(at, 2.0f);
        GameObject* tank = SpawnMissionTank(at, Normalized2D(baseCentre - at), 1, nullptr, 0, "");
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
                angle += kPi;
            // Fifteen seconds at move speed 10, 12 units above the gun; a spiral of 40 units widening by a
            // tenth per radian, as the other missions' intros.
            CameraSpiralAroundPoint(GetCameraPathSpline(), first->GetPosition(), 15.0f, 10.0f, 12.0f, angle, 40.0f,
                                    0.1f);
            DebugLog("\nangle = %.2f", angle);
        }
    }
    ShowMessage(DEFENCE_TEXT_INTRO, kMessageSeconds);
}

void GMS_DefendTheBase::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& /*rotation*/)
{
    Vector3 offset;
    offset.SetRandomInBox(kSpawnScatter, 0.0f, kSpawnScatter);
    SnapToNavMesh(5.0f, baseCentre + offset + Vector3(kSpawnOffset, 0.0f, kSpawnOffset), position);
    position.y = GroundUnder(position, 3.0f);
}

Vector3 GMS_DefendTheBase::GetPlayerStartRotation()
{
    const Vector3 n = Normalized2D(baseCentre);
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
        if (phaseTime > kIntroSeconds)
        {
            phase = DEFENCE_PHASE_DEFENCE;
            phaseTime = 0.0f;
            if (GameCamera* camera = ModeCamera())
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
                const float u = DrawMissionUniform(-kExplosionAlong, kExplosionAlong);
                const float v = DrawMissionUniform(-kExplosionAcross, kExplosionAcross);
                const Vector3 at = baseCentre + Vector3(0.0f, kExplosionHeight, 0.0f) + along * u + across * v;
                if (EffectsCollection* effects = GetEffectsCollection())
                    effects->SpawnExplosion(at, Vector3(0.0f, 1.0f, 0.0f), 10.0f, 0);
            }
        // The fallen gun sinks and keels over; its kept transform goes on once the mode has removed it.
        Vector3 position = fallenTransform.GetTranslation();
        position.y -= kGunSink;
        Matrix turned = Matrix::Multiply(Matrix::MakeRotationZ(kGunTurnZ * FrameTime),
                                         Matrix::MakeRotationX(kGunTurnX * FrameTime));
        Matrix rotation = fallenTransform;
        rotation.SetTranslation(Vector3());
        fallenTransform = Matrix::Multiply(turned, rotation);
        fallenTransform.SetTranslation(position);
        if (fallenGun)
            fallenGun->SetTransform(fallenTransform);
        if (phaseTime > kEndSeconds)
        {
            result = MISSION_RESULT_FAILED;
            finished = true;
        }
        break;
    }
    case DEFENCE_PHASE_HELD:
        if (phaseTime > kEndSeconds)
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
    if (before >= kCountdownMessageAt && countdown < kCountdownMessageAt)
        ShowMessage(DEFENCE_TEXT_COUNTDOWN, kMessageSeconds);
    if (countdown > 0.0f && waveCount <= kLastWave)
    {
        waveTime -= FrameTime;
        if (waveTime < 0.0f)
        {
            ++waveCount;
            waveTime = kWaveSeconds;
            if (waveCount > kLastWave || countdown < kLateSeconds)
                return;
            SpawnWave();
        }
        raidTime += FrameTime;
        const float limit = waveCount == 0 ? kFirstRaidSeconds : kLaterRaidSeconds;
        if (raidTime > limit && spawnedUnits.Length() < 2)
        {
            if (waveCount == 0 || countdown < kLateSeconds)
            {
                SpawnWave();
                ++waveCount;
                waveTime = kWaveSeconds;
            }
            else
                SpawnRaid();
        }
    }
    else if (countdown <= 0.0f || (countdown < kBeatenSeconds && spawnedUnits.IsEmpty()))
        HoldBase();
    for (HudLifeBar* bar : gunBars)
        if (bar)
            bar->Update();
}

void GMS_DefendTheBase::HoldBase()
{
    PlayRandomVoiceLine(DEFENCE_VOICE_HELD, nullptr, 1.0f, 0, 0.0f);
    if (countdown > 0.0f)
        ShowMessage(DEFENCE_TEXT_BEATEN, kEndMessageSeconds);
    if (GameObject* player = PlayerObject())
        player->SetInvulnerable(true);
    phase = DEFENCE_PHASE_HELD;
    phaseTime = 0.0f;
    GameObject* first = FirstGun();
    GameCamera* camera = ModeCamera();
    if (!first)
        return;
    if (MissionRegion() == 1)
        CameraWatchObject(first, baseCentre + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
    else
    {
        if (camera)
            camera->SetFovTarget(kPi / 4.0f);
        CameraWatchObject(first, first->GetPosition() + Vector3(15.0f, 20.0f, 5.0f), 10.0f);
    }
}

void GMS_DefendTheBase::LoseBase(GameObject* gun, bool fromStep)
{
    phase = DEFENCE_PHASE_LOST;
    fallenGun = gun;
    if (gun)
        fallenTransform = gun->GetTransform();
    else
        fallenTransform.SetTranslation(baseCentre);
    if (GameCamera* camera = ModeCamera())
    {
        camera->RestoreView(false);
        camera->SetFovTarget(kPi / 4.0f);
    }
    PlayRandomVoiceLine(DEFENCE_VOICE_LOST, nullptr, 1.0f, 0, 0.0f);
    CameraSpiralAroundPoint(GetCameraPathSpline(), baseCentre, 15.0f, 10.0f, 100.0f, 0.0f, 40.0f, 0.1f);
    if (fromStep)
    {
        const uint32_t high = GlobalRandom().NextU32();
        ShowMessage((high & 1u) ? DEFENCE_TEXT_LOST_A : DEFENCE_TEXT_LOST_B, kEndMessageSeconds);
    }
    phaseTime = 0.0f;
}

Vector3 GMS_DefendTheBase::ChooseWaveSpawnPoint()
{
    const float a0 = DrawMissionSigned() * kPi;
    Vector3 candidate, snapped;
    for (int i = 0; i < 10; ++i)
    {
        const float a = a0 + static_cast<float>(i) * kWaveAngleStep;
        candidate = baseCentre + Vector3(std::cos(a), 0.0f, std::sin(a)) * kWaveDistance;
        SnapToNavMesh(5.0f, candidate, snapped);
        if (Distance2D(candidate, snapped) < kWaveSnapReach)
            return snapped;
    }
    const Vector3 offset = Normalized2D(snapped - candidate);
    Vector3 point;
    SnapToNavMesh(5.0f, baseCentre + offset * kWaveDistance, point);
    if (std::hypot(point.x, point.z) < kMapCentreKeepOff)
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
    groupSize = kWaveSize;
    SpawnTankGroup(at, Normalized2D(baseCentre - at), nullptr, false, "");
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
    GeoTerrain* terrain = SceneTerrain();
    const float w = terrain ? terrain->GetBounds().half.x : 0.0f;
    Vector3 direction;
    if (w > 0.0f && std::fabs(g.x / w) > 0.75f)
    {
        const Vector3 in = Normalized2D(g * -1.0f);
        const float turn = DrawMissionUniform(-kPi / 3.0f, kPi / 3.0f);
        direction = Vector3(in.x * std::cos(turn) - in.z * std::sin(turn), 0.0f,
                            in.x * std::sin(turn) + in.z * std::cos(turn));
    }
    else
    {
        direction.SetRandomInBox(1.0f, 0.0f, 1.0f);
        direction = Normalized2D(direction);
    }
    const Vector3 at = g + direction * kRaidDistance;
    // A raid point next to the map's centre is a fault of the draw: no raid then.
    if (std::hypot(at.x, at.z) < kMapCentreKeepOff)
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
    if (object && object == fallenGun)
    {
        fallenTransform = object->GetTransform();
        fallenGun = nullptr;
    }
    if (object == lastGun)
        lastGun = nullptr;
    const int i = guns.IndexOf(object);
    if (i >= 0)
        RemoveSwapped(guns, gunBars, i);
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

bool GMS_DefendTheBase::ShouldRespawn(GameObject* object)
{
    return object && (object == PlayerObject() || teamZeroUnits.Contains(object));
}

bool GMS_DefendTheBase::ShouldRemove(GameObject* object)
{
    if (object == PlayerObject())
        return false;
    const int i = guns.IndexOf(object);
    if (i < 0)
        return true;
    // The gun leaves the base now and the match on a later step, once no longer listed.
    RemoveSwapped(guns, gunBars, i);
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
    SetupDefenderAI(object, first ? first : PlayerObject());
    if (!(voiceCooldown > 0.0f))
    {
        ShowMessage(DEFENCE_TEXT_ALLY_BACK, kMessageSeconds);
        voiceCooldown = kAllyMessageCooldown;
    }
}

void GMS_DefendTheBase::OnHudRebuilt()
{
    for (int i = 0; i < gunBars.Length() && i < guns.Length(); ++i)
    {
        HudLifeBar* old = gunBars[i];
        HudLifeBar* bar = CreateUnitLifeBar(guns[i]);
        if (old)
        {
            bar->SetValue(old->value);
            delete old;
        }
        gunBars[i] = bar;
    }
}

void GMS_DefendTheBase::OnSkip()
{
    if (phase != DEFENCE_PHASE_DEFENCE)
    {
        phaseTime = kSkipWait;
        return;
    }
    GameCamera* camera = ModeCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_DefendTheBase::RenderHud()
{
    if (phase != DEFENCE_PHASE_DEFENCE || guns.IsEmpty())
        return;
    const float s = SpriteScale;
    const float x0 = static_cast<float>(ScreenCenterX);
    const int n = guns.Length();
    const float w = 95.0f * s, gap = 50.0f * s, y = 120.0f * s;
    const float first = x0 - (static_cast<float>(n - 1) * gap + static_cast<float>(n) * w) * 0.5f;
    CFont* font = GetFont(kNameFont);
    for (int i = 0; i < n; ++i)
    {
        const float x = first + static_cast<float>(i) * (w + gap);
        if (i < gunBars.Length() && gunBars[i])
        {
            HudLifeBar* bar = gunBars[i];
            bar->rectW = static_cast<int32_t>(w);
            bar->rectH = static_cast<int32_t>(10.0f * s);
            bar->absX = x;
            bar->absY = y;
            bar->Draw();
        }
        if (font)
        {
            font->scaleX = 0.75f;
            font->scaleY = 0.75f;
            font->DrawString(guns[i]->GetName(), x + w * 0.5f, y - 10.0f * s, kCentredAlignment);
        }
    }
    if (!font)
        return;
    const int left = std::max(0, static_cast<int>(countdown));
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", left / 60, left % 60);
    char16_t wide[16] = {};
    for (int i = 0; i < 15 && text[i]; ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    font->scaleX = 1.2f;
    font->scaleY = 1.2f;
    font->DrawString(wide, x0, 60.0f * s, kCentredAlignment);
    font->scaleX = 1.0f;
    font->scaleY = 1.0f;
}

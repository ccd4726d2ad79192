/*
 * Runs the fight as a small state machine fed by two lists of tanks. Prepare has to come first,
 * because the centre and wave points it sets decide the ambush list, the player's place and the
 * later spawns; AfterSpawn then starts the opening camera and creates the allies. Update takes an
 * empty spawnedUnits as its signal to time the next wave or, past the last wave point, to declare
 * the win. OnObjectKilled supplies that signal by removing dead units, and switches to the lost
 * state when the player dies. Leaving the fight zeroes m_phaseTime, which then times the closing
 * wait before result and finished are set.
 */
#include "Game/Missions/GMS_TeamFight.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
constexpr float kFightPi = 3.14159265359f;
constexpr float kFightSkipWait = 100.0f;     // seconds: a closing wait ends at the next step
constexpr float kFightSpawnBeyond = 600.0f;  // world units from the wave point toward and past the centre
constexpr float kFightAllyRing = 6.0f;       // world units of spread round the allies' return point
constexpr float kFightAllyOffset = 10.0f;    // world units: the return point lies at centre + (10, 0, 10)

// Drops the height and normalises the rest: (3, 5, 4) becomes (0.6, 0, 0.8). Two points straight
// above each other have no horizontal direction and give the zero vector instead of a division by
// zero.
Vector3 FightHorizontal(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

float FightGround(const Vector3& point) { return MissionGroundUnder(point, 2.0f); }

GameCamera* FightCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}
} // namespace

int GMS_TeamFight::GetObjectState(GameObject* object) { return object ? object->GetState() : 0; }

bool GMS_TeamFight::ShouldRemove(GameObject* object) { return object != MissionPlayerObject(); }

void GMS_TeamFight::Prepare()
{
    m_state = FIGHT_STATE_FIGHTING;
    m_phaseTime = 0.0f;
    GameModeScripted* mode = GetScriptedMode();
    // Both teams get their AI here, before any tank of the fight is spawned; without a scripted
    // mode or a team record the step is passed over.
    if (GameTeamList* teams = mode ? mode->GetTeamList() : nullptr)
        for (int team = 0; team < 2; ++team)
            if (GameTeam* record = teams->GetTeam(team))
                record->SetTeamAI(new TeamAI_TDM(record, mode));
    // The layout comes first: the ambush list takes its length from the wave points, and the
    // player is placed at the centre.
    GenerateLayout();
    BuildAmbushTypes();
    PlacePlayer();
    AddObjective(FIGHT_TEXT_OBJECTIVE);
}

void GMS_TeamFight::GenerateLayout()
{
    m_wavePoints.Clear();
    // The player's start faces wave point 1: a record with fewer points is no layout the fight can play.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= 2;
    if (mapInfo && !stored)
        DebugLog("\nThe stored team fight layout is short of points: the layout is generated");
    if (stored)
    {
        // The mission's own seed keeps its first value, and that is what it stores again.
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(mapInfo->randSeed)));
        m_centre = mapInfo->start;
        for (int i = 0; i < mapInfo->vectors.Length() && m_wavePoints.Length() < FIGHT_STORED_WAVES; ++i)
            if (const SerializableVector3* v = mapInfo->vectors.At(i))
                m_wavePoints.Add(v->value);
        return;
    }
    // Gives a seed from 2 to 101. Restarting the generator from it makes the centre, the ring's
    // rotation and the ambush shuffle below repeat for the same number.
    const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
    DebugLog("\nUSING SEED %d", drawn);
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(drawn)));
    seed = drawn;
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    const float hx = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float hz = terrain ? terrain->GetBounds().half.z : 0.0f;
    // Named locals fix the order of the draws; as arguments of one call they could be evaluated in
    // either order, and a seed would no longer give one layout.
    const float s1 = DrawMissionSigned();
    const float s2 = DrawMissionSigned();
    // Before snapping, the centre stays within three quarters of the terrain's half extents: a
    // half extent of 1000 allows about -750 to 750. Without a terrain the search starts at the
    // origin.
    SnapToNavMesh(5.0f, Vector3(0.75f * hx * s1, 0.0f, 0.75f * hz * s2), m_centre);
    const float phi = DrawMissionSigned() * kFightPi;
    for (int i = 0; i < FIGHT_WAVE_POINTS; ++i)
    {
        // The points lie 60 degrees apart, all turned by phi. With phi 0, point 1 is at 60
        // degrees, about (100, 173) from the centre before it is snapped.
        const float angle = static_cast<float>(i) * 2.0f * kFightPi / FIGHT_WAVE_POINTS + phi;
        Vector3 point;
        SnapToNavMesh(5.0f,
                      Vector3(m_centre.x + FIGHT_WAVE_RADIUS * std::cos(angle), m_centre.y,
                              m_centre.z + FIGHT_WAVE_RADIUS * std::sin(angle)),
                      point);
        m_wavePoints.Add(point);
    }
}

void GMS_TeamFight::BuildAmbushTypes() { FillAmbushTypes(m_ambushTypes, m_wavePoints.Length()); }

void GMS_TeamFight::PlacePlayer()
{
    Vector3 p;
    // The snap comes first because FindFreeSpawnPoint casts its ground ray from the height of the
    // point it is given.
    SnapToNavMesh(5.0f, m_centre, p);
    FindFreeSpawnPoint(p);
    m_playerSpawnPos = p;
}

Vector3 GMS_TeamFight::GetPlayerStartRotation()
{
    if (m_wavePoints.Length() < 2)
        return Vector3();
    // Yaw 0 looks along -z, hence the negated parts: a wave point straight along +x gives -pi/2.
    const Vector3 n = FightHorizontal(m_wavePoints[1] - m_centre);
    return Vector3(0.0f, std::atan2(-n.x, -n.z), 0.0f);
}

void GMS_TeamFight::AfterSpawn()
{
    GameObject* player = MissionPlayerObject();
    if (player)
    {
        // The region picks the opening shot: a view from 60 above the centre, or a spiral round
        // the player that is given the slope's heading. Without a player no shot starts, but the
        // message and the allies still follow.
        if (MissionRegion() == 1)
            CameraWatchObject(player, m_centre + Vector3(0.0f, 60.0f, 0.0f), 20.0f);
        else
        {
            const float heading = MissionSlopeHeading(m_playerSpawnPos);
            DebugLog("\nangle = %.2f", heading);
            CameraSpiralAroundPoint(GetCameraPathSpline(), player->GetPosition(), 7.0f, 2.0f, 10.0f, heading, 30.0f,
                                    0.4f);
        }
    }
    ShowMessage(FIGHT_TEXT_INTRO, 10.0f);
    SpawnAllies();
}

void GMS_TeamFight::SpawnAllies()
{
    GameObject* player = MissionPlayerObject();
    for (int i = 0; i < 2; ++i)
    {
        Vector3 p = m_playerSpawnPos;
        // The shift differs per ally: the first lands -20 to 40 from the player's spawn point on
        // each axis, the second -10 to 50.
        p.x += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.z += 10.0f * static_cast<float>(i) + 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.y = FightGround(p);
        GameObject* tank = SpawnMissionTank(p, FightHorizontal(m_playerSpawnPos - p), 1, nullptr, 0, "");
        if (!tank)
            continue;
        SetupDefenderAI(tank, player);
        m_allies.Add(tank);
    }
}

void GMS_TeamFight::OnGameReady(GameObject* player)
{
    // Repeats the orders given at spawning, this time with the player passed in, since SpawnAllies
    // may have run while there was no player object to defend.
    for (GameObject* ally : m_allies)
        SetupDefenderAI(ally, player);
}

void GMS_TeamFight::OnObjectEnabled(GameObject* object)
{
    // An ally that is enabled again needs its defend orders anew. Repeating them does not list it
    // twice, as SetupDefenderAI checks its team lists.
    if (object && m_allies.Contains(object))
        SetupDefenderAI(object, MissionPlayerObject());
}

void GMS_TeamFight::Update()
{
    m_phaseTime += FrameTime;
    if (m_state != FIGHT_STATE_FIGHTING)
    {
        if (m_phaseTime > FIGHT_CLOSING)
        {
            result = m_state == FIGHT_STATE_LOST ? MISSION_RESULT_FAILED : MISSION_RESULT_WON;
            finished = true;
        }
        return;
    }
    // The wave timer stands still while an enemy is left, so the gap counts from the death of the
    // last one. The first wave waits the same gap.
    if (!spawnedUnits.IsEmpty())
        return;
    if (m_wavesSpawned >= m_wavePoints.Length())
    {
        if (GameObject* player = MissionPlayerObject())
            player->SetInvulnerable(true);
        m_state = FIGHT_STATE_WON;
        m_phaseTime = 0.0f;
        ShowMessage(FIGHT_TEXT_WON, 7.0f);
        return;
    }
    m_waveTimer += FrameTime;
    if (m_waveTimer > FIGHT_WAVE_GAP)
    {
        // SpawnWave uses m_wavesSpawned as the index of its wave point and resets the timer
        // itself, so the count may go up only afterwards.
        SpawnWave();
        ++m_wavesSpawned;
    }
}

void GMS_TeamFight::SpawnWave()
{
    // SpawnTankGroup takes its number of tanks from groupSize. Update calls this with no enemies
    // left, which makes it the full six.
    groupSize = FIGHT_WAVE_SIZE - spawnedUnits.Length();
    if (groupSize <= 0 || m_wavesSpawned >= m_wavePoints.Length())
        return;
    m_waveTimer = 0.0f;
    const Vector3 q = m_wavePoints[m_wavesSpawned];
    const Vector3 d = FightHorizontal(m_centre - q);
    // The distance is measured from the wave point, not the centre: a point 200 from the centre
    // puts the group 400 beyond it on the other side.
    SpawnTankGroup(q + d * kFightSpawnBeyond, d, nullptr, true, "");
}

void GMS_TeamFight::OnObjectKilled(GameObject* object)
{
    GameObject* player = MissionPlayerObject();
    // Testing for the lost state keeps a second report of the same death from restarting the
    // closing wait and the camera.
    if (object && object == player && m_state != FIGHT_STATE_LOST)
    {
        m_state = FIGHT_STATE_LOST;
        m_phaseTime = 0.0f;
        CameraSpiralAroundPoint(GetCameraPathSpline(), player->GetPosition(), 15.0f, 10.0f, 100.0f, 0.0f, 40.0f, 0.4f);
        ShowMessage(FIGHT_TEXT_LOST, 10.0f);
    }
    // Update waits for spawnedUnits to run empty, so a dead unit left in it would hold up the next
    // wave for good. Allies stay in m_allies, because ShouldRespawn looks them up there.
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
}

void GMS_TeamFight::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& /*rotation*/)
{
    const float s1 = DrawMissionSigned();
    const float s2 = DrawMissionSigned();
    const float s3 = DrawMissionSigned();
    // Each of x and z ends up about 4 to 16 from the centre, so an ally does not return on the
    // centre itself before snapping. The middle draw is multiplied by 0: it leaves the height
    // alone but still advances the generator.
    const Vector3 candidate(m_centre.x + s1 * kFightAllyRing + kFightAllyOffset, m_centre.y + s2 * 0.0f,
                            m_centre.z + s3 * kFightAllyRing + kFightAllyOffset);
    SnapToNavMesh(5.0f, candidate, position);
    position.y = FightGround(position);
}

void GMS_TeamFight::OnSkip()
{
    // During the closing wait a skip pushes the clock past FIGHT_CLOSING and the next Update
    // finishes with the result already decided. During the fight it just ends a running camera
    // shot.
    if (m_state != FIGHT_STATE_FIGHTING)
    {
        m_phaseTime = kFightSkipWait;
        return;
    }
    GameCamera* camera = FightCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

void GMS_TeamFight::StoreLayout(MapInfoCfgParams* params)
{
    if (!params)
        return;
    params->start = m_centre;
    params->end = Vector3();
    params->randSeed = seed;
    // Emptied first, so that storing into a record that already holds points replaces them instead
    // of appending.
    params->vectors.Clear();
    for (const Vector3& point : m_wavePoints)
    {
        auto* v = new SerializableVector3();
        v->value = point;
        params->vectors.PushItem(v);
    }
}

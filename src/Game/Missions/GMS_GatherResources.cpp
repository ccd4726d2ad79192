/*
 * Lays out a field of resources between two homes, spawns the tanks that collect them and steps
 * the mission through timed phases. Prepare fills the homes, the field and the player's start,
 * which AfterSpawn then reads to place carriers, wingmen and home buildings, so the two must run
 * in that order. Update drives the phases and hands the gathering phase to UpdateGathering. A
 * carried resource is tied to its tank by two links, the resource's carrier and the record's
 * carried pointer, which have to be set and cleared together. Entry 0 of the carrier list stands
 * for the player and is looked up afresh on use, so code that walks the list treats it apart.
 */
#include "Game/Missions/GMS_GatherResources.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Strings/WString.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>

// PlaceHomes picks an entry with the two low bits of a random number, so the table has to keep
// four entries as long as that mask stays 3.
const char* const GATHER_HOME_MODELS[4] = {
    "data/models/doomland/models/doomland_buildings/oh_dl_ind-build_15.POD",
    "data/models/doomland/models/doomland_buildings/oh_dl_ind-build_11.POD",
    "data/models/doomland/models/doomland_buildings/oh_dl_ind-build_03.POD",
    "data/models/doomland/models/doomland_buildings/oh_dl_ind-build_02.POD",
};

namespace
{
constexpr float kGatherPi = 3.14159265359f;
constexpr float kGatherPhaseSeconds = 10.0f;
// Has to stay above kGatherPhaseSeconds, because the waits end on phaseTime > 10.
constexpr float kGatherSkipWait = 100.0f;  // seconds: a phase wait ends at the next step
// The errors compared with it are differences of squared distances, so 1e8 corresponds to about
// 10000 units.
constexpr float kGatherBest = 1e8f;        // the homes' search starts from this error
constexpr float kGatherFieldAcross = 300.0f; // world units each side of the axis
constexpr float kGatherFieldAlong = 100.0f;  // world units each way along it
constexpr float kGatherPlayerSide = 40.0f;   // world units beside home 0
constexpr int kGatherFont = 2;
constexpr int kGatherCentred = 5;

// Drops the height and scales the rest to length one: (3, 7, 4) has a ground length of 5 and gives
// (0.6, 0, 0.8). A purely vertical or zero vector yields a default Vector3 instead of a division
// by zero.
Vector3 GatherHorizontal(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}

// Saves the square root in distance tests, so the radius on the other side of a comparison has to
// be squared too.
float GatherSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Null without a scene. GenerateLayout then works with bounds of zero and PlacePlayerStart skips
// its height test.
GeoTerrain* GatherTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

GameCamera* GatherCamera()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetCamera() : nullptr;
}

// Pitch and yaw of the rotation that turns the forward axis toward the direction, each in (-pi, pi].
Vector3 GatherDefinitionAngles(const Vector3& direction)
{
    Quaternion q;
    q.SetDirection(GatherHorizontal(direction));
    // Whole turns are removed until the angle is in range: 3.5 becomes 3.5 - 6.2832 = -2.7832. The
    // lower test includes its bound, so -pi itself becomes pi and each heading has one value.
    auto wrap = [](float a) {
        while (a > kGatherPi)
            a -= 2.0f * kGatherPi;
        while (a <= -kGatherPi)
            a += 2.0f * kGatherPi;
        return a;
    };
    return Vector3(wrap(q.GetPitch()), wrap(q.GetYaw()), 0.0f);
}
} // namespace

// --- the resources ---------------------------------------------------------------------------------------------

GMS_GatherResources::ResourceObject::ResourceObject(const Vector3& at) : position(at)
{
    RebuildTransform();
    // A model that fails to load leaves the pointer null. The resource can still be collected, and
    // Render passes over it.
    if (Model* mine = LoadModel(GATHER_MINE_MODEL, true))
    {
        model = new GameObjectModel();
        model->Load(mine);
    }
}

GMS_GatherResources::ResourceObject::~ResourceObject()
{
    // The beam has this object as its emitter, so it is stopped before the object goes.
    StopBeam();
    delete model;
}

void GMS_GatherResources::ResourceObject::OnPSystemDeath(PSystem* system)
{
    // StopBeam has already let go of its system, so the notice of an older beam's death must not
    // clear a newer pointer.
    if (system == beam)
        beam = nullptr;
}

void GMS_GatherResources::ResourceObject::GetParentTransform(Matrix& out, PSystem* /*key*/)
{
    out = carrier ? carrier->GetTransform() : transform;
}

// Has to follow any write to position or rotation, since the beam reads the matrix and not those
// fields. The translation goes in second because ToMatrix replaces the whole matrix.
void GMS_GatherResources::ResourceObject::RebuildTransform()
{
    transform = Quaternion::ToMatrix(rotation);
    transform.SetTranslation(position);
}

void GMS_GatherResources::ResourceObject::StartBeam()
{
    PConfig* config = PCfgMgr::GetConfig(GATHER_BEAM_EFFECT);
    // A second call while a beam exists changes nothing, so a resource has one beam at a time.
    // Without the configuration the resource simply has no marker.
    if (!config || beam)
        return;
    beam = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    beam->SetPosition(position.x, position.y, position.z);
    beam->SetTimeScale(30.0f);
    beam->Advance(10.0f);
    beam->SetEmitter(this, Vector3(), Vector3(0.0f, 1.0f, 0.0f), false);
    // From here the effect manager owns the system. The member only refers to it, until StopBeam
    // or OnPSystemDeath clears it.
    AddEffect(beam);
}

// Can be called repeatedly: a delivery stops the beam and the destructor that follows finds the
// pointer already null.
void GMS_GatherResources::ResourceObject::StopBeam()
{
    if (!beam)
        return;
    beam->Stop();
    beam = nullptr;
}

// The returned pointer stays owned by the list. The point is not entered in resourcePoints, which
// GenerateLayout does separately.
GMS_GatherResources::ResourceObject* GMS_GatherResources::AddResource(const Vector3& at)
{
    auto* resource = new ResourceObject(at);
    resource->StartBeam();
    resources.Add(resource);
    return resource;
}

GMS_GatherResources::~GMS_GatherResources()
{
    // The mission owns what is left of the field and its records.
    for (ResourceObject* resource : resources)
        delete resource;
    resources.Clear();
    // The carried pointers may still refer to resources deleted just above. Deleting a record does
    // not follow them.
    for (TCarrierUnitInfo* record : carriers)
        delete record;
    carriers.Clear();
}

int GMS_GatherResources::GetObjectState(GameObject* object) { return object ? object->GetState() : 0; }

bool GMS_GatherResources::ShouldRemove(GameObject* object) { return object != MissionPlayerObject(); }

// --- the layout ------------------------------------------------------------------------------------------------

void GMS_GatherResources::Prepare()
{
    phase = GATHER_PHASE_INTRO;
    phaseTime = 0.0f;
    gatheringTime = 0.0f;
    // Comes before PlacePlayerStart, which measures from homes[0]. It also seeds the global
    // generator that PlaceHomes draws from later.
    GenerateLayout();
    PlacePlayerStart();
}

// Both branches fill the homes, the field's centre, the points and the resources. The points are
// kept apart from the resources because those move and vanish during play, while StoreLayout needs
// the places they began at.
void GMS_GatherResources::GenerateLayout()
{
    for (ResourceObject* resource : resources)
        delete resource;
    resources.Clear();
    resourcePoints.Clear();
    // A record without a resource point leaves nothing to gather: the field is generated instead.
    const bool stored = mapInfo && mapInfo->vectors.Length() >= 1;
    if (mapInfo && !stored)
        DebugLog("\nThe stored gathering layout has no resource points: the layout is generated");
    if (stored)
    {
        // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes
        // 4294967295 and not the largest 64-bit value.
        GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(mapInfo->randSeed)));
        homes[0] = mapInfo->start;
        homes[1] = mapInfo->end;
        fieldCentre = (homes[0] + homes[1]) * 0.5f;
        // The stored points get their resources again: without them there would be nothing to gather.
        for (int i = 0; i < mapInfo->vectors.Length(); ++i)
            if (const SerializableVector3* v = mapInfo->vectors.At(i))
            {
                resourcePoints.Add(v->value);
                AddResource(v->value);
            }
        return;
    }
    // The seed lies between 2 and 101: a draw of 250 gives 50 + 2 = 52. Seeding the generator
    // again with this small number lets the logged and stored value stand for the sequence that
    // follows.
    const int drawn = static_cast<int>(GlobalRandom().NextU32() % 100u) + 2;
    DebugLog("\nUSING SEED %d", drawn);
    GlobalRandom().Seed(static_cast<uint64_t>(static_cast<uint32_t>(drawn)));
    seed = drawn;
    GeoTerrain* terrain = GatherTerrain();
    const float hx = terrain ? terrain->GetBounds().half.x : 0.0f;
    const float hz = terrain ? terrain->GetBounds().half.z : 0.0f;
    const float ux = DrawMissionSigned();
    const float uz = DrawMissionSigned();
    Vector3 q;
    // The factor 0.5 keeps the middle away from the map's edge, leaving room for homes 400 units
    // out. With hx = 1000 and ux = 1 the candidate lies at x = 500.
    SnapToNavMesh(5.0f, Vector3(0.5f * hx * ux, 0.0f, 0.5f * hz * uz), q);
    // Of six directions 60 degrees apart, the pair of homes whose snapped distances from q come nearest 400.
    const float theta = DrawMissionSigned() * kGatherPi;
    float best = kGatherBest;
    for (int h = 0; h < 6; ++h)
    {
        // Directions h and h + 3 are opposite, so they try the same line with the two homes
        // swapped.
        const float a = static_cast<float>(h) * kGatherPi / 3.0f + theta;
        const Vector3 dir(std::cos(a), 0.0f, std::sin(a));
        Vector3 homeA, homeB;
        SnapToNavMesh(5.0f, Vector3(q.x + GATHER_HOME_DISTANCE * dir.x, q.y, q.z + GATHER_HOME_DISTANCE * dir.z), homeA);
        SnapToNavMesh(5.0f, Vector3(q.x - GATHER_HOME_DISTANCE * dir.x, q.y, q.z - GATHER_HOME_DISTANCE * dir.z), homeB);
        // Errors are compared as squares: a home that snaps to 390 units away on level zero gives
        // |152100 - 160000| = 7900.
        const float squared = GATHER_HOME_DISTANCE * GATHER_HOME_DISTANCE;
        const float eA = std::fabs((homeA.x - q.x) * (homeA.x - q.x) + homeA.y * homeA.y +
                                   (homeA.z - q.z) * (homeA.z - q.z) - squared);
        const float eB = std::fabs((homeB.x - q.x) * (homeB.x - q.x) + homeB.y * homeB.y +
                                   (homeB.z - q.z) * (homeB.z - q.z) - squared);
        // Both homes must beat the best so far, and the worse of the two becomes the new limit.
        // After a limit of 7900, errors of 3000 and 5000 are taken and set it to 5000, while 1000
        // and 9000 are refused. If no direction passes, the homes keep their former values.
        if (eA < best && eB < best)
        {
            best = std::max(eA, eB);
            homes[0] = homeA;
            homes[1] = homeB;
        }
    }
    fieldCentre = (homes[0] + homes[1]) * 0.5f;
    // The axis points from home 1 to home 0 and across is the same vector turned a quarter on the
    // ground: (1, 0, 0) gives (0, 0, 1).
    const Vector3 axis = GatherHorizontal(homes[0] - homes[1]);
    const Vector3 across(-axis.z, 0.0f, axis.x);
    for (int i = 0; i < GATHER_RESOURCES; ++i)
    {
        // The across draw comes before the along draw. Swapping them would give another field for
        // the same seed.
        const float t = DrawMissionUniform(-kGatherFieldAcross, kGatherFieldAcross);
        const float s = DrawMissionUniform(-kGatherFieldAlong, kGatherFieldAlong);
        const Vector3 p = fieldCentre + axis * s + across * t;
        Vector3 snapped;
        SnapToNavMesh(5.0f, p, snapped);
        const Vector3 point(p.x, MissionTerrainHeight(snapped.x, snapped.z), p.z);
        resourcePoints.Add(point);
        AddResource(point);
    }
}

void GMS_GatherResources::PlacePlayerStart()
{
    const Vector3 d = GatherHorizontal(homes[0] - homes[1]);
    Vector3 p = homes[0] + Vector3(-d.z, 0.0f, d.x) * kGatherPlayerSide;
    // Ground below height zero sends the start to the other side of the home by reflection: home x
    // = 100 and p.x = 140 give 60. The reflected point is not tested again, and without terrain
    // the first side stands.
    if (GeoTerrain* terrain = GatherTerrain(); terrain && terrain->GetHeight(p.x, p.z) < 0.0f)
        p = homes[0] * 2.0f - p;
    SnapToNavMesh(5.0f, p, playerStart);
}

void GMS_GatherResources::StoreLayout(MapInfoCfgParams* params)
{
    if (!params)
        return;
    // Start and end hold homes 0 and 1 in the order GenerateLayout reads them back. The field's
    // centre is not stored because it is their midpoint.
    params->start = homes[0];
    params->end = homes[1];
    params->randSeed = seed;
    params->vectors.Clear();
    for (const Vector3& point : resourcePoints)
    {
        auto* v = new SerializableVector3();
        v->value = point;
        params->vectors.PushItem(v);
    }
}

Vector3 GMS_GatherResources::GetPlayerStartRotation()
{
    const Vector3 d = GatherHorizontal(homes[0] - homes[1]);
    // A yaw of zero faces along -z, hence the two minus signs: d = (0, 0, -1) gives atan2(0, 1) =
    // 0.
    return Vector3(0.0f, std::atan2(-d.x, -d.z), 0.0f);
}

// --- the units -------------------------------------------------------------------------------------------------

void GMS_GatherResources::AfterSpawn()
{
    const float angle = MissionSlopeHeading(playerStart);
    CameraCircleAroundPoint(GetCameraPathSpline(), fieldCentre, 2.0f, 300.0f, angle, 500.0f, 15.0f);
    DebugLog("\nangle = %.2f", angle);
    ShowMessage(GATHER_TEXT_INTRO, 6.0f);
    // The player's record has to be first, because UpdateGathering and OnObjectKilled take index 0
    // as the player. Its unit stays null.
    carriers.Add(new TCarrierUnitInfo());
    SpawnCarriers();
    SpawnWingmen();
    PlaceHomes();
}

void GMS_GatherResources::SpawnCarriers()
{
    const Vector3 d = GatherHorizontal(homes[0] - homes[1]);
    const Vector3 across(-d.z, 0.0f, d.x);
    for (int team = 0; team < 2; ++team)
        for (int k = 0; k < 3; ++k)
        {
            // The three tanks of a team stand 0, 100 and 200 units from the home's point, in a row
            // across the axis between the homes.
            const Vector3 p = homes[team] + across * (100.0f * static_cast<float>(k));
            GameObject* tank = SpawnMissionTank(p, d, 0, nullptr, team, "");
            // A tank that fails to spawn gets no record, so later loops need not expect a null
            // unit beyond entry 0.
            if (!tank)
                continue;
            auto* record = new TCarrierUnitInfo();
            record->unit = tank;
            carriers.Add(record);
            carrierUnits.Add(tank);
            SetupUnitAIChecked(tank);
        }
}

void GMS_GatherResources::SpawnWingmen()
{
    GameObject* player = MissionPlayerObject();
    for (int i = 0; i < 2; ++i)
    {
        Vector3 p = playerStart;
        // The fixed 10 and the draw together place a wingman from 20 units below to 40 above the
        // start on each axis.
        p.x += 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.z += 10.0f + DrawMissionUniform(-30.0f, 30.0f);
        p.y = MissionTerrainHeight(p.x, p.z);
        GameObject* tank = SpawnMissionTank(p, GatherHorizontal(playerStart - p), 0, nullptr, 0, "");
        if (!tank)
            continue;
        SetupDefenderAI(tank, player);
        // Wingmen get no carrier record, so they pick nothing up. The list lets OnObjectEnabled
        // recognise them.
        wingmen.Add(tank);
    }
}

void GMS_GatherResources::PlaceHomes()
{
    GameModeScripted* mode = GetScriptedMode();
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    for (int i = 0; i < 2; ++i)
    {
        // Drawn before the registry test, so the generator advances by the same amount whether or
        // not a home can be placed.
        const int which = static_cast<int>(GlobalRandom().NextU32() & 3u);
        if (!registry)
            continue;
        auto* def = new GroundObjectDef();
        def->Clear();
        def->SetModel(LoadModel(GATHER_HOME_MODELS[which], true));
        def->actorId = -1;
        def->SetTeam(1);
        Vector3 at = homes[i];
        at.y = MissionTerrainHeight(at.x, at.z);
        def->SetPosition(at);
        def->showOnHud = true;
        def->showOnMap = true;
        def->SetRotation(GatherDefinitionAngles(fieldCentre - homes[i]));
        def->UpdateTransform();
        registry->AddDef(def);
        // The mode cannot be null here, as the registry was obtained from it.
        GameObject* home = mode->CreateObject(def, nullptr);
        homeBuildings[i] = home;
        if (!home)
            continue;
        // At difficulty 1 the factor is 12 + 6 = 18. Life is set afterwards because it copies the
        // raised maximum.
        home->SetMaxLife(home->GetMaxLife() * (12.0f + 6.0f * difficulty));
        home->SetLife(home->GetMaxLife());
        home->SetInvulnerable(true);
        home->SetMapPriority(false);
        home->SetTakesHitDamage(false);
        home->SetName(u"[+]");
        if (i == 0)
            AnnounceToHud(home);
    }
}

void GMS_GatherResources::OnObjectEnabled(GameObject* object)
{
    // A wingman that comes back gets its defender orders again, tied to the player object of that
    // moment.
    if (object && wingmen.Contains(object))
        SetupDefenderAI(object, MissionPlayerObject());
}

void GMS_GatherResources::GetStartTransform(GameObject* /*object*/, Vector3& position, Quaternion& /*rotation*/)
{
    Vector3 r;
    r.x = DrawMissionSigned() * 6.0f;
    // The height draw is multiplied away but still uses up a number, so removing it would change
    // the z that follows.
    r.y = DrawMissionSigned() * 0.0f;
    r.z = DrawMissionSigned() * 6.0f;
    SnapToNavMesh(5.0f, homes[0] + Vector3(10.0f + r.x, r.y, 10.0f + r.z), position);
    // Replaces the height left by the snap with that of the ground under the chosen place.
    position.y = MissionGroundUnder(position, 2.0f);
}

// --- the step --------------------------------------------------------------------------------------------------

void GMS_GatherResources::Update()
{
    phaseTime += FrameTime;
    switch (phase)
    {
    case GATHER_PHASE_INTRO:
        if (phaseTime > kGatherPhaseSeconds)
        {
            phaseTime = 0.0f;
            phase = GATHER_PHASE_FIELD_VIEW;
            const float angle = MissionSlopeHeading(homes[0]);
            CameraSpiralAroundPoint(GetCameraPathSpline(), homes[0], 10.0f, 2.0f, 92.0f, angle, 240.0f, 0.4f);
            ShowMessage(GATHER_TEXT_HOME, 10.0f);
        }
        break;
    case GATHER_PHASE_FIELD_VIEW:
        if (phaseTime > kGatherPhaseSeconds)
        {
            phaseTime = 0.0f;
            phase = GATHER_PHASE_GATHERING;
            if (GameCamera* camera = GatherCamera())
                camera->RestoreView(false);
        }
        break;
    case GATHER_PHASE_GATHERING: UpdateGathering(); break;
    case GATHER_PHASE_LOST:
    case GATHER_PHASE_WON:
        if (phaseTime > kGatherPhaseSeconds)
        {
            // The result is written before finished, so whoever sees the flag finds the outcome in
            // place.
            result = phase == GATHER_PHASE_WON ? MISSION_RESULT_WON : MISSION_RESULT_FAILED;
            finished = true;
        }
        break;
    default: break;
    }
}

// Pick-ups and deliveries come first and the carried resources are moved afterwards, so one taken
// in this step already follows its tank. A record does one thing a step: a tank that picks up
// tests for delivery at the next step at the earliest.
void GMS_GatherResources::UpdateGathering()
{
    gatheringTime += FrameTime;
    GameObject* player = MissionPlayerObject();
    for (int r = 0; r < carriers.Length(); ++r)
    {
        TCarrierUnitInfo* record = carriers[r];
        GameObject* unit = r == 0 ? player : record->unit;
        // A wreck or a tank waiting to respawn neither picks up nor delivers: its resource was dropped where it
        // fell and would otherwise be taken up again at once.
        if (!unit || !unit->IsEnabledAndAlive())
            continue;
        if (!record->carried)
        {
            // The first free resource in list order within reach is taken, not the nearest, and
            // the break limits a tank to one. When two tanks reach the same one, the earlier
            // record gets it, so the player goes first. An offset of (9, 0, 12) has a square of
            // 225 and still counts.
            for (ResourceObject* resource : resources)
                if (!resource->carrier &&
                    GatherSquared(resource->position - unit->GetPosition()) <= GATHER_PICK_UP * GATHER_PICK_UP)
                {
                    resource->carrier = unit;
                    record->carried = resource;
                    break;
                }
            continue;
        }
        // The player counts as team 0 whatever its team id. The range test below protects the
        // two-entry arrays. Delivery excludes its limit: an offset of (12, 0, 16), exactly 20
        // units, does not deliver yet.
        const int team = r == 0 ? 0 : static_cast<int>(unit->GetTeamId());
        if (team < 0 || team > 1 ||
            GatherSquared(unit->GetPosition() - homes[team]) >= GATHER_DELIVERY * GATHER_DELIVERY)
            continue;
        ResourceObject* resource = record->carried;
        ++delivered[team];
        resource->carrier = nullptr;
        resource->StopBeam();
        // Leaves the list before it is deleted, because the loop at the end of this method still
        // walks that list.
        resources.Remove(resource);
        delete resource;
        record->carried = nullptr;
        if (!resources.IsEmpty())
            continue;
        // Reached once, as no record can hold anything when the list is empty. Nine resources
        // cannot split evenly, so 5 to 4 is the closest result, but a stored layout may hold
        // another number.
        const bool won = delivered[1] < delivered[0];
        if (won && player)
            player->SetInvulnerable(true);
        phase = won ? GATHER_PHASE_WON : GATHER_PHASE_LOST;
        phaseTime = 0.0f;
        // The view circles the winners' home.
        CameraCircleAroundPoint(GetCameraPathSpline(), homes[won ? 0 : 1], 2.0f, 5.0f, 0.0f, 10.0f, 10.0f);
    }
    for (ResourceObject* resource : resources)
        if (resource->carrier)
        {
            resource->position = resource->carrier->GetPosition();
            resource->rotation = resource->carrier->GetOrientation();
            resource->RebuildTransform();
        }
}

// Clears both links. The matrix is rebuilt because the beam stops reading the carrier's matrix and
// reads the resource's own again.
void GMS_GatherResources::Drop(TCarrierUnitInfo* record, GameObject* unit)
{
    ResourceObject* resource = record->carried;
    if (!resource)
        return;
    resource->carrier = nullptr;
    resource->position = unit->GetPosition();
    resource->rotation = unit->GetOrientation();
    resource->RebuildTransform();
    record->carried = nullptr;
}

void GMS_GatherResources::OnObjectKilled(GameObject* object)
{
    spawnedUnits.Remove(object);
    markedUnits.Remove(object);
    if (!object)
        return;
    // Handled apart because the player's record holds a null unit and the search below would not
    // find it. Records outlive their tanks' deaths, so a tank that returns collects again.
    if (object == MissionPlayerObject())
    {
        if (!carriers.IsEmpty())
            Drop(carriers[0], object);
        return;
    }
    for (int r = 1; r < carriers.Length(); ++r)
        if (carriers[r]->unit == object)
            Drop(carriers[r], object);
}

void GMS_GatherResources::OnSkip()
{
    if (phase != GATHER_PHASE_GATHERING)
    {
        // Ends one phase only, since the change of phase sets the time back to zero.
        phaseTime = kGatherSkipWait;
        return;
    }
    GameCamera* camera = GatherCamera();
    if (camera && camera->IsPlayMode())
        camera->RestoreView(false);
}

// --- drawing ---------------------------------------------------------------------------------------------------

void GMS_GatherResources::Render(int pass)
{
    // A carried resource is not drawn as a mine; its beam alone shows where it is.
    for (ResourceObject* resource : resources)
        if (!resource->carrier && resource->model)
        {
            // Only the position is used, so a mine dropped by a tilted tank still stands upright.
            Matrix at = Matrix::Identity;
            at.SetTranslation(resource->position);
            resource->model->Render(at, pass);
        }
}

void GMS_GatherResources::RenderHud()
{
    CFont* font = GetFont(kGatherFont);
    if (!font)
        return;
    const float s = SpriteScale;
    const float middle = 0.5f * static_cast<float>(ScreenWidth);
    for (int team = 0; team < 2; ++team)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", delivered[team]);
        // Filled with zeros and written up to index 14 at most, so the text is always terminated.
        char16_t wide[16] = {};
        for (int i = 0; text[i] && i < 15; ++i)
            wide[i] = static_cast<char16_t>(text[i]);
        font->DrawString(wide, middle + (team == 0 ? -40.0f : 40.0f) * s, 100.0f * s, kGatherCentred);
    }
}

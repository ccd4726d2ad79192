#pragma once
// GMS_GatherResources (mission kind 5): two teams carry nine resources (mines marked by a beam) from the field
// between their homes to their own home. A tank picks one up within 15 units and delivers it within 20 units
// of its team's home; each team has three computer carriers, the player's side also the player and two
// wingmen. When the last is delivered the player's team wins with more deliveries than the other, and loses
// otherwise (a tie included). Phases: 0 intro (10 s) -> 1 field view (10 s) -> 2 gathering -> 3 lost or
// 4 won, each finishing 10 s later. The resources and the carrier records are the mission's; the tanks, the
// home buildings and the beams are not.
#include "Game/Missions/GMScript.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"

class GameObjectModel;

enum GatherPhase
{
    GATHER_PHASE_INTRO = 0,
    GATHER_PHASE_FIELD_VIEW = 1,
    GATHER_PHASE_GATHERING = 2,
    GATHER_PHASE_LOST = 3,
    GATHER_PHASE_WON = 4,
};

// The mission's texts (text indexes).
constexpr int GATHER_TEXT_HOME = 1323;
constexpr int GATHER_TEXT_INTRO = 1324;
constexpr int GATHER_RESOURCES = 9;
constexpr float GATHER_PICK_UP = 15.0f;       // world units: a resource this near is taken (inclusive)
constexpr float GATHER_DELIVERY = 20.0f;      // world units: a carrier nearer its home than this delivers
constexpr float GATHER_HOME_DISTANCE = 400.0f; // world units from the field's middle to each home
constexpr const char* GATHER_MINE_MODEL = "data/models/objects/mines/dl_mine.POD";
constexpr const char* GATHER_BEAM_EFFECT = "way_point_beam3.psc";
extern const char* const GATHER_HOME_MODELS[4];

class GMS_GatherResources : public GMScript
{
public:
    // A resource lying on the field or carried: the mine's model and the beam that marks it, which follows
    // its carrier while carried.
    class ResourceObject : public PSystemParent
    {
    public:
        ResourceObject(const Vector3& at);
        // Stops the beam (the effect manager deletes it) and frees the model.
        ~ResourceObject() override;
        void OnPSystemDeath(PSystem* system) override;
        // The carrier's world matrix while carried, else the resource's own.
        void GetParentTransform(Matrix& out, PSystem* key) override;
        void RebuildTransform();
        // The beam of "way_point_beam3.psc" over it, when the configuration exists.
        void StartBeam();
        void StopBeam();

        Vector3 position;
        Quaternion rotation;
        Matrix transform = Matrix::Identity;
        GameObject* carrier = nullptr;
        PSystem* beam = nullptr;
        GameObjectModel* model = nullptr; // owned
    };
    // A collecting tank and what it carries; a null unit is the player's tank.
    struct TCarrierUnitInfo
    {
        GameObject* unit = nullptr;
        ResourceObject* carried = nullptr;
    };

    GMS_GatherResources() = default;
    // Deletes the resources left and the carrier records.
    ~GMS_GatherResources() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void Render(int pass) override;
    void OnObjectKilled(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* /*object*/) override { return true; }
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* /*object*/) override { return 3.0f; } // seconds
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return playerStart; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetMissionKind() override { return MISSION_KIND_GATHER_RESOURCES; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* /*player*/) override {}

    // --- the mission's own ----------------------------------------------------------------------------------
    virtual void PlacePlayerStart();
    // The homes and resources from the stored layout (at least one resource point) or from a seed drawn from
    // the generator, which is then seeded with it.
    void GenerateLayout();
    void SpawnCarriers();
    void SpawnWingmen();
    void PlaceHomes();
    void UpdateGathering();
    // The record lets go of its resource where the unit stands.
    void Drop(TCarrierUnitInfo* record, GameObject* unit);
    // A resource with its beam at the point, listed.
    ResourceObject* AddResource(const Vector3& at);

    int delivered[2] = {0, 0};
    Array<ResourceObject*> resources; // owned
    Array<GameObject*> wingmen;
    Array<GameObject*> unusedUnits; // nothing fills it
    Array<Vector3> resourcePoints;
    Vector3 playerStart;
    Vector3 homes[2];
    Vector3 fieldCentre;
    int phase = GATHER_PHASE_INTRO;
    float phaseTime = 0.0f;     // seconds
    float gatheringTime = 0.0f; // seconds
    Array<TCarrierUnitInfo*> carriers; // owned; record 0 the player's
    Array<GameObject*> carrierUnits;
    GameObject* homeBuildings[2] = {nullptr, nullptr}; // the mode's
};

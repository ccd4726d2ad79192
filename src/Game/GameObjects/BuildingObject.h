#pragma once
// BuildingObject: a destructible building placed by a BuildingDef. Destroyed, it burns for kDeathTime
// seconds in state 1, sinking into the ground at 1 m/s for the last kSinkTime of them, then passes to
// state 2, where it vanishes in an explosion ("disapearOnDeath") or leaves a wreck in its place.
// With a "destroyedModel" the destroyed building turns into a ruin at once instead (state 1 for good),
// colliding with the ruin's "dmg_off" meshes (the ruin's bounds box without them); with a shared
// "booleanDamageModel" (the environment draws the damage) it draws nothing once destroyed.
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/Physics/CollisionBits.h"

class BuildingDef;
class BuildingModelDestroyed;

class BuildingObject : public GroundObject
{
public:
    static constexpr float kDeathTime = 7.0f; // seconds in state 1
    static constexpr float kSinkTime = 3.0f;  // the last seconds of them, sinking at 1 m/s

    static constexpr uint16_t kRuinGroup = kCollisionBuildings;
    static constexpr uint16_t kRuinMask = kCollisionStaticSceneryMask;

    explicit BuildingObject(BuildingDef* def);
    ~BuildingObject() override;

    // Reaching state 2 spawns the explosion or the wreck first.
    void SetState(int32_t state) override;
    // The ground-object update; in state 1 the dying countdown and the sinking.
    void Update() override;
    // Pass 1 only.
    void Render(int pass) override;
    // The explosion sized by the model's bounds.
    void OnDestroyed(int arg) override;
    void Init() override;
    // The ground object's model; then the ruin model (all parts damaged) or the shared damage model.
    void CreateModel() override;
    // The ruin's draw (or none for a shared damage model) once destroyed.
    void RenderCulled() override;
    // The detection component a tank has, at detection scale and stealth factor 1, so that tanks keep records
    // of the building; the building's own step never runs it.
    void CreateStealth() override;
    // The ruin's static body: its "dmg_off" meshes, or its bounds box.
    void BuildPhysicsFromMesh();
    BuildingModelDestroyed* GetDestroyedModel() const { return m_destroyedModel; }
    // The top of the building.
    void GetPositionCopy(Vector3& out) override;

    // How far the dying building has sunk (metres).
    float GetSunkDepth() const { return m_sunk; }

private:
    // The model drawn now: the living model, the ruin, or none (the shared damage model).
    GameObjectModel* ChooseShownModel(Model*& meshModel);

    BuildingDef* m_buildingDef = nullptr;
    BuildingModelDestroyed* m_destroyedModel = nullptr; // owned
    Model* m_damageModel = nullptr;                      // the definition's, not owned
    float m_sunk = 0.0f;
};

#pragma once
// BuildingObject: a destructible building placed by a BuildingDef. Destroyed, it burns for kDeathTime
// seconds in state 1, sinking into the ground at 1 m/s for the last kSinkTime of them, then passes to
// state 2, where it vanishes in an explosion ("disapearOnDeath") or leaves a wreck in its place.
// Ruins drawn from "destroyedModel" and the shared damage model are not built yet: such a building dies
// like one without them.
#include "SDK/GameObjects/GroundObject.h"

class BuildingDef;

class BuildingObject : public GroundObject
{
public:
    static constexpr float kDeathTime = 7.0f; // seconds in state 1
    static constexpr float kSinkTime = 3.0f;  // the last seconds of them, sinking at 1 m/s

    explicit BuildingObject(BuildingDef* def);

    // Reaching state 2 spawns the explosion or the wreck first.
    void SetState(int32_t state) override;
    // The ground-object update; in state 1 the dying countdown and the sinking.
    void Update() override;
    // Pass 1 only.
    void Render(int pass) override;
    // The explosion sized by the model's bounds.
    void OnDestroyed(int arg) override;
    void Init() override;
    // The top of the building.
    void GetPositionCopy(Vector3& out) override;

    // How far the dying building has sunk (metres).
    float GetSunkDepth() const { return m_sunk; }

private:
    BuildingDef* m_buildingDef = nullptr;
    float m_sunk = 0.0f;
};

#pragma once
// AnimatedBuilding: a map building whose model plays its node animation on request and breaks into
// physics debris when it is destroyed. Its model is the game layer's gib model (GameLayer::CreateGibsModel;
// a plain GameObjectModel without a game layer), owned by the building and made in Init. One kinematic,
// massless compound body (a box around the model) stands for it until it shatters.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class AnimatedBuildingDef;

class AnimatedBuilding : public GameObject
{
public:
    static constexpr uint16_t kBodyGroup = kCollisionBuildings;
    static constexpr uint16_t kBodyMask = uint16_t(kCollisionRays | kCollisionSolids);
    static constexpr float kShatterImpulse = 2000.0f;

    explicit AnimatedBuilding(AnimatedBuildingDef* def);
    ~AnimatedBuilding() override;

    void Update() override;
    void Render(int pass) override;
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;
    // Starts the model's node animation from time 0 (again, when it plays); nothing without a model.
    virtual void PlayAnimation();
    // Leaves the physics world, then the model's parts become debris thrown from the building towards the
    // point (straight up when the point is the building's own origin).
    virtual void Shatter(const Vector3& point);

    GameObjectModel* GetGibsModel() const { return m_gibsModel; }

private:
    AnimatedBuildingDef* m_buildingDef = nullptr;
    GameObjectModel* m_gibsModel = nullptr; // owned; none until Init
};

#pragma once
// AnimatedObject: a skinned map decoration that follows its definition's path at a speed that builds up
// to the definition's maximum (it never slows down) while looping its model's first animation at twice
// real time. Two kinematic bodies that take no contact response go with it: a box around the model (the
// one that follows the path) and a 100-unit sphere sensor. It has no weapons and takes every control
// event. It owns its GameObjectModel; the definition and the shared Model are not owned.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class AnimatedObjectDef;
class GeoTerrain;
class MapPathDef;

class AnimatedObject : public GameObject
{
public:
    // Collision set-up of the two bodies.
    static constexpr uint16_t kBodyGroup = kCollisionVehicles;
    static constexpr uint16_t kBodyMask = uint16_t(kCollisionTopBit | kCollisionRays | kCollisionSolids | kCollisionProps);
    static constexpr float kBodyMass = 10.0f;
    static constexpr uint16_t kSensorGroup = kCollisionCamera;
    static constexpr uint16_t kSensorMask = uint16_t(kCollisionCamera | kCollisionSolids);
    static constexpr float kSensorRadius = 100.0f; // world units
    // Distance between the two path samples that give the heading (world units).
    static constexpr float kPathSampleSpacing = 4.0f;
    static constexpr float kStartAcceleration = 10.0f; // world units per second squared

    explicit AnimatedObject(AnimatedObjectDef* def);
    ~AnimatedObject() override;

    void Update() override;
    void Render(int pass) override;
    bool HandleControlEvent(GameAction& /*action*/) override { return true; }
    // Towards the weapon's target when the object's actor has an AI and the weapon aims at an object: the
    // target's position in object space, normalised; otherwise straight ahead (0, 0, -1).
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    // The body transform of the object's vehicle; without a vehicle the object's own transform.
    Matrix GetWeaponBaseTransform(Weapon* weapon) override;
    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;
    void CreateWeapons() override {}
    virtual Vector3 GetUpVector() { return Vector3(0.0f, 1.0f, 0.0f); }

    GameObjectModel* GetAnimatedModel() const { return m_animModel; }
    float GetAnimationTime() const { return m_animationTime; }
    float GetAcceleration() const { return m_acceleration; }
    float GetPathParameter() const { return m_pathParameter; }
    void SetPathParameter(float distance) { m_pathParameter = distance; }

protected:
    MapPathDef* GetPath() const;
    // The current scene's terrain, or none.
    static GeoTerrain* GetSceneTerrain();
    // Terrain height at (x, z); 0 without terrain.
    static float GetTerrainHeight(float x, float z);
    // The world matrix turned by pi about the vertical axis (x and z axes reversed), then pitched about its
    // own x axis (radians), then its inverse.
    void FinishWorldMatrix(float pitch = 0.0f);

    AnimatedObjectDef* m_animDef = nullptr;
    GameObjectModel* m_animModel = nullptr; // owned
    float m_animationTime = 0.0f;           // seconds
    float m_acceleration = 0.0f;            // world units per second squared
    float m_pathParameter = 0.0f;           // distance travelled along the path, world units
};

#pragma once
// Placed hazards. MineObject (keyword "mine") floats on the water or lies on land and explodes once when an
// enemy touches its trigger sphere ("radius"). MineFieldObject (keyword "mineField") is an invisible sphere
// or box of the definition's scale that hurts every enemy object each time a new contact begins. Neither
// carries damage of its own: both report an impact of a shared environment weapon, "watermine_1" for a
// water mine and "landmine_1" for a land mine and every field. An enemy is in relation 2 from the hazard's
// team; allies and neutrals trigger nothing. Without the weapon's configuration a touch hurts nobody.
#include "SDK/GameObjects/GameObject.h"

#include "Game/GameMap/Script/defs/MineDef.h"
#include "SDK/Physics/CollisionBits.h"

class EnvWeapon;

// The hazards' trigger bodies: kinematic, no contact response.
constexpr uint16_t kHazardTriggerGroup = kCollisionVehicles;
constexpr uint16_t kHazardTriggerMask = kCollisionVehicleTriggerMask;

// One touch of a hazard: the impact of the weapon on the object at the contact point, the hit direction
// from the hazard's centre to the point (upward for a contact at the centre). False when the object is not
// an enemy of the source or the weapon has no configuration of its own.
bool ReportHazardImpact(GameObject* source, EnvWeapon* weapon, const char* weaponName, GameObject* object,
                        const PhysicsCollisionInfo* contact, const Vector3& point);

class MineObject : public GameObject
{
public:
    static constexpr float kSoundRangeSq = 300.0f * 300.0f; // the splash sound within 300 of the camera
    static constexpr const char* kSplashSound = "data/sounds/fx/water_impact.wav";

    explicit MineObject(MineDef* def) : GameObject(def), m_mineDef(def) {}
    void Init() override;
    // The definition's model with its textures; the sway phase.
    void CreateModel() override;
    // A trigger sphere of "radius".
    void CreatePhysics() override;
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override;
    // Pass 1: the mesh at its draw transform.
    void Render(int pass) override;
    // A land mine lies as placed; a water mine rocks with its sway and rides the water's height at its (x, z),
    // its model's top at the surface, scaled by the definition's scale.
    Matrix GetDrawTransform() const;
    // An enemy touch: effect and sound, the impact, then the mine is used up (state 2). False when nothing
    // happened (an ally, a used mine).
    bool TriggerBy(GameObject* object, const PhysicsCollisionInfo* contact, const Vector3& point);
    MineDef* GetMineDef() const { return m_mineDef; }

private:
    MineDef* m_mineDef = nullptr;
    float m_swayPhase = 0.0f;
};

class MineFieldObject : public GameObject
{
public:
    explicit MineFieldObject(MineFieldDef* def) : GameObject(def), m_fieldDef(def) {}
    void Init() override;
    void CreateModel() override;
    // None: the field is invisible (its model is only the editor's outline of the volume).
    const BoundingBox& GetLocalBounds() override;
    // A trigger box of the scale's half extents, or a sphere of its first component.
    void CreatePhysics() override;
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override;
    // The field is invisible.
    void Render(int /*pass*/) override {}
    // An enemy's new contact: the impact, then the effect at the point. The field stays.
    bool TriggerBy(GameObject* object, const PhysicsCollisionInfo* contact, const Vector3& point);
    MineFieldDef* GetFieldDef() const { return m_fieldDef; }

private:
    MineFieldDef* m_fieldDef = nullptr;
    float m_random = 0.0f;
};

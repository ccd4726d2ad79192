#pragma once
// DeathTankObject: the burnt-out hull a destroyed tank leaves (DeathTankDef). It shows the dying tank's own
// model, handed over while the hull is made (DeathTankDef::dyingTank), so in the tank's paint and with the parts
// it lost; the tank keeps owning and deleting that model and takes it back when it lives again or goes. A hull
// made without a tank builds its own model from the build (the shown-tank model of its stack's assembly record).
// Either model is drawn in its damaged meshes and burnt look (black instead of its paint, no outline) until the
// hull vanishes, with the tank's last turret angles, and settles on the ground.
// Made, it bursts into the death effect and sound, or, for a tank that drowned (death kind 1), the drowning
// ones. It lies for the tank's death time and vanishes in the step that time runs out, with a
// burst and a sound unless it drowned; it vanishes at once when its tank lives again, or when it is made
// without a tank. A tank is only dropped when it leaves the match (forgotten while removed: disabled at its
// death it is still the hull's tank); a drawn hull then has no model and vanishes, a headless one lies on.
// A vanished hull draws nothing and takes no part in the match, but stays in the match's lists as it was: the
// matches delete removed objects, and a shorter object list changes the computer units' random picks of the
// seeded matches. A hull whose stack has no assembly record is removed at once.
#include "Game/GameObjects/SimpleTankObject.h"

#include <cstdint>

class DeathTankDef;
class TankObject;

// The size of a wreck's effect d units from the camera: with the close-up option on and d at most 50,
// s x ((d / 50)^2 x 0.75 + 0.25); otherwise s.
float DeathTankEffectSize(float size, float distance, bool closeUp);

class DeathTankObject : public SimpleTankObject
{
public:
    explicit DeathTankObject(DeathTankDef* def);
    // Deletes the definition when it was adopted.
    ~DeathTankObject() override;
    // The object becomes the owner of its definition (a hull spawned where no map registry holds it).
    void AdoptDefinition() { m_ownsDef = m_deathTankDef != nullptr; }
    DeathTankDef* GetDeathTankDef() const { return m_deathTankDef; }

    // Where drawn: the dying tank's own model (handed over), else the shown tank's model of the build; a stack
    // without an assembly record is reported and the hull removed.
    void CreateModel() override;
    // Settles on the ground and bursts: the death or drowning effect and sound. No body of its own.
    void CreatePhysics() override;
    // Lies (counting its time down), or vanishes by the rules above.
    void Update() override;
    void Render(int pass) override;
    void RenderCulled() override;
    // The tank is forgotten while removed (it is leaving the match): the hull drops it and its model.
    void ForgetObject(GameObject* other) override;
    // Lets go of the tank's model (the hull shows nothing more); nothing when it shows its own or none.
    void ReturnTankModel();
    // The tank whose model the hull shows is being deleted: the hull lets go of the model and of the tank.
    void LenderDeleted(TankObject* tank);

    // The tank whose wreck this is; none makes the hull vanish at once.
    void SetDeathOwner(GameObject* tank);
    GameObject* GetDeathOwner() const { return m_source; }
    // The hull lies this long (the tank's death time).
    void SetLifetime(float seconds);
    void SetTurretAngles(float yaw, float pitch);
    float GetRemainingTime() const { return m_remaining; }
    float GetLifetime() const { return m_lifetime; }
    int32_t GetDeathKind() const { return m_deathKind; }
    bool HasVanished() const { return m_vanished; }
    // Whether the vanishing burst (effect and sound) went off.
    bool BurstOnVanishing() const { return m_burst; }

private:
    void Disappear();

    DeathTankDef* m_deathTankDef = nullptr;
    GameObject* m_source = nullptr;
    TankObject* m_lender = nullptr; // the tank whose model is shown, while it is

    int32_t m_deathKind = 0;
    float m_lifetime = 0.0f;
    float m_remaining = 0.0f;
    float m_previousRemaining = 0.0f;
    float m_turretYaw = 0.0f;
    float m_turretPitch = 0.0f;
    float m_effectSize = 1.0f;
    bool m_ownsDef = false;
    bool m_vanished = false;
    bool m_burst = false;
    bool m_hadSource = false;
};

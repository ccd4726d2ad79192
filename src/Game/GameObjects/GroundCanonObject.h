#pragma once
// Ground guns and artillery placed by their definitions. A ground cannon ("gndgun") is a fixed emplacement: a
// static base, a turret turning about the vertical axis and a barrel tilting, carrying the weapon of its
// "weaponId" in slot 0. A computer aims it by its weapon AI's angle corrections, a share of them a step that
// grows with its skill; a player sets the angles directly (event 8) and fires (event 7). Where it dies it
// leaves a wreck showing its base and turret.
//
// An artillery piece ("artilery") is a towed field gun: it shows its elevation by playing its model's
// animation, turns its carriage, and when destroyed explodes,
// lies 12 s and vanishes in a puff. It fires a medium tank's gun, built from a fixed stack of cards at the
// definition's card level (its "weaponId" is not used).
#include "SDK/GameObjects/GroundObject.h"

class ArtileryDef;
class ArtileryModel;
class GroundCanonDef;
class GroundCanonModel;
class StackCfg;

// The aiming share of a step: turn rate x dt x (skill + 1) / 2, within 0..1.
float CanonAimShare(float turnRate, float dt, float skill);

class GroundCanonObject : public GroundObject
{
public:
    explicit GroundCanonObject(GroundCanonDef* def);
    ~GroundCanonObject() override;

    // Reaching state 2 leaves the wreck first (once).
    void SetState(int32_t state) override;
    void Init() override;
    // The definition's model in the cannon's own model; no render model of the object.
    void CreateModel() override;
    // A convex hull of "body_collision", else the model's bounds box, as one static body.
    void CreatePhysics() override;
    // The weapon of the definition's id in slot 0 (none for id 0 or an id the game mode makes no weapon of).
    void CreateWeapons() override;
    // The actor's navigator and controller, its skill, an aiming AI on each weapon within the model's
    // limits; the controller looks for targets (not passive).
    void SetupAI() override;
    // Turns by the weapon AI's corrections and fires when it says so.
    void UpdateAI() override;
    void Update() override;
    void Render(int pass) override;
    bool HandleControlEvent(GameAction& action) override;
    Vector3 GetWeaponMountOffset(Weapon* weapon, int index) override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    void GetPositionCopy(Vector3& out) override;

    Vector3 GetMuzzleOffset() const;
    virtual void SetYaw(float a);
    virtual void SetPitch(float a);
    virtual float GetYaw() const;
    virtual float GetPitch() const;

    GroundCanonModel* GetCanonModel() const { return m_canonModel; }
    Weapon* GetWeapon() const { return m_weapon; }
    float GetTurnRate() const { return m_turnRate; }
    // The wreck this cannon left, or none yet.
    GameObject* GetWreck() const { return m_wreck; }

protected:
    GroundCanonDef* m_canonDef = nullptr;
    GroundCanonModel* m_canonModel = nullptr;
    Weapon* m_weapon = nullptr;
    float m_turnRate = 1.5707963f;
    GameObject* m_wreck = nullptr;
};

// How long a killed artillery piece burns before it counts as killed (state 2) and the match's rules see it.
constexpr float kArtileryDeathTime = 12.0f;

class ArtileryObject : public GroundCanonObject
{
public:
    explicit ArtileryObject(ArtileryDef* def);
    ~ArtileryObject() override;

    // Killed, it burns for its death time (state 1) and then vanishes in a puff (state 2) by its own count.
    bool IsKindFlagA() override { return true; }
    void SetState(int32_t state) override;
    void Update() override;
    void CreateModel() override;
    void CreatePhysics() override;
    // The primary gun of the field gun's own card stack, every shell type loaded to capacity, the first
    // selected; nothing when the stack gives no weapon parameters.
    void CreateWeapons() override;
    // The detection component a tank has, at detection scale and stealth factor 1; the update runs it every
    // step while the gun stands.
    void CreateStealth() override;
    void OnWeaponFired(Weapon* weapon) override;
    void UpdateMovement() override;
    Vector3 GetWeaponMountOffset(Weapon* weapon, int index) override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;

    void SetYaw(float a) override;
    void SetPitch(float a) override;
    float GetYaw() const override;
    float GetPitch() const override;

    ArtileryModel* GetArtileryModel() const { return m_artileryModel; }
    // The stack the gun is armed from (owned), or none before the weapons are made.
    StackCfg* GetStack() const { return m_stack; }

    // The cards of the field gun's stack, in order.
    static constexpr const char* kStackCards[6] = {"Medium_Class",  "PL01_Body",         "PL01_Turret",
                                                   "PL01_Tracks_0", "T00_Engine_V6_PLS", "PL01_Gun1_0_0"};

private:
    StackCfg* m_stack = nullptr;
    ArtileryModel* m_artileryModel = nullptr;
    float m_dyingTimer = 0.0f; // seconds of the dying phase left
};

#pragma once
// FlagObject: the flag of a capture-the-flag match, made from a FlagDef. It stands at its team's home, rides
// on a carrier and falls where the carrier is lost; every rule of the match (who may take it, capture,
// return) belongs to the match's flag rules (GameModeCTF), which the flag tells of touches and of the loss
// of its carrier. The flag holds the carrier and a pick-up lock: each change of hands adds 3 steps during
// which touches are ignored, and each step takes one away.
//
// A touch is a tank within kTouchRadius along the ground, or a contact reported to the flag's trigger: a
// kinematic sphere of the model's bounding radius that answers no contact with a push, so a flag riding on
// its carrier never shoves it. A flag is no damage target. The carried flag sits at the carrier's flag point
// (a tank: c + h * (0.75, 0.6, -0.9) of its local bounds, c the centre and h the half extents, in the tank's
// frame), and is drawn turned as its carrier. Its look is a flip-book: mesh 0 the staff, meshes
// 2..9 the cloth poses over a 0.2 s period (mesh 1 is never drawn); carried it shows the small model.
#include "SDK/GameObjects/GroundObject.h"

#include "Game/GameMap/Script/defs/FlagDef.h"
#include "SDK/Physics/CollisionBits.h"

class FlagObject;

// The match rules that hear of flag touches and drops (the capture-the-flag mode).
class FlagRules
{
public:
    virtual ~FlagRules() = default;
    virtual void OnFlagTouched(FlagObject* flag, GameObject* toucher) = 0;
    virtual void DropFlag(FlagObject* flag) = 0;
};

class FlagObject : public GroundObject
{
public:
    static constexpr int kTouchCooldownStep = 3;
    static constexpr float kTouchRadius = 6.0f;  // world units, along the ground
    static constexpr float kClothPeriod = 0.2f;  // seconds of one cloth cycle
    static constexpr int kStaffMesh = 0;
    static constexpr int kFirstClothMesh = 2;
    static constexpr int kLastClothMesh = 9;
    static constexpr int kHudIconFrame = 154;
    static constexpr uint16_t kTriggerGroup = kCollisionTrigger;
    static constexpr uint16_t kTriggerMask = kCollisionBuildings;
    static constexpr float kFallbackTriggerRadius = 1.0f; // world units, for a flag without a model

    explicit FlagObject(FlagDef* def);
    void Init() override;
    // The trigger sphere (radius: the model's bounding radius), kinematic, group kTriggerGroup, mask
    // kTriggerMask, without contact response.
    void CreatePhysics() override;
    // The pick-up lock, the cloth clock, riding on the carrier or reporting its loss, then the touches.
    void Update() override;
    // Pass 1 only: placed (PlaceForDrawing), then the staff and the cloth pose of the clock (those of them the
    // model has), at the model's detail level.
    void Render(int pass) override;
    // Carried: the carrier's world matrix moved to its flag point; on the ground: the terrain height at the
    // flag's place, never below 0.
    void PlaceForDrawing();
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override { TouchedBy(contact); }
    void OnCollisionContinue(PhysicsCollisionInfo& contact) override { TouchedBy(contact); }
    // The carrier forgotten (it left the match) drops the flag where it was.
    void ForgetObject(GameObject* object) override;
    int GetHudIconFrame() override { return kHudIconFrame; }
    // The marker point: the centre height of the shown model's bounds, above the flag's foot (in its frame).
    void GetPositionCopy(Vector3& out) override;
    bool RotatesOnMap() override { return false; }
    // An actor taking a flag keeps a score in the match.
    bool KeepsActorScore() override { return true; }

    FlagDef* GetFlagDef() const { return m_flagDef; }
    GameObject* GetCarrier() const { return m_carrier; }
    void SetCarrier(GameObject* carrier) { m_carrier = carrier; }
    int GetTouchCooldown() const { return m_touchCooldown; }
    // A change of hands: the next touches wait kTouchCooldownStep updates more.
    void AddPickupLock() { m_touchCooldown += kTouchCooldownStep; }
    // Where touches and drops go (not owned; none: the flag only stands).
    void SetRules(FlagRules* rules) { m_rules = rules; }
    FlagRules* GetRules() const { return m_rules; }
    float GetClothTime() const { return m_clothTime; }

    // The cloth mesh shown at cloth time t of a period: trunc(9 t / period) + 1, within 2..9.
    static int ClothMeshAt(float t, float period);
    // Where a carried flag rides: the carrier's flag point in the world.
    static Vector3 CarriedPoint(GameObject* carrier);

private:
    // The contact's other body belongs to a game object: the touch test.
    void TouchedBy(PhysicsCollisionInfo& contact);
    void Touch(GameObject* toucher);
    // The model the flag shows (small when carried), loaded into the render model when it changed.
    void ChooseModel();

    FlagDef* m_flagDef = nullptr;
    GameObject* m_carrier = nullptr; // not owned
    FlagRules* m_rules = nullptr;    // not owned
    int m_touchCooldown = 0;
    float m_clothTime = 0.0f;        // 0 <= t < kClothPeriod
    Model* m_shownModel = nullptr;   // the model loaded into the render model (not owned)
};

#pragma once
// GroundVehicleModel: the drawn body of a wheeled ground vehicle. Its parts come from the vehicle model's
// meshes by name: the body ("oh_0", else "body"), every "wheel" mesh as a WheelPart, the turret ("weapon"), the
// muzzle and smoke points (hidden), the flip-book "canvas" frames, "cover" parts and any other "oh" meshes.
// Each step the vehicle hands it speed, steer and throttle (and, driving a physics car, each wheel's
// suspension and spin), and UpdatePose turns them into wheel spin, steering and suspension, canvas frames
// and exhaust smoke. On death every breaking part becomes a thrown physics body; respawning takes them away.
#include "SDK/GameObjects/GameObjectModel.h"

// Part kinds of a ground vehicle model.
enum GroundVehiclePartType : int
{
    GVPART_BODY = 0,
    GVPART_WHEEL = 1,
    GVPART_CANVAS = 2,
};

struct WheelPart : ModelPart
{
    // One mesh for every detail level and damage state (a wheel without a low mesh would vanish at a
    // distance). Front-half wheels (rest z <= 0, forward is -z) steer.
    explicit WheelPart(Mesh* mesh);

    float suspension = 0.0f;         // handed in by a physics vehicle
    float spin = 0.0f;               // roll angle, kept in (-pi, pi]
    float smoothedSuspension = 0.0f; // follows suspension
    bool steered = false;
    bool rightSide = false;
};

// An angle brought into (-pi, pi].
float WrapAnglePi(float a);

class GroundVehicleModel : public GameObjectModel
{
public:
    GroundVehicleModel() = default;
    ~GroundVehicleModel() override;

    // Builds the parts from the model's meshes; without a model only the clocks and drive values reset.
    void Load(Model* newModel) override;
    // Breaking parts become bodies of mass 100 in the match's physics world, pushed along the direction
    // (a zero direction pushes none) with the strength, spun (all but the body) and damped.
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength) override;
    // The bodies go and every part returns to its rest pose.
    void DestroyPartBodies() override;
    // A vehicle coming back to life: the bodies go, the part tree stays (the base would drop its roots, and
    // the wheels would pose no more).
    void Clear() override { DestroyPartBodies(); }

    // Half the steer is kept (the wheels turn half as far as the input); the speed reads 0 once exploded.
    void SetDriveState(float speed, float steer, float throttle);
    // The per-step pose; nothing without a body mesh.
    void UpdatePose(const Matrix& worldMatrix, float dt);
    // Passes 0 and 1 only: with the given matrix, or the identity once the parts fly as bodies.
    void DrawPass(const Matrix& worldMatrix, int pass);
    // The exhaust effect on every "smoke" point.
    void AttachSmoke(const char* effectName);

    void SetNoPhysics(bool on) { noPhysics = on; }
    ModelPart* GetBodyPart() const { return bodyPart; }
    ModelPart* GetWeaponPart() const { return weaponPart; }
    ModelPart* GetMuzzlePart() const { return muzzlePart; }
    const Array<WheelPart*>& GetWheels() const { return wheels; }
    const Array<ModelPart*>& GetCanvasParts() const { return canvasParts; }
    const Array<ModelPart*>& GetBreakingParts() const { return breakingParts; }
    // Whether a part was marked as part of the given kind (GroundVehiclePartType).
    int GetPartType(const ModelPart* part) const;
    float GetCanvasClock() const { return canvasClock; }
    float GetSpeed() const { return speed; }
    bool IsExploded() const { return exploded; }

private:
    ModelPart* AddMeshPart(Mesh* high, Mesh* low, Mesh* medium, Mesh* damaged, int type, bool breaks);
    void ResetDriveState();

    float smoothedSteer = 0.0f;
    float steer = 0.0f;
    float speed = 0.0f;
    float throttle = 0.0f;
    float smoothedThrottle = 0.0f;
    bool noPhysics = false;
    ModelPart* bodyPart = nullptr;
    ModelPart* weaponPart = nullptr;
    ModelPart* muzzlePart = nullptr;
    Array<ModelPart*> canvasParts;
    Array<WheelPart*> wheels;
    Array<ModelPart*> breakingParts;
    Array<ModelPart*> bodyTypeParts; // type 0 parts other than wheels and canvas (lookup for GetPartType)
    float canvasClock = 0.0f;
};

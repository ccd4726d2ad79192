#pragma once
// BoatModel: the drawn boat. Its parts come from the mesh model by name: the hull ("oh_0" with low detail
// "ol_0", else the first "oh" mesh), rudders, weapons and "oh_yaw" turrets (the lowest turret turns), pitch
// parts, pivots, radars, the hidden muzzle and the flag cloth frames. Each step the boat hands it speed,
// control and throttle: the hull pitches with the waves and the throttle and banks into turns (an idle sway
// when the boat lies still), rudders and radars turn, and the flag flutters frame by frame while the boat
// moves. The boat's weapon code poses the turret and reads the muzzle.
#include "SDK/GameObjects/GameObjectModel.h"

enum BoatPartKind : int
{
    BOAT_PART_HULL = 0,
    BOAT_PART_RUDDER = 1,
    BOAT_PART_RADAR = 2,
    BOAT_PART_FLAG = 3,
    BOAT_PART_OTHER = 4,
};

struct BoatPart : ModelPart
{
    using ModelPart::ModelPart;
    int boatKind = BOAT_PART_OTHER;
    bool physical = false;
};

class BoatModel : public GameObjectModel
{
public:
    static constexpr float kDefaultSwing = 0.13089970f; // radians (7.5 degrees)
    static constexpr float kSmoothRate = 3.0f;          // per second
    static constexpr float kRadarRate = 0.52359878f;    // radians a second
    static constexpr float kFlagSpeed = 3.0f;           // above it the flag flutters

    BoatModel() = default;
    ~BoatModel() override = default;

    // Builds the parts; without a mesh model only the loaded flag is set.
    void Load(Model* newModel) override;
    // Only passes 0 and 1; once broken the parts draw where their bodies are.
    void Render(const Matrix& worldMatrix, int pass) override;
    // Breaks the boat up: the hull looks damaged and every physical part becomes a debris body pushed along
    // the direction with the strength.
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength) override;
    void Clear() override;
    void SetLowDetail(bool low) { SetHighDetail(!low); }

    // The speed is stored as 0 once broken.
    void SetControls(float speed, const Vector3& control, float throttle);
    // One step of dt seconds at the match clock t (seconds).
    void UpdateAnimation(float dt, float t);
    // The hull's pitch (about X) for the clock t, from the smoothed throttle and the speed.
    float HullPitch(float t) const;
    // The turret part's local transform: the orientation over its rest translation.
    void PoseTurret(const Quaternion& orientation);
    int GetFlagFrame() const;

    Vector3 control;
    float speed = 0.0f;
    float throttle = 0.0f;
    float smoothedThrottle = 0.0f;
    float smoothedSteer = 0.0f;
    ModelPart* hullPart = nullptr;
    ModelPart* turretPart = nullptr;
    ModelPart* muzzlePart = nullptr;
    Array<ModelPart*> flagFrames;
    float flagClock = 0.0f;
    float maxPitch = kDefaultSwing;
    float maxRoll = kDefaultSwing;
    bool broken = false;
    bool loaded = false;

private:
    BoatPart* AddPart(Mesh* high, Mesh* low, int kind);
    void RefreshWorlds();
};

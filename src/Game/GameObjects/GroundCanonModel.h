#pragma once
// GroundCanonModel: the drawn gun of a ground cannon. A turret part ("oh_yaw_*") turns about the vertical
// axis, a barrel part ("oh_pitch_*", below the turret in the model's tree) tilts; the muzzle point
// ("h_muzzle*", below the barrel) gives the weapon its position and direction in model space. The barrel's
// tilt is limited by the number after the last '_' of its name, in degrees ("_30" is 30 degrees); a name
// without one leaves a full turn.
//
// ArtileryModel: the towed field gun of an artillery piece. Its elevation is shown by playing ranges of the
// model's animation (raise 24-34, fire 34-44, lower 44-54) instead of tilting a part; the carriage turns about
// "pivot_yaw", the two hand wheels spin with the angles, and the muzzle is the part "gun2".
#include "SDK/GameObjects/GameObjectModel.h"

class GroundCanonObject;

// An angle brought into (-pi, pi] (remainder by 2 pi, then one turn either way).
float WrapCanonAngle(float a);
// The barrel's tilt limit from its part name: the integer after the last '_' in degrees, in radians; a full
// turn (2 pi) without an underscore or a number there.
float CanonPitchLimitFromName(const char* name);

class GroundCanonModel : public GameObjectModel
{
public:
    explicit GroundCanonModel(GroundCanonObject* owner) : owner(owner) {}
    ~GroundCanonModel() override = default;

    // The parts, the turret, barrel and muzzle, and the limits.
    void Load(Model* newModel) override;
    // The turret and barrel take the angles; the muzzle's place and direction follow.
    virtual void Pose();
    // Passes 0 and 1 only.
    void DrawPass(const Matrix& worldMatrix, int pass);

    float yaw = 0.0f;
    float pitch = 0.0f;
    Quaternion yawRotation;
    Quaternion pitchRotation;
    Vector3 pitchPivot;
    ModelPart* yawPart = nullptr;
    ModelPart* pitchPart = nullptr;
    ModelPart* muzzlePart = nullptr;
    float yawLimit = 360.0f;
    float pitchLimit = 360.0f;
    Vector3 muzzlePosition;
    Vector3 muzzleDirection{0.0f, 0.0f, -1.0f};
    Quaternion muzzleRotation;
    GroundCanonObject* owner = nullptr;

protected:
    // Muzzle position, direction and rotation from the part's model-space matrix (the identity without one).
    void TakeMuzzle(const ModelPart* part);
    // The part and every descendant take their world from their local matrices.
    static void RePose(ModelPart* part);
};

// Animation ranges of the field gun, in frames.
struct ArtileryRange
{
    float from;
    float to;
};
constexpr ArtileryRange kArtileryLower{44.0f, 54.0f};
constexpr ArtileryRange kArtileryRaise{24.0f, 34.0f};
constexpr ArtileryRange kArtileryFire{34.0f, 44.0f};
constexpr float kArtileryMirror = 78.0f; // a frame of one range mirrored into the other: 78 - frame

enum ArtileryMode : int
{
    ARTILERY_IDLE = 0,
    ARTILERY_FIRING = 1,
    ARTILERY_LOWERING = 2,
    ARTILERY_RAISING = 3,
};

// The start frame of a raise (raising true) or a lower from the last frame applied.
float ArtileryStartFrame(float lastFrame, bool raising);

class ArtileryModel : public GroundCanonModel
{
public:
    explicit ArtileryModel(GroundCanonObject* owner);
    ~ArtileryModel() override = default;

    // Detail selection (no "LOD" twins at level 0), the pivots, wheels and muzzle; looping off.
    void Load(Model* newModel) override;
    void Pose() override;
    // Plays the fire range at the given speed; the gun calls it when the piece fires.
    void PlayFireAnimation(float speed);
    // Starts a range of frames at the speed (clip times from the model's animation).
    void PlayRange(float fromFrame, float toFrame, float speed, int newMode);
    // The measured elevation of the gun: the owner's up axis against the muzzle's forward.
    float MeasureElevation() const;
    // Whether the model has an animation clip with a frame span to play ranges of.
    bool HasClip() const;

    ModelPart* wheelPitchPart = nullptr;
    ModelPart* wheelYawPart = nullptr;
    float lastFrame = 0.0f;
    float speed = 1.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
    float time = 0.0f;
    bool playing = false;
    int mode = ARTILERY_LOWERING;
    uint8_t detailLevel = 0;
    float wantedYaw = 0.0f;
    float wantedPitch = 0.0f;

private:
    float FrameToTime(float frame) const;
    float TimeToFrame(float t) const;
};

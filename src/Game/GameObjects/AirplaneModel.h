#pragma once
// AirplaneModel: the drawn airplane. Its parts come from the mesh model by name: body and wings (with their
// low-detail and damaged meshes), the control surfaces (ailerons, rudders, brakes, elevators), propellers and
// rotor discs, hidden weapon and bound markers, the engine and its cover, exhausts, canopy, logos and
// decorations. Each step the airplane hands it speed, controls and throttle: the control surfaces deflect,
// and above a speed of 10 the propellers give way to spinning rotor discs.
//
// It answers the airplane's weapon mounts: six "gun" parts (right side in ascending x, then the left side),
// else the two "bound" bars under a "top" part, else the origin. The tail point lies 20 units beyond the
// first rudder along the line from the body; a model without a rudder takes the body's position.
#include "SDK/GameObjects/GameObjectModel.h"

enum AirplanePartType : int
{
    AIRPLANE_PART_NONE = -1,
    AIRPLANE_PART_BODY = 0,
    AIRPLANE_PART_RIGHT_WING = 1,
    AIRPLANE_PART_LEFT_WING = 2,
    AIRPLANE_PART_AILERON = 3,
    AIRPLANE_PART_RUDDER = 4,
    AIRPLANE_PART_BRAKE = 5,
    AIRPLANE_PART_ELEVATOR = 6,
    AIRPLANE_PART_ROTOR_DISC = 7,
    AIRPLANE_PART_PROPELLER = 8,
};

struct AirplanePart : ModelPart
{
    using ModelPart::ModelPart;
    int type = AIRPLANE_PART_NONE;
    bool breakable = false;
};

class AirplaneModel : public GameObjectModel
{
public:
    static constexpr float kRotorSpeed = 10.0f;  // at and above it the rotor discs show
    static constexpr float kStillSpeed = 5.0f;   // below it the speed counts as 0
    static constexpr float kTailBeyondRudder = 20.0f;

    AirplaneModel() = default;
    ~AirplaneModel() override = default;

    // Builds the parts; without a mesh model only the tail point (origin) and the loaded flag are set.
    void Load(Model* newModel) override;
    // Coming back to life: the debris bodies go, the part tree stays for drawing.
    void Clear() override;
    // Breaks the airplane: every part below the body looks damaged, and each breakable part (the body)
    // becomes a debris body of mass 100 that meets the props, the terrain and the ground plane, pushed along
    // the direction (a zero direction pushes none) with the strength, spun unless it is the root, damped.
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength) override;
    bool IsBroken() const { return broken; }
    // Passes 0 and 1: the parts at the airplane's place, or, broken, where their debris bodies are.
    void DrawPass(const Matrix& worldMatrix, int pass);
    // A speed below 5 is stored as 0.
    void SetFlightState(float speed, const Vector3& control, float throttle);
    // Poses the parts for the step: rotor discs or propellers by the speed (the discs turning with the match
    // clock, seconds), the control surfaces by the controls and the throttle.
    void UpdatePose(const Matrix& worldMatrix, float clock);

    // The gun order: quicksort with a comparator that orders guns on the right (x > 0) by ascending x and
    // leaves those on the left in the order the sort leaves them.
    static void SortGuns(Array<ModelPart*>& guns);
    static float GunX(const ModelPart* part);
    // The gun part a weapon of mount index m sits on: (5 for even m, 2 for odd m) - m / 2.
    static int GunPartIndex(int mountIndex);
    // The share along a top bound bar: -1/3, 0, 1/3 for the even indices 0, 2, 4 and the reverse for the odd.
    static float BoundBarShare(int mountIndex);
    // The weapon mount of index m in the model's frame; the origin pointing along -z when the model has
    // neither gun parts for it nor top bounds.
    void GetMount(int mountIndex, Vector3& point, Vector3& direction) const;

    int GetPartType(const ModelPart* part) const;
    ModelPart* GetBodyPart() const { return bodyPart; }
    const Vector3& GetTailPoint() const { return tailPoint; }
    float GetSpeed() const { return speed; }
    bool IsLoaded() const { return loaded; }

    Vector3 control;
    float speed = 0.0f;
    float throttle = 0.0f;
    ModelPart* bodyPart = nullptr;
    ModelPart* rightWingPart = nullptr;
    ModelPart* leftWingPart = nullptr;
    Array<ModelPart*> topBounds;
    Array<ModelPart*> bottomBounds;
    Array<ModelPart*> sideWeaponParts;
    Array<ModelPart*> gunParts;
    ModelPart* enginePart = nullptr;
    ModelPart* engineCoverPart = nullptr;
    ModelPart* canopyPart = nullptr;
    Array<ModelPart*> exhaustParts;
    Array<ModelPart*> logoParts;
    Array<ModelPart*> hideDecorParts;
    Array<ModelPart*> damageDecorParts;
    Vector3 tailPoint;
    bool loaded = false;
    bool broken = false;

private:
    AirplanePart* AddPart(Mesh* high, Mesh* low, Mesh* highDamaged, Mesh* lowDamaged, int type);
    AirplanePart* AddNamedPart(const char* name, int type);
    void Classify();
};

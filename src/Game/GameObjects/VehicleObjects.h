#pragma once
// The map's other vehicles, each made from its definition and keeping it (wheeled ground vehicles have their
// own header, included here):
// - a naval vehicle ("navalvehicle") sails its map path from rest up to its top speed, rides the water
//   surface and rocks; without a path it rocks where the map put it;
// - a helicopter ("heli") is flown by physics: it holds a hover height its pilot raises and lowers, tilts for
//   speed, turns, levels itself, steers its drift toward its heading, spins two rotors and raises dust near
//   the ground. It always starts at the same point of the world, whatever its definition says;
// - a path mover ("freemoveobj") glides after its path's pose, easing position and orientation toward it.
// The naval vehicle and the path mover may carry a weapon a computer aims.
#include "Game/GameObjects/GroundVehicleObject.h"
#include "Game/GameObjects/TransformEffectParent.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

class HelicopterDef;
class Mesh;
class NavalVehicleDef;
class PathMoveObjectDef;
class PhysicsWorld;

// The rocking of a naval vehicle one step on: the clock advances by speed x dt; the bob is
// sin(frequency x clock) x amplitude and the pitch runs from -maxPitch to +maxPitch in step with it (no
// pitch without an amplitude).
struct NavalSwing
{
    float amplitude = 10.0f;
    float frequency = 1.0f;
    float speed = 1.0f;
    float maxPitch = 0.17453292f; // radians
    float offset = 0.0f;
    float pitch = 0.0f;
    float time = 0.0f;
    void Step(float dt);
};

class NavalVehicleObject : public GameObject
{
public:
    explicit NavalVehicleObject(NavalVehicleDef* def);
    ~NavalVehicleObject() override;
    NavalVehicleDef* GetVehicleDef() const { return m_vehicleDef; }

    void Init() override;
    // The definition's model with its textures, drawn through a plain part model.
    void CreateModel() override;
    // A kinematic hull box of the model's half extents (scaled) and a kinematic sensor sphere of radius 100.
    void CreatePhysics() override;
    // The definition's weapon in slot 0 (none for 0 or an unknown key).
    void CreateWeapons() override;
    // Only the weapons get their AIs: the ship follows its path by itself.
    void SetupAI() override;
    void Update() override;
    void Render(int pass) override;
    // The ship ignores every control.
    bool HandleControlEvent(GameAction& /*action*/) override { return true; }
    Vector3 GetWeaponMountDirection(Weapon* /*weapon*/) override { return Vector3(0.0f, 0.0f, -1.0f); }
    // The gun rides with the ship: its world matrix, the rocking included.
    Matrix GetWeaponBaseTransform(Weapon* /*weapon*/) override { return m_transform; }
    Vector3 GetUpVector() const { return Vector3(0.0f, 1.0f, 0.0f); }

    float GetPathDistance() const { return m_distance; }
    float GetPathSpeed() const { return m_speed; }
    const NavalSwing& GetSwing() const { return m_swing; }
    Weapon* GetWeapon() const { return m_weapon; }

private:
    NavalVehicleDef* m_vehicleDef = nullptr;
    Weapon* m_weapon = nullptr;
    float m_acceleration = 3.0f;
    float m_distance = 0.0f;
    NavalSwing m_swing;
};

// The hover controller's wanted vertical speed: (target - height) within -1..1, plus 0.06.
float HelicopterWantedClimb(float targetHeight, float height);
// The helicopter's drift one step on. Level (|roll| and |pitch| below 0.05) and without input the horizontal
// velocity falls to 0.8 of itself; otherwise, when the horizontal velocity is within 120 degrees of the
// horizontal heading, 80 % of the angle between them is taken out. The vertical part stays.
Vector3 HelicopterDrift(const Vector3& velocity, const Vector3& heading, bool levelWithoutInput);

class Helicopter : public GameObject
{
public:
    // Where every helicopter starts, and the model it always flies.
    static constexpr float kStartX = 496.727f, kStartY = 13.9386f, kStartZ = -208.992f;
    static constexpr const char* kModelFile = "data/models/helicopters/ka50_hi.glm";
    static constexpr const char* kWeaponName = "projectilegun_1";
    // The dust flies only this close above the ground (world units).
    static constexpr float kDustHeight = 12.0f;

    explicit Helicopter(HelicopterDef* def);
    ~Helicopter() override;
    HelicopterDef* GetHelicopterDef() const { return m_heliDef; }

    void Init() override;
    void CreateModel() override;
    // A dynamic body of mass 100: the convex hull of "body_collision" (else the model's bounds box).
    void CreatePhysics() override;
    void CreateWeapons() override;
    // Back at the start point, hovering 10 units above the ground there.
    void Reset() override;
    void Update() override;
    void Render(int pass) override;
    bool HandleControlEvent(GameAction& action) override;
    void SetTarget(GameObject* /*target*/) override {}

    float GetTargetHeight() const { return m_targetHeight; }
    float GetRotorAngle() const { return m_rotorAngle; }
    float GetPitchInput() const { return m_pitchInput; }
    float GetTurnInput() const { return m_turnInput; }
    Weapon* GetWeapon() const { return m_weapon; }
    // The dust system (null without "heli_dust.psc") and whether it emits.
    PSystem* GetDustSystem() const { return m_dust ? m_dust->system : nullptr; }
    bool IsDustEmitting() const;
    const Matrix& GetRotor1Matrix() const { return m_rotor1Matrix; }

    // The ground dust follows the transform the helicopter writes under it.
    class GroundDustParent : public TransformEffectParent
    {
    public:
        GroundDustParent() : TransformEffectParent("heli_dust.psc") {}
    };

private:
    float GroundHeight(float x, float z) const;

    HelicopterDef* m_heliDef = nullptr;
    float m_pitchInput = 0.0f;
    float m_turnInput = 0.0f;
    Mesh* m_bodyMesh = nullptr;
    Mesh* m_rotor1Mesh = nullptr;
    Mesh* m_rotor2Mesh = nullptr;
    float m_rotorAngle = 0.0f;
    GroundDustParent* m_dust = nullptr;
    Matrix m_drawMatrix;
    Weapon* m_weapon = nullptr;
    Matrix m_rotor1Matrix;
    float m_targetHeight = 0.0f;
    bool m_spunUp = false; // the one start-up kick of torque
};

class PathMoveObject : public GameObject
{
public:
    explicit PathMoveObject(PathMoveObjectDef* def);
    ~PathMoveObject() override;
    PathMoveObjectDef* GetMoverDef() const { return m_moverDef; }

    void Init() override;
    void CreateModel() override;
    // A kinematic box of the model's half extents (scaled) without contact response, at the definition's
    // position.
    void CreatePhysics() override;
    void CreateWeapons() override;
    // A navigator with its controller (skill from "aiDifficulty") and each weapon's aiming AI.
    void SetupAI() override;
    void UpdateAI() override {}
    void Update() override;
    void Render(int pass) override;
    // Fire (7) pulls and releases the trigger; every event is handled.
    bool HandleControlEvent(GameAction& action) override;
    // Toward the weapon AI's target in the object's frame; (0, 0, -1) without one or with the target at the
    // object's origin.
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    Matrix GetWeaponBaseTransform(Weapon* /*weapon*/) override { return m_transform; }
    Vector3 GetUpVector() const { return Vector3(0.0f, 1.0f, 0.0f); }

    float GetPathDistance() const { return m_distance; }
    const Vector3& GetPathPoint() const { return m_pathPoint; }
    Weapon* GetWeapon() const { return m_weapon; }

private:
    PathMoveObjectDef* m_moverDef = nullptr;
    Mesh* m_bodyMesh = nullptr;
    Weapon* m_weapon = nullptr;
    float m_acceleration = 3.0f;
    float m_distance = 0.0f;
    Vector3 m_pathPoint;
    Quaternion m_targetOrientation;
};

#pragma once
// The arithmetic of a tank's controls, apart from the object so that each rule can be checked on its own:
// the pad's drive vector, reversing the way a car does, the grip of a track contact on a slope, the
// five-sample speed average, the ground height a tank stands at, the computer's steering and throttle, the
// turret's turn toward the aim marker and the wrap of the turret yaw before interpolation. TankObject's
// drive and aim code (TankObjectDrive.cpp, TankObjectAim.cpp) calls them. Angles are radians.
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

// Drive vector: each axis must pass this before it counts; steering is rescaled over what is left.
constexpr float TANK_ANALOG_DEAD_ZONE = 0.35f;
// A track contact on ground steeper than this (normal height) loses grip while climbing.
constexpr float TANK_STEEP_NORMAL_Y = 0.9f;
constexpr float TANK_STEEP_GRIP = 0.4f;
// Travel direction height above which the tank counts as climbing.
constexpr float TANK_CLIMB_HEIGHT = 0.1f;
constexpr int TANK_SPEED_SAMPLES = 5;
// Track contacts of the tracked body: 0, 1 left, 2, 3 right.
constexpr int TANK_TRACK_CONTACTS = 4;
// Computer drive: the distance (metres) over which the throttle ramps toward a sharp turn's floor.
constexpr float TANK_AI_SLOWDOWN_DISTANCE = 30.0f;
// Computer drive: a heavy build drives while it turns only towards a steering point at least this far
// (metres); nearer, it turns first, so that it faces what it drives at when it gets there.
constexpr float TANK_AI_TURN_WHILE_DRIVING_DISTANCE = 60.0f;
// Fixed step of the match, seconds; the turret's largest turn per step is its speed times this.
constexpr float TANK_FIXED_STEP = 1.0f / 24.0f;

// Steer and throttle of the drive vector (x steers, y drives): each axis ignores its first 0.35; steering
// grows linearly over the rest, the throttle is full on or off.
void TankAnalogDrive(Vector2 v, float& steer, float& throttle);

// Reversing like a car for the local player, applied when the throttle is negative: a light back press
// while steering turns on the spot the other way; a firm one reverses with the steering mirrored (none
// while still rolling forward, speed >= 0); otherwise straight back at full throttle.
void TankNaturalReverse(float& steer, float& throttle, float speed);

// Grip of one track contact: 1 unless climbing (travel height above 0.1); climbing on ground steeper
// than normal height 0.9 gives normalY x 0.4; a contact touching nothing keeps the previous value.
float TankContactTraction(float travelHeight, bool touching, float normalY, float previous);

// Adds one speed sample (m/s) to the five-sample history; every fifth sample the average becomes their
// mean and the index starts again. The index is kept in 0..4 whatever it held.
void TankAddSpeedSample(float samples[TANK_SPEED_SAMPLES], int& index, float& average, float speed);

// The height a tank stands at over ground height g (never below 0): half a metre more on ground whose
// normal height is below 0.95 and another half below 0.9, when g is the terrain itself (within 1 m);
// minus the tracks' offset.
float TankHoverHeight(float groundHeight, float terrainHeight, float terrainNormalY, float trackOffset);

// What a computer tank asks of its tracks this step.
struct TankAIDrive
{
    float steer = 0.0f;
    float throttle = 0.0f;
};

// Computer drive: bounds of the steering gain, 1 / the build's turning coefficient.
constexpr float TANK_AI_MIN_STEER_GAIN = 0.5f;
constexpr float TANK_AI_MAX_STEER_GAIN = 3.0f;

// The steering gain of a build: 1 / turning coefficient within 0.5..3 (a negative coefficient, which heavy
// builds have, gives 0.5; zero gives 3).
float TankComputerSteerGain(float turningCoefficient);

// The throttle falls off as 1 - (gain x h)^2 with the build's gain; a build whose coefficient is not above 0
// steers at the top gain (3) all the same, so that it drives while turning and still holds its line, and
// towards a steering point nearer than 60 m its throttle too falls off at the top gain (it turns first).
// From the controller's heading error h, signed speed request d and distance r, the navigator's next
// heading error h2, the build's turning coefficient, its top speed (m/s) and the AI skill (0..1).
TankAIDrive TankComputerDrive(float h, float d, float r, float h2, float turningCoefficient, float maxSpeed,
                              float skill);

// A turret command of the weapon's aiming AI shaped for the tank: small and negative ones tripled, the
// rest taken to the fourth root (not clamped here).
float TankShapeAIAim(float x);

// The turret's largest turn in one fixed step for a speed in degrees per second; 0 for a speed that is not
// positive or not finite.
float TankTurretStep(float rotSpeedDegPerSec);

// The turret inputs (x pitch, y yaw, each -1..1) that bring the barrel back over the hull's forward axis
// while the tank is driven from outside: ten times the wrapped heading and pitch differences. Zero for a
// direction that is not finite or has no length.
Vector2 TankTurretCentring(const Vector3& hullForward, const Vector3& gunDirection);

// Yaw input toward a yaw error h with turret step l: proportional inside one step (x 0.75 more while the
// hull steers and the turret is not stabilised), full outside it; a stabilised turret countering the
// hull's turn near its aim eases off to 0.6. 0 for l <= 0 or a non-finite error.
float TankTurretYawInput(float h, float l, bool steering, bool stabilised, float steer);
// Pitch input toward a pitch error p: proportional within one step, full outside it; 0 for l <= 0 or a
// non-finite error.
float TankTurretPitchInput(float p, float l);

// Brings the turret yaw before and after a step onto the same side so that interpolating between them
// takes the shorter way (3.0 and -3.0 pass through pi, not 0).
void TankWrapTurretYaw(float& previous, float& current);

#pragma once
// VehicleParams: the physics statistics of a tank's build, read by key from its text configuration, plus the
// engine constants and aim limits the tracked-vehicle physics reads. Call Finish after loading or setting the
// keys: it turns the degree limits into the radian members.
#include "SDK/serializer/Serializable.h"

class File;

class VehicleParams : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "VehicleParams"; }
    Serializable* CreateInstance() override { return new VehicleParams(); }
    // The text form, then Finish. False (and Finish still run) when the text does not parse.
    bool LoadFrom(File* file);
    bool LoadFromFile(const char* name);
    // Radian limits from the degree keys: the turret yaw limit is 0 (none) for a key at or below 0, else the
    // key clamped to 10..360 degrees; the pitch limits are the keys converted as they stand.
    void Finish();

    // Keys (card statistics).
    float mass_t = 30.0f;             // chassis mass, and the least response force
    float power_hp = 600.0f;          // drive force scale
    float maxSpeed_mpers = 10.0f;     // metres per second forward
    float maxBckSpeed_mpers = 4.0f;   // metres per second backward
    float rotSpeed_degpersec = 300.0f; // the most force per track, and the steering differential
    float suspTravel = 50.0f;         // centimetres
    float suspForce = 6000.0f;
    float suspCompression = 0.83f;
    float suspDamping = 0.88f;
    float suspStiffness = 5.88f;
    float frictionSlip = 10.5f;
    float rotSpeedTurret = 30.0f;     // degrees per second
    float maxBreakPower = 30.0f;
    float powerResponseCoef = 1.0f;
    float rotHelperCoef = 11.0f;
    float limitGunZ_deg_symmetrical = 0.0f; // degrees; 0 or less: the turret turns freely
    float limitGunYDown_deg = 8.0f;          // degrees
    float limitGunYUp_deg = 20.0f;           // degrees
    // Sensing: the player's outline highlights tanks within lockDist_m (metres); detectionVal_percent scales
    // the tank's detection ranges and gun cone, stealthVal_percent how hard others find it to detect
    // (fractions, 1 the norm).
    float lockDist_m = 300.0f;
    float detectionVal_percent = 1.0f;
    float stealthVal_percent = 1.0f;

    // Engine constants.
    int gearCount = 4;
    float upshiftFraction = 0.8f;
    float idleRpm = 750.0f;
    float maxRpm = 3000.0f;
    float shiftKickWindow = 0.1f; // seconds of shift progress
    // Set by Finish, radians.
    float turretYawLimit = 0.0f; // 0: none
    float gunPitchDownLimit = 0.0f;
    float gunPitchUpLimit = 0.0f;
};

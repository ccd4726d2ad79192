#pragma once
// TankCfg: the configuration record of a ground vehicle that is not built from cards, read from its text
// file: drive and suspension numbers, armour, sensing and weapon names. Car and truck records (CarCfg) add
// their own keys after these. Defaults come from SetDefaults, which the constructor and LoadFrom run.
#include "SDK/serializer/BasicCfg.h"

#include <cstdint>

class TankCfg : public BasicCfg
{
public:
    TankCfg();
    ~TankCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "TankCfg"; }
    Serializable* CreateInstance() override { return new TankCfg(); }
    void Clear() override;
    virtual void SetDefaults();
    // SetDefaults, then the text form; "limitgun" is turned from degrees into radians. True when the text
    // parsed completely.
    bool LoadFrom(File* file) override;
    bool LoadFromFile(const char* name);
    // Copies the identity, every numeric tank key, the sensing keys, limitgun, the texts (duplicated) and the
    // spare words from another record; not variant, gibs or the car keys.
    virtual void CopyFromCfg(const TankCfg& other);
    // A crew member's name for the record's country (a random country when it has none).
    const char16_t* DrawCrewName() const;

    float life = 1.0f;
    float mass = 27.0f;
    float suspensionStiffness = 20.0f;
    float suspensionDamping = 4.3f;
    float suspensionCompression = 6.4f;
    float frictionSlip = 15.0f;
    float maxSuspensionForce = 75.0f;
    int maxSuspensionTravelCm = 30; // centimetres
    float maxFwdSpeed = 15.0f;      // metres per second
    float minBkwdSpeed = -5.0f;     // metres per second, negative backwards
    float maxMovePower = 50.0f;
    float maxRotationPower = 75.0f;
    float maxBreakPower = 1.0f;
    float powerResponseCoef = 10.0f;
    float frontArmor = 0.0f;
    float sideArmor = 0.0f;
    float rearArmor = 0.0f;
    float bottomArmor = 0.0f;
    float turretFrontArmor = 0.0f;
    float turretSideArmor = 0.0f;
    float turretRearArmor = 0.0f;
    float steeringAdjustement = 1.0f;
    float radarDist = 600.0f;
    float lockDist = 300.0f;
    float stealthVal = 1.0f;
    float detectionVal = 1.0f;
    int iconFrameId = 0;
    char* projectileGun = nullptr; // owned texts (new[]), null when unset
    char* country = nullptr;
    float limitgun = 0.0f; // radians once loaded (degrees in the file)
    char* projectile1 = nullptr;
    // Set by SetDefaults only; no key reads them.
    float linearDamping = 0.1f;
    float angularDamping = 0.5f;
    int32_t spareWords[2] = {};
};

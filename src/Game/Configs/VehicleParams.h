#pragma once
// VehicleParams: the parameter set of a tank build: the combined card attributes (named accessors below
// for the ones the tank reads) plus the gearbox values and the aim limits its tracked-vehicle physics reads.
// The stack calls Finish once after combining the cards; CopyFrom copies a finished set.
// A new set has every attribute 0 except rotHelperCoef (11).
#include "Game/Configs/GameCardParams.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>

class File;
class StackCfg;
class String;
class WeaponParams;

class VehicleParams : public GameCardParams
{
public:
    VehicleParams();

    // The 77 attributes, the spare values, the limits, the finished flag and the gearbox; the name; then
    // ComputeDerived. A CardDataParams that is not a VehicleParams gives its attributes only.
    void CopyFrom(const CardDataParams& other) override;
    // Names the set "constructed_tank", turns the degree limits into radians, marks it finished, scales
    // zoomLevel by 0.001 in place (so call it once per combination), then ComputeDerived.
    void Finish();
    // Mean accuracy and the rotation coefficient from the attributes.
    virtual void ComputeDerived();
    // The speed factor of a surface kind under the current game mode's effect map and ground condition; 1
    // without a game mode or map, or for a kind outside 0..11.
    float GetTerrainSpeedFactor(int surfaceKind) const;
    float GetSurfaceSecondFactor(int surfaceKind) const;

    // A sample set read from a text file: one "<key> <value>" per attribute (the keys of CardDataParams),
    // then Finish. False (Finish still run) when the file is missing or does not parse.
    bool LoadFromFile(const char* name);
    bool LoadFrom(File* file);

    // Attributes the tank reads, by their key names.
    float& mass_t() { return values[CARD_PARAM_MASS]; }
    float& power_hp() { return values[CARD_PARAM_POWER]; }
    float& maxSpeed_mpers() { return values[CARD_PARAM_MAX_SPEED]; }
    float& maxBckSpeed_mpers() { return values[CARD_PARAM_MAX_BCK_SPEED]; }
    float& rotSpeed_degpersec() { return values[CARD_PARAM_ROT_SPEED]; }
    float& suspTravel() { return values[CARD_PARAM_SUSP_TRAVEL]; } // centimetres
    float& suspForce() { return values[CARD_PARAM_SUSP_FORCE]; }
    float& suspCompression() { return values[CARD_PARAM_SUSP_COMPRESSION]; }
    float& suspDamping() { return values[CARD_PARAM_SUSP_DAMPING]; }
    float& suspStiffness() { return values[CARD_PARAM_SUSP_STIFFNESS]; }
    float& frictionSlip() { return values[CARD_PARAM_FRICTION_SLIP]; }
    float& rotSpeedTurret() { return values[CARD_PARAM_ROT_SPEED_TURRET]; } // degrees per second
    float& maxBreakPower() { return values[CARD_PARAM_MAX_BREAK_POWER]; }
    float& powerResponseCoef() { return values[CARD_PARAM_POWER_RESPONSE]; }
    float& rotHelperCoef() { return values[CARD_PARAM_ROT_HELPER]; }
    float& limitGunZ_deg_symmetrical() { return values[CARD_PARAM_LIMIT_GUN_Z]; } // 0 or less: turns freely
    float& limitGunYDown_deg() { return values[CARD_PARAM_LIMIT_GUN_Y_DOWN]; }
    float& limitGunYUp_deg() { return values[CARD_PARAM_LIMIT_GUN_Y_UP]; }
    // The player's outline highlights tanks within lockDist_m (metres); detection scales the tank's
    // detection ranges and gun cone, stealth how hard others find it to detect (fractions, 1 the norm).
    float& lockDist_m() { return values[CARD_PARAM_LOCK_DIST]; }
    float& detectionVal_percent() { return values[CARD_PARAM_DETECTION]; }
    float& stealthVal_percent() { return values[CARD_PARAM_STEALTH]; }
    float& zoomLevel() { return values[CARD_PARAM_ZOOM_LEVEL]; }
    float mass_t() const { return values[CARD_PARAM_MASS]; }
    float power_hp() const { return values[CARD_PARAM_POWER]; }
    float maxSpeed_mpers() const { return values[CARD_PARAM_MAX_SPEED]; }
    float maxBckSpeed_mpers() const { return values[CARD_PARAM_MAX_BCK_SPEED]; }
    float rotSpeed_degpersec() const { return values[CARD_PARAM_ROT_SPEED]; }
    float suspTravel() const { return values[CARD_PARAM_SUSP_TRAVEL]; }
    float suspForce() const { return values[CARD_PARAM_SUSP_FORCE]; }
    float suspCompression() const { return values[CARD_PARAM_SUSP_COMPRESSION]; }
    float suspDamping() const { return values[CARD_PARAM_SUSP_DAMPING]; }
    float suspStiffness() const { return values[CARD_PARAM_SUSP_STIFFNESS]; }
    float frictionSlip() const { return values[CARD_PARAM_FRICTION_SLIP]; }
    float rotSpeedTurret() const { return values[CARD_PARAM_ROT_SPEED_TURRET]; }
    float maxBreakPower() const { return values[CARD_PARAM_MAX_BREAK_POWER]; }
    float powerResponseCoef() const { return values[CARD_PARAM_POWER_RESPONSE]; }
    float rotHelperCoef() const { return values[CARD_PARAM_ROT_HELPER]; }
    float lockDist_m() const { return values[CARD_PARAM_LOCK_DIST]; }
    float detectionVal_percent() const { return values[CARD_PARAM_DETECTION]; }
    float stealthVal_percent() const { return values[CARD_PARAM_STEALTH]; }

    // The owning stack's weapon sets, built on first use; null without a stack or without that weapon.
    WeaponParams* GetPrimaryWeaponParams() const;
    WeaponParams* GetSecondaryWeaponParams() const;
    // The owning stack's bonus helper cards: their bonus codes appended to out, and their code names
    // joined by ";" appended to out. Nothing without a stack.
    void GetBonusCodes(Array<int>& out) const;
    void GetBonusCodeNames(String& out) const;

    StackCfg* stack = nullptr; // the owning stack, not owned
    int32_t spareWord = 0;
    float rotationCoef = 1.0f; // derived: the turning help of the tracked-vehicle physics
    float spareFactor = 1.0f;
    // Gearbox: the physics shifts up above upshiftFraction x maxRpm.
    float upshiftFraction = 0.8f;
    float idleRpm = 750.0f;
    float maxRpm = 3000.0f;
    float shiftKickWindow = 0.1f; // seconds of shift progress
    int32_t gearCount = 4;
    int32_t finished = 0;
    float meanAccuracy = 0.0f; // derived
    float spareValue = 15.0f;  // not copied
    // Set by Finish, radians.
    float turretYawLimit = 0.0f; // 0: none
    float gunPitchDownLimit = 0.0f;
    float gunPitchUpLimit = 0.0f;
};

// The text form of a parameter block ("VehicleParams" with one float key per attribute), through the
// engine's serializer; sample data writes a set with it. The block is not owned.
class VehicleParamsText : public Serializable
{
public:
    explicit VehicleParamsText(CardDataParams* block = nullptr) : m_block(block) {}
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "VehicleParams"; }
    Serializable* CreateInstance() override { return new VehicleParamsText(); }

private:
    CardDataParams* m_block;
    CardDataParams m_own; // described when no block is given
};

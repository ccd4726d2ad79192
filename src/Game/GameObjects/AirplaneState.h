#pragma once
// The airplane's and the boat's replication records and the airplane's timed status effects.
//
// WeaponState: one weapon as it travels to guests: a flags byte (bit 0 firing, bit 1 has a target) and the
// target's object id (0 without one).
//
// DrivenVehicleState, the layout AirplaneState and BoatState share: the base saved state (position,
// orientation, world matrix, the two base words, the object state and any sub-records), then control (3
// floats), flags (32-bit: 8 in the airplane's attitude mode, 16 while boosting), throttle as a signed byte
// (trunc(t x 127), read back as byte / 127), speed, boost energy, the weapon count and a WeaponState per
// weapon. 132 bytes with one weapon, 167 with eight. Each vehicle captures its own fields.
//
// AirplaneEvent: a timed status effect on its airplane (engine, weapons or boost failure, forced boost, a
// factor bonus, invulnerability); a remaining time of -100 keeps it until it is removed.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameObjectSavedState.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class AirplaneObject;
class BoatObject;
class DataBuffer;
class Weapon;

class WeaponState
{
public:
    virtual ~WeaponState() = default;
    virtual void Capture(Weapon* weapon);
    virtual void Write(DataBuffer& buffer);
    virtual void Read(DataBuffer& buffer);

    uint8_t flags = 0;     // bit 0 firing, bit 1 has a target
    uint32_t targetId = 0; // the target's object id, 0 without one
};

class DrivenVehicleState : public GameObjectSavedState
{
public:
    static constexpr int kMaxWeapons = 8;
    static constexpr uint32_t kFlagBoosting = 16;

    ~DrivenVehicleState() override = default;
    void Write(DataBuffer& buffer) override;
    // A failed read (see ReadChecked) leaves the record as it was.
    void Read(DataBuffer& buffer) override { ReadChecked(buffer); }
    // False, changing nothing, for a short buffer, a weapon count above eight, or a non-finite position,
    // orientation, matrix, control, speed or boost energy.
    bool ReadChecked(DataBuffer& buffer);
    // The own fields (not the base ones, not the sub-records) of another record.
    void CopyOwnFrom(const DrivenVehicleState& other);
    // Base fields and own fields of another record (sub-records stay).
    void CopyFrom(const DrivenVehicleState& other);
    // The weapon count and a record of each weapon (at most eight) of the list.
    void CaptureWeapons(const Array<Weapon*>& list);
    // Each weapon of the list, up to the record's count, takes its fire bit and its target: the object of
    // the record's id with bit 1 (none when no object has it), otherwise none.
    void ApplyWeapons(const Array<Weapon*>& list) const;

    static int8_t PackThrottle(float throttle);
    static float UnpackThrottle(int8_t packed);

    Vector3 control;
    uint32_t flags = 0;
    float throttle = 0.0f;
    float speed = 0.0f;
    float boostEnergy = 0.0f;
    uint8_t weaponCount = 0;
    WeaponState weapons[kMaxWeapons];
};

class AirplaneState : public DrivenVehicleState
{
public:
    static constexpr uint32_t kFlagAttitude = 8;

    // Needs an airplane; any other object gives only the base record.
    void Capture(GameObject* object) override;
};

class BoatState : public DrivenVehicleState
{
public:
    // Needs a boat; any other object gives only the base record.
    void Capture(GameObject* object) override;
};

enum AirplaneEventKind : uint8_t
{
    AIRPLANE_EVENT_ENGINE_FAILURE = 0,
    AIRPLANE_EVENT_WEAPONS_FAILURE = 1,
    AIRPLANE_EVENT_BOOST_FAILURE = 2,
    AIRPLANE_EVENT_FORCED_BOOST = 3,
    AIRPLANE_EVENT_FACTOR_BONUS = 4,
    AIRPLANE_EVENT_INVULNERABILITY = 5,
    AIRPLANE_EVENT_KIND_COUNT = 6
};

class AirplaneEvent
{
public:
    static constexpr float kPermanent = -100.0f;

    AirplaneEvent(AirplaneObject* owner, uint8_t kind, float duration, float value)
        : owner(owner), kind(kind), remaining(duration), initialDuration(duration), value(value)
    {
    }
    virtual ~AirplaneEvent() = default;
    // A permanent effect stays active; a timed one runs down by dt and goes inactive at 0.
    virtual void Update(float dt);
    virtual void Begin();
    virtual void End();
    // Same kind only: timed ones add their times, otherwise this one becomes permanent; value and initial
    // duration the larger of the two; active when either is.
    virtual void Merge(const AirplaneEvent& other);
    virtual void MakePermanent() { remaining = kPermanent; }
    virtual bool IsPermanent() const { return remaining < -10.0f; }

    AirplaneObject* owner = nullptr; // not owned
    uint8_t active = 0;
    uint8_t kind = 0;
    float remaining = 0.0f; // seconds
    float initialDuration = 0.0f;
    float value = 0.0f;
};

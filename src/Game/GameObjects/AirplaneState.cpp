/*
 * Carries a vehicle's own flight values and weapon states between a live airplane or boat and a
 * data buffer, and applies timed effects to an airplane. Capture fills a record from the object,
 * Write sends it, ReadChecked takes it in whole or not at all, and ApplyWeapons puts the weapon
 * part back onto live weapons. The shared vehicle record handles serialization; the airplane and
 * boat records differ in Capture. Effects change their owner in Begin and undo that change in End,
 * so the two calls must be paired.
 */
#include "Game/GameObjects/AirplaneState.h"

#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/utils/DataBuffer.h"

#include <algorithm>
#include <cmath>

// --- WeaponState ---------------------------------------------------------------------------------------------

void WeaponState::Capture(Weapon* weapon)
{
    // Cleared before the null check, so an empty slot gives a record that neither fires nor aims.
    // Bit 1 means firing; bit 2 means that targetId holds an id.
    flags = 0;
    targetId = 0;
    if (!weapon)
        return;
    if (weapon->IsFiring())
        flags |= 1;
    if (GameObject* target = weapon->GetTarget())
    {
        flags |= 2;
        targetId = static_cast<uint32_t>(target->GetId());
    }
}

void WeaponState::Write(DataBuffer& buffer)
{
    buffer.WriteUInt8(flags);
    buffer.WriteUInt32(targetId);
}

void WeaponState::Read(DataBuffer& buffer)
{
    flags = buffer.ReadUInt8();
    targetId = buffer.ReadUInt32();
}

// --- DrivenVehicleState, AirplaneState, BoatState -------------------------------------------------------------------------------------------

int8_t DrivenVehicleState::PackThrottle(float t)
{
    // Outside -1..1 (or not a number) the byte would wrap: the throttle never leaves that range.
    const float clamped = std::isfinite(t) ? std::clamp(t, -1.0f, 1.0f) : 0.0f;
    // Truncation goes toward zero: 0.5 becomes 63 and reads back as about 0.496, while -1, 0 and 1
    // survive exactly.
    return static_cast<int8_t>(std::trunc(clamped * 127.0f));
}

float DrivenVehicleState::UnpackThrottle(int8_t packed)
{
    // -128 is no throttle the writer makes; it reads as full reverse.
    return std::max(static_cast<float>(packed) / 127.0f, -1.0f);
}

void AirplaneState::Capture(GameObject* object)
{
    GameObjectSavedState::Capture(object);
    AirplaneObject* plane = object ? object->AsAirplane() : nullptr;
    // For an object that is no airplane, the fields below keep whatever the record held before.
    if (!plane)
        return;
    control = plane->control;
    // The attitude bit is the inverse of directMode, so a reader must negate it to get the mode
    // back.
    flags = (plane->directMode ? 0u : kFlagAttitude) | (plane->boosting ? kFlagBoosting : 0u);
    throttle = plane->throttle;
    speed = plane->GetSpeed();
    boostEnergy = plane->boostEnergy;
    CaptureWeapons(plane->GetWeapons());
}

void BoatState::Capture(GameObject* object)
{
    GameObjectSavedState::Capture(object);
    BoatObject* boat = object ? object->AsBoat() : nullptr;
    if (!boat)
        return;
    control = boat->control;
    flags = boat->boosting ? kFlagBoosting : 0u;
    throttle = boat->throttle;
    speed = boat->GetSpeed();
    boostEnergy = boat->boostEnergy;
    CaptureWeapons(boat->GetWeapons());
}

void DrivenVehicleState::CaptureWeapons(const Array<Weapon*>& list)
{
    // Weapons past kMaxWeapons are left out of the record. All slots are reset first, so a shorter
    // list leaves no weapon of an earlier capture behind.
    weaponCount = static_cast<uint8_t>(std::min(list.Length(), kMaxWeapons));
    for (int i = 0; i < kMaxWeapons; ++i)
        weapons[i] = WeaponState();
    for (int i = 0; i < weaponCount; ++i)
        weapons[i].Capture(list[i]);
}

void DrivenVehicleState::ApplyWeapons(const Array<Weapon*>& list) const
{
    GameMode* mode = GetCurrentGameMode();
    // The record and the live list may differ in length; weapons beyond the shorter one keep their
    // trigger and target.
    const int n = std::min<int>(weaponCount, list.Length());
    for (int i = 0; i < n; ++i)
    {
        Weapon* weapon = list[i];
        if (!weapon)
            continue;
        const WeaponState& w = weapons[i];
        weapon->SetTrigger((w.flags & 1) != 0);
        GameObject* target = nullptr;
        // The record holds 32 bits but the lookup takes 16: without the range test, id 0x10001
        // would be cut to 1 and aim at an unrelated object.
        if ((w.flags & 2) && mode)
            target = w.targetId <= 0xFFFF ? mode->FindEntryById(static_cast<uint16_t>(w.targetId)) : nullptr;
        // Also called with null, so a record without a target, or with an id not found, drops the
        // target the weapon had.
        weapon->SetTarget(target);
    }
}

// The order and width of the fields must match ReadChecked step by step; the throttle travels as a
// single signed byte.
void DrivenVehicleState::Write(DataBuffer& buffer)
{
    GameObjectSavedState::Write(buffer);
    buffer.WriteVector3(control);
    buffer.WriteUInt32(flags);
    buffer.WriteInt8(PackThrottle(throttle));
    buffer.WriteFloat(speed);
    buffer.WriteFloat(boostEnergy);
    // The count written equals the number of weapon records that follow and stays within what
    // ReadChecked accepts.
    const uint8_t n = std::min<uint8_t>(weaponCount, kMaxWeapons);
    buffer.WriteUInt8(n);
    for (int i = 0; i < n; ++i)
        weapons[i].Write(buffer);
}

namespace
{
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A rotation: finite and of unit length but for the drift of float arithmetic. A far longer (or zero) one,
// blended into the drawn orientation, would scale every direction taken from it until it overflows.
bool Rotation(const Quaternion& q)
{
    if (!Finite(q))
        return false;
    // The limits are on the squared length, so lengths from about 0.95 to 1.05 pass.
    const float lengthSq = Quaternion::Dot(q, q);
    return lengthSq > 0.9f && lengthSq < 1.1f;
}
bool Finite(const Matrix& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}
} // namespace

// Returns false with the record unchanged when the buffer runs short, the weapon count is too
// large or a value is unusable. Only the record is restored; the buffer is not rewound here.
bool DrivenVehicleState::ReadChecked(DataBuffer& buffer)
{
    // The base fields are read in place and put back on failure; the own fields go through a scratch copy.
    const Vector3 oldPosition = position;
    const Quaternion oldOrientation = orientation;
    const Matrix oldTransform = transform;
    const uint32_t oldReserved = reserved;
    const float oldTime = time;
    const uint8_t oldState = state;

    GameObjectSavedState::Read(buffer);
    Vector3 readControl;
    buffer.ReadVector3(readControl);
    const uint32_t readFlags = buffer.ReadUInt32();
    const int8_t packed = buffer.ReadInt8();
    const float readSpeed = buffer.ReadFloat();
    const float readEnergy = buffer.ReadFloat();
    const uint8_t n = buffer.ReadUInt8();
    WeaponState readWeapons[kMaxWeapons];
    // The count must be checked before the loop, as it indexes a fixed array of kMaxWeapons
    // entries.
    bool ok = !buffer.Failed() && n <= kMaxWeapons;
    for (int i = 0; ok && i < n; ++i)
        readWeapons[i].Read(buffer);
    // The second Failed test covers the weapon reads. The throttle needs no test, since
    // UnpackThrottle maps any byte into -1..1.
    ok = ok && !buffer.Failed() && Finite(position) && Rotation(orientation) && Finite(transform) &&
         std::isfinite(time) && Finite(readControl) && std::isfinite(readSpeed) && std::isfinite(readEnergy);
    if (!ok)
    {
        position = oldPosition;
        orientation = oldOrientation;
        transform = oldTransform;
        reserved = oldReserved;
        time = oldTime;
        state = oldState;
        return false;
    }
    control = readControl;
    flags = readFlags;
    throttle = UnpackThrottle(packed);
    speed = readSpeed;
    boostEnergy = readEnergy;
    weaponCount = n;
    // Slots from n on are reset, so weapons of a longer earlier record do not linger.
    for (int i = 0; i < kMaxWeapons; ++i)
        weapons[i] = i < n ? readWeapons[i] : WeaponState();
    return true;
}

// Leaves position, orientation and the other base fields alone, for taking over just the vehicle's
// part of a record.
void DrivenVehicleState::CopyOwnFrom(const DrivenVehicleState& other)
{
    control = other.control;
    flags = other.flags;
    throttle = other.throttle;
    speed = other.speed;
    boostEnergy = other.boostEnergy;
    weaponCount = other.weaponCount;
    for (int i = 0; i < kMaxWeapons; ++i)
        weapons[i] = other.weapons[i];
}

// Base fields are named one by one here and in ReadChecked's rollback; a new one that the base
// Read fills needs a line in both.
void DrivenVehicleState::CopyFrom(const DrivenVehicleState& other)
{
    position = other.position;
    orientation = other.orientation;
    transform = other.transform;
    reserved = other.reserved;
    time = other.time;
    state = other.state;
    CopyOwnFrom(other);
}

// --- AirplaneEvent -------------------------------------------------------------------------------------------

void AirplaneEvent::Update(float dt)
{
    // A permanent effect skips the countdown, and its remaining time is not consulted.
    if (IsPermanent())
    {
        active = 1;
        return;
    }
    // With 0.5 left and steps of 0.2, the third step goes below zero and clears active. The
    // owner's change stays until End is called.
    if (remaining > 0.0f)
        remaining -= dt;
    if (remaining <= 0.0f)
        active = 0;
}

void AirplaneEvent::Begin()
{
    active = 1;
    if (!owner)
        return;
    switch (kind)
    {
    case AIRPLANE_EVENT_ENGINE_FAILURE: owner->SetEngineOn(false); break;
    case AIRPLANE_EVENT_WEAPONS_FAILURE: owner->SetArmed(false); break;
    case AIRPLANE_EVENT_BOOST_FAILURE: owner->SetBoostAllowed(false); break;
    case AIRPLANE_EVENT_FORCED_BOOST: owner->SetBoosting(true); break;
    // Added rather than set, so a value of 0.5 lifts each component from 1 to 1.5 and can stack
    // with other changes. End subtracts the current value, so value may change in between only
    // together with factorVector, as Merge does.
    case AIRPLANE_EVENT_FACTOR_BONUS: owner->factorVector += Vector3(value, value, value); break;
    case AIRPLANE_EVENT_INVULNERABILITY: owner->SetInvulnerable(true); break;
    default: break;
    }
}

// The switches are set outright, not counted: with two separate effects of one kind, the first End
// would lift both. Merging effects of the same kind avoids that.
void AirplaneEvent::End()
{
    if (!owner)
        return;
    switch (kind)
    {
    case AIRPLANE_EVENT_ENGINE_FAILURE: owner->SetEngineOn(true); break;
    case AIRPLANE_EVENT_WEAPONS_FAILURE: owner->SetArmed(true); break;
    case AIRPLANE_EVENT_BOOST_FAILURE: owner->SetBoostAllowed(true); break;
    case AIRPLANE_EVENT_FORCED_BOOST: owner->SetBoosting(false); break;
    case AIRPLANE_EVENT_FACTOR_BONUS: owner->factorVector -= Vector3(value, value, value); break;
    case AIRPLANE_EVENT_INVULNERABILITY: owner->SetInvulnerable(false); break;
    default: break;
    }
}

void AirplaneEvent::Merge(const AirplaneEvent& other)
{
    if (other.kind != kind)
        return;
    // Times add up: 3 seconds left and 5 more give 8. If either effect is permanent, the result is
    // too.
    if (!IsPermanent() && !other.IsPermanent())
        remaining += other.remaining;
    else
        MakePermanent();
    // A factor bonus in effect is raised to the larger value at once, so that ending it takes off exactly
    // what was added.
    if (kind == AIRPLANE_EVENT_FACTOR_BONUS && active && owner && other.value > value)
        owner->factorVector += Vector3(other.value - value, other.value - value, other.value - value);
    // Must follow the factor step, which needs the old value: merging 0.5 into an active 0.2 adds
    // 0.3 there, and End later takes off 0.5.
    value = std::max(value, other.value);
    initialDuration = std::max(initialDuration, other.initialDuration);
    active = (active || other.active) ? 1 : 0;
}

#pragma once
// What the airplane and the boat share beyond their state record's layout: the network-client test, the
// state news for the driver's AI, the HUD icon, which contacts count, the slot triggers and the boost store's
// rules. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class CollisionBody;
class EnvObject;
class GameObject;
class PhysicsCollisionInfo;
class Weapon;

namespace driven_vehicle
{
// Whether the current match is a network guest's (its objects are never killed there).
bool IsNetworkClientHere();
// The object's actor's AI hears of the state.
void NotifyStateListener(GameObject* object, int32_t state);
// 155 for an object of the player object's team, else 0 (also without a player object).
int HudIconFrame(GameObject* object);
// The other body of a contact, or none when it is to be ignored (the tunnel and camera groups, 0x0800 and
// 0x2000).
CollisionBody* ContactOther(PhysicsCollisionInfo& contact);
GameObject* ContactObject(CollisionBody* other);
EnvObject* ContactProp(CollisionBody* other);
// Every weapon of the slot: off always stops it; on starts it only while armed.
void SetFiringInSlot(const Array<Weapon*>& weapons, bool on, int slot, bool armed);
// A boost starts only where allowed and with at least a quarter of the store.
bool BoostStarts(bool allowed, bool on, float energy, float capacity);
// One step of the boost store: boosting, the level rises at 2 a second to 1, the throttle is full and the
// energy drains at 1.5 a second (empty: boosting and throttle stop); otherwise the level falls at 2 a second.
void StepBoost(float dt, uint8_t& boosting, float& level, float& throttle, float& energy);
} // namespace driven_vehicle

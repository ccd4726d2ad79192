// Arming shared by the wheeled ground vehicles and the ground cannons.
#pragma once

class GameObject;
class Weapon;

namespace ground_unit
{
// Mounts weapon `id` in slot 0, or nothing when the weapon list does not hold it (the match would otherwise
// mount its default gun).
Weapon* AddKnownWeapon(GameObject* unit, int id);
// Gives every weapon of `unit` its weapon AI; projectile AIs aim within ±yawLimit and ±pitchLimit.
void ArmWeaponAIs(GameObject* unit, float yawLimit, float pitchLimit);
} // namespace ground_unit

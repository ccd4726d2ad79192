// Arming shared by the wheeled ground vehicles, the ground cannons and the airplanes.
#pragma once

class GameObject;
class Weapon;

namespace ground_unit
{
// Mounts weapon `id` in slot 0, or nothing when the weapon list does not hold it (the match would otherwise
// mount its default gun).
Weapon* AddKnownWeapon(GameObject* unit, int id);
// Gives every weapon of `unit` that its owner does not drive its weapon AI; projectile AIs aim within
// ±yawLimit and ±pitchLimit.
void ArmWeaponAIs(GameObject* unit, float yawLimit, float pitchLimit);
} // namespace ground_unit

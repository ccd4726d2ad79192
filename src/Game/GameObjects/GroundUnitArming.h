// Arming shared by the wheeled ground vehicles, the ground cannons, the airplanes and the path movers.
#pragma once

class GameObject;
class Matrix;
class Model;
class NavigatorAI;
class NavigatorAIController;
class PhysicsShape;
class Weapon;

namespace ground_unit
{
// Mounts weapon `id` in slot 0, or nothing when the weapon list does not hold it (the match would otherwise
// mount its default gun).
Weapon* AddKnownWeapon(GameObject* unit, int id);
// Gives every weapon of `unit` that its owner does not drive its weapon AI; projectile AIs aim within
// ±yawLimit and ±pitchLimit.
void ArmWeaponAIs(GameObject* unit, float yawLimit, float pitchLimit);
// Gives the unit's actor a navigator (kind 2) and its controller, the navigator's skill from the definition's
// "aiDifficulty"; null (nothing made) without an actor. The controller is handed back through `controller`.
NavigatorAI* InstallNavigator(GameObject* unit, NavigatorAIController** controller = nullptr);
// The collision shape of a model: the convex hull of its mesh named `hullMesh` (the mesh its user pointer),
// else its bounds box about the bounds' centre; `at` is where the shape sits in the model (the hull mesh's
// default transform, or the identity). Null without a model or when neither can be made.
PhysicsShape* HullOrBoundsShape(Model* model, const char* hullMesh, Matrix& at);
} // namespace ground_unit

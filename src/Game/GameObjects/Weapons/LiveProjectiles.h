#pragma once
// The live projectiles: every shell, mortar round, rocket and mine of the gun family in flight, in one
// program-wide list in the order they were fired. The list owns them: a projectile leaves it only to be
// deleted. The mode's weapon step walks it once per fixed step (UpdateAllProjectiles, from the last to the
// first, so a gun may end the projectile it is handed) and its weapon draw draws it, through the mode base's
// LiveProjectileHooks, which InstallLiveProjectileHooks fills. Main thread only.
#include "SDK/DataStructures/Array.h"

class CollisionObject;
class GameObject;
class Projectile;
class ProjectileGun;

// How much of a shell's penetration limit the owner of a struck body uses up: a game object 1, an intact
// prop 1.2, a prop already struck 0.5, a destructible model 1; -1 for what stops a shell at once (terrain,
// water, forest, a body of nothing).
float ProjectileContactWeight(CollisionObject* struck);

// Appends (the list takes it).
void AddProjectile(Projectile* projectile);
// Takes the first occurrence out, keeping the order of the rest; nothing when absent. Not deleted.
void RemoveProjectile(Projectile* projectile);
const Array<Projectile*>& GetLiveProjectiles();
// Each projectile, last first, to its gun's HandleProjectileContact. A projectile without a gun of the
// family cannot fly on: it is removed and deleted.
void UpdateAllProjectiles();
// With projectiles in the list: the opaque blend, depth test and write, back-face culling, then each
// projectile, last first, to its gun's DrawProjectile.
void DrawAllProjectiles(int pass);
// Removes and deletes every projectile (match end, tests).
void DeleteAllProjectiles();
// Removes and deletes the projectiles the gun fired (its destructor).
void DeleteOwnProjectiles(ProjectileGun* gun);
// Every projectile forgets the object (its target, the shooter it ignores) before the object is deleted.
void ForgetObjectInProjectiles(GameObject* object);
// Points the mode base's live-projectile hooks at the walk and the draw above.
void InstallLiveProjectileHooks();

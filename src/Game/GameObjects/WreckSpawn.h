#pragma once
// How a dying building or gun leaves a wreck: the shared wreck definition (GetWreckPrototype) is filled from
// the object and the match creates its object. A building's wreck takes the building's full rotation and is
// not made at a match start; a gun's keeps the rotation the fill gave it.
class GameObject;

// The new wreck object; none without a game mode, a wreck prototype, or a definition model of the object.
GameObject* SpawnWreckFrom(GameObject* dying, bool takeFullRotation);

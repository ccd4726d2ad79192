#pragma once
// The game's serializable prototypes: one object of every game class that may appear as an element of a
// list in a text file, registered once at start-up before any configuration file is read, in one fixed
// order (kGamePrototypes). It also computes the weapon class codes of the card subtypes and hands out the
// weapon classes' type ids from the class registry.
#include "SDK/serializer/Serializable.h"

// Kinds of weapon whose type ids the registration hands out, in order.
enum EWeaponTypeSlot
{
    WEAPON_TYPE_WEAPON = 0,
    WEAPON_TYPE_MACHINEGUN,
    WEAPON_TYPE_PROJECTILE_GUN,
    WEAPON_TYPE_MORTAR_GUN,
    WEAPON_TYPE_ROCKET_LAUNCHER,
    WEAPON_TYPE_ENV_WEAPON,
    WEAPON_TYPE_MINE_LAYER,
    WEAPON_TYPE_COUNT,
};
extern const char* const kWeaponClassNames[WEAPON_TYPE_COUNT];

// One row of the registration: the class name and its prototype, null while the class is not built yet.
struct GamePrototypeRow
{
    const char* className;
    Serializable* (*prototype)();
};
constexpr int GAME_PROTOTYPE_COUNT = 30;
extern const GamePrototypeRow kGamePrototypes[GAME_PROTOTYPE_COUNT];

// Registers the prototypes (a class whose prototype is registered already is skipped), then the weapon
// type ids.
void RegisterGamePrototypes();
// The class registry's id of a weapon kind; -1 before RegisterGamePrototypes.
int GetWeaponTypeId(int slot);

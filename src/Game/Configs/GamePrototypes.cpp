/*
 * Fills two registries: the serializer's prototypes, taken row by row from kGamePrototypes, and
 * the run-time classes of the weapons. Each row holds a function instead of an object, so a
 * prototype is built only when its row is registered. The weapon class ids end up in
 * s_weaponTypeIds, from which GetWeaponTypeId answers.
 */
#include "Game/Configs/GamePrototypes.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankCfg.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/Unlocks.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameUpdate/GameDetection.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/Reflection/RClassManager.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/sprite/FTFontCfg.h"

// Indexed by EWeaponTypeSlot, so both must keep the same order. Entry 0 is the parent class of the
// others.
const char* const kWeaponClassNames[WEAPON_TYPE_COUNT] = {
    "Weapon", "Machinegun", "ProjectileGun", "MortarGun", "RocketLauncher", "EnvWeapon", "MineLayer",
};

namespace
{
template <typename T> Serializable* Prototype()
{
    // One object per class T, built on the first call. Being static it outlives the call, so its
    // address can be handed to the registry.
    static T s_prototype;
    return &s_prototype;
}

int s_weaponTypeIds[WEAPON_TYPE_COUNT] = {-1, -1, -1, -1, -1, -1, -1};
} // namespace

// Rows with a null prototype are classes not built yet: each joins here, in its row, with its owner.
const GamePrototypeRow kGamePrototypes[GAME_PROTOTYPE_COUNT] = {
    {"BoatCfg", Prototype<BoatCfg>},
    {"PKeyFrame", Prototype<PKeyFrame>},
    {"PAnimComponent", Prototype<PAnimComponent>},
    {"PGroup", Prototype<PGroup>},
    {"PConfig", Prototype<PConfig>},
    {"UnlockItem", Prototype<UnlockItem>},
    {"UnlockEvent", Prototype<UnlockEvent>},
    {"UnlocksMgr", Prototype<UnlocksMgr>},
    {"CarCfg", Prototype<CarCfg>},
    {"MapInfoCfg", Prototype<MapInfoCfg>},
    {"PlaneCfg", Prototype<PlaneCfg>},
    {"TankCfg", Prototype<TankCfg>},
    {"WeaponCfg", Prototype<WeaponCfg>},
    {"PanimStateEntry", Prototype<PanimStateEntry>},
    {"PAnimStatePack", Prototype<PAnimStatePack>},
    {"BasicCfg", Prototype<BasicCfg>},
    {"MarketProduct", Prototype<MarketProduct>},
    {"GameDetectionEntry", Prototype<GameDetectionEntry>},
    {"GameDetectionActionEntry", Prototype<GameDetectionActionEntry>},
    {"GamesDetectionActionBundle", Prototype<GamesDetectionActionBundle>},
    {"SlotCfg", Prototype<SlotCfg>},
    {"PartCfg", Prototype<PartCfg>},
    {"AccCfg", Prototype<AccCfg>},
    {"StackCfg", Prototype<StackCfg>},
    {"CardCfg", Prototype<CardCfg>},
    {"CardSetAction", Prototype<CardSetAction>},
    {"SerializableVector3", Prototype<SerializableVector3>},
    {"MapInfoCfgParams", Prototype<MapInfoCfgParams>},
    {"Weapon_Stats", Prototype<Weapon_Stats>},
    {"FTFontFaceCfg", Prototype<FTFontFaceCfg>},
};

void RegisterGamePrototypes()
{
    for (const GamePrototypeRow& row : kGamePrototypes)
    {
        // An entry missing at the end of the table would be zero-filled, so this test also keeps a
        // null class name away from the lookup below.
        if (!row.prototype)
            continue;
        // The engine registers some of these itself (state animations, fonts): one prototype per class.
        if (Serializable* existing = CreateSerializableByName(row.className))
        {
            // The lookup made a new object just to show that the name is known; it belongs to this
            // loop and is freed here.
            delete existing;
            continue;
        }
        RegisterSerializablePrototype(row.prototype());
    }
    RClassManager* registry = RClassManager::GetInstance();
    for (int i = 0; i < WEAPON_TYPE_COUNT; ++i)
    {
        // A weapon class registered already keeps its id; the others take theirs now, in this order.
        RClassDef* def = registry->FindClass(kWeaponClassNames[i]);
        // Slot 0 comes first in the loop, so "Weapon" is registered before the six classes that
        // name it as their parent.
        if (!def)
            def = registry->RegisterClass(kWeaponClassNames[i], nullptr, i == 0 ? nullptr : "Weapon");
        s_weaponTypeIds[i] = def ? def->iClassID : -1;
    }
}

int GetWeaponTypeId(int slot)
{
    // A slot outside 0 to 6 also gives -1, as does a class the registry could not create.
    return slot >= 0 && slot < WEAPON_TYPE_COUNT ? s_weaponTypeIds[slot] : -1;
}

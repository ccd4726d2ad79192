// The generated cannon: the "projectilegun_1" record and the sample tank's card-built gun both fire a clip of
// three shells 0.5 s apart and reload in 10 s, and the sample build's shells carry their penetration, which gets
// through the build's flank.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(SampleGunData, TheCannonFiresAClipOfThreeAndTheShellsCarryTheirPenetration)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    ScopedDataFolders folders;
    ASSERT_TRUE(folders.UseGeneratedPakAlone());
    RegisterGamePrototypes();
    WeaponMgr::GetInstance().LoadAll();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();

    const WeaponCfg* record = WeaponMgr::GetInstance().FindWeapon("projectilegun_1");
    ASSERT_NE(record, nullptr);

    MapDocument document;
    ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
    auto* tank = dynamic_cast<TankDef*>(document.definitions->FindObjectDef("tank_001"));
    ASSERT_NE(tank, nullptr);
    WeaponParams* primary = tank->GetStack() ? tank->GetStack()->GetPrimaryWeaponParams() : nullptr;
    ASSERT_NE(primary, nullptr);

    for (const WeaponCfg* cfg : {record, static_cast<const WeaponCfg*>(&primary->weaponCfg)})
    {
        EXPECT_EQ(cfg->magSize_int, 3);
        EXPECT_FLOAT_EQ(cfg->seconds_per_round, 0.5f);
        EXPECT_FLOAT_EQ(cfg->reloadTime, 10.0f);
        EXPECT_EQ(cfg->weaponFireType, 1);
        EXPECT_FLOAT_EQ(cfg->bulletSpeed_mpers, 600.0f);
    }
    EXPECT_FLOAT_EQ(record->damage_hp, 500.0f); // a shell's share of the clip's 1500

    // The build's armour is its hull's and turret's alone (other cards add none), and the loaded shell gets
    // through the flank square on.
    VehicleParams* vehicle = tank->GetStack()->GetVehicleParams();
    ASSERT_NE(vehicle, nullptr);
    const float sideArmour = vehicle->values[CARD_PARAM_FRONT_ARMOR + 1];
    EXPECT_GT(sideArmour, 20.0f);
    EXPECT_GT(primary->weaponCfg.penetration_mm, sideArmour);
    bool sawApcr = false;
    for (ProjectileParams* shell : primary->projectiles)
    {
        const char* name = shell && shell->card && shell->card->cardData ? shell->card->cardData->name : "";
        if (strcmp(name, "APCR") == 0)
        {
            sawApcr = true;
            EXPECT_FLOAT_EQ(shell->values[CARD_PARAM_PENETRATION], 170.0f);
            EXPECT_LT(shell->GetPassThroughLimit(), 1.0f) << "a sample shell ends in the first tank it strikes";
            EXPECT_EQ(shell->kindCode, PROJECTILE_CODE_APCR);
        }
    }
    EXPECT_TRUE(sawApcr);

    ProjectileGun gun(&primary->weaponCfg);
    EXPECT_EQ(gun.GetClipRounds(), 3);
    EXPECT_TRUE(gun.IsReady());

    ComponentMgr::GetInstance().Clear();
    CardDataMgr::GetInstance().Clear();
    WeaponMgr::GetInstance().Clear();
}

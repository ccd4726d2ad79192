// The sample match's computer tank carries a complete build of the generated cards.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Follows one tank definition from the map document through its card stack to the vehicle, weapons
// and part record derived from those cards. The prototypes are registered and both managers are
// loaded before the map is read, so that the stack's cards can be matched with their data. The
// checks then go from the slots and names to the parameters built on them.
TEST(SampleTankBuild, TheSampleTankGetsItsParametersFromItsCards)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    ScopedDataFolders folders;
    ASSERT_TRUE(folders.UseGeneratedPakAlone());
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();

    MapDocument document;
    ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
    auto* tank = dynamic_cast<TankDef*>(document.definitions->FindObjectDef("tank_001"));
    ASSERT_NE(tank, nullptr);
    StackCfg* stack = tank->GetStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->CheckSlots(), 1);
    // The seed is compared exactly, so it has to come through the reading of the map unchanged.
    EXPECT_EQ(stack->asmSeed, 4242u);
    std::vector<std::string> names;
    // A card without data is listed as "?", which avoids building a string from a null pointer and
    // shows up below as a missing name.
    for (const CardCfg* card : stack->cards)
        names.push_back(card->cardData ? card->cardData->name : "?");
    // Only presence counts: the order of the cards and further cards in the build do not matter.
    for (const char* name : {"ClassMedium", "T10_Body", "Gun_Single", "Sec_Mortar", "APCR", "MORTAR", "Bonus_ARM"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    VehicleParams* vehicle = stack->GetVehicleParams();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_GT(vehicle->mass_t(), 0.0f);
    EXPECT_NE(stack->GetPrimaryWeaponParams(), nullptr);
    EXPECT_NE(stack->GetSecondaryWeaponParams(), nullptr);
    TankAsmConfig* record = stack->GetTankAsm();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->m_root.config, "body_tank");
    EXPECT_GE(record->CountParts(), 4); // body, tracks, turret, gun
    // Both managers are single instances shared by the whole test program, so their contents would
    // otherwise reach later tests.
    ComponentMgr::GetInstance().Clear();
    CardDataMgr::GetInstance().Clear();
}

/*
 * Checks that the game's serializable classes are registered once each and can be created by name,
 * and that weapon type ids agree with the class registry. RegisterGamePrototypes fills a global
 * list from kGamePrototypes, and the tests read it back through the lookup functions.
 */
#include "Game/Configs/GamePrototypes.h"
#include "SDK/Reflection/RClassManager.h"
#include "SDK/serializer/SValueList.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

TEST(GamePrototypes, RegisteredOnceInTableOrder)
{
    RegisterGamePrototypes();
    // The second call must add nothing; otherwise the copy count below would be 2.
    RegisterGamePrototypes();
    // Holds the highest position met so far and starts below index 0. With positions 5, 2, 6, the
    // 2 must belong to one of the listed engine classes, and 6 is still compared with 5.
    int last = -1;
    for (const GamePrototypeRow& row : kGamePrototypes)
    {
        ASSERT_NE(row.prototype, nullptr) << row.className; // the table is complete
        int found = -1, copies = 0;
        for (int i = 0; i < GetSerializablePrototypeCount(); ++i)
            if (strcmp(GetSerializablePrototype(i)->GetClassName(), row.className) == 0)
            {
                found = found < 0 ? i : found;
                ++copies;
            }
        EXPECT_EQ(copies, 1) << row.className;
        std::unique_ptr<Serializable> made(CreateSerializableByName(row.className));
        ASSERT_NE(made, nullptr) << row.className;
        EXPECT_STREQ(made->GetClassName(), row.className);
        // Classes the engine registers itself come earlier; the game's own keep the table's order.
        if (found > last)
            last = found;
        else
            EXPECT_TRUE(strcmp(row.className, "FTFontFaceCfg") == 0 || strcmp(row.className, "PanimStateEntry") == 0 ||
                        strcmp(row.className, "PAnimStatePack") == 0 || strcmp(row.className, "PKeyFrame") == 0 ||
                        strcmp(row.className, "PAnimComponent") == 0 || strcmp(row.className, "PGroup") == 0 ||
                        strcmp(row.className, "PConfig") == 0)
                << row.className;
    }
    EXPECT_EQ(CreateSerializableByName("ComponentCfg"), nullptr);
    EXPECT_EQ(CreateSerializableByName("CardDataCfg"), nullptr);
}

TEST(GamePrototypes, WeaponTypeIdsComeFromTheClassRegistry)
{
    // Repeated here so that this test also works when run alone.
    RegisterGamePrototypes();
    RClassManager* registry = RClassManager::GetInstance();
    for (int i = 0; i < WEAPON_TYPE_COUNT; ++i)
    {
        RClassDef* def = registry->FindClass(kWeaponClassNames[i]);
        ASSERT_NE(def, nullptr) << kWeaponClassNames[i];
        EXPECT_EQ(GetWeaponTypeId(i), def->iClassID);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(GetWeaponTypeId(i), GetWeaponTypeId(j));
    }
    // The count is the first index past the valid types and must give -1, not a read beyond the
    // table.
    EXPECT_EQ(GetWeaponTypeId(WEAPON_TYPE_COUNT), -1);
}

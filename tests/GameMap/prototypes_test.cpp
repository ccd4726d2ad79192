// The catalogue of definition classes built at start-up.
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

// Checks the catalogue of definition classes as an ordered list, as a factory by class name, and
// as a table with each row registered. The first and last tests build the shared list, compare it
// with the table by index and by class name, then destroy it before they end. The middle test
// creates definitions by name without building the list first.
TEST(DefinitionPrototypesTest, RegisteredClassesAreBuiltInTableOrder)
{
    BuildDefinitionPrototypes();
    ASSERT_GE(GetPrototypeCount(), 3);
    int row = -1;
    for (int i = 0; i < GetPrototypeCount(); ++i)
    {
        ScriptDef* def = GetPrototype(i);
        // The search starts one past the previous match, so a class out of order or listed twice
        // runs off the table and fails. Rows without a registered class are stepped over: after a
        // match at row 0, a class at row 2 is found by trying 1, then 2.
        int at = row + 1;
        while (at < kDefinitionPrototypeRows && strcmp(kDefinitionPrototypeClasses[at], def->GetClassName()) != 0)
            ++at;
        ASSERT_LT(at, kDefinitionPrototypeRows) << def->GetClassName(); // in the table, after the previous one
        row = at;
        EXPECT_EQ(FindPrototypeByClassName(def->GetClassName()), def);
    }
    EXPECT_STREQ(FindPrototypeByClassName("ObjectDef")->GetKeyword(), "object");
    EXPECT_STREQ(FindPrototypeByClassName("MapPointDef")->GetKeyword(), "mapPoint");
    EXPECT_NE(FindPrototypeByClassName("MapPointDef")->GetTypeId(), FindPrototypeByClassName("ActorDef")->GetTypeId());
    EXPECT_EQ(FindPrototypeByClassName("HelicopterDef"), nullptr);
    EXPECT_EQ(FindPrototypeByClassName("BaseDef"), nullptr);
    // An index one past the last prototype gives null.
    EXPECT_EQ(GetPrototype(GetPrototypeCount()), nullptr);

    const int count = GetPrototypeCount();
    BuildDefinitionPrototypes(); // building again replaces the list
    EXPECT_EQ(GetPrototypeCount(), count);
    DestroyDefinitionPrototypes();
    EXPECT_EQ(GetPrototypeCount(), 0);
}

TEST(DefinitionPrototypesTest, CreatingByClassNameGivesTheCallerADefinitionOrNone)
{
    // The caller owns what is created, so the smart pointer frees it.
    std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName("ActorDef"));
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetKeyword(), "actor");
    EXPECT_EQ(CreateDefinitionByClassName("RObject"), nullptr);
    EXPECT_EQ(CreateDefinitionByClassName("BaseDef"), nullptr);
    EXPECT_EQ(CreateDefinitionByClassName(nullptr), nullptr);
}

TEST(DefinitionPrototypesTest, EveryRowIsBuiltWithItsOwnIncreasingClassId)
{
    // The tunnel definitions arrive with the tunnels; until then this table cannot be whole.
    std::string missing;
    // Each name is probed by creating a definition, which is freed at once; the names that give
    // null are joined with commas for the skip message.
    for (const char* name : {"TunnelDef", "TunnelStaticDef"})
        if (std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName(name)); !def)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        GTEST_SKIP() << "not registered yet: " << missing;

    // Both settings are moved off their defaults first, so the checks at the end prove that
    // building resets them.
    MapPathDef::s_normalWidth = 1.0f;
    TrainDef::s_drawWheels = false;
    BuildDefinitionPrototypes();
    // With as many prototypes as rows, index i must be row i, and the loop can compare them
    // directly.
    ASSERT_EQ(GetPrototypeCount(), kDefinitionPrototypeRows);
    for (int i = 0; i < kDefinitionPrototypeRows; ++i)
    {
        EXPECT_STREQ(GetPrototype(i)->GetClassName(), kDefinitionPrototypeClasses[i]) << i;
        if (i > 0)
        {
            // Strictly greater, so no two rows share an id.
            EXPECT_GT(GetPrototype(i)->GetClassId(), GetPrototype(i - 1)->GetClassId()) << i;
        }
    }
    EXPECT_EQ(FindPrototypeByClassName("TankDef"), GetPrototype(9));
    EXPECT_GT(GetPrototype(0)->GetClassId(), 0);
    EXPECT_EQ(FindPrototypeByClassName("HelicopterDef"), nullptr);
    EXPECT_EQ(FindPrototypeByClassName("BasicHumanDef"), nullptr);
    // The comparison is case sensitive and the spellings count as they stand, such as the capital
    // in Wreck.
    const char* const keywords[][2] = {{"EffectDef", "effect"},         {"EffectAreaDef", "effectarea"},
                                       {"LightDef", "light"},           {"PointLightDef", "pointLight"},
                                       {"SpotLightDef", "spotLight"},   {"RacePathMarkingsDef", "mapPath"},
                                       {"WreckObjectDef", "Wreck"},     {"ArtileryDef", "artilery"}};
    for (const auto& row : keywords)
        EXPECT_STREQ(FindPrototypeByClassName(row[0])->GetKeyword(), row[1]) << row[0];
    EXPECT_EQ(GetWreckPrototype(), FindPrototypeByClassName("WreckObjectDef"));
    // The class-wide settings are back to their defaults.
    EXPECT_FLOAT_EQ(MapPathDef::s_normalWidth, 4.0f);
    EXPECT_FLOAT_EQ(MapPathDef::s_selectedWidth, 6.0f);
    EXPECT_EQ(MapPathDef::s_segmentsPerPoint, 12);
    EXPECT_TRUE(TrainDef::s_drawWheels);
    DestroyDefinitionPrototypes();
}

// The catalogue of definition classes built at start-up.
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(DefinitionPrototypesTest, RegisteredClassesAreBuiltInTableOrder)
{
    BuildDefinitionPrototypes();
    ASSERT_GE(GetPrototypeCount(), 3);
    int row = -1;
    for (int i = 0; i < GetPrototypeCount(); ++i)
    {
        ScriptDef* def = GetPrototype(i);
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
    EXPECT_EQ(GetPrototype(GetPrototypeCount()), nullptr);

    const int count = GetPrototypeCount();
    BuildDefinitionPrototypes(); // building again replaces the list
    EXPECT_EQ(GetPrototypeCount(), count);
    DestroyDefinitionPrototypes();
    EXPECT_EQ(GetPrototypeCount(), 0);
}

TEST(DefinitionPrototypesTest, CreatingByClassNameGivesTheCallerADefinitionOrNone)
{
    std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName("ActorDef"));
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetKeyword(), "actor");
    EXPECT_EQ(CreateDefinitionByClassName("RObject"), nullptr);
    EXPECT_EQ(CreateDefinitionByClassName("BaseDef"), nullptr);
    EXPECT_EQ(CreateDefinitionByClassName(nullptr), nullptr);
}

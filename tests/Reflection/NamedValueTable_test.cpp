/*
 * Stores typed values by name in the one shared table and reads them back after overwriting,
 * growth, clearing and destruction.
 */
#include "SDK/Reflection/NamedValueTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(NamedValueTable, TypedValuesByNameAcrossBucketGrowthAndClear)
{
    NamedValueTable* table = NamedValueTable::GetInstance();
    table->SetFloat("speed", 2.5f);
    table->SetInt("lives", -3);
    table->SetBool("alive", true);
    table->SetUInt32("mask", 0xF00Du);
    EXPECT_FLOAT_EQ(table->GetFloat("speed"), 2.5f);
    EXPECT_EQ(table->GetInt("lives"), -3);
    EXPECT_TRUE(table->GetBool("alive"));
    EXPECT_EQ(table->GetFlags("mask"), 0xF00Du);
    // Absent and null names read as zero or false.
    EXPECT_EQ(table->GetInt("absent"), 0);
    EXPECT_FALSE(table->GetBool(nullptr));
    table->SetInt("lives", 4); // overwrite
    EXPECT_EQ(table->GetInt("lives"), 4);

    // Enough names to put many into one bucket and grow it past its first capacity.
    for (int i = 0; i < 2000; ++i)
        table->SetInt(("n" + std::to_string(i)).c_str(), i);
    // Steps of 37 sample 55 of the 2000 names, from n0 to n1998.
    for (int i = 0; i < 2000; i += 37)
        EXPECT_EQ(table->GetInt(("n" + std::to_string(i)).c_str()), i);

    table->Clear();
    EXPECT_EQ(table->GetInt("n5"), 0);
    table->SetInt("other", 9);
    EXPECT_EQ(table->GetInt("other"), 9);
    // The old table pointer must not be used after this; the next GetInstance gives an empty
    // table, which is destroyed again for later tests.
    NamedValueTable::Destroy();
    EXPECT_EQ(NamedValueTable::GetInstance()->GetInt("other"), 0);
    NamedValueTable::Destroy();
}

/*
 * Tests the arithmetic on card attributes: growing a value between its level 1 and level 100
 * figures, combining the values of several cards by the codes in their ops texts, and printing a
 * block. Single-value functions are checked with worked numbers, and the block functions that
 * handle all attributes are then checked for clamping, limits and agreement with them. Tests that
 * expect bad codes install a global assert hook, which has to be set back to null before the test
 * ends.
 */
#include "Game/Configs/CardDataParams.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The value grows by (b / a) to the power (level - 1) / 99. Level 50.5 is halfway, so 100 to 400
// gives 100 * 2 = 200. A start of zero or less has no usable ratio, and there level 1 already
// includes one 99th of the span: -2 + 5 / 99.
TEST(CardParams, LevelCurveGrowsByTheSameFactorEachLevel)
{
    struct Case
    {
        float a, b, level, expected;
    } cases[] = {
        {100, 400, 1, 100},   {100, 400, 100, 400}, {100, 400, 50.5f, 200},
        {0, 99, 1, 1},        {0, 99, 100, 99},     {-2, 3, 100, 3},
        {-2, 3, 1, 5.0f / 99.0f - 2.0f}, {0, 0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(InterpolateCardValue(c.a, c.b, c.level), c.expected, 1e-3f)
            << c.a << " to " << c.b << " at " << c.level;
}

TEST(CardParams, BlockInterpolationClampsTheLevelAndKeepsEqualValues)
{
    CardDataParams one, hundred, out;
    one.Reset();
    hundred.Reset();
    one.values[CARD_PARAM_MASS] = 100;
    hundred.values[CARD_PARAM_MASS] = 400;
    // Equal ends must come back exactly, without rounding from the power function, hence the exact
    // comparison in the loop.
    one.values[5] = hundred.values[5] = 5;
    struct Case
    {
        float level, mass;
    } cases[] = {{0, 100}, {-5, 100}, {250, 400}, {50.5f, 200}};
    // Levels below 1 act as 1 and levels above 100 act as 100.
    for (const Case& c : cases)
    {
        InterpolateCardParams(one, hundred, c.level, out);
        EXPECT_NEAR(out.values[CARD_PARAM_MASS], c.mass, 1e-3f) << c.level;
        EXPECT_EQ(out.values[5], 5.0f) << c.level;
    }
}

TEST(CardParams, CombinationGroupsSummandsFactorsAndOverrides)
{
    const float values[] = {10, 20, 2};
    const char* plain[] = {"", "", "mass_t=M1"};
    // An empty ops text makes a value a summand, so this is (10 + 20) * 2. For life_hp the M1
    // entry does not apply, and the 2 is added as well.
    EXPECT_FLOAT_EQ(CombineCardValues(values, 3, "mass_t", plain), 60);
    EXPECT_FLOAT_EQ(CombineCardValues(values, 3, "life_hp", plain), 32); // the factor names mass_t only
    const char* override[] = {"", "*=OV", "mass_t=M1"};
    // An override replaces the whole result, so the 10 and the factor 2 are both ignored.
    EXPECT_FLOAT_EQ(CombineCardValues(values, 3, "mass_t", override), 20);
    const float bonus[] = {10, 5, 3, 2};
    const char* groups[] = {"", "mass_t=B2", "mass_t = M2", "mass_t=B"};
    // A factor with the suffix 2 multiplies the summands with the same suffix: 5 * 3 = 15, while
    // 10 and 2 are added unchanged.
    EXPECT_FLOAT_EQ(CombineCardValues(bonus, 4, "mass_t", groups), 10 + 15 + 2);
    EXPECT_FLOAT_EQ(CombineCardValues(values, 0, "mass_t", plain), 0);
}

TEST(CardParams, OpsEntriesReadAlikeWhateverTheSeparators)
{
    for (const char* ops : {"life_hp=B,*=M", "*=M life_hp=B", "life_hp = B , * = M", "*  M  life_hp  B"})
    {
        // An entry naming the key wins over the star entry even when the star comes first; keys
        // without an entry of their own fall back to the star.
        EXPECT_EQ(FindCardOp(ops, "life_hp"), CARD_OP_B) << ops;
        EXPECT_EQ(FindCardOp(ops, "mass_t"), CARD_OP_M) << ops;
    }
    // Keys are compared whole: mass_t is not taken for the start of mass_t_x, which therefore gets
    // the default.
    EXPECT_EQ(FindCardOp("mass_t=B2", "mass_t_x"), CARD_OP_B1);
}

TEST(CardParams, BadOpsAreReportedAndCountAsFirstBase)
{
    std::vector<std::string> reports;
    // The hook is a plain function pointer, so the lambda cannot capture and reaches the local
    // list through this static.
    static std::vector<std::string>* s_reports;
    s_reports = &reports;
    SetAssertAnswerOverride([](const char* text, const char*) {
        s_reports->push_back(text);
        return static_cast<int>(ASSERT_ANSWER_CONTINUE);
    });
    EXPECT_EQ(FindCardOp(nullptr, "mass_t"), CARD_OP_B1);
    EXPECT_EQ(FindCardOp("mass_t=X9", "mass_t"), CARD_OP_B1);
    // A key longer than 127 characters is cut, not overrun; its cut form matches nothing here.
    std::string longKey(300, 'k');
    EXPECT_EQ(FindCardOp((longKey + "=OV").c_str(), longKey.c_str()), CARD_OP_B1);
    EXPECT_EQ(FindCardOp((longKey + "=OV").c_str(), std::string(127, 'k').c_str()), CARD_OP_OV);
    // The hook is removed before the ASSERT below can leave the test, as the list it writes to is
    // local.
    SetAssertAnswerOverride(nullptr);
    // The null ops and the unknown code X9 are reported. The overlong key is not.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("Expression: ops"), std::string::npos);
    EXPECT_NE(reports[1].find("Expression: 0"), std::string::npos);
}

TEST(CardParams, MoreThan128BlocksCombineTheFirst128)
{
    std::vector<CardDataParams> blocks(200);
    std::vector<const CardDataParams*> pointers;
    std::vector<const char*> ops(200, "");
    for (CardDataParams& block : blocks)
    {
        block.Reset();
        pointers.push_back(&block);
    }
    CardDataParams out;
    CombineCardParams(200, pointers.data(), ops.data(), out);
    // Attribute 2 is 1 after Reset and empty ops add up, so the sum equals the number of blocks
    // used.
    EXPECT_FLOAT_EQ(out.values[2], 128.0f);
}

// The block combination reads each ops text once for all attributes: every attribute comes out as the one-key
// combination gives it, and a bad code is reported as often.
TEST(CardParams, BlockCombinationMatchesEachAttributesOwnCombination)
{
    const std::vector<const char*> ops = {
        "",
        "*=M1",
        "mass_t=OV, *=B2",
        "*=M, life_hp=B, *=M2",
        "power_hp=OV,\x20maxSpeed_mpers=OV,\x20maxBckSpeed_mpers=OV,\x20powerResponseCoef=OV",
        "frictionSlip = B1 , maxBreakPower=B hardTerrain_percent  M2",
        "life_hp=X9, *=B",
        "mass_t=B2, mass_t=OV",
    };
    std::vector<CardDataParams> blocks(ops.size());
    std::vector<const CardDataParams*> pointers;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // The pattern gives values from 0.5 to 10.5 that differ between neighbours, so a mixed-up
        // block or attribute shows. Block 1, attribute 2 gets 0.5 + 13 % 11 = 2.5.
        for (int k = 0; k < CARD_PARAM_COUNT; ++k)
            blocks[i].values[k] = 0.5f + float((i * 7 + size_t(k) * 3) % 11);
        pointers.push_back(&blocks[i]);
    }
    static int s_reports;
    s_reports = 0;
    SetAssertAnswerOverride([](const char*, const char*) {
        ++s_reports;
        return static_cast<int>(ASSERT_ANSWER_CONTINUE);
    });
    CardDataParams combined;
    CombineCardParams(int(ops.size()), pointers.data(), ops.data(), combined);
    const int blockReports = s_reports;
    s_reports = 0;
    // Must hold one value per ops text, so the list above may not grow beyond 16 entries.
    float gathered[16];
    for (int k = 0; k < CARD_PARAM_COUNT; ++k)
    {
        for (size_t i = 0; i < blocks.size(); ++i)
            gathered[i] = blocks[i].values[k];
        EXPECT_EQ(combined.values[k], CombineCardValues(gathered, int(ops.size()), kCardParamKeys[k], ops.data()))
            << kCardParamKeys[k];
    }
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(blockReports, 1); // life_hp's unknown code, once
    EXPECT_EQ(s_reports, 1);
}

TEST(CardParams, DumpWritesOneBoundedLinePerAttribute)
{
    CardDataParams block;
    block.Reset();
    char buffer[CARD_PARAMS_DUMP_SIZE];
    int length = block.Dump(buffer, sizeof(buffer));
    std::string text(buffer, static_cast<size_t>(length));
    // A line is 50 characters: the name padded to 40, the equals sign, the number in 8 places and
    // the line break.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "mass_t" + std::string(34, ' ') + "=   0.000\n");
    EXPECT_EQ(length, CARD_PARAM_COUNT * 50);
    EXPECT_EQ(text.substr(text.size() - 50), "launchSpeed" + std::string(29, ' ') + "=   1.000\n");
    char small[120];
    EXPECT_EQ(block.Dump(small, sizeof(small)), 100); // two whole lines fit, never a part of the third
    block.values[3] = 1e30f;                           // prints wider than a line
    EXPECT_LT(block.Dump(buffer, sizeof(buffer)), static_cast<int>(sizeof(buffer)));
}

/*
 * Checks the random build generator and the card filters. GenerateStack takes a seed, ranges for
 * level and quality, and an optional class and name preference; the tests run it over fixed seeds
 * and look at the cards, seed and paint of the result. Has and Describe reduce a stack to plain
 * names and values for these comparisons. StackGen is also driven directly, to see its card pool
 * and whether its random state moved. The filters are tested apart from the generator, on cards
 * put together by hand.
 */
#include "TankBuildFixture.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackGen.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Misc.h"
#include "utils/LogCapture.h"

#include <memory>
#include <string>
#include <vector>

using StackGeneration = TankBuildFixture;

namespace stack_gen_test
{
// Plain copies of what a build holds, so two builds can be compared without regard to their card
// objects.
struct Build
{
    std::vector<std::string> cards;
    std::vector<int> levels;
    uint32_t asmSeed = 0;
    uint32_t patternSeed = 0;
};

Build Describe(const StackCfg& stack)
{
    Build build;
    for (const CardCfg* card : stack.cards)
    {
        // A card without a definition shows up as "?", which keeps its place in the list and
        // avoids reading a name through a null pointer.
        build.cards.push_back(card->cardData ? card->cardData->name : "?");
        build.levels.push_back(card->level);
    }
    build.asmSeed = stack.asmSeed;
    build.patternSeed = stack.m_paint->m_patternSeed;
    return build;
}

// Compares whole names, so "TD" does not match "ClassTD". Cards without a definition are passed
// over.
bool Has(const StackCfg& stack, const char* name)
{
    for (const CardCfg* card : stack.cards)
        if (card->cardData && std::string(card->cardData->name) == name)
            return true;
    return false;
}
} // namespace stack_gen_test

TEST_F(StackGeneration, TheSeedRepeatsTheBuildAndItsPaint)
{
    Load();
    LogCapture log;
    // The first case has ranges of one value, the second real ranges whose upper end is left out:
    // levels 1 to 9 and qualities 0 to 2.
    struct Case
    {
        int minLevel, maxLevel, minQuality, maxQuality;
    } cases[] = {{5, 5, 1, 1}, {1, 10, 0, 3}};
    for (const Case& c : cases)
    {
        for (uint32_t seed : {1u, 12345u, 0xFFFFFFF0u})
        {
            StackCfg a, b;
            // Class -1 and a null name mean no preference, so the seed and the ranges alone decide
            // the build.
            ASSERT_TRUE(GenerateStack(&a, seed, c.minLevel, c.maxLevel, c.minQuality, c.maxQuality, -1, nullptr));
            ASSERT_TRUE(GenerateStack(&b, seed, c.minLevel, c.maxLevel, c.minQuality, c.maxQuality, -1, nullptr));
            stack_gen_test::Build ba = stack_gen_test::Describe(a), bb = stack_gen_test::Describe(b);
            EXPECT_EQ(ba.cards, bb.cards);
            EXPECT_EQ(ba.levels, bb.levels);
            EXPECT_EQ(ba.asmSeed, seed);
            EXPECT_EQ(bb.asmSeed, seed);
            EXPECT_TRUE(a.m_paint->Equals(b.m_paint));
            PaintScheme expected;
            // The paint comes from the build's own seed, reinterpreted as signed: 0xFFFFFFF0
            // becomes -16. Generating it separately shows that the cards drawn do not influence
            // the paint.
            PaintScheme::Generate(static_cast<int32_t>(seed), expected);
            EXPECT_TRUE(a.m_paint->Equals(&expected));
            for (const CardCfg* card : a.cards)
            {
                // Cards completing the build (ammunition, bonus cards) follow their own rules.
                if (card->cardData->type == CARD_PROJECTILE || card->cardData->type == CARD_HELPER)
                    continue;
                EXPECT_GE(card->level, c.minLevel);
                EXPECT_LE(card->level, c.minLevel < c.maxLevel ? c.maxLevel - 1 : c.maxLevel);
                EXPECT_GE(card->quality, c.minQuality);
                EXPECT_LE(card->quality, c.minQuality < c.maxQuality ? c.maxQuality - 1 : c.maxQuality);
            }
        }
    }
}

TEST_F(StackGeneration, PoolDrawsStayBelowTheMaximumAndOneValueRangesDrawNothing)
{
    Load();
    StackCfg stack;
    struct Case
    {
        int minLevel, maxLevel;
        bool steps;
    } cases[] = {{1, 10, true}, {5, 5, false}};
    for (const Case& c : cases)
    {
        StackGen generator(&stack);
        // A known starting state lets GetState reveal whether AddAllCards drew anything. For
        // levels 1 to 10 it must have moved; for 5 to 5 with quality 2 to 2 it must still be 99.
        generator.SetState(99);
        generator.AddAllCards(c.minLevel, c.maxLevel, 2, 2);
        EXPECT_EQ(generator.GetState() != 99, c.steps);
        std::vector<bool> seen(11, false);
        for (const StackGen::TCardInfo& entry : generator.GetPool())
        {
            ASSERT_GE(entry.card->level, c.minLevel);
            ASSERT_LE(entry.card->level, c.steps ? c.maxLevel - 1 : c.maxLevel);
            EXPECT_EQ(entry.card->quality, 2);
            seen[entry.card->level] = true;
        }
        // The pool holds one entry per known card, whatever the ranges are.
        EXPECT_EQ(generator.GetPool().Length(), CardDataMgr::GetInstance().GetCount());
    }
}

TEST_F(StackGeneration, RocketLaunchersAreRolledOnlyOnTankBodies)
{
    Load();
    LogCapture log;
    int rockets = 0;
    const int runs = 1000;
    // The seeds are fixed, so the count of rocket builds is the same on each run and the limits
    // below, 100 and 200 out of 1000, cannot fail by chance.
    for (uint32_t seed = 1; seed <= runs; ++seed)
    {
        StackCfg tank;
        GenerateStack(&tank, seed, 1, 1, 0, 0, CLS_LIGHT_T, nullptr);
        ASSERT_TRUE(stack_gen_test::Has(tank, "ClassTank"));
        ASSERT_TRUE(stack_gen_test::Has(tank, "Hull"));
        bool rocket = stack_gen_test::Has(tank, "Rocket");
        rockets += rocket ? 1 : 0;
        // The rocket takes the turret's place; the missiles replace the shells.
        EXPECT_NE(rocket, stack_gen_test::Has(tank, "Turret"));
        EXPECT_EQ(rocket, stack_gen_test::Has(tank, "MISSILE"));
        // The first hundred seeds are enough for destroyers, since here the rocket launcher must
        // be absent in each build and no share is measured.
        if (seed <= 100)
        {
            StackCfg destroyer;
            GenerateStack(&destroyer, seed, 1, 1, 0, 0, CLS_MEDIUM_D, nullptr);
            EXPECT_TRUE(stack_gen_test::Has(destroyer, "TD"));
            EXPECT_TRUE(stack_gen_test::Has(destroyer, "Turret"));
            EXPECT_FALSE(stack_gen_test::Has(destroyer, "Rocket"));
        }
    }
    EXPECT_GE(rockets, runs * 10 / 100);
    EXPECT_LE(rockets, runs * 20 / 100);
}

TEST_F(StackGeneration, ClassAndNamePreferencesFallBackToTheWholePool)
{
    // A class whose component offers no place for a body, needed for the CLS_SCOUT_T case below.
    // Both cards have to be added before Load.
    Component("class_empty", "type SPECIAL_CLASS\n");
    AddCard("ClassEmpty", "CLASS", "CLS_SCOUT_T", "class_empty");
    AddCard("Upgrade", "ACC", "ACC_UPGRADE_GUN", "radar");
    Load();
    LogCapture log;
    // The preference narrows a choice only where something matches it. With the pattern "TD" the
    // class and body are ClassTD and TD, while tracks and engine, whose names lack "TD", are still
    // drawn from the whole pool.
    struct Case
    {
        int tankClass;
        const char* pattern;
        std::vector<std::string> expected; // cards the build must hold
        std::vector<std::string> absent;
    } cases[] = {
        {CLS_MEDIUM_D, nullptr, {"ClassTD", "TD", "Tracks", "Engine", "Turret", "Gun"}, {"ClassTank", "Hull"}},
        {-1, "TD", {"ClassTD", "TD", "Tracks", "Engine"}, {"ClassTank"}},
        {CLS_LIGHT_T, "", {"ClassTank", "Hull", "Tracks"}, {"ClassTD"}},
        // A class without places for a body holds its class and engine, and nothing is completed.
        {CLS_SCOUT_T, nullptr, {"ClassEmpty", "Engine"}, {"Hull", "TD", "Tracks", "Turret", "Gun", "Radar", "AP"}},
    };
    for (const Case& c : cases)
    {
        for (uint32_t seed : {3u, 4u, 5u})
        {
            StackCfg stack;
            GenerateStack(&stack, seed, 1, 1, 0, 0, c.tankClass, c.pattern);
            for (const std::string& name : c.expected)
            {
                EXPECT_TRUE(stack_gen_test::Has(stack, name.c_str())) << name << " seed " << seed;
            }
            for (const std::string& name : c.absent)
            {
                EXPECT_FALSE(stack_gen_test::Has(stack, name.c_str())) << name << " seed " << seed;
            }
        }
    }
    StackCfg scout;
    GenerateStack(&scout, 8, 1, 1, 0, 0, CLS_SCOUT_T, nullptr);
    // The upgrade card may turn up in such a build but need not, so it is tolerated here and not
    // listed as expected above.
    for (const std::string& name : CardNames(scout))
    {
        EXPECT_TRUE(name == "ClassEmpty" || name == "Engine" || name == "Upgrade") << name;
    }
}

TEST_F(StackGeneration, GeneratedStacksAreNewAndComplete)
{
    Load();
    LogCapture log;
    for (uint32_t seed : {0u, 6u, 7u})
    {
        // The caller owns the returned stack, hence the unique_ptr.
        std::unique_ptr<StackCfg> stack(CreateGeneratedStackAt(3, 1, seed));
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->CheckSlots(), 1) << seed;
        for (const CardCfg* card : stack->cards)
        {
            if (card->cardData->type != CARD_PROJECTILE && card->cardData->type != CARD_HELPER)
            {
                EXPECT_EQ(card->level, 3);
            }
        }
        StackCfg again;
        GenerateStackAt(&again, 3, 1, seed);
        // Seed 0 is left out: two calls with it are not expected to give the same build, whereas 6
        // and 7 must repeat.
        if (seed != 0)
        {
            EXPECT_EQ(CardNames(again), CardNames(*stack));
        }
    }
}

// Two cards share the subtype CLS_HEAVY_T but differ in type, and a third has no definition. That
// separates filters reading the card itself (level, quality) from those needing its definition
// (class, name).
TEST(StackFilters, EachFilterAcceptsItsCards)
{
    CardDataCfg classData, bodyData;
    classData.name = StrDup("ClassHeavyTank");
    classData.type = CARD_CLASS;
    classData.subtype = CLS_HEAVY_T;
    bodyData.name = StrDup("HeavyHull");
    bodyData.type = CARD_BODY;
    bodyData.subtype = CLS_HEAVY_T;
    CardCfg classCard, bodyCard, bare;
    classCard.cardData = &classData;
    classCard.level = 5;
    classCard.quality = 2;
    bodyCard.cardData = &bodyData;
    bodyCard.level = 9;
    bare.level = 5;
    // Both ends belong to a filter's range, unlike the generator's: quality 2 passes the filter
    // from 1 to 2.
    StackFilterLevel level(5, 8);
    StackFilterQuality quality(1, 2);
    StackFilterClass cls(CLS_HEAVY_T);
    StackFilterName contains("Heavy", false), prefix("Heavy", true);
    // Null entries are skipped. With nothing left to check, the "and" filter accepts each card and
    // the "or" filter none.
    StackFilterAnd none4(nullptr, nullptr, nullptr, nullptr);
    StackFilterOr noneOr(nullptr, nullptr, nullptr, nullptr);
    StackFilterAnd both(&level, &cls, nullptr, nullptr);
    StackFilterOr either(&level, &cls, nullptr, nullptr);
    // The class filter wants a class card, so the body is refused despite its equal subtype. Level
    // 9 lies outside 5 to 8, which makes the body fail "or" as well, while the bare card passes
    // there on its level 5.
    struct Case
    {
        const char* name;
        const StackFilters::Filter* filter;
        bool classCard, bodyCard, bare;
    } cases[] = {
        {"level", &level, true, false, true},         {"quality", &quality, true, false, false},
        {"class", &cls, true, false, false},          {"contains", &contains, true, true, false},
        {"prefix", &prefix, false, true, false},      {"and of nulls", &none4, true, true, true},
        {"or of nulls", &noneOr, false, false, false}, {"and", &both, true, false, false},
        {"or", &either, true, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.filter->Accepts(&classCard), c.classCard) << c.name;
        EXPECT_EQ(c.filter->Accepts(&bodyCard), c.bodyCard) << c.name;
        EXPECT_EQ(c.filter->Accepts(&bare), c.bare) << c.name;
    }
    // A list accepts a card if one of its filters does, and an empty list accepts nothing. "Hull"
    // lets the body through and the class filter the class card.
    StackFilterList list;
    EXPECT_FALSE(list.AnyAccepts(&classCard));
    list.Add(NewStackFilterName("Hull"));
    list.Add(NewStackFilterClass(CLS_HEAVY_T));
    EXPECT_TRUE(list.AnyAccepts(&classCard));
    EXPECT_TRUE(list.AnyAccepts(&bodyCard));
    EXPECT_FALSE(list.AnyAccepts(&bare));
    // A pattern of 300 characters is cut to kMaxPattern.
    StackFilterName longName(std::string(300, 'x').c_str(), false);
    EXPECT_EQ(longName.length, StackFilterName::kMaxPattern);
    // The definitions are locals of this function. The cards drop their pointers before going out
    // of scope, so no card is destroyed while still pointing at one.
    classCard.cardData = bodyCard.cardData = nullptr;
}

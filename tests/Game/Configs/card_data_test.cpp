/*
 * Checks the card catalogue from file to instance: each test writes a few small files, loads them
 * through the managers and looks at what was kept, reported or computed. The managers are shared
 * by the whole process and emptied by the fixture around each test, which is why ids such as 1 and
 * 7 can be used again. Where a message is expected, the log capture starts before the call that
 * writes it, and asserts raised while loading are collected in s_asserts instead of stopping the
 * run.
 */
#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "SDK/math/Random.h"
#include "utils/LogCapture.h"

#include <memory>

using CardData = ConfigsFixture;

namespace
{
// The required keys of a card, followed by extra as it stands. Each line in extra must end with a
// newline, or the closing brace would join the last value.
std::string CardBody(const std::string& name, int id, const std::string& type, const std::string& extra = "")
{
    return "name \"" + name + "\"\nid " + std::to_string(id) + "\ntype " + type + "\n" + extra;
}
} // namespace

// Four cases: a component that is loaded, one that is not, a BODY card naming none, and an ENGINE
// card naming none. Only the two middle ones go, since an engine needs no component.
TEST_F(CardData, CardsWithoutTheirComponentAreDropped)
{
    Component("hull_a", "type BODY_TANK\n");
    Card("body_ok", CardBody("BodyOk", 1, "BODY", "component \"hull_a\"\n"));
    Card("body_bad", CardBody("BodyBad", 2, "BODY", "component \"hull_x\"\n"));
    Card("body_none", CardBody("BodyNone", 3, "BODY"));
    Card("engine", CardBody("Engine", 4, "ENGINE"));
    ComponentMgr::GetInstance().LoadAll();
    LogCapture log;
    CardDataMgr::GetInstance().LoadAll();
    EXPECT_NE(FindCardData("BodyOk"), nullptr);
    EXPECT_NE(FindCardData("Engine"), nullptr);
    EXPECT_EQ(FindCardData("BodyBad"), nullptr);
    EXPECT_EQ(FindCardData("BodyNone"), nullptr);
    EXPECT_EQ(FindCardDataById(2), nullptr);
    // Type -1 counts cards of every type: BodyOk and Engine are left.
    EXPECT_EQ(CardDataMgr::GetInstance().CountOfType(-1), 2);
    EXPECT_NE(log.Text().find("BodyBad->hull_x\n"), std::string::npos);
    EXPECT_NE(log.Text().find("BodyNone->"), std::string::npos);
}

// The files are listed as 30, 10, 20, 7, 7 and must come out as 7, 7, 10, 20, 30. Cards sharing an
// id are reported but both kept, hence the count of 5 and id 10 at index 2.
TEST_F(CardData, ListIsSortedByIdAndDuplicateIdsReported)
{
    Card("c30", CardBody("C30", 30, "ENGINE"));
    Card("c10", CardBody("C10", 10, "ENGINE"));
    Card("c20", CardBody("C20", 20, "ENGINE"));
    Card("a", CardBody("A", 7, "ENGINE"));
    Card("b", CardBody("B", 7, "ENGINE"));
    LogCapture log;
    CardDataMgr::GetInstance().LoadAll();
    ASSERT_EQ(CardDataMgr::GetInstance().GetCount(), 5);
    EXPECT_EQ(GetCardDataAt(0)->id, 7);
    EXPECT_EQ(GetCardDataAt(2)->id, 10);
    EXPECT_EQ(GetCardDataAt(4)->id, 30);
    // An index past either end gives null, so callers may probe without checking the count.
    EXPECT_EQ(GetCardDataAt(5), nullptr);
    EXPECT_EQ(GetCardDataAt(-1), nullptr);
    ASSERT_NE(FindCardDataById(7), nullptr);
    // One report for the one pair. The fixture answers the assert with "continue", which lets the
    // load finish.
    ASSERT_EQ(s_asserts.size(), 1u);
    EXPECT_NE(s_asserts[0].find("CARDS WITH SAME ID ERROR: A[7] and B[7]"), std::string::npos);
    EXPECT_NE(log.Text().find("CARDS WITH SAME ID ERROR: A[7] and B[7]"), std::string::npos);
}

TEST_F(CardData, DefaultAmmunitionAndClassCards)
{
    // Listed as HEAT, AP, APCR, the reverse of the order expected below, so the default shells
    // cannot simply follow the file list.
    Card("heat", CardBody("HEAT", 3, "PROJECTILE"));
    Card("ap", CardBody("AP", 2, "PROJECTILE"));
    Card("apcr", CardBody("APCR", 1, "PROJECTILE"));
    Card("missile", CardBody("MISSILE", 4, "PROJECTILE"));
    Card("mortar", CardBody("MORTAR", 5, "PROJECTILE"));
    Card("mine", CardBody("MINE", 6, "PROJECTILE"));
    Component("cls", "type SPECIAL_CLASS\n");
    Card("scout", CardBody("Scout", 9, "CLASS", "subtype CLS_SCOUT_T\ncomponent \"cls\"\n"));
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    mgr.LoadAll();
    ASSERT_EQ(mgr.DefaultShellCards.Length(), 3);
    EXPECT_STREQ(mgr.DefaultShellCards[0]->name, "APCR");
    EXPECT_STREQ(mgr.DefaultShellCards[1]->name, "AP");
    EXPECT_STREQ(mgr.DefaultShellCards[2]->name, "HEAT");
    ASSERT_EQ(mgr.DefaultMissileCards.Length(), 1);
    EXPECT_STREQ(mgr.DefaultMortarCard->name, "MORTAR");
    EXPECT_STREQ(mgr.DefaultMineCard->name, "MINE");
    // The array is the caller's to delete, hence the unique_ptr.
    std::unique_ptr<Array<CardDataCfg*>> classes(GetClassCardData());
    ASSERT_EQ(classes->Length(), 1);
    EXPECT_EQ((*classes)[0]->subtype, CLS_SCOUT_T);
    // Reloading must replace and not append: still 7 cards (six kinds of ammunition and the scout)
    // and 3 default shells, not 6.
    mgr.Reload();
    EXPECT_EQ(mgr.GetCount(), 7);
    EXPECT_EQ(mgr.DefaultShellCards.Length(), 3);
    mgr.Clear();
    EXPECT_EQ(mgr.DefaultMortarCard, nullptr);
    EXPECT_EQ(mgr.DefaultShellCards.Length(), 0);
}

TEST_F(CardData, FieldsReadByNameWithDefaultsForMissingKeys)
{
    Card("gun", CardBody("Gun", 1, "ENGINE",
                         "subtype WPN_MORTAR\nmanufacturer \"DMG\"\nprob 2.5\nops \"mass_t=M1\"\nmass_t_1 3\n"
                         "mass_t_100 30\nlaunchSpeed_100 9\n"));
    CardDataMgr::GetInstance().LoadAll();
    CardDataCfg* gun = FindCardData("Gun");
    ASSERT_NE(gun, nullptr);
    // The number is checked beside the name, so renumbering the enum fails here even though files
    // refer to subtypes by name.
    EXPECT_EQ(gun->subtype, 927);
    EXPECT_EQ(gun->subtype, WPN_MORTAR);
    EXPECT_EQ(gun->GetBonusCode(), 123);
    EXPECT_FLOAT_EQ(gun->prob, 2.5f);
    EXPECT_STREQ(gun->ops, "mass_t=M1");
    EXPECT_FLOAT_EQ(gun->level1.values[CARD_PARAM_MASS], 3);
    EXPECT_FLOAT_EQ(gun->level100.values[CARD_PARAM_MASS], 30);
    EXPECT_FLOAT_EQ(gun->level1.values[CARD_PARAM_LIFE], 0);
    // A missing key does not always mean 0: this parameter starts at 1, while life above starts at
    // 0.
    EXPECT_FLOAT_EQ(gun->level1.values[2], 1);
    EXPECT_FLOAT_EQ(gun->level100.values[CARD_PARAM_COUNT - 1], 9);
    EXPECT_FALSE(gun->IsUpgradeCard());
    // The answer follows the current subtype and is not fixed at load time; the card's type stays
    // ENGINE throughout.
    gun->subtype = ACC_UPGRADE_TRACKS;
    EXPECT_TRUE(gun->IsUpgradeCard());
}

TEST_F(CardData, RandomPickFollowsTruncatedWeights)
{
    Card("half_a", CardBody("HalfA", 1, "ENGINE", "prob 0.5\n"));
    Card("half_b", CardBody("HalfB", 2, "ENGINE", "prob 0.5\n"));
    Card("neg", CardBody("Neg", 3, "PROJECTILE", "prob -4\n"));
    Card("w1", CardBody("W1", 4, "CONSUMABLE", "prob 1\n"));
    Card("w3", CardBody("W3", 5, "CONSUMABLE", "prob 3\n"));
    // A card of weight 0 is never drawn (the walk's first step took one when r was 0).
    Card("a_zero", CardBody("Zero", 6, "CONSUMABLE", "prob 0\n"));
    CardDataMgr::GetInstance().LoadAll();
    EXPECT_EQ(PickRandomCardData(CARD_ENGINE), nullptr);     // 0 + 0.5 truncates to 0, twice
    EXPECT_EQ(PickRandomCardData(CARD_PROJECTILE), nullptr); // a negative total picks nothing
    // A fixed seed makes the 400 draws the same on every run, so the bounds below cannot fail by
    // chance.
    SeedGlobalRandom(11);
    int w3 = 0;
    for (int i = 0; i < 400; ++i)
    {
        CardDataCfg* card = PickRandomCardData(CARD_CONSUMABLE);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(card->id, 6);
        w3 += card->id == 5;
    }
    // r runs 0..3; W1's weight takes r = 0 and 1 to 0 or below, so W3 gets r = 2 and 3: half.
    EXPECT_GT(w3, 150);
    // About 200 are expected. Picking strictly by weight would give W3 three draws in four, about
    // 300, and break this upper bound.
    EXPECT_LT(w3, 250);
}

TEST_F(CardData, TankClassNames)
{
    // 0 and 8 have no class name of their own and fall back to "Tank", so the result can be
    // printed for them too.
    struct Case
    {
        int subtype;
        const char* name;
    } cases[] = {{0, "Tank"}, {1, "Scout"}, {4, "Heavy"}, {5, "Destroyer Light"}, {7, "Destroyer Heavy"}, {8, "Tank"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetTankClassName(c.subtype), c.name) << c.subtype;
}

TEST_F(CardData, CardInstanceDefaultsAndLevels)
{
    Card("ap", CardBody("AP", 7, "PROJECTILE",
                        "mass_t_1 100\nmass_t_100 400\ncard_price_1 12.2\ncard_price_100 12.2\n"
                        "install_cost_1 12\ninstall_cost_100 12\n"));
    Card("mg", CardBody("MG", 8, "ENGINE", "subtype WPN_MGUN\n"));
    Card("pg", CardBody("PG", 9, "ENGINE", "subtype WPN_PROJECTILE\n"));
    CardDataMgr::GetInstance().LoadAll();

    CardCfg fresh;
    EXPECT_EQ(fresh.itemId, -1);
    EXPECT_EQ(fresh.cardId, 0);
    EXPECT_EQ(fresh.level, 1);
    EXPECT_EQ(fresh.quality, 0);
    EXPECT_EQ(fresh.seed, 0);
    EXPECT_TRUE(fresh.enabled && fresh.secondFlag);
    EXPECT_EQ(fresh.cardData, nullptr);
    EXPECT_EQ(fresh.GetWeaponType(), -1);
    EXPECT_EQ(fresh.GetLevelWeight(), 0.0f);

    // Quality 2 adds 3 levels and quality 4 adds 8. The sum is not capped at 100 (98 becomes 106),
    // but quality itself is held to 0..4: -3 counts as 0 and 9 as 4, giving 10 + 8 = 18.
    struct Case
    {
        int level, quality, effective;
    } cases[] = {{10, 2, 13}, {98, 4, 106}, {10, 0, 10}, {10, -3, 10}, {10, 9, 18}};
    for (const Case& c : cases)
    {
        std::unique_ptr<CardCfg> card(NewCardCfg(7, c.level, c.quality));
        EXPECT_EQ(card->GetEffectiveLevel(), c.effective) << c.level << " " << c.quality;
        EXPECT_GE(card->seed, 0);
        EXPECT_LE(card->seed, 100000);
    }
    std::unique_ptr<CardCfg> card(NewCardCfg(7, 10, 2));
    ASSERT_NE(card->cardData, nullptr);
    CardDataParams params;
    card->ComputeParams(params);
    // The parameters use the effective level 13, not the stored level 10.
    EXPECT_NEAR(params.values[CARD_PARAM_MASS], InterpolateCardValue(100, 400, 13), 1e-3f);
    // Both ends are 12.2, so the level plays no part and only the rounding shows: 12.2 goes up to
    // 13, while the whole 12 of the install cost stays 12.
    EXPECT_FLOAT_EQ(params.values[CARD_PARAM_CARD_PRICE], 13);
    EXPECT_FLOAT_EQ(params.values[CARD_PARAM_INSTALL_COST], 12);

    std::unique_ptr<CardCfg> mg(NewCardCfg(8, 1, 0)), pg(NewCardCfg(9, 1, 0));
    EXPECT_EQ(mg->GetWeaponType(), -1);
    EXPECT_EQ(pg->GetWeaponType(), 14);
    EXPECT_FLOAT_EQ(pg->GetLevelWeight(), 0.5f);

    LogCapture log;
    // An unknown id still yields an object, so callers must test cardData and not the returned
    // pointer.
    std::unique_ptr<CardCfg> invalid(NewCardCfg(99, 1, 0));
    EXPECT_EQ(invalid->cardData, nullptr);
    EXPECT_NE(log.Text().find("INVALID CARD ID 99!"), std::string::npos);
}

TEST_F(CardData, CardInstanceCopiesAndDumps)
{
    Card("ap", CardBody("AP", 7, "PROJECTILE"));
    CardDataMgr::GetInstance().LoadAll();
    CardCfg source;
    source.SetCardId(7);
    source.level = 7;
    source.quality = 1;
    source.seed = 42;
    source.itemId = 5;
    // Both flags are set against their default of true, so the copy shows which one Assign carries
    // over: enabled is copied, secondFlag keeps the copy's own value.
    source.secondFlag = false;
    source.enabled = false;
    CardCfg copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.SameCard(source));
    EXPECT_EQ(copy.itemId, 5);
    EXPECT_FALSE(copy.enabled);
    EXPECT_TRUE(copy.secondFlag);
    EXPECT_EQ(copy.cardData, source.cardData);
    // Assigning null changes nothing; level 7 from the copy before is still there.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.level, 7);

    copy.SetEnabled(true);
    char line[64];
    int n = copy.DumpLine(line, sizeof(line));
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "AP:7,1 E\n");
    // Four bytes hold three characters and the terminator. The return value is the length written,
    // 3, not the 9 the whole line would need.
    char tiny[4];
    EXPECT_EQ(copy.DumpLine(tiny, sizeof(tiny)), 3);
    EXPECT_STREQ(tiny, "AP:");
    // The seed is part of a card's identity: same id, level and quality with another seed is a
    // different card.
    copy.seed = 43;
    EXPECT_FALSE(copy.SameCard(source));
}

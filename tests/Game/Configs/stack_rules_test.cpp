// Stacks' rules: completion, ammunition at match start, completeness, admission, equality, levels,
// prices and part scales.
#include "TankBuildFixture.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <string>
#include <vector>

// The extra cards each serve one rule: the two turrets are those AddDefaultCards falls back on,
// the skirt, the upgrade and the mines decide what CanAcceptCard refuses, Priced has prices that
// expose the truncation, and Bonus is a card that completion removes.
class StackRules : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        Component("skirt", "type TRACK_SKIRT\n");
        Component("upgrade", "type ACC_RADAR\n");
        AddCard("T28_Turret", "TURRET", "MAT_ARMOR", "turret");
        AddCard("T00_Turret", "TURRET", "MAT_ARMOR", "turret");
        AddCard("Skirt", "TRACKS", "MAT_GEARS", "skirt");
        AddCard("Upgrade", "ACC", "ACC_UPGRADE_TURRET", "upgrade");
        AddCard("Mines", "SECWPN", "WPN_MINE", "mortar");
        AddCard("Priced", "ENGINE", "MAT_GEARS", "", "card_price_1 10.7\ncard_price_100 10.7\n");
        AddCard("Bonus", "HELPER", "BONUS", "bonus");
        Load();
    }
    // Names with "-" for disabled cards, and "@level/quality" for cards off the fixture's level 10, quality 0.
    static std::string Describe(const StackCfg& stack, int from = 0)
    {
        // Cards before "from" are skipped, so a test can look only at what was added. A disabled
        // AP at level 17 and quality 0 reads "AP-@17/0".
        std::string out;
        for (int i = from; i < stack.GetCardCount(); ++i)
        {
            const CardCfg* card = stack.GetCardAt(i);
            out += std::string(out.empty() ? "" : " ") + (card->cardData ? card->cardData->name : "?") +
                   (card->enabled ? "" : "-");
            if (card->level != 10 || card->quality != 0)
                out += "@" + std::to_string(card->level) + "/" + std::to_string(card->quality);
        }
        return out;
    }
    static const std::vector<std::string>& Tank()
    {
        // The order matters: tests address these cards by position, the hull at 1, the turret at
        // 2, the engine at 4 and the gun at 5.
        static const std::vector<std::string> names = {"ClassTank", "Hull", "Turret", "Tracks", "Engine", "Gun"};
        return names;
    }
    // Takes the names by value, so the shared list from Tank() is not changed.
    static std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more)
    {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    }
};

TEST_F(StackRules, CreateCardByName)
{
    CardCfg* card = CreateCardByName("Gun", 12, 3);
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->cardData->name, "Gun");
    EXPECT_EQ(card->cardId, card->cardData->id);
    EXPECT_EQ(card->level, 12);
    EXPECT_EQ(card->quality, 3);
    EXPECT_EQ(card->seed, 0);
    EXPECT_TRUE(card->enabled);
    delete card;
    // An unknown name and a null name both give null, not a card without a definition.
    EXPECT_EQ(CreateCardByName("Nothing", 1, 0), nullptr);
    EXPECT_EQ(CreateCardByName(nullptr, 1, 0), nullptr);
}

TEST_F(StackRules, AddDefaultCards)
{
    // An added turret takes the body's level and quality, added ammunition its level but quality
    // 0. A destroyer gets T28_Turret and a rocket launcher T00_Turret, while a body with neither
    // gets shells but no turret. Of the three shells only the first is enabled. A secondary weapon
    // gets ammunition only if it is enabled and has none yet. Without a body nothing is added.
    struct Case
    {
        std::vector<std::string> cards;
        const char* added;
    } cases[] = {
        {{"ClassTD", "TD", "Tracks", "Engine", "Gun"}, "T28_Turret@17/2 APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {{"ClassTD", "TD", "Turret", "Tracks", "Engine", "Gun"}, "APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {{"ClassTank", "Hull", "Tracks", "Engine", "Rocket"}, "T00_Turret@17/2 MISSILE@17/0"},
        {{"ClassTank", "Hull", "Tracks", "Engine", "Rocket", "Turret"}, "MISSILE@17/0"},
        {{"ClassTank", "Hull", "Tracks", "Engine"}, "APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {With(Tank(), {"Mines"}), "APCR@17/0 AP-@17/0 HEAT-@17/0 MINE@17/0"},
        {With(Tank(), {"Mortar", "MORTAR-", "MORTAR"}), "APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {With(Tank(), {"Mines-"}), "APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {With(Tank(), {"Bonus", "Bonus"}), "APCR@17/0 AP-@17/0 HEAT-@17/0"},
        {{"ClassTank", "Gun"}, ""},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, c.cards);
        if (CardCfg* body = stack.GetFirstBodyCard())
        {
            // 17 and 2 differ from the fixture's 10 and 0, so values copied from the body can be
            // told from defaults.
            body->level = 17;
            body->quality = 2;
        }
        stack.AddDefaultCards();
        // Completion drops the two bonus cards, so in that case the additions start at position 6
        // instead of 8.
        const int kept = static_cast<int>(c.cards.size()) - (c.cards.back() == "Bonus" ? 2 : 0);
        EXPECT_EQ(Describe(stack, kept), c.added) << Describe(stack);
        // After completion secondFlag mirrors enabled on every card, old or new.
        for (const CardCfg* card : stack.cards)
            EXPECT_EQ(card->secondFlag, card->enabled);
    }
}

TEST_F(StackRules, ExistingAmmunitionStaysAndTheFirstInOrderIsEnabled)
{
    StackCfg stack;
    // The disabled AP is the first shell in the stack, so it is switched on, and the missing APCR
    // and HEAT are appended disabled. In an empty magazine APCR would have been first.
    Fill(stack, With(Tank(), {"AP-"}));
    stack.AddDefaultCards();
    EXPECT_EQ(Describe(stack, 6), "AP APCR- HEAT-");
    // A second mortar shell for a mortar gun: the first is enabled, the other not.
    StackCfg mortar;
    Fill(mortar, With(Tank(), {"Mortar", "MORTAR-", "MORTAR"}));
    mortar.AddDefaultCards();
    EXPECT_EQ(Describe(mortar, 6), "Mortar MORTAR MORTAR- APCR AP- HEAT-");
}

TEST_F(StackRules, SanitizeStackAtInit)
{
    StackCfg stack;
    // Gun shells and mines are mixed on purpose. Each weapon keeps its own first round by
    // position, whatever the flags said before: APCR is turned on and AP and HEAT off, and the
    // first MINE is turned on and the second off.
    Fill(stack, With(Tank(), {"APCR-", "Mines", "AP", "MINE-", "HEAT", "MINE"}));
    // The list of recorded asserts is static, so entries from earlier work have to be cleared
    // first.
    s_asserts.clear();
    stack.SanitizeStackAtInit();
    EXPECT_EQ(Describe(stack, 6), "APCR Mines AP- MINE HEAT- MINE-");
    EXPECT_TRUE(s_asserts.empty());

    StackCfg unarmed;
    Fill(unarmed, {"ClassTank", "Hull", "Mines", "MINE-", "MINE"});
    unarmed.SanitizeStackAtInit();
    // A missing gun is reported once, yet the mines are still put in order afterwards.
    ASSERT_EQ(s_asserts.size(), 1u);
    EXPECT_NE(s_asserts[0].find("no primary weapon at SanitizeStackAtInit"), std::string::npos);
    EXPECT_EQ(Describe(unarmed, 2), "Mines MINE MINE-");
}

TEST_F(StackRules, CheckSlots)
{
    // A complete build needs exactly one each of class, body, tracks, engine and gun. A turret is
    // required once for an ordinary gun on a tank, but with a rocket launcher or on a destroyer
    // its number is not checked. Accessories, ammunition and bonus cards make no difference.
    struct Case
    {
        std::vector<std::string> cards;
        int complete;
    } cases[] = {
        {Tank(), 1},
        {With(Tank(), {"Mines", "Radar", "APCR", "Bonus"}), 1},
        {With(Tank(), {"Engine"}), 0},
        {With(Tank(), {"Turret"}), 0},
        {With(Tank(), {"ClassTD"}), 0},
        {With(Tank(), {"Gun"}), 0},
        {{"ClassTank", "Hull", "Tracks", "Engine", "Gun"}, 0},
        {{"Hull", "Turret", "Tracks", "Engine", "Gun"}, 0},
        {{"ClassTank", "Hull", "Turret", "Engine", "Gun"}, 0},
        {{"ClassTank", "Hull", "Tracks", "Engine", "Rocket"}, 1},
        {{"ClassTank", "Hull", "Tracks", "Engine", "Rocket", "Turret", "Turret"}, 1},
        {{"ClassTD", "TD", "Tracks", "Engine", "Gun"}, 1},
        {{"ClassTD", "TD", "Tracks", "Engine", "Gun", "Turret", "Turret"}, 1},
        {{"ClassTank", "Hull", "Turret", "Tracks-", "Engine-", "Gun-"}, 1}, // flags are not looked at
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, c.cards);
        EXPECT_EQ(stack.CheckSlots(), c.complete) << Describe(stack);
    }
    StackCfg unknown;
    Fill(unknown, Tank());
    // A single card without a definition makes an otherwise complete build fail.
    CardCfg* stray = new CardCfg();
    stray->cardId = 9999;
    unknown.cards.PushItem(stray);
    EXPECT_EQ(unknown.CheckSlots(), 0);
}

TEST_F(StackRules, CanAcceptCard)
{
    // Three things in a build cause refusals: track skirts exclude the ram, a destroyer excludes
    // turret upgrades, and a rocket launcher excludes accessories and secondary weapons along with
    // their ammunition, but not the ram or its own missiles. The build need not be complete to be
    // asked.
    struct Case
    {
        std::vector<std::string> build;
        const char* card;
        bool accepted;
    } cases[] = {
        {Tank(), "Ram", true},
        {{"ClassTank", "Hull", "Skirt", "Gun"}, "Ram", false},
        {{"ClassTank", "Hull", "Skirt", "Gun"}, "Radar", true},
        {Tank(), "Upgrade", true},
        {{"ClassTD", "TD", "Tracks", "Gun"}, "Upgrade", false},
        {{"ClassTD", "TD", "Tracks", "Gun"}, "Radar", true},
        {{"ClassTank", "Hull", "Rocket"}, "Radar", false},
        {{"ClassTank", "Hull", "Rocket"}, "Antenna", false},
        {{"ClassTank", "Hull", "Rocket"}, "Visor", false},
        {{"ClassTank", "Hull", "Rocket"}, "Upgrade", false},
        {{"ClassTank", "Hull", "Rocket"}, "Mortar", false},
        {{"ClassTank", "Hull", "Rocket"}, "Mines", false},
        {{"ClassTank", "Hull", "Rocket"}, "MINE", false},
        {{"ClassTank", "Hull", "Rocket"}, "MORTAR", false},
        {{"ClassTank", "Hull", "Rocket"}, "Ram", true},
        {{"ClassTank", "Hull", "Rocket"}, "MISSILE", true},
        {{"ClassTank", "Hull"}, "Mortar", true},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, c.build);
        CardCfg* card = CreateCardByName(c.card, 1, 0);
        EXPECT_EQ(stack.CanAcceptCard(card), c.accepted) << c.card << " for " << Describe(stack);
        delete card;
    }
    StackCfg stack;
    Fill(stack, Tank());
    EXPECT_FALSE(stack.CanAcceptCard(nullptr));
    CardCfg unknown;
    // A card without a definition is accepted, as no rule can apply to it, while a null card is
    // refused.
    EXPECT_TRUE(stack.CanAcceptCard(&unknown));
}

TEST_F(StackRules, Equals)
{
    StackCfg a, b;
    Fill(a, Tank());
    Fill(b, Tank());
    b.m_paint->CopyFrom(*a.m_paint);
    // Enabled flags do not count, so the stacks remain equal.
    b.cards.items[3]->enabled = false;
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    b.AddCardByName("Radar", 10, 0);
    EXPECT_FALSE(a.Equals(&b)); // the other has more cards
    EXPECT_FALSE(b.Equals(&a)); // the radar has no match
    // The relation is one-sided. Each card of this stack needs a match in the other, and the other
    // may not have more cards. With two turrets here and one in the other, 7 against 6, both
    // turrets match the same card.
    a.AddCardByName("Turret", 10, 0);
    StackCfg c;
    Fill(c, Tank());
    c.m_paint->CopyFrom(*a.m_paint);
    EXPECT_TRUE(a.Equals(&c)); // one card of the other may match several
    // Seeds are part of a card's identity, so one changed seed is enough to break the match.
    c.cards.items[0]->seed = 1;
    EXPECT_FALSE(a.Equals(&c));
    c.cards.items[0]->seed = 0;
    c.m_paint->m_patternSeed ^= 1;
    EXPECT_FALSE(a.Equals(&c));
}

TEST_F(StackRules, RandomizeLevels)
{
    StackCfg stack;
    Fill(stack, Tank());
    // A fixed range draws nothing beyond what the rebuild draws.
    SeedGlobalRandom(77);
    stack.RebuildAll();
    // The next number drawn serves as a fingerprint of the generator's state. If SetAllLevels drew
    // even one value more than RebuildAll, the two would differ.
    const uint64_t afterRebuild = GlobalRandom().NextU64();
    SeedGlobalRandom(77);
    stack.SetAllLevels(5);
    EXPECT_EQ(GlobalRandom().NextU64(), afterRebuild);
    for (const CardCfg* card : stack.cards)
        EXPECT_EQ(card->level, 5);
    EXPECT_NE(stack.uniqueID, -1);
    EXPECT_NE(stack.m_vehicleParams, nullptr);

    StackCfg many;
    // All cards start at level 0, outside the range, so a card that was skipped would be caught by
    // the check for at least 1.
    for (int i = 0; i < 400; ++i)
        many.AddCardByName("Engine", 0, 0);
    many.RandomizeLevels(1, 10);
    int counts[12] = {};
    for (const CardCfg* card : many.cards)
    {
        ASSERT_GE(card->level, 1);
        ASSERT_LE(card->level, 10);
        ++counts[card->level];
    }
    // The two ends are half as likely as the levels between.
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[10], 0);
    // Eight full shares and two halves make nine, so of 400 cards about 44 fall on each inner
    // level and 22 on each end. That compares about 44 with 89, a gap wide enough for random
    // draws.
    EXPECT_LT(counts[1] + counts[10], counts[5] + counts[6]);
}

TEST_F(StackRules, ClampLevels)
{
    // The limits 10 and 20 apply only once a card lies 8 or more above the average, and then to
    // all cards. In the second case 22 therefore stays, although it exceeds 20; in the third the
    // hull is also raised from 5 to 10.
    struct Case
    {
        int hull, turret, gun;
        const char* after; // hull, turret, gun, class
    } cases[] = {
        {11, 11, 23, "11 11 20 10"}, // average 15, the gun 8 above it
        {11, 11, 22, "11 11 22 10"}, // 7 above: nothing changes
        {5, 30, 10, "10 20 10 10"},  // the turret 15 above the average
        {15, 15, 15, "15 15 15 10"},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, {"Hull", "Turret", "Gun", "ClassTank"});
        stack.cards.items[0]->level = c.hull;
        stack.cards.items[1]->level = c.turret;
        stack.cards.items[2]->level = c.gun;
        stack.ClampLevels(10, 20);
        std::string after;
        for (const CardCfg* card : stack.cards)
            after += (after.empty() ? "" : " ") + std::to_string(card->level);
        EXPECT_EQ(after, c.after) << c.gun;
    }
    // No card counts for the average: it is not a number, and the levels are clamped.
    StackCfg classOnly;
    Fill(classOnly, {"ClassTank"});
    classOnly.cards.items[0]->level = 50;
    EXPECT_TRUE(std::isnan(classOnly.GetAverageLevel()));
    classOnly.ClampLevels(10, 20);
    EXPECT_EQ(classOnly.cards.items[0]->level, 20);
    // Clamping also leaves the stack with a computed id.
    EXPECT_NE(classOnly.uniqueID, -1);
}

TEST_F(StackRules, AveragesAndPrices)
{
    StackCfg stack;
    Fill(stack, {"ClassTank", "Hull", "Tracks", "Engine", "Radar", "Radar-", "Priced-", "Priced"});
    // The class card's 99 and the disabled cards' 90 and 1 are far off the rest, so counting one
    // of them by mistake would shift the average. The weights that do count are 1 + 0.7 + 0.5 +
    // 0.3 + 0.5 = 3.0.
    const int levels[] = {99, 20, 10, 30, 40, 90, 1, 100};
    for (int i = 0; i < 8; ++i)
        stack.cards.items[i]->level = levels[i];
    stack.cards.items[1]->quality = 4;
    // (20 + 0.7 x 10 + 0.5 x 30 + 0.3 x 40 + 0.5 x 100) / 3.0 = 34.67
    EXPECT_FLOAT_EQ(stack.GetAverageLevel(), 35.0f);
    // The hull's effective level is 28: 112 / 3.0 = 37.3.
    EXPECT_FLOAT_EQ(stack.GetAverageEffectiveLevel(), 37.0f);
    // Six cards priced 1 (a missing key), then 10.7 twice, the total truncated after each: 16, then 26.
    EXPECT_EQ(stack.GetTotalCardPrice(), 26);
}

TEST_F(StackRules, PartScales)
{
    StackCfg stack;
    Fill(stack, With(Tank(), {"Rocket"}));
    CardCfg* hull = stack.cards.items[1];
    CardCfg* turret = stack.cards.items[2];
    CardCfg* gun = stack.cards.items[5];
    hull->level = 50;
    // Set by hand, so the mass can be varied without a rebuild. The hull's scale follows it but
    // stays between 0.8 and 1.15, as 5 and 500 show.
    stack.m_vehicleParams = new VehicleParams();
    stack.m_vehicleParams->mass_t() = 30.0f;
    EXPECT_NEAR(stack.GetPartScale(hull), 0.85f, 1e-6f);
    stack.m_vehicleParams->mass_t() = 5.0f;
    EXPECT_FLOAT_EQ(stack.GetPartScale(hull), 0.8f);
    stack.m_vehicleParams->mass_t() = 500.0f;
    EXPECT_FLOAT_EQ(stack.GetPartScale(hull), 1.15f);

    // Back to the level of the other cards, so that gun and turret sit exactly at the average. The
    // gun's scale runs from 0.8 to 1.05 and the turret's from 0.7 to 1.0.
    hull->level = 10;
    // Average level 10: the gun sits 5/12 of the way up, the turret 5/11.
    EXPECT_NEAR(stack.GetPartScale(gun), 0.8f + 0.25f * 5.0f / 12.0f, 1e-6f);
    EXPECT_NEAR(stack.GetPartScale(turret), 0.7f + 0.3f * 5.0f / 11.0f, 1e-6f);
    gun->level = 30;
    turret->level = 12;
    // Quality adds two levels per step, so 12 becomes 20. That is 6 above the average and moves
    // the turret from 5/11 to 11/11, the top of its range. The gun, 16 above, is held at its own
    // top.
    turret->quality = 4; // effective 20, the average 14
    EXPECT_FLOAT_EQ(stack.GetPartScale(gun), 1.05f);
    EXPECT_FLOAT_EQ(stack.GetPartScale(turret), 1.0f);
    // Called for its effect: it creates the weapon parameters that the next lines change directly.
    stack.GetPrimaryWeaponParams();
    stack.m_primaryWeaponParams->weaponCfg.magSize_int = 30;
    stack.m_primaryWeaponParams->weaponCfg.weaponFireType = 4;
    // With this fire type and a magazine of 30 the gun shrinks to 1.05 x 0.85 = 0.8925 and the
    // turret drops to its minimum, whatever its level. Changing the fire type alone brings the
    // turret back to 1.0.
    EXPECT_FLOAT_EQ(stack.GetPartScale(gun), 1.05f * 0.85f);
    EXPECT_FLOAT_EQ(stack.GetPartScale(turret), 0.7f);
    stack.m_primaryWeaponParams->weaponCfg.weaponFireType = 3;
    EXPECT_FLOAT_EQ(stack.GetPartScale(turret), 1.0f);

    // The launcher is a gun card as well, but it is not scaled. The same holds for parts without a
    // rule of their own and for null.
    EXPECT_FLOAT_EQ(stack.GetPartScale(stack.cards.items[6]), 1.0f); // the rocket launcher
    EXPECT_FLOAT_EQ(stack.GetPartScale(stack.cards.items[4]), 1.0f); // an engine
    EXPECT_FLOAT_EQ(stack.GetPartScale(nullptr), 1.0f);
}

TEST_F(StackRules, DestroyersAndBonusCards)
{
    const char* classes[] = {"ClassTank", "ClassTD"};
    for (int i = 0; i < 2; ++i)
    {
        StackCfg stack;
        Fill(stack, {classes[i]});
        EXPECT_EQ(stack.IsDestroyer(), i == 1);
    }
    StackCfg none;
    // Without a class card a stack is not a destroyer.
    EXPECT_FALSE(none.IsDestroyer());

    StackCfg stack;
    // One bonus card sits before the radar and one at the very end, so the removal has to cope
    // with the positions shifting while it goes through the cards.
    Fill(stack, With(Tank(), {"Bonus", "Radar", "Bonus"}));
    stack.RemoveBonusCards();
    EXPECT_EQ(Describe(stack, 6), "Radar");
}

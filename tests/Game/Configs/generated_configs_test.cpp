#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "utils/LogCapture.h"

#include <memory>

using GeneratedConfigs = ConfigsFixture;

// The menu screen's loading step reads the components, then the cards, from the generated pak alone.
TEST_F(GeneratedConfigs, ComponentsAndCardsLoadFromThePakWithoutDropsOrDuplicates)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    LogCapture log;
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr& cards = CardDataMgr::GetInstance();
    cards.LoadAll();
    std::string text = log.Text();
    EXPECT_EQ(text.find("FAILED TO OPEN"), std::string::npos) << text;
    EXPECT_EQ(text.find("->"), std::string::npos) << text;
    EXPECT_EQ(text.find("SAME ID"), std::string::npos) << text;
    EXPECT_EQ(text.find("error deserialize"), std::string::npos) << text;
    EXPECT_TRUE(s_asserts.empty());

    EXPECT_EQ(cards.CountOfType(CARD_CLASS), 7);
    for (const char* name : {"T28_Turret", "T00_Turret", "AP", "APCR", "HEAT", "MISSILE", "MORTAR", "MINE"})
        EXPECT_NE(FindCardData(name), nullptr) << name;
    EXPECT_EQ(cards.DefaultShellCards.Length(), 3);
    ASSERT_NE(cards.DefaultMortarCard, nullptr);
    ASSERT_NE(cards.DefaultMineCard, nullptr);
    EXPECT_EQ(FindCardData("Bonus_SPD")->GetBonusCode(), 121);
    for (int type = CARD_BODY; type <= CARD_HELPER; ++type)
        EXPECT_TRUE(type == CARD_CONSUMABLE || cards.CountOfType(type) > 0) << type;

    ComponentCfg* turret = FindComponentCfg(FindCardData("T28_Turret")->component);
    ASSERT_NE(turret, nullptr);
    // Turrets always offer a mortar place at the top.
    bool mortarOnTop = false;
    for (int i = 0; i < turret->slots.Length(); ++i)
        mortarOnTop |= turret->slots.At(i)->pos == SLOT_TOP && turret->slots.At(i)->AcceptsType(SECWPN_MORTAR);
    EXPECT_TRUE(mortarOnTop);
    ComponentCfg* body = FindComponentCfg(FindCardData("T10_Body")->component);
    ASSERT_NE(body, nullptr);
    ASSERT_GT(body->slots.Length(), 0);
    EXPECT_EQ(ComponentMgr::GetInstance().PickForSlot(body->slots.At(0), nullptr)->GetFamily(), FAMILY_TURRET);

    PartCfg part;
    part.SetConfig("turret_simple");
    uint32_t seed = 1;
    part.PickAccessories(&seed);
    ASSERT_NE(part.accList, nullptr);
    EXPECT_EQ(std::string(part.accList).find("armor_"), std::string::npos);

    std::unique_ptr<CardCfg> gun(NewCardCfg(FindCardData("Gun_Rocket")->id, 50, 1));
    EXPECT_EQ(gun->GetWeaponType(), 16);
    CardDataParams params;
    gun->ComputeParams(params);
    EXPECT_GT(params.values[CARD_PARAM_MASS], 2.0f);
    EXPECT_LT(params.values[CARD_PARAM_MASS], 3.0f);
}

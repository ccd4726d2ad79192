#include "ConfigsFixture.h"
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/Configs/TankAsmGenerator.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Strings/StrMgr.h"
#include "utils/LogCapture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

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

    // One per class, and the field gun's medium class kept out of play.
    EXPECT_EQ(cards.CountOfType(CARD_CLASS), 8);
    ASSERT_NE(FindCardData("Medium_Class"), nullptr);
    EXPECT_EQ(FindCardData("Medium_Class")->usable, 0);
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

// The menu screen's loading steps read the vehicle records and the crew names from the generated pak alone.
TEST_F(GeneratedConfigs, VehicleRecordsAndCrewNamesLoadFromThePak)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    LogCapture log;
    PlanesMgr::GetInstance().LoadAll();
    CarMgr::GetInstance().LoadAll();
    BoatMgr::GetInstance().LoadAll();
    WeaponMgr::GetInstance().LoadAll();
    NamePools::Fill();
    WeaponMgr::GetInstance().LoadAll(); // the second pass of the loading steps adds nothing
    const std::string text = log.Text();
    EXPECT_EQ(text.find("FAILED TO OPEN"), std::string::npos) << text;
    EXPECT_EQ(text.find("error deserialize"), std::string::npos) << text;
    EXPECT_EQ(PlanesMgr::GetInstance().GetCount(), 3); // two airplanes and the id-0 record definitions default to
    EXPECT_EQ(CarMgr::GetInstance().GetCount(), 3);
    EXPECT_EQ(BoatMgr::GetInstance().GetCount(), 3); // the two boats and the sample boat's record of id 0
    // Five card-driven records, the sample gun and mines, and the ground cannons' gun.
    EXPECT_EQ(WeaponMgr::GetInstance().GetCount(), 9);
    WeaponCfg* gun = WeaponMgr::GetInstance().FindWeapon("projectilegun_1");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(WeaponMgr::GetInstance().FindDefault(), gun);
    WeaponCfg* mine = WeaponMgr::GetInstance().FindWeapon("mine_1");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->weaponHash, 902);
    WeaponCfg* mg = WeaponMgr::GetInstance().FindWeapon("machinegun_1");
    ASSERT_NE(mg, nullptr);
    EXPECT_EQ(mg->damage_hp, 10.0f); // 400 a magazine of 40
    PlaneCfg* plane = static_cast<PlaneCfg*>(PlanesMgr::GetInstance().FindByName("bomber_1"));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->pArmour, 0.5f);
    BoatCfg* boat = static_cast<BoatCfg*>(BoatMgr::GetInstance().FindByName("patrol_boat"));
    ASSERT_NE(boat, nullptr);
    EXPECT_STREQ(boat->defaultWeapon, "projectilegun_1");
    CarCfg* car = static_cast<CarCfg*>(CarMgr::GetInstance().FindByName("sample_car"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->physicsType, 1);
    EXPECT_STREQ(car->country, "US");
    for (const char* name : {plane->weapons[0], plane->weapons[1], boat->defaultWeapon})
        EXPECT_NE(WeaponMgr::GetInstance().FindWeapon(name), nullptr) << name;
    // Every crew name is a real name, and a country's names differ.
    for (const char* code : {"US", "DE", "JP", "RU", "GB"})
    {
        const int pool = NamePools::FindPool(code);
        std::set<std::u16string> names;
        for (int i = 0; i < NamePools::GetPoolSize(pool); ++i)
        {
            const std::u16string name = NamePools::Draw(pool);
            EXPECT_EQ(name.find(u"Text"), std::u16string::npos) << code;
            EXPECT_NE(name, u"DUMMY") << code;
            names.insert(name);
        }
        EXPECT_EQ(static_cast<int>(names.size()), NamePools::GetPoolSize(pool)) << code;
    }
    PlanesMgr::GetInstance().Clear();
    CarMgr::GetInstance().Clear();
    BoatMgr::GetInstance().Clear();
    WeaponMgr::GetInstance().Clear();
    NamePools::Clear();
    StrMgr::Reset();
}

namespace generated_configs_test
{
// The first child of the part whose component belongs to the family, or null.
const PartCfg* ChildOfFamily(const PartCfg& part, int family)
{
    for (const PartCfg* child : part.parts)
    {
        const ComponentCfg* component =
            child->component ? child->component : (child->config ? FindComponentCfg(child->config) : nullptr);
        if (component && component->GetFamily() == family)
            return child;
    }
    return nullptr;
}
} // namespace generated_configs_test

// Every tank class of the generated cards yields complete builds that assemble with a turret carrying the
// gun (a tank's physics is built around its turret: without one the tank never moves).
TEST_F(GeneratedConfigs, GeneratedBuildsOfEveryClassAreComplete)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    LogCapture log;
    for (int tankClass = CLS_SCOUT_T; tankClass <= CLS_HEAVY_D; ++tankClass)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            StackCfg stack;
            GenerateStack(&stack, seed, 1, 30, 0, 4, tankClass, nullptr);
            EXPECT_EQ(stack.GetTankClass(), tankClass) << seed;
            EXPECT_EQ(stack.CheckSlots(), 1) << "class " << tankClass << " seed " << seed;
            // Every build stands with hit points, whichever upgrade cards (which scale every value) it drew.
            const VehicleParams* vehicle = stack.BuildVehicleParams();
            ASSERT_NE(vehicle, nullptr);
            EXPECT_GT(vehicle->values[CARD_PARAM_LIFE], 0.0f) << "class " << tankClass << " seed " << seed;
            TankAsmConfig record;
            TankAsmGenerator::GetInstance()->FromStack(record, stack);
            const PartCfg* turret = generated_configs_test::ChildOfFamily(record.m_root, FAMILY_TURRET);
            ASSERT_NE(turret, nullptr) << "class " << tankClass << " seed " << seed;
            EXPECT_NE(generated_configs_test::ChildOfFamily(*turret, FAMILY_PRIWPN), nullptr)
                << "class " << tankClass << " seed " << seed;
        }
}

// An upgrade card scales every value of the build: the sample build with any one of them keeps its hit points.
TEST_F(GeneratedConfigs, AnUpgradeCardKeepsTheBuildsHitPoints)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    // sample_medium as the sample files hold it, then again with an upgrade card added to its entries.
    const std::string entries = "3 10 0 1 1:8 10 0 1 1:10 10 0 1 1:12 10 0 1 1:14 10 0 1 1:16 10 0 1 1:19 10 0 1 1:"
                                "21 10 0 1 1:23 10 0 1 1:30 10 0 0 1:29 10 0 0 0:31 10 0 0 0:33 10 0 0 1:35 1 0 0 1:";
    const std::string tail = "0 812947368#0.000#0.000#2.000#1.000#62c51c49#64c66c65#53c62c51#61c61c61#60c60c60 4242";
    StackCfg plain;
    plain.FromText(("14:" + entries + tail).c_str());
    const float plainLife = plain.BuildVehicleParams()->values[CARD_PARAM_LIFE];
    EXPECT_GT(plainLife, 0.0f);
    for (const char* name : {"Upg_Gun", "Upg_Body", "Upg_Tracks", "Upg_Turret"})
    {
        SCOPED_TRACE(name);
        const CardDataCfg* upgrade = FindCardData(name);
        ASSERT_NE(upgrade, nullptr);
        ASSERT_TRUE(upgrade->IsUpgradeCard());
        StackCfg upgraded;
        upgraded.FromText(("15:" + entries + std::to_string(upgrade->id) + " 10 0 0 1:" + tail).c_str());
        ASSERT_EQ(upgraded.GetCardCount(), plain.GetCardCount() + 1);
        EXPECT_GE(upgraded.BuildVehicleParams()->values[CARD_PARAM_LIFE], plainLife)
            << "an upgrade never takes hit points away";
    }
}

// The generated missions list: the sample match first, then the campaign, tutorial, free-play and scripted
// missions, each kind listed by its short name, with the procedural missions' parameters loaded.
TEST_F(GeneratedConfigs, MissionsOfEveryKindLoadWithTheirParameters)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
    MissionList& list = MissionList::GetInstance();
    list.Clear();
    LogCapture log;
    list.LoadAll();
    EXPECT_EQ(log.Text().find("SCRIPT PARAMS"), std::string::npos) << log.Text();
    EXPECT_STREQ(list.GetName(0), "sample_match");
    struct Kind
    {
        int kind;
        std::vector<std::string> names;
    };
    const Kind kinds[] = {
        {2, {"cmp_escort", "cmp_defend", "cmp_script_convoy", "sample_c1", "sample_c2", "sample_script"}},
        {15, {"tut_basics", "tutorial"}},
        {8, {"sample_match", "fre_hills", "sample_skirmish"}},
        {3, {"sample_skirmish", "sample_forest"}},
        {4, {"sample_skirmish", "sample_forest"}},
        {5, {"sample_skirmish"}},
        {6, {"sample_skirmish"}},
        {7, {"sample_skirmish"}},
        {11,
         {"cmp_script_convoy", "script_race", "sample_drill", "sample_drill_convoy", "sample_drill_convoy_layout",
          "sample_drill_defend", "sample_drill_defend_layout", "sample_drill_destroy", "sample_drill_destroy_layout",
          "sample_drill_escort", "sample_drill_escort_layout", "sample_drill_gather", "sample_drill_gather_layout",
          "sample_drill_race", "sample_drill_race_layout"}}};
    for (const Kind& k : kinds)
    {
        Array<MapInfoCfg*> found = list.GetOfKind(k.kind);
        std::vector<std::string> names;
        for (MapInfoCfg* m : found)
            names.push_back(list.GetName(m->index));
        EXPECT_EQ(names, k.names) << k.kind;
    }
    const MapInfoCfg* escort = list.Get(list.FindIndex("cmp_escort"));
    ASSERT_TRUE(escort && escort->params);
    EXPECT_FALSE(escort->locked);
    EXPECT_STREQ(escort->unlocks, "cmp_defend");
    EXPECT_EQ(escort->params->vectors.Length(), 4);
    const MapInfoCfg* convoy = list.Get(list.FindIndex("cmp_script_convoy"));
    ASSERT_TRUE(convoy && convoy->params);
    EXPECT_TRUE(convoy->locked);
    EXPECT_EQ(convoy->campaignId, 2);
    EXPECT_EQ(convoy->params->type, MISSION_PARAMS_ATTACK_CONV);
    EXPECT_EQ(convoy->params->randSeed, 2528);
    EXPECT_EQ(list.Get(list.FindIndex("tut_basics"))->scriptType, -2);
    // Every mission the campaign mode plays keeps its progress under an id of its own.
    EXPECT_EQ(list.FindCampaignIdClashes(), std::vector<std::string>{});
    list.Clear();
}

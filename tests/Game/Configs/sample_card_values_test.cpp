// The sample cards' data check: every card value a build formula or a damage rule reads is set by each
// sample card of a kind that carries it, and no other card adds to it. A value a card file leaves out reads
// 1 and a build sums its cards' values, so an unset value makes a build's figure the count of its cards (a
// cannon splashing 8 m, every hit a critical, a turret that traverses 11 degrees).
#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The card kinds that carry values.
enum Carrier : unsigned
{
    CLASS = 1u << 0,
    BODY = 1u << 1,
    TURRET = 1u << 2,
    TRACKS = 1u << 3,
    ENGINE = 1u << 4,
    CANNON = 1u << 5,
    ROCKETS = 1u << 6,
    SECONDARY = 1u << 7,
    SHELL = 1u << 8, // AP, APCR, HEAT
    AMMO = 1u << 9,  // rockets, mortar shells, mines
};
constexpr unsigned WEAPON = CANNON | ROCKETS | SECONDARY;

unsigned CarrierOf(const CardDataCfg& card)
{
    switch (card.type)
    {
    case CARD_CLASS: return CLASS;
    case CARD_BODY: return BODY;
    case CARD_TURRET: return TURRET;
    case CARD_TRACKS: return TRACKS;
    case CARD_ENGINE: return ENGINE;
    case CARD_GUN: return card.subtype == WPN_ROCKETS ? ROCKETS : CANNON;
    case CARD_SECWPN: return SECONDARY;
    case CARD_PROJECTILE: return card.subtype == PROJ_PRIMARY ? SHELL : AMMO;
    default: return 0;
    }
}

// What the build formulas and damage rules read: the tank's set (life, armour, drive, turret, sight,
// stealth), the weapon's (the gun's figures, the ammunition's damage, penetration and blast) and the
// ammunition's (criticals, fire, slow-down). The hull also carries the turning and traverse left to a tank
// whose tracks or turret were knocked off (their cards override it while they are on).
struct CarriedKey
{
    const char* key;
    unsigned carriers;
};
const CarriedKey kCarriedKeys[] = {
    {"life_hp", BODY},
    {"frontArmor_mm", BODY}, {"sideArmor_mm", BODY}, {"rearArmor_mm", BODY},
    {"frontArmorTurret_mm", TURRET}, {"sideArmorTurret_mm", TURRET}, {"rearArmorTurret_mm", TURRET},
    {"radarDist_m", BODY}, {"stealthVal_percent", CLASS}, {"detectionVal_percent", CLASS},
    {"power_hp", ENGINE}, {"maxSpeed_mpers", ENGINE}, {"maxBckSpeed_mpers", ENGINE}, {"powerResponseCoef", ENGINE},
    {"rotSpeed_degpersec", TRACKS | BODY}, {"suspTravel", TRACKS}, {"suspForce", TRACKS}, {"suspCompression", TRACKS},
    {"suspDamping", TRACKS}, {"suspStiffness", TRACKS}, {"frictionSlip", TRACKS | BODY},
    {"maxBreakPower", TRACKS | BODY}, {"hardTerrain_percent", TRACKS | BODY}, {"medTerrain", TRACKS | BODY},
    {"softTerrain", TRACKS | BODY}, {"rotHelperCoef", TRACKS},
    {"rotSpeedTurret", TURRET | BODY}, {"limitGunYDown_deg", TURRET}, {"limitGunYUp_deg", TURRET},
    {"limitGunZ_deg_symmetrical", TURRET}, {"zoomLevel", TURRET},
    {"bulletSpeed_mpers", WEAPON}, {"reload_s", WEAPON}, {"magSize_int", WEAPON}, {"seconds_per_round", WEAPON},
    {"bulletTTL_s", WEAPON}, {"accuracyMin_mperm", WEAPON}, {"accuracyMax_mperm", WEAPON}, {"aiming_s", WEAPON},
    {"lockDist_m", WEAPON}, {"bulletLerp", WEAPON}, {"weaponFireType", WEAPON}, {"weaponAimType", WEAPON},
    {"ttlBias", WEAPON}, {"shakeOnHit_bool", WEAPON}, {"weaponRecoil", WEAPON},
    {"damage_hp", WEAPON | SHELL | AMMO}, {"penetration_mm", ROCKETS | SHELL | AMMO},
    {"splashDamage_hp", ROCKETS | SECONDARY | SHELL | AMMO}, {"splashRadius_m", ROCKETS | SECONDARY | SHELL | AMMO},
    {"criticalChances_percent", SHELL | AMMO}, {"critGun", SHELL | AMMO}, {"critEngine", SHELL | AMMO},
    {"critTracks", SHELL | AMMO},
};

// Whether the ops text names the key itself (not through "*").
bool OpsNameKey(const char* ops, const char* key)
{
    if (!ops)
        return false;
    std::string text(ops);
    for (char& c : text)
        if (c == ',' || c == '=')
            c = ' ';
    std::istringstream in(text);
    std::string entry, code;
    while (in >> entry >> code)
        if (entry == key)
            return true;
    return false;
}

bool IsSummand(const char* ops, const char* key)
{
    const int op = FindCardOp(ops ? ops : "", key);
    return op == CARD_OP_B1 || op == CARD_OP_B2 || op == CARD_OP_B;
}

// One line per fault: a carrier card that leaves a read value at its reset, a card of another kind that
// adds to it, a value no card at all carries.
std::vector<std::string> CheckCarriedValues(const std::vector<const CardDataCfg*>& cards)
{
    std::vector<std::string> faults;
    for (const CarriedKey& k : kCarriedKeys)
    {
        const int index = FindCardParam(k.key);
        if (index < 0)
        {
            faults.push_back(std::string(k.key) + ": not a card key");
            continue;
        }
        const float reset = index == CARD_PARAM_MASS || index == CARD_PARAM_LIFE ? 0.0f : 1.0f;
        bool carried = false;
        for (const CardDataCfg* card : cards)
        {
            const std::string name = card->name ? card->name : "?";
            const float a = card->level1.values[index], b = card->level100.values[index];
            if (CarrierOf(*card) & k.carriers)
            {
                carried = true;
                if (a == reset && b == reset && !OpsNameKey(card->ops, k.key))
                    faults.push_back(std::string(k.key) + ": " + name + " leaves it unset");
            }
            else if (IsSummand(card->ops, k.key) && (a != 0.0f || b != 0.0f))
                faults.push_back(std::string(k.key) + ": " + name + " adds " + std::to_string(a) +
                                 " to a value it does not carry");
        }
        if (!carried)
            faults.push_back(std::string(k.key) + ": no sample card carries it");
    }
    return faults;
}

std::vector<const CardDataCfg*> LoadedCards()
{
    std::vector<const CardDataCfg*> cards;
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
        cards.push_back(mgr.At(i));
    return cards;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ReadWhole(const char* path)
{
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
        return std::string();
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    file->Read(text.data(), static_cast<int>(text.size()));
    return text;
}

class SampleCardValues : public ConfigsFixture
{
protected:
    void SetUp() override
    {
        ConfigsFixture::SetUp();
        if (!folders.UseGeneratedPakAlone())
            GTEST_SKIP() << "no generated pak (KORVANE_BUILD_DIR)";
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
    }
    // A stack of the named sample cards at level 1.
    static void Fill(StackCfg& stack, const std::vector<const char*>& names)
    {
        for (const char* name : names)
        {
            CardCfg* card = CreateCardByName(name, 1, 0);
            ASSERT_NE(card, nullptr) << name;
            stack.cards.PushItem(card);
        }
    }
};
} // namespace

TEST_F(SampleCardValues, EveryValueTheFormulasReadIsSetByItsCarriersAndAddedToByNoOtherCard)
{
    const std::vector<const CardDataCfg*> cards = LoadedCards();
    ASSERT_GT(cards.size(), 30u);
    const std::vector<std::string> faults = CheckCarriedValues(cards);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Joined(faults);
}

// The check fails when one sample card's key is taken out of its file: the card reads the reset 1 there.
TEST_F(SampleCardValues, TheCheckFailsWhenOneCardLosesAKey)
{
    std::string text = ReadWhole("data/configs/cards/AP.cfg");
    ASSERT_FALSE(text.empty());
    const struct
    {
        const char* key;
        const char* fault;
    } cases[] = {
        {"criticalChances_percent", "criticalChances_percent: AP leaves it unset"},
        {"splashRadius_m", "splashRadius_m: AP leaves it unset"},
        {"rotSpeedTurret", "rotSpeedTurret: AP adds 1.000000 to a value it does not carry"},
    };
    for (const auto& c : cases)
    {
        std::istringstream in(text);
        std::string line, cut;
        int removed = 0;
        while (std::getline(in, line))
        {
            const std::string stem = std::string("\t") + c.key + "_";
            if (line.rfind(stem, 0) == 0)
            {
                ++removed;
                continue;
            }
            cut += line + "\n";
        }
        ASSERT_EQ(removed, 2) << c.key;
        ScopedDataFolders own;
        own.root.Write("data/configs/cards/AP.cfg", cut);
        own.root.Write("data/configs/cards/cards.lst", "AP\n");
        CardDataMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().LoadAll();
        const std::vector<std::string> faults = CheckCarriedValues(LoadedCards());
        bool found = false;
        for (const std::string& fault : faults)
            found |= fault == c.fault;
        EXPECT_TRUE(found) << c.key << ":\n" << Joined(faults);
    }
}

// What a sample medium build combines to: the carriers' values, not a count of cards.
TEST_F(SampleCardValues, ASampleBuildCombinesToItsCarriersValues)
{
    StackCfg stack;
    Fill(stack, {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel", "Gun_Single", "Sec_Mortar",
                 "Acc_Radar", "Acc_Antenna", "AP", "APCR", "HEAT", "MORTAR", "Bonus_ARM"});
    VehicleParams* tank = stack.GetVehicleParams();
    ASSERT_NE(tank, nullptr);
    EXPECT_FLOAT_EQ(tank->values[CARD_PARAM_LIFE], 1200.0f);
    EXPECT_FLOAT_EQ(tank->rotSpeed_degpersec(), 60.0f);
    EXPECT_FLOAT_EQ(tank->rotHelperCoef(), 14.0f);
    EXPECT_FLOAT_EQ(tank->rotSpeedTurret(), 30.0f);
    EXPECT_FLOAT_EQ(tank->turretYawLimit, 0.0f) << "a free traverse";
    EXPECT_FLOAT_EQ(tank->detectionVal_percent(), 8.0f);
    EXPECT_FLOAT_EQ(tank->stealthVal_percent(), 1.0f);
    EXPECT_NEAR(tank->zoomLevel(), 0.03f, 1e-6f);
    // Without its tracks and turret the hull's own turning and traverse are left.
    for (CardCfg* card : stack.cards)
        if (card->cardData->type == CARD_TRACKS || card->cardData->type == CARD_TURRET)
            stack.SetCardEnabled(card, false);
    tank = stack.GetVehicleParams();
    EXPECT_FLOAT_EQ(tank->rotSpeed_degpersec(), 15.0f);
    EXPECT_FLOAT_EQ(tank->rotSpeedTurret(), 10.0f);
    // and its grip and brakes, so that it stands where it lost its tracks.
    EXPECT_FLOAT_EQ(tank->frictionSlip(), 1.0f);
    EXPECT_FLOAT_EQ(tank->values[CARD_PARAM_MAX_BREAK_POWER], 30.0f);
    for (int ground : {CARD_PARAM_HARD_TERRAIN, CARD_PARAM_MED_TERRAIN, CARD_PARAM_SOFT_TERRAIN})
        EXPECT_FLOAT_EQ(tank->values[ground], 1.0f);
    for (CardCfg* card : stack.cards)
        stack.SetCardEnabled(card, true);

    WeaponParams* gun = stack.GetPrimaryWeaponParams();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->projectiles.Length(), 3);
    // The weapon's figures come from the gun and the shell in the breech: no blast for AP and APCR, a small
    // one for HEAT; no damage lost with flight time; a shell of a clip of three.
    const struct
    {
        const char* shell;
        float damage, splashRadius, critical, fire;
    } shells[] = {{"AP", 75.0f, 0.0f, 0.10f, 0.0f}, {"APCR", 65.0f, 0.0f, 0.12f, 0.0f}, {"HEAT", 80.0f, 3.0f, 0.08f, 15.0f}};
    for (const auto& s : shells)
    {
        for (CardCfg* card : stack.cards)
            if (card->cardData->type == CARD_PROJECTILE && card->cardData->subtype == PROJ_PRIMARY)
                stack.SetCardEnabled(card, std::strcmp(card->cardData->name, s.shell) == 0);
        gun = stack.GetPrimaryWeaponParams();
        EXPECT_NEAR(gun->weaponCfg.damage_hp, s.damage, 1e-3f) << s.shell;
        EXPECT_FLOAT_EQ(gun->weaponCfg.splashRadius_m, s.splashRadius) << s.shell;
        EXPECT_FLOAT_EQ(gun->weaponCfg.ttlBias, 100.0f) << s.shell;
        ProjectileParams* ammo = nullptr;
        for (ProjectileParams* entry : gun->projectiles)
            if (entry->card && std::strcmp(entry->card->cardData->name, s.shell) == 0)
                ammo = entry;
        ASSERT_NE(ammo, nullptr) << s.shell;
        EXPECT_NEAR(ammo->criticalChance, s.critical, 1e-6f) << s.shell;
        EXPECT_FLOAT_EQ(ammo->extraDamageFactor, 0.25f) << s.shell;
        EXPECT_FLOAT_EQ(ammo->fireValue, s.fire) << s.shell;
        EXPECT_FLOAT_EQ(ammo->slowDownValue, 0.0f) << s.shell;
    }
}

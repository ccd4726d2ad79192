#pragma once
// Card definitions: one CardDataCfg per card file under "data/configs/cards/" (identity, kind, sub-kind,
// texts, random-pick weight, combination rules and the attribute blocks at level 1 and 100). CardDataMgr
// loads every file of "cards.lst", drops cards whose component does not exist, warns of duplicate ids and
// keeps the default ammunition cards. Card instances, stacks and the default lists hold plain pointers into
// the manager's list: they resolve them again (by id) after a reload. Main thread only.
#include "Game/Configs/CardDataParams.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"

#include <cstdint>

enum ECardType
{
    CARD_BODY = 0,
    CARD_TURRET = 1,
    CARD_TRACKS = 2,
    CARD_ENGINE = 3,
    CARD_GUN = 4,
    CARD_SECWPN = 5,
    CARD_ACC = 6,
    CARD_CONSUMABLE = 7,
    CARD_PROJECTILE = 8,
    CARD_CLASS = 9,
    CARD_HELPER = 10,
};


enum ECardSubtype
{
    CLS_ALL_T = 0,
    CLS_SCOUT_T = 1,
    CLS_LIGHT_T = 2,
    CLS_MEDIUM_T = 3,
    CLS_HEAVY_T = 4,
    CLS_LIGHT_D = 5,
    CLS_MEDIUM_D = 6,
    CLS_HEAVY_D = 7,
    MAT_ARMOR = 8,
    MAT_GEARS = 9,
    // Weapon kinds: the engine's weapon class codes.
    WPN_PROJECTILE = FindWeaponClassCode("ProjectileGun"),
    WPN_MGUN = FindWeaponClassCode("Machinegun"),
    WPN_MORTAR = FindWeaponClassCode("MortarGun"),
    WPN_ROCKETS = FindWeaponClassCode("RocketLauncher"),
    WPN_MINE = FindWeaponClassCode("MineLayer"),
    ANTENNA = 10,
    RAM = 11,
    VISOR = 12,
    RADAR = 13,
    PROJ_PRIMARY = 14,
    PROJ_MORTAR = 15,
    PROJ_ROCKET = 16,
    PROJ_MINE = 17,
    CON_GOLD = 18,
    CON_PAINT = 19,
    ACC_UPGRADE_GENERIC = 20,
    MODIFY = 21,
    BONUS = 22,
    ACC_UPGRADE_GUN = 23,
    ACC_UPGRADE_BODY = 24,
    ACC_UPGRADE_TRACKS = 25,
    ACC_UPGRADE_TURRET = 26,
};
static_assert(WPN_PROJECTILE == 1339 && WPN_MGUN == 1023 && WPN_MORTAR == 927 && WPN_ROCKETS == 1434 &&
              WPN_MINE == 902);

// The tables by which "type" and "subtype" are read and written (ended by a null name).
extern const SValueEnum kCardTypeTable[];
extern const SValueEnum kCardSubtypeTable[];

// The fields a card adds to the common record.
struct CardDataAttr
{
    int type = 0;    // ECardType
    int subtype = 0; // ECardSubtype
    char* component = nullptr; // the component the card stands for (not needed by ENGINE, CONSUMABLE, PROJECTILE)
    char* extraMeshes = nullptr;
    char* manufacturer = nullptr; // a BONUS helper card's bonus code
    char* manufacturerCode = nullptr;
    char* codeName = nullptr;
    char* subtypeNew = nullptr;
    float prob = 0.0f; // weight in random picks
    char* ops = nullptr; // combination rules
};

class CardDataCfg : public BasicCfg, public CardDataAttr
{
public:
    CardDataCfg();
    ~CardDataCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CardDataCfg"; }
    Serializable* CreateInstance() override { return new CardDataCfg(); }
    // Every text null, type, subtype and prob 0, both blocks reset.
    void Clear() override;
    virtual bool IsUpgradeCard() const;
    // "ARM" 122, "SPD" 121, "DMG" 123, "ATY" 403, "UNIV" 402 by manufacturer; else 0.
    int GetBonusCode() const;
    // Whether the card's type needs a component.
    bool NeedsComponent() const;

    CardDataParams level1;
    CardDataParams level100;
};

// Reports collected while dropping cards are cut at this many characters.
constexpr int CARD_DROP_REPORT_SIZE = 2047;

class CardDataMgr : public ConfigMgr
{
public:
    static CardDataMgr& GetInstance();
    ~CardDataMgr() override;
    BasicCfg* CreateConfig() override { return new CardDataCfg(); }

    // Loads "data/configs/cards/cards.lst", drops cards without a component, fills the default ammunition
    // and reports duplicate ids. Returns 0.
    int LoadAll();
    void Clear();
    int Reload();
    void DropCardsWithoutComponent();
    // Type -1 counts all.
    int CountOfType(int type) const;

    CardDataCfg* At(int index) const { return static_cast<CardDataCfg*>(GetConfig(index)); }

    Array<CardDataCfg*> DefaultShellCards;   // "APCR", then "AP", then "HEAT"
    Array<CardDataCfg*> DefaultMissileCards; // "MISSILE"
    CardDataCfg* DefaultMortarCard = nullptr;
    CardDataCfg* DefaultMineCard = nullptr;

private:
    void FillDefaults();
};

CardDataCfg* FindCardData(const char* name);
CardDataCfg* FindCardDataById(int id);
// Null for an index outside the list.
CardDataCfg* GetCardDataAt(int index);
// A new array (the caller owns it, not the cards) of every CLASS card in list order.
Array<CardDataCfg*>* GetClassCardData();
// A card of the type (any for a negative type) drawn with weight "prob"; null when the weights sum to 0 or less.
CardDataCfg* PickRandomCardData(int type);
// "Scout", "Light", ... for tank-class subtypes 1 to 7; "Tank" otherwise.
const char* GetTankClassName(int subtype);

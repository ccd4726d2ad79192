/*
 * Loads the card definitions and answers lookups on them by name, id, position and type. Loading
 * runs in a fixed order: read the list, drop cards whose component cannot be found, then pick out
 * the default ammunition cards from what is left. The manager's default lists and the free
 * functions hand out plain pointers into its `configs`, so such a pointer must not be kept across
 * Clear or Reload.
 */
#include "Game/Configs/CardDataCfg.h"

#include "Game/Configs/ComponentCfg.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>
#include <string>

// The table is passed on without a length; the row with the null name marks its end, so new rows
// go above it.
const SValueEnum kCardTypeTable[] = {
    {CARD_BODY, "BODY"},     {CARD_TURRET, "TURRET"},   {CARD_TRACKS, "TRACKS"},       {CARD_ENGINE, "ENGINE"},
    {CARD_GUN, "GUN"},       {CARD_SECWPN, "SECWPN"},   {CARD_ACC, "ACC"},             {CARD_CONSUMABLE, "CONSUMABLE"},
    {CARD_PROJECTILE, "PROJECTILE"}, {CARD_CLASS, "CLASS"}, {CARD_HELPER, "HELPER"},   {0, nullptr},
};

const SValueEnum kCardSubtypeTable[] = {
    {CLS_ALL_T, "CLS_ALL_T"},
    {CLS_SCOUT_T, "CLS_SCOUT_T"},
    {CLS_LIGHT_T, "CLS_LIGHT_T"},
    {CLS_MEDIUM_T, "CLS_MEDIUM_T"},
    {CLS_HEAVY_T, "CLS_HEAVY_T"},
    {CLS_LIGHT_D, "CLS_LIGHT_D"},
    {CLS_MEDIUM_D, "CLS_MEDIUM_D"},
    {CLS_HEAVY_D, "CLS_HEAVY_D"},
    {MAT_ARMOR, "MAT_ARMOR"},
    {MAT_GEARS, "MAT_GEARS"},
    {WPN_PROJECTILE, "WPN_PROJECTILE"},
    {WPN_MGUN, "WPN_MGUN"},
    {WPN_MORTAR, "WPN_MORTAR"},
    {WPN_ROCKETS, "WPN_ROCKETS"},
    {WPN_MINE, "WPN_MINE"},
    {ANTENNA, "ANTENNA"},
    {RAM, "RAM"},
    {VISOR, "VISOR"},
    {RADAR, "RADAR"},
    {PROJ_PRIMARY, "PROJ_PRIMARY"},
    {PROJ_MORTAR, "PROJ_MORTAR"},
    {PROJ_ROCKET, "PROJ_ROCKET"},
    {PROJ_MINE, "PROJ_MINE"},
    {CON_GOLD, "CON_GOLD"},
    {CON_PAINT, "CON_PAINT"},
    {ACC_UPGRADE_GENERIC, "ACC_UPGRADE_GENERIC"},
    {MODIFY, "MODIFY"},
    {BONUS, "BONUS"},
    {ACC_UPGRADE_GUN, "ACC_UPGRADE_GUN"},
    {ACC_UPGRADE_BODY, "ACC_UPGRADE_BODY"},
    {ACC_UPGRADE_TRACKS, "ACC_UPGRADE_TRACKS"},
    {ACC_UPGRADE_TURRET, "ACC_UPGRADE_TURRET"},
    {0, nullptr},
};

namespace
{
// "mass_t_1" ... and "mass_t_100" ...: the serializer keeps key pointers, so the texts live for the run.
struct BlockKeys
{
    // Each key has room for 47 characters including its suffix. A longer one would be cut, and
    // then no longer match the text in the config.
    char level1[CARD_PARAM_COUNT][48];
    char level100[CARD_PARAM_COUNT][48];
    BlockKeys()
    {
        for (int i = 0; i < CARD_PARAM_COUNT; ++i)
        {
            snprintf(level1[i], sizeof(level1[i]), "%s_1", kCardParamKeys[i]);
            snprintf(level100[i], sizeof(level100[i]), "%s_100", kCardParamKeys[i]);
        }
    }
};

const BlockKeys& GetBlockKeys()
{
    // Built on first use and kept until the program ends, so all records share one set of key
    // texts.
    static const BlockKeys s_keys;
    return s_keys;
}

// Takes the pointer by reference to null the field itself, which makes a second Clear harmless.
void FreeText(char*& text)
{
    delete[] text;
    text = nullptr;
}
} // namespace

CardDataCfg::CardDataCfg()
{
    level1.Reset();
    level100.Reset();
}

CardDataCfg::~CardDataCfg()
{
    CardDataCfg::Clear();
}

void CardDataCfg::DescribeFields(SValueList& list)
{
    BasicCfg::DescribeFields(list);
    list.Add(TYPE_INT_S32, &type, "type")->SetEnum(kCardTypeTable, false);
    list.Add(TYPE_INT_S32, &subtype, "subtype")->SetEnum(kCardSubtypeTable, false);
    list.Add(TYPE_STRING, &component, "component");
    list.Add(TYPE_STRING, &extraMeshes, "extraMeshes");
    list.Add(TYPE_STRING, &manufacturer, "manufacturer");
    list.Add(TYPE_STRING, &manufacturerCode, "manufacturerCode");
    list.Add(TYPE_STRING, &codeName, "codeName");
    list.Add(TYPE_STRING, &subtypeNew, "subtypeNew");
    list.Add(TYPE_FLOAT, &prob, "prob");
    list.Add(TYPE_STRING, &ops, "ops");
    // All level-1 values are listed first, then all level-100 values. Both loops use the parameter
    // index, so value i always goes with key i.
    const BlockKeys& keys = GetBlockKeys();
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
        list.Add(TYPE_FLOAT, &level1.values[i], keys.level1[i]);
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
        list.Add(TYPE_FLOAT, &level100.values[i], keys.level100[i]);
}

// Frees the texts this class owns and resets its numbers, so a reused record starts empty. The
// destructor calls it by its qualified name, which fixes the version that runs.
void CardDataCfg::Clear()
{
    BasicCfg::Clear();
    FreeText(component);
    FreeText(extraMeshes);
    FreeText(manufacturer);
    FreeText(manufacturerCode);
    FreeText(codeName);
    FreeText(subtypeNew);
    FreeText(ops);
    type = 0;
    subtype = 0;
    prob = 0.0f;
    level1.Reset();
    level100.Reset();
}

bool CardDataCfg::IsUpgradeCard() const
{
    // A range test on the enumerator values: whatever is numbered between these two counts as an
    // upgrade, so take care when inserting or renumbering subtypes.
    return subtype >= ACC_UPGRADE_GUN && subtype <= ACC_UPGRADE_TURRET;
}

// Derives the code from the manufacturer text, which must match exactly, including case: "SPD"
// gives 121, "spd" gives 0. A missing or unknown text also gives 0.
int CardDataCfg::GetBonusCode() const
{
    if (!manufacturer)
        return 0;
    static const struct
    {
        const char* text;
        int code;
    } kCodes[] = {{"ARM", 122}, {"SPD", 121}, {"DMG", 123}, {"ATY", 403}, {"UNIV", 402}};
    for (const auto& entry : kCodes)
        if (strcmp(manufacturer, entry.text) == 0)
            return entry.code;
    return 0;
}

bool CardDataCfg::NeedsComponent() const
{
    return type != CARD_ENGINE && type != CARD_CONSUMABLE && type != CARD_PROJECTILE;
}

// ---- CardDataMgr

CardDataMgr& CardDataMgr::GetInstance()
{
    static CardDataMgr s_mgr;
    return s_mgr;
}

CardDataMgr::~CardDataMgr()
{
    Clear();
}

int CardDataMgr::LoadAll()
{
    // Dropping comes before filling, since dropped cards are deleted and a default chosen earlier
    // could point at one of them.
    LoadFromList("data/configs/cards/cards.lst", "data/configs/cards/");
    DropCardsWithoutComponent();
    FillDefaults();
    return 0;
}

void CardDataMgr::Clear()
{
    // The default lists and pointers refer to cards held in `configs`, so they are emptied
    // together with it.
    ConfigMgr::Clear();
    DefaultShellCards.Clear();
    DefaultMissileCards.Clear();
    DefaultMortarCard = nullptr;
    DefaultMineCard = nullptr;
}

int CardDataMgr::Reload()
{
    // Definitions get new addresses here. Each CardCfg that resolved its pointer earlier has to
    // resolve it again before use.
    Clear();
    return LoadAll();
}

void CardDataMgr::DropCardsWithoutComponent()
{
    std::string report;
    // Walks from the end because RemoveAt shifts the later entries down: removing index 3 moves
    // only entries already checked.
    for (int i = configs.Length() - 1; i >= 0; --i)
    {
        auto* card = static_cast<CardDataCfg*>(configs[i]);
        if (!card->NeedsComponent() || (card->component && FindComponentCfg(card->component)))
            continue;
        report += std::string(card->name ? card->name : "<no name>") + "->" +
                  (card->component ? card->component : "<no component>") + "\n";
        // Another card may have taken the same name in the map. The entry is erased only when it
        // points at this card, so the other one stays findable.
        auto named = card->name ? byName.find(card->name) : byName.end();
        if (named != byName.end() && named->second == card)
            byName.erase(named);
        configs.RemoveAt(i);
        delete card;
    }
    // Rebuilt from scratch, so ids of dropped cards disappear. Only usable records of variant 0
    // are listed.
    usableIds.Clear();
    for (BasicCfg* config : configs)
        if (config->variant == 0 && config->usable != 0)
            usableIds.Add(config->id);
    if (!report.empty())
    {
        // Limits the text handed to the debug output; a long report loses its end, not its
        // beginning.
        if (report.size() > CARD_DROP_REPORT_SIZE)
            report.resize(CARD_DROP_REPORT_SIZE);
        OutputDebugText(("\n" + report).c_str());
    }
}

void CardDataMgr::FillDefaults()
{
    DefaultShellCards.Clear();
    DefaultMissileCards.Clear();
    DefaultMortarCard = nullptr;
    DefaultMineCard = nullptr;
    // Looping over the names on the outside fixes the order as APCR, AP, HEAT, whatever order the
    // config list has. Cards sharing one of these names are all added.
    for (const char* shell : {"APCR", "AP", "HEAT"})
        for (BasicCfg* config : configs)
        {
            auto* card = static_cast<CardDataCfg*>(config);
            if (card->name && strcmp(card->name, shell) == 0 && !DefaultShellCards.Contains(card))
                DefaultShellCards.Add(card);
        }
    static bool s_ignoreDuplicates = false;
    // Later cards overwrite earlier ones for MORTAR and MINE, so the last in the list wins, while
    // each MISSILE card is collected.
    for (int i = 0; i < configs.Length(); ++i)
    {
        auto* card = static_cast<CardDataCfg*>(configs[i]);
        const char* name = card->name ? card->name : "";
        if (strcmp(name, "MORTAR") == 0)
            DefaultMortarCard = card;
        else if (strcmp(name, "MINE") == 0)
            DefaultMineCard = card;
        else if (strcmp(name, "MISSILE") == 0 && !DefaultMissileCards.Contains(card))
            DefaultMissileCards.Add(card);
        // Starting at i + 1 compares each pair once: three cards with one id make three pairs. The
        // static flag silences further reports once set, and stays set through later reloads.
        for (int j = i + 1; j < configs.Length(); ++j)
        {
            if (configs[j]->id != card->id || s_ignoreDuplicates)
                continue;
            char text[512];
            snprintf(text, sizeof(text), "CARDS WITH SAME ID ERROR: %s[%d] and %s[%d]", name, card->id,
                     configs[j]->name ? configs[j]->name : "", configs[j]->id);
            DebugLog("\n%s", text);
            if (ReportAssert("ERROR", text, __FILE__, __LINE__, &s_ignoreDuplicates))
                DebugBreakHere();
        }
    }
}

// Type -1 counts the whole list, whatever the cards' types.
int CardDataMgr::CountOfType(int cardType) const
{
    int count = 0;
    for (BasicCfg* config : configs)
        if (cardType == -1 || static_cast<CardDataCfg*>(config)->type == cardType)
            ++count;
    return count;
}

// Compares names exactly and returns the first match in list order. Records without a name are
// skipped, and a null argument finds nothing.
CardDataCfg* FindCardData(const char* name)
{
    if (!name)
        return nullptr;
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (mgr.At(i)->name && strcmp(mgr.At(i)->name, name) == 0)
            return mgr.At(i);
    return nullptr;
}

CardDataCfg* FindCardDataById(int id)
{
    return static_cast<CardDataCfg*>(CardDataMgr::GetInstance().FindById(id));
}

CardDataCfg* GetCardDataAt(int index)
{
    return CardDataMgr::GetInstance().At(index);
}

// The caller receives a newly allocated array and must delete it, but not the cards in it, which
// stay with the manager. Without class cards the array is empty, not null.
Array<CardDataCfg*>* GetClassCardData()
{
    auto* out = new Array<CardDataCfg*>();
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (mgr.At(i)->type == CARD_CLASS)
            out->Add(mgr.At(i));
    return out;
}

// Draws by weight among the cards of one type, or among all types when cardType is negative.
// Returns null when no weight is available, so callers must check.
CardDataCfg* PickRandomCardData(int cardType)
{
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    // Only cards of positive weight can be drawn: a type without one draws nothing (and a weight of 0 is
    // never picked by the first step of the walk below).
    auto fits = [cardType](const CardDataCfg* card) {
        return (cardType < 0 || card->type == cardType) && card->prob > 0.0f;
    };
    int total = 0;
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (fits(mgr.At(i)))
            total = static_cast<int>(static_cast<float>(total) + mgr.At(i)->prob);
    // Negative weights can make the total negative: that picks nothing rather than dividing by it.
    if (total <= 0)
        return nullptr;
    // Takes the upper 32 bits of the draw and reduces them to 0 up to total - 1; a total of 5
    // gives 0 to 4.
    uint32_t high = static_cast<uint32_t>(GlobalRandom().NextU64() >> 32);
    int r = static_cast<int>(high % static_cast<uint32_t>(total));
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        CardDataCfg* card = mgr.At(i);
        if (!fits(card))
            continue;
        r = static_cast<int>(static_cast<float>(r) - card->prob);
        if (r <= 0)
            return card;
    }
    return nullptr;
}

const char* GetTankClassName(int subtype)
{
    static const char* const kNames[] = {"Scout", "Light", "Medium", "Heavy", "Destroyer Light",
                                         "Destroyer Medium", "Destroyer Heavy"};
    // Subtypes count from 1 and the table from 0: subtype 1 reads "Scout", 7 reads "Destroyer
    // Heavy". Values outside that range, 0 included, read "Tank".
    return subtype >= 1 && subtype <= 7 ? kNames[subtype - 1] : "Tank";
}

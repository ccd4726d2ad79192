/*
 * Turns typed console words into card packs for the server, and opens the developer frames and the
 * match vehicles. The three card commands share one path: usage text when no words were given,
 * refusal while offline, a Fill function that puts cards into a local PackCfg, then CommitPack.
 * The Fill functions know nothing of the connection, so the offline check has to stay in the
 * commands. A global object registers the callbacks during static initialisation, and the game's
 * command list picks them up from the shared table.
 */
#include "Game/Screens/DeveloperConsoleCommands.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/GroundUnitArming.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameMode/GameMode.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/PackCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BadgeEditFrame.h"
#include "Menus/CheatsMenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/ServerCommand.h"

const char* const kConsoleNotInMenus = "Only in the menus";

namespace
{
// The order the pack commands fill the card categories in.
const int kPackCategories[] = {CARD_ACC, CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN, CARD_SECWPN};

// The limit is per category: 50 with the seven categories above asks for 350 cards in one pack.
constexpr int kMaxPackCount = 50;
constexpr int kMaxLevel = 100;

const char* const kPackUsage = "pack numCards levelMin levelMax [qualityMin qualityMax]";
const char* const kCardUsage = "card [level = 1] [cardid = 0] [quality=1]";
const char* const kPackCustomUsage =
    "packcustom 0->BEST DPS AP  1->BEST FRONT ARMOR 2->BEST SPEED 3->BEST Rocket";

// Having no server client at all counts as offline, so the card commands refuse before they build
// a pack.
bool IsOffline()
{
    ServerCommand* client = GetServerCommand();
    return !client || client->IsOffline();
}

// Nothing is sent for a pack that came out empty.
void CommitPack(PackCfg& pack)
{
    if (pack.GetCardCount() > 0)
        pack.Commit();
}

// Counts the cards really pushed, not the names tried, so the total can be smaller than the name
// lists. Quality is fixed at 3; only the level comes from the caller.
void AddNamedCard(PackCfg& pack, const char* name, int level, int& added)
{
    const CardDataCfg* data = FindCardData(name);
    if (!data || data->id < 1)
        return;
    pack.cards.PushItem(NewCardCfg(data->id, level, 3));
    ++added;
}

// The frames open over the menus only: a match has no menu stack to push them on.
bool MenusAreUp()
{
    // Both conditions matter: the menu screen must be the one showing, and a menu manager must
    // exist, because the callers use the manager's pointer without testing it.
    IGameScreen* current = GetCurrentScreen();
    return current && current == static_cast<IGameScreen*>(MenuScreen::GetInstance()) && MenuManager::GetInstanceIfAny();
}

// The developer build fills in its entries of the game's command table.
struct RegisterDeveloperCommands
{
    RegisterDeveloperCommands()
    {
        // These pointers have to be in place before GetGameConsoleCommands copies them; an entry
        // still null at that time is not registered.
        DeveloperConsoleCommands& commands = GetDeveloperConsoleCommands();
        commands.pack = &PackCommand;
        commands.card = &CardCommand;
        commands.packcustom = &PackCustomCommand;
        commands.cheats = &CheatsCommand;
        commands.badges = &BadgesCommand;
        commands.vehicles = &VehiclesCommand;
    }
} g_registerDeveloperCommands;
} // namespace

// Checks all the words before touching the pack, so a false return leaves it as it was. For
// example "3 10 20" asks for three cards per category, levels 10 to 20, with the default qualities
// 4 to 6; "3 20 10" is refused.
bool FillConsolePack(const std::vector<std::string>& words, PackCfg& pack)
{
    // The quality bounds come as a pair, so four words are refused.
    if (words.size() != 3 && words.size() != 5)
        return false;
    int count = 0, levelMin = 0, levelMax = 0, qualityMin = 4, qualityMax = 6;
    // The minimum and maximum are compared last in the chain, when both are known to be parsed.
    if (!ParseConsoleInt(words[0], 1, kMaxPackCount, &count) || !ParseConsoleInt(words[1], 1, kMaxLevel, &levelMin) ||
        !ParseConsoleInt(words[2], 1, kMaxLevel, &levelMax) || levelMin > levelMax)
        return false;
    if (words.size() == 5 && (!ParseConsoleInt(words[3], 0, 6, &qualityMin) ||
                              !ParseConsoleInt(words[4], 0, 6, &qualityMax) || qualityMin > qualityMax))
        return false;
    PackCardList list;
    list.countPerType = count;
    for (int type : kPackCategories)
        list.types.Add(type);
    list.levelMin = levelMin;
    list.levelMax = levelMax;
    list.qualityMin = qualityMin;
    list.qualityMax = qualityMax;
    list.allowDuplicates = true;
    pack.AddCardsFromList(list);
    return true;
}

// The words go by position and a missing one keeps its default: "12" alone means level 12, id 0
// and quality 1, which gives a random card in each category.
bool FillConsoleCard(const std::vector<std::string>& words, PackCfg& pack)
{
    if (words.size() > 3)
        return false;
    int level = 1, cardId = 0, quality = 1;
    // Each size test guards the index that follows it, so a short list is never read past its end.
    if ((words.size() > 0 && !ParseConsoleInt(words[0], 1, kMaxLevel, &level)) ||
        (words.size() > 1 && !ParseConsoleInt(words[1], 0, 1 << 30, &cardId)) ||
        (words.size() > 2 && !ParseConsoleInt(words[2], 0, 4, &quality)))
        return false;
    // Id 0 stands for no particular card and selects the random draw below.
    if (cardId != 0)
    {
        if (!FindCardDataById(cardId))
            return false;
        pack.cards.PushItem(NewCardCfg(cardId, level, quality));
        return true;
    }
    // The same value is passed as minimum and maximum, which pins level and quality instead of
    // giving a range.
    for (int type : kPackCategories)
        pack.AddRandomCardsOfType(1, type, level, level, quality, quality, true);
    return true;
}

// Tries the preset's names first and the common ones after. Preset 2 tries 5 names, the 6 of
// preset 3 and the 11 common ones, 22 in all; a preset outside the table tries only the 11.
int FillCustomPack(int preset, int level, PackCfg& pack)
{
    // Each list must end in nullptr, which is what stops addList. A name written twice gives two
    // cards.
    static const char* const kPreset0[] = {"3A8_Body", "3A8_Tracks_0", "T00_Engine_V10_RPT", "3A8_Turret",
                                           "3A8_Gun_1_0", "Ballistics_chip", "Ballistics_chip", nullptr};
    static const char* const kPreset1[] = {"T90_Body_a", "T90_Tracks_0", "T00_Engine_V6_ARC", "T90_Turret",
                                           "T90_Gun_0_0", "Auto_loader2", "Auto_loader2", nullptr};
    static const char* const kPreset2[] = {"ABR_Body", "ACV_Tracks_0", "T00_Engine_V12_FLC3", "ABR_Turret",
                                           "ABR_Gun_0_0", nullptr};
    static const char* const kPreset3[] = {"MKV_Body", "MKV_Tracks_0", "T00_Engine_V10_HWK", "MKV_Gun_r_10",
                                           "Ballistics_chip", "Ballistics_chip", nullptr};
    static const char* const kPreset4[] = {"T28_Body_a", "T28_Tracks_0", "T00_Engine_V12_FLC3", "XTA_Gun_0_2",
                                           "Auto_loader2", "Auto_loader2", nullptr};
    static const char* const kPreset5[] = {"XTA_Body", "XTA_Tracks_0", "T00_Engine_V12_FLC3", "XTA_Turret",
                                           "XTA_Gun_0_2", "Auto_loader2", "Auto_loader2", nullptr};
    static const char* const kPreset6[] = {"XTA2_Body", "XTA_Tracks_0", "T00_Engine_V12_FLC3", "XTA_Gun_0_2",
                                           "Auto_loader2", "Auto_loader2", nullptr};
    static const char* const kCommon[] = {"T00_mine1", "CER_radar2", "T00_acc11", "CER_fixed1", "2A7_radar4",
                                          "Body_Armor3", "Body_Armor3", "Engine_chip", "Engine_chip", "Turret_chip",
                                          "Turret_chip", nullptr};
    // The index is the number typed after the command, so a new preset belongs at the end; the
    // range test below follows the table's size by itself.
    static const char* const* const kPresets[] = {kPreset0, kPreset1, kPreset2, kPreset3,
                                                  kPreset4, kPreset5, kPreset6};
    int added = 0;
    auto addList = [&](const char* const* names) {
        for (; *names; ++names)
            AddNamedCard(pack, *names, level, added);
    };
    if (preset >= 0 && preset < int(sizeof(kPresets) / sizeof(kPresets[0])))
    {
        addList(kPresets[preset]);
        // The speed preset carries the rocket preset's parts too.
        if (preset == 2)
            addList(kPreset3);
    }
    addList(kCommon);
    return added;
}

const char* CheatsCommand(std::vector<std::string>* /*args*/)
{
    if (!MenusAreUp())
        return kConsoleNotInMenus;
    MenuManager::GetInstance()->ShowFrame(CheatsMenuFrame::GetInstance(), true);
    return "";
}

const char* BadgesCommand(std::vector<std::string>* /*args*/)
{
    if (!MenusAreUp())
        return kConsoleNotInMenus;
    MenuManager::GetInstance()->ShowFrame(BadgeEditFrame::GetInstance(), true);
    return "";
}

const char* VehiclesCommand(std::vector<std::string>* /*args*/)
{
    // The cast gives null for another kind of mode as well as for no mode, so one test covers
    // both.
    auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    if (!mode)
        return "Only in a match";
    // One existing vehicle is enough to refuse, which keeps a repeated command from creating them
    // again.
    if (mode->GetPlayerPlane() || mode->GetPlayerBoat())
        return "The vehicles are there already";
    mode->CreatePlayerVehicles();
    // The match makes the player's airplane unarmed; the developer's gets its record's first gun, so that its
    // fire can be tried.
    AirplaneObject* plane = mode->GetPlayerPlane() ? mode->GetPlayerPlane()->AsAirplane() : nullptr;
    PlaneCfg* record = plane ? plane->GetPlaneConfig() : nullptr;
    // The gun is added only to a plane without weapons, and only when the record names a first
    // weapon that the weapon manager can find.
    if (record && record->weapons[0] && plane->GetWeapons().IsEmpty())
        if (WeaponCfg* gun = WeaponMgr::GetInstance().FindWeapon(record->weapons[0]))
            ground_unit::AddKnownWeapon(plane, gun->id);
    // The vehicles are asked for again because the match may still have neither after the call.
    return mode->GetPlayerPlane() || mode->GetPlayerBoat() ? "" : "No vehicles in this match";
}

const char* PackCommand(std::vector<std::string>* args)
{
    if (!args || args->empty())
        return kPackUsage;
    if (IsOffline())
        return kConsoleOfflineNoCommit;
    PackCfg pack;
    // Words that do not parse leave nothing to send, and the command still answers with the empty
    // text.
    if (FillConsolePack(*args, pack))
        CommitPack(pack);
    return "";
}

const char* CardCommand(std::vector<std::string>* args)
{
    if (!args || args->empty())
        return kCardUsage;
    if (IsOffline())
        return kConsoleOfflineNoCommit;
    PackCfg pack;
    if (FillConsoleCard(*args, pack))
        CommitPack(pack);
    return "";
}

const char* PackCustomCommand(std::vector<std::string>* args)
{
    if (!args || args->empty() || (*args)[0].empty())
        return kPackCustomUsage;
    if (IsOffline())
        return kConsoleOfflineNoCommit;
    // ParseConsoleInt writes only on success, so an unreadable word leaves -1, which
    // FillCustomPack's range test passes over.
    int preset = -1;
    // Any other number (or none) still gives the common accessories and chips.
    ParseConsoleInt((*args)[0], -1000000, 1000000, &preset);
    const int level = GetSettings().statistics.GetPlayerLevel(nullptr);
    PackCfg pack;
    FillCustomPack(preset, level, pack);
    CommitPack(pack);
    return "";
}

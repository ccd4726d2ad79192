/*
 * Writes a ready set of component and card files before each test but leaves them unread until the
 * test calls Load. Files a test adds after SetUp therefore join the same two list files and are
 * read in the same pass. Once loaded, Fill turns card names into card instances on a stack and
 * CardNames turns a stack back into names, so a test can state its input and its expected result
 * as plain lists.
 */
#pragma once
// A small tank catalogue in the temp data root: two class components offering the body slot (tanks and
// destroyers), a tank hull and a destroyer hull whose front place takes either a turret or a rocket
// launcher, a turret with a gun place and an accessory place, and cards for each, with the default
// ammunition. Tests add their own parts with Component/Card before calling Load.
#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/StackCfg.h"

#include <string>
#include <vector>

class TankBuildFixture : public ConfigsFixture
{
protected:
    void SetUp() override
    {
        ConfigsFixture::SetUp();
        CardSetMgr::Clear();
        // Both hulls share these places and differ only in the type line added below, which
        // matches the body slot of class_tank or of class_td. The mount is left at its default
        // BODY here, while the turret's own places pass TURRET.
        const std::string hullSlots = List("slots", {Slot("slot_turret", "TOP", "TURRET_SIMPLE|PRIWPN_ROCKET"),
                                                     Slot("slot_tracks", "BOTTOM", "TRACK_TRACKS"),
                                                     Slot("slot_acc_body", "TOP", "ACC_RADAR|ACC_RAM")});
        Component("class_tank", List("slots", {Slot("slot_body", "TOP", "BODY_TANK")}) + "type SPECIAL_CLASS\n");
        Component("class_td", List("slots", {Slot("slot_body", "TOP", "BODY_DESTROY")}) + "type SPECIAL_CLASS\n");
        Component("hull", hullSlots + "type BODY_TANK\n");
        Component("td", hullSlots + "type BODY_DESTROY\n");
        Component("turret", List("slots", {Slot("slot_gun", "FRONT", "PRIWPN_SINGLE", "TURRET"),
                                           Slot("slot_acc_turret", "TOP", "ACC_RADAR|ACC_ANTENNA|ACC_VISOR", "TURRET")}) +
                                "type TURRET_SIMPLE\n");
        for (const char* c : {"gun TYPE PRIWPN_SINGLE", "rocket TYPE PRIWPN_ROCKET", "tracks TYPE TRACK_TRACKS",
                              "radar TYPE ACC_RADAR", "antenna TYPE ACC_ANTENNA", "visor TYPE ACC_VISOR",
                              "ram TYPE ACC_RAM", "mortar TYPE SECWPN_MORTAR", "bonus TYPE HELPER_SETBONUS"})
        {
            // The first word is the file name and the last one the type; the word between is
            // dropped. "gun TYPE PRIWPN_SINGLE" becomes gun.cfg with the line "type
            // PRIWPN_SINGLE".
            std::string spec = c;
            Component(spec.substr(0, spec.find(' ')), "type " + spec.substr(spec.rfind(' ') + 1) + "\n");
        }
        // Columns: name, type, subtype, component. An empty component writes no component line,
        // which suits an engine or ammunition; a BODY card without one would be dropped on
        // loading.
        const char* cards[][4] = {
            {"ClassTank", "CLASS", "CLS_LIGHT_T", "class_tank"}, {"ClassTD", "CLASS", "CLS_MEDIUM_D", "class_td"},
            {"Hull", "BODY", "MAT_ARMOR", "hull"},               {"TD", "BODY", "MAT_ARMOR", "td"},
            {"Turret", "TURRET", "MAT_ARMOR", "turret"},         {"Gun", "GUN", "WPN_PROJECTILE", "gun"},
            {"Rocket", "GUN", "WPN_ROCKETS", "rocket"},          {"Tracks", "TRACKS", "MAT_GEARS", "tracks"},
            {"Engine", "ENGINE", "MAT_GEARS", ""},               {"Radar", "ACC", "RADAR", "radar"},
            {"Antenna", "ACC", "ANTENNA", "antenna"},            {"Visor", "ACC", "VISOR", "visor"},
            {"Ram", "ACC", "RAM", "ram"},                        {"Mortar", "SECWPN", "WPN_MORTAR", "mortar"},
            {"APCR", "PROJECTILE", "PROJ_PRIMARY", ""},          {"AP", "PROJECTILE", "PROJ_PRIMARY", ""},
            {"HEAT", "PROJECTILE", "PROJ_PRIMARY", ""},          {"MISSILE", "PROJECTILE", "PROJ_ROCKET", ""},
            {"MORTAR", "PROJECTILE", "PROJ_MORTAR", ""},         {"MINE", "PROJECTILE", "PROJ_MINE", ""},
        };
        for (const auto& c : cards)
            AddCard(c[0], c[1], c[2], c[3]);
    }
    void TearDown() override
    {
        CardSetMgr::Clear();
        ConfigsFixture::TearDown();
    }
    // Ids follow the order of the calls: the 20 cards of SetUp take 101 to 120, so the first card
    // a test adds gets 121. Text in extra must end with a newline, because the component line or
    // the closing brace follows it directly.
    void AddCard(const std::string& name, const std::string& type, const std::string& subtype,
                 const std::string& component, const std::string& extra = "")
    {
        std::string body = "name \"" + name + "\"\nid " + std::to_string(++nextId) + "\ntype " + type +
                           "\nsubtype " + subtype + "\nprob 1\n" + extra;
        if (!component.empty())
            body += "component \"" + component + "\"\n";
        Card(name, body);
    }
    // Components come first: loading the cards drops those whose component is not there yet.
    void Load()
    {
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
    }
    // A stack of the named cards (level 10, quality 0); a name ending in '-' adds the card disabled.
    static void Fill(StackCfg& stack, const std::vector<std::string>& names)
    {
        for (std::string name : names)
        {
            bool disabled = !name.empty() && name.back() == '-';
            if (disabled)
                name.pop_back();
            // Looks the name up among the loaded cards, so Load must have run. A failed assertion
            // returns from Fill alone: the cards pushed so far stay on the stack and the calling
            // test runs on.
            CardCfg* card = CreateCardByName(name.c_str(), 10, 0);
            ASSERT_NE(card, nullptr) << name;
            card->enabled = !disabled;
            stack.cards.PushItem(card);
        }
    }
    // Keeps the stack's order and ignores the enabled flag, so a card filled as "Gun-" comes back
    // as "Gun". A card without data shows as "?".
    static std::vector<std::string> CardNames(const StackCfg& stack)
    {
        std::vector<std::string> names;
        for (const CardCfg* card : stack.cards)
            names.push_back(card->cardData ? card->cardData->name : "?");
        return names;
    }
    int nextId = 100;
};

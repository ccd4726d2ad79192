#pragma once
// The developer build's console commands that add cards to the account: "pack", "card" and "packcustom".
// Their source is compiled only with the CMake option KORVANE_DEVELOPER (see GameConsoleCommands.h); a
// normal build has none of this. Each refuses in offline mode ("Invalid on offline mode no commit!") and
// otherwise sends its cards to the game server in one add-cards request.
#include <string>
#include <vector>

class PackCfg;

// "pack numCards levelMin levelMax [qualityMin qualityMax]": for each card category 6, 0, 3, 1, 2, 4, 5,
// numCards cards (1..50) with levels and qualities drawn as the pack draws them (from the minimum up to, not
// including, the maximum; levels 1..100, qualities 0..6, 4 to 6 with three words, kept within 0..4 by the pack). Other word
// counts, numbers out of bounds and a minimum above its maximum add nothing and answer false.
bool FillConsolePack(const std::vector<std::string>& words, PackCfg& pack);
// "card [level = 1] [cardid = 0] [quality = 1]": one card of the id, or one random card per category of
// the list above, at that level (1..100) and quality (0..4). An unknown id or a number out of bounds adds
// nothing and answers false.
bool FillConsoleCard(const std::vector<std::string>& words, PackCfg& pack);
// "packcustom n": the preset's named parts, then the common accessories and chips, at the level and quality
// 3; a name without card data (or with an id below 1) adds no card. Returns the cards added.
int FillCustomPack(int preset, int level, PackCfg& pack);

// "cheats": the card browser (CheatsMenuFrame) over the menus; "Only in the menus" elsewhere.
const char* CheatsCommand(std::vector<std::string>* args);
// "badges": the badge editor (BadgeEditFrame) over the menus, the same way.
const char* BadgesCommand(std::vector<std::string>* args);
// "vehicles": the match's player plane and boat, which action 40 switches to (once per match).
const char* VehiclesCommand(std::vector<std::string>* args);
extern const char* const kConsoleNotInMenus;

const char* PackCommand(std::vector<std::string>* args);
const char* CardCommand(std::vector<std::string>* args);
const char* PackCustomCommand(std::vector<std::string>* args);

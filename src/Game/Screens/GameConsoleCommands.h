#pragma once
// The game's console commands: 25 words in a fixed order, each answering its usage line when typed without
// words. Most act on the current game mode; those that would change a networked match for everyone (kill,
// damage, reposition, finish, dt) refuse there, and those that need a mode answer "No game mode" without one.
//
// The card-adding commands ("pack", "card", "packcustom") and the developer frames' words ("cheats",
// "badges") exist only in a developer build (CMake option KORVANE_DEVELOPER): their code lives in a library
// of its own that fills DeveloperConsoleCommands when it is linked. A normal build leaves those entries empty,
// so the console answers the words as unknown and nothing there adds cards.
#include "SDK/utils/CVar.h"

#include <string>
#include <vector>

// The developer build's callbacks; null entries are not registered.
struct DeveloperConsoleCommands
{
    CVarFuncCallback pack = nullptr;
    CVarFuncCallback card = nullptr;
    CVarFuncCallback packcustom = nullptr;
    CVarFuncCallback cheats = nullptr;
    CVarFuncCallback badges = nullptr;
    CVarFuncCallback vehicles = nullptr;
};
DeveloperConsoleCommands& GetDeveloperConsoleCommands();

// One command of the table: its name and callback (null: a developer entry missing from this build).
struct GameConsoleCommand
{
    const char* name;
    CVarFuncCallback callback;
};
// The commands in registration order: the 25 of the game (developer ones only when linked), then the
// developer frames' words and the developers' own listings.
std::vector<GameConsoleCommand> GetGameConsoleCommands();
// Registers them with the console's name trie (again after a restart pass: the same entry is kept).
void RegisterGameConsoleCommands();

// Bounded number words: the whole word must be a number within [low, high].
bool ParseConsoleInt(const std::string& word, int low, int high, int* out);
bool ParseConsoleFloat(const std::string& word, float low, float high, float* out);

// The texts the commands answer with.
extern const char* const kConsoleNoGameMode;     // "No game mode"
extern const char* const kConsoleNotNetworked;   // refused in a networked match
extern const char* const kConsoleActivateCheats; // "Activate cheats"
extern const char* const kConsoleOfflineNoCommit; // "Invalid on offline mode no commit!"

// The callbacks the tests call directly.
const char* KillCommand(std::vector<std::string>* args);
const char* DamageCommand(std::vector<std::string>* args);
const char* RepositionCommand(std::vector<std::string>* args);
const char* ListCommand(std::vector<std::string>* args);
const char* HelpCommand(std::vector<std::string>* args);
const char* SayCommand(std::vector<std::string>* args);
const char* NameCommand(std::vector<std::string>* args);
const char* FovCommand(std::vector<std::string>* args);
const char* PrintCommand(std::vector<std::string>* args);
const char* SetOfflineCommand(std::vector<std::string>* args);

// "say" and "name" text: the words joined, each followed by a space, as UTF-16 (UTF-8 words decoded, a
// broken sequence one U+FFFD), cut to at most maxUnits units.
std::u16string JoinConsoleWords(const std::vector<std::string>& words, size_t maxUnits);

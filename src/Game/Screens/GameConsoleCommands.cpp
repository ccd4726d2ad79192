/*
 * Implements the game's console commands and registers them with the console. A callback receives
 * the typed words and returns text: empty when it has nothing to report, otherwise a usage line or
 * a refusal. Commands that act on the match look up the current mode on each call, since there may
 * be none, and the kill, damage and reposition family also refuses a networked match. Developer
 * commands come from a table of pointers that static initialisation may fill, so registration must
 * run after that; null entries are skipped.
 */
#include "Game/Screens/GameConsoleCommands.h"

#include "Game/GameModes/GameModeCampaign.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/DebugCommand.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/utils/GLConsole.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Callbacks return bare pointers that are read after the call, so their texts must outlive it, as
// these literals do.
const char* const kConsoleNoGameMode = "No game mode";
const char* const kConsoleNotNetworked = "Not in a networked match";
const char* const kConsoleActivateCheats = "Activate cheats";
const char* const kConsoleOfflineNoCommit = "Invalid on offline mode no commit!";

namespace
{
// Longest chat line and player name the commands make, in UTF-16 units (the name's with its terminator).
constexpr size_t kSayMaxUnits = 255;
constexpr size_t kNameMaxUnits = 64;

// May be null, so the commands test the result before printing.
GLConsole* Console() { return GLConsole::GetInstance(); }

// Commands kept for their names: they only say that cheats would be needed.
const char* CheatsOnlyCommand(std::vector<std::string>* /*args*/) { return kConsoleActivateCheats; }

// The list can hold empty strings, so its size alone does not tell whether something was typed:
// one empty string counts as no words.
bool HasWords(const std::vector<std::string>* args)
{
    if (!args)
        return false;
    for (const std::string& word : *args)
        if (!word.empty())
            return true;
    return false;
}

// The mode the match commands act on, or the text they refuse with.
GameMode* MatchModeOr(const char** refusal, bool refuseNetworked)
{
    // The refusal text is written only when null is returned; callers may use it only in that
    // case.
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
    {
        *refusal = kConsoleNoGameMode;
        return nullptr;
    }
    if (refuseNetworked && mode->IsNetworkMatch())
    {
        *refusal = kConsoleNotNetworked;
        return nullptr;
    }
    return mode;
}

// The values index kUsage and kHeader in TargetCommand, so a new action needs an entry at the same
// position in both tables.
enum TargetAction
{
    TARGET_KILL,
    TARGET_DAMAGE,
    TARGET_REPOSITION,
};

// The object must not be null; the callers test it first.
void ApplyToTarget(GameMode* mode, GameObject* object, TargetAction action)
{
    switch (action)
    {
    case TARGET_KILL:
        // A kill goes through the same call as damage, with a very large amount, and has no path
        // of its own.
        object->ApplyDamage(10000000.0f);
        break;
    case TARGET_DAMAGE:
        object->ApplyDamage(0.4f);
        break;
    case TARGET_REPOSITION:
        mode->RepositionObject(object, nullptr);
        break;
    }
}

// Shared body of the kill, damage and reposition commands. Only the first word is used. The
// reserved words are tried before object names, so an object called "all" cannot be picked by
// name.
const char* TargetCommand(std::vector<std::string>* args, TargetAction action)
{
    static const char* const kUsage[] = {
        "kill [targetid] [player|all|allenemies|allallies|allobjectives] example: kill gndobject_001 kill player; "
        "kill all; kill allobjectives; ",
        "damage [targetid] [player|all|allenemies|allallies|allobjectives] example: damage gndobject_001 damage "
        "player; damage all; damage allobjectives; ",
        "reposition [targetid] [player|all|allenemies|allallies|allobjectives] example: reposition gndobject_001 "
        "reposition player; reposition all; reposition allobjectives; ",
    };
    static const char* const kHeader[] = {
        "----------------- Killing %s targets!!! -----------------",
        "----------------- damageing %s targets!!! -----------------",
        "----------------- repositioning %s targets!!! -----------------",
    };
    // Tested before the mode is looked up, so the usage text can be had without a match.
    if (!args || args->empty() || (*args)[0].empty())
        return kUsage[action];
    const char* refusal = "";
    GameMode* mode = MatchModeOr(&refusal, true);
    if (!mode)
        return refusal;
    const std::string& word = (*args)[0];
    GameObject* player = mode->GetPlayerObject();
    if (word == "player")
    {
        // A match without a player object is not an error: the command does nothing and returns
        // the empty text.
        if (player)
            ApplyToTarget(mode, player, action);
        return "";
    }
    const bool all = word == "all", enemies = word == "allenemies", allies = word == "allallies";
    if (all || enemies || allies || word == "allobjectives")
    {
        if (GLConsole* console = Console())
            console->Printf(kHeader[action], word.c_str());
        // The -1 is only a filler for a missing player. The allies test below checks the player as
        // well, so an object whose team is also -1 is not taken by accident.
        const int playerTeam = player ? player->GetTeamId() : -1;
        // A copy: a killed or moved object may leave the mode's lists while they are walked.
        Array<GameObject*> objects;
        for (GameObject* object : mode->GetObjects())
            objects.Add(object);
        for (GameObject* object : objects)
        {
            // The group words spare the player, who is reached through "player" or by the object's
            // own name.
            if (!object || object == player)
                continue;
            // Starts true only for "all"; for enemies or allies the branch below decides for each
            // object.
            bool take = all;
            if (enemies)
                take = mode->IsEnemyOfPlayer(object);
            else if (allies)
                take = player && object->GetTeamId() == playerTeam;
            // allobjectives takes none.
            if (take)
                ApplyToTarget(mode, object, action);
        }
        return "";
    }
    // "none", "single" and any other word name one object.
    if (GameObject* object = mode->FindObjectByName(word.c_str()))
        ApplyToTarget(mode, object, action);
    // A name that matches nothing also ends here, without a message.
    return "";
}

// Appends the UTF-16 units of one UTF-8 word; a broken or overlong sequence gives U+FFFD for its first byte.
void AppendUtf8(std::u16string& out, const std::string& word)
{
    // Read as unsigned bytes, so that values from 0x80 up do not turn negative where char is
    // signed.
    const auto* p = reinterpret_cast<const unsigned char*>(word.data());
    const size_t n = word.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char c = p[i];
        // Starts from the failure result, one replacement character for one byte; only a complete,
        // valid sequence overwrites both values.
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (c < 0x80)
            code = c;
        else
        {
            // The lead byte's high bits tell how many bytes follow. A stray continuation byte, or
            // a lead from 0xF8 up, gives 0 and stays a failure.
            size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
            // The last following byte must lie inside the word: a three-byte lead at index 0 of a
            // two-byte word gives 2 < 2 and is refused before anything past the end is read.
            if (extra && i + extra < n)
            {
                // The shifted mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one,
                // two or three following bytes. For E2 82 AC the value goes from 0x2 to 0x82 to
                // 0x20AC, the euro sign.
                uint32_t value = c & (0x3F >> extra);
                bool ok = true;
                for (size_t k = 1; ok && k <= extra; ++k)
                {
                    if ((p[i + k] & 0xC0) != 0x80)
                        ok = false;
                    else
                        value = (value << 6) | (p[i + k] & 0x3F);
                }
                // The smallest code that needs each length, indexed by the number of following
                // bytes. C1 81 decodes to 0x41, below 0x80, so it is refused. Surrogate codes and
                // values above 0x10FFFF are refused too, since they are not characters.
                static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
                if (ok && value >= kMinimum[extra] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                {
                    code = value;
                    length = extra + 1;
                }
            }
        }
        // Codes beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D from the upper ten bits and DE00 from the lower ten.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(char16_t(code));
        // After a failure this moves on by one byte only, so the bytes behind a bad lead are
        // examined afresh and a valid character among them is kept.
        i += length;
    }
}
} // namespace

// Takes a word only if the whole of it is a decimal number within low..high, both included: "12"
// passes, "12x" does not. The output is written only on success, so callers can put a default
// there first.
bool ParseConsoleInt(const std::string& word, int low, int high, int* out)
{
    if (word.empty() || !out)
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    // Kept as long until the range test is done. Where long is wider than int, an early cast could
    // wrap a huge number into the allowed range.
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end || errno == ERANGE || value < low || value > high)
        return false;
    *out = int(value);
    return true;
}

// Same contract as ParseConsoleInt, for floats: whole word, inclusive bounds, output untouched on
// failure.
bool ParseConsoleFloat(const std::string& word, float low, float high, float* out)
{
    if (word.empty() || !out)
        return false;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // strtof also reads "nan" and "inf". A NaN is neither below low nor above high, so the bounds
    // alone would let it through. An overflowing number becomes infinite and is stopped by the
    // same test.
    if (end == word.c_str() || *end || !std::isfinite(value) || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// A space follows each word, the last one too, and counts towards the limit: "hi" and "all" give
// "hi all " with 7 units.
std::u16string JoinConsoleWords(const std::vector<std::string>& words, size_t maxUnits)
{
    std::u16string text;
    for (const std::string& word : words)
    {
        AppendUtf8(text, word);
        text.push_back(u' ');
    }
    if (text.size() > maxUnits)
    {
        text.resize(maxUnits);
        // A cut through a surrogate pair would leave half a character.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.pop_back();
    }
    return text;
}

// The table is made on the first call, so a global's constructor in another source file can fill
// it whatever the order of initialisation, and the reference stays valid afterwards.
DeveloperConsoleCommands& GetDeveloperConsoleCommands()
{
    static DeveloperConsoleCommands commands;
    return commands;
}

const char* KillCommand(std::vector<std::string>* args) { return TargetCommand(args, TARGET_KILL); }
const char* DamageCommand(std::vector<std::string>* args) { return TargetCommand(args, TARGET_DAMAGE); }
const char* RepositionCommand(std::vector<std::string>* args) { return TargetCommand(args, TARGET_REPOSITION); }

const char* ListCommand(std::vector<std::string>* args)
{
    if (!args || args->empty() || (*args)[0].empty())
        return "Choose a list: objects, triggers";
    if ((*args)[0] != "objects")
        return "";
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return kConsoleNoGameMode;
    GLConsole* console = Console();
    if (!console)
        return "";
    const Array<GameObject*>& objects = mode->GetObjects();
    console->Printf("%s", "");
    // The number counts null slots as well, which the loop skips, so it can be higher than the
    // lines that follow.
    console->Printf("----------------- Objects LIST %d -----------------", objects.Length());
    for (GameObject* object : objects)
    {
        if (!object)
            continue;
        // An object may have no definition, and a definition no name or an empty one; these cases
        // use the second format below.
        const ObjectDef* def = object->GetDefinition();
        const char* name = def ? def->GetName() : nullptr;
        if (name && *name)
            console->Printf("id:%d; name: %s; team: %d; state: %d; ", object->GetId(), name, int(object->GetTeamId()),
                            int(object->GetState()));
        else
            // No name to show: the definition's class id tells what the object is (-1 without one).
            console->Printf("id:%d; team: %d; state: %d; class: %d; ", object->GetId(), int(object->GetTeamId()),
                            int(object->GetState()), def ? object->GetDefClassId() : -1);
    }
    console->Printf("----------------- TARGET LIST END -----------------");
    return "";
}

const char* HelpCommand(std::vector<std::string>* args)
{
    if (HasWords(args))
        return "this takes no parameters!";
    // Each line is printed through a "%s" format, so a percent sign in the text would be shown as
    // it is.
    static const char* const kLines[] = {
        "",
        "----------------- HELP -----------------",
        "~ key to open and close console",
        "hit [TAB] to see the available commands and functions",
        "Functions are shown and green and variables in yellow",
        "Hit [ENTER] input any commands as shown below",
        "Setting a value: [command] = value",
        "Getting a value: [command]",
        "NOTE: changes to values are permanent (they are saved automatically)",
        "Functions: [function] [arg1] [arg2] ...",
        "Entering just the function name will give a description",
        "History: Up and Down arrow keys move through history",
        "Tab Completion: TAB does tab completion and makes suggestions...",
        "Scrolling: Scroll the text by left clicking while moving the mouse",
        "Commands: debug, cheat, kill, list,gameDT",
        "----------------- HELP -----------------",
    };
    if (GLConsole* console = Console())
        for (const char* line : kLines)
            console->Printf("%s", line);
    return "";
}

const char* SayCommand(std::vector<std::string>* args)
{
    if (!HasWords(args))
        return "say message";
    const char* refusal = "";
    // False here lets chat work in a networked match, unlike the target commands.
    GameMode* mode = MatchModeOr(&refusal, false);
    if (!mode)
        return refusal;
    const std::u16string text = JoinConsoleWords(*args, kSayMaxUnits);
    mode->ShowChatMessage(text.c_str(), mode->GetPlayerObject(), -1);
    return "";
}

const char* NameCommand(std::vector<std::string>* args)
{
    if (!HasWords(args))
        return "name newname";
    // At most 63 units of text, so that the terminator still fits in the 64 passed on the next
    // call.
    const std::u16string text = JoinConsoleWords(*args, kNameMaxUnits - 1);
    // A test client takes its test user's name there instead.
    GetSettings().options.SetPlayerName(text.c_str(), int(kNameMaxUnits));
    return "";
}

const char* FovCommand(std::vector<std::string>* args)
{
    if (!args || args->empty() || (*args)[0].empty())
        return "fov ### (degrees)";
    float degrees = 0.0f;
    // A view of no width (or less) or a non-number would make a degenerate projection.
    if (!ParseConsoleFloat((*args)[0], 1e-3f, 179.0f, &degrees))
        return "fov ### (degrees)";
    // Degrees to radians: 90 becomes about 1.5708.
    const float radians = degrees * 0.017453292f;
    GameMode* mode = GetCurrentGameMode();
    if (GameCamera* camera = mode ? mode->GetCamera() : nullptr)
    {
        // Both fields get the new angle, so that copying one to the other later does not bring the
        // old view back.
        camera->fov = radians;
        camera->savedFov = radians;
    }
    // Printed in radians although the input is in degrees, and printed even when there was no
    // camera to change.
    if (GLConsole* console = Console())
        console->Printf("FOV : %f", radians);
    return "";
}

const char* PrintCommand(std::vector<std::string>* args)
{
    if (!HasWords(args))
        return "Invalid print info command. Valid : frames!";
    GLConsole* console = Console();
    if (!console)
        return "";
    for (const std::string& word : *args)
    {
        // Other words are passed over without a message, and a repeated "frames" prints the block
        // again.
        if (word != "frames")
            continue;
        // May be null when no particle renderer exists; the particle line then shows zeros.
        const ParticleRenderer* particles = ParticleRenderer::GetExisting();
        console->Printf("%s", "");
        // The test avoids dividing by a zero frame time; 0.02 seconds shows as 50.00.
        console->Printf("FPS: %.2f\n", FrameTime > 0.0f ? 1.0f / FrameTime : 0.0f);
        console->Printf("Triangles: %uk\n", g_DrawStats.triangles / 1000);
        // The shift turns bytes into whole megabytes, rounded down: 1,572,864 bytes show as 1 MB.
        console->Printf("Geometry: %u MB\n", GetTotalBufferMemory() >> 20);
        console->Printf("Textures: %u MB\n", GetTotalTextureMemory() >> 20);
        console->Printf("Draws: %u\n", g_DrawStats.drawCalls);
        console->Printf("Particles %d+%d/%d\n", particles ? particles->quadCount : 0,
                        particles ? particles->hazeQuadCount : 0, particles ? particles->capacity : 0);
        console->Printf("%s", "");
    }
    return "";
}

const char* SetOfflineCommand(std::vector<std::string>* args)
{
    if (!args || args->empty() || (*args)[0].empty())
        return "Invalid offline command  values 1 or 0!";
    // Only the exact word "1" turns offline mode on; "0" and other words such as "true" turn it
    // off.
    if (ServerCommand* client = GetServerCommand())
        client->SetOfflineMode((*args)[0] == "1");
    return "";
}

// Built anew on each call with the developer pointers as they are at that moment, so a caller must
// expect null callbacks in it.
std::vector<GameConsoleCommand> GetGameConsoleCommands()
{
    const DeveloperConsoleCommands& developer = GetDeveloperConsoleCommands();
    return {
        {"debug", &DebugCommand},
        {"pack", developer.pack},
        {"card", developer.card},
        {"setOffline", &SetOfflineCommand},
        {"cheat", &CheatsOnlyCommand},
        {"kill", &KillCommand},
        {"reposition", &RepositionCommand},
        {"list", &ListCommand},
        {"dt", &TimeScaleCommand},
        {"help", &HelpCommand},
        {"killmultiplier", &CheatsOnlyCommand},
        {"instantend", &CheatsOnlyCommand},
        {"unlock", &CheatsOnlyCommand},
        {"say", &SayCommand},
        {"name", &NameCommand},
        {"map", &CheatsOnlyCommand},
        {"spawn", &CheatsOnlyCommand},
        {"damage", &DamageCommand},
        {"fov", &FovCommand},
        {"finish", &FinishCommand},
        {"print", &PrintCommand},
        {"packcustom", developer.packcustom},
        {"restart_map", &RestartMapCommand},
        // The engine's console registers the same callback when it is made.
        {"weather", &WeatherConsoleCommand},
        {"brawl", &CheatsOnlyCommand},
        // The developer frames' words, then the developers' own listing.
        {"cheats", developer.cheats},
        {"badges", developer.badges},
        {"hudtree", &HudTreeConsoleCommand},
        {"vehicles", developer.vehicles},
    };
}

void RegisterGameConsoleCommands()
{
    // The range-for keeps the returned vector alive for the whole loop. Entries without a callback
    // are left out, so their names do not become commands.
    for (const GameConsoleCommand& command : GetGameConsoleCommands())
        if (command.callback)
            // A temporary: the registered copy stays in the name trie.
            CVarFunc(command.name, command.callback, CVAR_KIND_FUNCTION);
}

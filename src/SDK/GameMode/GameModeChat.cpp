// The game mode's chat and HUD messages.
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Strings/WString.h"

namespace
{
constexpr int kChatLineUnits = 256;  // terminator included
constexpr int kChatPrefixUnits = 32; // terminator included
constexpr float kChatSeconds = 10.0f;
constexpr float kHudMessageSeconds = 10.0f;
} // namespace

// All filters run before any output, so a line dropped for its team, a muted sender or the chat
// switch reaches neither the console nor the listener. A negative team addresses everyone.
void GameMode::ShowChatMessage(const char16_t* text, GameObject* sender, int team)
{
    if (!text)
        text = u"";
    if (GameActor* player = GetPlayerActor())
    {
        GameObject* playerObject = player->GetObject();
        // A player without an object counts as team -1, so a line for team 2 is dropped; without a
        // player actor the team test is skipped altogether.
        const int playerTeam = playerObject ? static_cast<int>(playerObject->GetTeamId()) : -1;
        if (team >= 0 && team != playerTeam)
            return;
    }
    GameActor* senderActor = sender ? sender->GetActor() : nullptr;
    if (senderActor && senderActor->IsMuted())
        return;
    // Switched-off chat still lets through the lines sent by the player's own object.
    if (IsChatSwitchedOff() && sender != GetPlayerObject())
        return;
    GameHUD* hud = GetHud();
    if (hud && hud->messageConsole)
    {
        // Peers' texts can be of any length: the prefix and the line are cut to their buffers.
        char16_t prefix[kChatPrefixUnits];
        if (team < 0)
            WStrCopyN(prefix, u"All:", kChatPrefixUnits);
        else
            WStringFormatV(prefix, kChatPrefixUnits, "%c*%w%c*", 4, u"Team:", 1);
        char16_t line[kChatLineUnits];
        WStringFormatV(line, kChatLineUnits, "%w %w: %w", prefix, sender ? sender->GetChatName() : u"", text);
        hud->messageConsole->AddMessage(line, kChatSeconds);
    }
    // The listener gets the full text rather than the cut line, even when there is no HUD console.
    if (IGameListener* listener = GetGameListener())
        listener->SendChatMessage(text, sender, team);
}

void GameMode::ShowHudMessage(const char16_t* text)
{
    GameHUD* hud = GetHud();
    if (!hud || !hud->messageQueue)
        return;
    char16_t line[kChatLineUnits];
    // The text is passed as an argument, so percent signs in it are not read as format directives.
    WStringFormatV(line, kChatLineUnits, "%w", text ? text : u"");
    hud->messageQueue->AddMessage(line, kHudMessageSeconds, false, 0, -1);
}

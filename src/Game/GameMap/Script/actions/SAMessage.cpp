/*
 * Puts one text on the HUD's message queue and goes on at once, without waiting for the display
 * time to pass. The queue is reached through the game mode and its HUD, and if one of these is
 * absent the action does nothing.
 */
#include "Game/GameMap/Script/actions/SAMessage.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"

SAMessage::~SAMessage()
{
    mission_actions::ClearActionText(text);
    mission_actions::ClearActionText(strid);
}

void SAMessage::Reset()
{
    mission_actions::ClearActionText(text);
    mission_actions::ClearActionText(strid);
    time = 4.0f;
    portrait = 0;
    clear = false;
}

void SAMessage::DeclareProperties()
{
    AddProperty(SVT_STRING, &text, "text");
    AddProperty(SVT_STRING, &strid, "strid");
    AddProperty(SVT_FLOAT, &time, "time");
    AddProperty(SVT_INT32, &portrait, "portrait");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &clear, "clear"))
        v->SetHelp("Remove all other pending messages.");
}

ActionResult SAMessage::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    HudMessageQueue* queue = hud ? hud->messageQueue : nullptr;
    if (!queue)
        return ActionResult::CONTINUE;
    // Clearing has to come before the new message is added, or it would drop that one too. With no
    // text to show, it still empties the queue.
    if (clear)
        queue->Clear();
    // A given strid wins even when its lookup yields null; text is not tried then.
    const char16_t* shown = strid ? StrMgr::GetText(strid) : CharToWideTemp(text);
    if (shown)
        queue->AddMessage(shown, time, true, 0, -1);
    return ActionResult::CONTINUE;
}

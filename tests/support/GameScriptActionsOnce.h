#pragma once
// The sample map's trigger scripts name the game's actions, and a map whose script names an unknown one is
// refused: tests that read it register the game's actions once (again after a test reset the registry).
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/Script/ScriptAction.h"

inline void UseGameScriptActions()
{
    if (!ScriptAction::FindPrototype("message"))
        RegisterGameScriptActions();
}

#pragma once
// The player the menu page tests start from: default settings, no builds of their own, signed out and
// offline, with the game's frames registered.
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"

inline void StartMenusOffline()
{
    GetSettings().SetDefaults();
    KelvoInventory::Get().DeleteStacks();
    ServerCommand& server = *GetServerCommand();
    server.SetLoggedIn(false);
    server.SetUserId(nullptr);
    server.SetOffline(true);
    BaseMenuFrame::RegisterFrameGetters();
}

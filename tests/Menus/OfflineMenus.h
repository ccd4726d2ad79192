#pragma once
// The players the menu page tests start from: default settings, no builds of their own, signed out and
// offline, with the game's frames registered; or signed in through the stand-in transport.
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "support/ServerStub.h"

#include <cstdint>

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

// Signed in as userId and online through the stand-in transport: the client and the profile start afresh, the
// game's frames are registered and the requests sent so far are taken from the stand-in.
inline void StartMenusSignedIn(int64_t userId)
{
    ServerCommand& server = *GetServerCommand();
    server.ResetForTests();
    server.SetLoggedIn(true);
    server.SetUserId(userId);
    server.SetOffline(false);
    GetProfile()->ResetForTests();
    BaseMenuFrame::RegisterFrameGetters();
    TakeStubRequests();
}

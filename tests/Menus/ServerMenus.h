#pragma once
// Menu tests against our own game server (build/bin/korvane-gameserver on 127.0.0.1): the server started on a
// database in the test's folder, the client, the profile's reactions and the menus pointed at it, and all of it
// given back after, so that the next test finds the stand-in transport and the default settings again.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Strings/StrMgr.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ServerMenuTest : public MenuTest
{
protected:
    // What the test loaded that the tear-down gives back: card data (the player's cards, the components and
    // card definitions) or only the player's builds.
    enum class Loaded
    {
        Builds,
        Cards
    };

    // Starts the server with these arguments (a starter set goes through "--seed FILE") and points the client
    // and the menus at it. A failure is fatal to the test (check HasFatalFailure after it).
    void StartServerAndMenus(const std::vector<std::string>& arguments = {"--test"})
    {
        UninstallServerStub();
        ServerCommand* client = GetServerCommand();
        client->ResetForTests();
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        ASSERT_TRUE(server.Start(build ? build : ".", dir.Folder() + "game.db", dir.Folder() + "server.log", 0,
                                 arguments))
            << server.Log();
        UseLocalGameServer(server.Address());
        GetSessionParams().Clear();
        client->Update();
        GetProfile()->ResetForTests();
        InstallGameProfileReactions();
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
    }

    // Waits for the client's jobs, ends the menus and the server and gives back what the test changed.
    void StopServerAndMenus(Loaded loaded)
    {
        ServerCommand* client = GetServerCommand();
        client->WaitForWorker();
        MenuTest::TearDown();
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        client->ResetForTests();
        GetSessionParams().Clear();
        if (loaded == Loaded::Cards)
        {
            KelvoInventory::Get().DeleteAllCards();
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
        }
        else
            KelvoInventory::Get().DeleteStacks();
        GetSettings().SetDefaults();
        ResetServerConfigForTests();
        SetGameServerAddressOverride(nullptr);
        server.Stop();
        InstallServerStub();
        if (loaded == Loaded::Cards)
        {
            CardDataMgr::GetInstance().Clear();
            ComponentMgr::GetInstance().Clear();
        }
        StrMgr::Reset();
    }

    // Client and menu frames (the client first, as the menu screen runs them) until done or the server's
    // answers are overdue.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 15.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            GetServerCommand()->Update();
            manager->Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // The server's admin page, as key=value lines.
    std::string Admin(const std::string& query) { return server.Admin(query); }
    static std::string Value(const std::string& answer, const std::string& key) { return AdminValue(answer, key); }

    TempDir dir;
    GameServerProcess server;
    MenuManager* manager = nullptr;
};

// The two updates against our own game server (a child process on 127.0.0.1) serving the generated
// build/gameserver/cards and build/gameserver/live: the changed card installs under the user folder and is found
// before the shipped one, the live files install with their record, and the server serves nothing outside its
// folders.
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/GameUpdate/HttpRequest.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameServerProcess.h"
#include "support/ReadAll.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{
std::string ReadGameFile(const char* name)
{
    File* file = FileSystem::Open(name);
    if (!file)
        return "<none>";
    std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
    file->Read(bytes.data(), static_cast<int>(bytes.size()));
    file->Close();
    delete file;
    return bytes;
}

class UpdatesServerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("KORVANE_BUILD_DIR");
        // Skipping ends SetUp at once, yet TearDown still runs, so its calls have to cope with a
        // server that was never started.
        if (!dir || !fs::exists(std::string(dir) + "/gameserver/live/live.txt"))
            GTEST_SKIP() << "the generated data and the game server are needed";
        build = dir;
        ASSERT_TRUE(server.Start(build, scratch.Folder() + "game.db", scratch.Folder() + "server.log", 0,
                                 {"--cards-dir", build + "/gameserver/cards", "--live-dir", build + "/gameserver/live"}));
        // The client and both updaters outlive a single test, so what an earlier one left is
        // dropped before the new folders, address and configuration go in.
        GetServerCommand()->ResetForTests();
        DestroyCardsUpdater();
        DestroyGameUpdate();
        root = UseBuildDataRoot();
        FileSystem::ScanPaks();
        SetUserFolder(user.Folder().c_str());
        SetGameServerAddressOverride(server.Address().c_str());
        ResetServerConfigForTests();
        const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tliveUpdate ServerConfigEntry\n\t{\n"
                                 "\t\tserver_script \"live?q=\"\n\t}\n\tcardsUpdate ServerConfigEntry\n\t{\n"
                                 "\t\tserver_script \"cards?cmd=\"\n\t}\n\tuseTls 0\n\trequestTimeout 10\n\tconnectTimeout 2\n}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    }
    void TearDown() override
    {
        // The updaters go first, while the address, folders and server they may still be using are
        // in place.
        DestroyCardsUpdater();
        DestroyGameUpdate();
        SetGameServerAddressOverride(nullptr);
        ResetServerConfigForTests();
        GetServerCommand()->ResetForTests();
        SetUserFolder("");
        SetDataRoot("../");
        FileSystem::Reset();
        server.Stop();
    }

    std::string build, root;
    // Members are destroyed in reverse order, so the server goes before the scratch folder that
    // holds its database and log.
    TempDir scratch, user;
    GameServerProcess server;
};

TEST_F(UpdatesServerRun, TheChangedCardInstallsUnderTheUserFolderAndIsFoundBeforeThePaksOnce)
{
    const std::string served = ReadAll(build + "/gameserver/cards/ClassScout.cfg");
    ASSERT_FALSE(served.empty());
    // The two cards have to differ at the start, or the comparisons after the update would pass
    // without any install.
    ASSERT_NE(ReadGameFile("data/configs/cards/ClassScout.cfg"), served);
    CardsUpdater* updater = GetCardsUpdater();
    updater->Start();
    updater->WaitForRun();
    EXPECT_TRUE(updater->IsOk());
    EXPECT_TRUE(updater->IsUpdated());
    EXPECT_EQ(ReadAll(user.Path() / "data/configs/cards/ClassScout.cfg"), served);
    EXPECT_EQ(ReadGameFile("data/configs/cards/ClassScout.cfg"), served);
    // The game now holds what the server holds: the next run brings nothing.
    updater->Stop();
    updater->Start();
    updater->WaitForRun();
    EXPECT_TRUE(updater->IsOk());
    EXPECT_FALSE(updater->IsUpdated());
}

TEST_F(UpdatesServerRun, TheLiveFilesInstallWithTheirRecordAndTheNextStartIsOfferedNothing)
{
    GameUpdate* update = GetGameUpdate();
    update->StartCheck();
    // The check runs in the background and is polled, up to 2000 times with 5 ms between, so a
    // check that never ends stops the loop after ten seconds or a little more.
    for (int i = 0; i < 2000 && !update->IsCheckDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(update->IsUpdateAvailable());
    EXPECT_EQ(update->GetRemote().revision, 2);
    update->StartDownload();
    // The files are read right after this without polling, so StopDownload has to let the download
    // finish and not abandon it.
    update->StopDownload();
    EXPECT_EQ(ReadAll(user.Path() / "data/gu/live_note.txt"),
              ReadAll(build + "/gameserver/live/files/gu/live_note.txt"));
    EXPECT_TRUE(fs::exists(user.Path() / "data/gu/live_motd.txt"));
    EXPECT_TRUE(fs::exists(user.Path() / "data/gu/rev.bin"));
    update->FetchRemoteCommands();
    ASSERT_EQ(update->GetRemoteCommandCount(), 1);
    EXPECT_STREQ(update->GetRemoteCommand(0)->value, "Welcome to the sample server");

    // A fresh object remembers nothing, so its local revision of 2 must come from the installed
    // record; with the server also at 2, nothing is offered.
    DestroyGameUpdate();
    update = GetGameUpdate();
    EXPECT_EQ(update->GetLocal().revision, 2);
    update->StartCheck();
    for (int i = 0; i < 2000 && !update->IsCheckDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(update->IsUpdateAvailable());

    // Names that would leave the served folder get nothing.
    for (const char* path : {"/korvane/livefiles/../live.txt", "/korvane/livefiles/%2e%2e/live.txt",
                             "/korvane/livefiles/gu/..%2f..%2flive.txt", "/korvane/livefiles//etc/passwd"})
    {
        const std::string url = "http://" + server.Address() + path;
        HttpRequest request;
        request.SetUrl(url.c_str());
        request.Perform();
        EXPECT_NE(request.GetHttpStatus(), 200) << path;
        // Three of the four paths aim at live.txt, so the body is searched too: the status alone
        // would not show that no content came along.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.GetBody()), request.GetBodyLength()).find("revision"),
                  std::string::npos)
            << path;
    }
}
}

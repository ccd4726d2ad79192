// A real game process hosts a free-for-all match with computer tanks on 127.0.0.1; the test joins it as a
// scripted guest over the match transport: it is invited, sends its join with a build, is accepted with the
// match setup and the participants, reports ready and then receives the host's object states. The host's log
// confirms the ready guest; the host then quits cleanly on SIGTERM. Bounded: the whole run ends within two
// minutes, the host ended by its pid.
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameProcess.h"
#include "support/ScopedDataFolders.h"
#include "support/ScriptedGuest.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

bool Until(const std::function<bool()>& done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
} // namespace

TEST(NetHostRun, AScriptedGuestJoinsAHostedMatchAndReceivesItsStates)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the build folder and a display";
    const std::string build = buildDir;
    TempDir scratch;
    GameProcess host;
    GameProcess::Options options;
    options.buildDir = build;
    options.userId = "8901";
    options.logPath = (scratch.Path() / "host.log").string();
    options.settings = SampleHostSettings();
    ASSERT_TRUE(host.Start(options));

    // The host logs its free port before the match loads.
    const long port = WaitForHostPort(host, 60.0);
    ASSERT_GT(port, 0) << host.Log();

    // The guest's build, read from the generated sample.
    ASSERT_FALSE(UseBuildDataRoot().empty());
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    StackCfg stack;
    ASSERT_TRUE(ReadSampleGuestBuild(build, stack));

    // The host refuses guests until its match has loaded, which takes the software renderer well over 20 s on a
    // loaded machine: the guest keeps trying for as long as a load may take.
    ScriptedGuest guest;
    ASSERT_TRUE(guest.ConnectUntilInvited("127.0.0.1", static_cast<int>(port), 150.0, [&] { return host.Running(); }))
        << host.Log();
    ASSERT_TRUE(guest.SendJoin(stack, u"Scripted", 0x0000000900000001ull));

    ASSERT_TRUE(guest.WaitFor(NET_MSG_READY_REQUEST, 20.0)) << host.Log();
    EXPECT_TRUE(guest.Has(NET_MSG_JOIN_ACCEPTED));
    EXPECT_TRUE(guest.Has(NET_MSG_EXISTING_PLAYER));
    EXPECT_TRUE(guest.Has(NET_MSG_MATCH_STATE));
    EXPECT_EQ(guest.AcceptedCid(), 1);
    for (const auto& m : guest.received)
    {
        if (m[0] == NET_MSG_JOIN_ACCEPTED)
        {
            EXPECT_LT(m.size(), 1024u);
        }
    }

    guest.SendReady();
    EXPECT_TRUE(guest.WaitFor(NET_MSG_OBJECT_STATE, 20.0)) << host.Log();
    EXPECT_TRUE(Until([&] { return host.Log().find("Server: ParseClientReady: cid[1]") != std::string::npos; }, 10.0))
        << host.Log();

    // The host quits mid-match with the guest's record still held; the sanitizer build's leak check at exit
    // fails the exit status of a host that leaves such records behind.
    guest.Stop();
    EXPECT_EQ(host.Terminate(SIGTERM, 60.0), 0) << host.Log();
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
    FileSystem::Reset();
    SetDataRoot("../");
}

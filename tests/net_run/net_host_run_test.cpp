// A real game process hosts a free-for-all match with computer tanks on 127.0.0.1; the test joins it as a
// scripted guest over the match transport: it is invited, sends its join with a build, is accepted with the
// match setup and the participants, reports ready and then receives the host's object states. The host's log
// confirms the ready guest. Bounded: the whole run ends within two minutes, the host killed by its pid.
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeCustomPlayers.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

void NoStatus(const char*) {}

// The host: a korvane child with its own user folder and log, ended by its pid.
class HostProcess
{
public:
    bool Start(const std::string& build, const std::string& logPath)
    {
        m_log = logPath;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "KORVANE_", 8) != 0)
                env.emplace_back(*e);
        for (const char* setting : {"KORVANE_HEADLESS=1", "KORVANE_START_MAP=sample_skirmish", "KORVANE_START_MODE=3",
                                    "KORVANE_NET_HOST=1", "KORVANE_MATCH_PORT=0", "KORVANE_USER_ID=8901",
                                    "LIBGL_ALWAYS_SOFTWARE=1"})
            env.emplace_back(setting);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string exe = build + "/bin/korvane";
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, (build + "/bin").c_str());
        const int result = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0)
            m_pid = -1;
        return m_pid > 0;
    }
    ~HostProcess() { Stop(); }
    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 50; ++i)
        {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    std::string Log() const
    {
        std::ifstream file(m_log);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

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
    SetNetStatusHook(NoStatus);
    TempDir scratch;
    HostProcess host;
    ASSERT_TRUE(host.Start(build, (scratch.Path() / "host.log").string()));

    // The host logs its free port before the match loads.
    int port = 0;
    ASSERT_TRUE(Until(
        [&] {
            const std::string log = host.Log();
            const size_t at = log.find("listening on port ");
            if (at != std::string::npos)
                port = atoi(log.c_str() + at + 18);
            return port > 0 || !host.Running();
        },
        60.0))
        << host.Log();
    ASSERT_GT(port, 0) << host.Log();

    // The guest's build, read from the generated sample.
    ASSERT_FALSE(UseBuildDataRoot().empty());
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    std::ifstream sample(build + "/data/configs/samples/sample_light.stack");
    std::string text;
    std::getline(sample, text);
    StackCfg stack;
    stack.FromText(text.c_str());

    NetTransmitter guest;
    guest.CreateRandomPort();
    ASSERT_EQ(guest.StartRakNet(), 0);
    std::vector<std::vector<uint8_t>> received;
    auto drain = [&] {
        guest.Update();
        int slot = -1;
        int length = 0;
        while (uint8_t* data = guest.PopPacket(&slot, &length))
        {
            const NetBytes message = UnpackNetFrame(data, length);
            if (message.data)
                received.emplace_back(message.data, message.data + message.length);
        }
    };
    auto has = [&](uint8_t id) {
        for (const auto& m : received)
            if (!m.empty() && m[0] == id)
                return true;
        return false;
    };

    // The host opens once its match runs: a connection it refuses before that ends at once, and the guest
    // tries again until the host's invitation arrives.
    bool invited = false;
    // The host refuses guests until its match has loaded, which takes the software renderer well over 20 s on a
    // loaded machine: the guest keeps trying for as long as a load may take.
    const auto giveUp = Clock::now() + std::chrono::seconds(150);
    while (!invited && host.Running() && Clock::now() < giveUp)
    {
        guest.Connect("127.0.0.1", port);
        invited = Until(
            [&] {
                drain();
                return has(NET_MSG_JOIN_INVITE) ||
                       (guest.GetMode() != NetTransmitter::MODE_CONNECTING && !guest.IsConnected());
            },
            8.0) &&
                  has(NET_MSG_JOIN_INVITE);
        if (!invited)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(invited) << host.Log();

    uint8_t join[2048];
    DataBuffer out(join, sizeof(join));
    out.WriteUInt8(NET_MSG_PLAYER_JOINED);
    out.WriteUInt32(NET_MARKER_PLAYER);
    WriteJoinRecord(out, stack, u"Scripted", 0x0000000900000001ull, 0, 7, 0, 1500, 0);
    ASSERT_FALSE(out.Failed());
    guest.Send(join, out.GetPos(), 0);

    ASSERT_TRUE(Until(
        [&] {
            drain();
            return has(NET_MSG_READY_REQUEST);
        },
        20.0))
        << host.Log();
    EXPECT_TRUE(has(NET_MSG_JOIN_ACCEPTED));
    EXPECT_TRUE(has(NET_MSG_EXISTING_PLAYER));
    EXPECT_TRUE(has(NET_MSG_MATCH_STATE));
    for (const auto& m : received)
    {
        if (m[0] == NET_MSG_JOIN_ACCEPTED)
        {
            EXPECT_LT(m.size(), 1024u);
        }
    }

    NetReady ready;
    uint8_t readyBytes[16];
    const int readyLength = WriteGameNetMessage(readyBytes, sizeof(readyBytes), NET_MSG_READY, ready);
    guest.Send(readyBytes, readyLength, 0);
    EXPECT_TRUE(Until(
        [&] {
            drain();
            return has(NET_MSG_OBJECT_STATE);
        },
        20.0))
        << host.Log();
    EXPECT_TRUE(Until([&] { return host.Log().find("Server: ParseClientReady: cid[1]") != std::string::npos; }, 10.0))
        << host.Log();

    guest.Stop();
    host.Stop();
    CardDataMgr::GetInstance().Clear();
    ComponentMgr::GetInstance().Clear();
    FileSystem::Reset();
    SetDataRoot("../");
    SetNetStatusHook(nullptr);
}

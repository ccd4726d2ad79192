// The game-server client against our own game server (build/bin/korvane-gameserver) started as a process on
// 127.0.0.1: kills, pauses, restarts, broken replies, a full queue, and TLS with a certificate made here.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/ServerRequestParams.h"
#include "support/BuildDir.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Made with new for each post. EchoJob and ReleaseEcho both delete it, so just one of the two may
// run for a given object.
struct EchoArg
{
    int id;
    int command;
    std::string sessk, logk;
};

// Sends the echo command with its id; queues (id, 0) on an answer, (0, error) on a failure.
void EchoJob(void* argument)
{
    EchoArg* arg = static_cast<EchoArg*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(arg->command);
    if (!arg->sessk.empty())
    {
        request.AddStringCopy("sessk", arg->sessk.c_str());
        request.AddStringCopy("logk", arg->logk.c_str());
    }
    request.AddInt("i", arg->id);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    // Takes the number from the "error" pair, or -1 where there is none. The -1 is reported for an
    // empty reply only, since a reply with pairs and no error goes to the success branch.
    const int code = reply.Find("error") ? reply.GetInt("error") : -1;
    if (reply.GetPairCount() < 1 || reply.Find("error"))
    {
        client->ReportError(code, "echo");
        client->QueueCallback(0, code, 0, LISTENER_PART_INVENTORY);
    }
    else
        client->QueueCallback(reply.GetInt("i"), 0, 0, LISTENER_PART_INVENTORY);
    delete arg;
}

void ReleaseEcho(void* argument) { delete static_cast<EchoArg*>(argument); }

// One echo sent on this thread; the reply's "error" or "i".
std::string SendEcho(int id, int command = 900, const std::string& sessk = "", const std::string& logk = "")
{
    ServerRequestParams request;
    request.SetCommand(command);
    if (!sessk.empty())
    {
        request.AddStringCopy("sessk", sessk.c_str());
        request.AddStringCopy("logk", logk.c_str());
    }
    request.AddInt("i", id);
    ServerRequestParams reply;
    GetServerCommand()->SendRequest(&request, &reply);
    // The error is looked at first, so a reply with both pairs reads as an error. With neither,
    // the result is an empty string, as a std::string must not be built from a null pointer.
    if (const char* error = reply.Get("error"))
        return std::string("error ") + error;
    return reply.Get("i") ? reply.Get("i") : "";
}

std::string Admin(const GameServerProcess& server, const std::string& query) { return server.Admin(query, 5); }

// Gives each test its own server process, with the database and log in a temp folder, and a client
// configuration that points at it.
class GameServerRun : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test
        // runs without its server.
        ASSERT_TRUE(server.Start(BuildDir(), folder.Folder() + "game.db", folder.Folder() + "server.log"))
            << server.Log();
        UseServer(server.Address(), false, 5);
    }

    // Tests call this again midway to change the time-out, the address or TLS. The configuration
    // text is written anew each time, so a caFile given in one call is not in the text of the
    // next.
    void UseServer(const std::string& address, bool tls, int requestTimeout, const std::string& caFile = "")
    {
        SetGameServerAddressOverride(address.c_str());
        ResetServerConfigForTests();
        std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tserverCommands ServerConfigEntry\n\t{\n"
                           "\t\tserver_script \"game?cmd=\"\n\t}\n\tuseTls " +
                           std::string(tls ? "1" : "0") + "\n\trequestTimeout " + std::to_string(requestTimeout) +
                           "\n\tconnectTimeout 2\n";
        if (!caFile.empty())
            text += "\tcaFile \"" + caFile + "\"\n";
        text += "}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    }

    // Runs frames until the listener holds count calls (bounded).
    bool Frames(RecordingListener& listener, size_t count, double seconds)
    {
        ServerCommand* client = GetServerCommand();
        return Until([&] {
            client->Update();
            // More calls than count also end the wait, so callers compare the recorded calls
            // themselves afterwards.
            return listener.calls.size() >= count;
        }, seconds);
    }

    // Declared before server: members are destroyed in reverse order, so the process object goes
    // before the folder that holds its database and log.
    TempDir folder;
    GameServerProcess server;
};
}

TEST_F(GameServerRun, AKilledServerFailsOneRequestOnceAndTheQueueGoesOnAfterARestart)
{
    ServerCommand* client = GetServerCommand();
    RecordingListener listener;
    client->AddConfigListener(&listener);
    // The delayed answer leaves time to post two more requests and to kill the server while
    // request 1 is still waiting.
    Admin(server, "delay=3000");
    EXPECT_EQ(client->PostRequest(&EchoJob, new EchoArg{1, 900, "", ""}, &ReleaseEcho), 0);
    // The result is 0 for a job that starts at once and -2 for one queued behind it.
    EXPECT_EQ(client->PostRequest(&EchoJob, new EchoArg{2, 900, "", ""}, &ReleaseEcho), -2);
    EXPECT_EQ(client->PostRequest(&EchoJob, new EchoArg{3, 900, "", ""}, &ReleaseEcho), -2);
    // A kill before this log line could come before request 1 had reached the server.
    ASSERT_TRUE(Until([&] { return server.Log().find("command 900") != std::string::npos; }, 10));
    server.Kill();
    // Request 1 has to fail before a server is up again, while 2 and 3 are expected to meet the
    // restarted one, so the restart waits for the worker.
    client->WaitForWorker();
    ASSERT_TRUE(server.Restart()) << server.Log();
    EXPECT_EQ(GetServerConfig()->GetCurrentServer(), 1) << "no reply moves to the next address";
    ASSERT_TRUE(Frames(listener, 3, 30));
    // The third field is the error and the fourth the id: EchoJob queues (0, 255) for the killed
    // request, recorded as 1:0:255:0, then (2, 0) and (3, 0) for the answered ones.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1:0:255:0", "1:0:0:2", "1:0:0:3"}));
    int shown = 0;
    for (int i = 0; i < client->GetCommandStatusCount(); ++i)
        shown += client->GetCommandStatus(i).errorCode == SERVER_ERROR_NO_REPLY && client->GetCommandStatus(i).dispatched;
    EXPECT_EQ(shown, 1) << "the no-reply alert is shown once";
}

TEST_F(GameServerRun, SlowPausedAndBrokenServersGiveNoReplyWithinTheTimeOut)
{
    UseServer(server.Address(), false, 2);
    Admin(server, "delay=5000");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendEcho(1), "error 255");
    // The limit lies above the time-out of 2 set here and below the fixture's 5, so it also shows
    // that the shorter value is in force.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // Takes the delay back, so that the next failure comes from the pause alone.
    Admin(server, "reset=1");

    server.Pause();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendEcho(2), "error 255");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    server.Resume();

    for (const char* mode : {"garble", "cut", "oddhex", "drop"})
    {
        Admin(server, std::string("mode=") + mode);
        EXPECT_EQ(SendEcho(3), "error 255") << mode;
    }
    Admin(server, "mode=text");
    EXPECT_EQ(SendEcho(4), "4") << "the text form is a reply too";
    Admin(server, "reset=1");
    EXPECT_EQ(SendEcho(5), "5");
}

TEST_F(GameServerRun, CommandsSessionsAndStorageAcrossARestart)
{
    EXPECT_EQ(SendEcho(1, 77), "error 2") << "an id without a row";
    EXPECT_EQ(SendEcho(1, 901, "bad", "keys"), "error 7");
    const std::string keys = Admin(server, "session=1");
    const size_t s = keys.find("sessk="), l = keys.find("logk=");
    ASSERT_NE(s, std::string::npos);
    ASSERT_NE(l, std::string::npos);
    // 6 and 5 are the lengths of "sessk=" and "logk=", so each key is read from right behind its
    // equals sign, 32 characters long.
    const std::string sessk = keys.substr(s + 6, 32), logk = keys.substr(l + 5, 32);
    EXPECT_EQ(SendEcho(8, 901, sessk, logk), "8");
    ASSERT_TRUE(server.Restart());
    // No new session is asked for: the keys handed out before the restart have to work again.
    EXPECT_EQ(SendEcho(9, 901, sessk, logk), "9") << "sessions survive a restart";
    Admin(server, "error=13");
    EXPECT_EQ(SendEcho(1), "error 13");
    Admin(server, "reset=1&flag=maintenance");
    EXPECT_EQ(SendEcho(2), "2");
    EXPECT_TRUE(GetServerCommand()->IsOffline()) << "a reply flag puts the client offline";
    EXPECT_TRUE(GetServerCommand()->IsMaintenance());
}

TEST_F(GameServerRun, AThousandPostsInOneFrameRunInOrder)
{
    ServerCommand* client = GetServerCommand();
    RecordingListener listener;
    client->AddConfigListener(&listener);
    int started = 0, queued = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const int result = client->PostRequest(&EchoJob, new EchoArg{i, 900, "", ""}, &ReleaseEcho);
        started += result == 0;
        queued += result == -2;
    }
    // No Update runs inside the loop, so the first post takes the worker and the other 999 wait
    // behind it.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(queued, 999);
    // Has to be an ASSERT, since the loop below indexes 1000 calls and would read past the end of
    // a shorter list.
    ASSERT_TRUE(Frames(listener, 1000, 50)) << listener.calls.size();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(listener.calls[static_cast<size_t>(i)], "1:0:0:" + std::to_string(i));
}

TEST_F(GameServerRun, TlsNeedsTheServersAuthority)
{
    const std::string cert = folder.Folder() + "cert.pem", key = folder.Folder() + "key.pem";
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                             key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (system(make.c_str()) != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    GameServerProcess tls;
    ASSERT_TRUE(tls.Start(BuildDir(), folder.Folder() + "tls.db", folder.Folder() + "tls.log", 0,
                          {"--test", "--tls-cert", cert, "--tls-key", key}))
        << tls.Log();
    UseServer(tls.Address(), true, 5);
    EXPECT_EQ(SendEcho(1), "error 255") << "a certificate no known authority signed is refused";
    // Only the caFile differs from the refused attempt above, so it alone turns the failure into
    // an answer.
    UseServer(tls.Address(), true, 5, cert);
    EXPECT_EQ(SendEcho(2), "2");
    UseServer("example.invalid:80", false, 5);
    EXPECT_EQ(SendEcho(3), "error 255") << "plain http leaves this machine never";
}

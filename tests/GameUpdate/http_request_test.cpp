// HTTP transfers over libcurl against a small responder on 127.0.0.1, and one request of the game-server
// client on the wire.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/HttpRequest.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/ObfuscationKeys.h"
#include "SDK/utils/DiskFolders.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <filesystem>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace server_test;

namespace
{
// Counts the two ways a transfer can end, so a test can check that exactly one of them was
// reported, and once. The progress answer is set by the test: 0 lets the transfer go on.
struct Outcome : RHttpRequestListener
{
    int done = 0;
    int failed = 0;
    int progressAnswer = 0;
    int OnProgress(HttpRequest*) override { return progressAnswer; }
    void OnDone(HttpRequest*) override { ++done; }
    void OnFailed(HttpRequest*) override { ++failed; }
};

// Uses the port of the running server, so the tests call it after Start.
std::string Url(const LoopbackHttpServer& server, const char* path = "/x")
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

}

TEST(HttpTransfer, ASilentServerFailsWithNoBody)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetMode(LoopbackHttpServer::MODE_SILENT);
    const std::string url = Url(server);
    HttpRequest request;
    Outcome outcome;
    request.SetUrl(url.c_str());
    request.SetListener(&outcome);
    // With time-outs of 1 the transfer has to give up by itself, as the server never answers; the
    // limit of 4 s below leaves slack for a slow machine.
    request.SetTimeouts(1, 1, 1);
    const auto start = std::chrono::steady_clock::now();
    request.Perform();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(request.GetBodyLength(), 0);
    // A failed transfer without data has a null body as well as length 0, so code that reads the
    // body must look at the length first.
    EXPECT_EQ(request.GetBody(), nullptr);
}

TEST(HttpTransfer, BodiesFormsBuffersAndAborts)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetBody("0123456789abcdefghijklmno"); // 25 bytes
    const std::string url = Url(server);
    {
        // A 10-byte buffer takes the first 10 bytes; the transfer still completes.
        uint8_t target[10] = {};
        HttpRequest request;
        Outcome outcome;
        request.SetUrl(url.c_str());
        request.SetListener(&outcome);
        // The size passed is the array's 10 bytes while the body has 25, so the last 15 have no
        // room.
        request.SetBodyBuffer(target, sizeof(target));
        request.Perform();
        EXPECT_EQ(outcome.done, 1);
        // The length is that of the bytes stored, 10, and not of the 25 the server sent.
        EXPECT_EQ(request.GetBodyLength(), 10);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 10), "0123456789");
    }
    {
        // A form part outside form mode adds nothing: the transfer is a GET.
        HttpRequest request;
        request.SetUrl(url.c_str());
        request.AddFormString("bc", "data");
        request.Perform();
        EXPECT_EQ(request.GetResult(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.GetBody()), request.GetBodyLength()),
                  "0123456789abcdefghijklmno");
        // Checked with ASSERT because back() on an empty list is undefined.
        ASSERT_FALSE(server.Requests().empty());
        // Searching backwards from position 0 can match only at the start, so the result is 0 for
        // a request that begins with GET and npos otherwise.
        EXPECT_EQ(server.Requests().back().rfind("GET ", 0), 0u);
    }
    {
        HttpRequest request;
        // Comes before the parts are added, since a part added outside form mode is dropped, as
        // the block above shows.
        request.SetFormMode();
        request.SetUrl(url.c_str());
        request.AddFormString("bc", "data");
        request.AddFormInt("n", -5);
        request.Perform();
        const std::string sent = server.Requests().back();
        EXPECT_EQ(sent.rfind("POST ", 0), 0u);
        // In a multipart form an empty line ends a part's headers, so the value must follow the
        // two line ends directly. The integer travels as decimal text in the same way.
        EXPECT_NE(sent.find("name=\"bc\"\r\n\r\ndata"), std::string::npos);
        EXPECT_NE(sent.find("name=\"n\"\r\n\r\n-5"), std::string::npos);
    }
    {
        HttpRequest request;
        Outcome outcome;
        outcome.progressAnswer = 1;
        request.SetUrl(url.c_str());
        request.SetListener(&outcome);
        request.Perform();
        EXPECT_EQ(outcome.failed, 1) << "a progress answer other than 0 aborts";
        EXPECT_EQ(outcome.done, 0);
    }
}

TEST(HttpTransfer, ABodyFileIsWholeAndClosedBeforeOnDone)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetBody("0123456789abcdefghijklmno");
    TempDir folder;
    // Kept as a copy, so that it does not depend on the old pointer once the folder is changed,
    // and a null folder becomes an empty string.
    const std::string previous = GetUserFolder() ? GetUserFolder() : "";
    SetUserFolder(folder.Folder().c_str());
    struct FileCheck : RHttpRequestListener
    {
        std::filesystem::path path;
        uintmax_t sizeAtDone = 0;
        int OnProgress(HttpRequest*) override { return 0; }
        // Measures the file from inside the callback. Data still waiting to be written would give
        // fewer than 25 bytes, and a missing file would make file_size throw.
        void OnDone(HttpRequest*) override { sizeAtDone = std::filesystem::file_size(path); }
        void OnFailed(HttpRequest*) override {}
    } check;
    // The same file named in two ways: the full path for the check, and below the bare name, which
    // the request resolves against the user folder.
    check.path = folder.Path() / "body.bin";
    const std::string url = Url(server);
    HttpRequest request;
    request.SetUrl(url.c_str());
    request.SetBodyFile("body.bin");
    request.SetListener(&check);
    request.Perform();
    SetUserFolder(previous.c_str());
    EXPECT_EQ(check.sizeAtDone, 25u);
    EXPECT_EQ(request.GetBodyLength(), 25) << "the body stays in memory too";
}

TEST(HttpTransfer, ARepliesOver16MiBFail)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    // One byte over the limit, the smallest body that has to fail.
    server.SetBody(std::string(HTTP_MAX_REPLY_BYTES + 1, 'x'));
    const std::string url = Url(server);
    HttpRequest request;
    Outcome outcome;
    request.SetUrl(url.c_str());
    request.SetListener(&outcome);
    request.Perform();
    EXPECT_EQ(outcome.failed, 1);
    // Part of the body may have been kept when the transfer stopped, but not more than the limit.
    EXPECT_LE(request.GetBodyLength(), HTTP_MAX_REPLY_BYTES);
}

TEST(HttpTransfer, PlainHttpGoesOnlyToThisMachine)
{
    struct Case
    {
        const char* url;
        bool loopback;
    } cases[] = {{"http://127.0.0.1:1/", true}, {"http://localhost/", true},     {"http://[::1]:80/", true},
                 {"http://127.9.9.9/", true},   {"http://example.org/", false},  {"http://10.0.0.1/", false},
                 {"http://127.0.0.1.example.org/", false}, {"http://user@10.1.1.1/", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsLoopbackUrl(c.url), c.loopback) << c.url;
    // The ftp address does name this machine, so here the scheme alone must lead to the refusal.
    for (const char* url : {"http://example.org/game?cmd=", "ftp://127.0.0.1/", "file:///etc/passwd"})
    {
        HttpRequest request;
        Outcome outcome;
        request.SetUrl(url);
        request.SetListener(&outcome);
        request.Perform();
        EXPECT_EQ(request.GetResult(), HTTP_RESULT_REFUSED) << url;
        // A refused request still reports OnFailed once, so a listener learns of it in the same
        // way as of a failed transfer.
        EXPECT_EQ(outcome.failed, 1) << url;
    }
}

// A worker still inside a transfer when the program ends: exit's TLS clean-up used to run under it and crash
// the process after all its work was done. Closing at exit aborts the transfer (42, aborted by the progress
// call, rather than its 20 s time-out) and waits for the request to go before the clean-up.
void EndWhileATransferWaits()
{
    // Left alive at exit: its sockets must stay open while the transfer is aborted.
    LoopbackHttpServer& server = *new LoopbackHttpServer;
    // Leaves at once without exit handlers. The codes 3 and 4 differ from the expected 0 and tell
    // a failed start from a request that never arrived.
    if (!server.Start())
        std::_Exit(3);
    server.SetMode(LoopbackHttpServer::MODE_SILENT);
    // Static, so the detached thread can use it without a capture. It is also built before
    // InitHttpTransfers, so an exit handler registered by that call runs before the string is
    // destroyed.
    static const std::string url = Url(server);
    InitHttpTransfers();
    std::thread([] {
        HttpRequest request;
        request.SetFormMode();
        request.AddFormString("a", "b");
        request.SetUrl(url.c_str());
        request.SetTimeouts(20, 20, 20);
        request.Perform();
        // EXPECT_EXIT matches this line in the child's error output. The thread is detached, so
        // the line can be relied on only if exit waits for the transfer to end.
        fprintf(stderr, "transfer ended %d\n", request.GetResult());
    }).detach();
    // Waits up to 2000 times 5 ms, about 10 s, until the request has reached the server, so that
    // exit falls inside the transfer and not before it.
    for (int i = 0; i < 2000 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (server.Requests().empty())
        std::_Exit(4);
    exit(0);
}

TEST(HttpTransferDeathTest, ExitDuringATransferAbortsItAndEndsCleanly)
{
    // In this style GoogleTest starts the test program afresh for the child, so threads left from
    // earlier tests do not come along through a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWhileATransferWaits(), testing::ExitedWithCode(0), "transfer ended 42");
}

TEST_F(ServerClientTest, SendRequestPostsTheByteFormAndReadsTheReply)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    // Besides "ok", the reply carries the pairs that SendRequest acts on itself: the two keys are
    // stored at once, and the currency is held back until Update.
    server.SetBody(ByteReply({"ok", "1", "sessk", "S1", "logk", "L1", "curr", "-5"}));
    SetGameServerAddressOverride(("127.0.0.1:" + std::to_string(server.Port())).c_str());
    const std::string text = "ServerConfig\n{\n\tuseTls 0\n}\n";
    GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    GetDeviceInfo().userName = "dev";

    ServerCommand* client = GetServerCommand();
    // Static because the handler is a lambda without captures. It is set to 0 again below, since
    // the initialiser runs only once even when the test is repeated in one process.
    static int currency = 0;
    currency = 0;
    client->SetCurrencyHandler([](int32_t value) { currency = value; });
    ServerRequestParams request;
    request.SetCommand(27);
    request.AddStringCopy("sessk", "a");
    request.AddStringCopy("logk", "b");
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    EXPECT_STREQ(reply.Get("ok"), "1");
    EXPECT_STREQ(GetSessionKey(), "S1");
    EXPECT_STREQ(GetLoginKey(), "L1");
    EXPECT_EQ(client->GetCommandStatusCount(), 1);
    EXPECT_STREQ(client->GetCommandName(), "GET_USER_STATS");
    EXPECT_EQ(currency, 0) << "the currency reaches the game on the main thread";
    client->Update();
    EXPECT_EQ(currency, -5);

    // The form part "bc" carries the payload with the device id and the client version behind the job's keys.
    const std::string sent = server.Requests().back();
    const size_t at = sent.find("name=\"bc\"");
    ASSERT_NE(at, std::string::npos);
    // The 4 skips the empty line after the part's headers, so start is the first byte of the
    // payload.
    const size_t start = sent.find("\r\n\r\n", at) + 4;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(sent.data() + start);
    // The payload opens with its length, low byte first: 41 bytes arrive as 29 00 00 00 in hex.
    // The top byte is cast before the shift so that it cannot run into the sign bit of an int.
    const uint32_t n = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    std::string plain;
    // The unscrambling depends on the position, which counts from 0 behind the four length bytes.
    for (uint32_t i = 0; i < n; ++i)
        plain += static_cast<char>(ObfuscationKeys::UnscrambleServerByte(bytes[4 + i], i));
    // Command 27 is 1b 00, then 04 00 counts the pairs sessk, logk, device_uidA and scv. That
    // makes 4 + 37 = 41 bytes, given outright because the text holds 0 bytes. The literal is split
    // before the 7, or \07 would be read as one octal character.
    EXPECT_EQ(plain, std::string("\x1b\x00\x04\x00" "sessk\0a\0logk\0b\0device_uidA\0dev\0scv\0" "7\0", 41));
    // The user name set above is global state and would otherwise reach later tests.
    ResetDeviceInfo();
}

TEST_F(ServerClientTest, NoReplyGivesError255AloneAndTheNextAddress)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    SetGameServerAddressOverride(("127.0.0.1:" + std::to_string(server.Port())).c_str());
    // The time-out of 1 keeps the silent case short.
    const std::string text = "ServerConfig\n{\n\tuseTls 0\n\trequestTimeout 1\n}\n";
    GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Mode mode;
        std::string body;
    } cases[] = {{"cut", LoopbackHttpServer::MODE_CUT, ""},
                 {"garbled", LoopbackHttpServer::MODE_REPLY, "not hex at all"},
                 {"odd hex", LoopbackHttpServer::MODE_REPLY, "abc"},
                 {"short byte reply", LoopbackHttpServer::MODE_REPLY, std::string("\x01\x09\x00\x00\x00xx", 7)},
                 {"silent", LoopbackHttpServer::MODE_SILENT, ""}};
    int expectedServer = 0;
    for (const Case& c : cases)
    {
        server.SetMode(c.mode);
        server.SetBody(c.body);
        ServerRequestParams request;
        request.SetCommand(18);
        ServerRequestParams reply;
        GetServerCommand()->SendRequest(&request, &reply);
        // The error is the only pair, so nothing from a broken body gets through to the caller.
        EXPECT_EQ(reply.GetPairCount(), 1) << c.name;
        EXPECT_STREQ(reply.Get("error"), "255") << c.name;
        // Each failure moves on by one address, and the remainder brings the index back to 0 after
        // the last. The index carries over from case to case, so their order does not matter but
        // their number does.
        expectedServer = (expectedServer + 1) % SERVER_ADDRESS_COUNT;
        EXPECT_EQ(GetServerConfig()->GetCurrentServer(), expectedServer) << c.name;
    }
}

// The live data update: the revision record and remote-commands forms (damaged and hostile ones included), and
// whole checks and downloads against a real HTTP server on 127.0.0.1 in a temp user folder.
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/FileSystem.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadAll.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Entry
{
    std::string name;
    uint32_t version;
    uint32_t size;
};

// Writes the low byte first, whatever the machine's own byte order: 3000 is 0xBB8 and becomes B8
// 0B 00 00.
std::string Le(uint32_t v)
{
    std::string b;
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>(v >> (8 * i));
    return b;
}

// A record's file form written by hand (so that any field can be wrong).
std::string Record(int32_t format, int32_t revision, const std::string& url, const std::vector<Entry>& entries,
                   int64_t count = -1)
{
    // The head is format, revision, count of files and URL length, four bytes each, then the URL
    // without a closing 0. A count of -1 means the true number of entries; another value is
    // written as given, so a record can claim more files than it holds.
    std::string b = Le(static_cast<uint32_t>(format)) + Le(static_cast<uint32_t>(revision)) +
                    Le(static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(entries.size()) : count)) +
                    Le(static_cast<uint32_t>(url.size())) + url;
    // Each entry is version, size and name length, then the name, so "a.txt" takes 12 + 5 = 17
    // bytes.
    for (const Entry& e : entries)
        b += Le(e.version) + Le(e.size) + Le(static_cast<uint32_t>(e.name.size())) + e.name;
    return b;
}

// Reads into a fresh object, so what a refused record leaves behind can be compared with the empty
// state.
RevisionInfo ReadRecord(const std::string& bytes)
{
    RevisionInfo info;
    info.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    return info;
}

// The query prefix of a command: the scrambled text form starts with the command's digits.
std::string QueryPrefix(int command)
{
    ServerRequestParams params;
    params.SetCommand(command);
    return "/korvane/live?q=" + std::string(params.EncodeScrambled()).substr(0, 2);
}

// The lock keeps reports whole if they come from another thread. Each report keeps the order of
// the arguments: index 1 is the fraction of the whole and index 3 the total size.
struct Progress : IGameUpdateListener
{
    std::mutex lock;
    std::vector<std::vector<float>> reports;
    void OnUpdateProgress(float file, float total, float done, float size) override
    {
        std::lock_guard<std::mutex> hold(lock);
        reports.push_back({file, total, done, size});
    }
};

TEST(RevisionRecord, ReadsItsFormAndRefusesAnyRecordThatBreaksIt)
{
    const RevisionInfo good = ReadRecord(Record(1, 3, "http://127.0.0.1/f/", {{"a.txt", 1, 5}, {"gu/b.bin", 2, 7}}));
    EXPECT_EQ(good.revision, 3);
    EXPECT_EQ(good.fileCount, 2);
    EXPECT_STREQ(good.revisionText, "3");
    EXPECT_STREQ(good.baseUrl, "http://127.0.0.1/f/");
    ASSERT_EQ(good.entries.size(), 2u);
    EXPECT_STREQ(good.entries[1].name, "gu/b.bin");
    EXPECT_EQ(good.entries[1].version, 2u);
    EXPECT_EQ(good.entries[1].size, 7u);
    // Written back and read again, the record is the same.
    DataBufferExpandable back(64);
    good.Write(back);
    // The record is 72 bytes, more than the 64 given to the buffer: 16 for the head's numbers, 19
    // for the URL, and 17 and 20 for the two entries.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetData()), static_cast<size_t>(back.GetPos())),
              Record(1, 3, "http://127.0.0.1/f/", {{"a.txt", 1, 5}, {"gu/b.bin", 2, 7}}));

    // Each record breaks one rule and is otherwise well formed. The count 0xFFFFFFFF is passed as
    // a 64-bit number, so it is not taken for the -1 that means the true count.
    const struct
    {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"format 2", Record(2, 3, "u", {{"a", 1, 1}})},
        {"a URL of 1025 bytes", Record(1, 3, std::string(1025, 'u'), {{"a", 1, 1}})},
        {"a name of 256 bytes", Record(1, 3, "u", {{std::string(256, 'n'), 1, 1}})},
        {"a name with ..", Record(1, 3, "u", {{"a", 1, 1}, {"../x", 1, 1}})},
        {"a name under ..", Record(1, 3, "u", {{"gu/../../x", 1, 1}})},
        {"a leading slash", Record(1, 3, "u", {{"/etc/x", 1, 1}})},
        {"a backslash", Record(1, 3, "u", {{"gu\\x", 1, 1}})},
        {"an empty part", Record(1, 3, "u", {{"gu//x", 1, 1}})},
        {"an empty name", Record(1, 3, "u", {{"", 1, 1}})},
        {"a hidden 0 byte", Record(1, 3, "u", {{std::string("a\0b", 3), 1, 1}})},
        {"four billion files", Record(1, 3, "u", {{"a", 1, 1}}, 0xFFFFFFFFu)},
        {"a file too many", Record(1, 3, "u", {{"a", 1, 1}}, 2)},
    };
    for (const auto& c : bad)
    {
        // One bad entry refuses the whole record: with "a" followed by "../x", the good first
        // entry must not remain either.
        const RevisionInfo info = ReadRecord(c.bytes);
        EXPECT_EQ(info.revision, 0) << c.what;
        EXPECT_EQ(info.fileCount, 0) << c.what;
        EXPECT_TRUE(info.entries.empty()) << c.what;
        EXPECT_STREQ(info.revisionText, "0") << c.what;
    }
    // Every cut of a good record reads as empty, never past its end.
    const std::string whole = Record(1, 3, "http://h/", {{"a.txt", 1, 5}, {"b.txt", 2, 7}});
    // Starts with no bytes at all and stops one byte short of the whole, so the cuts fall inside
    // numbers, the URL and names alike.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_EQ(ReadRecord(whole.substr(0, n)).fileCount, 0) << n;
}

TEST(RemoteCommands, ReadUpToTheFirstCommandThatBreaksTheForm)
{
    // A command is the key's length, the value's length, the key and the value, so ("k", "v")
    // takes 4 + 4 + 1 + 1 = 10 bytes.
    auto command = [](const std::string& key, const std::string& value) {
        return Le(static_cast<uint32_t>(key.size())) + Le(static_cast<uint32_t>(value.size())) + key + value;
    };
    // Unlike a revision record, the commands read before the faulty one are kept. A count of 25 is
    // refused as a whole, though, even with a good first command. The cut case keeps 12 bytes:
    // both lengths, "key" and just one of the value's five characters.
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> keys;
    } cases[] = {
        {"two commands", Le(2) + command("motd", "hello") + command("k", "v"), {"motd", "k"}},
        {"no command", Le(0), {}},
        {"25 commands", Le(25) + command("a", "b"), {}},
        {"an empty key", Le(2) + command("a", "b") + command("", "v"), {"a"}},
        {"an empty value", Le(2) + command("a", "b") + command("k", ""), {"a"}},
        {"a key of 4097 bytes", Le(2) + command("a", "b") + command(std::string(4097, 'k'), "v"), {"a"}},
        {"a key of 4096 bytes", Le(1) + command(std::string(4096, 'k'), "v"), {std::string(4096, 'k')}},
        {"a value of 4097 bytes", Le(1) + command("a", std::string(4097, 'v')), {}},
        {"a key holding a 0 byte", Le(2) + command("a", "b") + command(std::string("\0k", 2), "v"), {"a"}},
        {"a value holding a 0 byte", Le(2) + command("a", "b") + command("k", std::string("v\0w", 3)), {"a"}},
        {"a command cut short", Le(2) + command("a", "b") + command("key", "value").substr(0, 12), {"a"}},
    };
    for (const auto& c : cases)
    {
        Array<RemoteCommand*> list;
        ReadRemoteCommands(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int>(c.bytes.size()), list);
        std::vector<std::string> keys;
        for (RemoteCommand* command : list)
            keys.push_back(command->key);
        EXPECT_EQ(keys, c.keys) << c.what;
        // The list holds plain pointers and the caller owns the commands. The keys were copied
        // into strings before this, so the comparison does not touch deleted objects.
        for (RemoteCommand* command : list)
            delete command;
    }
}

// Runs the update against a responder on this machine, with data folders of its own. The update
// object, the client and the configuration are shared by the whole process, so they are reset both
// before and after each test.
class LiveUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetServerCommand()->ResetForTests();
        DestroyGameUpdate();
        // The port is needed for both the base URL and the configuration, so the server has to be
        // running before either is made.
        ASSERT_TRUE(server.Start());
        base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/files/";
        UseServer(1);
    }
    void TearDown() override
    {
        // The update object goes first, while the folders and the server, which are members, still
        // exist; they are destroyed only after TearDown.
        DestroyGameUpdate();
        SetGameServerAddressOverride(nullptr);
        ResetServerConfigForTests();
        GetServerCommand()->ResetForTests();
    }
    void UseServer(int gameVersion)
    {
        const std::string address = "127.0.0.1:" + std::to_string(server.Port());
        SetGameServerAddressOverride(address.c_str());
        ResetServerConfigForTests();
        const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tliveUpdate ServerConfigEntry\n"
                                 "\t{\n\t\tserver_script \"live?q=\"\n\t}\n\tgame_version " +
                                 std::to_string(gameVersion) + "\n\tuseTls 0\n\trequestTimeout 5\n\tconnectTimeout 2\n}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    }
    void Check(GameUpdate* update)
    {
        update->StartCheck();
        // The check runs beside this thread, so it is polled, for up to 1000 times 5 ms or about 5
        // s.
        for (int i = 0; i < 1000 && !update->IsCheckDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(update->IsCheckDone());
    }
    void Download(GameUpdate* update, Progress& progress)
    {
        update->SetListener(&progress);
        update->StartDownload();
        // StopDownload directly after StartDownload does not cut the download short: the tests
        // find the files installed when this returns, so it serves as the wait for the end.
        update->StopDownload();
        // The listener belongs to the calling test and dies with it, so the update must not keep
        // its address.
        update->SetListener(nullptr);
    }
    int FileRequests()
    {
        int n = 0;
        // 11 is the length of "GET /files/", so queries for records and commands are not counted.
        for (const std::string& request : server.Requests())
            n += request.compare(0, 11, "GET /files/") == 0;
        return n;
    }
    fs::path User(const std::string& name) const { return folders.user.Path() / name; }

    ScopedDataFolders folders;
    LoopbackHttpServer server;
    std::string base;
};

TEST_F(LiveUpdateTest, ANewerRevisionIsOfferedFetchedInstalledAndRemembered)
{
    server.SetRoute(QueryPrefix(1), Record(1, 3, base, {{"gu/a.txt", 1, 5}, {"b.bin", 1, 3000}}));
    server.SetRoute("/files/gu/a.txt", "aaaaa");
    server.SetRoute("/files/b.bin", std::string(3000, 'b'));
    // A file that no installed record mentions, and of another length; the update has to replace
    // it all the same.
    folders.user.Write("data/b.bin", "old copy");

    GameUpdate* update = GetGameUpdate();
    Check(update);
    ASSERT_TRUE(update->IsUpdateAvailable());
    // The query carried the game's id, version and installed revision.
    ASSERT_FALSE(server.Requests().empty());
    // The 4 is the length of "GET ", so only the start of the request line is compared and the
    // rest of the query is left open.
    EXPECT_EQ(server.Requests()[0].compare(0, 4 + QueryPrefix(1).size(), "GET " + QueryPrefix(1)), 0);

    Progress progress;
    Download(update, progress);
    EXPECT_EQ(ReadAll(User("data/gu/a.txt")), "aaaaa");
    EXPECT_EQ(ReadAll(User("data/b.bin")), std::string(3000, 'b'));
    EXPECT_FALSE(fs::exists(User("data/updatetmp")));
    EXPECT_EQ(update->GetFilesDownloaded(), 2);
    ASSERT_FALSE(progress.reports.empty());
    // The closing report is always this one and carries no sizes, so the loop below stops one
    // short of it.
    EXPECT_EQ(progress.reports.back(), (std::vector<float>{1, 1, 0, 0}));
    float last = 0.0f;
    for (size_t i = 0; i + 1 < progress.reports.size(); ++i)
    {
        EXPECT_GE(progress.reports[i][1], last) << "the whole's fraction only grows";
        last = progress.reports[i][1];
        // The total is 5 + 3000 bytes from the record, and it is the same in each report.
        EXPECT_EQ(progress.reports[i][3], 3005.0f);
    }
    EXPECT_NEAR(last, 1.0f, 1e-6f);

    // The next start reads the installed record and is offered nothing more.
    DestroyGameUpdate();
    // The old pointer is dead after the destroy, so it has to be fetched again; the new object
    // loads its local record from the user folder.
    update = GetGameUpdate();
    EXPECT_EQ(update->GetLocal().revision, 3);
    Check(update);
    EXPECT_FALSE(update->IsUpdateAvailable());
    EXPECT_EQ(FileSystem::Exists("data/gu/a.txt"), true);

    // DeleteUpdatedFiles takes back what the update installed, and its record.
    update->DeleteUpdatedFiles();
    EXPECT_FALSE(fs::exists(User("data/gu/a.txt")));
    EXPECT_FALSE(fs::exists(User("data/b.bin")));
    EXPECT_FALSE(fs::exists(User("data/gu/rev.bin")));
}

TEST_F(LiveUpdateTest, AnotherGameVersionOrAHostileNameOffersNothing)
{
    server.SetRoute(QueryPrefix(1), Record(1, 3, base, {{"a.txt", 1, 1}, {"b.txt", 1, 1}}));
    // The record offered is well formed and newer, and the configured game version is 2 instead of
    // the 1 used in the test above.
    UseServer(2);
    Check(GetGameUpdate());
    EXPECT_FALSE(GetGameUpdate()->IsUpdateAvailable());

    LoopbackHttpServer hostile;
    ASSERT_TRUE(hostile.Start());
    hostile.SetRoute(QueryPrefix(1), Record(1, 3, base, {{"a.txt", 1, 1}, {"../../x", 1, 1}}));
    // Sets the game version back first; the address and configuration are then replaced once more
    // to lead to the second server.
    UseServer(1);
    const std::string address = "127.0.0.1:" + std::to_string(hostile.Port());
    SetGameServerAddressOverride(address.c_str());
    ResetServerConfigForTests();
    const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tliveUpdate ServerConfigEntry\n"
                             "\t{\n\t\tserver_script \"live?q=\"\n\t}\n\tuseTls 0\n}\n";
    GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    Check(GetGameUpdate());
    // Shows that the check did reach this server, so the empty result comes from the refused
    // record and not from a lost request.
    EXPECT_EQ(hostile.Requests().size(), 1u);
    EXPECT_FALSE(GetGameUpdate()->IsUpdateAvailable());
    EXPECT_EQ(GetGameUpdate()->GetRemote().fileCount, 0);
}

TEST_F(LiveUpdateTest, OnlyFilesThatAreNewOrOfAnotherVersionAreFetched)
{
    // Between the two records a.txt is unchanged, b.txt goes from version 1 to 2 and c.txt is new,
    // which makes two fetches and 2 + 1 = 3 bytes.
    RevisionInfo local = ReadRecord(Record(1, 2, base, {{"a.txt", 1, 1}, {"b.txt", 1, 1}}));
    RevisionInfo remote = ReadRecord(Record(1, 3, base, {{"a.txt", 1, 1}, {"b.txt", 2, 2}, {"c.txt", 1, 1}}));
    server.SetRoute("/files/b.txt", "bb");
    // A route covers what begins with it: c.txt is answered from here, while b.txt still gets its
    // own answer set above.
    server.SetRoute("/files/", "x");
    GetGameUpdate()->SetRecordsForTests(local, remote);
    Progress progress;
    Download(GetGameUpdate(), progress);
    EXPECT_EQ(FileRequests(), 2);
    // The file is missing on disk and is still not fetched, since the records are compared and not
    // the folder.
    EXPECT_FALSE(fs::exists(User("data/a.txt")));
    EXPECT_EQ(ReadAll(User("data/b.txt")), "bb");
    EXPECT_EQ(ReadAll(User("data/c.txt")), "x");
    EXPECT_EQ(GetGameUpdate()->GetTotalBytes(), 3);
}

TEST_F(LiveUpdateTest, WithoutSizesTheWholeFollowsTheCountOfFiles)
{
    RevisionInfo remote = ReadRecord(Record(1, 3, base, {{"a.txt", 1, 0}, {"b.txt", 1, 0}}));
    server.SetRoute("/files/", "");
    // An empty local record makes both files new.
    GetGameUpdate()->SetRecordsForTests(RevisionInfo(), remote);
    Progress progress;
    Download(GetGameUpdate(), progress);
    EXPECT_TRUE(fs::exists(User("data/a.txt")));
    EXPECT_TRUE(fs::exists(User("data/b.txt")));
    std::set<float> totals;
    for (size_t i = 0; i + 1 < progress.reports.size(); ++i)
        totals.insert(progress.reports[i][1]);
    // With sizes of 0 there are no bytes to divide by, so the files count: 0 of 2 gives 0 and 1 of
    // 2 gives 0.5. The closing 1 is left out by the loop, and the set drops repeats.
    EXPECT_EQ(totals, (std::set<float>{0.0f, 0.5f}));
}

TEST_F(LiveUpdateTest, AFileOfTheWrongSizeTwiceAbandonsTheUpdateAndReplacesNothing)
{
    folders.user.Write("data/a.txt", "installed");
    // Puts revision 1 in place as the installed state; its size of 9 matches the text "installed".
    folders.user.Write("data/gu/rev.bin", Record(1, 1, base, {{"a.txt", 1, 9}}));
    // The record asks for 10 bytes per file. The first two bodies have the wrong length, while the
    // last two have exactly 10, so there the size cannot be what stops the update.
    const struct
    {
        const char* what;
        std::string body;
        std::string url;
    } cases[] = {
        {"a short answer", "abc", base},
        {"a long answer, stopped at the size", std::string(200000, 'z'), base},
        {"a URL over 1023 characters", "abcdefghij", base + std::string(1020, 'p')},
        {"plain http to another machine", "abcdefghij", "http://10.255.255.1/files/"},
    };
    for (const auto& c : cases)
    {
        server.SetRoute("/files/", c.body);
        DestroyGameUpdate();
        RevisionInfo remote = ReadRecord(Record(1, 3, c.url, {{"b.txt", 1, 10}, {"a.txt", 2, 10}}));
        // The update object was just made anew and has read revision 1 from disk; that record is
        // handed back unchanged, so only the remote side is set by the test.
        GetGameUpdate()->SetRecordsForTests(GetGameUpdate()->GetLocal(), remote);
        Progress progress;
        Download(GetGameUpdate(), progress);
        EXPECT_FALSE(fs::exists(User("data/updatetmp"))) << c.what;
        EXPECT_FALSE(fs::exists(User("data/b.txt"))) << c.what;
        EXPECT_EQ(ReadAll(User("data/a.txt")), "installed") << c.what;
        EXPECT_EQ(ReadRecord(ReadAll(User("data/gu/rev.bin"))).revision, 1) << c.what;
        ASSERT_FALSE(progress.reports.empty()) << c.what;
        // The closing report is the same as after a success, so a listener cannot tell from it
        // whether the update was installed.
        EXPECT_EQ(progress.reports.back(), (std::vector<float>{1, 1, 0, 0})) << c.what;
    }
}

TEST_F(LiveUpdateTest, RemoteCommandsAndNews)
{
    // One command with a key of 4 and a value of 2 bytes, in the form that ReadRemoteCommands
    // takes, 18 bytes in all.
    const std::string answer = Le(1) + Le(4) + Le(2) + "motd" + "hi";
    server.SetRoute(QueryPrefix(3), answer);
    GameUpdate* update = GetGameUpdate();
    update->FetchRemoteCommands();
    // The count is read right after the call, so the fetch must have ended by the time it returns.
    // A fatal check, since entry 0 is used next.
    ASSERT_EQ(update->GetRemoteCommandCount(), 1);
    EXPECT_STREQ(update->GetRemoteCommand(0)->key, "motd");
    EXPECT_STREQ(update->GetRemoteCommand(0)->value, "hi");
    EXPECT_FALSE(fs::exists(User("tmpfile3")));
    update->ClearRemoteCommands();
    EXPECT_EQ(update->GetRemoteCommandCount(), 0);

    update->PushNews("one");
    update->PushNews("two");
    // News are kept in the order they were pushed, counted from 0.
    EXPECT_STREQ(update->GetNews(1)->text, "two");
    // An index equal to the count gives null, as does a negative one, so a caller can walk the
    // list until null.
    EXPECT_EQ(update->GetNews(update->GetNewsCount()), nullptr);
    EXPECT_EQ(update->GetNews(-1), nullptr);
}
}

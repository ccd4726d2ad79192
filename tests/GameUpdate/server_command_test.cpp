// The game-server client's queue, delivery, errors, offline mode and keys, with jobs that need no server.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/utils/Debug.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Guards g_order, which jobs fill on the worker's thread and the tests read on their own. The
// tests read it without the lock, but only after a WaitForWorker with nothing left to start.
std::mutex g_orderLock;
std::vector<int> g_order;
// A test closes this before its first post, so job 1 stays busy and later posts have to queue.
// Atomic, because the worker polls it while the test thread writes it.
std::atomic<bool> g_gateOpen{true};

// Allocated once per post and freed exactly once: by OrderedJob if it runs, by ReleaseArg if it
// does not.
struct JobArg
{
    int id;
};

// Records its id, waits for the gate, queues an inventory call carrying the id, frees its argument.
void OrderedJob(void* argument)
{
    JobArg* arg = static_cast<JobArg*>(argument);
    // With the gate closed the job never ends, so a test has to open it again before it calls
    // WaitForWorker.
    while (!g_gateOpen)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard<std::mutex> hold(g_orderLock);
        g_order.push_back(arg->id);
    }
    // The id is the first argument here and the last field of the listener's text, so job 2 is
    // recorded as "1:0:0:2".
    GetServerCommand()->QueueCallback(arg->id, 0, 0, LISTENER_PART_INVENTORY);
    delete arg;
}

// Counts arguments handed back without their job running; 0 at the end of a test means no post
// went through the release function.
int g_released = 0;
void ReleaseArg(void* argument)
{
    ++g_released;
    delete static_cast<JobArg*>(argument);
}

class ServerQueueTest : public ServerClientTest
{
protected:
    void SetUp() override
    {
        // The globals outlive each test, so they are reset here. A gate left closed by an earlier
        // test would hang the next job.
        ServerClientTest::SetUp();
        g_order.clear();
        g_gateOpen = true;
        g_released = 0;
    }
};
}

TEST_F(ServerQueueTest, OfflinePostsAreRefusedAndTheirArgumentsFreed)
{
    ServerCommand* client = GetServerCommand();
    client->SetOfflineMode(true);
    // -1 is a refusal. The release function has run by the time the call returns, so the caller
    // must not touch the argument afterwards.
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{1}, &ReleaseArg), -1);
    EXPECT_EQ(g_released, 1);
    EXPECT_FALSE(client->HasWorker()) << "a refused post starts nothing";
    EXPECT_EQ(client->GetQueuedJobCount(), 0);
}

// A job still running when the program ends: exit's handlers and the destructors of globals ran under it (the
// sanitizer build reported the file lookups' folder listings freed under a menu's inventory request). The
// worker is stopped at exit, so the job runs to its end before them.
void SlowJob(void*)
{
    // Long enough for exit to begin while the job still sleeps. The text printed after it is what
    // the death test looks for, so a job cut short fails the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fprintf(stderr, "job ended\n");
}

// Runs in the death test's child process, never in the test program itself.
void EndWhileAJobRuns()
{
    // Unless the job starts at once (0), the child leaves with code 3, so the test cannot pass
    // without a running job. _Exit skips the exit handlers being tested.
    if (GetServerCommand()->PostRequest(&SlowJob, nullptr) != 0)
        std::_Exit(3);
    // Unlike _Exit, this runs the exit handlers and the destructors of globals, which is where the
    // worker has to be stopped.
    exit(0);
}

using ServerQueueDeathTest = ServerQueueTest;

TEST_F(ServerQueueDeathTest, AJobRunningAtExitEndsBeforeTheProcess)
{
    // This style starts the test program afresh for the child rather than only forking, since a
    // fork copies just the calling thread and would lose any worker.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWhileAJobRuns(), testing::ExitedWithCode(0), "job ended");
}

TEST_F(ServerQueueTest, ThreePostsStartOneAndQueueTwoStartedOnePerUpdate)
{
    ServerCommand* client = GetServerCommand();
    RecordingListener listener;
    client->AddConfigListener(&listener);
    g_gateOpen = false;
    // 0 means started at once, -2 means queued. Job 1 waits at the gate, so the next two posts
    // cannot find the worker free.
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{1}, &ReleaseArg), 0);
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{2}, &ReleaseArg), -2);
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{3}, &ReleaseArg), -2);
    g_gateOpen = true;
    // Without this wait job 1 might still be running in the Update below, and the count could stay
    // at 2.
    client->WaitForWorker();
    client->Update(); // starts job 2 only
    EXPECT_EQ(client->GetQueuedJobCount(), 1);
    client->WaitForWorker();
    client->Update(); // starts job 3
    EXPECT_EQ(client->GetQueuedJobCount(), 0);
    client->WaitForWorker();
    // Nothing is left to start; this last Update delivers the call job 3 queued.
    client->Update();
    EXPECT_EQ(g_order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1:0:0:1", "1:0:0:2", "1:0:0:3"}));
    EXPECT_EQ(g_released, 0);
}

TEST_F(ServerQueueTest, APostBetweenFramesDoesNotOvertakeTheQueue)
{
    ServerCommand* client = GetServerCommand();
    g_gateOpen = false;
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{1}, &ReleaseArg), 0);
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{2}, &ReleaseArg), -2);
    g_gateOpen = true;
    client->WaitForWorker();
    // The worker is idle but job 2 still waits for the next Update: job 3 must queue behind it.
    EXPECT_EQ(client->PostRequest(&OrderedJob, new JobArg{3}, &ReleaseArg), -2);
    // Update comes first and the wait last, so no job is running when g_order is read. Four rounds
    // are more than the two queued jobs need.
    for (int frame = 0; frame < 4; ++frame)
    {
        client->Update();
        client->WaitForWorker();
    }
    EXPECT_EQ(g_order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ServerQueueTest, CallsAreHeldWhileNoListenerThenDeliveredInOrder)
{
    ServerCommand* client = GetServerCommand();
    // The listener writes part, slot, second argument, first argument: this call becomes
    // "1:5:0:11".
    client->QueueCallback(11, 0, 5, LISTENER_PART_INVENTORY);
    client->QueueCallback(0, 3, CONFIG_SLOT_ON_LOGIN, LISTENER_PART_CONFIG);
    client->QueueCallback(7, 0, 11, LISTENER_PART_PLAYER_PROFILE);
    client->QueueCallback(0, 0, CONFIG_SLOT_NOTIFY_LOGOUT, LISTENER_PART_CONFIG);
    client->Update();
    RecordingListener listener;
    client->AddConfigListener(&listener);
    client->AddConfigListener(&listener); // once only
    client->Update();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1:5:0:11", "0:0:3:0", "2:11:0:7", "0:24:0:0"}));
    client->Update();
    EXPECT_EQ(listener.calls.size(), 4u) << "each call is delivered once";
}

TEST_F(ServerQueueTest, ErrorsAreShownOnceAndByTheirCode)
{
    ServerCommand* client = GetServerCommand();
    RecordingErrors errors;
    client->AddErrorListener(&errors);
    struct Case
    {
        // Whether a code leaves an error on record. The unmarked codes come first, so their false
        // is checked before any error exists.
        int code;
        bool marked;
    } cases[] = {{14, false}, {15, false}, {16, false}, {-1, false}, {11, true}, {12, true}, {13, true}};
    for (const Case& c : cases)
    {
        // Gives each report a record of its own. Seven stay under the limit of ten, so none is
        // pushed out before the loop below checks them.
        client->AddCommandStatus(18);
        client->ReportError(c.code, "get_inventory");
        EXPECT_EQ(client->HasLastError(), c.marked) << c.code;
    }
    client->Update();
    client->Update();
    EXPECT_EQ(errors.calls, (std::vector<std::string>{"forced"})) << "13 tells the error listeners, once";
    EXPECT_FALSE(client->IsOffline()) << "13 does not set offline mode by itself";
    for (int i = 0; i < client->GetCommandStatusCount(); ++i)
    {
        const CommandStatus status = client->GetCommandStatus(i);
        EXPECT_EQ(status.dispatched, status.hasError);
        EXPECT_EQ(status.message[0], 0) << "a shown message is cleared";
    }

    client->AddCommandStatus(11);
    client->ReportError(7, "get_profile");
    client->Update();
    ASSERT_EQ(errors.calls.size(), 2u);
    EXPECT_EQ(errors.calls[1], "lost/offline") << "7 enters offline mode before telling the listeners";
}

TEST_F(ServerQueueTest, StatusRecordsKeepTheLastTenAndMessagesFitTheirField)
{
    ServerCommand* client = GetServerCommand();
    // This record plus the eleven below make twelve. The oldest two drop out, this one and command
    // 1, so index 0 holds command 2.
    client->ReportError(40, "no record yet");
    EXPECT_TRUE(client->HasLastError()) << "an error without a request still gets a record";
    for (int command = 1; command <= 11; ++command)
        client->AddCommandStatus(command);
    ASSERT_EQ(client->GetCommandStatusCount(), COMMAND_STATUS_MAX);
    EXPECT_EQ(client->GetCommandStatus(0).command, 2);
    EXPECT_EQ(client->GetCommandStatus(9).command, 11);

    client->ReportError(99, std::string(200, 'n').c_str());
    CommandStatus last;
    client->GetLastError(&last);
    EXPECT_EQ(strlen(last.message), 127u);
    EXPECT_EQ(std::string(last.message).rfind("An error ocured ! errorCode :99 at nnn", 0), 0u);
    client->ReportErrorText(std::string(300, 't').c_str());
    client->GetLastError(&last);
    EXPECT_EQ(last.errorCode, -1);
    EXPECT_EQ(strlen(last.message), 127u);
}

TEST_F(ServerQueueTest, OfflineModeAppendsTheDefaultSlotsEachTimeAndTellsListenersNextUpdate)
{
    ServerCommand* client = GetServerCommand();
    RecordingListener listener;
    client->AddConfigListener(&listener);
    client->SetLoggedIn(true);
    client->SetOfflineMode(true);
    client->SetOfflineMode(true);
    EXPECT_TRUE(client->IsOffline()) << "the flag is stored at once";
    EXPECT_FALSE(client->IsLoggedIn());
    // Entering offline mode twice adds the 20 defaults twice, without looking for duplicates;
    // index 19 is the end of the first set.
    ASSERT_EQ(client->GetDbSlots().Length(), 2 * SERVER_DEFAULT_SLOT_COUNT);
    const DbSlot* first = client->GetDbSlots()[0];
    const DbSlot* last = client->GetDbSlots()[19];
    // Packs three fields into one number: cat 0, subtype 15, level 1 give 1501; cat 1, subtype 7,
    // level 6 give 10706.
    EXPECT_EQ(first->cat * 10000 + first->subtype * 100 + first->level, 1501);
    EXPECT_EQ(last->cat * 10000 + last->subtype * 100 + last->level, 10706);
    EXPECT_TRUE(listener.calls.empty()) << "listeners hear of it on the main thread, in Update";
    // Leaving offline mode keeps all 40 slots and still queues a notice, hence three notices for
    // three calls.
    client->SetOfflineMode(false);
    EXPECT_EQ(client->GetDbSlots().Length(), 40);
    client->Update();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"0:23:0:0", "0:23:0:0", "0:23:0:0"}));
}

TEST_F(ServerQueueTest, UserIdAndKeys)
{
    ServerCommand* client = GetServerCommand();
    // Static so that the lambda can count without a capture, and zeroed by hand because it keeps
    // its value when the test is repeated in one process.
    static int asserts = 0;
    asserts = 0;
    SetAssertAnswerOverride([](const char*, const char*) {
        ++asserts;
        return static_cast<int>(ASSERT_ANSWER_CONTINUE);
    });
    client->SetUserId("0");
    EXPECT_EQ(asserts, 1);
    EXPECT_EQ(client->GetUserId(), 0);
    client->SetUserId("123abc");
    EXPECT_EQ(client->GetUserId(), 123);
    client->SetUserId(nullptr);
    EXPECT_EQ(client->GetUserId(), 0);
    EXPECT_EQ(asserts, 1) << "null clears silently";
    SetAssertAnswerOverride(nullptr);

    struct Saves : UserListener
    {
        int logouts = 0;
        void OnLogout() override { ++logouts; }
    } saves;
    // The listener is a local, so it has to be removed before the test returns.
    GetProfile()->AddUserListener(&saves);
    client->SetLoginKey(std::string(200, 'k').c_str());
    client->SetSessionKey("sess");
    // A null key leaves the stored one alone and adds no save: three calls, two logouts counted
    // below.
    client->SetLoginKey(nullptr);
    EXPECT_EQ(std::string(GetLoginKey()), std::string(127, 'k'));
    EXPECT_STREQ(GetSessionKey(), "sess");
    EXPECT_EQ(saves.logouts, 0) << "the session is saved from the main thread, in Update";
    client->Update();
    EXPECT_EQ(saves.logouts, 2);
    GetProfile()->RemoveUserListener(&saves);

    // The last argument selects the kind of login. With 0 the second text is the e-mail; with 1 it
    // is the Game Center id, and e-mail and password end up null although "digest" is passed
    // again.
    client->SetLoginData("device", "me@example.org", nullptr, "name", "digest", nullptr, nullptr, 0);
    EXPECT_STREQ(client->GetEmail(), "me@example.org");
    EXPECT_STREQ(client->GetPassword(), "digest");
    client->SetLoginData(nullptr, "gc", nullptr, nullptr, "digest", nullptr, nullptr, 1);
    EXPECT_STREQ(client->GetGameCenterId(), "gc");
    EXPECT_EQ(client->GetEmail(), nullptr);
    EXPECT_EQ(client->GetPassword(), nullptr);
    EXPECT_STREQ(client->GetDeviceId(), "device") << "a null device id keeps the last";
}

TEST_F(ServerQueueTest, CachedRewardsAreFoundByTheirThreeKeys)
{
    ServerCommand* client = GetServerCommand();
    for (int i = 0; i < 3; ++i)
    {
        DbOfflineMatchReward* reward = new DbOfflineMatchReward();
        reward->key[0] = 1;
        reward->key[1] = i;
        reward->key[2] = 5;
        // The entries differ only in the middle key, and the group count repeats it, so a count of
        // 2 proves that the right entry was found.
        reward->groupCount = i;
        client->GetOfflineMatchRewards().Add(reward);
    }
    ASSERT_NE(client->FindCachedEntry(1, 2, 5), nullptr);
    EXPECT_EQ(client->FindCachedEntry(1, 2, 5)->groupCount, 2);
    EXPECT_EQ(client->FindCachedEntry(1, 2, 6), nullptr);
    EXPECT_EQ(client->GetMarketRegenTime(), -1.0f);
    EXPECT_EQ(client->GetGamblePrices()[4], 4050);
}

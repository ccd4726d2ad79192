// The match transport between transmitters in this process, over 127.0.0.1 only. Every wait is bounded.
#include "CountedMessages.h"
#include "SDK/Network/NetTransmitter.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Updates every transmitter until the condition holds or the time is up; true when it held.
bool PumpUntil(const std::vector<NetTransmitter*>& all, const std::function<bool()>& done, double seconds = 5.0)
{
    // Each pass updates first and checks after, so the condition sees what that update delivered.
    // The transmitters get no updates outside such a loop, and leaving one out of the list is how
    // a test keeps its side idle. Unlike a plain sleep, a condition that stays false still keeps
    // the updates running for the full time.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        for (NetTransmitter* t : all)
            t->Update();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// What the callbacks reported, in order of arrival. A disconnection is kept as slot and reason.
struct HostEvents
{
    std::vector<int> connected;
    std::vector<std::pair<int, int>> disconnected;
    std::vector<NetAddress> found;
};

// The user pointer comes back as it was given to SetCallbacks, so that must be a HostEvents that
// lives as long as updates can call back.
void OnConnected(void* user, int slot) { static_cast<HostEvents*>(user)->connected.push_back(slot); }
void OnDisconnected(void* user, int slot, int reason)
{
    static_cast<HostEvents*>(user)->disconnected.push_back({slot, reason});
}
void OnFound(void* user, const NetAddress& address) { static_cast<HostEvents*>(user)->found.push_back(address); }

// The status hook passes no user pointer, so the count is global and covers all transmitters of a
// test together. The tests read a rise as the end of a connection or of an attempt.
int g_statusPosts = 0;
void CountStatus(const char* status)
{
    if (strcmp(status, "online") == 0)
        ++g_statusPosts;
}

class NetTransmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_statusPosts = 0;
        SetNetStatusHook(CountStatus);
    }
    // The hook is global too and would otherwise go on counting in later tests.
    void TearDown() override { SetNetStatusHook(nullptr); }

    // A host listening on a free port of 127.0.0.1 that accepts up to seven guests.
    void StartHost(int incoming = NetTransmitter::MAX_CONNECTIONS)
    {
        host.CreateRandomPort();
        // Port 0 lets the system choose, so the real number is known only from GetBoundPort after
        // StartPeer. With zero incoming connections the host runs and answers discovery but lets
        // nobody join. A failed ASSERT leaves this helper alone, not the test that called it.
        host.SetPort(0);
        ASSERT_EQ(host.StartPeer(), 0);
        host.SetMaximumIncomingConnections(incoming);
        host.SetCallbacks(&hostEvents, OnConnected, OnDisconnected, nullptr);
        ASSERT_GT(host.GetBoundPort(), 0);
    }

    std::unique_ptr<NetTransmitter> MakeGuest()
    {
        auto guest = std::make_unique<NetTransmitter>();
        guest->CreateRandomPort();
        // This has to be EXPECT: ASSERT returns without a value, which a function with a result
        // cannot do.
        EXPECT_EQ(guest->StartRakNet(), 0);
        // All guests of a test share one record, and only found hosts are reported to it.
        guest->SetCallbacks(&guestEvents, nullptr, nullptr, OnFound);
        return guest;
    }

    // Connects a new guest and waits until both sides hold the connection.
    std::unique_ptr<NetTransmitter> ConnectGuest()
    {
        auto guest = MakeGuest();
        // Waiting for one more than before lets the helper be called repeatedly: for the second
        // guest the count must go from 1 to 2. The guest's own state is not enough, as the host
        // may take up the connection in a later update.
        const int before = host.GetConnectionCount();
        guest->Connect("127.0.0.1", host.GetBoundPort());
        EXPECT_EQ(guest->GetMode(), NetTransmitter::MODE_CONNECTING);
        EXPECT_TRUE(PumpUntil({&host, guest.get()},
                              [&] { return guest->IsConnected() && host.GetConnectionCount() == before + 1; }));
        return guest;
    }

    NetTransmitter host;
    HostEvents hostEvents;
    HostEvents guestEvents;
};

// Six bytes: a type, the number where NumberOf reads it, and a fixed last byte that makes the full
// length worth checking.
std::vector<uint8_t> Numbered(int n)
{
    std::vector<uint8_t> message(6);
    message[0] = 85;
    memcpy(message.data() + 1, &n, 4);
    message[5] = 0xAB;
    return message;
}
} // namespace

TEST_F(NetTransmitterTest, GuestConnectsAndBothSidesHoldSlotZero)
{
    StartHost();
    auto guest = ConnectGuest();
    EXPECT_EQ(guest->GetMode(), NetTransmitter::MODE_CONNECTED);
    EXPECT_TRUE(guest->IsSlotInUse(0));
    // On the guest's side slot 0 stands for the host, so its address carries the host's port.
    EXPECT_EQ(guest->GetSlotAddress(0).port, host.GetBoundPort());
    EXPECT_TRUE(host.IsConnected());
    ASSERT_EQ(hostEvents.connected.size(), 1u);
    EXPECT_EQ(hostEvents.connected[0], 0);
    // The round trip becomes known once the service thread has measured it.
    EXPECT_TRUE(PumpUntil({&host, guest.get()}, [&] { return guest->GetHostPing() >= 0; }));
}

TEST_F(NetTransmitterTest, ReliableMessagesArriveOnceEachInOrderWithoutTheLeadingByte)
{
    StartHost();
    auto guest = ConnectGuest();
    constexpr int COUNT = 200;
    // Both directions are queued in full before the first update, so order has to hold across a
    // burst of 200.
    for (int i = 0; i < COUNT; ++i)
    {
        const auto message = Numbered(i);
        guest->Send(message.data(), static_cast<int>(message.size()), 0);
        host.Send(message.data(), static_cast<int>(message.size()), 0);
    }
    std::vector<int> atHost, atGuest;
    // The result is not checked here; the size assertions after it fail with the actual counts if
    // the time ran out.
    PumpUntil({&host, guest.get()}, [&] {
        int slot = -1, length = 0;
        // The type byte and the full length of 6 show that the receiver gets just what was sent,
        // with nothing in front.
        while (uint8_t* data = host.PopPacket(&slot, &length))
        {
            EXPECT_EQ(slot, 0);
            EXPECT_EQ(length, 6);
            EXPECT_EQ(data[0], 85);
            atHost.push_back(NumberOf(data));
        }
        while (uint8_t* data = guest->PopPacket(&slot, &length))
            atGuest.push_back(NumberOf(data));
        return atHost.size() >= COUNT && atGuest.size() >= COUNT;
    });
    ASSERT_EQ(atHost.size(), static_cast<size_t>(COUNT));
    ASSERT_EQ(atGuest.size(), static_cast<size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i)
    {
        EXPECT_EQ(atHost[i], i);
        EXPECT_EQ(atGuest[i], i);
    }
}

TEST_F(NetTransmitterTest, UnreliableMessagesArriveSequencedNeverOlderAfterNewer)
{
    StartHost();
    auto guest = ConnectGuest();
    for (int i = 0; i < 50; ++i)
    {
        const auto message = Numbered(i);
        host.SendUnreliable(message.data(), static_cast<int>(message.size()), 0);
    }
    std::vector<int> received;
    // Fewer than 50 may arrive, so running out of the 2 seconds is no failure. What did arrive
    // must be strictly rising, which excludes repeats as well.
    PumpUntil({&host, guest.get()}, [&] {
        int slot = -1;
        while (uint8_t* data = guest->PopPacket(&slot))
            received.push_back(NumberOf(data));
        return received.size() >= 50u;
    }, 2.0);
    ASSERT_FALSE(received.empty());
    for (size_t i = 1; i < received.size(); ++i)
        EXPECT_GT(received[i], received[i - 1]);
}

TEST_F(NetTransmitterTest, SendsToAFreeSlotAreDropped)
{
    StartHost();
    const auto message = Numbered(1);
    // Slot 3 exists but nobody holds it, and 9 lies past the seven slots; both sends return 0 and
    // leave nothing queued at the host.
    EXPECT_EQ(host.Send(message.data(), 6, 3), 0);
    EXPECT_EQ(host.SendUnreliable(message.data(), 6, 9), 0);
    int slot = -1;
    EXPECT_EQ(host.PopPacket(&slot), nullptr);
}

TEST_F(NetTransmitterTest, OrderlyStopReportsNoticeAndSilentDropReportsLossAfterTimeOut)
{
    StartHost();
    // The time-out is in milliseconds and is shortened so that the silent loss below comes soon.
    host.SetConnectionTimeout(800);
    auto first = ConnectGuest();
    auto second = ConnectGuest();
    ASSERT_EQ(hostEvents.connected, (std::vector<int>{0, 1}));

    first->Stop();
    ASSERT_TRUE(PumpUntil({&host}, [&] { return hostEvents.disconnected.size() == 1; }));
    // The pair is slot and reason: 1 for a guest that announced its leaving, against 0 for the
    // time-out further down.
    EXPECT_EQ(hostEvents.disconnected[0], std::make_pair(0, 1));
    EXPECT_FALSE(host.IsSlotInUse(0));
    EXPECT_TRUE(host.IsConnected());

    // Messages from the guest in slot 1 still arrive after slot 0 was freed.
    const auto message = Numbered(7);
    second->Send(message.data(), 6, 0);
    int slot = -1;
    // The queue is looked at without popping, so the message is still there for the slot check.
    ASSERT_TRUE(PumpUntil({&host, second.get()}, [&] { return host.GetQueuedCount(1) == 1; }));
    ASSERT_NE(host.PopPacket(&slot), nullptr);
    EXPECT_EQ(slot, 1);

    // A guest that drops its side without a word is lost once the host's time-out runs out.
    second->ForceDisconnect(0, 0);
    EXPECT_FALSE(second->IsConnected());
    ASSERT_TRUE(PumpUntil({&host}, [&] { return hostEvents.disconnected.size() == 2; }, 8.0));
    EXPECT_EQ(hostEvents.disconnected[1], std::make_pair(1, 0));
    EXPECT_FALSE(host.IsConnected());
    EXPECT_EQ(host.GetConnectionCount(), 0);
}

// ENet alone checks a time-out only when a doubled resend wait runs out, which can come up to twice the time-out
// late; a peer not heard from for the whole time-out is reported lost within the time-out and a service pass.
TEST_F(NetTransmitterTest, ASilentGuestIsLostOnceTheTimeOutHasPassedNotTwiceIt)
{
    StartHost();
    host.SetConnectionTimeout(2000);
    auto guest = ConnectGuest();
    // A few round trips first: the resend waits then start from the loopback's short round trip.
    for (int i = 0; i < 20; ++i)
    {
        const auto message = Numbered(i);
        guest->Send(message.data(), 6, 0);
        int slot = -1;
        // Each message must be popped before the next is sent, which forces a round trip per turn
        // instead of one burst.
        ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return host.PopPacket(&slot) != nullptr; }));
    }
    guest->ForceDisconnect(0, 0);
    const auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil({&host}, [&] { return hostEvents.disconnected.size() == 1; }, 8.0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - dropped).count();
    // The silence counts from the last datagram heard, which can be a little before the drop, so
    // slightly under 2 seconds is allowed. The upper bound of 3 stays clear of the 4 seconds that
    // twice the time-out would take.
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(hostEvents.disconnected[0], std::make_pair(0, 0));
}

TEST_F(NetTransmitterTest, StoppedHostLeavesTheGuestUnconnected)
{
    StartHost();
    auto guest = ConnectGuest();
    host.Stop();
    // Only the guest is updated; the stopped host's notice has to be enough for it to free its
    // slot.
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return !guest->IsConnected(); }));
    EXPECT_FALSE(guest->IsSlotInUse(0));
    EXPECT_EQ(guest->GetConnectionCount(), 0);
}

TEST_F(NetTransmitterTest, AConnectionBeyondTheSevenSlotsIsClosedAtOnce)
{
    StartHost();
    // The guests must be kept: one that was destroyed would give up its connection and free a slot
    // for the late ones.
    std::vector<std::unique_ptr<NetTransmitter>> guests;
    for (int i = 0; i < NetTransmitter::MAX_CONNECTIONS; ++i)
        guests.push_back(ConnectGuest());
    EXPECT_EQ(host.GetConnectionCount(), 7);

    // Eight more at once: each is refused within a second or so (not by its own time-out), its side sees the
    // connection end and frees what it briefly held.
    std::vector<std::unique_ptr<NetTransmitter>> late;
    // These pointers own nothing; the host is a fixture member and the late guests belong to the
    // list above. The seven joined guests are not updated during the wait and still have to keep
    // their slots.
    std::vector<NetTransmitter*> all{&host};
    for (int i = 0; i < 8; ++i)
    {
        late.push_back(MakeGuest());
        late.back()->Connect("127.0.0.1", host.GetBoundPort());
        all.push_back(late.back().get());
    }
    const int postsBefore = g_statusPosts;
    const auto start = Clock::now();
    // One post is expected per late guest, so a rise by 8 means that all the attempts have ended.
    ASSERT_TRUE(PumpUntil(all, [&] { return g_statusPosts >= postsBefore + 8; }, 5.0)) << g_statusPosts - postsBefore;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.5);
    for (auto& guest : late)
        EXPECT_FALSE(guest->IsConnected());
    EXPECT_EQ(host.GetConnectionCount(), 7);
    // Still seven reports: the refused connections were not announced to the host's callback
    // either.
    EXPECT_EQ(hostEvents.connected.size(), 7u);
}

TEST_F(NetTransmitterTest, AHostWithSlotsCappedClosesConnectionsPastTheCap)
{
    StartHost();
    // The host still allows seven incoming connections, but only one slot may be filled, so the
    // second guest is turned away by the cap.
    host.SetMaximumConnections(1);
    auto first = ConnectGuest();
    auto second = MakeGuest();
    second->Connect("127.0.0.1", host.GetBoundPort());
    // The count is taken as a baseline, so that only a post after the second attempt ends the
    // wait.
    const int postsBefore = g_statusPosts;
    ASSERT_TRUE(PumpUntil({&host, second.get()}, [&] { return g_statusPosts > postsBefore; }));
    EXPECT_FALSE(second->IsConnected());
    EXPECT_EQ(host.GetConnectionCount(), 1);
}

TEST_F(NetTransmitterTest, AHostNotYetOpenRefusesConnections)
{
    StartHost(0);
    auto guest = MakeGuest();
    guest->Connect("127.0.0.1", host.GetBoundPort());
    // SetUp reset the count, so the first post comes from this attempt.
    ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return g_statusPosts > 0; }));
    EXPECT_FALSE(guest->IsConnected());
    EXPECT_TRUE(hostEvents.connected.empty());
}

TEST_F(NetTransmitterTest, AFailedConnectionAttemptLeavesModeConnectingAndUnconnected)
{
    // A port that was just free: nothing answers there.
    int deadPort = 0;
    {
        // The probe's scope ends before the guest connects, and with it the hold on the port.
        NetTransmitter probe;
        probe.CreateRandomPort();
        probe.SetPort(0);
        ASSERT_EQ(probe.StartPeer(), 0);
        deadPort = probe.GetBoundPort();
    }
    auto guest = MakeGuest();
    guest->SetConnectionTimeout(300);
    guest->Connect("127.0.0.1", deadPort);
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return g_statusPosts > 0; }, 6.0));
    // The mode does not fall back after a failed attempt, so it cannot tell success from failure;
    // IsConnected can.
    EXPECT_EQ(guest->GetMode(), NetTransmitter::MODE_CONNECTING);
    EXPECT_FALSE(guest->IsConnected());
    // No discovery while connecting.
    guest->GetBroadcastAddresses();
    EXPECT_EQ(guest->GetMode(), NetTransmitter::MODE_CONNECTING);
}

TEST_F(NetTransmitterTest, ForceDisconnectOfASlotPastTheTableOnlyPostsTheStatus)
{
    StartHost();
    auto guest = ConnectGuest();
    // Seven slots are numbered 0 to 6, so 7 is the first one past the table.
    host.ForceDisconnect(7, 1);
    // Exactly one post in the whole test: joining made none, and this call made its own.
    EXPECT_EQ(g_statusPosts, 1);
    EXPECT_TRUE(host.IsSlotInUse(0));
    EXPECT_EQ(host.GetConnectionCount(), 1);
    EXPECT_TRUE(hostEvents.disconnected.empty());
}

TEST_F(NetTransmitterTest, DiscoveryListsAHostOnceAndReportsEveryAnswer)
{
    setenv("KORVANE_HEADLESS", "1", 1); // discovery pings 127.0.0.1 alone
    // The host takes no connections yet, which shows that it can be found before it can be joined.
    StartHost(0);
    auto guest = MakeGuest();
    guest->SetDiscoveryPort(host.GetBoundPort());
    guest->GetBroadcastAddresses();
    EXPECT_EQ(guest->GetMode(), NetTransmitter::MODE_DISCOVERING);
    ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return guestEvents.found.size() == 1; }));
    // The second ping goes out after the first answer is in, so the two answers are counted apart:
    // two reports, but one entry in the list.
    guest->GetBroadcastAddresses();
    ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return guestEvents.found.size() == 2; }));
    EXPECT_EQ(guest->GetFoundCount(), 1);
    EXPECT_EQ(guest->GetFoundAddress(0).host, NetLoopbackHost());
    EXPECT_EQ(guest->GetFoundAddress(0).port, host.GetBoundPort());
    EXPECT_EQ(guestEvents.found[1], guestEvents.found[0]);

    // The found host can be joined once it opens.
    host.SetMaximumIncomingConnections(7);
    // The address from the list is used as it stands, port included.
    guest->Connect(guest->GetFoundAddress(0));
    EXPECT_TRUE(PumpUntil({&host, guest.get()}, [&] { return guest->IsConnected(); }));
}

TEST_F(NetTransmitterTest, TheTwentyFirstHostFoundIsDropped)
{
    setenv("KORVANE_HEADLESS", "1", 1); // discovery pings 127.0.0.1 alone
    // One host more than the list of found addresses can hold.
    constexpr int kHosts = NetTransmitter::MAX_FOUND + 1;
    std::vector<std::unique_ptr<NetTransmitter>> hosts;
    std::vector<NetTransmitter*> all;
    for (int i = 0; i < kHosts; ++i)
    {
        hosts.push_back(std::make_unique<NetTransmitter>());
        hosts.back()->CreateRandomPort();
        hosts.back()->SetPort(0);
        ASSERT_EQ(hosts.back()->StartPeer(), 0);
        all.push_back(hosts.back().get());
    }
    auto guest = MakeGuest();
    all.push_back(guest.get());
    // Each host answers on its own port: one ping each, in turn.
    for (int i = 0; i < NetTransmitter::MAX_FOUND; ++i)
    {
        guest->SetDiscoveryPort(hosts[size_t(i)]->GetBoundPort());
        guest->GetBroadcastAddresses();
        // Waiting for each answer before the next ping fills the list in the order of the hosts.
        ASSERT_TRUE(PumpUntil(all, [&] { return int(guestEvents.found.size()) == i + 1; })) << i;
    }
    guest->SetDiscoveryPort(hosts.back()->GetBoundPort());
    guest->GetBroadcastAddresses();
    // The condition is false throughout, so this simply updates everyone for 0.3 seconds.
    PumpUntil(all, [] { return false; }, 0.3); // its answer comes and goes
    // A listed host answering again is still reported: the 21st was handled before it, and dropped.
    guest->SetDiscoveryPort(hosts[0]->GetBoundPort());
    guest->GetBroadcastAddresses();
    // The reports come to the full list plus this one. The last host's answer added none, or the
    // newest report would not belong to the first host.
    ASSERT_TRUE(PumpUntil(all, [&] { return int(guestEvents.found.size()) == NetTransmitter::MAX_FOUND + 1; }));
    EXPECT_EQ(guestEvents.found.back().port, hosts[0]->GetBoundPort());
    EXPECT_EQ(guest->GetFoundCount(), NetTransmitter::MAX_FOUND);
    for (int i = 0; i < guest->GetFoundCount(); ++i)
        EXPECT_NE(guest->GetFoundAddress(i).port, hosts.back()->GetBoundPort());
}

TEST(NetAddressTest, DottedTextReadsOnlyWellFormedAddresses)
{
    struct Case
    {
        const char* text;
        // Rejected are a number above 255, too few or too many parts, a trailing space, letters
        // and an empty part between dots.
        bool ok;
    } cases[] = {{"127.0.0.1", true}, {"10.1.2.255", true}, {"256.0.0.1", false}, {"1.2.3", false},
                 {"1.2.3.4.5", false}, {"1.2.3.4 ", false}, {"", false}, {"a.b.c.d", false}, {"1..2.3", false}};
    for (const Case& c : cases)
    {
        NetAddress address;
        EXPECT_EQ(address.SetFromText(c.text, 2031), c.ok) << c.text;
        if (c.ok)
        {
            char text[32];
            // Writing the address back must give the same text. The longest form has 15
            // characters, so 32 bytes leave room for its terminating zero.
            address.HostToText(text, sizeof(text));
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(address.port, 2031);
        }
    }
    NetAddress loop;
    ASSERT_TRUE(loop.SetFromText("127.0.0.1", 1));
    EXPECT_EQ(loop.host, NetLoopbackHost());
}

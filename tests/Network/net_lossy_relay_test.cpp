// The match transport through a bad network (a relay on 127.0.0.1 that loses 10 % of the datagrams, sends 5 %
// twice and holds each back up to 50 ms): the guest still joins, reliable messages arrive once each and in order,
// and unreliable ones never arrive older after newer. Bounded in time.
#include "CountedMessages.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Network/NetTransmitter.h"
#include "support/LossyUdpRelay.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
// Takes the status texts and drops them, as this test does not look at them.
void NoStatus(const char*) {}
} // namespace

TEST(NetLossyRelay, JoinAndReliableOrderSurviveLossDuplicatesAndDelay)
{
    SetNetStatusHook(NoStatus);
    NetTransmitter host;
    host.CreateRandomPort();
    host.SetPort(0);
    ASSERT_EQ(host.StartPeer(), 0);
    host.SetMaximumIncomingConnections(7);

    LossyUdpRelay relay;
    // The relay forwards to the port the host was given, so it can start just after StartPeer.
    ASSERT_TRUE(relay.Start(host.GetBoundPort(), LossyUdpRelay::Faults{0.10, 0.05, 50}, g_PresetMatchSeed));

    NetTransmitter guest;
    guest.CreateRandomPort();
    ASSERT_EQ(guest.StartRakNet(), 0);
    // The guest dials the relay's port, not the host's, which puts the whole exchange, the join
    // included, through the faults.
    guest.Connect("127.0.0.1", relay.GetPort());
    const auto joinEnd = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < joinEnd && !(guest.IsConnected() && host.IsConnected()))
    {
        host.Update();
        guest.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(guest.IsConnected());
    ASSERT_TRUE(host.IsConnected());

    constexpr int LINES = 200;
    for (int i = 0; i < LINES; ++i)
    {
        // The number sits in bytes 1 to 4, where NumberOf reads it. Type 85 goes reliably to the
        // host while type 3 goes unreliably to the guest.
        uint8_t line[6] = {85, 0, 0, 0, 0, 0};
        memcpy(line + 1, &i, 4);
        guest.Send(line, sizeof(line), 0);
        uint8_t state[6] = {3, 0, 0, 0, 0, 0};
        memcpy(state + 1, &i, 4);
        host.SendUnreliable(state, sizeof(state), 0);
        // A short pause after every twentieth pair, ten in all, spreads the sends over time.
        if (i % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<int> lines, states;
    const auto end = Clock::now() + std::chrono::seconds(20);
    // The wait ends with the last reliable line. Unreliable messages may be lost, so their number
    // is not awaited.
    while (Clock::now() < end && static_cast<int>(lines.size()) < LINES)
    {
        host.Update();
        guest.Update();
        int slot = -1;
        while (uint8_t* data = host.PopPacket(&slot))
            lines.push_back(NumberOf(data));
        while (uint8_t* data = guest.PopPacket(&slot))
            states.push_back(NumberOf(data));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(static_cast<int>(lines.size()), LINES);
    for (int i = 0; i < LINES; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i)], i);
    ASSERT_FALSE(states.empty());
    // Strictly greater also rules out a message that arrives twice.
    for (size_t i = 1; i < states.size(); ++i)
        EXPECT_GT(states[i], states[i - 1]);
    // Without a dropped datagram the run would have shown nothing about loss.
    EXPECT_GT(relay.GetDropped(), 0);

    guest.Stop();
    host.Stop();
    // The relay outlives both ends, so their parting datagrams still have a way through.
    relay.Stop();
    SetNetStatusHook(nullptr);
}

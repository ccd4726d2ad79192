// Our room server's own behaviour, spoken to through raw packet streams on 127.0.0.1: every request it takes is
// answered as the game expects, a bad client is closed alone, a room starts at its count with fresh tokens, and
// it listens on the loopback address only.
#include "Network/RoomTestSupport.h"
#include "SDK/Network/PacketStream.h"
#include "SDK/Network/RoomServerConnection.h"
#include "tools/roomserver/RoomServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

using namespace room_test;

namespace
{
struct RawClient
{
    PacketStream stream;
    std::vector<std::vector<uint8_t>> got;

    bool Open(int port) { return stream.Connect("127.0.0.1", port, 2000); }
    void Send(std::vector<uint8_t> packet) { stream.Send(packet.data(), static_cast<int>(packet.size())); }
    void Hello(const char* name)
    {
        std::vector<uint8_t> hello(RS_HELLO_BYTES, 0);
        hello[0] = RS_HELLO;
        snprintf(reinterpret_cast<char*>(hello.data() + 8), 32, "%s", name);
        Send(hello);
    }
    // Takes what came; false once the server closed the stream.
    bool Drain()
    {
        std::vector<uint8_t> packet;
        for (;;)
        {
            const PacketStream::ReceiveResult result = stream.Receive(packet);
            if (result == PacketStream::RECEIVE_NONE)
                return true;
            if (result == PacketStream::RECEIVE_LOST)
                return false;
            got.push_back(packet);
        }
    }
    int Count(uint16_t id) const
    {
        int n = 0;
        for (const auto& packet : got)
            n += packet.size() >= 2 && Get16(packet.data()) == id;
        return n;
    }
    const std::vector<uint8_t>* Last(uint16_t id) const
    {
        const std::vector<uint8_t>* found = nullptr;
        for (const auto& packet : got)
            if (packet.size() >= 2 && Get16(packet.data()) == id)
                found = &packet;
        return found;
    }
    bool WaitFor(uint16_t id, int count, double seconds = 5.0)
    {
        return Until([&] { Drain(); return Count(id) >= count; }, seconds);
    }
};

class RoomServerTest : public ::testing::Test
{
protected:
    void Start(int startAt, int rooms = 3)
    {
        RoomServerOptions options;
        options.port = 0;
        options.startAt = startAt;
        options.rooms = rooms;
        options.matchPort = 4321;
        server.SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock);
            log += line + "\n";
        });
        ASSERT_TRUE(server.Start(options));
        server.RunInThread();
    }
    std::string Log()
    {
        std::lock_guard<std::mutex> guard(logLock);
        return log;
    }
    // The log outlives the server: its thread may still log until the server is destroyed.
    std::mutex logLock;
    std::string log;
    RoomServer server;
};
} // namespace

TEST_F(RoomServerTest, EveryRequestIsAnsweredAsTheGameExpects)
{
    Start(0);
    RawClient a, b;
    ASSERT_TRUE(a.Open(server.GetPort()));
    ASSERT_TRUE(b.Open(server.GetPort()));
    // Hello: the room list unasked, one record per room, each of 566 bytes with a room block of 362.
    a.Hello("Alpha");
    b.Hello("Bravo");
    ASSERT_TRUE(a.WaitFor(RS_ROOM_LIST, 3));
    for (const auto& record : a.got)
    {
        ASSERT_EQ(record.size(), static_cast<size_t>(RoomServer::ROOM_RECORD_BYTES));
        EXPECT_EQ(Get16(record.data() + 44), 362);
    }
    // Refresh: the list again.
    a.Send(Packet(RS_REFRESH_ROOMS));
    ASSERT_TRUE(a.WaitFor(RS_ROOM_LIST, 6));
    // Join by id: 141, then the users list and the statistics to the room's members.
    a.Send(Packet(RS_JOIN_ROOM, {1, 0}));
    ASSERT_TRUE(a.WaitFor(RS_JOIN_ROOM_OK, 1));
    ASSERT_TRUE(a.WaitFor(RS_USERS_LIST, 1));
    ASSERT_TRUE(a.WaitFor(RS_ROOM_STATISTICS, 1));
    // Join by name: the same room; both members get the news with both names.
    std::vector<uint8_t> byName = Packet(RS_JOIN_ROOM_BY_NAME, std::vector<uint8_t>(32, 0));
    memcpy(byName.data() + 2, "Room 1", 6);
    b.Send(byName);
    ASSERT_TRUE(b.WaitFor(RS_JOIN_ROOM_OK, 1));
    ASSERT_TRUE(a.WaitFor(RS_USERS_LIST, 2));
    const std::vector<uint8_t>* users = a.Last(RS_USERS_LIST);
    ASSERT_EQ(users->size(), static_cast<size_t>(RoomServer::USERS_LIST_BYTES));
    EXPECT_EQ((*users)[2], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(users->data() + 515), "Alpha");
    EXPECT_STREQ(reinterpret_cast<const char*>(users->data() + 547), "Bravo");
    // The statistics follow the users list: the second one may still be on its way.
    ASSERT_TRUE(a.WaitFor(RS_ROOM_STATISTICS, 2));
    const std::vector<uint8_t>* stats = a.Last(RS_ROOM_STATISTICS);
    ASSERT_EQ(stats->size(), static_cast<size_t>(RoomServer::STATISTICS_BYTES));
    EXPECT_EQ((*stats)[78], 2);
    EXPECT_EQ(server.RoomMembers(1), 2);
    // Unknown room by id and by name: 142 code 2.
    a.Send(Packet(RS_JOIN_ROOM, {99, 0}));
    ASSERT_TRUE(a.WaitFor(RS_FAIL, 1));
    EXPECT_EQ(Get16(a.Last(RS_FAIL)->data() + 2), 2);
    // The room look-up: the record of that user's room (user 1 is a), or 142 code 2 for a user in none.
    b.Send(Packet(RS_ROOM_LOOKUP, {1, 0}));
    ASSERT_TRUE(b.WaitFor(RS_ROOM_LIST, 4));
    EXPECT_EQ(Get16(b.Last(RS_ROOM_LIST)->data() + 2), 1);
    b.Send(Packet(RS_ROOM_LOOKUP, {50, 0}));
    ASSERT_TRUE(b.WaitFor(RS_FAIL, 1));
    // Leave: b's room keeps a; a is told.
    b.Send(Packet(RS_LEAVE_ROOM));
    ASSERT_TRUE(a.WaitFor(RS_USERS_LIST, 3));
    EXPECT_EQ(server.RoomMembers(1), 1);
    // Goodbye: the server closes that client only.
    b.Send(Packet(RS_DISCONNECT));
    EXPECT_TRUE(Until([&] { return !b.Drain(); }, 5.0));
    EXPECT_TRUE(Until([&] { return server.ClientCount() == 1; }, 5.0));
    EXPECT_TRUE(a.Drain());
    const std::string text = Log();
    EXPECT_NE(text.find("took 134 (121 bytes)"), std::string::npos) << text;
    EXPECT_NE(text.find("sent 148 (566 bytes)"), std::string::npos) << text;
}

TEST_F(RoomServerTest, ARoomStartsAtItsCountWithFreshTokensAndAFurtherJoinerIsTurnedAway)
{
    Start(2);
    RawClient a, b, c;
    for (RawClient* client : {&a, &b, &c})
    {
        ASSERT_TRUE(client->Open(server.GetPort()));
        client->Hello("P");
        ASSERT_TRUE(client->WaitFor(RS_ROOM_LIST, 3));
    }
    a.Send(Packet(RS_JOIN_ROOM, {1, 0}));
    ASSERT_TRUE(a.WaitFor(RS_JOIN_ROOM_OK, 1));
    b.Send(Packet(RS_JOIN_ROOM, {1, 0}));
    ASSERT_TRUE(a.WaitFor(RS_START, 1));
    ASSERT_TRUE(b.WaitFor(RS_START, 1));
    const std::vector<uint8_t>& startA = *a.Last(RS_START);
    const std::vector<uint8_t>& startB = *b.Last(RS_START);
    ASSERT_EQ(startA.size(), 12u);
    EXPECT_EQ(Get16(startA.data() + 2), 4321);
    EXPECT_EQ(Get32(startA.data() + 4), 0u); // the match host is this machine
    EXPECT_NE(Get32(startA.data() + 8), Get32(startB.data() + 8));
    // The started room is full to a third joiner: 142 code 1.
    c.Send(Packet(RS_JOIN_ROOM, {1, 0}));
    ASSERT_TRUE(c.WaitFor(RS_FAIL, 1));
    EXPECT_EQ(Get16(c.Last(RS_FAIL)->data() + 2), 1);
    EXPECT_EQ(c.Count(RS_START), 0);
}

TEST_F(RoomServerTest, AnOversizedFrameOrAShortRequestClosesThatClientOnly)
{
    Start(0);
    struct Row
    {
        const char* what;
        std::vector<uint8_t> bytes; // raw, frame header included
    };
    const Row rows[] = {
        {"a frame over 8 KiB", {0x01, 0x20, 0, 0, 149, 0}},
        {"a hello of 10 bytes", {10, 0, 0, 0, 134, 0, 64, 0, 0, 0, 0, 0, 0, 0}},
        {"a join without its room id", {2, 0, 0, 0, 138, 0}},
        {"a packet without an id", {1, 0, 0, 0, 7}},
    };
    RawClient good;
    ASSERT_TRUE(good.Open(server.GetPort()));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<StreamSocket> bad(CreateStreamSocket());
        ASSERT_TRUE(bad->Connect("127.0.0.1", server.GetPort(), 2000));
        ASSERT_TRUE(bad->Send(row.bytes.data(), static_cast<int>(row.bytes.size())));
        uint8_t sink[64];
        EXPECT_TRUE(Until([&] { return bad->Receive(sink, sizeof(sink)) < 0; }, 5.0));
        good.got.clear();
        good.Send(Packet(RS_REFRESH_ROOMS));
        EXPECT_TRUE(good.WaitFor(RS_ROOM_LIST, 3));
    }
    EXPECT_TRUE(Until([&] { return server.ClientCount() == 1; }, 5.0));
}

TEST_F(RoomServerTest, ItListensOnTheLoopbackAddressOnly)
{
    Start(0);
    EXPECT_EQ(server.GetAddress(), 0x7F000001u);
    // The kernel's table of listening TCP sockets: this port is bound to 127.0.0.1 (0100007F), nothing else.
    std::ifstream table("/proc/net/tcp");
    ASSERT_TRUE(table.good());
    char wanted[16];
    snprintf(wanted, sizeof(wanted), ":%04X", server.GetPort());
    std::string line;
    int found = 0;
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
        {
            ++found;
            EXPECT_EQ(local.substr(0, 8), "0100007F") << line;
        }
    }
    EXPECT_EQ(found, 1);
    // The command line takes no address to bind to.
    RoomServerOptions options;
    std::string error;
    const char* args[] = {"korvane-roomserver", "--bind", "0.0.0.0"};
    EXPECT_FALSE(ParseRoomServerArguments(3, const_cast<char**>(args), options, error));
}

TEST(RoomServerArguments, TheCommandLineIsReadOrRefusedWithAMessage)
{
    struct Row
    {
        std::vector<const char*> args;
        bool ok;
    };
    const Row rows[] = {
        {{"--port", "0", "--rooms", "5", "--start-at", "3", "--match-host", "127.0.0.1:2031"}, true},
        {{"--port", "70000"}, false},
        {{"--match-host", "localhost"}, false},
        {{"--match-host", "1.2.3.4:0"}, false},
        {{"--rooms"}, false},
        {{"--start-at", "x"}, false},
    };
    for (const Row& row : rows)
    {
        std::vector<char*> argv = {const_cast<char*>("korvane-roomserver")};
        for (const char* arg : row.args)
            argv.push_back(const_cast<char*>(arg));
        RoomServerOptions options;
        std::string error;
        EXPECT_EQ(ParseRoomServerArguments(static_cast<int>(argv.size()), argv.data(), options, error), row.ok)
            << row.args[0];
        EXPECT_EQ(error.empty(), row.ok);
        if (row.ok)
        {
            EXPECT_EQ(options.rooms, 5);
            EXPECT_EQ(options.startAt, 3);
            EXPECT_EQ(options.matchPort, 2031);
        }
    }
}

// The request reader takes any bytes: random streams (with ids of real requests mixed in) are read without a
// crash and leave the server answering.
TEST_F(RoomServerTest, RandomRequestStreamsAreReadSafely)
{
    Start(2);
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> bytes;
        const int frames = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < frames; ++f)
        {
            const uint32_t length = random() % 3 == 0 ? random() % 9000 : random() % 140;
            const size_t have = std::min<uint32_t>(length, 200);
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
            const size_t body = bytes.size();
            for (size_t i = 0; i < have; ++i)
                bytes.push_back(static_cast<uint8_t>(random()));
            static const uint16_t ids[] = {134, 138, 139, 140, 149, 150, 167, 179, 180, 181, 197};
            if (have >= 2)
            {
                const uint16_t id = ids[random() % (sizeof(ids) / sizeof(ids[0]))];
                bytes[body] = static_cast<uint8_t>(id);
                bytes[body + 1] = static_cast<uint8_t>(id >> 8);
            }
        }
        server.FeedRequests(bytes.data(), static_cast<int>(bytes.size()));
    }
    RawClient client;
    ASSERT_TRUE(client.Open(server.GetPort()));
    client.Hello("After");
    EXPECT_TRUE(client.WaitFor(RS_ROOM_LIST, 1));
}

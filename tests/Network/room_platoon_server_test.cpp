// Our room server's platoon lobby, spoken to through raw packet streams on 127.0.0.1: players with a brigade meet
// there and are told of each other, chat reaches the lobby, a whisper's two ends or a platoon, invitations form
// and end platoons, ready marks are echoed, a search queues a platoon and starts it at the start count, and
// challenges travel between platoon leaders up to both platoons' start.
#include "Network/RoomTestSupport.h"
#include "SDK/Network/PacketStream.h"
#include "SDK/Network/RoomServerConnection.h"
#include "tools/roomserver/RoomServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

using namespace room_test;
using namespace room_test::lobby;

namespace
{
class RoomPlatoonServerTest : public ::testing::Test
{
protected:
    void Start(int startAt)
    {
        RoomServerOptions options;
        options.port = 0;
        options.startAt = startAt;
        options.rooms = 1;
        options.matchPort = 4321;
        server.SetLogSink([](const std::string&) {});
        ASSERT_TRUE(server.Start(options));
        server.RunInThread();
    }
    RoomServer server;
};
} // namespace

TEST_F(RoomPlatoonServerTest, LobbyMembersAreToldOfEachOtherAndOfOneLeaving)
{
    Start(0);
    LobbyClient a, b, outsider;
    ASSERT_TRUE(a.Open(server.GetPort(), "Alpha", 11));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 1; }, 5.0));
    ASSERT_TRUE(b.Open(server.GetPort(), "Bravo", -12)); // a negative id fills the sign word
    // A hello without a brigade stays out of the lobby.
    ASSERT_TRUE(outsider.Open(server.GetPort(), "Loner", 13, 0));
    ASSERT_TRUE(a.WaitFor(RS_SQUAD_MEMBER_JOINED, 1));
    ASSERT_TRUE(b.WaitFor(RS_SQUAD_MEMBER_JOINED, 1));
    const std::vector<uint8_t>& aboutB = *a.Last(RS_SQUAD_MEMBER_JOINED);
    ASSERT_GE(aboutB.size(), 85u);
    EXPECT_EQ(Get64(aboutB.data() + 4), -12);
    EXPECT_EQ(Get64(aboutB.data() + 12), -12) << "alone, he is his own leader";
    EXPECT_STREQ(reinterpret_cast<const char*>(aboutB.data() + 52), "Bravo");
    EXPECT_EQ(Get64(b.Last(RS_SQUAD_MEMBER_JOINED)->data() + 4), 11);
    EXPECT_EQ(server.LobbyMemberCount(), 2);
    outsider.Drain();
    EXPECT_EQ(outsider.Count(RS_SQUAD_MEMBER_JOINED), 0);
    b.Send(Request(RS_DISCONNECT));
    ASSERT_TRUE(a.WaitFor(RS_SQUAD_MEMBER_CHANGED, 1));
    EXPECT_EQ(Get64(a.Last(RS_SQUAD_MEMBER_CHANGED)->data() + 4), -12);
    EXPECT_EQ(server.LobbyMemberCount(), 1);
}

TEST_F(RoomPlatoonServerTest, ChatGoesToTheLobbyAWhispersTwoEndsOrThePlatoon)
{
    Start(0);
    LobbyClient a, b, c;
    ASSERT_TRUE(a.Open(server.GetPort(), "A", 1));
    ASSERT_TRUE(b.Open(server.GetPort(), "B", 2));
    ASSERT_TRUE(c.Open(server.GetPort(), "C", 3));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 3; }, 5.0));
    // b and a form a platoon led by a.
    a.Send(AboutUser(RS_PLATOON_INVITATION, 2));
    ASSERT_TRUE(b.WaitFor(RS_PLATOON_INVITATION, 1));
    b.Send(AboutUser(RS_PLATOON_ACCEPT, 1));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(2) == 1; }, 5.0));
    struct Case
    {
        const char* text;
        LobbyClient* from;
        int64_t recipient;
        uint8_t flag;
        bool a, b, c; // who gets the line
    } cases[] = {
        {"all", &c, 0, 0, true, true, true},
        {"whisper", &a, 3, 0, true, false, true},
        {"platoon", &b, 1, 1, true, true, false},
    };
    int expected[3] = {};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text);
        k.from->Send(Chat(k.text, k.recipient, k.flag));
        expected[0] += k.a;
        expected[1] += k.b;
        expected[2] += k.c;
        LobbyClient* all[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i)
        {
            if ((i == 0 && k.a) || (i == 1 && k.b) || (i == 2 && k.c))
            {
                ASSERT_TRUE(all[i]->WaitFor(RS_CHAT, expected[i])) << "client " << i;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 3; ++i)
        {
            all[i]->Drain();
            EXPECT_EQ(all[i]->Count(RS_CHAT), expected[i]) << "client " << i;
        }
    }
    const std::vector<uint8_t>& line = *c.Last(RS_CHAT);
    EXPECT_EQ(Get16(line.data() + 2), 7);
    EXPECT_EQ(Get64(line.data() + 4), 1) << "the sender";
    EXPECT_EQ(Get64(line.data() + 12), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.data() + 21), 7), "whisper");
    // A line whose stated length runs past the packet is dropped.
    c.Send(Chat("short", 0, 0, 40));
    c.Send(Chat("after", 0, 0));
    ASSERT_TRUE(a.WaitFor(RS_CHAT, expected[0] + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.Last(RS_CHAT)->data() + 21), 5), "after");
}

TEST_F(RoomPlatoonServerTest, InvitationsFormPlatoonsAndLeavingOrKickingEndsThem)
{
    Start(0);
    LobbyClient lead, one, two;
    ASSERT_TRUE(lead.Open(server.GetPort(), "Lead", 100));
    ASSERT_TRUE(one.Open(server.GetPort(), "One", 101));
    ASSERT_TRUE(two.Open(server.GetPort(), "Two", 102));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 3; }, 5.0));
    // An acceptance without an invitation changes nothing.
    one.Send(AboutUser(RS_PLATOON_ACCEPT, 100));
    ASSERT_TRUE(Until([&] { return !server.LastRequest(RS_PLATOON_ACCEPT).empty(); }, 5.0));
    lead.Send(AboutUser(RS_PLATOON_INVITATION, 101));
    lead.Send(AboutUser(RS_PLATOON_INVITATION, 102));
    ASSERT_TRUE(one.WaitFor(RS_PLATOON_INVITATION, 1));
    EXPECT_EQ(Get64(one.Last(RS_PLATOON_INVITATION)->data() + 4), 100) << "the inviter";
    ASSERT_TRUE(two.WaitFor(RS_PLATOON_INVITATION, 1));
    EXPECT_EQ(server.LeaderOf(101), 101);
    one.Send(AboutUser(RS_PLATOON_ACCEPT, 100));
    ASSERT_TRUE(two.WaitFor(RS_SQUAD_MEMBER_LEFT, 1)) << "everyone hears of the change";
    EXPECT_EQ(Get64(two.Last(RS_SQUAD_MEMBER_LEFT)->data() + 4), 101);
    EXPECT_EQ(Get64(two.Last(RS_SQUAD_MEMBER_LEFT)->data() + 12), 100);
    // A decline goes back to the inviter with the invitee's id.
    two.Send(AboutUser(RS_PLATOON_INVITATION_REJECTED, 100));
    ASSERT_TRUE(lead.WaitFor(RS_PLATOON_INVITATION_REJECTED, 1));
    EXPECT_EQ(Get64(lead.Last(RS_PLATOON_INVITATION_REJECTED)->data() + 4), 102);
    // Ready marks are echoed to everyone.
    one.Send(Request(RS_REQUEST_ACCEPTED));
    ASSERT_TRUE(two.WaitFor(RS_REQUEST_ACCEPTED, 1));
    EXPECT_EQ(Get64(two.Last(RS_REQUEST_ACCEPTED)->data() + 4), 101);
    one.Send(Request(RS_REQUEST_REFUSED));
    ASSERT_TRUE(lead.WaitFor(RS_REQUEST_REFUSED, 1));
    // The leader kicks: the member is alone again and both hear the platoon ended.
    lead.Send(AboutUser(RS_PLATOON_KICK, 101));
    ASSERT_TRUE(one.WaitFor(RS_EVENT_184, 1));
    ASSERT_TRUE(lead.WaitFor(RS_EVENT_184, 1));
    EXPECT_EQ(server.LeaderOf(101), 101);
    // Re-invited, the member leaves by himself.
    lead.Send(AboutUser(RS_PLATOON_INVITATION, 101));
    ASSERT_TRUE(one.WaitFor(RS_PLATOON_INVITATION, 2));
    one.Send(AboutUser(RS_PLATOON_ACCEPT, 100));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(101) == 100; }, 5.0));
    one.Send(Request(RS_PLATOON_LEAVE));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(101) == 101; }, 5.0));
    // A leader who goes ends his platoon for its members.
    lead.Send(AboutUser(RS_PLATOON_INVITATION, 101));
    ASSERT_TRUE(one.WaitFor(RS_PLATOON_INVITATION, 3));
    one.Send(AboutUser(RS_PLATOON_ACCEPT, 100));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(101) == 100; }, 5.0));
    const int endsBefore = (one.Drain(), one.Count(RS_EVENT_184));
    lead.Send(Request(RS_DISCONNECT));
    ASSERT_TRUE(one.WaitFor(RS_EVENT_184, endsBefore + 1));
    EXPECT_EQ(server.LeaderOf(101), 101);
}

TEST_F(RoomPlatoonServerTest, ASearchQueuesThePlatoonAndStartsItAtTheStartCount)
{
    Start(3);
    LobbyClient lead, member, lone;
    ASSERT_TRUE(lead.Open(server.GetPort(), "Lead", 200));
    ASSERT_TRUE(member.Open(server.GetPort(), "Member", 201));
    ASSERT_TRUE(lone.Open(server.GetPort(), "Lone", 202));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 3; }, 5.0));
    lead.Send(AboutUser(RS_PLATOON_INVITATION, 201));
    ASSERT_TRUE(member.WaitFor(RS_PLATOON_INVITATION, 1));
    member.Send(AboutUser(RS_PLATOON_ACCEPT, 200));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(201) == 200; }, 5.0));
    // A member cannot search for his platoon.
    member.Send(Request(RS_SEARCH));
    lead.Send(Request(RS_SEARCH));
    ASSERT_TRUE(member.WaitFor(RS_QUEUE_STARTED, 1)) << "the whole platoon is queued";
    ASSERT_TRUE(lead.WaitFor(RS_QUEUE_STARTED, 1));
    EXPECT_EQ(server.QueuedPlayers(), 2);
    // A member's cancel takes the platoon out again.
    member.Send(Request(RS_SEARCH_CANCEL));
    ASSERT_TRUE(lead.WaitFor(RS_QUEUE_CANCELED, 1));
    EXPECT_EQ(server.QueuedPlayers(), 0);
    lead.Send(Request(RS_SEARCH_B));
    ASSERT_TRUE(Until([&] { return server.QueuedPlayers() == 2; }, 5.0));
    lone.Send(Request(RS_SEARCH));
    for (LobbyClient* client : {&lead, &member, &lone})
    {
        ASSERT_TRUE(client->WaitFor(RS_START, 1));
        EXPECT_EQ(Get16(client->Last(RS_START)->data() + 2), 4321);
    }
    EXPECT_EQ(server.Tokens().size(), 3u);
    EXPECT_EQ(server.QueuedPlayers(), 0);
}

TEST_F(RoomPlatoonServerTest, ChallengesTravelBetweenLeadersUpToBothPlatoonsStart)
{
    Start(0);
    LobbyClient red, blue, blueMember;
    ASSERT_TRUE(red.Open(server.GetPort(), "Red", 300));
    ASSERT_TRUE(blue.Open(server.GetPort(), "BlueLeaderWithAVeryLongName", 400));
    ASSERT_TRUE(blueMember.Open(server.GetPort(), "BlueMember", 401));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 3; }, 5.0));
    blue.Send(AboutUser(RS_PLATOON_INVITATION, 401));
    ASSERT_TRUE(blueMember.WaitFor(RS_PLATOON_INVITATION, 1));
    blueMember.Send(AboutUser(RS_PLATOON_ACCEPT, 400));
    ASSERT_TRUE(Until([&] { return server.LeaderOf(401) == 400; }, 5.0));
    // The list names the other platoons with their size; the own one is left out.
    red.Send(Request(RS_CHALLENGE_LIST, 10));
    ASSERT_TRUE(red.WaitFor(RS_CHALLENGE_STATUS, 1));
    const std::vector<uint8_t>& list = *red.Last(RS_CHALLENGE_STATUS);
    ASSERT_EQ(Get16(list.data() + 2), 1);
    ASSERT_EQ(list.size(), 4u + 41u);
    EXPECT_EQ(list[4], 2);
    EXPECT_EQ(Get64(list.data() + 5), 400);
    EXPECT_EQ(list[13 + 22], 0) << "the name is terminated within its 23 bytes";
    // The challenge reaches the target's leader with the challenger's id and name; the options are carried.
    red.Send(ChallengeRecord(RS_CHALLENGE_INVITATION, 400, 6));
    ASSERT_TRUE(blue.WaitFor(RS_CHALLENGE_INVITATION, 1));
    const std::vector<uint8_t>& challenge = *blue.Last(RS_CHALLENGE_INVITATION);
    ASSERT_EQ(challenge.size(), 46u);
    EXPECT_EQ(challenge[3], 1);
    EXPECT_EQ(challenge[5], 6);
    EXPECT_EQ(Get64(challenge.data() + 6), 300);
    EXPECT_STREQ(reinterpret_cast<const char*>(challenge.data() + 14), "Red");
    // A decline goes back with the answering leader at offset 2.
    blue.Send(ChallengeRecord(RS_CHALLENGE_ANSWER_B, 300, 0));
    ASSERT_TRUE(red.WaitFor(RS_CHALLENGE_ANSWER_B, 1));
    EXPECT_EQ(Get64(red.Last(RS_CHALLENGE_ANSWER_B)->data() + 2), 400);
    // A start without an accepted challenge does nothing; after the acceptance both platoons start.
    red.Send(ChallengeRecord(RS_CHALLENGE_INVITATION, 400, 0));
    ASSERT_TRUE(blue.WaitFor(RS_CHALLENGE_INVITATION, 2));
    red.Send(ChallengeRecord(RS_CHALLENGE_START, 400, 0));
    blue.Send(ChallengeRecord(RS_CHALLENGE_ANSWER_A, 300, 0));
    ASSERT_TRUE(red.WaitFor(RS_CHALLENGE_ANSWER_A, 1));
    EXPECT_EQ(server.Tokens().size(), 0u);
    red.Send(ChallengeRecord(RS_CHALLENGE_START, 400, 0));
    for (LobbyClient* client : {&red, &blue, &blueMember})
    {
        ASSERT_TRUE(client->WaitFor(RS_START, 1));
        EXPECT_EQ(client->Count(RS_QUEUE_STARTED), 1);
        ASSERT_EQ(client->Count(RS_CHALLENGE_ENDED_B), 1);
    }
    EXPECT_EQ(Get64(red.Last(RS_CHALLENGE_ENDED_B)->data() + 2), 400);
    EXPECT_EQ(Get64(blueMember.Last(RS_CHALLENGE_ENDED_B)->data() + 2), 300);
    // A cancel reaches the other leader.
    red.Send(ChallengeRecord(RS_CHALLENGE_INVITATION, 400, 0));
    ASSERT_TRUE(blue.WaitFor(RS_CHALLENGE_INVITATION, 3));
    red.Send(Request(RS_CHALLENGE_ENDED_A, 10));
    ASSERT_TRUE(blue.WaitFor(RS_CHALLENGE_ENDED_A, 1));
    EXPECT_EQ(Get64(blue.Last(RS_CHALLENGE_ENDED_A)->data() + 2), 300);
}

// Streams that start as a lobby member and then send the lobby's requests at every length (a 202 of its 10 bytes
// once read a challenge record's 46): each is read within its bytes, and the server still answers afterwards.
TEST_F(RoomPlatoonServerTest, RandomLobbyRequestStreamsAreReadSafely)
{
    Start(2);
    LobbyClient peer;
    ASSERT_TRUE(peer.Open(server.GetPort(), "Peer", 5));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 1; }, 5.0));
    std::mt19937 random(4321);
    static const uint16_t ids[] = {151, 179, 180, 181, 182, 183, 185, 186, 187, 188, 197, 199, 200, 201, 202, 203, 205};
    static const uint32_t lengths[] = {2, 10, 12, 13, 20, 46, 60};
    for (int round = 0; round < 200; ++round)
    {
        std::vector<uint8_t> hello(RS_HELLO_BYTES, 0);
        hello[0] = static_cast<uint8_t>(RS_HELLO);
        hello[4] = 1;
        hello[72] = static_cast<uint8_t>(round + 10);
        hello[80] = 77;
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(RS_HELLO_BYTES), 0, 0, 0};
        bytes.insert(bytes.end(), hello.begin(), hello.end());
        const int frames = 1 + static_cast<int>(random() % 12);
        for (int f = 0; f < frames; ++f)
        {
            const uint32_t length = lengths[random() % (sizeof(lengths) / sizeof(lengths[0]))];
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
            const size_t body = bytes.size();
            for (uint32_t i = 0; i < length; ++i)
                bytes.push_back(static_cast<uint8_t>(random() % 3 == 0 ? 5 : random()));
            const uint16_t id = ids[random() % (sizeof(ids) / sizeof(ids[0]))];
            bytes[body] = static_cast<uint8_t>(id);
            bytes[body + 1] = static_cast<uint8_t>(id >> 8);
        }
        server.FeedRequests(bytes.data(), static_cast<int>(bytes.size()));
    }
    EXPECT_EQ(server.LobbyMemberCount(), 1) << "every fed member left the lobby with its stream";
    peer.Send(Request(RS_CHALLENGE_LIST, 10));
    EXPECT_TRUE(peer.WaitFor(RS_CHALLENGE_STATUS, 1));
}

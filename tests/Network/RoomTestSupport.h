/*
 * Gives room tests the means to wait for network events, to record what a connection reports, and
 * to play a lobby member by hand. The listener keeps a counter per event and copies of some
 * arguments, which a test reads after the event. The packet builders write ids and numbers low
 * byte first and leave unset bytes zero, and the Get functions read the same layout back. The
 * lobby client sends such packets over its own stream and stores each one received, so its counts
 * and lookups cover the whole connection. Nothing here runs in the background: packets are
 * collected when a test drains or waits.
 */
#pragma once
// Shared pieces of the room tests: a listener that counts every event, closed loopback ports, bounded waits.
#include "SDK/Network/IRoomServerListener.h"
#include "SDK/Network/PacketStream.h"
#include "SDK/Network/RoomServerConnection.h"
#include "SDK/Network/StreamSocket.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace room_test
{
// Polls about every 2 ms. The condition is checked once more after the deadline, so one that came
// true during the last sleep still counts, and with zero seconds it is still evaluated once. It
// may have side effects: WaitFor drains its stream inside it.
inline bool Until(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A loopback port nobody listens on: one the system handed out and that was closed again.
inline int ClosedPort()
{
    // Returns 0 when no port could be opened, so a caller should check for it. The number is read
    // while the listener is still open.
    std::unique_ptr<StreamListener> listener(CreateStreamListener());
    if (!listener->Listen(0))
        return 0;
    const int port = listener->GetPort();
    listener->Close();
    return port;
}

// Each override adds to the counter of its own number, 0 to 27. Arguments that are kept hold the
// latest event's values, except the two lists, which grow with each event.
struct CountingListener : IRoomServerListener
{
    int slots[28] = {};
    std::vector<std::vector<uint8_t>> rooms;
    std::string chat;
    std::string serverText;
    uint16_t failCode = 0;
    uint32_t startAddress = 0, startToken = 0;
    uint16_t startPort = 0;
    std::vector<int> lobbyEvents;

    // The slot is not range-checked; a new event needs a larger array as well as a new number.
    void Keep(int slot) { ++slots[slot]; }
    void OnConnectFailed() override { Keep(0); }
    void OnStartGame(uint32_t address, uint16_t port, uint32_t token) override
    {
        Keep(1);
        startAddress = address;
        startPort = port;
        startToken = token;
    }
    void OnStartFailed() override { Keep(2); }
    void OnRoomList(const uint8_t* record, int length) override
    {
        Keep(3);
        // The bytes are copied, so the record can be inspected after the callback has returned.
        rooms.emplace_back(record, record + length);
    }
    void OnUserJoinedRoom(const char*, uint16_t) override { Keep(4); }
    void OnUserLeftRoom(const char*, uint16_t) override { Keep(5); }
    void OnUsersListBegin() override { Keep(6); }
    void OnServerBusy(const char* text) override
    {
        Keep(7);
        serverText = text;
    }
    void OnUsersList(const uint8_t*, int) override { Keep(8); }
    void OnServerFailure() override { Keep(9); }
    void RoomEvent10() override { Keep(10); }
    void RoomEvent11(const uint8_t*, int) override { Keep(11); }
    void OnRoomFailed(uint16_t code) override
    {
        Keep(12);
        failCode = code;
    }
    void OnSquadMemberJoined(const uint8_t*, int) override { Keep(13); }
    void OnSquadMemberChanged(const uint8_t*, int) override { Keep(14); }
    void OnRequestAnswer(const uint8_t*, int, int) override { Keep(15); }
    void OnSquadMemberLeft(const uint8_t*, int) override { Keep(16); }
    void RoomEvent17() override { Keep(17); }
    void OnChatMessage(const uint8_t*, int, const char* text) override
    {
        Keep(18);
        chat = text;
    }
    void OnPlatoonInvitation(const uint8_t*, int) override { Keep(19); }
    void OnPlatoonInvitationRejected(const uint8_t*, int) override { Keep(20); }
    void RoomEvent21(uint8_t) override { Keep(21); }
    void RoomEvent22(const uint8_t*, int) override { Keep(22); }
    void OnLobbyEvent(int id, int) override
    {
        Keep(23);
        lobbyEvents.push_back(id);
    }
    void OnChallengeInvitation(const uint8_t*, int) override { Keep(24); }
    void OnChallengeStatus(const uint8_t*, int) override { Keep(25); }
    void OnChallengeAnswer(const uint8_t*, int) override { Keep(26); }
    void OnChallengeEnded(const uint8_t*, int) override { Keep(27); }
};
// Little-endian fields of the room server's packets, and a packet of a message id and its bytes.
inline uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t Get32(const uint8_t* at)
{
    // The bytes are widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
inline std::vector<uint8_t> Packet(uint16_t id, std::vector<uint8_t> rest = {})
{
    std::vector<uint8_t> packet = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    packet.insert(packet.end(), rest.begin(), rest.end());
    return packet;
}

// --- the platoon lobby's side: raw requests and a lobby member speaking through a packet stream ---------------
namespace lobby
{
// Starts at the highest byte and shifts it up, so at[0] ends as the lowest. The work is done
// unsigned and cast at the end, which brings negative ids back intact.
inline int64_t Get64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return static_cast<int64_t>(value);
}
inline void Put64(uint8_t* at, int64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// The size covers the whole packet including the two id bytes, so it must be at least 2.
inline std::vector<uint8_t> Request(uint16_t id, size_t bytes = 2)
{
    std::vector<uint8_t> packet(bytes, 0);
    packet[0] = static_cast<uint8_t>(id);
    packet[1] = static_cast<uint8_t>(id >> 8);
    return packet;
}
// Layout: the id in bytes 0 and 1, two zero bytes, then the user id in bytes 4 to 11.
inline std::vector<uint8_t> AboutUser(uint16_t id, int64_t user)
{
    std::vector<uint8_t> packet = Request(id, 12);
    Put64(packet.data() + 4, user);
    return packet;
}
inline std::vector<uint8_t> ChallengeRecord(uint16_t id, int64_t leader, uint8_t mode)
{
    std::vector<uint8_t> packet = Request(id, 46);
    packet[3] = 1;
    packet[5] = mode;
    Put64(packet.data() + 6, leader);
    return packet;
}
// The text starts at byte 13 without a terminating zero, and byte 2 states its length. A nonzero
// statedExtra makes the two disagree: "hi" with 5 gives a 15-byte packet that claims 7 characters.
inline std::vector<uint8_t> Chat(const char* text, int64_t recipient, uint8_t flag, int statedExtra = 0)
{
    const size_t n = std::strlen(text);
    std::vector<uint8_t> packet = Request(RS_CHAT, 13 + n);
    packet[2] = static_cast<uint8_t>(n + statedExtra);
    Put64(packet.data() + 4, recipient);
    packet[12] = flag;
    std::memcpy(packet.data() + 13, text, n);
    return packet;
}

struct LobbyClient
{
    PacketStream stream;
    int64_t id = 0;
    std::vector<std::vector<uint8_t>> got;

    // True means that the connection stood and the hello was sent; no answer is awaited. Tests
    // wait for one with WaitFor.
    bool Open(int port, const char* name, int64_t userId, int64_t brigade = 77)
    {
        id = userId;
        if (!stream.Connect("127.0.0.1", port, 2000))
            return false;
        std::vector<uint8_t> hello(RS_HELLO_BYTES, 0);
        hello[0] = static_cast<uint8_t>(RS_HELLO);
        hello[4] = 1; // the lobby flag
        // A name longer than 31 characters is cut, which keeps the terminating zero inside its
        // 32-byte field.
        std::snprintf(reinterpret_cast<char*>(hello.data() + 8), 32, "%s", name);
        const uint64_t bits = static_cast<uint64_t>(userId);
        for (int i = 0; i < 4; ++i)
        {
            // The user id goes out as two 32-bit halves, low half first: 0x500000007 puts 7 at
            // byte 72 and 5 at byte 76.
            hello[72 + i] = static_cast<uint8_t>(bits >> (8 * i));
            hello[76 + i] = static_cast<uint8_t>(bits >> (32 + 8 * i));
        }
        Put64(hello.data() + 80, brigade);
        return stream.Send(hello.data(), static_cast<int>(hello.size()));
    }
    void Send(const std::vector<uint8_t>& packet) { stream.Send(packet.data(), static_cast<int>(packet.size())); }
    // Stops at the first result that is not a packet and does not tell an idle stream from an
    // ended one.
    void Drain()
    {
        std::vector<uint8_t> packet;
        while (stream.Receive(packet) == PacketStream::RECEIVE_PACKET)
            got.push_back(packet);
    }
    int Count(uint16_t id) const
    {
        int n = 0;
        for (const auto& packet : got)
            n += packet.size() >= 2 && Get16(packet.data()) == id;
        return n;
    }
    // The pointer leads into the list of received packets. A later Drain or WaitFor can move that
    // list, so use the result before either; it is null when no such packet came.
    const std::vector<uint8_t>* Last(uint16_t id) const
    {
        const std::vector<uint8_t>* found = nullptr;
        for (const auto& packet : got)
            if (packet.size() >= 2 && Get16(packet.data()) == id)
                found = &packet;
        return found;
    }
    // The count is the total since the connection opened, as received packets are not removed. To
    // wait for one more, pass Count(id) + 1.
    bool WaitFor(uint16_t id, int count, double seconds = 5.0)
    {
        return Until([&] { Drain(); return Count(id) >= count; }, seconds);
    }
};

} // namespace lobby
} // namespace room_test

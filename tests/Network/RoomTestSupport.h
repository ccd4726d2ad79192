#pragma once
// Shared pieces of the room tests: a listener that counts every event, closed loopback ports, bounded waits.
#include "SDK/Network/IRoomServerListener.h"
#include "SDK/Network/StreamSocket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace room_test
{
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
    std::unique_ptr<StreamListener> listener(CreateStreamListener());
    if (!listener->Listen(0))
        return 0;
    const int port = listener->GetPort();
    listener->Close();
    return port;
}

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
} // namespace room_test

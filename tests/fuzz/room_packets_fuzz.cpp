// The room-server connection's packet dispatch: the input is cut into packets (a length byte, then that many
// bytes; ids 136 to 204 are forced on every other packet so each listener slot is reached), each handed to the
// connection as the receive step would. The listener reads every packet it gets the way the lobbies do, within
// the length it is given. Whatever arrives, nothing reads outside a packet and nothing throws.
#include "SDK/Network/IRoomServerListener.h"
#include "SDK/Network/RoomServerConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct ReadingListener : IRoomServerListener
{
    uint32_t sum = 0;
    void Touch(const uint8_t* packet, int length)
    {
        for (int i = 0; i < length; ++i)
            sum += packet[i];
    }
    void Text(const char* text) { sum += static_cast<uint32_t>(strlen(text)); }
    void OnConnectFailed() override {}
    void OnStartGame(uint32_t a, uint16_t p, uint32_t t) override { sum += a + p + t; }
    void OnStartFailed() override {}
    void OnRoomList(const uint8_t* p, int n) override { Touch(p, n); }
    void OnUserJoinedRoom(const char* t, uint16_t) override { Text(t); }
    void OnUserLeftRoom(const char* t, uint16_t) override { Text(t); }
    void OnUsersListBegin() override {}
    void OnServerBusy(const char* t) override { Text(t); }
    void OnUsersList(const uint8_t* p, int n) override { Touch(p, n); }
    void OnServerFailure() override {}
    void RoomEvent10() override {}
    void RoomEvent11(const uint8_t* p, int n) override { Touch(p, n); }
    void OnRoomFailed(uint16_t c) override { sum += c; }
    void OnSquadMemberJoined(const uint8_t* p, int n) override { Touch(p, n); }
    void OnSquadMemberChanged(const uint8_t* p, int n) override { Touch(p, n); }
    void OnRequestAnswer(const uint8_t* p, int n, int) override { Touch(p, n); }
    void OnSquadMemberLeft(const uint8_t* p, int n) override { Touch(p, n); }
    void RoomEvent17() override {}
    void OnChatMessage(const uint8_t* p, int n, const char* t) override
    {
        Touch(p, n);
        Text(t);
    }
    void OnPlatoonInvitation(const uint8_t* p, int n) override { Touch(p, n); }
    void OnPlatoonInvitationRejected(const uint8_t* p, int n) override { Touch(p, n); }
    void RoomEvent21(uint8_t) override {}
    void RoomEvent22(const uint8_t* p, int n) override { Touch(p, n); }
    void OnLobbyEvent(int id, int) override { sum += static_cast<uint32_t>(id); }
    void OnChallengeInvitation(const uint8_t* p, int n) override { Touch(p, n); }
    void OnChallengeStatus(const uint8_t* p, int n) override { Touch(p, n); }
    void OnChallengeAnswer(const uint8_t* p, int n) override { Touch(p, n); }
    void OnChallengeEnded(const uint8_t* p, int n) override { Touch(p, n); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RoomServerConnection connection;
    ReadingListener listener;
    connection.SetListener(&listener);
    size_t at = 0;
    int index = 0;
    while (at < size)
    {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        // An exact-size heap copy: a read past the packet is caught by the sanitizer.
        std::vector<uint8_t> packet(data + at, data + at + take);
        at += take;
        if (index++ % 2 == 0 && packet.size() >= 2)
        {
            const uint16_t id = static_cast<uint16_t>(136 + packet[0] % 69);
            packet[0] = static_cast<uint8_t>(id);
            packet[1] = static_cast<uint8_t>(id >> 8);
        }
        // Busy and redirect would open connections: their handling is covered by the loopback tests.
        const int id = packet.size() >= 2 ? packet[0] | packet[1] << 8 : -1;
        if (id == RS_SERVER_BUSY || id == RS_REDIRECT)
            continue;
        connection.SetRequestState(index % 8);
        connection.Dispatch(packet.data(), static_cast<int>(packet.size()));
    }
    return 0;
}

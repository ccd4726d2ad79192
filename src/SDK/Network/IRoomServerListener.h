#pragma once
// What the room-server connection reports, one operation per event of the room server, in slot order. Where an
// operation gets the packet, it is the received packet from its first byte (the id) with its length, valid only
// during the call. Texts are zero-terminated copies cut to the packet.
#include <cstdint>

class IRoomServerListener
{
public:
    virtual ~IRoomServerListener() = default;
    virtual void OnConnectFailed() = 0;                                              // 0
    virtual void OnStartGame(uint32_t address, uint16_t port, uint32_t startToken) = 0; // 1 (address 0: the server's)
    virtual void OnStartFailed() = 0;                                                // 2
    virtual void OnRoomList(const uint8_t* record, int length) = 0;                  // 3
    virtual void OnUserJoinedRoom(const char* name, uint16_t value) = 0;             // 4
    virtual void OnUserLeftRoom(const char* name, uint16_t value) = 0;               // 5
    virtual void OnUsersListBegin() = 0;                                             // 6
    virtual void OnServerBusy(const char* text) = 0;                                 // 7
    virtual void OnUsersList(const uint8_t* packet, int length) = 0;                 // 8
    virtual void OnServerFailure() = 0;                                              // 9
    virtual void RoomEvent10() = 0;                                                  // 10: the connection stands
    virtual void RoomEvent11(const uint8_t* packet, int length) = 0;                 // 11
    virtual void OnRoomFailed(uint16_t failCode) = 0;                                // 12
    virtual void OnSquadMemberJoined(const uint8_t* packet, int length) = 0;         // 13
    virtual void OnSquadMemberChanged(const uint8_t* packet, int length) = 0;        // 14
    virtual void OnRequestAnswer(const uint8_t* packet, int length, int answer) = 0; // 15
    virtual void OnSquadMemberLeft(const uint8_t* packet, int length) = 0;           // 16
    virtual void RoomEvent17() = 0;                                                  // 17
    virtual void OnChatMessage(const uint8_t* packet, int length, const char* text) = 0; // 18
    virtual void OnPlatoonInvitation(const uint8_t* packet, int length) = 0;         // 19
    virtual void OnPlatoonInvitationRejected(const uint8_t* packet, int length) = 0; // 20
    virtual void RoomEvent21(uint8_t value) = 0;                                     // 21 (nothing raises it)
    virtual void RoomEvent22(const uint8_t* packet, int length) = 0;                 // 22: the room statistics
    virtual void OnLobbyEvent(int packetId, int value) = 0;                          // 23
    virtual void OnChallengeInvitation(const uint8_t* packet, int length) = 0;       // 24
    virtual void OnChallengeStatus(const uint8_t* packet, int length) = 0;           // 25
    virtual void OnChallengeAnswer(const uint8_t* packet, int length) = 0;           // 26
    virtual void OnChallengeEnded(const uint8_t* packet, int length) = 0;            // 27
};

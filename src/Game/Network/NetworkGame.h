#pragma once
// NetworkGame: what the match host (NetworkGameServer) and guest (NetworkGameClient) share: the process-wide
// transport and local player, the way a message built in the send buffer reaches one participant or all human
// participants, and the transport's stop. Main thread only.
//
// Addressing: a guest talks to its one connection (slot 0); on the host, the participant of cid c (1..7) holds
// slot c - 1. A broadcast walks the NetworkPlayer registry and sends the same bytes to every human participant
// (cid not 255) other than this process's own.
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"

#include <cstdint>

class GameMode;
class GameObject;
class GameTeamScore;
class NetTransmitter;
class NetworkPlayer;
class Weapon;

class NetworkGame
{
public:
    virtual ~NetworkGame() = default;

    // Builds a message of the sender's table in the send buffer; its length, or -1 when it did not fit.
    template <class Message> static int Build(uint8_t id, Message& message)
    {
        return WriteGameNetMessage(GetNetSendBuffer(), NET_SEND_BUFFER_BYTES, id, message);
    }
    // Builds message 3 (the object's network serial, target id and state) in the send buffer; its length, or -1
    // when the object wrote no state or it did not fit. WriteFullState's flag does not decide it: that flag is
    // each writer's own (the tank marks its full updates with it).
    static int BuildObjectState(GameObject* object);
    // The bytes to put on the wire for a message of length bytes in the send buffer: framed when its row is
    // compressible and the frame is worth it.
    static NetBytes Offer(int length, GameNetSender sender);

    // To one cid (a guest: always the host).
    static void SendToCid(uint8_t cid, const NetBytes& bytes, bool reliable);
    // To every human participant except exceptCid (-1: none), only to ready ones with readyOnly.
    static void Broadcast(const NetBytes& bytes, bool reliable, int exceptCid = -1, bool readyOnly = false);
};

// The process-wide local player: the NetworkPlayer whose object this process drives (null when none).
NetworkPlayer* GetLocalNetworkPlayer();
void SetLocalNetworkPlayer(NetworkPlayer* player);
// Set while this process hosts a networked match.
bool IsNetworkHostProcess();
void SetNetworkHostProcess(bool host);
// The transmitter; null outside networked play.
NetTransmitter* GetMatchTransmitter();
// Makes a new transmitter (the old one stopped and deleted first) and publishes it.
NetTransmitter* CreateMatchTransmitter();
// Stops and deletes the transmitter, clears the host flag, deletes every NetworkPlayer and the host's user
// statistics, forgets the local player.
void StopNetTransport();

// With the run settings' trace on, once a second of fixed steps: where each participant's tank is, one log line
// each ("<side>: cid[C] tank[ID] at X Y Z", " own" for this process's player). Nothing otherwise.
void TraceParticipantPositions(const char* side, float& sinceLast);

// The object of that target id: a network player's object first, then the game mode's object list; null when none.
GameObject* FindNetworkObject(GameMode* mode, int targetId);
// A weapon's place in its object's weapon list; 255 when it is not there.
int WeaponIndexOf(GameObject* object, Weapon* weapon);
// The score of team index team (0..2) of the mode; null when the team or its score does not exist.
GameTeamScore* TeamScoreOf(GameMode* mode, int team);
// The kind of an object's definition as the guests' game mode creates it from; 0 without a definition.
uint32_t DefinitionKindOf(GameObject* object);
// The network serial of an object (by its target id): bumped by the host at every creation and respawn; state of
// an older life is dropped.
uint8_t GetNetworkSerial(int targetId);
void SetNetworkSerial(int targetId, uint8_t serial);

#pragma once
// NetworkGameServer: the host side of a networked match. The host runs the authoritative simulation: guests
// send their own tank's state and actions, the host applies them and tells the other guests, and sends the
// state of everything else. The game mode reaches it as its IGameListener (Update twice per fixed step: 0
// receive, 1 send). Main thread only.
//
// A guest may only speak for its own object: weapon fired (9), chat (85), reposition request (88), card (100),
// ammunition (103) and build (104) naming any other object are dropped and logged once per connection as a
// possible attack.
#include "Game/Network/NetworkGame.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/Network/IGameListener.h"

#include <cstdint>
#include <deque>

class GameMode;

class NetworkGameServer : public NetworkGame, public IGameListener
{
public:
    // Kinds of the connection events the transport's callbacks queue.
    enum ConnectionEventKind : uint8_t
    {
        CONNECTION_CONNECTED = 0,
        CONNECTION_DISCONNECTED = 1,
    };
    // Object states are sent about this often per object with pending state, in seconds.
    static constexpr float STATE_PERIOD = 0.1f;

    // Hosts on the local network: stops any transport, makes this process the host with its own player (cid 0),
    // starts a transmitter listening (port: above 0 that port, 0 a free one, -1 the default) with at most
    // min(maxIncoming, 7) connections, none accepted until AllowIncomingConnections. 0, or -1 when the
    // transport could not start.
    int StartLan(int maxIncoming, int unused, int port = -1);

    // IGameListener (slots 0 to 21).
    void Update(int phase) override;
    void SetLocalPlayerObject(GameObject* object) override;
    void OnObjectDisconnected(GameObject* object) override;
    void OnObjectRespawned(GameObject* object) override;
    void OnObjectStateChanged(GameObject* object, int32_t state, const HitInfo* hit, bool toAll) override;
    void OnAmmoSelected(GameObject* object, Weapon* weapon, int ammo, bool toAll) override;
    void OnStackCardApplied(GameObject* object, int cardIndex, int flag) override;
    void OnNewMissile(GameObject* shooter, Weapon* weapon, const Vector3& position, const Vector3& direction,
                      uint8_t shotsLeft) override;
    void OnDamage(GameObject* object, const DamageRecord& record) override;
    void OnTeamsChanged(int reset, int reliable) override;
    void OnBaseState(int targetId, int value) override;
    void OnMatchState(int state, float value) override;
    void OnObjectRepositioned(GameObject* object, const Vector3& position) override;
    void OnWeaponFired(GameObject* object, int kind, float value, float duration, const Vector3& position) override;
    void OnWeatherChanged(bool active, float duration, float density) override;
    void OnClientObject(GameActor* actor) override;
    void OnObjectTeamInfo(GameActor* actor) override;
    // 22, 23.
    virtual void Reserved22() {}
    virtual void Reserved23() {}
    // 24. A chat line for everyone except the sender's cid (the speaker may be null).
    virtual void ForwardChat(const char16_t* text, GameObject* speaker, int flag, int senderCid);
    // 25. A server text for everyone (cid -1) or one human participant.
    virtual void SendServerMessage(const char16_t* text, int cid);

    // One packet of the guest of that cid, as the receive pass takes it: the compression frame opened, then the
    // message applied (or dropped).
    void HandlePacket(GameMode* mode, uint8_t cid, const uint8_t* data, int length);

    void SendMatchState(int state, float value, NetworkPlayer* player);
    void SendTeamData(int reset, int reliable, NetworkPlayer* player, bool readyOnly);

    GameSetupSettings& GetSetup() { return m_setup; }
    // The share of the state budget carried between steps (tests read it).
    float GetStateAccumulator() const { return m_stateAccumulator; }
    // The hosted match has been opened for guests (NetworkGameHandler::OnHostLoaded).
    void MarkOpened() { m_opened = true; }
    bool IsOpened() const { return m_opened; }
    // Forgets the queued connection events and the per-connection attack notes (the transport stopped).
    void ResetState();

    // The transport's callbacks (they only queue).
    static void OnConnected(void* user, int slot);
    static void OnDisconnected(void* user, int slot, int reason);

private:
    struct ConnectionEvent
    {
        uint8_t kind;
        uint8_t slot;
    };

    void ReceivePass(GameMode* mode);
    void HandleConnectionEvent(GameMode* mode, const ConnectionEvent& event);
    void Dispatch(GameMode* mode, uint8_t cid, const NetBytes& message);
    void HandleJoin(GameMode* mode, uint8_t cid, const NetBytes& message);
    void AcceptPlayer(GameMode* mode, NetworkPlayer* player);
    // The sender's own object named by targetId, or null (dropped, logged once per connection).
    GameObject* SendersOwnObject(NetworkPlayer* sender, int targetId, uint8_t messageId);
    void SendPlayerMessage(uint8_t id, GameActor* record, uint8_t cid, int exceptCid, int toCid);
    void SendObjectState(GameMode* mode);
    void SendPlayerLeft(int targetId, uint8_t flag, int exceptCid);

    GameSetupSettings m_setup;
    uint8_t m_stateIndex = 0;
    float m_stateAccumulator = 0.0f;
    std::deque<ConnectionEvent> m_events;
    bool m_attackLogged[8] = {};
    bool m_opened = false;
};

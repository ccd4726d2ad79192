#pragma once
// NetworkGameClient: the guest side of a networked match. It connects to a host (found on the local network or
// named by the room server), performs the join handshake, builds local copies of the participants from the
// host's messages, applies the host's replicated events through the game mode and sends its own tank's state
// and actions. The game mode reaches it as its IGameListener. Main thread only.
//
// Join states: 0 idle -> 1 connecting -> 2 connected -> 3 join sent (message 6 answered) -> 4 joined (message 2)
// -> 6 ready (message 55 answered with 35). Before acceptance only ids 2 and 6 are read; the rest is lost, not
// deferred. Any state returns to 0 when the transport loses the host.
#include "Game/Network/NetworkGame.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Network/NetAddress.h"

#include <cstdint>
#include <vector>

class GameMode;
class StackCfg;

class NetworkGameClient : public NetworkGame, public IGameListener
{
public:
    enum JoinState
    {
        JOIN_IDLE = 0,
        JOIN_CONNECTING = 1,
        JOIN_CONNECTED = 2,
        JOIN_SENT = 3,
        JOIN_JOINED = 4,
        JOIN_READY = 6,
    };

    // What this guest's join message (0) says about its player; the game layer fills it before connecting. The
    // message's build bytes are taken from stack when it is sent.
    struct JoinData
    {
        NetJoin message;
        std::vector<uint8_t> stack; // the selected build in its binary form
    };

    // Back to idle: joined flag 0, no match seed, receiving off.
    void Reset();
    // Starts a guest transmitter that looks for hosts (pings go out with NetworkGameHandler::RefreshLan).
    void StartLanDiscovery(int discoveryPort = 2031);
    // Joins the found host of that index (ignored past the list).
    void JoinLanHost(int index);
    // Connects to a host by its dotted address and port.
    void ConnectToRoomHost(const char* address, int port);
    bool IsReady() const { return m_joinState == JOIN_READY; }
    // A transport exists and the guest is on its way to a host or with one (join state not idle).
    bool IsActive() const;
    void SendControlOptions(uint32_t options);
    void SendPlayerStack(StackCfg* stack);

    // IGameListener.
    void Update(int phase) override;
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnAmmoSelected(GameObject* object, Weapon* weapon, int ammo, bool toAll) override;
    void OnStackCardApplied(GameObject* object, int cardIndex, int flag) override;
    void OnNewMissile(GameObject* shooter, Weapon* weapon, const Vector3& position, const Vector3& direction,
                      uint8_t shotsLeft) override;
    void SendChatMessage(const char16_t* text, GameObject* sender, int team) override;
    void RequestReposition(GameObject* object) override;
    // 22, 23.
    virtual void Reserved22() {}
    virtual void RequestSync(uint16_t value);

    // The receive pass (the coordinator runs it while the lobby still shows).
    void ProcessMessage();
    // One packet of the host, as the receive pass takes it: the compression frame opened, ids other than 2 and 6
    // dropped before acceptance, then the message applied (or dropped). False when the pass must stop (the match
    // was accepted: what follows waits for the match to load).
    bool HandlePacket(GameMode* mode, const uint8_t* data, int length);

    int GetJoinState() const { return m_joinState; }
    void SetJoinState(int state) { m_joinState = state; }
    bool IsJoined() const { return m_joined; }
    bool IsReceiving() const { return m_receiving; }
    void SetReceiving(bool receiving) { m_receiving = receiving; }
    uint8_t GetCid() const { return m_cid; }
    uint32_t GetMatchSeed() const { return m_seed; }
    GameSetupSettings& GetSetup() { return m_setup; }
    JoinData& GetJoinData() { return m_joinData; }
    const std::vector<NetAddress>& GetFoundHosts() const { return m_found; }
    void ClearFoundHosts() { m_found.clear(); }
    bool HasNewHost() const { return m_foundFlag; }
    void ClearNewHost() { m_foundFlag = false; }

    static void OnFound(void* user, const NetAddress& address);

private:
    void Dispatch(GameMode* mode, const NetBytes& message, bool& stop);
    void HandleParticipant(GameMode* mode, const NetBytes& message, bool announce);
    void SendJoin();
    void SendOwnState(GameMode* mode);
    void Begin(int joinState);

    GameSetupSettings m_setup;
    bool m_receiving = false;
    uint8_t m_cid = 0;
    bool m_joined = false;
    uint32_t m_seed = 0;
    std::vector<NetAddress> m_found;
    int m_joinState = JOIN_IDLE;
    bool m_foundFlag = false;
    JoinData m_joinData;
    float m_lastHostPacket = -1.0f; // clock seconds of the host's last packet; -1 before the first
};

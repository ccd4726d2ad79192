#pragma once
// NetTransmitter: the match transport. It starts a peer as a guest or as a host, finds hosts on the local
// network with discovery pings, keeps the table of up to seven connections, queues the data packets of each
// connection for the game layer, sends match messages and reports connections and disconnections through
// callbacks. One transmitter exists at a time; the process-wide pointer (GetNetTransmitter) is null when no
// networked match is being prepared or played.
//
// Threads: every call here, and every callback, runs on the main thread. The ENet host lives on the service
// thread (NetService), which keeps connections alive while the main thread waits or loads; Update drains what
// it gathered (connection events, data packets, discovery answers) and sends are handed to it.
//
// Wire: every match message travels behind the byte 134 (NET_ID_USER_PACKET), on channel 0, reliable ordered
// or unreliable sequenced. Received packets are queued without that byte; a packet with any other first byte
// never reaches the queues.
#include "SDK/Network/NetAddress.h"
#include "SDK/Network/NetService.h"

#include <cstdint>
#include <deque>
#include <vector>

class NetTransmitter
{
public:
    static constexpr int MAX_CONNECTIONS = 7;
    static constexpr int MAX_FOUND = 20;
    static constexpr int DEFAULT_PORT = 2031;
    // How long a host waits for a silent connection before it counts as lost, in milliseconds.
    static constexpr uint32_t HOST_TIMEOUT_MS = 30000;
    // How long a guest's connection attempt lasts (12 attempts, 500 ms apart), in milliseconds.
    static constexpr uint32_t CONNECT_ATTEMPT_MS = 6000;
    // ENet peers a host keeps beyond its slots for connections it is closing (refused ones among them).
    static constexpr int REFUSAL_ROOM = 32;

    enum Mode
    {
        MODE_GUEST = 0,
        MODE_CONNECTING = 1,
        MODE_HOST = 2,
        MODE_DISCOVERING = 4,
        MODE_CONNECTED = 5,
    };

    // A received message without its leading 134: owned by the transmitter.
    struct TDataPacket
    {
        uint8_t* data = nullptr;
        int length = 0;
    };

    using ConnectedCallback = void (*)(void* user, int slot);
    using DisconnectedCallback = void (*)(void* user, int slot, int reason);
    using FoundCallback = void (*)(void* user, const NetAddress& address);

    NetTransmitter() = default;
    ~NetTransmitter();
    NetTransmitter(const NetTransmitter&) = delete;
    NetTransmitter& operator=(const NetTransmitter&) = delete;

    // Zeroes every table and flag: port -1, seven connections, accepting, mode 0.
    void CreateRandomPort();
    // Guest start: a peer for one connection on any port. 0, or -1 when it cannot start.
    int StartRakNet();
    // Host start: listens on the port (2031 unless the port field is above 0; 0 set by SetPort: a free port),
    // tried twice, then on any free port. Allows no incoming connection yet. 0, or -1 when all three fail.
    int StartPeer();
    // Connects slot 0's address (mode 1). The address forms set slot 0 first; all start the guest peer when
    // there is none and clear the connected flag.
    void Connect();
    void Connect(const char* dottedAddress, int port);
    void Connect(const NetAddress& address);
    // Discovery pings to the discovery port of every LAN target (not while connecting or connected); mode 4.
    void GetBroadcastAddresses();
    // The receive loop: drains the service thread's events into the slot tables, queues and callbacks.
    void Update();
    // Sends a message (without the 134, which is put in front) to a slot. Always 0.
    int Send(const void* data, int length, int slot);
    int SendUnreliable(const void* data, int length, int slot);
    // The oldest queued packet of the lowest-numbered slot that has one; null when all queues are empty. The
    // bytes stay valid until the next PopPacket, Update or Stop.
    uint8_t* PopPacket(int* outSlot, int* outLength = nullptr);
    void ForceDisconnect(int slot, int reason);
    // The round trip to slot 0 in milliseconds (-1 when not connected).
    int GetHostPing() const;
    // Ends the peer (orderly, 1 s grace) and clears the connection tables and mode.
    void Stop();

    // 0 refuses every new connection, up to 7 accepts them while slots are free.
    void SetMaximumIncomingConnections(int count);
    void SetMaximumConnections(int count) { m_maxConnections = count < 0 ? 0 : (count > MAX_CONNECTIONS ? MAX_CONNECTIONS : count); }
    int GetMaximumConnections() const { return m_maxConnections; }
    void SetAccepting(bool accepting) { m_accepting = accepting; }
    bool IsAccepting() const { return m_accepting; }
    // The host's listening port: above 0 that port, 0 a free port, -1 (CreateRandomPort) the default 2031.
    void SetPort(int port) { m_port = port; }
    int GetPort() const { return m_port; }
    // The port the host actually listens on (0 when not listening).
    int GetBoundPort() const { return m_service.GetBoundPort(); }
    // Where discovery pings go (2031 unless a run setting says otherwise).
    void SetDiscoveryPort(int port) { m_discoveryPort = port; }
    // Time-out of connections, in milliseconds (the host's start sets 30,000).
    void SetConnectionTimeout(uint32_t ms);

    void SetCallbacks(void* user, ConnectedCallback connected, DisconnectedCallback disconnected, FoundCallback found)
    {
        m_callbackUser = user;
        m_connectedCallback = connected;
        m_disconnectedCallback = disconnected;
        m_foundCallback = found;
    }

    int GetMode() const { return m_mode; }
    bool IsConnected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }
    bool IsClient() const { return m_client; }
    int GetConnectionCount() const { return m_connectionCount; }
    bool IsSlotInUse(int slot) const { return slot >= 0 && slot < MAX_CONNECTIONS && m_inUse[slot]; }
    const NetAddress& GetSlotAddress(int slot) const { return m_addresses[slot]; }
    void SetServerAddress(const NetAddress& address) { m_addresses[0] = address; }
    int GetFoundCount() const { return m_foundCount; }
    const NetAddress& GetFoundAddress(int i) const { return m_found[i]; }
    // Forgets the found hosts (the guest takes them over first).
    void ClearFound() { m_foundCount = 0; }
    // Packets waiting in a slot's queue.
    int GetQueuedCount(int slot) const { return slot >= 0 && slot < MAX_CONNECTIONS ? static_cast<int>(m_queues[slot].size()) : 0; }

private:
    int FindSlot(const NetAddress& address) const;
    void HandleGuestDiscovery(NetServiceEvent& event);
    void HandleGuest(NetServiceEvent& event);
    void HandleHost(NetServiceEvent& event);
    void Queue(NetServiceEvent& event);
    int SendWith(const void* data, int length, int slot, bool reliable);
    void ResetTables();
    void ClearQueues();

    NetService m_service;
    int m_maxConnections = MAX_CONNECTIONS;
    int m_port = -1;
    int m_discoveryPort = DEFAULT_PORT;
    uint32_t m_timeoutMs = HOST_TIMEOUT_MS;
    int m_maxIncoming = 0;
    uint8_t m_connectionCount = 0;
    NetAddress m_addresses[MAX_CONNECTIONS];
    bool m_inUse[MAX_CONNECTIONS] = {};
    bool m_connected = false;
    bool m_slotFlags[MAX_CONNECTIONS] = {};
    bool m_client = false;
    uint8_t m_foundCount = 0;
    NetAddress m_found[MAX_FOUND];
    int m_mode = MODE_GUEST;
    bool m_accepting = true;
    std::vector<uint8_t> m_sendBuffer;
    std::deque<std::vector<uint8_t>> m_queues[MAX_CONNECTIONS];
    std::vector<uint8_t> m_popped; // the packet PopPacket handed out last
    std::deque<NetServiceEvent> m_pending;
    void* m_callbackUser = nullptr;
    ConnectedCallback m_connectedCallback = nullptr;
    DisconnectedCallback m_disconnectedCallback = nullptr;
    FoundCallback m_foundCallback = nullptr;
};

// The process-wide transmitter: null outside networked play.
NetTransmitter* GetNetTransmitter();
void SetNetTransmitter(NetTransmitter* transmitter);
// Raised while this process plays another's match as its guest (from the end of the match's loading until the
// match ends); lowered otherwise.
bool IsNetworkClientProcess();
void SetNetworkClientProcess(bool guest);

// What a forced disconnection tells the game server: the player's status back to "online", posted through the
// player requests unless a hook is installed (tests count the posts instead).
using NetStatusHook = void (*)(const char* status);
void SetNetStatusHook(NetStatusHook hook);

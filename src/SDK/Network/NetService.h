#pragma once
// The transport's service thread (internal to NetTransmitter): it owns the ENet host and makes every ENet call,
// so connections are kept alive (pings, acknowledgements, time-outs) while the main thread waits or loads.
// The main thread talks to it only through this class: requests are queued under a lock and carried out at the
// thread's next turn (within a few milliseconds); what the thread observes comes back as events in the order it
// saw them, collected by TakeEvents. Every ENet event is turned into the id the transmitter's receive loop
// knows (NetPacketId): a connection, a disconnection of each kind, a data packet, a discovery ping or answer.
//
// Closing words carried by ENet's disconnect data: 1 an orderly disconnection, 2 refused (no free connection).
// A time-out arrives with 0.
#include "SDK/Network/NetAddress.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The ids of the transport's receive loop: the library events at the head of a packet, and the first user id,
// which every match message carries in front of it.
enum NetPacketId : uint8_t
{
    NET_ID_CONNECTED_PING = 0,
    NET_ID_UNCONNECTED_PING = 1,
    NET_ID_UNCONNECTED_PING_OPEN_CONNECTIONS = 2,
    NET_ID_CONNECTION_REQUEST_ACCEPTED = 16,
    NET_ID_CONNECTION_ATTEMPT_FAILED = 17,
    NET_ID_ALREADY_CONNECTED = 18,
    NET_ID_NEW_INCOMING_CONNECTION = 19,
    NET_ID_NO_FREE_INCOMING_CONNECTIONS = 20,
    NET_ID_DISCONNECTION_NOTIFICATION = 21,
    NET_ID_CONNECTION_LOST = 22,
    NET_ID_TIMESTAMP = 27,
    NET_ID_UNCONNECTED_PONG = 28,
    NET_ID_USER_PACKET = 134,
};

// Disconnect data words (see above).
constexpr uint32_t NET_CLOSE_ORDERLY = 1;
constexpr uint32_t NET_CLOSE_REFUSED = 2;

// The discovery datagram: 4 marker bytes, a kind byte (1 ping, 2 answer) and the pinger's clock in
// milliseconds (uint32, little-endian), echoed by the answer. Exactly this size; anything else is left to ENet.
constexpr int NET_DISCOVERY_DATAGRAM_BYTES = 9;
constexpr uint8_t NET_DISCOVERY_MARKER[4] = {'K', 'V', 'L', 'D'};
constexpr uint8_t NET_DISCOVERY_PING = 1;
constexpr uint8_t NET_DISCOVERY_ANSWER = 2;

struct NetDiscoveryDatagram
{
    uint8_t kind = 0;  // NET_DISCOVERY_PING, NET_DISCOVERY_ANSWER or anything a stranger wrote
    uint32_t time = 0; // the pinger's clock, milliseconds
};
// Reads a datagram that arrived on the match socket: true when it is a discovery datagram (the right size and
// marker; its kind is not judged), false for anything else, which is ENet's.
bool ReadNetDiscovery(const uint8_t* data, size_t length, NetDiscoveryDatagram& out);
// Writes one into out (NET_DISCOVERY_DATAGRAM_BYTES).
void WriteNetDiscovery(uint8_t* out, uint8_t kind, uint32_t time);

// One thing the service thread saw. id is a NetPacketId; bytes holds a data packet whole (its first byte is
// NET_ID_USER_PACKET); value is the round trip in milliseconds of a discovery answer.
struct NetServiceEvent
{
    uint8_t id = 0;
    NetAddress from;
    uint32_t value = 0;
    std::vector<uint8_t> bytes;
};

class NetService
{
public:
    NetService() = default;
    ~NetService() { Stop(0); }
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    // Starts the thread, which creates the ENet host: a host role listens on port (0: a free port the system
    // picks), a guest role binds any port. peerCount bounds the ENet peers. Blocks until the host exists or
    // failed; false on failure (the thread has ended then).
    bool Start(bool hostRole, int port, int peerCount, int maximumIncoming, uint32_t timeoutMs);
    // Disconnects every connected peer with notice, serves up to graceMs for the notices to go out, destroys the
    // host and ends the thread. Nothing when not running.
    void Stop(uint32_t graceMs);
    bool IsRunning() const { return m_thread.joinable(); }
    // The port the host is bound to (0 before the start or for a guest before its first send).
    int GetBoundPort() const { return m_boundPort.load(); }

    void Connect(const NetAddress& to, uint32_t timeoutMs);
    void Send(const NetAddress& to, const uint8_t* bytes, int length, bool reliable);
    // Closes the connection to that address: with notify, an orderly close carrying closeWord (its own
    // disconnection is then not reported back); without, the peer is dropped silently (the other side times out).
    void Close(const NetAddress& to, bool notify, uint32_t closeWord);
    // Discovery pings to each host at that port.
    void Ping(const uint32_t* hosts, int count, uint16_t port);
    // Connections a host accepts beyond those it holds; more are refused at once (closing word 2).
    void SetMaximumIncoming(int count) { m_maximumIncoming.store(count); }
    // The time without an answer after which a connection counts as lost (applies to new and held peers).
    void SetTimeout(uint32_t ms);
    // The last measured round trip to that peer in milliseconds; -1 when it is not connected.
    int GetRoundTrip(const NetAddress& to) const;
    // Moves every event gathered since the last call to the back of out.
    void TakeEvents(std::deque<NetServiceEvent>& out);

private:
    struct Request
    {
        enum Kind
        {
            CONNECT,
            SEND,
            CLOSE,
            PING,
            TIMEOUT,
        } kind = SEND;
        NetAddress to;
        bool flag = false;   // SEND: reliable; CLOSE: notify
        uint32_t value = 0;  // CONNECT, TIMEOUT: milliseconds; CLOSE: closing word
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> hosts;
    };
    struct RoundTrip
    {
        NetAddress peer;
        int milliseconds = 0;
    };

    void Post(Request&& request);
    void Run(bool hostRole, int port, int peerCount, uint32_t timeoutMs);
    void Carry(Request& request);
    void Handle(void* enetEvent);
    void Publish(NetServiceEvent&& event);
    void PublishRoundTrips();
    void* FindPeer(const NetAddress& to, bool connectedOnly) const;
    static int Intercept(void* host, void* event);
    // Service thread: connections silent for the whole time-out are reported lost and reset.
    void DropSilentPeers();

    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_started;
    int m_startResult = 0; // 0 waiting, 1 running, -1 failed
    std::atomic<bool> m_quit{false};
    std::atomic<uint32_t> m_graceMs{0};
    std::atomic<int> m_boundPort{0};
    std::atomic<int> m_maximumIncoming{0};
    bool m_hostRole = false;
    uint32_t m_timeoutMs = 30000;
    void* m_host = nullptr; // the ENetHost, touched by the service thread only
    std::vector<Request> m_requests;
    std::deque<NetServiceEvent> m_events;
    std::vector<RoundTrip> m_roundTrips;
};

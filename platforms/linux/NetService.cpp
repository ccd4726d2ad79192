/*
 * Runs an ENet host on its own thread and turns its traffic into events for the game. Callers
 * queue requests under m_lock; each turn Run swaps them out, has Carry act on them, serves ENet
 * and passes the results to Handle, whose published events TakeEvents collects. LAN discovery
 * bypasses connections: small marked datagrams use the same socket, and Intercept takes the
 * incoming ones before ENet parses them. The ENet host and its peers belong to the service thread,
 * so other threads go through the queues and a few atomics. Requests need a successful Start, and
 * Stop joins the thread.
 */
#include "SDK/Network/NetService.h"

#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <mutex>

namespace
{
// Tags kept in an ENet peer's data pointer: what the service thread knows of that connection.
enum NetPeerTagValue : uintptr_t
{
    NET_PEER_UNKNOWN = 0,   // not ours (a stray incoming connection on a guest) or already closed
    NET_PEER_ACCEPTED = 1,  // connected and reported
    NET_PEER_CLOSING = 2,   // closed by us with notice: its disconnection is not reported
    NET_PEER_INITIATED = 3, // a guest's own connection attempt, not yet answered
};

constexpr int NET_SERVICE_WAIT_MS = 2; // how long one turn waits for traffic before looking at the requests

// The service thread that runs the ENet host's callbacks (the intercept hook has no user pointer).
thread_local NetService* t_netService = nullptr;

// The tag is the pointer's own value and must not be dereferenced. ENet zeroes its peers when the
// host is created, so a fresh slot reads as NET_PEER_UNKNOWN.
NetPeerTagValue NetPeerTag(const ENetPeer* peer) { return static_cast<NetPeerTagValue>(reinterpret_cast<uintptr_t>(peer->data)); }
void SetNetPeerTag(ENetPeer* peer, NetPeerTagValue tag) { peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(tag)); }

// ENet holds the host in network byte order and the port in the machine's order. Both are copied
// unswapped, so a NetAddress follows the same convention.
NetAddress NetFromEnet(const ENetAddress& address) { return NetAddress{address.host, address.port}; }
ENetAddress NetToEnet(const NetAddress& address)
{
    ENetAddress out{};
    out.host = address.host;
    out.port = address.port;
    return out;
}

// The 32-bit count wraps after about 49.7 days, so two readings are compared by their difference,
// not by which is larger.
uint32_t NetClockMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Uses the ENet host's own socket, so that an answer comes back to where Intercept can see it. The
// result is ignored: a lost datagram is simply a ping without an answer.
void SendNetDatagram(ENetHost* host, const ENetAddress& to, const uint8_t* bytes, int length)
{
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes);
    buffer.dataLength = static_cast<size_t>(length);
    enet_socket_send(host->socket, &to, &buffer, 1);
}

// With minimum and maximum equal, elapsed time alone decides and the resend limit (0 takes ENet's
// default) has no say. An ms of 0 likewise selects ENet's default times.
void ApplyNetTimeout(ENetPeer* peer, uint32_t ms) { enet_peer_timeout(peer, 0, ms, ms); }

// ENet is initialised once per process, whichever service starts first. The result is kept, so
// after a failure every later Start fails too.
std::once_flag g_netEnetStarted;
int g_netEnetResult = 0;
} // namespace

// The time goes out lowest byte first, whatever the machine's byte order: 0x12345678 becomes 78 56
// 34 12 in bytes 5 to 8. The buffer must hold NET_DISCOVERY_DATAGRAM_BYTES.
void WriteNetDiscovery(uint8_t* out, uint8_t kind, uint32_t time)
{
    memcpy(out, NET_DISCOVERY_MARKER, 4);
    out[4] = kind;
    for (int i = 0; i < 4; ++i)
        out[5 + i] = static_cast<uint8_t>(time >> (8 * i));
}

// The length must match exactly and the marker must lead; otherwise out is left untouched. The
// kind is not checked here, Intercept sorts that out.
bool ReadNetDiscovery(const uint8_t* data, size_t length, NetDiscoveryDatagram& out)
{
    if (!data || length != NET_DISCOVERY_DATAGRAM_BYTES || memcmp(data, NET_DISCOVERY_MARKER, 4) != 0)
        return false;
    out.kind = data[4];
    out.time = 0;
    for (int i = 0; i < 4; ++i)
        out.time |= static_cast<uint32_t>(data[5 + i]) << (8 * i);
    return true;
}

// Blocks until the service thread reports whether its host could be created. On a host, peerCount
// should exceed maximumIncoming: a refusal needs a free ENet slot to connect in first, and without
// one ENet leaves the guest unanswered until its attempt times out.
bool NetService::Start(bool hostRole, int port, int peerCount, int maximumIncoming, uint32_t timeoutMs)
{
    if (IsRunning())
        return false;
    m_quit.store(false);
    m_boundPort.store(0);
    m_maximumIncoming.store(maximumIncoming);
    // Must be cleared before the thread exists, or the wait below would accept the result of an
    // earlier run.
    m_startResult = 0;
    m_thread = std::thread(&NetService::Run, this, hostRole, port, peerCount, timeoutMs);
    std::unique_lock<std::mutex> lock(m_lock);
    m_started.wait(lock, [this] { return m_startResult != 0; });
    const bool started = m_startResult > 0;
    lock.unlock();
    // Run has returned by itself, but the thread object must still be joined before it can be
    // assigned again or destroyed.
    if (!started)
        m_thread.join();
    return started;
}

// Blocks while Run says goodbye to its peers, for about graceMs at most. Events already published
// stay in the queue and can still be taken afterwards.
void NetService::Stop(uint32_t graceMs)
{
    if (!IsRunning())
        return;
    // Stored before the quit flag, so that the thread finds the new grace period once it sees the
    // flag.
    m_graceMs.store(graceMs);
    m_quit.store(true);
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    // Anything posted after Run's last swap would otherwise be carried out by the next Start.
    m_requests.clear();
    m_roundTrips.clear();
}

// A request made while the service is not running is dropped silently, with no event for it.
void NetService::Post(Request&& request)
{
    if (!IsRunning())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(std::move(request));
}

void NetService::Connect(const NetAddress& to, uint32_t timeoutMs)
{
    Request request;
    request.kind = Request::CONNECT;
    request.to = to;
    request.value = timeoutMs;
    Post(std::move(request));
}

// Copies the bytes, so the caller's buffer is free on return. The first byte has to be
// NET_ID_USER_PACKET, as the receiving Handle discards any other packet.
void NetService::Send(const NetAddress& to, const uint8_t* bytes, int length, bool reliable)
{
    if (!bytes || length <= 0)
        return;
    Request request;
    request.kind = Request::SEND;
    request.to = to;
    request.flag = reliable;
    request.bytes.assign(bytes, bytes + length);
    Post(std::move(request));
}

// With notify the peer is sent closeWord; without it the connection is forgotten locally and
// closeWord goes unused. Neither way publishes an event on this side.
void NetService::Close(const NetAddress& to, bool notify, uint32_t closeWord)
{
    Request request;
    request.kind = Request::CLOSE;
    request.to = to;
    request.flag = notify;
    request.value = closeWord;
    Post(std::move(request));
}

// The hosts are handed to ENet unchanged, so they must be in network byte order.
void NetService::Ping(const uint32_t* hosts, int count, uint16_t port)
{
    if (!hosts || count <= 0)
        return;
    Request request;
    request.kind = Request::PING;
    request.to.port = port;
    request.hosts.assign(hosts, hosts + count);
    Post(std::move(request));
}

void NetService::SetTimeout(uint32_t ms)
{
    Request request;
    request.kind = Request::TIMEOUT;
    request.value = ms;
    Post(std::move(request));
}

// Gives the value from the service thread's latest turn, or -1 if that peer was not an established
// connection then.
int NetService::GetRoundTrip(const NetAddress& to) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const RoundTrip& entry : m_roundTrips)
        if (entry.peer == to)
            return entry.milliseconds;
    return -1;
}

// Appends in order of publication and leaves what out already holds.
void NetService::TakeEvents(std::deque<NetServiceEvent>& out)
{
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_events.empty())
    {
        out.push_back(std::move(m_events.front()));
        m_events.pop_front();
    }
}

void NetService::Publish(NetServiceEvent&& event)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(std::move(event));
}

void NetService::Run(bool hostRole, int port, int peerCount, uint32_t timeoutMs)
{
    std::call_once(g_netEnetStarted, [] { g_netEnetResult = enet_initialize(); });
    ENetHost* host = nullptr;
    if (g_netEnetResult == 0)
    {
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        // Port 0 lets the system choose a free one. A guest passes no address at all and is not
        // bound to a fixed port.
        address.port = static_cast<enet_uint16>(port > 0 ? port : 0);
        host = enet_host_create(hostRole ? &address : nullptr, static_cast<size_t>(peerCount), 1, 0, 0);
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock that Start's wait uses, so the change cannot slip between its test
        // and its sleep.
        m_startResult = host ? 1 : -1;
    }
    if (!host)
    {
        m_started.notify_all();
        return;
    }
    // Intercept finds its service through this, so it must be set before the first
    // enet_host_service call.
    t_netService = this;
    m_host = host;
    m_hostRole = hostRole;
    m_timeoutMs = timeoutMs;
    // Without this option the system refuses datagrams sent to a broadcast address.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
    host->intercept = [](ENetHost* h, ENetEvent* e) -> int { return Intercept(h, e); };
    // Read back from ENet, because a requested port of 0 has become a real one by now. On a guest
    // m_boundPort stays 0.
    if (hostRole)
        m_boundPort.store(host->address.port);
    m_started.notify_all();

    std::vector<Request> batch;
    while (!m_quit.load())
    {
        {
            // The lock covers the swap alone. Carry, Handle and Intercept all reach Publish, which
            // takes m_lock itself and would deadlock if it were still held.
            std::lock_guard<std::mutex> lock(m_lock);
            batch.swap(m_requests);
        }
        for (Request& request : batch)
            Carry(request);
        batch.clear();
        ENetEvent event;
        int result = enet_host_service(host, &event, NET_SERVICE_WAIT_MS);
        // Only the first call waits; the rest use 0 to drain what is already there, so that one
        // turn handles a whole burst.
        while (result > 0)
        {
            Handle(&event);
            result = enet_host_service(host, &event, 0);
        }
        DropSilentPeers();
        PublishRoundTrips();
    }

    // Orderly end: tell every connected peer, then serve until they are gone or the grace period ran out.
    {
        std::lock_guard<std::mutex> lock(m_lock);
        batch.swap(m_requests);
    }
    // Connection attempts, pings and time-out changes still queued have no use any more and are
    // discarded.
    for (Request& request : batch)
        if (request.kind == Request::SEND || request.kind == Request::CLOSE)
            Carry(request);
    bool anyConnected = false;
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        ENetPeer* peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED)
        {
            enet_peer_disconnect(peer, NET_CLOSE_ORDERLY);
            anyConnected = true;
        }
    }
    const uint32_t graceEnd = NetClockMs() + m_graceMs.load();
    // The signed difference survives a clock wrap: from 0xFFFFFFF0 with 100 ms of grace the end is
    // 0x54, and the subtraction still gives 100.
    while (anyConnected && static_cast<int32_t>(graceEnd - NetClockMs()) > 0)
    {
        ENetEvent event;
        enet_host_service(host, &event, NET_SERVICE_WAIT_MS);
        anyConnected = false;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED && host->peers[i].state != ENET_PEER_STATE_ZOMBIE)
                anyConnected = true;
    }
    enet_host_flush(host);
    enet_host_destroy(host);
    m_host = nullptr;
    t_netService = nullptr;
}

// Service thread only. A disconnected slot can still hold its last address, hence the state test
// first. With connectedOnly, our tag and ENet's state must both say the connection stands.
void* NetService::FindPeer(const NetAddress& to, bool connectedOnly) const
{
    ENetHost* host = static_cast<ENetHost*>(m_host);
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        ENetPeer* peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || NetFromEnet(peer->address) != to)
            continue;
        if (connectedOnly && (NetPeerTag(peer) != NET_PEER_ACCEPTED || peer->state != ENET_PEER_STATE_CONNECTED))
            continue;
        return peer;
    }
    return nullptr;
}

void NetService::Carry(Request& request)
{
    ENetHost* host = static_cast<ENetHost*>(m_host);
    switch (request.kind)
    {
    case Request::CONNECT:
    {
        const ENetAddress to = NetToEnet(request.to);
        // Null means that no peer slot was free. A host that never answers shows up later, as a
        // disconnect event on the INITIATED tag.
        ENetPeer* peer = enet_host_connect(host, &to, 1, 0);
        if (!peer)
        {
            NetServiceEvent failed;
            failed.id = NET_ID_CONNECTION_ATTEMPT_FAILED;
            failed.from = request.to;
            Publish(std::move(failed));
            return;
        }
        SetNetPeerTag(peer, NET_PEER_INITIATED);
        // This time-out covers the attempt; once connected, Handle replaces it with m_timeoutMs.
        ApplyNetTimeout(peer, request.value);
        return;
    }
    case Request::SEND:
    {
        ENetPeer* peer = static_cast<ENetPeer*>(FindPeer(request.to, true));
        if (!peer)
            return;
        ENetPacket* packet = enet_packet_create(request.bytes.data(), request.bytes.size(),
                                                request.flag ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet owns the packet only after a successful send, so a rejected one is freed here.
        if (packet && enet_peer_send(peer, 0, packet) < 0)
            enet_packet_destroy(packet);
        return;
    }
    case Request::CLOSE:
    {
        ENetPeer* peer = static_cast<ENetPeer*>(FindPeer(request.to, false));
        if (!peer || NetPeerTag(peer) == NET_PEER_CLOSING)
            return;
        if (request.flag)
        {
            SetNetPeerTag(peer, NET_PEER_CLOSING);
            enet_peer_disconnect(peer, request.value);
        }
        else
        {
            // A reset tells the other side nothing and raises no ENet event, so the tag has to be
            // cleared by hand.
            SetNetPeerTag(peer, NET_PEER_UNKNOWN);
            enet_peer_reset(peer);
        }
        return;
    }
    case Request::PING:
    {
        uint8_t datagram[NET_DISCOVERY_DATAGRAM_BYTES];
        WriteNetDiscovery(datagram, NET_DISCOVERY_PING, NetClockMs());
        for (uint32_t target : request.hosts)
        {
            ENetAddress to{};
            to.host = target;
            to.port = request.to.port;
            SendNetDatagram(host, to, datagram, NET_DISCOVERY_DATAGRAM_BYTES);
        }
        return;
    }
    case Request::TIMEOUT:
        // Kept for connections accepted later, and applied at once to those that exist.
        m_timeoutMs = request.value;
        for (size_t i = 0; i < host->peerCount; ++i)
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                ApplyNetTimeout(&host->peers[i], m_timeoutMs);
        return;
    }
}

// Turns one ENet event into at most one published event, with the peer's tag deciding what is
// reported. DropSilentPeers also calls it, with a disconnect event of its own.
void NetService::Handle(void* enetEvent)
{
    ENetEvent& event = *static_cast<ENetEvent*>(enetEvent);
    ENetPeer* peer = event.peer;
    NetServiceEvent out;
    out.from = NetFromEnet(peer->address);
    switch (event.type)
    {
    case ENET_EVENT_TYPE_CONNECT:
        if (m_hostRole)
        {
            // The newcomer is not tagged yet and so is not counted: with a limit of 3, the third
            // guest finds 2 held and gets in, the fourth finds 3 and is refused.
            int held = 0;
            ENetHost* host = static_cast<ENetHost*>(m_host);
            for (size_t i = 0; i < host->peerCount; ++i)
                if (NetPeerTag(&host->peers[i]) == NET_PEER_ACCEPTED)
                    ++held;
            if (held >= m_maximumIncoming.load())
            {
                // The CLOSING tag keeps the later disconnect event quiet, since this guest was
                // never reported as connected.
                SetNetPeerTag(peer, NET_PEER_CLOSING);
                enet_peer_disconnect(peer, NET_CLOSE_REFUSED);
                return;
            }
            out.id = NET_ID_NEW_INCOMING_CONNECTION;
        }
        else
        {
            // A guest talks to the host it dialled; anything else connecting to its port is dropped.
            if (NetPeerTag(peer) != NET_PEER_INITIATED)
            {
                SetNetPeerTag(peer, NET_PEER_UNKNOWN);
                // The immediate form raises no disconnect event, so the tag is already reset
                // above.
                enet_peer_disconnect_now(peer, NET_CLOSE_REFUSED);
                return;
            }
            out.id = NET_ID_CONNECTION_REQUEST_ACCEPTED;
        }
        SetNetPeerTag(peer, NET_PEER_ACCEPTED);
        ApplyNetTimeout(peer, m_timeoutMs);
        Publish(std::move(out));
        return;
    case ENET_EVENT_TYPE_DISCONNECT:
    {
        // Read before it is cleared, as it decides the report below. Clearing it also stops the
        // slot from counting as a held connection.
        const NetPeerTagValue tag = NetPeerTag(peer);
        SetNetPeerTag(peer, NET_PEER_UNKNOWN);
        // A refused guest does not come this way: ENet completes its connection first, so it sees
        // the acceptance and then NET_ID_NO_FREE_INCOMING_CONNECTIONS.
        if (tag == NET_PEER_INITIATED)
            out.id = NET_ID_CONNECTION_ATTEMPT_FAILED;
        else if (tag != NET_PEER_ACCEPTED)
            return;
        else if (event.data == NET_CLOSE_ORDERLY)
            out.id = NET_ID_DISCONNECTION_NOTIFICATION;
        else if (event.data == NET_CLOSE_REFUSED && !m_hostRole)
            out.id = NET_ID_NO_FREE_INCOMING_CONNECTIONS;
        else
            out.id = NET_ID_CONNECTION_LOST;
        Publish(std::move(out));
        return;
    }
    case ENET_EVENT_TYPE_RECEIVE:
    {
        ENetPacket* packet = event.packet;
        // Only the user id may stand first: a peer cannot pose as a library event.
        if (NetPeerTag(peer) == NET_PEER_ACCEPTED && packet->dataLength > 0 && packet->data[0] == NET_ID_USER_PACKET)
        {
            out.id = NET_ID_USER_PACKET;
            out.bytes.assign(packet->data, packet->data + packet->dataLength);
            Publish(std::move(out));
        }
        // A received packet belongs to the receiver, so it is freed whether or not it was
        // published.
        enet_packet_destroy(packet);
        return;
    }
    case ENET_EVENT_TYPE_NONE:
        return;
    }
}

void NetService::PublishRoundTrips()
{
    ENetHost* host = static_cast<ENetHost*>(m_host);
    std::lock_guard<std::mutex> lock(m_lock);
    // Rebuilt from nothing each turn, so closed peers drop out and GetRoundTrip answers -1 for
    // them.
    m_roundTrips.clear();
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        const ENetPeer* peer = &host->peers[i];
        if (NetPeerTag(peer) == NET_PEER_ACCEPTED && peer->state == ENET_PEER_STATE_CONNECTED)
            m_roundTrips.push_back(RoundTrip{NetFromEnet(peer->address), static_cast<int>(peer->roundTripTime)});
    }
}

void NetService::DropSilentPeers()
{
    // ENet doubles a resent packet's wait each time and checks its time-out only when a resend is due, so a peer
    // gone without a word can stay listed for up to twice the time-out. A connection that has not been heard
    // from for the whole time-out is lost now.
    ENetHost* host = static_cast<ENetHost*>(m_host);
    if (!host || m_timeoutMs == 0)
        return;
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        ENetPeer* peer = &host->peers[i];
        // ENet notes a receive time with the peer's first acknowledgement (0 before: ENet's own check then); its
        // clock wraps, and a receive "after" the service time (same pass) counts as no silence.
        if (peer->lastReceiveTime == 0)
            continue;
        // Unsigned subtraction carries across the wrap: a service time of 16 and a last receive at
        // 0xFFFFFFF0 give 32. A receive 10 ms ahead gives 0xFFFFFFF6, which the next line turns
        // into 0.
        const uint32_t since = host->serviceTime - peer->lastReceiveTime;
        const uint32_t silent = since < 0x80000000u ? since : 0;
        if (NetPeerTag(peer) != NET_PEER_ACCEPTED || peer->state != ENET_PEER_STATE_CONNECTED || silent <= m_timeoutMs)
            continue;
        ENetEvent lost{};
        lost.type = ENET_EVENT_TYPE_DISCONNECT;
        lost.peer = peer;
        // ENet also gives data 0 when it times a peer out itself, so both cases take the same path
        // through Handle.
        lost.data = 0;
        Handle(&lost);
        // Comes after Handle, which still needs the tag to report the loss; the reset itself
        // raises no event.
        enet_peer_reset(peer);
    }
}

// ENet calls this for each raw datagram, inside enet_host_service and so on the service thread.
// Returning 0 leaves the datagram to ENet, returning 1 marks it as consumed.
int NetService::Intercept(void* hostPointer, void* /*event*/)
{
    ENetHost* host = static_cast<ENetHost*>(hostPointer);
    NetService* self = t_netService;
    NetDiscoveryDatagram datagram;
    if (!self || !ReadNetDiscovery(host->receivedData, host->receivedDataLength, datagram))
        return 0;
    const uint8_t kind = datagram.kind;
    const uint32_t time = datagram.time;
    NetServiceEvent out;
    out.from = NetFromEnet(host->receivedAddress);
    if (kind == NET_DISCOVERY_PING && self->m_hostRole)
    {
        // Hosts answer whether or not they take connections now: the lobby lists them either way.
        uint8_t answer[NET_DISCOVERY_DATAGRAM_BYTES];
        // The asker's time is sent back unchanged, so the two machines' clocks need not agree.
        WriteNetDiscovery(answer, NET_DISCOVERY_ANSWER, time);
        SendNetDatagram(host, host->receivedAddress, answer, NET_DISCOVERY_DATAGRAM_BYTES);
        out.id = NET_ID_UNCONNECTED_PING;
        self->Publish(std::move(out));
    }
    else if (kind == NET_DISCOVERY_ANSWER && !self->m_hostRole)
    {
        out.id = NET_ID_UNCONNECTED_PONG;
        // Both readings come from this machine's clock: a ping sent at 1000 and answered at 1012
        // gives 12 ms. The unsigned difference also holds across a wrap.
        out.value = NetClockMs() - time;
        self->Publish(std::move(out));
    }
    // Discovery datagrams that do not fit the role, such as a ping reaching a guest, are swallowed
    // here too and do not reach ENet's parser.
    return 1;
}

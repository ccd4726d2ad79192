/*
 * Turns the service thread's events into numbered connection slots with a message queue each, for
 * the main thread to read. Update collects the events and hands them to a guest or host handler
 * according to m_client and m_mode; data packets go through Queue into the sender's slot, and
 * PopPacket takes them out again. On a guest, slot 0 stands for the host; on a host, a new
 * connection takes the lowest free slot. StartPeer begins the host role and StartRakNet the guest
 * role, which Connect starts by itself when the service is not running. Sending goes the other
 * way, from a slot number to its address and on to the service.
 */
#include "SDK/Network/NetTransmitter.h"

#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/Network/LanDiscoveryTargets.h"
#include "SDK/utils/Debug.h"

#include <cstring>

namespace
{
NetTransmitter* g_netTransmitter = nullptr;
NetStatusHook g_netStatusHook = nullptr;

constexpr uint32_t NET_STOP_GRACE_MS = 1000;
// The longest a guest start waits for closing notices of a service that is still running.
constexpr uint32_t NET_RESTART_GRACE_MS = 5000;
constexpr int NET_MAX_DISCOVERY_TARGETS = 32;

const char* AddressText(const NetAddress& address)
{
    static char text[32];
    address.ToText(text, sizeof(text));
    return text;
}
} // namespace

NetTransmitter* GetNetTransmitter() { return g_netTransmitter; }
void SetNetTransmitter(NetTransmitter* transmitter) { g_netTransmitter = transmitter; }
namespace
{
bool g_networkClientProcess = false;
}
bool IsNetworkClientProcess() { return g_networkClientProcess; }
void SetNetworkClientProcess(bool guest) { g_networkClientProcess = guest; }
void SetNetStatusHook(NetStatusHook hook) { g_netStatusHook = hook; }

NetTransmitter::~NetTransmitter()
{
    m_service.Stop(0);
    // The global pointer is cleared only if it still names this object, so destroying an older
    // transmitter leaves a newer one registered.
    if (g_netTransmitter == this)
        g_netTransmitter = nullptr;
}

// Frees the slots without calling the disconnect callback and without touching the queues; callers
// that drop the messages too also call ClearQueues.
void NetTransmitter::ResetTables()
{
    m_connectionCount = 0;
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
    {
        m_addresses[i] = NetAddress{};
        m_inUse[i] = false;
        m_slotFlags[i] = false;
    }
    m_connected = false;
}

void NetTransmitter::ClearQueues()
{
    for (auto& queue : m_queues)
        queue.clear();
    m_pending.clear();
    m_popped.clear();
}

// Opens no socket; it only returns the object to its initial state. The port of -1 makes a later
// StartPeer listen on DEFAULT_PORT.
void NetTransmitter::CreateRandomPort()
{
    m_service.Stop(0);
    ResetTables();
    ClearQueues();
    m_client = false;
    m_foundCount = 0;
    m_port = -1;
    m_maxConnections = MAX_CONNECTIONS;
    m_maxIncoming = 0;
    m_accepting = true;
    m_mode = MODE_GUEST;
    DebugLog("\nCREATING NET TRANSMITTER WITH RANDOM PORT");
}

int NetTransmitter::StartRakNet()
{
    m_addresses[0] = NetAddress{};
    m_client = true;
    m_service.Stop(NET_RESTART_GRACE_MS);
    // Cleared after the old service has stopped, so none of its collected events is taken for one
    // of the new connection.
    m_pending.clear();
    // A guest needs a single peer, the host, and accepts no incoming connections.
    if (!m_service.Start(false, 0, 1, 0, m_timeoutMs))
    {
        DebugLog("\nGOT ERROR STARTING RAKNET!");
        return -1;
    }
    DebugLog("\nSocket addresses used by RakNet:\n");
    DebugLog("\n%i. %s\n", 1, "0.0.0.0|0");
    m_mode = MODE_GUEST;
    return 0;
}

int NetTransmitter::StartPeer()
{
    m_addresses[0] = NetAddress{};
    m_client = false;
    m_service.Stop(0);
    m_pending.clear();
    m_timeoutMs = HOST_TIMEOUT_MS;
    // With a limit of zero the host refuses newcomers until SetMaximumIncomingConnections raises
    // it.
    m_maxIncoming = 0;
    // A positive m_port is used as it stands, 0 lets the system pick a free port, and a negative
    // one falls back to DEFAULT_PORT.
    const int listenPort = m_port > 0 ? m_port : (m_port == 0 ? 0 : DEFAULT_PORT);
    // Room beyond the slots for connections that are being refused: ENet ignores a connection request while its
    // peer table is full, so with a single spare peer a crowd of guests past the slots would be refused one at a
    // time, each only when its retried request found the spare free again (or never, by its time-out). Every
    // refused peer holds its entry until the closing notice is acknowledged, a round trip.
    const int peers = MAX_CONNECTIONS + REFUSAL_ROOM;
    bool started = m_service.Start(true, listenPort, peers, m_maxIncoming, m_timeoutMs);
    if (!started)
    {
        DebugLog("Failed to start dual IPV4 and IPV6 ports. Trying IPV4 only.\n");
        // The same port is tried once more, then any free port, so the port in use can differ from
        // listenPort; GetBoundPort below tells the real one.
        started = m_service.Start(true, listenPort, peers, m_maxIncoming, m_timeoutMs) ||
                  m_service.Start(true, 0, peers, m_maxIncoming, m_timeoutMs);
    }
    if (!started)
    {
        DebugLog("Server failed to start.  Terminating.");
        return -1;
    }
    char text[32];
    NetAddress bound{0, static_cast<uint16_t>(m_service.GetBoundPort())};
    bound.ToText(text, sizeof(text));
    DebugLog("\nSocket addresses used by RakNet:\n");
    DebugLog("\n%i. %s\n", 1, text);
    DebugLog("\n%i. %s (LAN=%i)\n", 1, text, 1);
    DebugLog("\n\nMy GUID is %s\n", text);
    m_mode = MODE_HOST;
    m_accepting = true;
    return 0;
}

void NetTransmitter::SetMaximumIncomingConnections(int count)
{
    // Clamped to 0..MAX_CONNECTIONS: -3 becomes 0.
    m_maxIncoming = count < 0 ? 0 : (count > MAX_CONNECTIONS ? MAX_CONNECTIONS : count);
    m_service.SetMaximumIncoming(m_maxIncoming);
}

void NetTransmitter::SetConnectionTimeout(uint32_t ms)
{
    m_timeoutMs = ms;
    m_service.SetTimeout(ms);
}

void NetTransmitter::Connect()
{
    // The attempt gets the shorter of the two times, so a long connection time-out does not
    // prolong a failing connect.
    m_service.Connect(m_addresses[0], m_timeoutMs < CONNECT_ATTEMPT_MS ? m_timeoutMs : CONNECT_ATTEMPT_MS);
    // HandleGuest accepts the host's answer only in this mode.
    m_mode = MODE_CONNECTING;
}

void NetTransmitter::Connect(const char* dottedAddress, int port)
{
    NetAddress address;
    if (!address.SetFromText(dottedAddress, port))
    {
        DebugLog("\nConnection attempt failed\n");
        return;
    }
    Connect(address);
}

void NetTransmitter::Connect(const NetAddress& address)
{
    if (!m_service.IsRunning() && StartRakNet() != 0)
        return;
    // Set after StartRakNet, which clears slot 0; the other order would lose the target address.
    m_addresses[0] = address;
    m_connected = false;
    Connect();
}

void NetTransmitter::GetBroadcastAddresses()
{
    // Switching to discovery now would send the connection's events to HandleGuestDiscovery, which
    // ignores acceptances and data.
    if (m_mode == MODE_CONNECTING || m_mode == MODE_CONNECTED)
        return;
    uint32_t hosts[NET_MAX_DISCOVERY_TARGETS];
    const int count = GetLanDiscoveryTargets(hosts, NET_MAX_DISCOVERY_TARGETS);
    m_service.Ping(hosts, count, static_cast<uint16_t>(m_discoveryPort));
    m_mode = MODE_DISCOVERING;
}

int NetTransmitter::FindSlot(const NetAddress& address) const
{
    // Every slot in use counts, not only those below the connection count: after an earlier guest left, a later
    // slot is still a live connection.
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
        if (m_inUse[i] && m_addresses[i] == address)
            return i;
    return -1;
}

// Files a data packet under its sender's slot, in arrival order. Packets from an address without a
// slot are dropped.
void NetTransmitter::Queue(NetServiceEvent& event)
{
    const int slot = FindSlot(event.from);
    if (slot < 0 || event.bytes.empty() || event.bytes[0] != NET_ID_USER_PACKET)
        return;
    // Removes the id that SendWith put in front, so the reader gets the message as it was sent. A
    // packet of the id alone becomes an empty message.
    event.bytes.erase(event.bytes.begin());
    m_queues[slot].push_back(std::move(event.bytes));
}

void NetTransmitter::Update()
{
    // Ends the life of the last message handed out by PopPacket; its pointer must not be used
    // after this call.
    m_popped.clear();
    // New events join behind those left from earlier calls, which keeps their order.
    m_service.TakeEvents(m_pending);
    if (m_client && m_mode == MODE_DISCOVERING)
    {
        // Discovery hands one answer per call, as the lobby polls every frame.
        if (m_pending.empty())
            return;
        NetServiceEvent event = std::move(m_pending.front());
        m_pending.pop_front();
        DebugLog("\nGOT PACKET!");
        HandleGuestDiscovery(event);
        return;
    }
    while (!m_pending.empty())
    {
        NetServiceEvent event = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_client)
            HandleGuest(event);
        else if (m_mode == MODE_HOST)
            HandleHost(event);
    }
}

void NetTransmitter::HandleGuestDiscovery(NetServiceEvent& event)
{
    switch (event.id)
    {
    case NET_ID_UNCONNECTED_PONG:
    {
        DebugLog("\nGot pong from %s with time %i\n", AddressText(event.from), static_cast<int>(event.value));
        for (int i = 0; i < m_foundCount; ++i)
            if (m_found[i] == event.from)
            {
                // A known host is reported again at each further answer, but is stored once.
                if (m_foundCallback)
                    m_foundCallback(m_callbackUser, event.from);
                return;
            }
        // Once the table is full, new hosts are neither stored nor reported.
        if (m_foundCount < MAX_FOUND)
        {
            m_found[m_foundCount] = event.from;
            if (m_foundCallback)
                m_foundCallback(m_callbackUser, event.from);
            ++m_foundCount;
        }
        return;
    }
    case NET_ID_UNCONNECTED_PING:
        DebugLog("\nID_UNCONNECTED_PING from %s\n", AddressText(event.from));
        return;
    case NET_ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
        DebugLog("\nID_UNCONNECTED_PING_OPEN_CONNECTIONS from %s\n", AddressText(event.from));
        return;
    default:
        return;
    }
}

void NetTransmitter::HandleGuest(NetServiceEvent& event)
{
    switch (event.id)
    {
    case NET_ID_CONNECTED_PING:
    case NET_ID_UNCONNECTED_PING:
    case NET_ID_UNCONNECTED_PONG:
        DebugLog("\nPing from %s\n", AddressText(event.from));
        return;
    case NET_ID_CONNECTION_REQUEST_ACCEPTED:
        // An acceptance that arrives outside a connection attempt is ignored and takes no slot.
        if (m_mode != MODE_CONNECTING)
            return;
        DebugLog("\nID_CONNECTION_REQUEST_ACCEPTED to %s with GUID %s\n", AddressText(event.from), AddressText(event.from));
        DebugLog("\nMy external address is %s\n", "0.0.0.0|0");
        m_addresses[0] = event.from;
        m_connected = true;
        m_inUse[0] = true;
        ++m_connectionCount;
        m_mode = MODE_CONNECTED;
        return;
    case NET_ID_CONNECTION_ATTEMPT_FAILED:
        DebugLog("\nConnection attempt failed\n");
        // No slot is in use yet during a first attempt, so this then only sets the status and
        // writes the log.
        ForceDisconnect(0, 0);
        return;
    case NET_ID_CONNECTION_LOST:
        DebugLog("\nID_CONNECTION_LOST\n");
        ForceDisconnect(0, 0);
        return;
    case NET_ID_DISCONNECTION_NOTIFICATION:
        DebugLog("\nID_DISCONNECTION_NOTIFICATION\n");
        ForceDisconnect(0, 1);
        return;
    case NET_ID_NO_FREE_INCOMING_CONNECTIONS:
        // The host took the connection only to close it: the slot it briefly held is freed.
        DebugLog("\nID_NO_FREE_INCOMING_CONNECTIONS\n");
        ForceDisconnect(0, 0);
        return;
    case NET_ID_ALREADY_CONNECTED:
        return;
    case NET_ID_USER_PACKET:
        if (m_mode == MODE_CONNECTED)
            Queue(event);
        return;
    default:
        return;
    }
}

void NetTransmitter::HandleHost(NetServiceEvent& event)
{
    switch (event.id)
    {
    case NET_ID_CONNECTED_PING:
    case NET_ID_UNCONNECTED_PING:
        DebugLog("\nPing from %s\n", AddressText(event.from));
        return;
    case NET_ID_NEW_INCOMING_CONNECTION:
    {
        DebugLog("\nID_NEW_INCOMING_CONNECTION from %s with GUID %s\n", AddressText(event.from), AddressText(event.from));
        DebugLog("\nRemote internal IDs:\n");
        // An address that already holds a slot keeps it, so a repeated event neither counts twice
        // nor calls the callback again.
        if (FindSlot(event.from) >= 0)
            return;
        int slot = -1;
        for (int i = 0; i < m_maxConnections; ++i)
            if (!m_inUse[i])
            {
                slot = i;
                break;
            }
        if (slot < 0)
        {
            // The closing word tells the guest it was refused, which reaches it as
            // NET_ID_NO_FREE_INCOMING_CONNECTIONS.
            m_service.Close(event.from, true, NET_CLOSE_REFUSED);
            return;
        }
        ++m_connectionCount;
        m_addresses[slot] = event.from;
        m_inUse[slot] = true;
        m_connected = true;
        m_slotFlags[slot] = false;
        m_queues[slot].clear();
        // Called last, when the slot is fully set up and its queue is empty, so the callback can
        // already use it.
        if (m_connectedCallback)
            m_connectedCallback(m_callbackUser, slot);
        return;
    }
    case NET_ID_DISCONNECTION_NOTIFICATION:
    case NET_ID_CONNECTION_LOST:
    {
        const bool notice = event.id == NET_ID_DISCONNECTION_NOTIFICATION;
        const int slot = FindSlot(event.from);
        if (slot >= 0)
            ForceDisconnect(slot, notice ? 1 : 0);
        // Also covers a peer that never got a slot, such as a refused one, for which
        // ForceDisconnect is not called.
        m_service.Close(event.from, false, 0);
        DebugLog(notice ? "\nID_DISCONNECTION_NOTIFICATION from %s\n" : "\nID_CONNECTION_LOST from %s\n",
                 AddressText(event.from));
        return;
    }
    case NET_ID_USER_PACKET:
        Queue(event);
        return;
    default:
        return;
    }
}

// Puts NET_ID_USER_PACKET in front of the message, so 10 bytes travel as 11. The result is 0
// whether the message was passed on or dropped for bad input or an unused slot, so callers cannot
// tell the two apart.
int NetTransmitter::SendWith(const void* data, int length, int slot, bool reliable)
{
    if (!data || length <= 0 || !IsSlotInUse(slot))
        return 0;
    m_sendBuffer.resize(static_cast<size_t>(length) + 1);
    m_sendBuffer[0] = NET_ID_USER_PACKET;
    memcpy(m_sendBuffer.data() + 1, data, static_cast<size_t>(length));
    m_service.Send(m_addresses[slot], m_sendBuffer.data(), length + 1, reliable);
    return 0;
}

int NetTransmitter::Send(const void* data, int length, int slot) { return SendWith(data, length, slot, true); }

int NetTransmitter::SendUnreliable(const void* data, int length, int slot)
{
    return SendWith(data, length, slot, false);
}

// Serves the lowest slot with a waiting message first: order holds within a slot but not between
// slots. The pointer belongs to the transmitter and lasts until the next PopPacket that finds a
// message, or the next Update. Null means that all queues are empty.
uint8_t* NetTransmitter::PopPacket(int* outSlot, int* outLength)
{
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
    {
        if (m_queues[i].empty())
            continue;
        m_popped = std::move(m_queues[i].front());
        m_queues[i].pop_front();
        if (outSlot)
            *outSlot = i;
        if (outLength)
            *outLength = static_cast<int>(m_popped.size());
        // An empty message still hands out a valid pointer.
        if (m_popped.empty())
            m_popped.reserve(1);
        return m_popped.data();
    }
    return nullptr;
}

// Frees a slot and drops its peer without notice. The reason, 1 after an orderly close and 0
// otherwise, goes only to the host's callback.
void NetTransmitter::ForceDisconnect(int slot, int reason)
{
    // The status is set before the slot is checked, so even a call for an unused or invalid slot
    // reports "online".
    if (g_netStatusHook)
        g_netStatusHook("online");
    else
        PlayerRequests::SetStatus("online");
    DebugLog("\nDisconnecting with force client %d", slot);
    if (slot < 0 || slot >= MAX_CONNECTIONS)
        return;
    if (m_inUse[slot])
    {
        // Marked free before the callback runs, so a nested call for the same slot does not
        // release it twice. The connection count still includes the leaving peer at that moment.
        m_inUse[slot] = false;
        m_slotFlags[slot] = false;
        if (!m_client && m_disconnectedCallback)
            m_disconnectedCallback(m_callbackUser, slot, reason);
        if (m_connectionCount > 0)
            --m_connectionCount;
        DebugLog("\nwe declare disconnection - %d\n", slot);
        // Needs the slot's address, so it must come before the reset below.
        m_service.Close(m_addresses[slot], false, 0);
        m_addresses[slot] = NetAddress{};
        m_queues[slot].clear();
        if (m_connectionCount == 0)
            m_connected = false;
    }
    DebugLog("\nFORCE DISCONNECT END");
}

// Meaningful on a guest, where slot 0 holds the host's address; -1 while not connected.
int NetTransmitter::GetHostPing() const { return m_service.GetRoundTrip(m_addresses[0]); }

void NetTransmitter::Stop()
{
    m_addresses[0] = NetAddress{};
    m_mode = MODE_GUEST;
    // Waits up to a second for the closing notices to go out. The tables are reset afterwards,
    // without a disconnect callback for the slots that were in use.
    m_service.Stop(NET_STOP_GRACE_MS);
    ResetTables();
    ClearQueues();
}

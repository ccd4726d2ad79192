/*
 * Runs a small room server: it accepts stream connections, reads packets that begin with a
 * two-byte request id, and writes the replies at fixed byte offsets. Poll takes the lock and calls
 * PollLocked, which accepts sockets, passes received packets to Handle and then erases the closed
 * clients. Handle answers greetings and room requests and gives other ids to HandleLobby. Join and
 * Leave keep Client::room and Room::members in step, and Join calls StartRoom once enough members
 * are in. Clients, rooms and test switches share one recursive lock; without a successful Start a
 * poll does nothing.
 */
#include "tools/roomserver/RoomServer.h"

#include "SDK/Network/RoomServerConnection.h"
#include "SDK/Network/StreamSocket.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
// Fixed part plus entries: 74 bytes, then 24 entries of 12 bytes, 74 + 288 = 362. RoomRecord
// writes this number just before the block.
constexpr int kBlockBytes = 362;
constexpr int kRecordBlock = 46;
constexpr int kNameBytes = 32;
// The packet sizes in the header depend on this: names from byte 515 give 515 + 16 * 32 = 1027,
// and numbers from byte 1103 give 1103 + 16 * 8 = 1231. A larger value would write past both
// buffers.
constexpr int kMaxListed = 16;
// Started rooms stay in m_rooms, so this bounds all rooms made since Start, not just the open
// ones.
constexpr size_t kMaxRooms = 64;

// Writes the low byte first whatever the host's byte order, and drops bits above 16: 2031 (0x07EF)
// becomes EF 07.
void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
// Copies the bits through memcpy, as reading a float through an integer pointer would be undefined
// behaviour.
void PutFloat(uint8_t* at, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    Put32(at, bits);
}
// Does not check the length: the caller must know that two bytes are there.
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The steady clock has no fixed zero, so only differences between two of these values mean
// anything. Clock changes on the machine do not disturb room ages.
int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The least length of each request the game sends (the id included); shorter ones end that client.
int RequestBytes(uint16_t id)
{
    // Handle checks this before it reads a field, so a case that reads further into its packet
    // needs its number raised here first. Ids not listed need only the id itself.
    switch (id)
    {
    case RS_HELLO: return RS_HELLO_BYTES;
    case RS_JOIN_ROOM: return 4;
    case RS_JOIN_ROOM_BY_NAME: return RS_JOIN_BY_NAME_BYTES;
    case RS_ROOM_LOOKUP: return 4;
    case RS_CHAT: return 13;
    case RS_PLATOON_INVITATION:
    case RS_PLATOON_KICK: return 12;
    case RS_CHALLENGE_LIST: return 10;
    case RS_PLATOON_ACCEPT:
    case RS_PLATOON_INVITATION_REJECTED: return 12;
    case RS_CHALLENGE_INVITATION:
    case RS_CHALLENGE_ANSWER_A:
    case RS_CHALLENGE_ANSWER_B:
    case RS_CHALLENGE_START: return 46;
    case RS_CHALLENGE_ENDED_A: return 10;
    default: return 2;
    }
}

// A zero-terminated name of at most kNameBytes - 1 characters from a field.
std::string FieldText(const uint8_t* field, int bytes)
{
    // Stops at the first zero byte or after the given number of bytes, so a field without a zero
    // is still read within its bounds.
    std::string text;
    for (int i = 0; i < bytes && field[i]; ++i)
        text.push_back(static_cast<char>(field[i]));
    return text;
}
} // namespace

RoomServer::RoomServer() = default;

RoomServer::~RoomServer() { Stop(); }

// Cuts a line at 511 characters. The sink is called while the server's lock is held: it may call
// the getters on the same thread, but must not wait for another thread that needs the server.
void RoomServer::Log(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (m_sink)
        m_sink(line);
    else
        fprintf(stderr, "%s\n", line);
}

// Checks the match host before opening the listener, so a bad address leaves the rooms and any
// earlier listener as they were. A failed listen leaves no listener, and polls then do nothing.
bool RoomServer::Start(const RoomServerOptions& options)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_options = options;
    uint32_t matchAddress = 0;
    if (!ParseIPv4(options.matchHost.c_str(), &matchAddress))
    {
        Log("roomserver: the match host %s is no dotted IPv4 address", options.matchHost.c_str());
        return false;
    }
    // A match host on this machine is announced as address 0: the game then uses the room server's address.
    m_matchAddress = (matchAddress >> 24) == 127 ? 0 : matchAddress;
    m_listener.reset(CreateStreamListener());
    if (!m_listener->Listen(options.port))
    {
        Log("roomserver: cannot listen on 127.0.0.1:%d", options.port);
        m_listener.reset();
        return false;
    }
    // A random seed makes the tokens of one run differ from those of the next.
    m_tokenSeed = std::random_device{}();
    m_rooms.clear();
    // Never reallocated: a start adds a room while references to the starting one are held.
    m_rooms.reserve(kMaxRooms);
    // Clamped to 0 to 32, so at least 32 of the kMaxRooms places remain for the rooms StartRoom
    // adds.
    const int count = options.rooms < 0 ? 0 : options.rooms > 32 ? 32 : options.rooms;
    for (int i = 0; i < count; ++i)
    {
        Room room;
        room.id = i + 1;
        room.name = "Room " + std::to_string(i + 1);
        // Listed in reverse order of their ids, so the lobby's sorting shows.
        room.order = static_cast<uint32_t>(100 * (count - i));
        // Staggers the ages: with three rooms they begin at 0, 61 and 122 seconds, while their
        // order values are 300, 200 and 100.
        room.createdAt = NowSeconds() - 61 * i;
        m_rooms.push_back(room);
    }
    Log("roomserver: listening on 127.0.0.1:%d, %d rooms, start at %d, match host %s:%d", m_listener->GetPort(), count,
        options.startAt, options.matchHost.c_str(), options.matchPort);
    return true;
}

void RoomServer::RunInThread()
{
    if (m_running)
        return;
    // Set before the thread begins, or its loop could see false and end at once.
    m_running = true;
    m_thread = std::thread([this] {
        while (m_running)
        {
            Poll();
            // Sleeps outside the lock, which gives callers on other threads their turn between two
            // passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

// Joins the thread before taking the lock: the thread needs that lock to finish its pass, so the
// reverse order could wait forever. For the same reason it must not be called from the log sink on
// the polling thread, which would then join itself. A second call finds nothing left to do.
void RoomServer::Stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Closes the streams directly instead of through CloseClient, so no leave news goes out. The
    // rooms keep their member numbers until the next Start clears them.
    for (auto& client : m_clients)
        client->stream.Close();
    m_clients.clear();
    if (m_listener)
        m_listener->Close();
    m_listener.reset();
}

// Gives 0 before a successful Start and after Stop.
int RoomServer::GetPort() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_listener ? m_listener->GetPort() : 0;
}

uint32_t RoomServer::GetAddress() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_listener ? m_listener->GetAddress() : 0;
}

void RoomServer::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_sink = std::move(sink);
}

void RoomServer::SetBusy(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_busy = on;
}
// An empty text turns this off. Unlike busy and redirect, the text does not end the greeting: the
// room list still follows.
void RoomServer::SetBusyText(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_busyText = text;
}
// Port 0 turns the redirect off, whatever the address.
void RoomServer::SetRedirect(uint32_t address, uint16_t port)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_redirectAddress = address;
    m_redirectPort = port;
}
void RoomServer::SetFailCode(uint16_t code)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_failCode = code;
}
void RoomServer::SetSilentJoins(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_silentJoins = on;
}
void RoomServer::SetDropNewConnections(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_dropNew = on;
}

void RoomServer::SendToAll(const std::vector<uint8_t>& packet)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& client : m_clients)
        if (!client->closing)
            Send(*client, packet);
}

// Closing only marks the clients; the pass that follows erases them. That pass also accepts
// waiting connections, so the count afterwards need not be 0.
void RoomServer::DropAllClients()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& client : m_clients)
        CloseClient(*client, "dropped by the operator");
    PollLocked();
}

// Counts a client that is marked closing until the next pass erases it.
int RoomServer::ClientCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_clients.size());
}
// Includes the connections that were refused at once.
int RoomServer::AcceptedCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_accepted;
}
std::vector<uint8_t> RoomServer::LastHello() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_lastHello;
}
std::vector<std::pair<int, int>> RoomServer::Requests() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_requests;
}
// The bounds check also covers the time before the first request, when the table is still empty.
std::vector<uint8_t> RoomServer::LastRequest(int id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return id >= 0 && id < static_cast<int>(m_lastRequests.size()) ? m_lastRequests[static_cast<size_t>(id)]
                                                                    : std::vector<uint8_t>();
}

int RoomServer::RoomMembers(int roomId) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const Room& room : m_rooms)
        if (room.id == roomId)
            return static_cast<int>(room.members.size());
    return 0;
}
std::vector<uint32_t> RoomServer::Tokens() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_tokens;
}

// Room ids start at 1, so 0, the value of a client in no room, finds nothing. The pointer stays
// good when StartRoom adds a room because Start reserved the space.
RoomServer::Room* RoomServer::FindRoom(int id)
{
    for (Room& room : m_rooms)
        if (room.id == id)
            return &room;
    return nullptr;
}

// Skips closing clients, so a client on its way out is no longer found as a receiver or by a
// lookup.
RoomServer::Client* RoomServer::FindClient(int number)
{
    for (auto& client : m_clients)
        if (client->number == number && !client->closing)
            return client.get();
    return nullptr;
}

// Logs before writing, so detached clients leave the same trace as real ones. A failed write
// closes the client within this call, so closing may be set when it returns.
void RoomServer::Send(Client& client, const std::vector<uint8_t>& packet)
{
    const int id = packet.size() >= 2 ? Get16(packet.data()) : -1;
    Log("roomserver: client %d sent %d (%d bytes)", client.number, id, static_cast<int>(packet.size()));
    if (client.detached)
        return;
    if (!client.stream.Send(packet.data(), static_cast<int>(packet.size())))
        CloseClient(client, "its connection failed");
}

// Sets closing first, because Leave and LeaveLobby can send, and a failed send would come back
// here. The object itself stays in m_clients, which keeps the callers' references good until
// PollLocked or FeedRequests erases it.
void RoomServer::CloseClient(Client& client, const char* why)
{
    if (client.closing)
        return;
    Log("roomserver: client %d closed: %s", client.number, why);
    client.closing = true;
    Leave(client);
    LeaveLobby(client);
    client.stream.Close();
}

void RoomServer::FeedRequests(const uint8_t* data, int size)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto owned = std::make_unique<Client>();
    owned->detached = true;
    owned->number = m_nextNumber++;
    m_clients.push_back(std::move(owned));
    // The reference outlasts growth of m_clients, since the vector holds pointers and not the
    // clients themselves.
    Client& client = *m_clients.back();
    int at = 0;
    while (!client.closing && data && size - at >= 4)
    {
        const uint32_t length = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                                uint32_t(data[at + 3]) << 24;
        at += 4;
        // Compares the length unsigned, before any cast, so a huge value cannot turn negative.
        // With size 10 the first prefix leaves 6 bytes: a length of 6 passes and 7 ends the loop.
        if (length > static_cast<uint32_t>(PacketStream::MAX_FRAME) || length > static_cast<uint32_t>(size - at))
            break;
        const std::vector<uint8_t> packet(data + at, data + at + length);
        at += static_cast<int>(length);
        Handle(client, packet);
    }
    // Closing comes before erasing, so that the client leaves its room and the lobby and no member
    // number outlives it.
    CloseClient(client, "the fed bytes ended");
    for (size_t i = 0; i < m_clients.size(); ++i)
        if (m_clients[i].get() == &client)
        {
            m_clients.erase(m_clients.begin() + static_cast<long>(i));
            break;
        }
}

void RoomServer::Poll()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    PollLocked();
}

// Expects the lock to be held. Erasing waits for the last step because Handle and the methods
// below it work with references to clients.
void RoomServer::PollLocked()
{
    if (!m_listener)
        return;
    while (StreamSocket* socket = m_listener->Accept())
    {
        // Counted before the refusal, so tests can see connections that were dropped.
        ++m_accepted;
        if (m_dropNew || static_cast<int>(m_clients.size()) >= MAX_CLIENTS)
        {
            Log("roomserver: a new connection is closed at once");
            socket->Close();
            // A refused socket is deleted here because no PacketStream has adopted it.
            delete socket;
            continue;
        }
        auto client = std::make_unique<Client>();
        client->stream.Adopt(socket);
        client->number = m_nextNumber++;
        Log("roomserver: client %d connected", client->number);
        m_clients.push_back(std::move(client));
    }
    std::vector<uint8_t> packet;
    for (size_t i = 0; i < m_clients.size(); ++i)
    {
        Client& client = *m_clients[i];
        // Answers all the complete packets one client has waiting before it turns to the next
        // client. The closing flag ends the loop when a request closes its sender.
        while (!client.closing)
        {
            const PacketStream::ReceiveResult result = client.stream.Receive(packet);
            if (result == PacketStream::RECEIVE_NONE)
                break;
            if (result == PacketStream::RECEIVE_LOST)
            {
                CloseClient(client, "lost (closed, failed, or a frame over 8 KiB)");
                break;
            }
            Handle(client, packet);
        }
    }
    // The index moves on only when nothing was erased, as an erase shifts the next client into the
    // same place.
    for (size_t i = 0; i < m_clients.size();)
    {
        if (m_clients[i]->closing)
            m_clients.erase(m_clients.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Records the request before checking its length, so tests also see the ones that are too short.
// Only packets under two bytes, which have no id, go unrecorded.
void RoomServer::Handle(Client& client, const std::vector<uint8_t>& packet)
{
    const int length = static_cast<int>(packet.size());
    if (length < 2)
    {
        Log("roomserver: client %d took a packet of %d bytes", client.number, length);
        CloseClient(client, "a request without its id");
        return;
    }
    const uint16_t id = Get16(packet.data());
    Log("roomserver: client %d took %d (%d bytes)", client.number, id, length);
    m_requests.emplace_back(id, length);
    if (m_lastRequests.size() < 256)
        m_lastRequests.resize(256);
    // Higher ids appear in m_requests only; their bytes are not kept.
    if (id < 256)
        m_lastRequests[id] = packet;
    if (length < RequestBytes(id))
    {
        CloseClient(client, "a request shorter than its fields");
        return;
    }
    switch (id)
    {
    case RS_HELLO:
    {
        m_lastHello = packet;
        client.helloSeen = true;
        client.name = FieldText(packet.data() + 8, kNameBytes);
        if (client.name.empty())
            client.name = "player " + std::to_string(client.number);
        // The order decides which switch wins: busy comes before redirect, and both return before
        // the room list and the lobby. The later steps run only for a client that is let in.
        if (m_busy)
        {
            // Two literal bytes are enough because the id is below 256, which makes its high byte
            // 0.
            Send(client, {static_cast<uint8_t>(RS_SERVER_BUSY), 0});
            return;
        }
        if (m_redirectPort != 0)
        {
            // Laid out as id at 0, address at 2 and port at 6, 8 bytes in all.
            std::vector<uint8_t> redirect(8);
            Put16(redirect.data(), RS_REDIRECT);
            Put32(redirect.data() + 2, m_redirectAddress);
            Put16(redirect.data() + 6, m_redirectPort);
            Send(client, redirect);
            return;
        }
        if (!m_busyText.empty())
        {
            // The extra byte is the terminating zero, left by the fill.
            std::vector<uint8_t> text(2 + m_busyText.size() + 1, 0);
            Put16(text.data(), RS_SERVER_TEXT_FIRST);
            memcpy(text.data() + 2, m_busyText.data(), m_busyText.size());
            Send(client, text);
        }
        // The room list comes unasked, so a quick join takes the first room.
        SendRoomList(client);
        JoinLobby(client, packet);
        return;
    }
    // An unknown id gives a null room, which Join turns into a refusal.
    case RS_JOIN_ROOM: Join(client, FindRoom(Get16(packet.data() + 2))); return;
    case RS_JOIN_ROOM_BY_NAME:
    {
        const std::string name = FieldText(packet.data() + 2, RS_ROOM_NAME_BYTES);
        Room* found = nullptr;
        // Runs on after a match, so the last of several rooms with one name would be taken.
        // Started rooms match too, and Join refuses them.
        for (Room& room : m_rooms)
            if (room.name == name)
                found = &room;
        Join(client, found);
        return;
    }
    case RS_LEAVE_ROOM: Leave(client); return;
    case RS_REFRESH_ROOMS: SendRoomList(client); return;
    case RS_DISCONNECT: CloseClient(client, "it said goodbye"); return;
    case RS_ROOM_LOOKUP:
    {
        // The value names a user; the answer is that user's room.
        const Client* user = FindClient(Get16(packet.data() + 2));
        // A known user outside any room has room 0, which finds no room, so the answer is code 2
        // just as for an unknown user.
        const Room* room = user ? FindRoom(user->room) : nullptr;
        if (room)
            SendRoomRecord(client, *room);
        else
        {
            std::vector<uint8_t> fail(4);
            Put16(fail.data(), RS_FAIL);
            Put16(fail.data() + 2, 2);
            Send(client, fail);
        }
        return;
    }
    default:
        // An id nobody takes is only logged; the connection stays open.
        if (!HandleLobby(client, id, packet))
            Log("roomserver: client %d: request %d is not answered", client.number, id);
        return;
    }
}

// Settles the refusal before changing anything, so a refused client stays in the room it was in.
// The forced code wins over the others; 2 means no such room, 1 a started or full one. The null
// room is never read, since its code is already set by the time the members are counted.
void RoomServer::Join(Client& client, Room* room)
{
    if (m_silentJoins)
        return;
    uint16_t code = m_failCode;
    if (code == 0 && !room)
        code = 2;
    if (code == 0 && (room->started || static_cast<int>(room->members.size()) >= m_options.maxPlayers))
        code = 1;
    if (code != 0)
    {
        std::vector<uint8_t> fail(4);
        Put16(fail.data(), RS_FAIL);
        Put16(fail.data() + 2, code);
        Send(client, fail);
        return;
    }
    // Keeps a client in one room at most. Joining its own room again moves it to the end of the
    // member list.
    Leave(client);
    room->members.push_back(client.number);
    client.room = room->id;
    Send(client, {static_cast<uint8_t>(RS_JOIN_ROOM_OK), 0});
    AnnounceRoomValue(client);
    SendRoomNews(*room);
    // With a start count of 2 the second join starts the room. A count above maxPlayers is not
    // reached: at 16 with 8 players allowed, the ninth join is refused first.
    if (m_options.startAt > 0 && static_cast<int>(room->members.size()) >= m_options.startAt)
        StartRoom(*room);
}

void RoomServer::Leave(Client& client)
{
    Room* room = FindRoom(client.room);
    // Cleared before the announcement, so whatever is told next already sees the client outside
    // the room.
    client.room = 0;
    if (!room)
        return;
    AnnounceRoomValue(client);
    for (size_t i = 0; i < room->members.size(); ++i)
        if (room->members[i] == client.number)
        {
            room->members.erase(room->members.begin() + static_cast<long>(i));
            break;
        }
    // Sent after the removal, so the news shows the smaller list and does not go to the one who
    // left.
    if (!room->members.empty())
        SendRoomNews(*room);
}

// Zero-filled first, so bytes not set below go out as 0. After the block, which ends at 46 + 362 =
// 408, the next field is the order at 558; the age at 562 closes the record at 566.
std::vector<uint8_t> RoomServer::RoomRecord(const Room& room) const
{
    std::vector<uint8_t> record(ROOM_RECORD_BYTES, 0);
    uint8_t* at = record.data();
    Put16(at, RS_ROOM_LIST);
    Put16(at + 2, static_cast<uint32_t>(room.id));
    at[4] = static_cast<uint8_t>(room.members.size());
    at[5] = static_cast<uint8_t>(m_options.maxPlayers);
    // The name field is 34 bytes and ends at 44, exactly where the block length begins; snprintf
    // cuts longer names and keeps the final zero.
    snprintf(reinterpret_cast<char*>(at + 10), 34, "%s", room.name.c_str());
    Put16(at + 44, kBlockBytes);
    // The room block: name, mode 3, map 0, limits; every participant entry free.
    uint8_t* block = at + kRecordBlock;
    snprintf(reinterpret_cast<char*>(block), 32, "%s", room.name.c_str());
    block[32] = 3;
    block[33] = 0;
    block[34] = static_cast<uint8_t>(m_options.maxPlayers);
    block[35] = 100;
    block[37] = static_cast<uint8_t>(room.members.size());
    block[38] = 6;
    Put32(block + 50, 420);
    PutFloat(block + 70, -1.0f);
    for (int i = 0; i < 24; ++i)
        Put32(block + 74 + 12 * i, 255);
    Put32(at + 558, room.order);
    // Sends an age, not a time, because the steady clock's values mean nothing on another machine.
    Put32(at + 562, static_cast<uint32_t>(static_cast<int32_t>(NowSeconds() - room.createdAt)));
    return record;
}

void RoomServer::SendRoomRecord(Client& client, const Room& room) { Send(client, RoomRecord(room)); }

// Sends one packet for each open room and no closing packet; with no open room the client gets
// nothing.
void RoomServer::SendRoomList(Client& client)
{
    // Started rooms stay closed (a further joiner is told the room is full) and are no longer listed.
    for (const Room& room : m_rooms)
        if (!room.started)
            SendRoomRecord(client, room);
}

void RoomServer::SendRoomNews(const Room& room)
{
    std::vector<uint8_t> users(USERS_LIST_BYTES, 0);
    std::vector<uint8_t> stats(STATISTICS_BYTES, 0);
    Put16(users.data(), RS_USERS_LIST);
    Put16(stats.data(), RS_ROOM_STATISTICS);
    // At most 16 members are described, while the statistics still carry the full member count at
    // byte 2.
    const int listed = static_cast<int>(room.members.size()) < kMaxListed ? static_cast<int>(room.members.size()) : kMaxListed;
    users[2] = static_cast<uint8_t>(listed);
    Put16(stats.data() + 2, static_cast<uint32_t>(room.members.size()));
    Put16(stats.data() + 4, 0);
    Put16(stats.data() + 6, static_cast<uint32_t>(m_options.maxPlayers));
    stats[8] = 1;
    stats[72] = 1;
    stats[73] = 10;
    stats[78] = static_cast<uint8_t>(listed);
    // Entry i has the same index in each table. The 32-byte rows from 79 end at 79 + 512 = 591,
    // where the names begin, and those end at 1103, where the user numbers begin.
    for (int i = 0; i < listed; ++i)
    {
        const Client* member = FindClient(room.members[static_cast<size_t>(i)]);
        // A number with no live client still fills its row, as "-", so the later rows do not
        // shift.
        const std::string name = member ? member->name : std::string("-");
        snprintf(reinterpret_cast<char*>(users.data() + 515 + kNameBytes * i), kNameBytes, "%s", name.c_str());
        snprintf(reinterpret_cast<char*>(stats.data() + 591 + kNameBytes * i), kNameBytes, "%s", name.c_str());
        PutFloat(stats.data() + 79 + 32 * i, static_cast<float>(i + 1));
        PutFloat(stats.data() + 79 + 32 * i + 4, -1.0f);
        PutFloat(stats.data() + 79 + 32 * i + 8, 1.0f);
        Put64(stats.data() + 1103 + 8 * i, static_cast<uint64_t>(room.members[static_cast<size_t>(i)]));
    }
    for (int number : room.members)
        if (Client* member = FindClient(number))
        {
            Send(*member, users);
            Send(*member, stats);
        }
}

// Marks the room started for good: SendRoomList then omits it and Join refuses it with code 1.
void RoomServer::StartRoom(Room& room)
{
    room.started = true;
    // A fresh room takes the started one's place in the list (up to kMaxRooms in all).
    if (m_rooms.size() < kMaxRooms)
    {
        Room fresh;
        // Rooms are appended in id order, so the last one has the highest id. The list cannot be
        // empty, as the starting room is in it.
        fresh.id = m_rooms.back().id + 1;
        fresh.name = "Room " + std::to_string(fresh.id);
        fresh.order = room.order;
        fresh.createdAt = NowSeconds();
        m_rooms.push_back(fresh);
    }
    Log("roomserver: room %d starts with %d members", room.id, static_cast<int>(room.members.size()));
    for (int number : room.members)
        if (Client* member = FindClient(number))
            SendStart(*member);
}

void RoomServer::SendStart(Client& member)
{
    // A fresh token for each member: the seed's steps never repeat within 2^32 starts.
    m_tokenSeed = m_tokenSeed * 1664525u + 1013904223u;
    // The low bit is set so that a token is never 0.
    const uint32_t token = m_tokenSeed | 1u;
    // Stored before sending, so Tokens also lists a token whose delivery failed.
    m_tokens.push_back(token);
    std::vector<uint8_t> start(12);
    Put16(start.data(), RS_START);
    Put16(start.data() + 2, static_cast<uint32_t>(m_options.matchPort));
    Put32(start.data() + 4, m_matchAddress);
    Put32(start.data() + 8, token);
    Log("roomserver: client %d start token %u", member.number, token);
    Send(member, start);
}

// Writes each value into options as it is read, so after a false return the earlier arguments have
// already been applied. maxPlayers has no argument and keeps the caller's value.
bool ParseRoomServerArguments(int argc, char** argv, RoomServerOptions& options, std::string& error)
{
    auto number = [&](const char* text, int low, int high, int& out) {
        char* end = nullptr;
        const long value = strtol(text, &end, 10);
        // The whole text must be a number: "12x" stops at x and is refused. Values too large for a
        // long come back as its limit and fail the range check.
        if (!end || *end != '\0' || value < low || value > high)
            return false;
        out = static_cast<int>(value);
        return true;
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // A value out of range makes the condition false, so the argument falls through to the
        // last branch and is reported there.
        if (arg == "--port" && hasValue && number(argv[i + 1], 0, 65535, options.port))
            ++i;
        else if (arg == "--rooms" && hasValue && number(argv[i + 1], 0, 32, options.rooms))
            ++i;
        else if (arg == "--start-at" && hasValue && number(argv[i + 1], 0, 16, options.startAt))
            ++i;
        else if (arg == "--match-host" && hasValue)
        {
            const std::string value = argv[++i];
            const size_t colon = value.rfind(':');
            uint32_t address = 0;
            int port = 0;
            if (colon == std::string::npos || !ParseIPv4(value.substr(0, colon).c_str(), &address) ||
                !number(value.c_str() + colon + 1, 1, 65535, port))
            {
                error = "--match-host wants <address:port>, e.g. 127.0.0.1:2031";
                return false;
            }
            options.matchHost = value.substr(0, colon);
            options.matchPort = port;
        }
        else
        {
            error = "unknown or incomplete argument: " + arg +
                    "\nusage: korvane-roomserver [--port N] [--match-host A.B.C.D:PORT] [--rooms N] [--start-at N]";
            return false;
        }
    }
    return true;
}

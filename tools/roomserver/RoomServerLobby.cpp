// The room server's platoon lobby: its members, platoons, chat, invitations, ready marks, the search queue and
// the challenges between platoons. Every request is read within its bytes (the request table of RoomServer.cpp
// has already refused shorter ones); peer texts are copied as data, never used as a format.
#include "tools/roomserver/RoomServer.h"

#include "SDK/Network/RoomServerConnection.h"

#include <algorithm>
#include <cstring>

namespace
{
// The player record (176): room value, user id, leader id, a value nobody reads, level, name, ready.
constexpr int kRecordBytes = 88;
// Offsets count from the first byte, which holds the message id. The name field fills 52 to 83, so
// the ready byte follows it directly at 84.
constexpr int kRecordRoomValue = 2, kRecordUserId = 4, kRecordLeader = 12, kRecordLevel = 28, kRecordName = 52,
              kRecordReady = 84;
// The field's size, not the longest name: copies stop at 31 bytes so that a zero always ends the
// text.
constexpr int kNameBytes = 32;
constexpr int kPlatoonLimit = 6; // a leader and five members
// The hello's fields the lobby reads.
constexpr int kHelloLobbyFlag = 4, kHelloAccount = 72, kHelloSign = 76, kHelloBrigade = 80, kHelloLevel = 96;
// Chat (179) as the game sends it: length at 2, recipient at 4, flag at 12, text from 13.
constexpr int kChatLength = 2, kChatRecipient = 4, kChatFlag = 12, kChatText = 13;
// The challenge record (46 bytes): options 2..4, mode 5, platoon leader 6, name 14 (32 bytes).
constexpr int kChallengeBytes = 46, kChallengeLeader = 6, kChallengeName = 14;
// The challenge list's entries (198): count byte, leader, name (23 bytes), a second id, a flag.
constexpr int kEntryBytes = 41, kEntryNameBytes = 23;
// Caps the answer built by ChallengeList at 4 + 41 * 64 = 2628 bytes.
constexpr size_t kMaxListedPlatoons = 64;

// Writes the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped without
// notice.
void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void Put64(uint8_t* at, int64_t value)
{
    // The value is shifted as unsigned, so an id with its top bit set is split into bytes like any
    // other.
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at)
{
    // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would run
    // into the sign bit.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
int64_t Get64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return static_cast<int64_t>(value);
}

// Starts a message of the given size with its id in the first two bytes. The rest is zero, so
// callers fill in just the fields they need and text fields end in zeros. The size must be at
// least 2.
std::vector<uint8_t> Packet(uint16_t id, size_t bytes)
{
    std::vector<uint8_t> packet(bytes, 0);
    Put16(packet.data(), id);
    return packet;
}

// A message about one player: the id, then the user id at 4 (and another id at 12 when given).
std::vector<uint8_t> AboutUser(uint16_t id, int64_t userId)
{
    std::vector<uint8_t> packet = Packet(id, 12);
    Put64(packet.data() + 4, userId);
    return packet;
}

// The answer and end messages of challenges: the platoon's leader at 2.
std::vector<uint8_t> AboutPlatoon(uint16_t id, int64_t leader)
{
    std::vector<uint8_t> packet = Packet(id, 10);
    Put64(packet.data() + 2, leader);
    return packet;
}
} // namespace

int RoomServer::LobbyMemberCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int count = 0;
    for (const auto& client : m_clients)
        count += client->lobby && !client->closing ? 1 : 0;
    return count;
}

// Gives 0 when nobody in the lobby has this id. A player without a platoon gets his own id back,
// because everyone starts as the leader of a platoon of one.
int64_t RoomServer::LeaderOf(int64_t userId) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto& client : m_clients)
        if (client->lobby && !client->closing && client->userId == userId)
            return client->leader;
    return 0;
}

// Counts players, not searches: the queue mark sits on the leader, and his whole platoon is added
// for it. A queued leader with two members counts as 3.
int RoomServer::QueuedPlayers() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int count = 0;
    for (const auto& leader : m_clients)
        if (leader->lobby && !leader->closing && leader->queued != 0)
            count += PlatoonSize(leader->userId);
    return count;
}

// Finds a lobby member by user id, or null. Clients that are closing count as gone, so callers
// treat them like unknown ids. The pointer refers to an object owned by m_clients and must not
// outlive its entry there.
RoomServer::Client* RoomServer::FindUser(int64_t userId)
{
    for (auto& client : m_clients)
        if (client->lobby && !client->closing && client->userId == userId)
            return client.get();
    return nullptr;
}

// The leader counts too, since his own leader field holds his own id: a lone player gives 1, an id
// nobody follows gives 0.
int RoomServer::PlatoonSize(int64_t leader) const
{
    int size = 0;
    for (const auto& client : m_clients)
        size += client->lobby && !client->closing && client->leader == leader ? 1 : 0;
    return size;
}

// Builds the full record of one player. It serves both for a newcomer in JoinLobby and for a
// changed room value in AnnounceRoomValue, under the same message id.
std::vector<uint8_t> RoomServer::MemberRecord(const Client& client) const
{
    std::vector<uint8_t> record = Packet(RS_SQUAD_MEMBER_JOINED, kRecordBytes);
    uint8_t* at = record.data();
    // The room value names the player for a room look-up (167): his number while he is in a room.
    Put16(at + kRecordRoomValue, client.room != 0 ? static_cast<uint32_t>(client.number) : 0u);
    Put64(at + kRecordUserId, client.userId);
    Put64(at + kRecordLeader, client.leader);
    uint32_t bits;
    // The level travels as its four raw bytes, with no numeric conversion; JoinLobby takes it from
    // the hello in the same way.
    std::memcpy(&bits, &client.level, 4);
    for (int i = 0; i < 4; ++i)
        at[kRecordLevel + i] = static_cast<uint8_t>(bits >> (8 * i));
    const size_t n = std::min(client.name.size(), static_cast<size_t>(kNameBytes - 1));
    std::memcpy(at + kRecordName, client.name.data(), n);
    at[kRecordReady] = client.ready;
    return record;
}

// Reaches everyone in the lobby, including the player the message is about as long as his lobby
// mark is set.
void RoomServer::SendToLobby(const std::vector<uint8_t>& packet)
{
    for (auto& client : m_clients)
        if (client->lobby && !client->closing)
            Send(*client, packet);
}

void RoomServer::SendToPlatoon(int64_t leader, const std::vector<uint8_t>& packet)
{
    for (auto& client : m_clients)
        if (client->lobby && !client->closing && client->leader == leader)
            Send(*client, packet);
}

// Takes a client into the lobby when his hello asks for it and names a brigade, then introduces
// him and the present members to each other. The hello must hold at least 100 bytes, as the level
// is read from 96 to 99.
void RoomServer::JoinLobby(Client& client, const std::vector<uint8_t>& hello)
{
    const uint8_t* at = hello.data();
    const int64_t brigade = Get64(at + kHelloBrigade);
    if (Get16(at + kHelloLobbyFlag) == 0 || brigade == 0 || client.lobby)
        return;
    // The sign forms the upper half of the user id and the account the lower: sign 1 with account
    // 5 gives 4294967301. Equal accounts under different signs therefore remain different users.
    const int64_t userId = static_cast<int64_t>(static_cast<uint64_t>(Get32(at + kHelloSign)) << 32 | Get32(at + kHelloAccount));
    if (FindUser(userId))
    {
        // One place per user: a second connection under the same id stays out of the lobby.
        Log("roomserver: client %d: user %lld is in the lobby already", client.number, static_cast<long long>(userId));
        return;
    }
    client.lobby = true;
    client.userId = userId;
    // Being his own leader is what marks a player as alone; the platoon checks below compare these
    // two fields.
    client.leader = userId;
    client.ready = 0;
    const uint32_t levelBits = Get32(at + kHelloLevel);
    std::memcpy(&client.level, &levelBits, 4);
    Log("roomserver: client %d joins the platoon lobby as user %lld", client.number, static_cast<long long>(userId));
    // Built once the fields above are set, because the record is read from them. The newcomer gets
    // one record for each member present, and each of them gets this one; he is not sent his own.
    const std::vector<uint8_t> news = MemberRecord(client);
    for (auto& other : m_clients)
        if (other.get() != &client && other->lobby && !other->closing)
        {
            Send(client, MemberRecord(*other));
            Send(*other, news);
        }
}

// Undoes everything that ties the client to others, in an order that matters: the queue, the
// platoon, the lobby mark, then invitations and challenges. A second call does nothing.
void RoomServer::LeaveLobby(Client& client)
{
    if (!client.lobby)
        return;
    // Must come before the platoon breaks up: the cancel message finds its receivers by their
    // leader field, which EndPlatoon changes.
    CancelQueue(client);
    if (client.leader == client.userId)
        EndPlatoon(client);
    else
        LeavePlatoon(client);
    // Cleared before the news goes out, so the one who leaves is not among its receivers.
    client.lobby = false;
    // Despite its name, this id tells the others that a player has left the lobby. A change of
    // leader goes out as RS_SQUAD_MEMBER_LEFT, in SetLeader.
    SendToLobby(AboutUser(RS_SQUAD_MEMBER_CHANGED, client.userId));
    // Invitations and challenges of the one who left go with him.
    for (auto& other : m_clients)
    {
        auto& invited = other->invitedBy;
        invited.erase(std::remove(invited.begin(), invited.end(), client.userId), invited.end());
        if (other->challenged == client.userId || other->acceptedFrom == client.userId)
        {
            other->challenged = other->acceptedFrom = 0;
            if (other->lobby && !other->closing)
                Send(*other, AboutPlatoon(RS_CHALLENGE_ENDED_A, client.userId));
        }
    }
}

void RoomServer::AnnounceRoomValue(const Client& client)
{
    if (client.lobby && !client.closing)
        SendToLobby(MemberRecord(client));
}

// Moves a player to another platoon, or out of one when the leader given is his own id, and tells
// the whole lobby. The ready mark belongs to the old platoon and is dropped.
void RoomServer::SetLeader(Client& member, int64_t leader)
{
    member.leader = leader;
    member.ready = 0;
    std::vector<uint8_t> change = AboutUser(RS_SQUAD_MEMBER_LEFT, member.userId);
    // Grows the 12-byte message to 20, making room for the new leader's id at 12.
    change.resize(20);
    Put64(change.data() + 12, leader);
    SendToLobby(change);
}

// Breaks up a platoon by making each member his own leader. The leader's own field already holds
// his id and stays as it is. If he had no members, nothing is sent.
void RoomServer::EndPlatoon(Client& leader)
{
    bool hadMembers = false;
    for (auto& member : m_clients)
        if (member.get() != &leader && member->lobby && !member->closing && member->leader == leader.userId)
        {
            hadMembers = true;
            SetLeader(*member, member->userId);
            Send(*member, Packet(RS_EVENT_184, 2));
        }
    if (hadMembers && !leader.closing)
        Send(leader, Packet(RS_EVENT_184, 2));
}

void RoomServer::LeavePlatoon(Client& member)
{
    // Kept aside because SetLeader overwrites it, and the old leader is still needed below.
    const int64_t leaderId = member.leader;
    // A leader can't leave this way; his platoon is ended by EndPlatoon.
    if (leaderId == member.userId)
        return;
    SetLeader(member, member.userId);
    if (!member.closing)
        Send(member, Packet(RS_EVENT_184, 2));
    // Runs after the move, so the size no longer includes the member. Of two players one remains,
    // and the leader is told that his platoon is over; of three, two remain and he hears nothing
    // here.
    if (Client* leader = FindUser(leaderId); leader && PlatoonSize(leaderId) <= 1)
        Send(*leader, Packet(RS_EVENT_184, 2));
}

// Rebuilds a chat line for its receivers, with the sender's id taken from his connection and not
// from the packet. The flag is checked first: 1 means platoon, whatever the recipient field says;
// otherwise recipient 0 means the whole lobby.
void RoomServer::Chat(Client& sender, const std::vector<uint8_t>& packet)
{
    const int stated = Get16(packet.data() + kChatLength);
    const int held = static_cast<int>(packet.size()) - kChatText;
    // The stated length comes from the peer and sizes the copy below, so it may not exceed the
    // bytes that arrived. A 20-byte packet holds 7 bytes of text; a stated 8 is dropped, a stated
    // 5 sends the first five.
    if (stated > held)
    {
        Log("roomserver: client %d: a chat line of %d bytes in %d: dropped", sender.number, stated, held);
        return;
    }
    const int64_t recipient = Get64(packet.data() + kChatRecipient);
    const uint8_t flag = packet[kChatFlag];
    // The outgoing header is 21 bytes, 8 more than the incoming one, because the sender's id is
    // added at 4 and moves the recipient to 12 and the flag to 20.
    std::vector<uint8_t> line = Packet(RS_CHAT, 21 + static_cast<size_t>(stated));
    Put16(line.data() + 2, static_cast<uint32_t>(stated));
    Put64(line.data() + 4, sender.userId);
    Put64(line.data() + 12, recipient);
    line[20] = flag;
    std::memcpy(line.data() + 21, packet.data() + kChatText, static_cast<size_t>(stated));
    if (flag == 1)
        SendToPlatoon(sender.leader, line);
    else if (recipient == 0)
        SendToLobby(line);
    else
    {
        // A whisper: the recipient and the sender see it.
        if (Client* to = FindUser(recipient); to && to != &sender)
            Send(*to, line);
        // The sender gets his line back even when the recipient isn't found, and just once when he
        // whispers to himself.
        Send(sender, line);
    }
}

// Puts the leader's platoon in the search queue. The kind is the id of the search request; any
// value but 0 marks the leader as queued.
void RoomServer::QueuePlatoon(Client& client, uint16_t kind)
{
    // A member's search is his leader's to make.
    if (client.leader != client.userId)
        return;
    client.queued = kind;
    SendToPlatoon(client.userId, Packet(RS_QUEUE_STARTED, 2));
    // This platoon may be the one that fills the queue, so the start can follow at once, after the
    // message that the search began.
    StartQueueWhenFull();
}

void RoomServer::CancelQueue(Client& leader)
{
    if (leader.queued == 0)
        return;
    leader.queued = 0;
    SendToPlatoon(leader.userId, Packet(RS_QUEUE_CANCELED, 2));
}

void RoomServer::StartQueueWhenFull()
{
    // With no positive threshold the queue never starts by itself; platoons wait until they cancel
    // or leave.
    if (m_options.startAt <= 0)
        return;
    int waiting = 0;
    for (auto& leader : m_clients)
        if (leader->lobby && !leader->closing && leader->queued != 0)
            waiting += PlatoonSize(leader->userId);
    // The threshold is a minimum. With startAt 4, a waiting platoon of three is not enough; when
    // another three join, all 6 start together.
    if (waiting < m_options.startAt)
        return;
    Log("roomserver: the search queue starts with %d players", waiting);
    // Players are collected first and started afterwards, so every queue mark is already cleared
    // when the first SendStart runs.
    std::vector<Client*> starting;
    for (auto& leader : m_clients)
        if (leader->lobby && !leader->closing && leader->queued != 0)
        {
            leader->queued = 0;
            for (auto& member : m_clients)
                if (member->lobby && !member->closing && member->leader == leader->userId)
                    starting.push_back(member.get());
        }
    for (Client* member : starting)
        SendStart(*member);
}

// Answers with the platoons the client could challenge: every leader but his own, lone players
// included as platoons of one, up to the cap.
void RoomServer::ChallengeList(Client& client)
{
    std::vector<Client*> leaders;
    for (auto& other : m_clients)
        if (other->lobby && !other->closing && other->leader == other->userId && other->leader != client.leader &&
            leaders.size() < kMaxListedPlatoons)
            leaders.push_back(other.get());
    // Four bytes of id and count, then 41 per platoon, so the second entry begins at 45. Entry
    // bytes that are not written below stay zero.
    std::vector<uint8_t> list = Packet(RS_CHALLENGE_STATUS, 4 + kEntryBytes * leaders.size());
    Put16(list.data() + 2, static_cast<uint32_t>(leaders.size()));
    for (size_t i = 0; i < leaders.size(); ++i)
    {
        uint8_t* entry = list.data() + 4 + kEntryBytes * i;
        entry[0] = static_cast<uint8_t>(PlatoonSize(leaders[i]->userId));
        Put64(entry + 1, leaders[i]->userId);
        const size_t n = std::min(leaders[i]->name.size(), static_cast<size_t>(kEntryNameBytes - 1));
        std::memcpy(entry + 9, leaders[i]->name.data(), n);
    }
    Send(client, list);
}

// Carries a challenge through its steps. Every request acts for the sender's leader, whichever
// member sent it. The challenger's challenged field names his target; the target's acceptedFrom
// names the challenger once he agrees. A start needs both.
void RoomServer::Challenge(Client& client, uint16_t id, const std::vector<uint8_t>& packet)
{
    Client* leader = FindUser(client.leader);
    if (!leader)
        return;
    // Only the 46-byte records name another platoon; a cancel (202) is 10 bytes.
    const int64_t other = packet.size() >= static_cast<size_t>(kChallengeBytes) ? Get64(packet.data() + kChallengeLeader) : 0;
    switch (id)
    {
    case RS_CHALLENGE_INVITATION:
    {
        Client* target = FindUser(other);
        // A challenge must go to the leader of another platoon; an ordinary member's id, or one's
        // own leader, is ignored.
        if (!target || target->leader != target->userId || target->userId == leader->userId)
            return;
        leader->challenged = target->userId;
        leader->challengeRecord.assign(packet.begin(), packet.begin() + kChallengeBytes);
        std::vector<uint8_t> record(packet.begin(), packet.begin() + kChallengeBytes);
        // The packet names the target, but the target needs to know who is asking, so the copy
        // carries the challenger's id and name instead. Options and mode pass through unchanged.
        Put64(record.data() + kChallengeLeader, leader->userId);
        // The whole field is cleared first; a shorter name would otherwise leave the end of the
        // packet's text behind it.
        std::memset(record.data() + kChallengeName, 0, 32);
        const size_t n = std::min(leader->name.size(), static_cast<size_t>(31));
        std::memcpy(record.data() + kChallengeName, leader->name.data(), n);
        Send(*target, record);
        return;
    }
    case RS_CHALLENGE_ANSWER_A:
    case RS_CHALLENGE_ANSWER_B:
    {
        Client* challenger = FindUser(other);
        // An answer counts only while the challenger still has this leader as his target, so a
        // late answer to a dropped or redirected challenge does nothing.
        if (!challenger || challenger->challenged != leader->userId)
            return;
        // Accepting leaves the challenger's mark in place, since the start checks it; the other
        // answer clears it and so ends the challenge.
        if (id == RS_CHALLENGE_ANSWER_A)
            leader->acceptedFrom = challenger->userId;
        else
            challenger->challenged = 0;
        Send(*challenger, AboutPlatoon(id, leader->userId));
        return;
    }
    case RS_CHALLENGE_ENDED_A:
    {
        // Either side may end it: the challenger finds his opponent in challenged, the one who
        // accepted finds him in acceptedFrom.
        const int64_t opponent = leader->challenged != 0 ? leader->challenged : leader->acceptedFrom;
        leader->challenged = leader->acceptedFrom = 0;
        if (Client* peer = FindUser(opponent))
        {
            // The peer's marks are cleared only if they name this leader, as he may by now be
            // dealing with a third platoon.
            if (peer->challenged == leader->userId)
                peer->challenged = 0;
            if (peer->acceptedFrom == leader->userId)
                peer->acceptedFrom = 0;
            Send(*peer, AboutPlatoon(RS_CHALLENGE_ENDED_A, leader->userId));
        }
        return;
    }
    case RS_CHALLENGE_START:
    {
        Client* target = FindUser(other);
        // Only the challenger's side can start, and only after the target accepted this very
        // challenge: if 10 challenged 20, then 10's challenged must be 20 and 20's acceptedFrom
        // must be 10.
        if (!target || leader->challenged != target->userId || target->acceptedFrom != leader->userId)
            return;
        leader->challenged = 0;
        target->acceptedFrom = 0;
        Log("roomserver: platoon %lld meets platoon %lld", static_cast<long long>(leader->userId),
            static_cast<long long>(target->userId));
        // Both platoons are queued (195, so the game takes the start), told the challenge ended (204), started.
        std::vector<Client*> starting;
        for (auto& member : m_clients)
            if (member->lobby && !member->closing &&
                (member->leader == leader->userId || member->leader == target->userId))
                starting.push_back(member.get());
        for (Client* member : starting)
        {
            Send(*member, Packet(RS_QUEUE_STARTED, 2));
            Send(*member, AboutPlatoon(RS_CHALLENGE_ENDED_B, member->leader == leader->userId ? target->userId
                                                                                               : leader->userId));
        }
        // A separate pass, so both platoons have all been sent their queue and end messages before
        // the first player is started.
        for (Client* member : starting)
            SendStart(*member);
        return;
    }
    default: return;
    }
}

// Returns false only for ids that aren't lobby requests, leaving them to the caller. True means
// the request was taken, even if it was ignored.
bool RoomServer::HandleLobby(Client& client, uint16_t id, const std::vector<uint8_t>& packet)
{
    // RS_CHALLENGE_STATUS lies inside the range but is the server's own reply to a list request,
    // so it is not accepted from a client.
    const bool known = id == RS_SEARCH_CANCEL || (id >= RS_CHAT && id <= RS_SEARCH) || id == RS_SEARCH_B ||
                       (id >= RS_CHALLENGE_LIST && id <= RS_CHALLENGE_START && id != RS_CHALLENGE_STATUS);
    if (!known)
        return false;
    if (!client.lobby)
    {
        Log("roomserver: client %d: request %d outside the platoon lobby: ignored", client.number, id);
        return true;
    }
    switch (id)
    {
    case RS_CHAT: Chat(client, packet); break;
    case RS_PLATOON_INVITATION:
    {
        Client* invitee = FindUser(Get64(packet.data() + 4));
        // Only a lone player, invited by a leader or a lone player whose platoon has room.
        if (!invitee || invitee == &client || client.leader != client.userId || invitee->leader != invitee->userId ||
            PlatoonSize(client.userId) >= kPlatoonLimit)
            break;
        // A repeated invitation is recorded once but announced again, so one accept or refusal
        // settles it.
        if (std::find(invitee->invitedBy.begin(), invitee->invitedBy.end(), client.userId) == invitee->invitedBy.end())
            invitee->invitedBy.push_back(client.userId);
        Send(*invitee, AboutUser(RS_PLATOON_INVITATION, client.userId));
        break;
    }
    case RS_PLATOON_ACCEPT:
    {
        const int64_t inviterId = Get64(packet.data() + 4);
        auto& invited = client.invitedBy;
        const auto found = std::find(invited.begin(), invited.end(), inviterId);
        Client* inviter = FindUser(inviterId);
        if (found == invited.end() || !inviter)
            break;
        // The invitation is used up before the checks below; if they fail, the player needs a new
        // one.
        invited.erase(found);
        // Things may have changed since the invitation: the inviter may have joined someone else
        // or filled his platoon. A player who leads others can't join either, as his members would
        // be left following someone who no longer leads.
        if (inviter->leader != inviter->userId || client.leader != client.userId || PlatoonSize(client.userId) > 1 ||
            PlatoonSize(inviter->userId) >= kPlatoonLimit)
            break;
        SetLeader(client, inviter->userId);
        break;
    }
    case RS_PLATOON_INVITATION_REJECTED:
    {
        const int64_t inviterId = Get64(packet.data() + 4);
        auto& invited = client.invitedBy;
        invited.erase(std::remove(invited.begin(), invited.end(), inviterId), invited.end());
        if (Client* inviter = FindUser(inviterId))
            Send(*inviter, AboutUser(RS_PLATOON_INVITATION_REJECTED, client.userId));
        break;
    }
    case RS_PLATOON_KICK:
    {
        Client* member = FindUser(Get64(packet.data() + 4));
        // Matching the member's leader to the sender is the whole permission check: nobody but the
        // member's own leader passes it.
        if (member && member != &client && member->leader == client.userId)
            LeavePlatoon(*member);
        break;
    }
    case RS_PLATOON_LEAVE:
        // No one takes over from a leader who leaves; his platoon ends and each member is alone
        // again.
        if (client.leader == client.userId)
            EndPlatoon(client);
        else
            LeavePlatoon(client);
        break;
    case RS_REQUEST_ACCEPTED:
    case RS_REQUEST_REFUSED:
        client.ready = id == RS_REQUEST_ACCEPTED ? 1 : 0;
        SendToLobby(AboutUser(id, client.userId));
        break;
    case RS_SEARCH:
    case RS_SEARCH_B: QueuePlatoon(client, id); break;
    case RS_SEARCH_CANCEL:
        // Any member may cancel the search, though only a leader can begin one: the request is
        // passed on to the leader, who holds the queue mark.
        if (Client* leader = FindUser(client.leader))
            CancelQueue(*leader);
        break;
    case RS_CHALLENGE_LIST: ChallengeList(client); break;
    default: Challenge(client, id, packet); break;
    }
    return true;
}

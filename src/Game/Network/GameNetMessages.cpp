/*
 * Lists the match messages and implements the parts of the field writer and reader that need
 * checks. A message's Fields runs against either one, and a failure does not stop it: the writer
 * overruns its buffer on purpose, the reader clears m_ok, and the remaining fields are still
 * visited. The outcome is therefore known only at the end, through the buffer's fail flag or
 * Valid(), and the fields must not be used before that.
 */
#include "Game/Network/GameNetMessages.h"

#include <iterator>

namespace
{

// A row is identified by id and sender together, since ids such as 0, 3 and 72 occur in both
// directions with different layouts or delivery. The marker column repeats what the message's
// Fields writes and checks, so the two must be changed together. For damage the marker is a single
// byte on the wire, although the column is 32 bits wide.
const GameNetMessageInfo kGameNetMessages[] = {
    // Sent by a guest, read by the host.
    {NET_MSG_PLAYER_JOINED, NET_FROM_GUEST, NET_MARKER_PLAYER, NET_DELIVERY_RELIABLE, false, "join"},
    {NET_MSG_OBJECT_STATE, NET_FROM_GUEST, 0, NET_DELIVERY_BY_OBJECT, true, "object state"},
    {NET_MSG_CONTROL_OPTIONS, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "control options"},
    {NET_MSG_KILL, NET_FROM_GUEST, NET_MARKER_KILL, NET_DELIVERY_RELIABLE, false, "kill"},
    {NET_MSG_WEAPON_FIRED, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "weapon fired"},
    {NET_MSG_READY, NET_FROM_GUEST, NET_MARKER_READY, NET_DELIVERY_RELIABLE, false, "ready"},
    {NET_MSG_STATE_CHANGED, NET_FROM_GUEST, NET_MARKER_STATE_CHANGED, NET_DELIVERY_RELIABLE, false, "new state"},
    {NET_MSG_CHAT, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "chat"},
    {NET_MSG_REPOSITION_REQUEST, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "reposition request"},
    {NET_MSG_SYNC_REQUEST, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "sync request"},
    {NET_MSG_CARD_APPLIED, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "card applied"},
    {NET_MSG_AMMO_SELECTED, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "ammunition selected"},
    {NET_MSG_PLAYER_STACK, NET_FROM_GUEST, 0, NET_DELIVERY_RELIABLE, false, "player stack"},
    // Sent by the host, read by a guest.
    {NET_MSG_PLAYER_JOINED, NET_FROM_HOST, NET_MARKER_PLAYER, NET_DELIVERY_RELIABLE, true, "player joined"},
    {NET_MSG_PLAYER_LEFT, NET_FROM_HOST, NET_MARKER_PLAYER_LEFT, NET_DELIVERY_RELIABLE, false, "player left"},
    {NET_MSG_JOIN_ACCEPTED, NET_FROM_HOST, NET_MARKER_JOIN_ACCEPTED, NET_DELIVERY_RELIABLE, false, "join accepted"},
    {NET_MSG_OBJECT_STATE, NET_FROM_HOST, 0, NET_DELIVERY_UNRELIABLE, true, "object state"},
    {NET_MSG_DAMAGE, NET_FROM_HOST, NET_MARKER_DAMAGE, NET_DELIVERY_UNRELIABLE, false, "damage"},
    {NET_MSG_JOIN_INVITE, NET_FROM_HOST, NET_MARKER_JOIN_INVITE, NET_DELIVERY_RELIABLE, false, "join invitation"},
    {NET_MSG_CONTROL_OPTIONS, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "control options"},
    {NET_MSG_WEAPON_FIRED, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "weapon fired"},
    {NET_MSG_WEATHER, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "weather"},
    {NET_MSG_EXISTING_PLAYER, NET_FROM_HOST, NET_MARKER_PLAYER, NET_DELIVERY_RELIABLE, true, "existing player"},
    {NET_MSG_READY_REQUEST, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "ready request"},
    {NET_MSG_RESPAWN, NET_FROM_HOST, NET_MARKER_RESPAWN, NET_DELIVERY_RELIABLE, false, "respawn"},
    {NET_MSG_STATE_CHANGED, NET_FROM_HOST, NET_MARKER_STATE_CHANGED, NET_DELIVERY_RELIABLE, false, "object state changed"},
    {NET_MSG_OBJECT_NAME, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "object name"},
    {NET_MSG_TEAM_DATA, NET_FROM_HOST, 0, NET_DELIVERY_BY_CALLER, true, "team data"},
    {NET_MSG_BASE_STATE, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "base state"},
    {NET_MSG_MATCH_STATE, NET_FROM_HOST, NET_MARKER_MATCH_STATE, NET_DELIVERY_RELIABLE, false, "match state"},
    {NET_MSG_CHAT, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "chat"},
    {NET_MSG_REPOSITION, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "reposition"},
    {NET_MSG_WEAPON_EVENT, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "weapon event"},
    {NET_MSG_PROJECTILE_IMPACT, NET_FROM_HOST, 0, NET_DELIVERY_UNRELIABLE, false, "projectile impact"},
    {NET_MSG_SYNC_ANSWER, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "sync answer"},
    {NET_MSG_CARD_APPLIED, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "card applied"},
    {NET_MSG_AMMO_SELECTED, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "ammunition selected"},
    {NET_MSG_RESPAWN_STACK, NET_FROM_HOST, NET_MARKER_RESPAWN, NET_DELIVERY_RELIABLE, false, "respawn with stack"},
    {NET_MSG_COMPUTER_PARTICIPANT, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, true, "computer participant"},
    {NET_MSG_PARTICIPANT_REMOVED, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "participant removed"},
    {NET_MSG_SERVER_TEXT, NET_FROM_HOST, 0, NET_DELIVERY_RELIABLE, false, "server text"},
};
} // namespace

const GameNetMessageInfo* GetGameNetMessageTable(int* outCount)
{
    if (outCount)
        *outCount = static_cast<int>(std::size(kGameNetMessages));
    return kGameNetMessages;
}

// Matching on the id alone would return the guest's row for a host message, as the guest rows come
// first. The result points into the static table and stays valid.
const GameNetMessageInfo* FindGameNetMessage(uint8_t id, GameNetSender sender)
{
    for (const GameNetMessageInfo& info : kGameNetMessages)
        if (info.id == id && info.sender == sender)
            return &info;
    return nullptr;
}

void NetMessageWriter::Blob16(NetBytes& bytes)
{
    if (bytes.length < 0 || bytes.length > 0xFFFF)
    {
        // Cannot be described by the length field: fail the message rather than send a lie.
        m_buffer.Skip(m_buffer.Remaining() + 1);
        return;
    }
    // The range check above makes this cast lossless; 65536 would otherwise be sent as length 0.
    m_buffer.WriteUInt16(static_cast<uint16_t>(bytes.length));
    m_buffer.WriteBytes(bytes.data, bytes.length);
}

void NetMessageWriter::Fixed(NetBytes& bytes, int n)
{
    if (bytes.length != n)
    {
        // The same deliberate overrun as in Blob16. No length travels with a fixed field, so a run
        // of the wrong size would shift every field after it for the reader.
        m_buffer.Skip(m_buffer.Remaining() + 1);
        return;
    }
    m_buffer.WriteBytes(bytes.data, n);
}

void NetMessageReader::Skip(int n)
{
    // Tested before skipping, while Remaining() still tells how many bytes there were.
    if (n > m_buffer.Remaining())
        m_ok = false;
    m_buffer.Skip(n);
}

void NetMessageReader::Target16(int32_t& id)
{
    // The value is stored before it is checked, so after a failure id may hold something like
    // 1024.
    id = m_buffer.ReadUInt16();
    Check(id <= NET_MAX_TARGET_ID);
}

void NetMessageReader::OptionalTarget16(int32_t& id)
{
    // Read as signed so that 0xFFFF becomes -1, meaning no target; 0xFFFE becomes -2 and fails the
    // check.
    id = m_buffer.ReadInt16();
    Check(id >= -1 && id <= NET_MAX_TARGET_ID);
}

void NetMessageReader::Target32(int32_t& id)
{
    const uint32_t raw = m_buffer.ReadUInt32();
    // The full 32 bits are checked before the mask. 0x00010005 would otherwise be cut down to the
    // valid-looking id 5.
    Check(raw <= static_cast<uint32_t>(NET_MAX_TARGET_ID));
    id = static_cast<int32_t>(raw & 0xFFFFu);
}

void NetMessageReader::WStr(std::u16string& text)
{
    text.clear();
    while (true)
    {
        // Each pass consumes one unit, so the loop ends at the terminator or at the end of the
        // packet. Text without a terminator is invalid, and so is a single leftover byte.
        if (m_buffer.Remaining() < 2)
        {
            m_ok = false;
            return;
        }
        const char16_t unit = static_cast<char16_t>(m_buffer.ReadUInt16());
        if (unit == 0)
            return;
        text.push_back(unit);
    }
}

void NetMessageReader::CStr(std::string& text)
{
    text.clear();
    while (true)
    {
        // As in WStr, the packet's end bounds the loop and a missing terminator invalidates the
        // message.
        if (m_buffer.Remaining() < 1)
        {
            m_ok = false;
            return;
        }
        const char c = static_cast<char>(m_buffer.ReadUInt8());
        if (c == 0)
            return;
        text.push_back(c);
    }
}

void NetMessageReader::Blob16(NetBytes& bytes)
{
    const int length = m_buffer.ReadUInt16();
    // The length comes from the sender and is not trusted here; Fixed compares it with the bytes
    // left.
    Fixed(bytes, length);
}

void NetMessageReader::Fixed(NetBytes& bytes, int n)
{
    // Cleared first, so a failed read leaves null and length 0 instead of an earlier run.
    bytes = NetBytes{};
    if (n < 0 || m_buffer.Failed() || n > m_buffer.Remaining())
    {
        m_ok = false;
        return;
    }
    // Nothing is copied: the run points into the packet and must be used or copied while that
    // memory is intact. The address is taken before Skip moves the position.
    bytes.data = m_buffer.GetData() + m_buffer.GetPos();
    bytes.length = n;
    m_buffer.Skip(n);
}

void NetMessageReader::Rest(NetBytes& bytes)
{
    const int left = m_buffer.Remaining();
    // Takes everything left, so it has to be the last field read. The clamp does not hide an
    // overrun: with left at -1, Fixed still finds 0 > -1 and fails the message.
    Fixed(bytes, left < 0 ? 0 : left);
}

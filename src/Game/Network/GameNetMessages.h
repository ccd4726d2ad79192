#pragma once
// The match protocol: one message per transport packet, a one-byte GameNetMessageId at its head and
// little-endian fields behind it (the transport's 134 in front of it is already gone here).
//
//   guest                                   host
//   connect ------------------------------>  (connection event)
//           <------------------------------ 6 join invitation
//   0 join -------------------------------->
//           <------------------------------ 2 join accepted, 54 per participant, 82 team data, 84 match state,
//                                           55 ready request
//   35 ready ------------------------------>  (from now on the guest gets object states, 3)
//   3 own state, 9/85/88/99/100/103/104 -->  <-- 0/1/3/5/7/9/12/56/72/81..87/97/98/100/103/105/112..114
//
// Every message is one struct whose Fields(visitor) lists its fields in wire order; the writer and the reader
// are visitors over a bounded DataBuffer, so one list serves both directions. Reading is strict: a field that
// runs past the end, a marker that differs, a target id above 1023 or a length that overruns the bytes left
// makes the whole message invalid, and nothing of it is applied. Bytes after the last field are ignored.
//
// The table (GameNetMessageTable) is the one list of ids with their sender, marker, delivery and whether the
// compression frame may be offered; dispatch and tests walk it.
#include "Game/Network/GameNetMarkers.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <string>

enum GameNetMessageId : uint8_t
{
    NET_MSG_PLAYER_JOINED = 0, // guest: join; host: a participant joined
    NET_MSG_PLAYER_LEFT = 1,
    NET_MSG_JOIN_ACCEPTED = 2,
    NET_MSG_OBJECT_STATE = 3,
    NET_MSG_DAMAGE = 5,
    NET_MSG_JOIN_INVITE = 6,
    NET_MSG_CONTROL_OPTIONS = 7,
    NET_MSG_KILL = 8,
    NET_MSG_WEAPON_FIRED = 9,
    NET_MSG_WEATHER = 12,
    NET_MSG_READY = 35,
    NET_MSG_EXISTING_PLAYER = 54,
    NET_MSG_READY_REQUEST = 55,
    NET_MSG_RESPAWN = 56,
    NET_MSG_STATE_CHANGED = 72,
    NET_MSG_OBJECT_NAME = 81,
    NET_MSG_TEAM_DATA = 82,
    NET_MSG_BASE_STATE = 83,
    NET_MSG_MATCH_STATE = 84,
    NET_MSG_CHAT = 85,
    NET_MSG_REPOSITION = 86,
    NET_MSG_WEAPON_EVENT = 87,
    NET_MSG_REPOSITION_REQUEST = 88,
    NET_MSG_PROJECTILE_IMPACT = 97,
    NET_MSG_SYNC_ANSWER = 98,
    NET_MSG_SYNC_REQUEST = 99,
    NET_MSG_CARD_APPLIED = 100,
    NET_MSG_AMMO_SELECTED = 103,
    NET_MSG_PLAYER_STACK = 104,
    NET_MSG_RESPAWN_STACK = 105,
    NET_MSG_COMPUTER_PARTICIPANT = 112,
    NET_MSG_PARTICIPANT_REMOVED = 113,
    NET_MSG_SERVER_TEXT = 114,
};

// Who sends a row of the table (an id may mean different messages in the two directions).
enum GameNetSender : uint8_t
{
    NET_FROM_GUEST = 0,
    NET_FROM_HOST = 1,
};

enum GameNetDelivery : uint8_t
{
    NET_DELIVERY_RELIABLE = 0,
    NET_DELIVERY_UNRELIABLE = 1,
    NET_DELIVERY_BY_OBJECT = 2, // the object's state writer chooses (3)
    NET_DELIVERY_BY_CALLER = 3, // the sender's flag chooses (82)
};

struct GameNetMessageInfo
{
    uint8_t id;
    GameNetSender sender;
    uint32_t marker; // 0: no marker word
    GameNetDelivery delivery;
    bool compressible;
    const char* name;
};

// Target ids are 0 to 1023 (16 bits on the wire).
constexpr int NET_MAX_TARGET_ID = 1023;
// The cid of a participant that is not a human player.
constexpr uint8_t NET_CID_NONE = 255;
// Bytes of a score record in message 82 and of a team block's score.
constexpr int NET_SCORE_RECORD_BYTES = 108;
constexpr int NET_TEAM_SCORE_BYTES = 117;
constexpr int NET_TEAM_ENTRY_BYTES = 2 + NET_SCORE_RECORD_BYTES;
constexpr int NET_TEAM_BLOCK_BYTES = 2 + NET_TEAM_SCORE_BYTES;
constexpr int NET_MAX_TEAM_BLOCKS = 3;
constexpr int NET_HIT_RECORD_BYTES = 12;
constexpr int NET_STATE_CHANGE_RECORD_BYTES = 4;

// The table's rows, and the row of an id sent by that side (null: no such message).
const GameNetMessageInfo* GetGameNetMessageTable(int* outCount);
const GameNetMessageInfo* FindGameNetMessage(uint8_t id, GameNetSender sender);

// A run of bytes: inside the packet being read (valid while the packet is), or the caller's bytes to write.
struct NetBytes
{
    const uint8_t* data = nullptr;
    int length = 0;
};

// Writes fields into a bounded DataBuffer; the buffer's fail flag tells when the message did not fit.
class NetMessageWriter
{
public:
    explicit NetMessageWriter(DataBuffer& buffer) : m_buffer(buffer) {}
    void U8(uint8_t& v) { m_buffer.WriteUInt8(v); }
    void U16(uint16_t& v) { m_buffer.WriteUInt16(v); }
    void U32(uint32_t& v) { m_buffer.WriteUInt32(v); }
    void I64(int64_t& v) { m_buffer.WriteInt64(v); }
    void F32(float& v) { m_buffer.WriteFloat(v); }
    void Vec3(Vector3& v) { m_buffer.WriteVector3(v); }
    void Quat(Quaternion& q) { m_buffer.WriteQuaternion(q); }
    void Marker(uint32_t marker) { m_buffer.WriteUInt32(marker); }
    void MarkerByte(uint8_t marker) { m_buffer.WriteUInt8(marker); }
    void Skip(int n)
    {
        for (int i = 0; i < n; ++i)
            m_buffer.WriteUInt8(0);
    }
    void Target16(int32_t& id) { m_buffer.WriteUInt16(static_cast<uint16_t>(id)); }
    // -1 travels as 0xFFFF.
    void OptionalTarget16(int32_t& id) { m_buffer.WriteInt16(static_cast<int16_t>(id)); }
    void Target32(int32_t& id) { m_buffer.WriteUInt32(static_cast<uint32_t>(id)); }
    void WStr(std::u16string& text) { m_buffer.WriteWString(text.c_str()); }
    void CStr(std::string& text) { m_buffer.WriteString(text.c_str()); }
    // uint16 length, then the bytes (a build in its binary form).
    void Blob16(NetBytes& bytes);
    void Fixed(NetBytes& bytes, int n);
    void Rest(NetBytes& bytes) { m_buffer.WriteBytes(bytes.data, bytes.length); }
    // The reader's checks; a writer writes what it is given.
    void Check(bool) {}

private:
    DataBuffer& m_buffer;
};

// Reads fields from a bounded DataBuffer over the packet; Valid() is false once any field failed.
class NetMessageReader
{
public:
    explicit NetMessageReader(DataBuffer& buffer) : m_buffer(buffer) {}
    void U8(uint8_t& v) { v = m_buffer.ReadUInt8(); }
    void U16(uint16_t& v) { v = m_buffer.ReadUInt16(); }
    void U32(uint32_t& v) { v = m_buffer.ReadUInt32(); }
    void I64(int64_t& v) { v = m_buffer.ReadInt64(); }
    void F32(float& v) { v = m_buffer.ReadFloat(); }
    void Vec3(Vector3& v) { m_buffer.ReadVector3(v); }
    void Quat(Quaternion& q) { m_buffer.ReadQuaternion(q); }
    void Marker(uint32_t marker) { Check(m_buffer.ReadUInt32() == marker); }
    void MarkerByte(uint8_t marker) { Check(m_buffer.ReadUInt8() == marker); }
    void Skip(int n);
    void Target16(int32_t& id);
    void OptionalTarget16(int32_t& id);
    void Target32(int32_t& id);
    void WStr(std::u16string& text);
    void CStr(std::string& text);
    void Blob16(NetBytes& bytes);
    void Fixed(NetBytes& bytes, int n);
    void Rest(NetBytes& bytes);
    void Check(bool condition)
    {
        if (!condition)
            m_ok = false;
    }
    bool Valid() const { return m_ok && !m_buffer.Failed(); }

private:
    DataBuffer& m_buffer;
    bool m_ok = true;
};

// ---- Messages a guest sends --------------------------------------------------------------------------

struct NetJoin // 0
{
    NetBytes stack;
    std::u16string displayName;
    int64_t accountNumber = 0;
    int64_t brigadeId = 0;
    uint8_t level = 0;
    uint32_t controlOptions = 0;
    uint32_t mmr = 0;
    uint32_t startToken = 0;
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_PLAYER);
        v.Blob16(stack);
        v.WStr(displayName);
        v.I64(accountNumber);
        v.I64(brigadeId);
        v.U8(level);
        v.U32(controlOptions);
        v.U32(mmr);
        v.U32(startToken);
    }
};

struct NetObjectState // 3, both directions
{
    uint8_t serial = 0;
    int32_t targetId = 0;
    NetBytes state;
    template <class V> void Fields(V& v)
    {
        v.U8(serial);
        v.Target32(targetId);
        v.Rest(state);
    }
};

struct NetControlOptions // 7 from a guest
{
    uint32_t options = 0;
    template <class V> void Fields(V& v) { v.U32(options); }
};

struct NetKill // 8: no guest sends it; the host only logs it
{
    int32_t targetId = 0;
    template <class V> void Fields(V& v)
    {
        v.Skip(2);
        v.Marker(NET_MARKER_KILL);
        v.Target16(targetId);
    }
};

struct NetWeaponFired // 9, both directions
{
    int32_t targetId = 0;
    Vector3 position;
    Vector3 direction;
    uint8_t fireFlag = 0;
    uint8_t weaponIndex = 255;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.Vec3(position);
        v.Vec3(direction);
        v.U8(fireFlag);
        v.U8(weaponIndex);
    }
};

struct NetReady // 35
{
    template <class V> void Fields(V& v) { v.Marker(NET_MARKER_READY); }
};

struct NetGuestStateChanged // 72 from a guest: no guest sends it; the host only logs it
{
    int32_t targetId = 0;
    template <class V> void Fields(V& v)
    {
        v.Skip(2);
        v.Marker(NET_MARKER_STATE_CHANGED);
        v.Skip(1);
        v.Target32(targetId);
    }
};

struct NetGuestChat // 85 from a guest
{
    int32_t targetId = 0;
    std::u16string text;
    uint8_t flag = 0;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.WStr(text);
        v.U8(flag);
    }
};

struct NetTargetOnly // 88 reposition request
{
    int32_t targetId = 0;
    template <class V> void Fields(V& v) { v.Target16(targetId); }
};

struct NetSyncRequest // 99
{
    uint16_t value = 0;
    template <class V> void Fields(V& v) { v.U16(value); }
};

struct NetCardApplied // 100, both directions
{
    int32_t targetId = 0;
    uint8_t cardIndex = 255;
    uint8_t flag = 0;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U8(cardIndex);
        v.U8(flag);
    }
};

struct NetAmmoSelected // 103, both directions
{
    int32_t targetId = 0;
    uint8_t weaponIndex = 0;
    uint8_t ammoIndex = 0;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U8(weaponIndex);
        v.U8(ammoIndex);
    }
};

struct NetPlayerStack // 104
{
    NetBytes stack;
    template <class V> void Fields(V& v) { v.Blob16(stack); }
};

// ---- Messages the host sends -------------------------------------------------------------------------

struct NetPlayerJoined // 0 and 54 (existing player); 112 has the same tail behind a cid of 255
{
    uint8_t cid = NET_CID_NONE;
    uint8_t serial = 0;
    int32_t targetId = 0;
    uint32_t definitionKind = 0;
    NetBytes creation;
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_PLAYER);
        v.U8(cid);
        v.U8(serial);
        v.Target32(targetId);
        v.U32(definitionKind);
        v.Rest(creation);
    }
};

struct NetPlayerLeft // 1
{
    uint8_t flag = 0;
    int32_t targetId = 0;
    template <class V> void Fields(V& v)
    {
        v.U8(flag);
        v.Target16(targetId);
        v.Marker(NET_MARKER_PLAYER_LEFT);
    }
};

struct NetJoinAccepted // 2
{
    uint32_t seed = 0;
    NetBytes setup; // the match setup in its binary form
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_JOIN_ACCEPTED);
        v.U32(seed);
        v.Rest(setup);
    }
};

struct NetDamage // 5
{
    int32_t targetId = 0;
    float life = 0.0f;
    NetBytes hit; // the hit record, 12 bytes
    template <class V> void Fields(V& v)
    {
        v.MarkerByte(NET_MARKER_DAMAGE);
        v.Target16(targetId);
        v.F32(life);
        v.Fixed(hit, NET_HIT_RECORD_BYTES);
    }
};

struct NetJoinInvite // 6
{
    uint32_t cloudSeed = 0;
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_JOIN_INVITE);
        v.U32(cloudSeed);
    }
};

struct NetHostControlOptions // 7 from the host
{
    int32_t targetId = 0;
    uint32_t options = 0;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U32(options);
    }
};

struct NetWeather // 12
{
    uint8_t kind = 0;
    float timer = 0.0f;
    float density = 0.0f;
    template <class V> void Fields(V& v)
    {
        v.U8(kind);
        v.F32(timer);
        v.F32(density);
    }
};

struct NetReadyRequest // 55
{
    uint8_t cid = 0;
    template <class V> void Fields(V& v)
    {
        uint8_t zero = 0;
        v.U8(cid);
        v.U8(zero);
    }
};

struct NetRespawn // 56
{
    uint8_t serial = 0;
    int32_t targetId = 0;
    float delay = 0.0f;
    Vector3 position;
    Quaternion orientation;
    template <class V> void Fields(V& v)
    {
        v.U8(serial);
        v.Marker(NET_MARKER_RESPAWN);
        v.Target16(targetId);
        v.F32(delay);
        v.Vec3(position);
        v.Quat(orientation);
    }
};

struct NetStateChanged // 72 from the host
{
    int32_t targetId = 0;
    uint8_t state = 0;
    uint8_t hasRecord = 0;
    NetBytes record; // the state-change record, 4 bytes, when hasRecord is 1
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_STATE_CHANGED);
        v.Target16(targetId);
        v.U8(state);
        v.U8(hasRecord);
        if (hasRecord == 1)
            v.Fixed(record, NET_STATE_CHANGE_RECORD_BYTES);
    }
};

struct NetObjectName // 81
{
    uint8_t targetLow = 0;
    std::string name;
    template <class V> void Fields(V& v)
    {
        v.U8(targetLow);
        v.CStr(name);
    }
};

struct NetTeamData // 82
{
    uint16_t count = 0;
    uint8_t reset = 0;
    NetBytes entries; // count entries: uint16 target id, score record
    NetBytes teams;   // 0 to 3 team blocks: uint16 team index, team score
    template <class V> void Fields(V& v)
    {
        v.U16(count);
        v.U8(reset);
        v.Fixed(entries, count * NET_TEAM_ENTRY_BYTES);
        v.Rest(teams);
        v.Check(teams.length % NET_TEAM_BLOCK_BYTES == 0 && teams.length <= NET_MAX_TEAM_BLOCKS * NET_TEAM_BLOCK_BYTES);
        v.Check(EntryTargetsValid());
    }
    // The target id of entry i (entries must be valid).
    int EntryTarget(int i) const { return entries.data[i * NET_TEAM_ENTRY_BYTES] | (entries.data[i * NET_TEAM_ENTRY_BYTES + 1] << 8); }
    const uint8_t* EntryScore(int i) const { return entries.data + i * NET_TEAM_ENTRY_BYTES + 2; }
    int TeamCount() const { return teams.length / NET_TEAM_BLOCK_BYTES; }
    bool EntryTargetsValid() const
    {
        if (entries.length != count * NET_TEAM_ENTRY_BYTES || (count > 0 && !entries.data))
            return false;
        for (int i = 0; i < count; ++i)
            if (EntryTarget(i) > NET_MAX_TARGET_ID)
                return false;
        return true;
    }
};

struct NetBaseState // 83
{
    int32_t targetId = 0;
    uint8_t value = 0;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U8(value);
    }
};

struct NetMatchState // 84
{
    uint8_t state = 0;
    float value = 0.0f;
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_MATCH_STATE);
        v.U8(state);
        v.F32(value);
    }
};

struct NetHostChat // 85 from the host
{
    int32_t targetId = -1;
    std::u16string text;
    uint8_t flag = 0;
    template <class V> void Fields(V& v)
    {
        v.OptionalTarget16(targetId);
        v.WStr(text);
        v.U8(flag);
    }
};

struct NetReposition // 86
{
    int32_t targetId = 0;
    Vector3 position;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.Vec3(position);
    }
};

struct NetWeaponEvent // 87
{
    int32_t targetId = 0;
    uint16_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    Vector3 position;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U16(a);
        v.U32(b);
        v.U32(c);
        v.Vec3(position);
    }
};

struct NetProjectileImpact // 97
{
    int32_t ownerId = 0;
    uint8_t weaponSlot = 0;
    float a = 0.0f;
    float b = 0.0f;
    Vector3 position;
    NetBytes projectile;
    template <class V> void Fields(V& v)
    {
        v.Target16(ownerId);
        v.U8(weaponSlot);
        v.F32(a);
        v.F32(b);
        v.Vec3(position);
        v.Rest(projectile);
    }
};

struct NetSyncAnswer // 98
{
    int32_t targetId = 0;
    uint16_t value = 0;
    Vector3 position;
    template <class V> void Fields(V& v)
    {
        v.Target16(targetId);
        v.U16(value);
        v.Vec3(position);
    }
};

struct NetRespawnStack // 105
{
    NetBytes stack;
    int32_t targetId = 0;
    float delay = 0.0f;
    Vector3 position;
    uint8_t serial = 0;
    template <class V> void Fields(V& v)
    {
        v.Marker(NET_MARKER_RESPAWN);
        v.Blob16(stack);
        v.Target32(targetId);
        v.F32(delay);
        v.Vec3(position);
        v.U8(serial);
    }
};

struct NetComputerParticipant // 112
{
    int32_t targetId = 0;
    uint32_t definitionKind = 0;
    NetBytes creation;
    template <class V> void Fields(V& v)
    {
        uint8_t none = NET_CID_NONE;
        v.U8(none);
        v.Target32(targetId);
        v.U32(definitionKind);
        v.Rest(creation);
    }
};

struct NetParticipantRemoved // 113
{
    uint8_t cid = NET_CID_NONE;
    int32_t targetId = 0;
    uint32_t definitionKind = 0;
    template <class V> void Fields(V& v)
    {
        v.U8(cid);
        v.Target32(targetId);
        v.U32(definitionKind);
    }
};

struct NetServerText // 114
{
    std::u16string text;
    template <class V> void Fields(V& v) { v.WStr(text); }
};

// Writes the id and the message into buffer (capacity bytes); the length written, or -1 when it did not fit.
template <class Message> int WriteGameNetMessage(uint8_t* buffer, int capacity, uint8_t id, Message& message)
{
    DataBuffer out(buffer, capacity);
    out.WriteUInt8(id);
    NetMessageWriter writer(out);
    message.Fields(writer);
    return out.Failed() ? -1 : out.GetPos();
}

// Reads a message (its id byte included in data) into message; false when any field is invalid, in which case
// nothing of it may be applied.
template <class Message> bool ReadGameNetMessage(const uint8_t* data, int length, Message& message)
{
    if (!data || length < 1)
        return false;
    DataBuffer in(static_cast<const void*>(data), length);
    in.Skip(1);
    NetMessageReader reader(in);
    message.Fields(reader);
    return reader.Valid();
}

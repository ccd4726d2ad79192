// The match messages: the table, the layouts (sizes the protocol fixes), round trips, the strict reader and
// the compression frame.
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/utils/Lz4Block.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// Checks the match messages by writing them to bytes, damaging or cutting those bytes, and reading
// them back. Bytes writes through one shared buffer and hands out a copy, and CheckRoundTrip
// builds on it to compare two writings of a message. The reader tests start from a valid message
// and spoil one thing at a time, so a refusal can be traced to that change. The frame tests pack,
// unpack and hand-build compressed packets, where a null data pointer means the packet was
// dropped.
uint8_t g_buffer[NET_SEND_BUFFER_BYTES];

// Returns a copy, because the next call overwrites g_buffer. A writer that fails makes the
// expectation fail and gives an empty vector, so the range never gets a negative length.
template <class Message> std::vector<uint8_t> Bytes(uint8_t id, Message message)
{
    const int n = WriteGameNetMessage(g_buffer, sizeof(g_buffer), id, message);
    EXPECT_GT(n, 0);
    return std::vector<uint8_t>(g_buffer, g_buffer + (n > 0 ? n : 0));
}

// Writes, reads back and writes again: the two writings must be the same bytes, and every cut of the message
// short of its fixed part must be refused.
template <class Message> void CheckRoundTrip(uint8_t id, Message message, int restBytes = 0)
{
    const std::vector<uint8_t> first = Bytes(id, message);
    // An ASSERT here leaves only this helper, and the calling test goes on with its next message.
    // It also guards first[0] below.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], id);
    Message back;
    ASSERT_TRUE(ReadGameNetMessage(first.data(), static_cast<int>(first.size()), back)) << int(id);
    // The message was read from the copy in first, not from g_buffer, so this second writing can't
    // overwrite the bytes it came from.
    const std::vector<uint8_t> second = Bytes(id, back);
    // Comparing bytes spares each message type an equality operator. A field lost in reading shows
    // only if its value differs from the default, so give new test messages values that do.
    EXPECT_EQ(first, second) << "message " << int(id);
    // restBytes counts trailing bytes that have no length of their own, where a cut has no refusal
    // to expect. With 3 of them the last cut tried is size - 4, one byte short of the fixed part.
    for (int cut = 1; cut < static_cast<int>(first.size()) - restBytes; ++cut)
    {
        Message shorter;
        EXPECT_FALSE(ReadGameNetMessage(first.data(), cut, shorter)) << "message " << int(id) << " cut at " << cut;
    }
}

const uint8_t kStack[] = {1, 2, 3, 4, 5, 6, 7};
const uint8_t kHit[NET_HIT_RECORD_BYTES] = {0xFF, 0xFF, 0, 0, 0x20, 0x41, 5, 0, 3, 0, 0, 0};
const uint8_t kRecord[NET_STATE_CHANGE_RECORD_BYTES] = {2, 7, 0, 1};
const uint8_t kBlob[] = {9, 8, 7};
} // namespace

TEST(GameNetMessageTable, EachIdAppearsOncePerSenderWithTheSharedMarkers)
{
    int count = 0;
    const GameNetMessageInfo* table = GetGameNetMessageTable(&count);
    // The key is id and sender together, because the same id may be used in both directions with
    // different layouts, as chat is.
    std::set<std::pair<int, int>> seen;
    std::set<int> compressible;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_TRUE(seen.insert({table[i].id, table[i].sender}).second) << int(table[i].id);
        // Compares addresses, so the lookup has to return this very row and not just one with the
        // same id.
        EXPECT_EQ(FindGameNetMessage(table[i].id, table[i].sender), &table[i]);
        // Packs id and direction into one number. This stays free of collisions as long as one
        // sender constant is even and the other odd.
        if (table[i].compressible)
            compressible.insert(table[i].id * 2 + table[i].sender);
    }
    // The whole set is compared, so marking another message as compressible, or unmarking one,
    // fails here until this list is changed too. Id 3 is in it twice, once for each direction.
    EXPECT_EQ(compressible, (std::set<int>{0 * 2 + NET_FROM_HOST, 3 * 2 + NET_FROM_GUEST, 3 * 2 + NET_FROM_HOST,
                                           54 * 2 + NET_FROM_HOST, 82 * 2 + NET_FROM_HOST, 112 * 2 + NET_FROM_HOST}));
    // 80 is the character 'P', the first byte of a compression frame. UnpackNetFrame drops a
    // packet that starts with 'P' but isn't a proper frame, so a host message with this id could
    // not travel plain.
    EXPECT_EQ(FindGameNetMessage(80, NET_FROM_HOST), nullptr);
    EXPECT_EQ(FindGameNetMessage(2, NET_FROM_GUEST), nullptr);
    // 0 in both directions and 54 share one word, 56 and 105 another; every other marked message has its own.
    EXPECT_EQ(FindGameNetMessage(0, NET_FROM_GUEST)->marker, FindGameNetMessage(54, NET_FROM_HOST)->marker);
    // The lookups are dereferenced without a check: if a row for one of these ids were removed,
    // the test would read through a null pointer instead of reporting a failure.
    EXPECT_EQ(FindGameNetMessage(0, NET_FROM_HOST)->marker, FindGameNetMessage(54, NET_FROM_HOST)->marker);
    EXPECT_EQ(FindGameNetMessage(56, NET_FROM_HOST)->marker, FindGameNetMessage(105, NET_FROM_HOST)->marker);
    const uint32_t own[] = {NET_MARKER_PLAYER, NET_MARKER_PLAYER_LEFT, NET_MARKER_JOIN_ACCEPTED, NET_MARKER_JOIN_INVITE,
                            NET_MARKER_KILL, NET_MARKER_READY, NET_MARKER_RESPAWN, NET_MARKER_STATE_CHANGED,
                            NET_MARKER_MATCH_STATE};
    // A set keeps equal values once, so the sizes match only if these markers all differ from one
    // another. They are not compared with the shared markers above.
    EXPECT_EQ(std::set<uint32_t>(std::begin(own), std::end(own)).size(), std::size(own));
}

TEST(GameNetMessageLayout, FixedSizesAreThoseOfTheProtocol)
{
    // The messages are default-made, with their variable parts empty, so each size is that of the
    // fixed part alone.
    struct Case
    {
        const char* name;
        size_t bytes;
        size_t expected;
    } cases[] = {
        {"0 without an object", Bytes(NET_MSG_PLAYER_JOINED, NetPlayerJoined{}).size(), 15},
        {"82 empty", Bytes(NET_MSG_TEAM_DATA, NetTeamData{}).size(), 4},
        {"1 player left", Bytes(NET_MSG_PLAYER_LEFT, NetPlayerLeft{}).size(), 8},
        {"6 join invitation", Bytes(NET_MSG_JOIN_INVITE, NetJoinInvite{}).size(), 9},
        {"12 weather", Bytes(NET_MSG_WEATHER, NetWeather{}).size(), 10},
        {"55 ready request", Bytes(NET_MSG_READY_REQUEST, NetReadyRequest{}).size(), 3},
        {"56 respawn", Bytes(NET_MSG_RESPAWN, NetRespawn{}).size(), 40},
        {"83 base state", Bytes(NET_MSG_BASE_STATE, NetBaseState{}).size(), 4},
        {"84 match state", Bytes(NET_MSG_MATCH_STATE, NetMatchState{}).size(), 10},
        {"35 ready", Bytes(NET_MSG_READY, NetReady{}).size(), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;

    // Message 1 carries its marker at bytes 4 to 7, 56 at bytes 2 to 5.
    NetPlayerLeft left;
    left.targetId = 513;
    const auto leftBytes = Bytes(NET_MSG_PLAYER_LEFT, left);
    uint32_t marker;
    // memcpy because the marker need not lie on a 4-byte boundary; in message 56 it starts at byte
    // 2.
    memcpy(&marker, leftBytes.data() + 4, 4);
    EXPECT_EQ(marker, NET_MARKER_PLAYER_LEFT);
    // 513 is 0x0201, so byte 2 must be 1 and byte 3 must be 2. With the bytes swapped the id would
    // come out as 258, which a value such as 0 could not reveal.
    EXPECT_EQ(leftBytes[2] | (leftBytes[3] << 8), 513);
    const auto respawn = Bytes(NET_MSG_RESPAWN, NetRespawn{});
    memcpy(&marker, respawn.data() + 2, 4);
    EXPECT_EQ(marker, NET_MARKER_RESPAWN);
}

TEST(GameNetMessageLayout, EveryMessageReadsBackAsWrittenAndRefusesEveryCut)
{
    NetJoin join;
    join.stack = {kStack, sizeof(kStack)};
    join.displayName = u"Guest";
    join.accountNumber = -5;
    // Needs 33 bits: a reader that kept only the low 32 would give 0x23456789, and the second
    // writing would differ.
    join.brigadeId = 0x123456789LL;
    join.level = 12;
    join.controlOptions = 3;
    join.mmr = 1500;
    join.startToken = 77;
    CheckRoundTrip(NET_MSG_PLAYER_JOINED, join);

    NetObjectState state;
    state.serial = 4;
    // The highest target id the reader accepts.
    state.targetId = 1023;
    state.state = {kBlob, sizeof(kBlob)};
    // The state runs to the end of the message without a length, so its three bytes are passed as
    // rest bytes.
    CheckRoundTrip(NET_MSG_OBJECT_STATE, state, sizeof(kBlob));

    NetWeaponFired fired;
    fired.targetId = 17;
    fired.position = Vector3(1, 2, 3);
    fired.direction = Vector3(0, 0, -1);
    fired.fireFlag = 1;
    fired.weaponIndex = 1;
    CheckRoundTrip(NET_MSG_WEAPON_FIRED, fired);

    // Chat has one id but two layouts, one for each direction. The type of the variable passed in
    // selects which is written and read.
    NetGuestChat guestChat;
    guestChat.targetId = 3;
    guestChat.text = u"hello";
    guestChat.flag = 1;
    CheckRoundTrip(NET_MSG_CHAT, guestChat);
    NetHostChat hostChat;
    // -1 is the lowest speaker the host's layout accepts; the reader test below has -2 refused.
    hostChat.targetId = -1;
    CheckRoundTrip(NET_MSG_CHAT, hostChat);

    CheckRoundTrip(NET_MSG_CONTROL_OPTIONS, NetControlOptions{9});
    CheckRoundTrip(NET_MSG_KILL, NetKill{5});
    CheckRoundTrip(NET_MSG_READY, NetReady{});
    CheckRoundTrip(NET_MSG_STATE_CHANGED, NetGuestStateChanged{6});
    CheckRoundTrip(NET_MSG_REPOSITION_REQUEST, NetTargetOnly{8});
    CheckRoundTrip(NET_MSG_SYNC_REQUEST, NetSyncRequest{0xBEEF});
    CheckRoundTrip(NET_MSG_CARD_APPLIED, NetCardApplied{2, 3, 1});
    CheckRoundTrip(NET_MSG_AMMO_SELECTED, NetAmmoSelected{2, 1, 2});
    CheckRoundTrip(NET_MSG_PLAYER_STACK, NetPlayerStack{{kStack, sizeof(kStack)}});

    NetPlayerJoined joined;
    joined.cid = 2;
    joined.serial = 9;
    joined.targetId = 40;
    joined.definitionKind = 12;
    joined.creation = {kBlob, sizeof(kBlob)};
    CheckRoundTrip(NET_MSG_PLAYER_JOINED, joined, sizeof(kBlob));
    CheckRoundTrip(NET_MSG_PLAYER_LEFT, NetPlayerLeft{1, 40});
    CheckRoundTrip(NET_MSG_JOIN_ACCEPTED, NetJoinAccepted{1234, {kBlob, sizeof(kBlob)}}, sizeof(kBlob));
    // The hit record has a fixed size, so no rest bytes are passed and a cut inside it must be
    // refused too.
    CheckRoundTrip(NET_MSG_DAMAGE, NetDamage{40, 55.5f, {kHit, sizeof(kHit)}});
    CheckRoundTrip(NET_MSG_JOIN_INVITE, NetJoinInvite{99});
    CheckRoundTrip(NET_MSG_CONTROL_OPTIONS, NetHostControlOptions{40, 7});
    CheckRoundTrip(NET_MSG_WEATHER, NetWeather{2, 3.5f, 0.25f});
    CheckRoundTrip(NET_MSG_READY_REQUEST, NetReadyRequest{3});
    NetRespawn respawn;
    respawn.serial = 3;
    respawn.targetId = 41;
    respawn.delay = 6.0f;
    respawn.position = Vector3(4, 5, 6);
    CheckRoundTrip(NET_MSG_RESPAWN, respawn);
    CheckRoundTrip(NET_MSG_STATE_CHANGED, NetStateChanged{41, 2, 0, {}});
    // Once without a record and once with one. A cut inside the record must be refused, so it
    // doesn't count as rest bytes.
    CheckRoundTrip(NET_MSG_STATE_CHANGED, NetStateChanged{41, 2, 1, {kRecord, sizeof(kRecord)}});
    CheckRoundTrip(NET_MSG_OBJECT_NAME, NetObjectName{41, "tank_light"});
    CheckRoundTrip(NET_MSG_BASE_STATE, NetBaseState{100, 1});
    CheckRoundTrip(NET_MSG_MATCH_STATE, NetMatchState{2, 30.0f});
    CheckRoundTrip(NET_MSG_REPOSITION, NetReposition{41, Vector3(1, 1, 1)});
    CheckRoundTrip(NET_MSG_WEAPON_EVENT, NetWeaponEvent{41, 1, 2, 3, Vector3(7, 8, 9)});
    CheckRoundTrip(NET_MSG_PROJECTILE_IMPACT, NetProjectileImpact{41, 1, 0.5f, 2.0f, Vector3(), {kBlob, 3}}, 3);
    CheckRoundTrip(NET_MSG_SYNC_ANSWER, NetSyncAnswer{41, 77, Vector3(1, 2, 3)});
    NetRespawnStack respawnStack;
    respawnStack.stack = {kStack, sizeof(kStack)};
    respawnStack.targetId = 42;
    respawnStack.serial = 8;
    CheckRoundTrip(NET_MSG_RESPAWN_STACK, respawnStack);
    CheckRoundTrip(NET_MSG_COMPUTER_PARTICIPANT, NetComputerParticipant{43, 5, {kBlob, 3}}, 3);
    CheckRoundTrip(NET_MSG_PARTICIPANT_REMOVED, NetParticipantRemoved{255, 43, 5});
    NetServerText text;
    text.text = u"server says";
    // The text ends the message, so every cut loses at least part of its 2-byte terminator and
    // must be refused.
    CheckRoundTrip(NET_MSG_SERVER_TEXT, text);
}

TEST(GameNetMessageReader, DropsWrongMarkersAndTargetIdsPastTheIdTable)
{
    // A marker that differs drops the message.
    auto ready = Bytes(NET_MSG_READY, NetReady{});
    // The message is 5 bytes, the id and a 4-byte marker, so byte 1 belongs to the marker.
    // Flipping a bit changes it whatever its value, and the length stays right, so only the marker
    // can cause the refusal.
    ready[1] ^= 1;
    NetReady readyBack;
    EXPECT_FALSE(ReadGameNetMessage(ready.data(), static_cast<int>(ready.size()), readyBack));
    auto damage = Bytes(NET_MSG_DAMAGE, NetDamage{1, 1.0f, {kHit, sizeof(kHit)}});
    damage[1] ^= 0x80;
    NetDamage damageBack;
    EXPECT_FALSE(ReadGameNetMessage(damage.data(), static_cast<int>(damage.size()), damageBack));

    // Target ids: 1023 is the last; 16-bit and 32-bit fields alike.
    struct Case
    {
        int id;
        bool ok;
    } cases[] = {{0, true}, {1023, true}, {1024, false}, {65535, false}};
    for (const Case& c : cases)
    {
        // Bytes 1 and 2 hold the id, low byte first: 1023 is FF 03 and 1024 is 00 04. 65535 is
        // also the pattern of -1 in a signed 16-bit field, which must not slip under the upper
        // limit.
        auto fired = Bytes(NET_MSG_WEAPON_FIRED, NetWeaponFired{});
        fired[1] = static_cast<uint8_t>(c.id);
        fired[2] = static_cast<uint8_t>(c.id >> 8);
        NetWeaponFired firedBack;
        EXPECT_EQ(ReadGameNetMessage(fired.data(), static_cast<int>(fired.size()), firedBack), c.ok) << c.id;
        // Here the id is 32 bits wide, at bytes 2 to 5, and only its low half is changed.
        auto state = Bytes(NET_MSG_OBJECT_STATE, NetObjectState{});
        state[2] = static_cast<uint8_t>(c.id);
        state[3] = static_cast<uint8_t>(c.id >> 8);
        NetObjectState stateBack;
        EXPECT_EQ(ReadGameNetMessage(state.data(), static_cast<int>(state.size()), stateBack), c.ok) << c.id;
    }
    // Makes the id at least 16,777,216 while its low 16 bits stay in range, so a reader that
    // narrowed the id before checking it would wrongly accept the message.
    auto high = Bytes(NET_MSG_OBJECT_STATE, NetObjectState{});
    high[5] = 1; // the uint32's top byte
    NetObjectState highBack;
    EXPECT_FALSE(ReadGameNetMessage(high.data(), static_cast<int>(high.size()), highBack));

    // The host's chat speaker may be -1, nothing below.
    auto chat = Bytes(NET_MSG_CHAT, NetHostChat{});
    // FE FF, low byte first, is -2 in a signed 16-bit field, the first value below the permitted
    // -1.
    chat[1] = 0xFE;
    chat[2] = 0xFF;
    NetHostChat chatBack;
    EXPECT_FALSE(ReadGameNetMessage(chat.data(), static_cast<int>(chat.size()), chatBack));
}

TEST(GameNetMessageReader, LengthsThatOverrunTheMessageDropItWhole)
{
    // A build whose length runs past the end.
    auto stack = Bytes(NET_MSG_PLAYER_STACK, NetPlayerStack{{kStack, sizeof(kStack)}});
    // Byte 1 holds the length, written as 7. The message itself keeps its size, so the reader has
    // to compare the claimed length with the bytes that are there.
    stack[1] = 200;
    NetPlayerStack stackBack;
    EXPECT_FALSE(ReadGameNetMessage(stack.data(), static_cast<int>(stack.size()), stackBack));

    // A text without its terminator.
    NetServerText text;
    text.text = u"abc";
    auto textBytes = Bytes(NET_MSG_SERVER_TEXT, text);
    // Takes off exactly the 2-byte terminator. The letters stay whole, so the end of the message
    // must not be accepted as the end of the text.
    textBytes.resize(textBytes.size() - 2);
    NetServerText textBack;
    EXPECT_FALSE(ReadGameNetMessage(textBytes.data(), static_cast<int>(textBytes.size()), textBack));

    // Team data: the count is checked against the bytes left, the team blocks against their size and number.
    std::vector<uint8_t> entries(2 * NET_TEAM_ENTRY_BYTES, 0);
    entries[NET_TEAM_ENTRY_BYTES] = 5; // second entry: target 5
    std::vector<uint8_t> teams(2 * NET_TEAM_BLOCK_BYTES, 0);
    NetTeamData team;
    team.count = 2;
    team.reset = 1;
    team.entries = {entries.data(), static_cast<int>(entries.size())};
    team.teams = {teams.data(), static_cast<int>(teams.size())};
    auto teamBytes = Bytes(NET_MSG_TEAM_DATA, team);
    // The entries start at byte 4, after the fixed part, and the team blocks follow them directly.
    EXPECT_EQ(teamBytes.size(), 4u + entries.size() + teams.size());
    NetTeamData back;
    ASSERT_TRUE(ReadGameNetMessage(teamBytes.data(), static_cast<int>(teamBytes.size()), back));
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.EntryTarget(1), 5);
    // The test sets no number of blocks; two follows from the length given for teams.
    EXPECT_EQ(back.TeamCount(), 2);

    struct Case
    {
        const char* name;
        int countDelta;
        int cutBytes;
        int addBytes;
        int badTarget;
    } cases[] = {
        {"count past the bytes left", 3, 0, 0, -1},
        {"team block cut short", 0, 1, 0, -1},
        {"four team blocks", 0, 0, 2 * NET_TEAM_BLOCK_BYTES, -1},
        {"entry target past the id table", 0, 0, 0, 1024},
    };
    for (const Case& c : cases)
    {
        // Each row starts from a fresh copy of the accepted message, so its change is the only
        // reason for a refusal.
        auto bytes = teamBytes;
        // The first row claims 5 entries where 2 were written. The team blocks behind them must
        // not pass for the missing three.
        bytes[1] = static_cast<uint8_t>(2 + c.countDelta);
        // Added bytes are zeros. Adding two blocks makes four whole ones, so the size still
        // divides evenly and only their number can be refused; cutting one byte leaves the last
        // block incomplete.
        bytes.resize(bytes.size() - c.cutBytes + c.addBytes, 0);
        // -1 leaves the target alone. Otherwise the first entry's id, at bytes 4 and 5, is
        // replaced: 1024 becomes 00 04.
        if (c.badTarget >= 0)
        {
            bytes[4] = static_cast<uint8_t>(c.badTarget);
            bytes[5] = static_cast<uint8_t>(c.badTarget >> 8);
        }
        NetTeamData bad;
        EXPECT_FALSE(ReadGameNetMessage(bytes.data(), static_cast<int>(bytes.size()), bad)) << c.name;
    }
}

TEST(GameNetFrame, IsUsedOnlyWhenItSavesMoreThanItsHeader)
{
    // A frame costs 4 bytes on top of the compressed block and may be as long as the message but
    // not longer. 10 to 6 gives 4 + 6 = 10 and is framed, while 10 to 7 gives 11 and is not. A
    // compressed size of 0 never counts as a gain, although 0 + 4 is less than 10.
    struct Case
    {
        int message;
        int compressed;
        bool framed;
    } cases[] = {
        {10, 7, false}, {10, 6, true}, {40, 30, true}, {40, 37, false}, {40, 36, true}, {10, 0, false},
        {2, 1, false}, // a frame is never longer than the message it replaces
    };
    for (const Case& c : cases)
        EXPECT_EQ(UseNetFrame(c.message, c.compressed), c.framed) << c.message << "->" << c.compressed;
}

TEST(GameNetFrame, CompressibleMessagesTravelFramedAndComeBackWhole)
{
    std::vector<uint8_t> message(1000);
    message[0] = NET_MSG_OBJECT_STATE;
    // A pattern that repeats every 7 bytes, so the block compresses well and framing is certain to
    // pay.
    for (size_t i = 1; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i % 7);
    const NetBytes packed = PackNetFrame(message.data(), static_cast<int>(message.size()));
    // A message that isn't framed comes back as the caller's own pointer, so a different pointer
    // shows that it was packed.
    ASSERT_NE(packed.data, message.data());
    EXPECT_EQ(packed.data[0], 'P');
    EXPECT_EQ(packed.data[1], '4');
    // Bytes 2 and 3 hold the length of the compressed block, low byte first, without the 4-byte
    // header.
    EXPECT_EQ(packed.length, (packed.data[2] | (packed.data[3] << 8)) + 4);
    EXPECT_LT(packed.length, static_cast<int>(message.size()));
    // Copied out first, as a packet would arrive from the net, so unpacking can't depend on where
    // PackNetFrame keeps its result.
    const std::vector<uint8_t> wire(packed.data, packed.data + packed.length);
    const NetBytes unpacked = UnpackNetFrame(wire.data(), static_cast<int>(wire.size()));
    // Must stop the test on a mismatch, or memcmp below could read past the shorter of the two.
    ASSERT_EQ(unpacked.length, static_cast<int>(message.size()));
    EXPECT_EQ(memcmp(unpacked.data, message.data(), message.size()), 0);

    // Short or random messages go plain, and plain packets pass through unchanged.
    const uint8_t shortMessage[] = {NET_MSG_READY, 0x4B, 0x56, 0x52, 0x44};
    // With 5 bytes a frame would pay only if the block shrank to a single byte, so the input
    // pointer comes back.
    const NetBytes plain = PackNetFrame(shortMessage, sizeof(shortMessage));
    EXPECT_EQ(plain.data, shortMessage);
    EXPECT_EQ(plain.length, 5);
    const NetBytes through = UnpackNetFrame(shortMessage, sizeof(shortMessage));
    EXPECT_EQ(through.data, shortMessage);
}

TEST(GameNetFrame, BadFramesAreDropped)
{
    // A block that inflates past 10,236 bytes.
    std::vector<uint8_t> big(NET_FRAME_BODY_BYTES + 1, 0);
    // Room for the 4-byte header and for the worst case of compression; the frame is trimmed to
    // its real length before it is unpacked.
    std::vector<uint8_t> frame(4 + CompressBoundLZ4(static_cast<int>(big.size())));
    int compressed = 0;
    ASSERT_TRUE(CompressBlockLZ4(big.data(), static_cast<int>(big.size()), frame.data() + 4,
                                 static_cast<int>(frame.size()) - 4, &compressed));
    frame[0] = 'P';
    frame[1] = '4';
    frame[2] = static_cast<uint8_t>(compressed);
    frame[3] = static_cast<uint8_t>(compressed >> 8);
    frame.resize(4 + compressed);
    EXPECT_EQ(UnpackNetFrame(frame.data(), static_cast<int>(frame.size())).data, nullptr);
    // Exactly the limit still inflates.
    big.resize(NET_FRAME_BODY_BYTES);
    ASSERT_TRUE(CompressBlockLZ4(big.data(), static_cast<int>(big.size()), frame.data() + 4,
                                 CompressBoundLZ4(static_cast<int>(big.size())), &compressed));
    frame[2] = static_cast<uint8_t>(compressed);
    frame[3] = static_cast<uint8_t>(compressed >> 8);
    frame.resize(4 + compressed);
    EXPECT_EQ(UnpackNetFrame(frame.data(), static_cast<int>(frame.size())).length, NET_FRAME_BODY_BYTES);

    // A packet that starts with 'P' is not passed through as a plain message when its second byte
    // is wrong; it is dropped.
    const uint8_t notFour[] = {'P', '5', 1, 0, 0};
    EXPECT_EQ(UnpackNetFrame(notFour, sizeof(notFour)).data, nullptr);
    // The header claims 9 bytes, but only 2 follow it.
    const uint8_t lengthPastEnd[] = {'P', '4', 9, 0, 0x10, 0};
    EXPECT_EQ(UnpackNetFrame(lengthPastEnd, sizeof(lengthPastEnd)).data, nullptr);
    // Header and length are right, so the refusal has to come from the LZ4 decoder: the first FF
    // announces a literal run with an extended length, the second says that another length byte
    // follows, and the input ends there.
    const uint8_t garbage[] = {'P', '4', 2, 0, 0xFF, 0xFF};
    EXPECT_EQ(UnpackNetFrame(garbage, sizeof(garbage)).data, nullptr);
    // The first two bytes are right but the length bytes are missing, so the size has to be
    // checked before they are read.
    const uint8_t headerOnly[] = {'P', '4'};
    EXPECT_EQ(UnpackNetFrame(headerOnly, sizeof(headerOnly)).data, nullptr);
}

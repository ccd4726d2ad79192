// The match host and guest against a scripted peer over 127.0.0.1: the host's invitation, its state sender and
// its sender check; the guest's join handshake. Every wait is bounded.
#include "Game/GameObjects/AirplaneFlyer.h"
#include "Game/GameObjects/AirplaneState.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkPlayer.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using ByteVector = std::vector<uint8_t>;

int QuietReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }
void NoStatus(const char*) {}

bool Until(const std::function<bool()>& done, double seconds = 5.0)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Every message waiting at a scripted peer, frames inflated.
void Drain(NetTransmitter& peer, std::vector<ByteVector>& out)
{
    peer.Update();
    int slot = -1;
    int length = 0;
    while (uint8_t* data = peer.PopPacket(&slot, &length))
    {
        const NetBytes message = UnpackNetFrame(data, length);
        if (message.data)
            out.emplace_back(message.data, message.data + message.length);
    }
}

int CountId(const std::vector<ByteVector>& messages, uint8_t id)
{
    int n = 0;
    for (const ByteVector& m : messages)
        n += !m.empty() && m[0] == id;
    return n;
}

template <class Message> void SendFrom(NetTransmitter& peer, uint8_t id, Message message, bool reliable = true)
{
    uint8_t buffer[NET_SEND_BUFFER_BYTES];
    const int n = WriteGameNetMessage(buffer, sizeof(buffer), id, message);
    ASSERT_GT(n, 0);
    if (reliable)
        peer.Send(buffer, n, 0);
    else
        peer.SendUnreliable(buffer, n, 0);
}

// An object whose state is always pending; it counts what it reads.
struct StateObject : GameObject
{
    bool pending = true;
    std::vector<uint32_t> read;
    bool NeedsFullState() override { return pending; }
    void WriteFullState(DataBuffer& buffer, bool& written) override
    {
        buffer.WriteUInt32(0xC0FFEEu);
        written = true;
    }
    void ReadFullState(DataBuffer& buffer) override { read.push_back(buffer.ReadUInt32()); }
};

// A boat of the default definition at the origin, driven by an actor of the given kind.
struct Sailor
{
    explicit Sailor(int kind) : boat(&def)
    {
        boat.Init();
        actor.SetKind(kind);
        actor.SetObject(&boat);
        boat.OnActorKindChanged(kind, -1);
    }
    ~Sailor()
    {
        boat.ClearWeapons();
        actor.SetObject(nullptr);
    }
    BoatDef def;
    BoatObject boat;
    GameActor actor;
};

// An object whose writer sets its flag as told and writes its state or, like a dead tank, nothing.
struct FlaggedObject : StateObject
{
    bool flag = false;
    bool writes = true;
    void WriteFullState(DataBuffer& buffer, bool& out) override
    {
        if (writes)
            buffer.WriteUInt32(0xC0FFEEu);
        out = flag;
    }
};

// A gun that is ready when told and counts what it fires.
struct CountingGun : ProjectileGun
{
    bool ready = false;
    int fired = 0;
    bool IsReady() override { return ready; }
    bool FireAt(const Vector3&, const Vector3&) override
    {
        ++fired;
        return true;
    }
};

struct RecordingMode : GameMode
{
    std::vector<GameObject*> asked;
    void RequestReposition(GameObject* object) override { asked.push_back(object); }
};

class MatchHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&QuietReport);
        SetNetStatusHook(NoStatus);
        NetworkGameHandler::GetInstance().Reset();
        mode = new RecordingMode();
        SetCurrentGameMode(mode);
        FrameTime = 0.1f;
        ASSERT_EQ(server().StartLan(9, 0, 0), 0);
        NetworkGameHandler::GetInstance().AllowIncomingConnections();
    }
    void TearDown() override
    {
        guest.Stop();
        NetworkGameHandler::GetInstance().Reset();
        for (StateObject& object : objects)
        {
            object.SetActor(nullptr);
            mode->RemoveObject(&object);
        }
        for (GameActor* actor : actors)
        {
            actor->SetObject(nullptr);
            mode->RemoveActor(actor);
            delete actor;
        }
        SetCurrentGameMode(nullptr); // deletes the mode
        FrameTime = 1.0f / 24.0f;
        SetNetStatusHook(nullptr);
        SetAssertAnswerOverride(nullptr);
    }
    static NetworkGameServer& server() { return NetworkGameHandler::GetInstance().GetServer(); }

    // A scripted guest connects; the host's receive pass runs until it has sent the invitation.
    void ConnectGuest() { ConnectPeer(guest, received); }
    void ConnectPeer(NetTransmitter& peer, std::vector<ByteVector>& inbox)
    {
        peer.CreateRandomPort();
        ASSERT_EQ(peer.StartRakNet(), 0);
        peer.Connect("127.0.0.1", GetNetTransmitter()->GetBoundPort());
        ASSERT_TRUE(Until([&] {
            server().Update(0);
            Drain(peer, inbox);
            return CountId(inbox, NET_MSG_JOIN_INVITE) == 1;
        }));
    }
    // An object of the mode with its actor (a participant record), at that target id.
    template <class Object> Object* AddParticipant(Object& object, int targetId, bool ready)
    {
        object.SetId(targetId);
        GameActor* actor = new GameActor();
        actor->SetObject(&object);
        object.SetActor(actor);
        actor->SetReady(ready);
        mode->AddActor(actor);
        mode->AddObject(&object);
        actors.push_back(actor);
        return &object;
    }

    RecordingMode* mode = nullptr;
    StateObject objects[2];
    NetTransmitter guest;
    std::vector<ByteVector> received;
    std::vector<GameActor*> actors;
};
} // namespace

TEST_F(MatchHostTest, ANewConnectionIsInvitedAndLeavingBeforeTheJoinRemovesNothing)
{
    ConnectGuest();
    const ByteVector& invite = received.back();
    EXPECT_EQ(invite.size(), 9u);
    NetJoinInvite read;
    EXPECT_TRUE(ReadGameNetMessage(invite.data(), static_cast<int>(invite.size()), read));
    ASSERT_EQ(GetNetworkPlayerCount(), 1); // the host's own
    EXPECT_EQ(GetNetworkPlayer(0)->cid, 0);

    guest.Stop();
    ASSERT_TRUE(Until([&] {
        server().Update(0);
        return GetNetTransmitter()->GetConnectionCount() == 0;
    }));
    server().Update(0);
    EXPECT_EQ(GetNetworkPlayerCount(), 1);
    // The host writes its registry count into the room block after every pass.
    EXPECT_EQ(NetworkGameHandler::GetInstance().GetRoomBlock()[ROOM_BLOCK_PLAYER_COUNT], 1);
}

TEST_F(MatchHostTest, StatesGoTenTimesASecondPerObjectAndOnlyToReadyGuests)
{
    StateObject& hostTank = objects[0];
    StateObject& guestTank = objects[1];
    AddParticipant(hostTank, 3, true);
    AddParticipant(guestTank, 5, false);
    guestTank.pending = false;

    // The host alone builds no state message.
    for (int i = 0; i < 3; ++i)
        server().Update(1);
    EXPECT_EQ(server().GetStateAccumulator(), 0.0f);

    ConnectGuest();
    NetworkPlayer* joined = new NetworkPlayer(1);
    joined->Link(guestTank.GetActor());

    // Not ready: the budget is spent, nothing reaches the guest.
    for (int i = 0; i < 4; ++i)
        server().Update(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Drain(guest, received);
    EXPECT_EQ(CountId(received, NET_MSG_OBJECT_STATE), 0);

    // Ready, from an empty budget: one pending object at 0.1 s steps sends nothing in the first step, then one
    // message a step.
    guestTank.GetActor()->SetReady(true);
    server().ResetState();
    server().Update(1);
    EXPECT_FLOAT_EQ(server().GetStateAccumulator(), 1.0f);
    for (int i = 0; i < 5; ++i)
        server().Update(1);
    EXPECT_NEAR(server().GetStateAccumulator(), 1.0f, 1e-4f);
    ASSERT_TRUE(Until([&] {
        Drain(guest, received);
        return CountId(received, NET_MSG_OBJECT_STATE) >= 5;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain(guest, received);
    EXPECT_EQ(CountId(received, NET_MSG_OBJECT_STATE), 5);
    for (const ByteVector& m : received)
        if (m[0] == NET_MSG_OBJECT_STATE)
        {
            NetObjectState state;
            ASSERT_TRUE(ReadGameNetMessage(m.data(), static_cast<int>(m.size()), state));
            EXPECT_EQ(state.targetId, 3);
        }
}

// Whether a state goes is what its object wrote: a tank's light update (its flag off), like its full one, goes;
// a tank that writes nothing (not alive) sends nothing.
TEST_F(MatchHostTest, AStateGoesWhenItsObjectWroteOneWhateverTheWritersFlag)
{
    struct Case
    {
        bool flag, writes;
        int sent;
    } cases[] = {{true, true, 3}, {false, true, 3}, {false, false, 0}};
    StateObject& guestTank = objects[1];
    AddParticipant(guestTank, 5, true);
    guestTank.pending = false;
    ConnectGuest();
    NetworkPlayer* joined = new NetworkPlayer(1);
    joined->Link(guestTank.GetActor());
    for (const Case& c : cases)
    {
        FlaggedObject writer;
        writer.flag = c.flag;
        writer.writes = c.writes;
        AddParticipant(writer, 3, true);
        server().ResetState();
        received.clear();
        for (int i = 0; i < 4; ++i) // the first step fills the budget, the next three send one each
            server().Update(1);
        Until([&] {
            Drain(guest, received);
            return CountId(received, NET_MSG_OBJECT_STATE) >= c.sent && c.sent > 0;
        }, c.sent > 0 ? 5.0 : 0.3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Drain(guest, received);
        EXPECT_EQ(CountId(received, NET_MSG_OBJECT_STATE), c.sent) << "flag " << c.flag << ", writes " << c.writes;
        GameActor* actor = writer.GetActor();
        writer.SetActor(nullptr);
        actor->SetObject(nullptr);
        mode->RemoveActor(actor);
        actors.pop_back();
        delete actor;
        mode->RemoveObject(&writer);
    }
}

// The host's airplanes and boats reach a ready guest through the state sender ten times a second each, and the
// guest's copies take the records they carry: where the host's airplane and boat were when each was sent.
TEST_F(MatchHostTest, AirplaneAndBoatStatesReachAReadyGuest)
{
    StateObject& guestTank = objects[1];
    AddParticipant(guestTank, 5, true);
    guestTank.pending = false;
    Flyer flyer(ACTOR_KIND_AI);
    flyer.plane.SetId(7);
    mode->AddActor(&flyer.actor);
    mode->AddObject(&flyer.plane);
    Sailor sailor(ACTOR_KIND_AI);
    BoatObject& boat = sailor.boat;
    GameActor& boatActor = sailor.actor;
    boat.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(30.0f, 0.0f, 0.0f)));
    boat.SetId(9);
    mode->AddActor(&boatActor);
    mode->AddObject(&boat);
    ASSERT_TRUE(flyer.plane.NeedsFullState());
    ASSERT_TRUE(boat.NeedsFullState());

    ConnectGuest();
    NetworkPlayer* joined = new NetworkPlayer(1);
    joined->Link(guestTank.GetActor());
    server().ResetState();
    received.clear();
    std::vector<Vector3> planeAt, boatAt;
    constexpr int kSteps = 10; // a second of 0.1 s steps
    for (int i = 0; i < kSteps; ++i)
    {
        flyer.plane.Update();
        boat.SetThrottle(1.0f);
        boat.Update();
        planeAt.push_back(flyer.plane.GetPosition());
        boatAt.push_back(boat.GetPosition());
        server().Update(1);
    }
    // Two objects at 0.1 s steps: two messages a step once the budget has filled.
    const int expected = 2 * (kSteps - 1);
    Until([&] {
        Drain(guest, received);
        return CountId(received, NET_MSG_OBJECT_STATE) >= expected;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain(guest, received);

    Flyer copy(ACTOR_KIND_REMOTE);
    Sailor copySailor(ACTOR_KIND_REMOTE);
    BoatObject& boatCopy = copySailor.boat;
    int planeStates = 0, boatStates = 0, planeLast = -1, boatLast = -1;
    for (const ByteVector& m : received)
    {
        if (m[0] != NET_MSG_OBJECT_STATE)
            continue;
        NetObjectState state;
        ASSERT_TRUE(ReadGameNetMessage(m.data(), static_cast<int>(m.size()), state));
        DataBuffer reader(static_cast<const void*>(state.state.data), state.state.length);
        GameObject* to = state.targetId == 7 ? static_cast<GameObject*>(&copy.plane)
                         : state.targetId == 9 ? static_cast<GameObject*>(&boatCopy)
                                               : nullptr;
        ASSERT_NE(to, nullptr) << "only the airplane and the boat have states: " << state.targetId;
        // As the guest's receiver hands it on.
        to->ReadFullState(reader);
        const Vector3 at = state.targetId == 7 ? copy.plane.GetStoredState().position : boatCopy.GetStoredState().position;
        const std::vector<Vector3>& track = state.targetId == 7 ? planeAt : boatAt;
        int& last = state.targetId == 7 ? planeLast : boatLast;
        ++(state.targetId == 7 ? planeStates : boatStates);
        // The place of a later step than the previous record's: the step it was sent in.
        int step = last + 1;
        while (step < kSteps && Vector3::Distance(at, track[step]) != 0.0f)
            ++step;
        ASSERT_LT(step, kSteps) << "a record of no step's place: " << at.x << " " << at.y << " " << at.z;
        last = step;
    }
    EXPECT_GE(planeStates, kSteps - 1);
    EXPECT_GE(boatStates, kSteps - 1);
    EXPECT_GT(Vector3::Distance(planeAt.front(), planeAt.back()), 30.0f) << "the airplane flew";
    EXPECT_GT(Vector3::Distance(boatAt.front(), boatAt.back()), 0.5f) << "the boat sailed";

    for (GameObject* object : {static_cast<GameObject*>(&flyer.plane), static_cast<GameObject*>(&boat)})
        mode->RemoveObject(object);
    mode->RemoveActor(&flyer.actor);
    mode->RemoveActor(&boatActor);
}

TEST_F(MatchHostTest, AGuestSpeaksOnlyForItsOwnObject)
{
    StateObject& own = objects[0];
    StateObject& other = objects[1];
    AddParticipant(own, 5, true);
    AddParticipant(other, 6, true);
    ConnectGuest();
    NetworkPlayer* joined = new NetworkPlayer(1);
    joined->Link(own.GetActor());

    SendFrom(guest, NET_MSG_REPOSITION_REQUEST, NetTargetOnly{6});
    SendFrom(guest, NET_MSG_REPOSITION_REQUEST, NetTargetOnly{6});
    SendFrom(guest, NET_MSG_REPOSITION_REQUEST, NetTargetOnly{5});
    // The guest's own state is applied to its own object, whatever id it names.
    NetObjectState state;
    state.serial = GetNetworkSerial(5);
    state.targetId = 6;
    const uint8_t bytes[4] = {1, 0, 0, 0};
    state.state = {bytes, 4};
    SendFrom(guest, NET_MSG_OBJECT_STATE, state);
    ASSERT_TRUE(Until([&] {
        server().Update(0);
        return !mode->asked.empty() && !own.read.empty();
    }));
    server().Update(0);
    ASSERT_EQ(mode->asked.size(), 1u);
    EXPECT_EQ(mode->asked[0], &own);
    EXPECT_EQ(own.read, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(other.read.empty());
}

// A guest's change of its control options reaches its own tank on the host (the object, its actor), never
// another's, and goes on to the other guests under the tank's target id; the sender is not told.
TEST_F(MatchHostTest, AGuestsControlOptionsReachItsOwnObjectAndTheOtherGuests)
{
    StateObject& own = objects[0];
    StateObject& other = objects[1];
    AddParticipant(own, 5, true);
    AddParticipant(other, 6, true);
    ConnectGuest();
    NetTransmitter second;
    std::vector<ByteVector> seen;
    ConnectPeer(second, seen);
    (new NetworkPlayer(1))->Link(own.GetActor());
    (new NetworkPlayer(2))->Link(other.GetActor());

    SendFrom(guest, NET_MSG_CONTROL_OPTIONS, NetControlOptions{1});
    ASSERT_TRUE(Until([&] {
        server().Update(0);
        Drain(second, seen);
        return CountId(seen, NET_MSG_CONTROL_OPTIONS) >= 1;
    }));
    EXPECT_EQ(own.GetOptions(), 1u);
    EXPECT_EQ(own.GetActor()->GetOptions(), 1u);
    EXPECT_EQ(other.GetOptions(), 0u);
    for (const ByteVector& m : seen)
        if (m[0] == NET_MSG_CONTROL_OPTIONS)
        {
            NetHostControlOptions forwarded;
            ASSERT_TRUE(ReadGameNetMessage(m.data(), static_cast<int>(m.size()), forwarded));
            EXPECT_EQ(forwarded.targetId, 5);
            EXPECT_EQ(forwarded.options, 1u);
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain(guest, received);
    EXPECT_EQ(CountId(received, NET_MSG_CONTROL_OPTIONS), 0);
    second.Stop();
}

TEST_F(MatchHostTest, AShotFromAWeaponNotReadyIsNeitherFiredNorForwarded)
{
    StateObject& shooter = objects[0];
    StateObject& watcher = objects[1];
    AddParticipant(shooter, 5, false); // made ready by its message 35 below
    AddParticipant(watcher, 6, true);
    CountingGun* gun = new CountingGun();
    shooter.AddWeaponEntry(gun);
    ConnectGuest();
    (new NetworkPlayer(1))->Link(shooter.GetActor());
    NetTransmitter second;
    std::vector<ByteVector> seen;
    ConnectPeer(second, seen);
    (new NetworkPlayer(2))->Link(watcher.GetActor());

    NetWeaponFired shot{5, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 0.0f, -90.0f), 1, 0};
    SendFrom(guest, NET_MSG_WEAPON_FIRED, shot); // reloading: dropped
    SendFrom(guest, NET_MSG_READY, NetReady{});  // a marker that all before it has been handled
    ASSERT_TRUE(Until([&] {
        server().Update(0);
        return shooter.GetActor()->IsReady();
    }));
    EXPECT_EQ(gun->fired, 0);
    gun->ready = true;
    shot.position = Vector3(4.0f, 5.0f, 6.0f);
    SendFrom(guest, NET_MSG_WEAPON_FIRED, shot);
    ASSERT_TRUE(Until([&] {
        server().Update(0);
        Drain(second, seen);
        return CountId(seen, NET_MSG_WEAPON_FIRED) >= 1;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain(second, seen);
    EXPECT_EQ(gun->fired, 1);
    ASSERT_EQ(CountId(seen, NET_MSG_WEAPON_FIRED), 1);
    for (const ByteVector& m : seen)
        if (m[0] == NET_MSG_WEAPON_FIRED)
        {
            NetWeaponFired forwarded;
            ASSERT_TRUE(ReadGameNetMessage(m.data(), static_cast<int>(m.size()), forwarded));
            EXPECT_EQ(forwarded.targetId, 5);
            EXPECT_EQ(forwarded.position.x, 4.0f);
        }
    // The shooter's own connection is not told of its own shot.
    Drain(guest, received);
    EXPECT_EQ(CountId(received, NET_MSG_WEAPON_FIRED), 0);
    second.Stop();
    shooter.RemoveWeapon(gun);
}

namespace
{
class MatchGuestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&QuietReport);
        SetNetStatusHook(NoStatus);
        NetworkGameHandler::GetInstance().Reset();
        host.CreateRandomPort();
        host.SetPort(0);
        ASSERT_EQ(host.StartPeer(), 0);
        host.SetMaximumIncomingConnections(7);
        client().GetJoinData().message.displayName = u"Guest";
        client().GetJoinData().stack = {1, 2, 3};
        client().ConnectToRoomHost("127.0.0.1", host.GetBoundPort());
        ASSERT_TRUE(Until([&] {
            host.Update();
            client().ProcessMessage();
            return host.IsConnected() && client().GetJoinState() == NetworkGameClient::JOIN_CONNECTED;
        }));
    }
    void TearDown() override
    {
        host.Stop();
        NetworkGameHandler::GetInstance().Reset();
        SetNetStatusHook(nullptr);
        SetAssertAnswerOverride(nullptr);
    }
    static NetworkGameClient& client() { return NetworkGameHandler::GetInstance().GetClient(); }

    // Lets the client read what the host sent, then collects what the client sent back.
    void Exchange()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        client().ProcessMessage();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Drain(host, received);
    }
    void Accept()
    {
        NetJoinAccepted accepted;
        GameSetupSettings setup;
        setup.userCid = 1;
        uint8_t bytes[2048];
        DataBuffer out(bytes, sizeof(bytes));
        ASSERT_TRUE(setup.WriteBinary(out));
        accepted.seed = 4242;
        accepted.setup = {bytes, out.GetPos()};
        SendFrom(host, NET_MSG_JOIN_ACCEPTED, accepted);
        ASSERT_TRUE(Until([&] {
            client().ProcessMessage();
            return client().IsJoined();
        }));
    }

    NetTransmitter host;
    std::vector<ByteVector> received;
};
} // namespace

TEST_F(MatchGuestTest, TheHandshakeJoinsOnceAndReportsReady)
{
    SendFrom(host, NET_MSG_JOIN_INVITE, NetJoinInvite{7});
    ASSERT_TRUE(Until([&] {
        Exchange();
        return CountId(received, NET_MSG_PLAYER_JOINED) == 1;
    }));
    EXPECT_EQ(client().GetJoinState(), NetworkGameClient::JOIN_SENT);
    NetJoin join;
    ASSERT_TRUE(ReadGameNetMessage(received.back().data(), static_cast<int>(received.back().size()), join));
    EXPECT_EQ(join.displayName, u"Guest");
    EXPECT_EQ(join.stack.length, 3);

    // A second invitation sends no second join; a ready request before acceptance is lost.
    SendFrom(host, NET_MSG_JOIN_INVITE, NetJoinInvite{7});
    SendFrom(host, NET_MSG_READY_REQUEST, NetReadyRequest{1});
    Exchange();
    Exchange();
    EXPECT_EQ(CountId(received, NET_MSG_PLAYER_JOINED), 1);
    EXPECT_EQ(CountId(received, NET_MSG_READY), 0);
    EXPECT_EQ(client().GetJoinState(), NetworkGameClient::JOIN_SENT);

    Accept();
    EXPECT_EQ(client().GetJoinState(), NetworkGameClient::JOIN_JOINED);
    EXPECT_EQ(client().GetCid(), 1);
    EXPECT_EQ(client().GetMatchSeed(), 4242u);

    SendFrom(host, NET_MSG_READY_REQUEST, NetReadyRequest{1});
    ASSERT_TRUE(Until([&] {
        Exchange();
        return CountId(received, NET_MSG_READY) == 1;
    }));
    EXPECT_TRUE(client().IsReady());

    // An existing participant arriving once ready is ignored.
    NetPlayerJoined late;
    late.cid = 2;
    late.targetId = 9;
    SendFrom(host, NET_MSG_EXISTING_PLAYER, late);
    Exchange();
    EXPECT_EQ(GetNetworkPlayerCount(), 0);

    // The host going away brings the guest back to idle at its next update.
    host.Stop();
    client().SetReceiving(true);
    ASSERT_TRUE(Until([&] {
        client().Update(0);
        return client().GetJoinState() == NetworkGameClient::JOIN_IDLE;
    }));
}

TEST_F(MatchGuestTest, AScoreRecordOfNoKnownParticipantIsSkippedWhole)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    GameObject object;
    object.SetId(5);
    GameActor actor;
    GameScore score;
    actor.SetObject(&object);
    object.SetActor(&actor);
    actor.SetScore(&score);
    mode->AddObject(&object);
    mode->AddActor(&actor);

    SendFrom(host, NET_MSG_JOIN_INVITE, NetJoinInvite{7});
    ASSERT_TRUE(Until([&] {
        Exchange();
        return CountId(received, NET_MSG_PLAYER_JOINED) == 1;
    }));
    Accept();

    // Two entries: one for a target nobody has, then the known participant's record (count of event 2 = 9).
    std::vector<uint8_t> entries(2 * NET_TEAM_ENTRY_BYTES, 0);
    entries[0] = 77;
    entries[NET_TEAM_ENTRY_BYTES] = 5;
    const int32_t nine = 9;
    memcpy(entries.data() + NET_TEAM_ENTRY_BYTES + 2 + 2 * 12, &nine, 4);
    NetTeamData team;
    team.count = 2;
    team.entries = {entries.data(), static_cast<int>(entries.size())};
    SendFrom(host, NET_MSG_TEAM_DATA, team);
    ASSERT_TRUE(Until([&] {
        client().ProcessMessage();
        return score.GetCount(2) == 9;
    }));
    EXPECT_EQ(score.GetCount(0), 0);

    mode->RemoveActor(&actor);
    mode->RemoveObject(&object);
    actor.SetScore(nullptr);
    actor.SetObject(nullptr);
    object.SetActor(nullptr);
    SetCurrentGameMode(nullptr);
}

// Another participant's change of control options, forwarded by the host, reaches that participant's object.
TEST_F(MatchGuestTest, AnotherParticipantsControlOptionsReachItsObject)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    GameObject object, bystander;
    object.SetId(5);
    bystander.SetId(6);
    mode->AddObject(&object);
    mode->AddObject(&bystander);
    SendFrom(host, NET_MSG_JOIN_INVITE, NetJoinInvite{7});
    ASSERT_TRUE(Until([&] {
        Exchange();
        return CountId(received, NET_MSG_PLAYER_JOINED) == 1;
    }));
    Accept();

    SendFrom(host, NET_MSG_CONTROL_OPTIONS, NetHostControlOptions{5, 1});
    EXPECT_TRUE(Until([&] {
        client().ProcessMessage();
        return object.GetOptions() == 1u;
    }));
    EXPECT_EQ(bystander.GetOptions(), 0u);

    mode->RemoveObject(&object);
    mode->RemoveObject(&bystander);
    SetCurrentGameMode(nullptr);
}

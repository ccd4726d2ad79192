// Snapshots of game objects: the byte layout, reading back into a fresh object, what a read changes, streams
// a reader must refuse, and the object linker that turns references into indices and back.
#include "CurrentModeFixture.h"

#include "GameObjects/PlainObjects.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSnapshot.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/Graphics/EnvironmentFlags.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "support/BufferBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Saves and loads three bytes of its own, so the weapon blocks have a size to check.
struct ThreeByteAI : WeaponAI
{
    // Writes one byte and then two, with no length in front, so each weapon that carries this AI
    // adds exactly 3 bytes to a snapshot.
    bool SaveState(DataBuffer& b) override
    {
        b.WriteUInt8(a);
        b.WriteUInt16(c);
        return true;
    }
    // Reads in the order SaveState writes. The bytes are consumed before fail is looked at, so a
    // refusal comes from the return value alone and not from a stream left out of step.
    bool LoadState(DataBuffer& b) override
    {
        a = b.ReadUInt8();
        c = b.ReadUInt16();
        return !fail;
    }
    uint8_t a = 0;
    uint16_t c = 0;
    // Set by a test after the snapshot is taken, to make LoadState refuse bytes that are
    // themselves good.
    bool fail = false;
};

// Copies the four bytes out instead of casting the pointer, because fields sit at offsets such as
// 106 that are not multiples of 4. The caller must keep at + 4 within the vector, as the index is
// not checked.
float FloatAt(const std::vector<uint8_t>& b, int at)
{
    float f;
    std::memcpy(&f, &b[at], 4);
    return f;
}

int32_t IntAt(const std::vector<uint8_t>& b, int at)
{
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// The write counterpart of FloatAt, used to plant NaN and infinity inside an otherwise good
// snapshot.
void PutFloat(std::vector<uint8_t>& b, int at, float f) { std::memcpy(&b[at], &f, 4); }
} // namespace

// Gives the tests a round trip in memory: Fill prepares a writer, Snapshot turns it into bytes,
// Read feeds bytes to a reader, and Drive attaches the AI and controller that add optional blocks.
// Objects and actors live on the test's stack, so tests detach them from each other and from the
// mode by hand.
class ObjectSnapshotTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the next line already uses mode; the teams are made
        // before Fill puts an object in team 3.
        CurrentModeTest::SetUp();
        mode->CreateTeams();
    }

    // An object in the mode with every field away from its default.
    void Fill(GameObject& o)
    {
        mode->AddObject(&o);
        mode->EnableObject(&o);
        Matrix t = Matrix::MakeRotationY(0.7f);
        t.SetTranslation(Vector3(5, 6, 7));
        o.SetTransform(t);
        // Set after the transform, whose translation is 5, 6, 7, so the position the layout test
        // looks for is 1, 2, 3. The different numbers would show if one were written in place of
        // the other.
        o.SetPosition(Vector3(1, 2, 3));
        o.SetLife(0.625f);
        o.SetSpeed(12.5f);
        o.SetMaxSpeed(40.0f);
        o.SetTeam(3);
    }

    std::vector<uint8_t> Snapshot(GameObject& o)
    {
        DataBufferExpandable out(16);
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. After a failed write the caller still gets the bytes written so far.
        EXPECT_TRUE(o.WriteSnapshot(out));
        return Bytes(out);
    }

    bool Read(GameObject& o, const std::vector<uint8_t>& bytes)
    {
        DataBuffer in(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        const bool ok = o.ReadSnapshot(in);
        // Checked only for reads that succeed; a refused read may stop anywhere in the stream.
        // Each successful Read in these tests thereby also proves that reader and writer agree on
        // the length.
        EXPECT_TRUE(!ok || in.Remaining() == 0) << "a good read consumes the whole snapshot";
        return ok;
    }

    // The actor drives the object with the brains asked for.
    static void Drive(GameActor& actor, GameObject& o, bool ai, bool controller)
    {
        actor.SetObject(&o);
        // A brain that was not asked for is passed as null, which leaves its flag in the snapshot
        // at 0.
        actor.SetAIAndController(ai ? new GameAI(1) : nullptr, controller ? new AIController() : nullptr);
    }
};

// Pins the fixed part of the format by absolute offset. Changing a field's width or order moves
// everything behind it, so a failure here means that older snapshots no longer read back.
TEST_F(ObjectSnapshotTest, BareObjectLayout)
{
    Probe o;
    Fill(o);
    const std::vector<uint8_t> b = Snapshot(o);
    ASSERT_EQ(b.size(), static_cast<size_t>(SNAPSHOT_BARE_BYTES));
    EXPECT_EQ(IntAt(b, 0), static_cast<int32_t>(MAGIC_NUMBER));
    // The same four bytes in stream order, 0x78 0x56 0x34 0x12, lowest byte first. IntAt alone
    // would not show the order, as it reads in the machine's own.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{120, 86, 52, 18}));
    EXPECT_FLOAT_EQ(FloatAt(b, 4), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(b, 12), 3.0f);
    EXPECT_FLOAT_EQ(FloatAt(b, 16 + 8), o.GetDirection().z);
    EXPECT_EQ(std::memcmp(&b[28], o.GetTransform().m, 64), 0);
    EXPECT_FLOAT_EQ(FloatAt(b, 92), 0.625f);
    EXPECT_FLOAT_EQ(FloatAt(b, 96), 12.5f);
    EXPECT_EQ(IntAt(b, 100), GAMEOBJECT_ALIVE);
    // Team and enabled take one byte each, which is why the floats after them start at 106 and not
    // at a multiple of 4.
    EXPECT_EQ(b[104], 3);
    EXPECT_EQ(b[105], 1);
    EXPECT_FLOAT_EQ(FloatAt(b, 106), 40.0f);
    // The 12.5 given to SetSpeed is stored twice, here and at 96, with the maximum speed between
    // them.
    EXPECT_FLOAT_EQ(FloatAt(b, 110), 12.5f);
    EXPECT_EQ(b[114], 0); // has AI
    EXPECT_EQ(b[115], 0); // has controller
    EXPECT_EQ(b[116], 0); // light on
    // The anchor takes 12 bytes from 117; its y is 2, the y of the position set in Fill.
    EXPECT_FLOAT_EQ(FloatAt(b, 117 + 4), 2.0f); // the anchor's y
    EXPECT_EQ(b[129], 0); // has light
}

TEST_F(ObjectSnapshotTest, OptionalBlocksAddTheirSizes)
{
    struct Case
    {
        bool ai, controller, light;
        // Each weapon adds only its AI's 3 bytes. There is no weapon count in the stream, so a
        // reader must already hold the weapons the writer had.
        int weapons;
        int bytes;
    };
    // An AI or controller block is its byte count (4) and the block.
    const Case cases[] = {
        {false, false, false, 0, 130},
        {true, false, false, 0, 130 + 4 + 11},
        {true, true, false, 0, 130 + 4 + 11 + 4 + 18},
        {true, true, true, 0, 130 + 4 + 11 + 4 + 18 + 52},
        {false, true, true, 2, 130 + 4 + 18 + 52 + 2 * 3},
    };
    for (const Case& c : cases)
    {
        Probe o;
        Fill(o);
        GameActor actor;
        // Without either brain the object gets no actor at all, so the first case also covers a
        // snapshot of an object nobody drives.
        if (c.ai || c.controller)
            Drive(actor, o, c.ai, c.controller);
        o.SetLightEnabled(c.light);
        for (int i = 0; i < c.weapons; ++i)
        {
            auto* weapon = new Weapon();
            weapon->SetWeaponAI(new ThreeByteAI());
            o.AddWeaponEntry(weapon);
        }
        EXPECT_EQ(Snapshot(o).size(), static_cast<size_t>(c.bytes)) << c.ai << c.controller << c.light << c.weapons;
        // Undone before the end of the pass, because o and actor are locals: the mode must not
        // keep an entry for a dead object, and actor, declared later, is destroyed before o.
        o.ClearWeapons();
        mode->RemoveObjectEntry(&o);
        o.SetActor(nullptr);
    }
}

// The writer's values differ from those of a newly made reader wherever they are set by hand, so a
// field that was skipped on reading shows up as a mismatch.
TEST_F(ObjectSnapshotTest, FreshObjectReadsBackEveryField)
{
    Probe a;
    Fill(a);
    GameActor actorA;
    actorA.SetObject(&a);
    // Mode 5 and disabled, while Drive gives the reader's AI mode 1; the checks below therefore
    // pass only if the block was really read.
    auto* ai = new GameAI(5);
    ai->SetEnabled(false);
    actorA.SetAIAndController(ai, new AIController());
    actorA.GetAI()->SetDifficulty(0.75f);
    actorA.GetController()->SetThinkInterval(1.5f);
    a.SetLightEnabled(true);
    a.SetLightRadius(17.0f);
    a.SetLightColorRGB(0.25f, 0.5f, 0.75f);
    auto* weaponA = new Weapon();
    auto* weaponAI = new ThreeByteAI();
    weaponAI->a = 9;
    // Two different bytes, so swapping them or reading only one would be noticed.
    weaponAI->c = 0xBEEF;
    weaponA->SetWeaponAI(weaponAI);
    a.AddWeaponEntry(weaponA);
    const std::vector<uint8_t> bytes = Snapshot(a);

    // The reader is built with the same parts as the writer, an actor with both brains and one
    // weapon, but no light. The light has to come from the read itself.
    Probe b;
    mode->AddObject(&b);
    mode->EnableObject(&b);
    GameActor actorB;
    Drive(actorB, b, true, true);
    auto* weaponB = new Weapon();
    weaponB->SetWeaponAI(new ThreeByteAI());
    b.AddWeaponEntry(weaponB);
    ASSERT_TRUE(Read(b, bytes));

    EXPECT_EQ(b.GetPosition(), a.GetPosition());
    EXPECT_EQ(b.GetDirection(), a.GetDirection());
    EXPECT_EQ(std::memcmp(b.GetTransform().m, a.GetTransform().m, 64), 0);
    EXPECT_EQ(b.GetLife(), a.GetLife());
    EXPECT_EQ(b.GetSpeed(), a.GetSpeed());
    EXPECT_EQ(b.GetMaxSpeed(), a.GetMaxSpeed());
    EXPECT_EQ(b.GetState(), a.GetState());
    EXPECT_EQ(b.GetTeamId(), 3);
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(actorB.GetAI()->GetMode(), 5);
    EXPECT_FALSE(actorB.GetAI()->IsEnabled());
    EXPECT_FLOAT_EQ(actorB.GetAI()->GetDifficulty(), 0.75f);
    EXPECT_FLOAT_EQ(actorB.GetController()->GetThinkInterval(), 1.5f);
    EXPECT_FLOAT_EQ(actorB.GetController()->GetRandomExtra(), actorA.GetController()->GetRandomExtra());
    EXPECT_TRUE(b.IsLightWanted());
    // Fatal, because the light is dereferenced just below.
    ASSERT_NE(b.GetLight(), nullptr);
    const Light& la = *a.GetLight();
    const Light& lb = *b.GetLight();
    EXPECT_EQ(lb.position, la.position);
    EXPECT_FLOAT_EQ(lb.radius, 17.0f);
    EXPECT_EQ(lb.coneDirection, la.coneDirection);
    EXPECT_FLOAT_EQ(lb.coneAngle, la.coneAngle);
    EXPECT_FLOAT_EQ(lb.coneScale, la.coneScale); // derived again from the angle
    EXPECT_EQ(lb.color, la.color);
    EXPECT_EQ(lb.intensity, la.intensity);
    EXPECT_EQ(lb.kind, la.kind);
    auto* readAI = static_cast<ThreeByteAI*>(weaponB->GetWeaponAI());
    EXPECT_EQ(readAI->a, 9);
    EXPECT_EQ(readAI->c, 0xBEEF);

    // The AI's and controller's object references resolve to the reader's object (the reading side placed
    // it at the writer's index), and the relink gives them back its actor.
    ObjectLinker::SetObjectAt(1, &b);
    // Cleared so that the checks below can pass only if the relink puts the actors back. The order
    // matters: the object is placed in the table, then the links resolve, and then RelinkAfterRead
    // goes from the resolved object to its actor.
    actorB.GetAI()->SetActor(nullptr);
    actorB.GetController()->SetActor(nullptr);
    ObjectLinker::ResolveLinks();
    EXPECT_TRUE(b.RelinkAfterRead());
    EXPECT_EQ(actorB.GetAI()->GetActor(), &actorB);
    EXPECT_EQ(actorB.GetController()->GetActor(), &actorB);

    b.ClearWeapons();
    a.ClearWeapons();
    b.SetActor(nullptr);
    a.SetActor(nullptr);
    mode->RemoveObjectEntry(&a);
    mode->RemoveObjectEntry(&b);
}

TEST_F(ObjectSnapshotTest, WhatAReadChanges)
{
    // One writer serves all the cases; it is changed between them and a new snapshot is taken each
    // time.
    Probe writer;
    Fill(writer);

    // Has light 0 removes a light the reader had.
    Probe lit;
    lit.SetLightEnabled(true);
    ASSERT_NE(lit.GetLight(), nullptr);
    ASSERT_TRUE(Read(lit, Snapshot(writer)));
    EXPECT_EQ(lit.GetLight(), nullptr);

    // Enabled 0 disables the object in the mode.
    Probe active;
    mode->AddObject(&active);
    mode->EnableObject(&active);
    // Writes 0 at offset 105. The reader was enabled in the mode beforehand, so both its own flag
    // and the mode's active list have something to lose.
    writer.SetEnabled(false);
    ASSERT_TRUE(Read(active, Snapshot(writer)));
    EXPECT_FALSE(active.IsEnabled());
    EXPECT_FALSE(mode->GetActiveObjects().Contains(&active));

    // A state is stored as it stands: no destruction effects.
    writer.SetEnabled(true);
    writer.SetState(GAMEOBJECT_DESTROYED);
    Probe alive;
    ASSERT_TRUE(Read(alive, Snapshot(writer)));
    EXPECT_EQ(alive.GetState(), GAMEOBJECT_DESTROYED);
    EXPECT_EQ(alive.destroyedCalls, 0);

    // Flags of 0 take the AI and controller away from the reader's actor.
    Probe driven;
    GameActor actor;
    Drive(actor, driven, true, true);
    // The writer has no actor, so both flags in its snapshot are 0 and the reader's actor must end
    // up without brains.
    ASSERT_TRUE(Read(driven, Snapshot(writer)));
    EXPECT_EQ(actor.GetAI(), nullptr);
    EXPECT_EQ(actor.GetController(), nullptr);
    driven.SetActor(nullptr);
    mode->RemoveObjectEntry(&writer);
    mode->RemoveObjectEntry(&active);
}

TEST_F(ObjectSnapshotTest, BlocksTheReaderLacksAreSkipped)
{
    Probe writer;
    Fill(writer);
    GameActor actor;
    Drive(actor, writer, true, true);
    writer.SetLightEnabled(true);
    writer.SetLightRadius(33.0f);
    const std::vector<uint8_t> bytes = Snapshot(writer);
    // 130 fixed bytes, 4 + 11 for the AI, 4 + 18 for the controller and 52 for the light.
    ASSERT_EQ(bytes.size(), 219u);
    // The has AI flag is at 114 and its block follows at once, so 115 holds the count here,
    // whereas in a bare snapshot it is the has controller flag. Offsets after 114 depend on which
    // blocks are present.
    EXPECT_EQ(IntAt(bytes, 115), GAME_AI_STATE_BYTES); // the AI block's byte count

    Probe bare; // no actor: the AI and controller blocks are passed over
    ASSERT_TRUE(Read(bare, bytes));
    // The light lies behind both skipped blocks, so its radius is right only if the reader moved
    // on by exactly the stored byte counts.
    ASSERT_NE(bare.GetLight(), nullptr);
    EXPECT_FLOAT_EQ(bare.GetLight()->radius, 33.0f);
    // References inside a skipped block are not queued: there is no brain for them to be written
    // into.
    EXPECT_EQ(ObjectLinker::GetPendingLinkCount(), 0);
    writer.SetActor(nullptr);
    mode->RemoveObjectEntry(&writer);
}

namespace
{
// A controller whose saved record grows with its list, as a navigator's grows with its path.
struct ListController : AIController
{
    // The base record goes first, so a plain AIController can read its own 18 bytes and leave the
    // rest. Seven points make 18 + 4 + 7 * 4 = 50 bytes.
    bool WriteState(DataBuffer& buffer) override
    {
        AIController::WriteState(buffer);
        buffer.WriteInt32(static_cast<int32_t>(points.size()));
        for (int32_t p : points)
            buffer.WriteInt32(p);
        return true;
    }
    bool ReadState(DataBuffer& buffer) override
    {
        AIController::ReadState(buffer);
        const int32_t count = buffer.ReadInt32();
        // Checked before the list is sized, so a damaged count can neither turn negative into a
        // huge size nor ask for more than 64 entries.
        if (count < 0 || count > 64)
            return false;
        points.assign(static_cast<size_t>(count), 0);
        for (int32_t& p : points)
            p = buffer.ReadInt32();
        // Catches a stream that ended somewhere among the points.
        return !buffer.Failed();
    }
    std::vector<int32_t> points;
};
} // namespace

TEST_F(ObjectSnapshotTest, ControllerRecordsOfAnyLengthRoundTrip)
{
    const struct
    {
        const char* what;
        int points;
        // With 2 the reader takes 18 of the 50 bytes, and the snapshot has to step over the other
        // 32 by the block's byte count.
        int reader; // 0 no actor, 1 the same kind of controller, 2 a plain controller (reads its part only)
    } cases[] = {
        {"no points, no reader actor", 0, 0},
        {"seven points, no reader actor", 7, 0},
        {"seven points, the same kind", 7, 1},
        {"seven points, a plain controller", 7, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Probe writer;
        Fill(writer);
        GameActor actor;
        actor.SetObject(&writer);
        auto* controller = new ListController();
        for (int i = 0; i < c.points; ++i)
            controller->points.push_back(100 + i);
        actor.SetAIAndController(new GameAI(1), controller);
        writer.SetLightEnabled(true);
        writer.SetLightRadius(21.0f);
        const std::vector<uint8_t> bytes = Snapshot(writer);

        Probe reader;
        GameActor readerActor;
        ListController* readBack = nullptr;
        if (c.reader > 0)
        {
            readerActor.SetObject(&reader);
            // readBack stays null unless the reader has a ListController, and the comparison of
            // points further down depends on that.
            AIController* part = c.reader == 1 ? (readBack = new ListController()) : new AIController();
            readerActor.SetAIAndController(new GameAI(1), part);
        }
        ASSERT_TRUE(Read(reader, bytes));
        // The fields after the blocks are read in step.
        ASSERT_NE(reader.GetLight(), nullptr);
        EXPECT_FLOAT_EQ(reader.GetLight()->radius, 21.0f);
        if (readBack)
        {
            EXPECT_EQ(readBack->points, controller->points);
        }

        // A byte count that runs past the stream is refused.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 115 + 4 + GAME_AI_STATE_BYTES + 1 + 4 + 3);
        // The cut keeps 115 + 4 + 11 + 1 + 4 + 3 = 138 bytes: everything up to the controller's
        // byte count and three bytes of its record. Even the record without points has 22, so the
        // count promises more than is left.
        Probe shortReader;
        EXPECT_FALSE(Read(shortReader, cut));

        // The objects let go of their actors and the actors of their objects before these locals
        // die. The linker is reset last, so that indices and pending links of this pass do not
        // reach the next one.
        reader.SetActor(nullptr);
        readerActor.SetObject(nullptr);
        mode->RemoveObjectEntry(&reader);
        mode->RemoveObjectEntry(&shortReader);
        writer.SetActor(nullptr);
        actor.SetObject(nullptr);
        mode->RemoveObjectEntry(&writer);
        ObjectLinker::Reset();
    }
}

TEST_F(ObjectSnapshotTest, MalformedStreamsFailTheRead)
{
    Probe writer;
    Fill(writer);
    writer.SetLightEnabled(true);
    const std::vector<uint8_t> good = Snapshot(writer);
    // 130 fixed bytes and 52 for the light, which puts the light block at offset 130. The offsets
    // in the cases hold only for this layout without brains or weapons.
    ASSERT_EQ(good.size(), 182u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int at;
        int kind; // 0 byte, 1 int32, 2 float
        // A float can carry all the cases: small integers convert exactly, and NaN and infinity
        // need no field of their own.
        float value;
    };
    // Flags accept only 0 and 1, so any other byte is refused instead of counting as true. Floats
    // in the light block must be finite.
    const Case cases[] = {
        {"state 4", 100, 1, 4},
        {"state -1", 100, 1, -1},
        {"enabled 2", 105, 0, 2},
        {"has AI 2", 114, 0, 2},
        {"has controller 255", 115, 0, 255},
        {"light on 3", 116, 0, 3},
        {"has light 9", 129, 0, 9},
        {"NaN radius", 130 + 12, 2, nan},
        {"NaN light position", 130 + 4, 2, nan},
        {"infinite cone", 130 + 28, 2, inf},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.kind == 0)
            bytes[c.at] = static_cast<uint8_t>(c.value);
        else if (c.kind == 1)
        {
            const int32_t v = static_cast<int32_t>(c.value);
            std::memcpy(&bytes[c.at], &v, 4);
        }
        else
            PutFloat(bytes, c.at, c.value);
        Probe reader;
        EXPECT_FALSE(Read(reader, bytes)) << c.what;
        // The float cases all damage the light block. The reader must not be left holding a light
        // made from such values.
        if (c.kind == 2)
        {
            EXPECT_EQ(reader.GetLight(), nullptr) << c.what;
        }
    }
    // A short stream fails rather than reading zeros as a snapshot.
    for (size_t cut : {size_t{3}, size_t{120}, good.size() - 1})
    {
        // The cuts fall inside the magic number (3), inside the anchor (120, between 117 and 128)
        // and one byte before the end (181).
        Probe reader;
        EXPECT_FALSE(Read(reader, std::vector<uint8_t>(good.begin(), good.begin() + cut))) << cut;
    }
    mode->RemoveObjectEntry(&writer);
}

TEST_F(ObjectSnapshotTest, AFailingWeaponBlockFailsTheRead)
{
    Probe o;
    auto* weapon = new Weapon();
    auto* ai = new ThreeByteAI();
    weapon->SetWeaponAI(ai);
    o.AddWeaponEntry(weapon);
    const std::vector<uint8_t> bytes = Snapshot(o);
    // The same object writes and reads, and the switch is thrown only after writing. The bytes are
    // complete, so the false from LoadState is the sole cause of the failure.
    ai->fail = true;
    EXPECT_FALSE(Read(o, bytes));
    o.ClearWeapons();
}

// Index 0 stands for no object, and real objects are numbered from 1 in the order they are first
// written. The expected numbers need a linker table that is empty when the test starts.
TEST_F(ObjectSnapshotTest, LinkerIndicesAndResolution)
{
    Probe a, b;
    DataBufferExpandable out(16);
    ObjectLinker::WriteObjectRef(&a, out);
    ObjectLinker::WriteObjectRef(nullptr, out);
    ObjectLinker::WriteObjectRef(&b, out);
    ObjectLinker::WriteObjectRef(&a, out);
    // References are two bytes, low byte first: 1 for a, 0 for none, 2 for b, and 1 again because
    // a is already in the table.
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 1, 0}));
    EXPECT_EQ(ObjectLinker::GetTableSize(), 3); // none did not grow it

    // Placing an object past the end grows the table to reach it, and the gap at 3 and 4 is filled
    // with null.
    ObjectLinker::SetObjectAt(5, &b);
    EXPECT_EQ(ObjectLinker::GetTableSize(), 6);
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(ObjectLinker::GetObjectAt(i), nullptr);

    // Indices outside the table, and objects deleted before the links resolve, give none.
    const uint8_t refs[] = {2, 0, 0x10, 0x27, 0xFF, 0xFF, 6, 0};
    // The four references are 2, 0x2710 (10000), 0xFFFF and 6. Only 2 leads to a living object
    // when the links resolve.
    DataBuffer in(static_cast<const void*>(refs), sizeof refs);
    // Preset to a, so a null found later was really written and is not a leftover.
    GameObject* slots[4] = {&a, &a, &a, &a};
    // By reference, because the linker keeps the address of the slot and writes to it in
    // ResolveLinks. A copy would be gone by then.
    for (GameObject*& slot : slots)
        ObjectLinker::ReadObjectRef(&slot, in);
    {
        // The inner scope ends gone's life after it entered the table at 6 but before the links
        // resolve.
        Probe gone;
        ObjectLinker::SetObjectAt(6, &gone);
    }
    ObjectLinker::ResolveLinks();
    EXPECT_EQ(slots[0], &b);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(slots[3], nullptr);

    // A brain deleted with its link pending takes the link with it.
    ObjectLinker::Reset();
    const std::vector<uint8_t> aiBlock = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    auto* ai = new GameAI(0);
    DataBuffer aiIn(static_cast<const void*>(aiBlock.data()), static_cast<int>(aiBlock.size()));
    ASSERT_TRUE(ai->ReadState(aiIn));
    EXPECT_EQ(ObjectLinker::GetPendingLinkCount(), 1);
    // The pending link points into the AI. If it outlived the delete, the ResolveLinks below would
    // write into freed memory.
    delete ai;
    EXPECT_EQ(ObjectLinker::GetPendingLinkCount(), 0);
    ObjectLinker::ResolveLinks();
}

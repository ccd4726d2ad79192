// A tank's network records: the rhythm of light and full movement updates, the creation record and the
// definition a guest builds from it, how a guest's tank eases toward corrections, and that whatever a peer
// sends that is short, non-finite or out of range changes nothing or is clamped.
#include "TankFixture.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <memory>
#include <vector>

namespace
{
int ContinueOnReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// A movement update as a peer would send it (no gun part: the fixture's tank has no gun).
std::vector<uint8_t> MovementUpdate(bool full, const PhysicsBodyState& state, const float inputs[6])
{
    std::vector<uint8_t> bytes(256);
    DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
    writer.WriteUInt8(full ? TANK_UPDATE_FULL : TANK_UPDATE_LIGHT);
    if (full)
        WriteTankBodyState(writer, state);
    for (int i = 0; i < 6; ++i)
        writer.WriteFloat(inputs[i]);
    bytes.resize(static_cast<size_t>(writer.GetPos()));
    return bytes;
}

class TankNetworkTest : public TankObjectFixture
{
protected:
    void SetUp() override
    {
        TankObjectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetAssertAnswerOverride(ContinueOnReport);
        PlaceObject(0.0f, 0.0f, 0.0f);
        object->ForceVisibility(true);
        object->UpdateVisibility();
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        TankObjectFixture::TearDown();
    }
    // The tank's own state moved along x by the distance, still facing as it does.
    PhysicsBodyState StateAhead(float distance) const
    {
        PhysicsBodyState state;
        object->GetNetworkBodyState(state);
        state.position = object->renderPosition + Vector3(distance, 0.0f, 0.0f);
        return state;
    }
    bool Read(const std::vector<uint8_t>& bytes)
    {
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        return object->ReadMovementUpdate(reader);
    }
    std::vector<uint8_t> CreationRecord()
    {
        std::vector<uint8_t> bytes(2048);
        DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
        object->WriteCreationRecord(writer);
        EXPECT_FALSE(writer.Failed());
        bytes.resize(static_cast<size_t>(writer.GetPos()));
        return bytes;
    }
};

TEST_F(TankNetworkTest, EveryTenthMovementUpdateIsFullAndTheCountStartsAgain)
{
    uint8_t bytes[512];
    std::vector<int> fullAt;
    for (int call = 1; call <= 20; ++call)
    {
        DataBuffer writer(bytes, sizeof(bytes));
        bool full = false;
        object->WriteFullState(writer, full);
        ASSERT_EQ(bytes[0], full ? TANK_UPDATE_FULL : TANK_UPDATE_LIGHT);
        ASSERT_EQ(writer.GetPos(), full ? 1 + TANK_BODY_STATE_BYTES + 24 : 1 + 24);
        if (full)
            fullAt.push_back(call);
    }
    EXPECT_EQ(fullAt, (std::vector<int>{10, 20}));

    // A dead tank sends nothing.
    object->SetState(GAMEOBJECT_DESTROYED);
    DataBuffer writer(bytes, sizeof(bytes));
    bool full = true;
    object->WriteFullState(writer, full);
    EXPECT_FALSE(full);
    EXPECT_EQ(writer.GetPos(), 0);
}

TEST_F(TankNetworkTest, FullUpdatesBlendByDistanceAndSpeed)
{
    // (speed m/s, distance m) -> blending, blend time after the read, blend time one step later.
    struct Row
    {
        float speed, distance;
        bool blends;
        float readTime, afterStep;
    };
    const Row rows[] = {
        {5.0f, 3.0f, true, 0.5f, 2.75f / 6.0f}, // eased over half a second, re-timed from the new distance
        {5.0f, 12.0f, true, 2.0f, 0.1f},        // too far: the re-timed blend ends within a tenth
        {25.0f, 3.0f, false, 0.0f, 0.0f},       // too fast to ease: the tank jumps
    };
    const float zero[6] = {};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.distance);
        PlaceObject(0.0f, 0.0f, 0.0f);
        object->SetSpeed(row.speed);
        const Vector3 before = object->renderPosition;
        const PhysicsBodyState state = StateAhead(row.distance);
        ASSERT_TRUE(Read(MovementUpdate(true, state, zero)));
        EXPECT_EQ(object->posBlend, row.blends);
        if (!row.blends)
        {
            EXPECT_NEAR(object->renderPosition.x, state.position.x, 1e-3f);
            continue;
        }
        EXPECT_NEAR(object->posBlendTime, row.readTime, 1e-3f);
        EXPECT_NEAR(object->renderPosition.x, before.x, 1e-4f); // nothing moved yet
        object->UpdateNetworkBlend(kTankStep);
        EXPECT_NEAR(object->posBlendTime, row.afterStep, 1e-2f);
        EXPECT_GT(object->renderPosition.x, before.x);
        EXPECT_NEAR(object->GetTransform().GetTranslation().x, object->renderPosition.x, 1e-4f);
        // The blend reaches the correction and ends.
        for (int i = 0; i < 48 && object->posBlend; ++i)
            object->UpdateNetworkBlend(kTankStep);
        EXPECT_FALSE(object->posBlend);
        EXPECT_NEAR(object->renderPosition.x, state.position.x, 1e-3f);
    }
}

TEST_F(TankNetworkTest, TheLocalPlayersTankTakesOnlyTheBodyStateOfAFullUpdate)
{
    mode->SetPlayerActor(actor);
    ASSERT_EQ(mode->GetPlayerObject(), object);
    const float inputs[6] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const PhysicsBodyState state = StateAhead(3.0f);
    ASSERT_TRUE(Read(MovementUpdate(true, state, inputs)));
    EXPECT_EQ(object->pitchInput, 0.0f);
    EXPECT_EQ(object->throttleInput, 0.0f);
    EXPECT_FALSE(object->posBlend);
    EXPECT_NEAR(object->renderPosition.x, state.position.x, 1e-3f);
}

// The turret angles travel as world angles: a peer holding the tank's aim stabilised (in the world) and one
// holding it on the hull point its gun the same way after an update, whichever wrote it, on a turned hull.
TEST_F(TankNetworkTest, TurretAnglesTravelAsWorldAnglesWhateverFrameEachPeerHolds)
{
    PlaceObject(0.0f, 0.0f, 1.0f);
    ASSERT_NE(object->physicsTank, nullptr);
    PhysicsTank* physics = object->physicsTank;
    auto barrel = [&] {
        Matrix gun;
        physics->GetGunTransform(gun);
        return (gun.GetColumn3(2) * -1.0f).Normalized();
    };
    for (int writerStabilised = 0; writerStabilised < 2; ++writerStabilised)
    {
        object->SetStabilised(writerStabilised != 0);
        // Aim 0.5 rad left of the hull and 0.1 rad up, in the writer's own frame.
        physics->SetAimAngles(0.1f, writerStabilised ? 1.5f : 0.5f);
        const Vector3 sent = barrel();
        std::vector<uint8_t> bytes(512);
        DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
        bool full = false;
        object->WriteFullState(writer, full);
        ASSERT_FALSE(writer.Failed());
        bytes.resize(static_cast<size_t>(writer.GetPos()));
        // The reader holds the other frame and points elsewhere until the update comes.
        object->SetStabilised(writerStabilised == 0);
        physics->SetAimAngles(0.0f, 0.0f);
        ASSERT_LT(Vector3::Dot(barrel(), sent), 0.95f);
        ASSERT_TRUE(Read(bytes)) << writerStabilised;
        EXPECT_GT(Vector3::Dot(barrel(), sent), 0.9999f) << "written " << (writerStabilised ? "stabilised" : "on the hull");
    }
}

TEST_F(TankNetworkTest, PeerInputsAreClampedAndBadUpdatesChangeNothing)
{
    const float wild[6] = {0.1f, -0.2f, 7.0f, -9.0f, 3.0f, -0.5f};
    const PhysicsBodyState state = StateAhead(1.0f);
    for (bool full : {false, true})
    {
        object->pitchInput = object->yawInput = object->steerInput = object->throttleInput = 0.0f;
        ASSERT_TRUE(Read(MovementUpdate(full, state, wild)));
        EXPECT_EQ(object->pitchInput, 1.0f);
        EXPECT_EQ(object->yawInput, -1.0f);
        EXPECT_EQ(object->steerInput, 1.0f);
        EXPECT_EQ(object->throttleInput, -0.5f);
    }

    PlaceObject(0.0f, 0.0f, 0.0f);
    const Vector3 placed = object->renderPosition;
    const float inputs[6] = {0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    const std::vector<uint8_t> good = MovementUpdate(true, StateAhead(2.0f), inputs);
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        object->steerInput = 0.0f;
        ASSERT_FALSE(Read(std::vector<uint8_t>(good.begin(), good.begin() + cut))) << cut;
        ASSERT_EQ(object->steerInput, 0.0f) << cut;
        ASSERT_FALSE(object->posBlend) << cut;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float withNan[6] = {0.0f, 0.0f, 0.5f, nan, 0.5f, 0.5f};
    EXPECT_FALSE(Read(MovementUpdate(false, state, withNan)));
    PhysicsBodyState badState = StateAhead(2.0f);
    badState.position.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Read(MovementUpdate(true, badState, inputs)));
    std::vector<uint8_t> badKind = MovementUpdate(false, state, inputs);
    badKind[0] = 3;
    EXPECT_FALSE(Read(badKind));
    EXPECT_EQ(object->steerInput, 0.0f);
    EXPECT_NEAR(object->renderPosition.x, placed.x, 1e-4f);

    // A dead tank reads no update.
    object->SetState(GAMEOBJECT_DESTROYED);
    EXPECT_FALSE(Read(MovementUpdate(false, state, inputs)));
}

TEST_F(TankNetworkTest, CreationRecordBuildsTheGuestsDefinition)
{
    object->SetName(u"Kestrel");
    object->SetLife(321.0f);
    // Without an actor the record carries rank 1, rating 1500 and no ids.
    object->SetActor(nullptr);
    std::vector<uint8_t> bytes = CreationRecord();
    {
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        std::unique_ptr<TankDef> def(TankObject::ReadTankDefinition(reader));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(reader.GetPos(), static_cast<int>(bytes.size()));
        EXPECT_EQ(def->actorId, 255);
        EXPECT_EQ(def->rank, 1);
        EXPECT_EQ(def->actorValueB, 1500);
        EXPECT_EQ(def->languageIndex, 0);
        EXPECT_EQ(def->uid, 0);
        EXPECT_EQ(def->groupId, 0);
        EXPECT_EQ(def->squadId, 0u);
        EXPECT_STREQ(def->GetName(), "Kestrel");
        EXPECT_EQ(def->startLife, 321.0f);
        ASSERT_NE(def->GetStoredTransform(), nullptr);
        EXPECT_NEAR(def->pos.x, object->renderPosition.x, 1e-3f);
        EXPECT_NEAR(def->GetStoredTransform()->position.z, object->renderPosition.z, 1e-3f);
    }

    // With an actor its player fields travel; a long name is cut to 63 units.
    object->SetActor(actor);
    actor->SetRank(17);
    actor->SetLanguageIndex(4);
    actor->SetActorValueB(1710);
    actor->SetUid(0x1122334455667788ll);
    actor->SetGroupId(99);
    actor->SetSquadId(7);
    object->SetName(std::u16string(80, u'x').c_str());
    bytes = CreationRecord();
    DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    std::unique_ptr<TankDef> def(TankObject::ReadTankDefinition(reader));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->rank, 17);
    EXPECT_EQ(def->languageIndex, 4);
    EXPECT_EQ(def->actorValueB, 1710);
    EXPECT_EQ(def->uid, 0x1122334455667788ll);
    EXPECT_EQ(def->groupId, 99);
    EXPECT_EQ(def->squadId, 7u);
    EXPECT_EQ(std::string(def->GetName()), std::string(TANK_NAME_UNITS, 'x'));
}

TEST_F(TankNetworkTest, CreationRecordsFromPeersAreCheckedWhole)
{
    object->StoreTeamId(3);
    object->SetLife(200.0f);
    const std::vector<uint8_t> bytes = CreationRecord();
    // Every cut record is refused and leaves the tank as it was.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(cut));
        ASSERT_EQ(TankObject::ReadTankDefinition(reader), nullptr) << cut;
        DataBuffer again(static_cast<const void*>(bytes.data()), static_cast<int>(cut));
        object->SetLife(5.0f);
        object->StoreTeamId(0);
        ASSERT_FALSE(object->ReadCreationRecord(again)) << cut;
        ASSERT_EQ(object->GetLife(), 5.0f) << cut;
    }
    // The whole record restores the life.
    DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_TRUE(object->ReadCreationRecord(reader));
    EXPECT_EQ(object->GetLife(), 200.0f);
    EXPECT_EQ(object->GetTeamId(), 3);

    // A team id beyond the valid ones names no team; a non-finite life is refused.
    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 200;
    DataBuffer teamReader(static_cast<const void*>(foreign.data()), static_cast<int>(foreign.size()));
    std::unique_ptr<TankDef> def(TankObject::ReadTankDefinition(teamReader));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(static_cast<uint8_t>(def->team), TEAM_NONE);
    DataBuffer tankReader(static_cast<const void*>(foreign.data()), static_cast<int>(foreign.size()));
    EXPECT_TRUE(object->ReadCreationRecord(tankReader));
    EXPECT_EQ(object->GetTeamId(), TEAM_NONE);

    const uint16_t buildBytes = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
    const size_t lifeAt = 3 + buildBytes;
    std::vector<uint8_t> badLife = bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&badLife[lifeAt], &nan, 4);
    DataBuffer lifeReader(static_cast<const void*>(badLife.data()), static_cast<int>(badLife.size()));
    EXPECT_EQ(TankObject::ReadTankDefinition(lifeReader), nullptr);
}

TEST_F(TankNetworkTest, WeaponStateOfAnotherWeaponCountIsSkipped)
{
    // The fixture's tank has no weapons: a record for one weapon belongs to another build.
    const uint8_t other[] = {5, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    DataBuffer reader(static_cast<const void*>(other), sizeof(other));
    EXPECT_FALSE(object->ReadWeaponState(reader));
    EXPECT_EQ(actor->GetTakeOverCounter(), 0);

    actor->SetTakeOverCounter(2);
    uint8_t bytes[16];
    DataBuffer writer(bytes, sizeof(bytes));
    object->WriteWeaponState(writer);
    ASSERT_EQ(writer.GetPos(), 2);
    actor->SetTakeOverCounter(0);
    DataBuffer back(static_cast<const void*>(bytes), 2);
    EXPECT_TRUE(object->ReadWeaponState(back));
    EXPECT_EQ(actor->GetTakeOverCounter(), 2);
}

TEST_F(TankNetworkTest, SnapshotCarriesTheRideAndRefusesAFalseOffset)
{
    ObjectLinker::Reset();
    object->attachOffset = Vector3(1.0f, 2.0f, 3.0f);
    std::vector<uint8_t> bytes(8192);
    DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(object->WriteSnapshot(writer));
    bytes.resize(static_cast<size_t>(writer.GetPos()));
    object->attachOffset = Vector3();
    ObjectLinker::Reset();
    DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    ASSERT_TRUE(object->ReadSnapshot(reader));
    EXPECT_EQ(object->attachOffset.z, 3.0f);

    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(&bytes[bytes.size() - 4], &inf, 4);
    object->attachOffset = Vector3();
    ObjectLinker::Reset();
    DataBuffer bad(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_FALSE(object->ReadSnapshot(bad));
    EXPECT_EQ(object->attachOffset.z, 0.0f);
    ObjectLinker::Reset();
}

TEST_F(TankNetworkTest, SetStackKeepsAnIndependentCopy)
{
    StackCfg build;
    build.asmSeed = 4242;
    object->SetStack(&build);
    ASSERT_NE(object->ownStack, nullptr);
    EXPECT_NE(object->ownStack, &build);
    EXPECT_EQ(object->ownStack->asmSeed, 4242u);
    object->SetStack(nullptr);
    EXPECT_EQ(object->ownStack, nullptr);
}
} // namespace

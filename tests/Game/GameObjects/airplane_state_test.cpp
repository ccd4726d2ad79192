// The airplane's replication: the state record's bytes and its refusals, what a guest applies of it, and the
// dead reckoning of a guest's copy.
#include "DrivenVehicleRecordBytes.h"
#include "AirplaneFlyer.h"
#include "TankFixture.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace driven_record_layout;

} // namespace

class AirplaneStateTest : public HillsFixture
{
};

// A weapon entry takes 5 bytes, one of flags and four of target id, so the rest of the record is
// 132 - 5 = 127 bytes. Every field is set to a value of its own, so that a field written or read
// in the wrong place shows up.
TEST_F(AirplaneStateTest, ARecordWithOneWeaponIs132BytesAndReadsBackAsWritten)
{
    Flyer host(ACTOR_KIND_AI);
    AirplaneObject& p = host.plane;
    Weapon* gun = new Weapon();
    p.AddWeaponEntry(gun);
    GameObject target;
    target.SetId(77);
    gun->SetTarget(&target);
    gun->SetTrigger(true);
    p.SetTransform(MakeRotationTranslationMatrix(Quaternion::FromAngleY(0.4f), Vector3(1.0f, 2.0f, 3.0f)));
    p.control = Vector3(0.25f, -0.5f, 1.0f);
    p.SetThrottle(0.5f);
    p.SetSpeed(33.0f);
    p.boostEnergy = 6.5f;
    p.SetBoosting(true);

    AirplaneState record;
    record.Capture(&p);
    std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(record);
    ASSERT_EQ(bytes.size(), 132u);
    // 0.5 * 127 = 63.5 is cut to 63, not rounded, which is why the value read back below is 63 /
    // 127 = 0.496 and not 0.5.
    EXPECT_EQ(bytes[kThrottleAt], 63);
    uint32_t flags = 0;
    std::memcpy(&flags, &bytes[kFlagsAt], 4);
    // The attitude bit is set because the airplane was not put in direct mode; a record without
    // this bit means direct mode.
    EXPECT_EQ(flags, AirplaneState::kFlagAttitude | AirplaneState::kFlagBoosting);
    EXPECT_EQ(bytes[kCountAt], 1);
    EXPECT_EQ(bytes[kCountAt + 1], 3) << "firing and targeting";
    // The id is stored low byte first, so 77 fits in the first of its four bytes.
    EXPECT_EQ(bytes[kCountAt + 2], 77);

    AirplaneState read;
    DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(read.ReadChecked(reader));
    EXPECT_EQ(reader.GetPos(), 132);
    EXPECT_EQ(read.position, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(read.control, p.control);
    EXPECT_NEAR(read.throttle, 0.496f, 1e-3f);
    EXPECT_FLOAT_EQ(read.speed, 33.0f);
    EXPECT_FLOAT_EQ(read.boostEnergy, 6.5f);
    EXPECT_EQ(read.weaponCount, 1);
    EXPECT_EQ(read.weapons[0].targetId, 77u);
    // Writing the read record again compares every byte, including fields without a check of their
    // own. It also asks that a throttle of 63 / 127 packs to 63 a second time.
    EXPECT_EQ(DrivenVehicleRecordBytes(read), bytes);
    // The target is a local declared after the host, so it is destroyed first; the gun must not
    // still point at it then.
    gun->SetTarget(nullptr);
}

TEST_F(AirplaneStateTest, ThrottleTravelsAsASignedByte)
{
    struct Case
    {
        float throttle;
        int8_t packed;
        float back;
    };
    // The last case is out of range: 3.0 is held to 1.0 before packing. Without that, 3 * 127 =
    // 381 would not fit in a signed byte.
    for (const Case c : {Case{1.0f, 127, 1.0f}, Case{-1.0f, -127, -1.0f}, Case{0.5f, 63, 63.0f / 127.0f},
                         Case{0.0f, 0, 0.0f}, Case{3.0f, 127, 1.0f}})
    {
        EXPECT_EQ(AirplaneState::PackThrottle(c.throttle), c.packed) << c.throttle;
        EXPECT_FLOAT_EQ(AirplaneState::UnpackThrottle(c.packed), c.back) << c.throttle;
    }
    // -128 / 127 is about -1.008, so the unpacked value has to be held to -1.
    EXPECT_FLOAT_EQ(AirplaneState::UnpackThrottle(-128), -1.0f) << "no writer makes -128; it is full reverse";
}

TEST_F(AirplaneStateTest, BadRecordsAreRefusedAndChangeNothing)
{
    Flyer host(ACTOR_KIND_AI);
    host.plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(4.0f, 5.0f, 6.0f)));
    host.plane.SetSpeed(21.0f);
    AirplaneState good;
    good.Capture(&host.plane);
    const std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(good);

    // Runs one broken input against a record that already holds values. The record's bytes are
    // compared before and after, so a read that stored some fields and then refused would fail
    // here.
    auto refused = [&](std::vector<uint8_t> input, const char* what) {
        AirplaneState kept;
        kept.Capture(&host.plane);
        // The inputs come from a record with speed 21, so 99 marks the kept record as different
        // from what it is asked to read.
        kept.speed = 99.0f;
        const std::vector<uint8_t> before = DrivenVehicleRecordBytes(kept);
        DataBuffer reader(input.data(), static_cast<int>(input.size()));
        EXPECT_FALSE(kept.ReadChecked(reader)) << what;
        EXPECT_EQ(DrivenVehicleRecordBytes(kept), before) << what;
    };
    std::vector<uint8_t> nine = bytes;
    nine[kCountAt] = 9;
    // Room for all nine entries is added, so the input is long enough and the count itself has to
    // be what is refused.
    nine.resize(nine.size() + 9 * 5, 0);
    refused(nine, "nine weapons");
    std::vector<uint8_t> nan = bytes;
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan[kSpeedAt], &quiet, 4);
    refused(nan, "a speed that is not a number");
    std::vector<uint8_t> inf = bytes;
    const float infinite = std::numeric_limits<float>::infinity();
    // Bytes 0 to 11 are the position, so offset 4 is its second float.
    std::memcpy(&inf[4], &infinite, 4);
    refused(inf, "an infinite position");
    std::vector<uint8_t> spin = bytes;
    // Each component is finite, but its square, about 6.8e40, is beyond the largest float, 3.4e38.
    // Checking the components one by one would let this through; the length has to be checked too.
    const float huge = 2.6e20f;
    for (int i = 0; i < 4; ++i)
        std::memcpy(&spin[12 + 4 * i], &huge, 4);
    refused(spin, "an orientation far longer than a rotation");
    // Bytes 12 to 27 are the orientation. Four zeros are finite as well, but cannot be scaled to
    // unit length.
    std::vector<uint8_t> none = bytes;
    std::fill(none.begin() + 12, none.begin() + 28, 0);
    refused(none, "an orientation of zero length");
    std::vector<uint8_t> control = bytes;
    std::memcpy(&control[kControlAt + 8], &quiet, 4);
    refused(control, "a control that is not a number");
    refused(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "a short record");
    refused({}, "nothing");

    // The other side of the limit: eight is the largest count accepted, with the same padding of 5
    // bytes an entry.
    std::vector<uint8_t> eight = bytes;
    eight[kCountAt] = 8;
    eight.resize(eight.size() + 8 * 5, 0);
    AirplaneState full;
    DataBuffer reader(eight.data(), static_cast<int>(eight.size()));
    EXPECT_TRUE(full.ReadChecked(reader)) << "eight weapons fit";
}

TEST_F(AirplaneStateTest, AGuestAppliesTheRecordButNotItsBoostEnergyAndOnlyItsOwnWeapons)
{
    Flyer guest(ACTOR_KIND_REMOTE);
    AirplaneObject& p = guest.plane;
    Weapon* gun = new Weapon();
    p.AddWeaponEntry(gun);
    GameObject target;
    target.SetId(5);
    // The record carries only an id, so the guest can find the target only if the mode knows the
    // object.
    mode->AddObject(&target);

    AirplaneState record;
    record.position = Vector3(10.0f, 60.0f, 0.0f);
    record.speed = 44.0f;
    record.control = Vector3(0.1f, 0.2f, 0.3f);
    record.throttle = 1.0f;
    record.flags = AirplaneState::kFlagBoosting; // direct mode, boosting
    record.boostEnergy = 0.5f;
    // The guest has one weapon, so only the first entry has a gun to go to; the other two must be
    // read past without harm.
    record.weaponCount = 3;
    record.weapons[0].flags = 3;
    record.weapons[0].targetId = 5;
    p.boostEnergy = 1.0f;
    std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(record);
    DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
    p.ReadFullState(reader);
    EXPECT_FLOAT_EQ(p.GetSpeed(), 44.0f);
    EXPECT_EQ(p.control, record.control);
    EXPECT_TRUE(p.directMode);
    EXPECT_TRUE(gun->IsFiring());
    EXPECT_EQ(gun->GetTarget(), &target);
    EXPECT_FALSE(p.boosting) << "1.0 energy is below a quarter of the store";
    EXPECT_FLOAT_EQ(p.boostEnergy, 1.0f) << "the record's energy is not applied";
    EXPECT_EQ(p.GetStoredState().position, record.position);

    // An id no object has clears the target; a cleared bit drops it.
    record.weapons[0].targetId = 6;
    bytes = DrivenVehicleRecordBytes(record);
    DataBuffer again(bytes.data(), static_cast<int>(bytes.size()));
    p.ReadFullState(again);
    EXPECT_EQ(gun->GetTarget(), nullptr);
    // With 3.0 stored, the same boosting bit that was refused at 1.0 now takes effect.
    p.boostEnergy = 3.0f;
    record.weapons[0].flags = 0;
    // The id names a known object again while the bits are clear, so a target set here would mean
    // that the id was used without its bit.
    record.weapons[0].targetId = 5;
    bytes = DrivenVehicleRecordBytes(record);
    DataBuffer third(bytes.data(), static_cast<int>(bytes.size()));
    p.ReadFullState(third);
    EXPECT_EQ(gun->GetTarget(), nullptr);
    EXPECT_FALSE(gun->IsFiring());
    EXPECT_TRUE(p.boosting);
    // The mode outlives this local object, so its entry has to go before the object does.
    mode->RemoveObjectEntry(&target);
}

// Made on the guest before the host's first record, a copy flies on from where the map put it: following the
// empty record pulled it toward the world's origin and turned it to no orientation.
TEST_F(AirplaneStateTest, AGuestsCopyWithoutARecordYetFliesOnFromWhereItWasMade)
{
    Flyer guest(ACTOR_KIND_REMOTE);
    AirplaneObject& p = guest.plane;
    ASSERT_TRUE(p.followRemote);
    const Quaternion turned = Quaternion::FromAngleY(0.5f);
    p.SetTransform(MakeRotationTranslationMatrix(turned, Vector3(300.0f, 100.0f, 0.0f)));
    const float dt = 1.0f / 24.0f;
    FrameTime = dt;
    // Taken back from the airplane, because the trip through the matrix may change the last bits
    // of the quaternion and the comparison below is exact.
    const Quaternion made = p.GetOrientation();
    p.FollowRemoteState(dt);
    EXPECT_EQ(p.GetPosition(), Vector3(300.0f, 100.0f, 0.0f));
    const Quaternion kept = p.GetOrientation();
    EXPECT_TRUE(kept.x == made.x && kept.y == made.y && kept.z == made.z && kept.w == made.w);
    // The first record is followed.
    AirplaneState record;
    record.position = Vector3(0.0f, 100.0f, 0.0f);
    record.orientation = Quaternion::Identity;
    record.flags = AirplaneState::kFlagAttitude;
    p.ApplyAirplaneState(record);
    p.FollowRemoteState(dt);
    EXPECT_LT(p.GetPosition().x, 300.0f);
}

TEST_F(AirplaneStateTest, AGuestsCopyTurnsFourTimesFasterInAttitudeModeAndDeadReckonsItsPosition)
{
    float turned[2] = {};
    for (int direct = 0; direct < 2; ++direct)
    {
        // A new guest for each pass, so that both turns start from the identity orientation and
        // have the same angle to cover.
        Flyer guest(ACTOR_KIND_REMOTE);
        AirplaneObject& p = guest.plane;
        ASSERT_TRUE(p.followRemote);
        p.SetOrientation(Quaternion::Identity);
        AirplaneState record;
        record.orientation = Quaternion::FromAngleY(1.0f);
        record.position = Vector3(0.0f, 100.0f, 0.0f);
        record.flags = direct ? 0u : AirplaneState::kFlagAttitude;
        p.ApplyAirplaneState(record);
        p.FollowRemoteState(1.0f / 24.0f);
        turned[direct] = Quaternion::AngleBetween(Quaternion::Identity, p.GetOrientation());
    }
    EXPECT_NEAR(turned[0], 4.0f * turned[1], 1e-3f);

    // The stored position runs ahead along the heading; the copy closes on it at 4 per second.
    Flyer guest(ACTOR_KIND_REMOTE);
    AirplaneObject& p = guest.plane;
    AirplaneState record;
    record.position = Vector3(0.0f, 100.0f, 0.0f);
    record.speed = 48.0f;
    record.flags = AirplaneState::kFlagAttitude;
    p.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(0.0f, 100.0f, 0.0f)));
    p.ApplyAirplaneState(record);
    const float dt = 1.0f / 24.0f;
    p.FollowRemoteState(dt);
    // 48 / 24 = 2 units a step, and the identity orientation looks along -z.
    EXPECT_NEAR(p.GetStoredState().position.z, -2.0f, 1e-4f);
    // The stored position moves first and the copy then covers 4 / 24 of the new gap, so z is
    // -0.333. In the other order the gap would still be zero and the copy would not move.
    EXPECT_NEAR(p.GetPosition().z, -2.0f * 4.0f * dt, 1e-4f);

    // Over a minute of steps with the host's airplane flying straight, the guest stays within a step's travel
    // and a metre of it, and is never killed on the guest. The two machines step side by side: what the host
    // sends at the end of a step reaches the guest for its next one.
    mode->SetNetworkClient(true);
    Flyer host(ACTOR_KIND_AI);
    host.plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(0.0f, 100.0f, 0.0f)));
    // The flight direction starts along the nose and the target speed equals the speed, so the
    // host has nothing to turn or accelerate toward.
    host.plane.flightDirection = host.plane.GetDirection();
    host.plane.SetSpeed(48.0f);
    host.plane.SetTargetSpeed(48.0f);
    // Life below zero gives the check at the end its meaning: the guest must stay alive although
    // its own life value says otherwise.
    p.SetLife(-1.0f);
    FrameTime = dt;
    float worst = 0.0f;
    for (int i = 0; i < 24 * 60; ++i)
    {
        AirplaneState sent;
        // Captured before the host's update, so the guest gets the state from the end of the
        // host's previous step and has to make up one step by dead reckoning.
        sent.Capture(&host.plane);
        std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(sent);
        host.plane.Update();
        DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
        p.ReadFullState(reader);
        p.Update();
        worst = std::max(worst, Vector3::Distance(p.GetPosition(), host.plane.GetPosition()));
    }
    // 48 / 24 + 1 = 3 units, measured after both airplanes have made the same step.
    EXPECT_LE(worst, 48.0f * dt + 1.0f);
    EXPECT_EQ(p.GetState(), GAMEOBJECT_ALIVE);
    mode->SetNetworkClient(false);
}

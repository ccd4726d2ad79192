// A tank in a networked match: the host owns the simulation and writes the tank's records; a guest builds
// the same tank from its creation record, applies the inputs of each movement update and eases the drawn
// tank toward the body states of the full ones, so that corrections do not jump. Everything a peer sends is
// read into locals first and applied only when the whole record is there and sound.
#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tank_network
{
constexpr uint8_t kNoActorRank = 1;
constexpr uint32_t kNoActorRating = 1500;
constexpr float kPi = 3.14159265358979f;
// Upper limit for easing a turn, however large the correction is.
constexpr float kMaxTurnBlend = 0.2f;     // seconds
constexpr float kLongBlend = 2.0f;        // seconds: a longer re-timed blend ends quickly instead
constexpr float kFarBlend = 4.0f;         // metres: so does one still this far off
constexpr float kQuickBlendLeft = 0.1f;   // seconds
constexpr int kScratchBytes = 256;        // room for one weapon's own record when measuring it

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Angle of a forward vector in the ground plane: 0 for (0, 0, -1) and a quarter turn for (-1, 0,
// 0). Height is ignored, so pitch alone does not count as a turn.
float Heading(const Vector3& forward) { return std::atan2(-forward.x, -forward.z); }
float ClampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

// What a creation record carries, read whole before anything is applied.
struct CreationRecord
{
    uint8_t team = TEAM_NONE;
    std::unique_ptr<StackCfg> build;
    float life = 0.0f;
    PhysicsBodyState body;
    char16_t name[TANK_NAME_UNITS + 1] = {};
    uint8_t rank = kNoActorRank;
    uint32_t languageIndex = 0;
    uint32_t rating = kNoActorRating;
    uint64_t userId = 0;
    uint64_t groupId = 0;
    uint32_t squadId = 0;
};

// Reads the fields in the order WriteCreationRecord writes them; a change to one needs the same
// change in the other. On false the record may be half filled, so callers drop it without applying
// any of it.
bool ReadCreation(DataBuffer& buffer, CreationRecord& record)
{
    const uint8_t team = buffer.ReadUInt8();
    // A team id from a peer above the valid ones names no team.
    record.team = team > TEAM_NEUTRAL ? TEAM_NONE : team;
    record.build = std::make_unique<StackCfg>();
    if (!record.build->ReadBinary(buffer))
        return false;
    record.life = buffer.ReadFloat();
    if (!ReadTankBodyState(buffer, record.body))
        return false;
    buffer.ReadWString(record.name, TANK_NAME_UNITS + 1); // a longer name is cut, skipped whole
    record.rank = buffer.ReadUInt8();
    record.languageIndex = buffer.ReadUInt32();
    record.rating = buffer.ReadUInt32();
    record.userId = buffer.ReadUInt64();
    record.groupId = buffer.ReadUInt64();
    record.squadId = buffer.ReadUInt32();
    return !buffer.Failed() && std::isfinite(record.life);
}

// The bytes the weapon's own full state takes: a peer's record for the same weapon is as long.
int WeaponStateBytes(Weapon* weapon)
{
    uint8_t scratch[kScratchBytes];
    DataBuffer writer(scratch, kScratchBytes);
    weapon->WriteFullState(writer, false);
    return writer.GetPos();
}
// A missing gun counts 0 bytes, matching WriteFullState, which writes nothing for it. The full
// flag is passed on because the gun's record may differ between the two kinds of update.
int GunUpdateBytes(Weapon* gun, bool full)
{
    if (!gun)
        return 0;
    uint8_t scratch[kScratchBytes];
    DataBuffer writer(scratch, kScratchBytes);
    gun->WriteUpdate(writer, full);
    return writer.GetPos();
}
} // namespace tank_network

void WriteTankBodyState(DataBuffer& buffer, const PhysicsBodyState& state)
{
    buffer.WriteVector3(state.linearVelocity);
    buffer.WriteVector3(state.angularVelocity);
    buffer.WriteVector3(state.totalForce);
    buffer.WriteVector3(state.totalTorque);
    buffer.WriteVector3(state.position);
    buffer.WriteQuaternion(state.orientation);
}

// The state is built in a local and copied out at the end, so the caller's copy is untouched when
// this returns false. The read order has to match WriteTankBodyState.
bool ReadTankBodyState(DataBuffer& buffer, PhysicsBodyState& state)
{
    using tank_network::Finite;
    PhysicsBodyState read;
    buffer.ReadVector3(read.linearVelocity);
    buffer.ReadVector3(read.angularVelocity);
    buffer.ReadVector3(read.totalForce);
    buffer.ReadVector3(read.totalTorque);
    buffer.ReadVector3(read.position);
    buffer.ReadQuaternion(read.orientation);
    if (buffer.Failed())
        return false;
    // A length near zero gives no direction to normalise and would blow up the division, so it is
    // refused. Others are scaled: (0, 0, 0, 2) has a squared length of 4, an inverse of 0.5, and
    // becomes (0, 0, 0, 1).
    Quaternion& q = read.orientation;
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!Finite(read.linearVelocity) || !Finite(read.angularVelocity) || !Finite(read.totalForce) ||
        !Finite(read.totalTorque) || !Finite(read.position) || !std::isfinite(lengthSq) || lengthSq < 1e-6f)
        return false;
    // An orientation is a unit quaternion, whatever rounding the sender's was left with.
    const float inverse = 1.0f / std::sqrt(lengthSq);
    q = Quaternion(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
    state = read;
    return true;
}

// --- body state at the tank's origin ------------------------------------------------------------------

void TankObject::GetNetworkBodyState(PhysicsBodyState& out) const
{
    out = PhysicsBodyState();
    PhysicsBody* body = GetPhysicsBody();
    if (body)
        body->GetState(out);
    if (!body || !physicsTank)
    {
        out.position = m_position;
        out.orientation = m_orientation;
        return;
    }
    const Matrix rotation = Quaternion::ToMatrix(out.orientation);
    out.position = out.position + rotation.GetColumn3(1) * physicsTank->GetBodyDrop();
}

// Moves the simulated tank only; renderPosition and renderOrientation stay as they were. The
// caller has to follow up, either by copying the new state to them or by starting a blend.
void TankObject::ApplyNetworkBodyState(const PhysicsBodyState& state)
{
    PhysicsBody* body = GetPhysicsBody();
    const Matrix rotation = Quaternion::ToMatrix(state.orientation);
    if (body)
    {
        // The offset uses the received orientation, not the current one, because the drop turns
        // with the tank.
        PhysicsBodyState chassis = state;
        if (physicsTank)
            chassis.position = state.position - rotation.GetColumn3(1) * physicsTank->GetBodyDrop();
        body->SetState(chassis);
        if (physicsTank)
            physicsTank->SyncChassisRenderTransform();
    }
    // The stepped state is the correction at once: the blend eases toward it from here.
    m_position = state.position;
    m_orientation = state.orientation;
    m_direction = m_orientation.GetForward();
    m_velocity = state.linearVelocity;
}

// --- writers ------------------------------------------------------------------------------------------

void TankObject::WriteUpdate(DataBuffer& buffer, int part)
{
    if (part)
        WriteCreationRecord(buffer);
    else
        WriteWeaponState(buffer);
}

void TankObject::WriteCreationRecord(DataBuffer& buffer)
{
    using namespace tank_network;
    buffer.WriteUInt8(m_team);
    StackCfg* build = definition ? definition->GetStack() : m_stack;
    if (build)
        build->WriteBinary(buffer);
    else
    {
        // The reader expects a build at this point, so an empty one is written to keep the fields
        // after it in place.
        StackCfg empty;
        empty.WriteBinary(buffer);
    }
    buffer.WriteFloat(m_life);
    PhysicsBodyState state;
    GetNetworkBodyState(state);
    // The drawn transform replaces the simulated one; of the body state only the velocities, force
    // and torque remain.
    state.position = renderPosition;
    state.orientation = renderOrientation;
    WriteTankBodyState(buffer, state);
    char16_t name[TANK_NAME_UNITS + 1] = {};
    const char16_t* own = m_name ? m_name : u"";
    // The last unit is never written and stays zero from the initialiser, so a name of full length
    // is still terminated.
    for (int i = 0; i < TANK_NAME_UNITS && own[i]; ++i)
        name[i] = own[i];
    buffer.WriteWString(name);
    GameActor* actor = m_actor;
    buffer.WriteUInt8(actor ? static_cast<uint8_t>(actor->GetRank()) : kNoActorRank);
    buffer.WriteUInt32(actor ? actor->GetLanguageIndex() : 0u);
    buffer.WriteUInt32(actor ? static_cast<uint32_t>(actor->GetActorValueB()) : kNoActorRating);
    buffer.WriteUInt64(actor ? static_cast<uint64_t>(actor->GetUid()) : 0u);
    buffer.WriteUInt64(actor ? static_cast<uint64_t>(actor->GetGroupId()) : 0u);
    buffer.WriteUInt32(actor ? actor->GetSquadId() : 0u);
}

void TankObject::WriteWeaponState(DataBuffer& buffer)
{
    buffer.WriteUInt8(m_actor ? m_actor->GetTakeOverCounter() : 0);
    const Array<Weapon*>& weapons = GetWeapons();
    // The count travels in one byte, hence the cap at 255. Empty slots are counted but write no
    // record, so the reader needs the same slots empty to stay in step.
    buffer.WriteUInt8(static_cast<uint8_t>(std::min(weapons.Length(), 255)));
    for (int i = 0; i < weapons.Length() && i < 255; ++i)
        if (weapons[i])
            weapons[i]->WriteFullState(buffer, false);
}

// Nothing is written for a disabled or dead tank, and the counter stands still meanwhile.
// Otherwise every TANK_FULL_UPDATE_EVERY-th call is full: were that 10, calls 1 to 9 would write
// light updates and call 10 a full one.
void TankObject::WriteFullState(DataBuffer& buffer, bool& full)
{
    full = false;
    if (!IsEnabledAndAlive())
        return;
    if (++fullUpdateCounter >= TANK_FULL_UPDATE_EVERY)
    {
        full = true;
        fullUpdateCounter = 0;
    }
    buffer.WriteUInt8(full ? TANK_UPDATE_FULL : TANK_UPDATE_LIGHT);
    if (full)
    {
        PhysicsBodyState state;
        GetNetworkBodyState(state);
        WriteTankBodyState(buffer, state);
    }
    // Six floats follow in both kinds: two turret angles, aim pitch, aim yaw, steer, throttle.
    // ReadMovementUpdate takes them by index, so their order is part of the format.
    const Vector2 turret = physicsTank ? physicsTank->GetWorldAimAngles() : Vector2();
    buffer.WriteFloat(turret.x);
    buffer.WriteFloat(turret.y);
    buffer.WriteFloat(aimPitch);
    buffer.WriteFloat(aimYaw);
    buffer.WriteFloat(driveSteer);
    buffer.WriteFloat(driveThrottle);
    if (mainGun)
        mainGun->WriteUpdate(buffer, full);
}

// --- readers ------------------------------------------------------------------------------------------

void TankObject::ReadUpdate(DataBuffer& buffer, int part)
{
    if (part)
        ReadCreationRecord(buffer);
    else
        ReadWeaponState(buffer);
}

void TankObject::ReadFullState(DataBuffer& buffer) { ReadMovementUpdate(buffer); }

// Builds a definition from a creation record without touching any tank. Returns null for a bad
// record; otherwise the caller receives a new object to which no pointer is kept here.
TankDef* TankObject::ReadTankDefinition(DataBuffer& buffer)
{
    tank_network::CreationRecord record;
    if (!tank_network::ReadCreation(buffer, record))
        return nullptr;
    TankDef* def = new TankDef();
    def->Clear();
    def->SetTeam(record.team);
    // The record still owns the build and frees it on return, so the definition needs a copy of
    // its own rather than this pointer.
    def->SetStack(record.build.get());
    def->startLife = record.life;
    def->SetStoredTransform(record.body);
    def->rank = record.rank;
    // The host casts this value to unsigned for the trip, and the cast back restores it: -1
    // travels as 4294967295 and returns as -1.
    def->actorValueB = static_cast<int32_t>(record.rating);
    def->languageIndex = static_cast<int32_t>(record.languageIndex);
    def->uid = static_cast<int64_t>(record.userId);
    def->groupId = static_cast<int64_t>(record.groupId);
    def->squadId = record.squadId;
    def->SetNameWide(record.name);
    def->SetDisplayName(record.name);
    def->actorId = 255;
    def->SetPosition(record.body.position);
    return def;
}

// Applies a creation record to this existing tank. The build, rating and ids are read to keep the
// buffer in step but are not applied here; ReadTankDefinition is the reader that stores them.
bool TankObject::ReadCreationRecord(DataBuffer& buffer)
{
    tank_network::CreationRecord record;
    if (!tank_network::ReadCreation(buffer, record))
        return false;
    SetTeam(record.team);
    StoreTeamId(record.team); // also without a team list, and none for a team a peer cannot name
    m_life = record.life;
    ApplyNetworkBodyState(record.body);
    // A new tank has no earlier drawn place to ease from, so the drawn and previous states jump to
    // the received one and any running blend stops.
    prevPosition = renderPosition = m_position;
    prevOrientation = renderOrientation = m_orientation;
    posBlend = rotBlend = false;
    Quaternion::ToMatrix(renderOrientation, m_transform);
    m_transform.SetTranslation(renderPosition);
    SetName(record.name);
    if (m_actor)
    {
        m_actor->SetRank(record.rank);
        m_actor->SetLanguageIndex(record.languageIndex);
    }
    return true;
}

bool TankObject::ReadWeaponState(DataBuffer& buffer)
{
    // Kept so that a record refused for its weapon count or its length can be handed back unread.
    const int start = buffer.GetPos();
    const uint8_t takeOver = buffer.ReadUInt8();
    const int count = buffer.ReadUInt8();
    if (buffer.Failed())
        return false;
    const Array<Weapon*>& weapons = GetWeapons();
    if (count != weapons.Length())
    {
        // Another build's weapon records cannot be told apart: the record is left whole.
        static bool reported = false;
        ReportAssert("ASSERT FAILED", "to few weapons. this is baaaad", "src/Game/GameObjects/TankObject", __LINE__,
                     &reported);
        buffer.SetPos(start);
        return false;
    }
    // Adds up what the local weapons would write and compares it with the bytes left, so that a
    // short record is refused before the first weapon has changed. An unbounded buffer cannot be
    // measured and skips this check.
    int needed = 0;
    for (Weapon* weapon : weapons)
        if (weapon)
            needed += tank_network::WeaponStateBytes(weapon);
    if (buffer.IsBounded() && buffer.Remaining() < needed)
    {
        buffer.SetPos(start);
        return false;
    }
    if (m_actor)
        m_actor->SetTakeOverCounter(takeOver);
    for (Weapon* weapon : weapons)
        if (weapon)
            weapon->ReadFullState(buffer, false);
    return !buffer.Failed();
}

// Three stages: read and check everything, apply the inputs and the gun, then for a full update
// correct the body. A disabled or dead tank returns before a byte is read.
bool TankObject::ReadMovementUpdate(DataBuffer& buffer)
{
    using namespace tank_network;
    if (!IsEnabledAndAlive())
        return false;
    const uint8_t kind = buffer.ReadUInt8();
    if (kind != TANK_UPDATE_FULL && kind != TANK_UPDATE_LIGHT)
        return false;
    const bool full = kind == TANK_UPDATE_FULL;
    PhysicsBodyState state;
    if (full && !ReadTankBodyState(buffer, state))
        return false;
    float values[6];
    for (float& v : values)
        v = buffer.ReadFloat();
    if (buffer.Failed())
        return false;
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    // The gun's part must be there too before anything changes.
    if (buffer.IsBounded() && buffer.Remaining() < GunUpdateBytes(mainGun, full))
        return false;

    GameMode* mode = GetCurrentGameMode();
    const bool isPlayer = mode && mode->GetPlayerObject() == this;
    if (full && isPlayer)
        DebugLog("\nGOT FULL UPDATE!");
    // The local player drives its own tank: of a full update it takes the body state only.
    if (!isPlayer)
    {
        if (physicsTank)
            physicsTank->SetWorldAimAngles(WrapAngle(values[0]), WrapAngle(values[1]));
        // Both kinds clamp what a peer asks of the tank.
        pitchInput = ClampUnit(values[2]);
        yawInput = ClampUnit(values[3]);
        steerInput = ClampUnit(values[4]);
        throttleInput = ClampUnit(values[5]);
    }
    if (mainGun)
    {
        // The local gun keeps its state, but its bytes still have to be passed over so that the
        // buffer ends up behind this record.
        if (isPlayer)
            buffer.Skip(GunUpdateBytes(mainGun, full));
        else
            mainGun->ReadUpdate(buffer, full);
    }
    if (!full)
        return true;

    // Speed, distance and turn are all taken before the new state is applied, so they describe the
    // gap between the tank as drawn and the correction.
    const float speed = std::fabs(GetSpeed());
    // Only a visible, slow enough tank of another player is eased; the rest jump to the state at
    // the end of the method.
    if (!isPlayer && IsVisible() && speed < TANK_BLEND_SNAP_SPEED)
    {
        const float distance = Vector3::Distance(renderPosition, state.position);
        // Wrapping the difference keeps a turn across the half circle small: headings of 179 and
        // -179 degrees are 2 degrees apart, not 358.
        const float turn = std::fabs(WrapAngle(Heading(state.orientation.GetForward()) - Heading(renderOrientation.GetForward())));
        ApplyNetworkBodyState(state);
        posBlend = rotBlend = true;
        // The added 1 keeps the division valid at a standstill. A 2 m gap takes 2 s at rest and
        // 0.5 s at a speed of 3.
        posBlendDuration = posBlendTime = distance / (speed + 1.0f);
        // A turn of 1.5 degrees takes 0.1 s; from 3 degrees on, the 0.2 s limit holds.
        rotBlendDuration = rotBlendTime = std::min(kMaxTurnBlend, 2.0f * turn / (kPi / 6.0f));
        return true;
    }
    ApplyNetworkBodyState(state);
    posBlend = rotBlend = false;
    prevPosition = renderPosition = m_position;
    prevOrientation = renderOrientation = m_orientation;
    Quaternion::ToMatrix(renderOrientation, m_transform);
    m_transform.SetTranslation(renderPosition);
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    return true;
}

// --- blending -----------------------------------------------------------------------------------------

void TankObject::UpdateNetworkBlend(float dt)
{
    using namespace tank_network;
    if (!posBlend && !rotBlend)
        return;
    const Vector3 target = m_position;
    const Quaternion targetOrientation = m_orientation;
    if (posBlend)
    {
        posBlendTime -= dt;
        if (posBlendTime <= 0.0f)
        {
            posBlend = false;
            renderPosition = target;
        }
        else
        {
            // A blend of zero length has already ended above, so the divisor is positive. As the
            // duration is set anew after each step, the drawn tank closes in at speed + 1: 1 m off
            // at rest with 0.1 s frames, t is 0.1 and then 0.1 / 0.9, each a step of 0.1 m.
            const float t = std::clamp((posBlendDuration - posBlendTime) / posBlendDuration, 0.0f, 1.0f);
            renderPosition = Vector3::Lerp(renderPosition, target, t);
            const float distance = Vector3::Distance(renderPosition, target);
            const float duration = distance / (std::fabs(GetSpeed()) + 1.0f);
            posBlendDuration = posBlendTime = duration;
            // Only the time left is cut, not the duration, so the next t is close to 1. At rest
            // and 5 m off, the duration is 5; after a 0.05 s frame t is 4.95 / 5 = 0.99, and the
            // following frames finish the move.
            if (duration > kLongBlend || distance > kFarBlend)
                posBlendTime = kQuickBlendLeft;
        }
    }
    if (rotBlend)
    {
        rotBlendTime -= dt;
        if (rotBlendTime <= 0.0f)
        {
            rotBlend = false;
            renderOrientation = targetOrientation;
        }
        else
        {
            // Unlike the position, the turn is not timed anew, so t grows over one fixed duration.
            // With 0.2 s and 0.05 s frames it is 0.25, 0.5 and 0.75, each applied to what is left,
            // before the last frame lands on the target.
            const float t = std::clamp((rotBlendDuration - rotBlendTime) / rotBlendDuration, 0.0f, 1.0f);
            renderOrientation = Quaternion::Slerp(renderOrientation, targetOrientation, t);
        }
    }
    // Rebuilt from both parts even when only one is blending, since the matrix holds rotation and
    // position together.
    Quaternion::ToMatrix(renderOrientation, m_transform);
    m_transform.SetTranslation(renderPosition);
}

// --- snapshot and build copy ---------------------------------------------------------------------------

bool TankObject::WriteSnapshot(DataBuffer& buffer)
{
    if (!GameObject::WriteSnapshot(buffer))
        return false;
    ObjectLinker::WriteObjectRef(attachTarget, buffer);
    buffer.WriteVector3(attachOffset);
    return true;
}

bool TankObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    ObjectLinker::ReadObjectRef(&attachTarget, buffer);
    const Vector3 offset = buffer.ReadVector3();
    if (buffer.Failed() || !tank_network::Finite(offset))
        return false;
    attachOffset = offset;
    // The physics tank is handed the transform separately, after the base part has been read.
    if (physicsTank)
        physicsTank->SetTransform(m_transform);
    return true;
}

// Keeps a private copy, so the caller's build may change or go away afterwards. Null just drops
// the current copy. The argument must not be ownStack itself, which is deleted before the copy is
// made.
void TankObject::SetStack(const StackCfg* stack)
{
    delete ownStack;
    ownStack = nullptr;
    if (!stack)
        return;
    ownStack = new StackCfg();
    ownStack->Assign(stack);
}

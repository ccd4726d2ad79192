// The saved record of NavigatorAIController: 76 fields in a fixed order, with no header of its own. Reading
// takes the whole record into a scratch copy first, so a short or malformed record changes nothing; only then
// are the values stored and the object links recorded.
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cmath>
#include <memory>
#include <vector>

namespace controller_state
{
// Smallest stream size of a path point, a trail point, a queued record (with no path) and a class id.
constexpr int kPathPointBytes = 16;
// Three 4-byte floats; a path point needs 16 because its radius follows the centre.
constexpr int kTrailPointBytes = 12;
// The sum for an empty path: kind 4, object index 2, location 12, three radii 12, path count 4,
// two bools 2, duration 4 and the four follow and repositioning floats 16, which makes 56. Adding
// a field to WriteRecord changes this figure too.
constexpr int kQueuedRecordBytes = 56;
constexpr int kClassIdBytes = 4;
// Counts of an unbounded stream (the program's own) are still kept within these.
constexpr int kMaxPathPoints = 4096;
// Each limit caps how many elements a count can make ReadState allocate when the stream cannot say
// how many bytes are left.
constexpr int kMaxTrailPoints = 64;
constexpr int kMaxQueuedRecords = 1024;
constexpr int kMaxClassIds = 256;

// Reads the stream's fields, remembering whether any float was not finite.
struct Reader
{
    DataBuffer& in;
    // Sticky: once set it is never cleared, so one test after a long run of reads covers every
    // float among them.
    bool bad = false;

    // A non-finite value is still returned, so the reading carries on in step with the stream and
    // the caller decides at the end.
    float Float()
    {
        const float v = in.ReadFloat();
        if (!std::isfinite(v))
            bad = true;
        return v;
    }
    // Goes through Float, so a NaN in a single component marks the whole read as bad.
    Vector3 Vec()
    {
        Vector3 v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }
    int32_t Int() { return in.ReadInt32(); }
    bool Bool() { return in.ReadBool(); }
    // Keeps the raw index instead of resolving it, because no link may be recorded until the whole
    // record has been accepted.
    int16_t Ref() { return in.ReadInt16(); }
    // A count of elements of at least `bytes` each: false when negative, above the limit or beyond the bytes
    // left.
    bool Count(int32_t& count, int bytes, int limit)
    {
        // The count is stored even when the answer is false, so callers must return without using
        // it.
        count = in.ReadInt32();
        if (in.Failed() || count < 0 || count > limit)
            return false;
        const int left = in.Remaining();
        // A negative Remaining means the stream has no known end, and then only the limit applies.
        // Otherwise the smallest possible size must fit: 10 trail points need 120 bytes and are
        // refused when 100 are left. The product is taken in 64 bits so that it cannot overflow.
        return left < 0 || static_cast<int64_t>(count) * bytes <= left;
    }
};

// Records the link of an object reference read earlier (its 16-bit index) into the slot.
void LinkSlot(GameObject** slot, int16_t index)
{
    // The linker reads its reference from a buffer, so the index is turned back into two bytes,
    // low byte first: 0x0102 becomes 02 01, and -1 becomes FF FF.
    uint8_t bytes[2] = {static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>((index >> 8) & 0xFF)};
    DataBuffer one(bytes, 2);
    ObjectLinker::ReadObjectRef(slot, one);
}

// A queued record in its scratch form. The object index is held beside the record because the
// record itself only has room for a pointer, which cannot be linked yet.
struct QueuedRef
{
    NavigatorAIController::QueuedActionInfo record;
    int16_t object = 0;
};
} // namespace controller_state

// The layout is read back in two parts: ReadState takes the kind and the object index, ReadRecord
// the rest. A change of order or width here has to be made there as well.
void NavigatorAIController::WriteRecord(const QueuedActionInfo& record, DataBuffer& buffer)
{
    buffer.WriteInt32(record.kind);
    ObjectLinker::WriteObjectRef(record.object, buffer);
    buffer.WriteVector3(record.location);
    buffer.WriteFloat(record.attackRadius);
    buffer.WriteFloat(record.retreatRadius);
    buffer.WriteFloat(record.roamRadius);
    // The count goes ahead of the points so that the reader can check it against the bytes left
    // before it allocates.
    buffer.WriteInt32(record.pathPoints.Length());
    for (const BoundingSphere& point : record.pathPoints)
    {
        buffer.WriteVector3(point.centre);
        buffer.WriteFloat(point.radius);
    }
    buffer.WriteBool(record.loop);
    buffer.WriteFloat(record.duration);
    buffer.WriteBool(record.goToTarget);
    // Written as a four-byte float here, while the controller's own m_simpleFollow goes out as a
    // bool; the two are not interchangeable in the stream.
    buffer.WriteFloat(record.simpleFollow);
    buffer.WriteFloat(record.reposMinDist);
    buffer.WriteFloat(record.reposMaxDist);
    buffer.WriteFloat(record.reposAngle);
}

// Writes the members in exactly the order ReadState takes them; the numbers at the line ends count
// the fields, with a list's length and its elements as two separate fields. Nothing is rolled back
// on failure, so a false result can leave part of a record in the buffer.
bool NavigatorAIController::WriteState(DataBuffer& buffer)
{
    // Identifies the record: ReadState refuses one that starts with a different kind.
    buffer.WriteInt32(AI_CONTROLLER_KIND_NAVIGATOR); // 1
    buffer.WriteFloat(GetThinkTimer());
    buffer.WriteFloat(GetThinkInterval());
    buffer.WriteFloat(GetRandomExtra());
    ObjectLinker::WriteObjectRef(GetObject(), buffer); // 5
    buffer.WriteInt32(m_kind);
    ObjectLinker::WriteObjectRef(m_followedObject, buffer);
    buffer.WriteVector3(m_moveDestination);
    buffer.WriteVector3(m_roamCentre);
    buffer.WriteFloat(m_roamRadius); // 10
    ObjectLinker::WriteObjectRef(m_defendedObject, buffer);
    buffer.WriteVector3(m_defendedLocation);
    buffer.WriteBool(m_simpleFollow);
    buffer.WriteFloat(m_reposMinDist);
    buffer.WriteFloat(m_reposMaxDist); // 15
    buffer.WriteFloat(m_reposAngle);
    buffer.WriteVector3(m_destination);
    buffer.WriteInt32(m_pathPoints.Length());
    for (const BoundingSphere& point : m_pathPoints)
    {
        buffer.WriteVector3(point.centre);
        buffer.WriteFloat(point.radius);
    }
    buffer.WriteInt32(m_pathIndex); // 20
    buffer.WriteBool(m_loop);
    buffer.WriteInt32(m_pathDirection);
    buffer.WriteBool(m_goToTarget);
    ObjectLinker::WriteObjectRef(m_target, buffer);
    buffer.WriteFloat(m_attackRadius); // 25
    buffer.WriteFloat(m_retreatRadius);
    buffer.WriteFloat(m_timeOnTarget);
    buffer.WriteFloat(m_keepLimit);
    buffer.WriteFloat(m_leaveAloneDuration);
    buffer.WriteVector3(m_searchCentre); // 30
    buffer.WriteBool(m_killManeuvers);
    buffer.WriteBool(m_backOnOtherHit);
    buffer.WriteBool(m_backOnSelfHit);
    buffer.WriteBool(m_haltWhenShooting);
    buffer.WriteFloat(m_destinationFinishDistance); // 35
    buffer.WriteFloat(m_haltMinDist);
    buffer.WriteBool(m_haltRotation);
    buffer.WriteFloat(m_haltRotationAngle);
    // Holds the place of field 39, so that the fields after it stay where the reader expects them.
    buffer.WriteBool(false); // reserved
    buffer.WriteBool(m_inArrivalHandler); // 40
    buffer.WriteInt32(m_failedSearches);
    buffer.WriteInt32(m_longScanPeriod);
    buffer.WriteFloat(m_backUpDistance);
    buffer.WriteInt32(m_trail.Length());
    for (const Vector3& point : m_trail) // 45, oldest first
        buffer.WriteVector3(point);
    buffer.WriteBool(m_backingUp);
    ObjectLinker::WriteObjectRef(m_circledTarget, buffer);
    buffer.WriteFloat(m_circleAngleIncrement);
    buffer.WriteFloat(m_currentBearing);
    buffer.WriteFloat(m_desiredBearing); // 50
    buffer.WriteFloat(m_currentDistance);
    buffer.WriteFloat(m_desiredDistance);
    buffer.WriteFloat(m_circleMinDist);
    buffer.WriteFloat(m_circleMaxDist);
    buffer.WriteFloat(m_circleNextDist); // 55
    buffer.WriteFloat(m_circleAdditionalMaxDist);
    buffer.WriteFloat(m_secondAccumulator);
    buffer.WriteFloat(m_circleChangeDirProbability);
    buffer.WriteFloat(m_circleDirection);
    buffer.WriteFloat(m_circleSleepDuration); // 60
    buffer.WriteFloat(m_sleepCountdown);
    buffer.WriteVector3(m_circlePoint);
    buffer.WriteBool(m_firing);
    buffer.WriteBool(m_queueBuilding);
    buffer.WriteBool(m_queueRunning); // 65
    buffer.WriteFloat(m_queueCountdown);
    buffer.WriteFloat(m_pendingDelay);
    buffer.WriteBool(m_clearAllowed);
    buffer.WriteInt32(m_actionQueue.Length());
    // Each pointer is dereferenced without a test, so the queue must not hold null entries.
    for (const QueuedActionInfo* record : m_actionQueue) // 70
        WriteRecord(*record, buffer);
    buffer.WriteBool(m_targetListActive);
    buffer.WriteBool(m_standWhenListedDead);
    ObjectLinker::WriteRefList(m_targetDefs, buffer);
    buffer.WriteInt32(m_allowedClasses.Length());
    for (int id : m_allowedClasses) // 75
        buffer.WriteInt32(id);
    buffer.WriteBool(m_passive);
    return !buffer.Failed();
}

// Expects the kind and the object index to be consumed already, so the buffer stands at the
// location. It uses a Reader of its own, which means a non-finite float is reported through the
// return value and not through the caller's flag. On false the record may be half filled and
// should be dropped.
bool NavigatorAIController::ReadRecord(QueuedActionInfo& record, DataBuffer& buffer)
{
    // Only the fields after the object reference, which the caller reads (it keeps the index).
    controller_state::Reader r{buffer};
    record.location = r.Vec();
    record.attackRadius = r.Float();
    record.retreatRadius = r.Float();
    record.roamRadius = r.Float();
    int32_t count = 0;
    if (!r.Count(count, controller_state::kPathPointBytes, controller_state::kMaxPathPoints))
        return false;
    record.pathPoints.Clear();
    for (int i = 0; i < count; ++i)
    {
        // Centre and radius are read in separate statements because C++ does not fix the order in
        // which function arguments are evaluated; two reads inside one call could swap them.
        const Vector3 centre = r.Vec();
        const float radius = r.Float();
        record.pathPoints.Add(BoundingSphere(centre, radius));
    }
    record.loop = r.Bool();
    record.duration = r.Float();
    record.goToTarget = r.Bool();
    record.simpleFollow = r.Float();
    record.reposMinDist = r.Float();
    record.reposMaxDist = r.Float();
    record.reposAngle = r.Float();
    // A duration of 1e30 is how a record runs until it finishes; only NaN and infinities are refused.
    return !r.bad && !buffer.Failed();
}

// Works in two phases. Up to the final check, values go only into locals, and each early return
// leaves the controller's members as they were, though the buffer position has moved on. After
// that check come the stores, with no further way to fail out of the function.
bool NavigatorAIController::ReadState(DataBuffer& buffer)
{
    using namespace controller_state;
    Reader r{buffer};
    // The scratch copy of every field, in stream order.
    const int32_t controllerKind = r.Int();
    const float thinkTimer = r.Float();
    const float thinkInterval = r.Float();
    const float randomExtra = r.Float();
    // Only the index for now; it is passed on to the base class once the record is accepted.
    const int16_t objectRef = r.Ref();
    const int32_t kind = r.Int();
    const int16_t followedRef = r.Ref();
    const Vector3 moveDestination = r.Vec();
    const Vector3 roamCentre = r.Vec();
    const float roamRadius = r.Float();
    const int16_t defendedRef = r.Ref();
    const Vector3 defendedLocation = r.Vec();
    const bool simpleFollow = r.Bool();
    const float reposMinDist = r.Float();
    const float reposMaxDist = r.Float();
    const float reposAngle = r.Float();
    const Vector3 destination = r.Vec();
    // Reused for the path, the trail, the queue and the class ids, so each loop has to finish
    // before the next Count call overwrites it.
    int32_t count = 0;
    if (!r.Count(count, kPathPointBytes, kMaxPathPoints))
        return false;
    Array<BoundingSphere> pathPoints;
    for (int i = 0; i < count; ++i)
    {
        const Vector3 centre = r.Vec();
        const float radius = r.Float();
        pathPoints.Add(BoundingSphere(centre, radius));
    }
    const int32_t pathIndex = r.Int();
    const bool loop = r.Bool();
    const int32_t pathDirection = r.Int();
    const bool goToTarget = r.Bool();
    const int16_t targetRef = r.Ref();
    const float attackRadius = r.Float();
    const float retreatRadius = r.Float();
    const float timeOnTarget = r.Float();
    const float keepLimit = r.Float();
    const float leaveAloneDuration = r.Float();
    const Vector3 searchCentre = r.Vec();
    const bool killManeuvers = r.Bool();
    const bool backOnOtherHit = r.Bool();
    const bool backOnSelfHit = r.Bool();
    const bool haltWhenShooting = r.Bool();
    const float destinationFinishDistance = r.Float();
    const float haltMinDist = r.Float();
    const bool haltRotation = r.Bool();
    const float haltRotationAngle = r.Float();
    // The value is thrown away, but the read must stay or the later fields would shift by one
    // bool.
    r.Bool(); // reserved
    const bool inArrivalHandler = r.Bool();
    const int32_t failedSearches = r.Int();
    const int32_t longScanPeriod = r.Int();
    const float backUpDistance = r.Float();
    // Checked before the loop, so a huge or negative count is refused without a single point being
    // added.
    if (!r.Count(count, kTrailPointBytes, kMaxTrailPoints))
        return false;
    Array<Vector3> trail;
    for (int i = 0; i < count; ++i)
        trail.Add(r.Vec());
    const bool backingUp = r.Bool();
    const int16_t circledRef = r.Ref();
    const float angleIncrement = r.Float();
    const float currentBearing = r.Float();
    const float desiredBearing = r.Float();
    const float currentDistance = r.Float();
    const float desiredDistance = r.Float();
    const float circleMinDist = r.Float();
    const float circleMaxDist = r.Float();
    const float circleNextDist = r.Float();
    const float additionalMaxDist = r.Float();
    const float secondAccumulator = r.Float();
    const float changeDirProbability = r.Float();
    const float circleDirection = r.Float();
    const float sleepDuration = r.Float();
    const float sleepCountdown = r.Float();
    const Vector3 circlePoint = r.Vec();
    const bool firing = r.Bool();
    const bool queueBuilding = r.Bool();
    const bool queueRunning = r.Bool();
    const float queueCountdown = r.Float();
    const float pendingDelay = r.Float();
    const bool clearAllowed = r.Bool();
    if (!r.Count(count, kQueuedRecordBytes, kMaxQueuedRecords))
        return false;
    // Owning pointers, so that returning false halfway through the queue frees the entries read so
    // far.
    std::vector<std::unique_ptr<QueuedRef>> queue;
    for (int i = 0; i < count; ++i)
    {
        auto entry = std::make_unique<QueuedRef>();
        entry->record.kind = r.Int();
        entry->object = r.Ref();
        // Kind and object index were taken just above, which is the position ReadRecord needs. Its
        // result has to be tested here because its bad floats do not show in r.bad.
        if (!ReadRecord(entry->record, buffer))
            return false;
        queue.push_back(std::move(entry));
    }
    const bool targetListActive = r.Bool();
    const bool standWhenListedDead = r.Bool();
    Array<ObjectDef*> targetDefs;
    ObjectLinker::ReadRefList(targetDefs, buffer);
    if (!r.Count(count, kClassIdBytes, kMaxClassIds))
        return false;
    Array<int> classes;
    for (int i = 0; i < count; ++i)
        classes.Add(r.Int());
    const bool passive = r.Bool();
    // One test for everything read since the start: non-finite floats, a stream that ran out, and
    // a record of another controller kind. It must stay ahead of the first store.
    if (r.bad || buffer.Failed() || controllerKind != AI_CONTROLLER_KIND_NAVIGATOR)
        return false;

    // The whole record is there: store it. Links an earlier read left pending into this controller go first.
    ObjectLinker::DropLinksInto(this, sizeof(*this));
    {
        // The base class reads its own part from a buffer, so the five values already checked are
        // packed again in field order: four of 4 bytes and the 2-byte index, 18 in all, within the
        // 32 reserved.
        DataBufferExpandable base(32);
        base.WriteInt32(controllerKind);
        base.WriteFloat(thinkTimer);
        base.WriteFloat(thinkInterval);
        base.WriteFloat(randomExtra);
        base.WriteInt16(objectRef);
        // Covers just the bytes written, not the reserved capacity. It reads from the memory of
        // base, which therefore has to outlive it.
        DataBuffer back(base.GetData(), base.GetPos());
        AIController::ReadState(back); // the controlled object waits for the relink
    }
    // Has to come before the new records are added at the end, since that loop only appends to the
    // queue.
    DeleteQueuedRecords();
    m_kind = kind;
    // Cleared before the link is recorded, so the slot does not keep an object from the previous
    // state while it waits. The other object slots follow the same pattern.
    m_followedObject = nullptr;
    LinkSlot(&m_followedObject, followedRef);
    m_moveDestination = moveDestination;
    m_roamCentre = roamCentre;
    m_roamRadius = roamRadius;
    m_defendedObject = nullptr;
    LinkSlot(&m_defendedObject, defendedRef);
    m_defendedLocation = defendedLocation;
    m_simpleFollow = simpleFollow;
    m_reposMinDist = reposMinDist;
    m_reposMaxDist = reposMaxDist;
    m_reposAngle = reposAngle;
    m_destination = destination;
    m_pathPoints = pathPoints;
    m_pathIndex = pathIndex;
    m_loop = loop;
    m_pathDirection = pathDirection;
    m_goToTarget = goToTarget;
    m_target = nullptr;
    LinkSlot(&m_target, targetRef);
    m_attackRadius = attackRadius;
    m_retreatRadius = retreatRadius;
    m_timeOnTarget = timeOnTarget;
    m_keepLimit = keepLimit;
    m_leaveAloneDuration = leaveAloneDuration;
    m_searchCentre = searchCentre;
    m_killManeuvers = killManeuvers;
    m_backOnOtherHit = backOnOtherHit;
    m_backOnSelfHit = backOnSelfHit;
    m_haltWhenShooting = haltWhenShooting;
    m_destinationFinishDistance = destinationFinishDistance;
    m_haltMinDist = haltMinDist;
    m_haltRotation = haltRotation;
    m_haltRotationAngle = haltRotationAngle;
    m_inArrivalHandler = inArrivalHandler;
    m_failedSearches = failedSearches;
    m_longScanPeriod = longScanPeriod;
    m_backUpDistance = backUpDistance;
    m_trail = trail;
    m_backingUp = backingUp;
    m_circledTarget = nullptr;
    LinkSlot(&m_circledTarget, circledRef);
    m_circleAngleIncrement = angleIncrement;
    m_currentBearing = currentBearing;
    m_desiredBearing = desiredBearing;
    m_currentDistance = currentDistance;
    m_desiredDistance = desiredDistance;
    m_circleMinDist = circleMinDist;
    m_circleMaxDist = circleMaxDist;
    m_circleNextDist = circleNextDist;
    m_circleAdditionalMaxDist = additionalMaxDist;
    m_secondAccumulator = secondAccumulator;
    m_circleChangeDirProbability = changeDirProbability;
    m_circleDirection = circleDirection;
    m_circleSleepDuration = sleepDuration;
    m_sleepCountdown = sleepCountdown;
    m_circlePoint = circlePoint;
    m_firing = firing;
    m_queueBuilding = queueBuilding;
    m_queueRunning = queueRunning;
    m_queueCountdown = queueCountdown;
    m_pendingDelay = pendingDelay;
    m_clearAllowed = clearAllowed;
    // Walks the scratch queue from the front, so the actions keep the order in which they were
    // written.
    for (std::unique_ptr<QueuedRef>& entry : queue)
    {
        // The link is recorded against the address of the object slot, so the record first gets
        // its final place on the heap. Linking the scratch entry instead would leave the linker
        // with an address that dies when this function returns.
        auto* record = new QueuedActionInfo(entry->record);
        record->object = nullptr;
        LinkSlot(&record->object, entry->object);
        m_actionQueue.Add(record);
    }
    m_targetListActive = targetListActive;
    m_standWhenListedDead = standWhenListedDead;
    // The arrays are replaced as a whole, so nothing from the previous lists remains.
    m_targetDefs = targetDefs;
    m_allowedClasses = classes;
    m_passive = passive;
    return true;
}

/*
 * Works out which enemies one object has detected and how strongly enemies have detected it in
 * turn. Each component keeps a list of records, mirrored by a table keyed on the enemy; a record
 * holds the seconds of detection left and who made it. Update refreshes the records from the
 * mode's active objects, reads the enemies' records about the owner into m_detectedLevel and runs
 * its own times down. Then come the near and sight tests, if it is this component's sweep turn,
 * and a periodic exchange with team mates. A record holds a bare pointer, so it must go before its
 * object is deleted.
 */
#include "SDK/GameObjects/GameObjectStealth.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace
{
// Messages of category 1 the component registers for: enabled, disabled, weapon hit, projectile miss.
constexpr int kStealthMessageIds[] = {5, 1, 2, 7};

// Multiplied by m_detectionScale to give the half angle of the view cone: a scale of 2 looks 10
// degrees to each side of the aim.
constexpr float kConeAnglePerScale = 0.08726646f; // 5 degrees in radians
constexpr float kBlinkingDecay = 1.4f;            // a still, quiet enemy is forgotten faster
constexpr float kPingBelow = 1.0f;                // detected level before ...
constexpr float kPingAbove = 4.0f;                // ... and after the step that pings the radar
constexpr float kSightRayBeyond = 10.0f;          // the gun's sight ray ends this far behind the enemy
constexpr float kSightRayLength = 1000.0f;
constexpr uint16_t kSightMask = kCollisionSightMask;
constexpr uint16_t kSightMaskNoTerrain = kCollisionSightMaskNoTerrain;

// Points at the mode's own list, not a copy, and is null while no mode is current; callers must
// check for that.
const Array<GameObject*>* ModeObjects()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? &mode->GetActiveObjects() : nullptr;
}

GameObject* ObjectOf(const PhysicsCollisionInfo& hit) { return hit.bodyB ? hit.bodyB->AsGameObject() : nullptr; }
} // namespace

// Registration happens here and nowhere later in this code, so a component made while no mode is
// current gets no messages through it.
GameObjectStealth::GameObjectStealth()
{
    if (GameMode* mode = GetCurrentGameMode())
        for (int id : kStealthMessageIds)
            mode->GetMessageSystem().AddListenerFor(this, MESSAGE_CATEGORY_GAMEMODE, id);
}

// The listener base takes back the message registrations, the table base the entry (the last component
// moves into the freed index and takes it as its turn).
GameObjectStealth::~GameObjectStealth() { ClearEntries(); }

// The turn is shared by the components and picks the one that may run Sweep, which spreads the ray
// casts over several steps. With 3 components it goes 0, 1, 2, 0. The modulo also brings a turn
// back into range after components were removed, and the zero case avoids dividing by an empty
// count.
void GameObjectStealth::AdvanceSweepTurn()
{
    const int n = ManagedCount();
    s_sweepTurn = n > 0 ? (s_sweepTurn + 1) % n : 0;
}

void GameObjectStealth::OnMessage(Message* message)
{
    if (!message)
        return;
    if (message->GetUniqueId() == Message_ObjectEnabled().GetUniqueId())
    {
        GameObject* object = static_cast<Message_ObjectEnabled*>(message)->object;
        if (ShouldTrack(object))
            AddEntry(object);
    }
    else if (message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
    {
        GameObject* object = static_cast<Message_ObjectDisabled*>(message)->object;
        // When the owner itself goes out of play it forgets its detections of others, and its own
        // exposure starts again from zero.
        if (object && object == m_owner)
            ResetDetection();
        // The record stays in the list and the table; just the running detection ends, so an
        // object that is enabled again continues with the same record.
        if (ObjectStealthInfo* record = FindEntry(object))
        {
            record->time = 0.0f;
            record->detectedOnce = true;
            record->detector = nullptr;
        }
    }
}

// Asking twice for the same object returns the first record. That keeps one record per object and
// lets RefreshEntries call this without checking first. The result is null only for a null object.
ObjectStealthInfo* GameObjectStealth::AddEntry(GameObject* object)
{
    if (!object)
        return nullptr;
    if (ObjectStealthInfo* record = FindEntry(object))
        return record;
    ObjectStealthInfo* record = new ObjectStealthInfo();
    record->object = object;
    m_records.Add(record);
    m_recordOf.Set(object, record);
    return record;
}

// The list and the table must name the same records, so both let go of the pointer before it is
// deleted.
void GameObjectStealth::RemoveEntry(GameObject* object)
{
    if (ObjectStealthInfo* record = FindEntry(object))
    {
        m_recordOf.Erase(object);
        m_records.Remove(record);
        delete record;
    }
}

void GameObjectStealth::ClearEntries()
{
    for (int i = m_records.Length() - 1; i >= 0; --i)
        delete m_records[i];
    m_records.Clear();
    m_recordOf.Clear();
}

ObjectStealthInfo* GameObjectStealth::FindEntry(GameObject* object)
{
    ObjectStealthInfo** found = m_recordOf.Find(object);
    return found ? *found : nullptr;
}

// Zeroes the times but keeps the records, unlike ClearEntries, so tracking goes on without having
// to be rebuilt.
void GameObjectStealth::ResetDetection()
{
    for (ObjectStealthInfo* record : m_records)
    {
        record->time = 0.0f;
        record->detector = nullptr;
    }
    m_detectedLevel = 0.0f;
    m_fireTimer = 0.0f;
    m_detectedBy = nullptr;
}

// m_stealthFactor and m_detectionScale are inputs here and are not reset, so they must hold their
// final values before the call. Afterwards there is no owner and no tracked kind, and ShouldTrack
// answers false until both are set again.
void GameObjectStealth::ResetDefaults()
{
    m_detectedLevel = 0.0f;
    m_detectedBy = nullptr;
    m_link = nullptr;
    m_owner = nullptr;
    m_detectionTimeLimit = 6.0f;
    m_detectionGain = 5.0f;
    // A higher stealth factor makes detections of this object fade more slowly: 0.5 gives a decay
    // of 2, and 1.5 or more gives about 0.67. The clamp also rules out a division by zero.
    m_decayFactor = 1.0f / std::clamp(m_stealthFactor, 0.5f, 1.5f);
    m_revealTime = 5.0f;
    m_nearRadius = 25.0f;
    m_rangeLimit = 3000.0f;
    m_coneAngle = m_detectionScale * kConeAnglePerScale;
    m_canDetect = true;
    m_isDetectable = true;
    m_fireTimer = 0.0f;
    m_fireTimerLimit = 4.0f;
    m_shareTimer = 0.0f;
    m_shareInterval = 1.0f;
    m_trackedKinds.Clear();
    // The records it drops are deleted: nothing else holds them.
    ClearEntries();
}

bool GameObjectStealth::ShouldTrack(GameObject* other)
{
    return m_owner && TracksAgainst(other, m_owner->GetTeam());
}

// The team is passed in so that a pass over many objects asks for it once. Two objects without a
// team compare equal and do not track each other, and an empty m_trackedKinds tracks nothing.
bool GameObjectStealth::TracksAgainst(GameObject* other, GameTeam* ownerTeam)
{
    if (!other || !m_owner || other == m_owner)
        return false;
    if (other->GetState() == GAMEOBJECT_REMOVED)
        return false;
    if (other->GetTeam() == ownerTeam)
        return false;
    if (!other->GetStealth() || !other->GetDefinition())
        return false;
    return m_trackedKinds.Contains(other->GetDefClassId());
}

// An object without a record reports a fixed 10 seconds, not 0. A caller that must tell an
// untracked object from a detected one has to use FindEntry.
float GameObjectStealth::GetDetectionTime(GameObject* object)
{
    const ObjectStealthInfo* record = FindEntry(object);
    return record ? record->time : 10.0f;
}

GameObject* GameObjectStealth::GetEntryDetector(GameObject* object)
{
    const ObjectStealthInfo* record = FindEntry(object);
    return record ? record->detector : nullptr;
}

// Works on the other side's data: it visits the enemies the owner tracks and clears the detector
// in their records about the owner. Their detection times stay as they are.
void GameObjectStealth::ClearDetectorLinks()
{
    for (ObjectStealthInfo* record : m_records)
        if (GameObjectStealth* other = record->object->GetStealth())
            if (ObjectStealthInfo* aboutOwner = other->FindEntry(m_owner))
                aboutOwner->detector = nullptr;
    m_detectedBy = nullptr;
}

// The object may appear as this component's detector, as the detector in records about others, and
// as the subject of a record. The loop over the records comes before RemoveEntry because that call
// changes the list.
void GameObjectStealth::ForgetObject(GameObject* object)
{
    if (m_detectedBy == object)
        m_detectedBy = nullptr;
    for (ObjectStealthInfo* record : m_records)
        if (record->detector == object)
            record->detector = nullptr;
    RemoveEntry(object);
}

GameObjectStealth* GameObjectStealth::DetectableStealthOf(GameObject* object)
{
    GameObjectStealth* stealth = object ? object->GetStealth() : nullptr;
    return stealth && stealth->m_isDetectable ? stealth : nullptr;
}

// Adds the seconds without the cap that AddDetection applies, and leaves detectedOnce and the
// detector untouched.
void GameObjectStealth::AddDetectionTime(GameObject* object, float seconds)
{
    if (!m_canDetect)
        return;
    ObjectStealthInfo* record = FindEntry(object);
    if (record && DetectableStealthOf(object))
        record->time += seconds;
}

void GameObjectStealth::AddDetection(ObjectStealthInfo& record, float seconds)
{
    GameObjectStealth* other = DetectableStealthOf(record.object);
    if (!other)
        return;
    record.detectedOnce = true;
    record.time += seconds;
    // The limit belongs to the enemy, not to the observer. Passing it sets a fixed value 2 seconds
    // above it: with a limit of 6 and a gain of 5, the first detection gives 5, the second reaches
    // 10 and is set to 8. Repeated detections therefore cannot pile up without end.
    if (record.time > other->m_detectionTimeLimit)
        record.time = other->m_detectionTimeLimit + 2.0f;
}

void GameObjectStealth::RefreshEntries()
{
    const Array<GameObject*>* objects = ModeObjects();
    if (!objects)
        return;
    // The owner's team is the same for every object of the pass: asked once, not once per object.
    GameTeam* ownerTeam = m_owner ? m_owner->GetTeam() : nullptr;
    // Records are added in the objects' order, so on a step that changes nothing each tracked object's record
    // is the one after the previous tracked object's: that one is checked before the table is asked. An object
    // not tracked is looked up only while there are records to drop.
    int next = 0;
    for (GameObject* object : *objects)
    {
        if (m_owner && TracksAgainst(object, ownerTeam))
        {
            // The position is just a shortcut. If the orders drift apart, AddEntry looks the
            // object up and returns its existing record, so the result stays right and costs one
            // lookup more.
            if (next < m_records.Length() && m_records[next]->object == object)
                ++next;
            else
                AddEntry(object);
        }
        else if (m_records.Length() > 0)
            RemoveEntry(object);
    }
}

// Maps the owner's speed to 0 at lo and 1 at hi, both given as shares of the maximum speed; hi
// must be greater than lo. With a maximum of 100, lo 0.25 and hi 0.75, a speed of 50 gives (50 -
// 25) / (75 - 25) = 0.5. Reversing counts like driving forward.
float GameObjectStealth::SpeedFraction(float lo, float hi)
{
    if (!m_owner)
        return 0.0f;
    const float max = m_owner->GetMaxSpeed();
    // No maximum speed means no fraction of it: the owner counts as slow.
    if (!(max > 0.0f))
        return 0.0f;
    const float t = (std::fabs(m_owner->GetSpeed()) - lo * max) / (hi * max - lo * max);
    return std::clamp(t, 0.0f, 1.0f);
}

// Runs from 0.75 when slow to 1.125 when fast. GetDetectRadius divides by it, so a fast observer
// notices less around itself.
float GameObjectStealth::GetMovementFactor() { return (0.5f * SpeedFraction(0.25f, 0.75f) + 1.0f) * 0.75f; }

// Runs from 0.375 when slow to 1.125 at full speed, before the share added for firing.
float GameObjectStealth::GetVisibility() { return (SpeedFraction(0.25f, 1.0f) + 0.5f) * 0.75f + GetFireVisibility(); }

float GameObjectStealth::GetViewConeCos() { return std::cos(m_coneAngle); }

void GameObjectStealth::AddFireTime(float seconds) { m_fireTimer = std::min(m_fireTimer + seconds, m_fireTimerLimit); }

// Adds what the observer notices to what the other gives away. With both standing still, scale and
// stealth factor 1, a near radius of 25 and no fire visibility, it is 25 / 0.75 + 25 * 0.375,
// about 42.7 world units. The clamp keeps some detection at 20 units however stealthy the other
// is.
float GameObjectStealth::GetDetectRadius(GameObjectStealth& other)
{
    const float nearRadius = m_nearRadius * m_detectionScale / GetMovementFactor();
    const float radius = other.m_stealthFactor * m_nearRadius * other.GetVisibility() + nearRadius;
    return std::clamp(radius, 20.0f, 200.0f);
}

// Needs no line of sight and does not ask m_canDetect. Objects the owner has no record of are
// skipped, and so is one exactly at the radius.
void GameObjectStealth::RevealAround(const Vector3& position, float radius, float duration)
{
    const Array<GameObject*>* objects = ModeObjects();
    if (!objects)
        return;
    for (GameObject* object : *objects)
    {
        if (!object->GetStealth())
            continue;
        ObjectStealthInfo* record = FindEntry(object);
        if (!record || !(radius > Vector3::Distance(object->GetPosition(), position)))
            continue;
        if (object->GetStealth()->m_isDetectable)
        {
            record->detectedOnce = true;
            // Sets the time instead of adding to it, so a reveal of 5 seconds also shortens a
            // detection that had 8 left. A duration of zero or less selects m_revealTime.
            record->time = duration > 0.0f ? duration : m_revealTime;
        }
        if (!record->detector)
            record->detector = m_owner;
    }
}

void GameObjectStealth::Update()
{
    RefreshEntries();

    const float previousLevel = m_detectedLevel;
    m_detectedLevel = 0.0f;
    m_detectedBy = nullptr;
    for (ObjectStealthInfo* record : m_records)
    {
        GameObject* enemy = record->object;
        GameObjectStealth* enemyStealth = enemy->GetStealth();
        if (enemyStealth && enemy->IsEnabledAndAlive())
            if (const ObjectStealthInfo* aboutOwner = enemyStealth->FindEntry(m_owner))
            {
                // The owner's exposure is the longest time found in its enemies' records about it,
                // so it depends on what their components have stored, not on this one's sweep. The
                // detector taken is the first in record order and need not belong to that longest
                // time.
                m_detectedLevel = std::max(m_detectedLevel, aboutOwner->time);
                if (!m_detectedBy && aboutOwner->detector)
                    m_detectedBy = aboutOwner->detector;
            }
        if (record->time > 0.0f)
        {
            // The enemy's own decay factor scales how fast it is forgotten. A blinking enemy with
            // a factor of 2 loses 1.4 * 2 = 2.8 seconds per second, so a time of 8 is gone in just
            // under 3.
            float rate = enemy->IsBlinking() ? kBlinkingDecay : 1.0f;
            if (enemyStealth)
                rate *= enemyStealth->m_decayFactor;
            record->time -= FrameTime * rate;
        }
        // A detector is valid only while time is left. This also ends detectors that were set
        // without any time being added.
        if (record->time <= 0.0f)
            record->detector = nullptr;
    }

    // Needs a jump within one step, from below 1 to above 4, as when a single detection adds 5. A
    // level that climbs through the values between does not ping, nor does one that stays high.
    if (m_owner && m_owner->IsPlayerControlled() && previousLevel < kPingBelow && m_detectedLevel > kPingAbove)
        GetSoundServices().PlayEventSound(EVENT_SOUND_RADAR_PING);

    if (m_fireTimer > 0.0f)
        m_fireTimer -= FrameTime;

    // Sweeping after the countdown means a fresh detection is not shortened in the step that made
    // it.
    if (m_canDetect && ManagedIndex() == s_sweepTurn)
        Sweep();

    // The timer keeps running down while detection is switched off, so the exchange takes place in
    // the first Update after it is switched on again, if the interval has passed by then.
    if (m_shareTimer < 0.0f && m_canDetect)
    {
        m_shareTimer = m_shareInterval;
        ShareWithTeam();
    }
    else
        m_shareTimer -= FrameTime;

    DebugDraw();
}

void GameObjectStealth::DebugDraw()
{
    DebugGraphicUtils* draw = DebugGraphicUtils::Instance();
    if (!m_owner || !draw->IsLayerEnabled(DebugGraphicUtils::kLayerStealth))
        return;
    if (!draw->switches[DebugGraphicUtils::kSwitchStealthAll] && !m_owner->IsPlayerControlled())
        return;
    const Color range(255, 0, 255, 255), axisX(255, 0, 0, 255), axisY(0, 255, 0, 255), axisZ(0, 0, 255, 255);
    const Vector3 at = m_owner->GetPosition();
    const float radius = m_nearRadius * m_detectionScale; // world units
    // The circle shows the base near radius; GetDetectRadius further varies the real one with
    // speed, fire and the enemy's stealth factor.
    draw->AddCircle(at, Vector3(0.0f, 1.0f, 0.0f), &range, radius);
    const Matrix& m = m_owner->GetTransform();
    const Vector3 axes[3] = {Vector3(m.m[0], m.m[1], m.m[2]), Vector3(m.m[4], m.m[5], m.m[6]),
                             Vector3(m.m[8], m.m[9], m.m[10])};
    const Color* colours[3] = {&axisX, &axisY, &axisZ};
    for (int i = 0; i < 3; ++i)
        draw->AddLineFromPoints(at, at + axes[i] * radius, DebugGraphicUtils::kLayerStealth, colours[i], 1);
}

void GameObjectStealth::Sweep()
{
    if (!m_owner)
        return;
    Weapon* gun = m_owner->FindWeaponInSlot(0);
    Vector3 muzzle;
    Vector3 aim;
    m_owner->GetWeaponMuzzle(gun, muzzle, aim, 0);
    const float aimLength = aim.Length();
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    const float coneCos = GetViewConeCos();
    // The rays along the gun do not depend on the enemy, and the world stands still during the sweep: each is
    // cast once and its struck object kept for every enemy the direct line missed (most of them, in a crowd).
    bool aimCast = false, aimHit = false;
    GameObject* aimObject = nullptr;
    float farLimit = 0.0f;
    bool farCast = false;
    GameObject* farObject = nullptr;

    for (ObjectStealthInfo* record : m_records)
    {
        GameObject* enemy = record->object;
        GameObjectStealth* enemyStealth = enemy->GetStealth();
        if (!enemyStealth || !enemy->IsEnabledAndAlive())
            continue;
        const float limit = m_rangeLimit * m_detectionScale * enemyStealth->m_stealthFactor;
        const float detectRadius = GetDetectRadius(*enemyStealth);
        Vector3 enemyPosition;
        enemy->GetPositionCopy(enemyPosition);
        const Vector3 toEnemy = enemyPosition - muzzle;
        const float d = toEnemy.Length();
        if (d > limit)
            continue;
        // Being near is enough on its own, through walls and without a gun. The loop goes on to
        // the sight test afterwards, so an enemy both near and in sight gains twice in one sweep.
        if (d < detectRadius)
        {
            AddDetection(*record, m_detectionGain);
            if (!record->detector)
                record->detector = m_owner;
        }
        // Without a gun, a length to aim along or a direction to the enemy there is no cone to look into.
        if (!gun || !world || !(aimLength > 0.0f) || !(d > 0.0f))
            continue;
        const Vector3 aimUnit = aim * (1.0f / aimLength);
        // Both vectors have unit length, so the dot product is the cosine of the angle off the
        // aim; a smaller cosine means outside the cone. At 5 degrees the bound is about 0.996.
        if (Vector3::Dot(aimUnit, toEnemy * (1.0f / d)) < coneCos)
            continue;

        IgnoreTargetTest ignoreOwner(m_owner);
        PhysicsCollisionInfo hit;
        const Vector3 from = m_owner->GetPosition();
        const Vector3 beyond = enemyPosition - from;
        const float beyondLength = beyond.Length();
        // The ray starts at the owner's position, not at the muzzle, and is stretched past the
        // enemy's position: an enemy 100 units away gets a ray of 110. The length check avoids
        // dividing by zero when both stand at one place.
        const Vector3 to = beyondLength > 0.0f ? enemyPosition + beyond * (kSightRayBeyond / beyondLength) : enemyPosition;
        // Only the struck object matters here, not which of its parts.
        bool seen = world->RayTestAccept(from, to, hit, kSightMask, kRayCollisionGroup, &ignoreOwner, false) &&
                    ObjectOf(hit) == enemy;
        if (!seen)
        {
            if (!aimCast)
            {
                aimCast = true;
                aimHit = world->RayTestAccept(muzzle, muzzle + aimUnit * kSightRayLength, hit, kSightMask,
                                              kRayCollisionGroup, &ignoreOwner, false);
                aimObject = aimHit ? ObjectOf(hit) : nullptr;
            }
            // Whatever the first ray along the gun strikes settles the matter, so an obstacle
            // there hides the enemy. Only when it strikes nothing is the second ray cast, which
            // leaves terrain out and reaches to the range limit.
            if (aimHit)
                seen = aimObject == enemy;
            else
            {
                // Its length is the enemy's range limit, alike for enemies of one stealth factor.
                if (!farCast || farLimit != limit)
                {
                    // One result is kept, for the latest limit. Enemies whose stealth factors
                    // alternate in the list make it cast again at each change.
                    farCast = true;
                    farLimit = limit;
                    farObject = world->RayTestAccept(muzzle, muzzle + aimUnit * limit, hit, kSightMaskNoTerrain,
                                                     kRayCollisionGroup, &ignoreOwner, false)
                                    ? ObjectOf(hit)
                                    : nullptr;
                }
                seen = farObject && farObject == enemy;
            }
        }
        if (!seen)
            continue;
        AddDetection(*record, m_detectionGain);
        if (!record->detector)
            record->detector = m_owner;
        // Reached only through the sight test; an enemy noticed just by being near is not reported
        // to the gun.
        gun->SetSightedObject(enemy);
    }
}

// Evens out the records that the owner and each mate hold about the same enemy, writing to both
// sides. What a later mate contributes does not reach an earlier one until a following exchange.
void GameObjectStealth::ShareWithTeam()
{
    // Without a team there is no member list to share with.
    GameTeam* team = m_owner ? m_owner->GetTeam() : nullptr;
    if (!team)
        return;
    for (GameObject* member : team->GetMembers())
    {
        if (member == m_owner || !member->IsEnabledAndAlive())
            continue;
        GameObjectStealth* mate = member->GetStealth();
        // A mate's records that nobody counts down hold no current detection (see SetUpdatedByOwner).
        if (!mate || !mate->m_updatedByOwner)
            continue;
        for (ObjectStealthInfo* theirs : mate->m_records)
        {
            // Sharing adds no records: an enemy that either side does not track is passed over, as
            // is one neither has ever detected.
            ObjectStealthInfo* mine = FindEntry(theirs->object);
            if (!mine || !(mine->detectedOnce || theirs->detectedOnce))
                continue;
            // The side with the longer time decides, and a tie goes to the mate. If that side has
            // no detector, both lose theirs; otherwise its detector just fills a gap, and one
            // already set is kept.
            GameObject* detector = theirs->time < mine->time ? mine->detector : theirs->detector;
            if (!detector)
                mine->detector = nullptr;
            else if (!mine->detector)
                mine->detector = detector;
            // Taking the longer time instead of the sum keeps mates from raising each other's
            // detections endlessly: 3 and 5 seconds become 5 on both sides. For an enemy that is
            // not detectable the times stay separate.
            const float longer = std::max(mine->time, theirs->time);
            if (DetectableStealthOf(theirs->object))
            {
                mine->detectedOnce = true;
                mine->time = longer;
                theirs->detectedOnce = true;
                theirs->time = mine->time;
            }
            if (!detector)
                theirs->detector = nullptr;
            else if (!theirs->detector)
                theirs->detector = detector;
        }
    }
}

/*
 * Keeps a timed record of the damage, criticals and indicators of one owner object. Damage arrives
 * through AddDamageInfo, criticals through a game mode message or a direct SetCritical, and
 * indicators through ShowCriticalDisplay. Update ages all three by the step time: old damage
 * records are dropped, an ended critical returns to 1.0 and is announced by a message, and an
 * ended indicator is switched off. The getters read what is left and change nothing in the record.
 */
#include "SDK/GameObjects/ObjectHitsInformation.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
constexpr int kCriticalNameText = 913;        // the critical's name in the language table
constexpr float kDamageTimeForOffset = 20.0f; // seconds added by GetDamageTimeFor
constexpr float kNoDamageTime = -100.0f;
// Lives as long as the program, so GetDamageInfo can return a reference to it for a bad index.
const ObjectHitsInformation::TDamageInfo kNoDamageInfo{};
} // namespace

ObjectHitsInformation::ObjectHitsInformation()
{
    // Without a game mode at this moment nothing is registered, and criticals can then come only
    // from direct SetCritical calls.
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListenerFor(this, MESSAGE_CATEGORY_GAMEMODE, Message_CriticalHit().GetMessageId());
    ResetOwn();
    m_damageDisplayTime = DEFAULT_DAMAGE_DISPLAY_TIME;
}

// The listener base removes the registration (flushed at once unless a delivery is running).
ObjectHitsInformation::~ObjectHitsInformation()
{
    ResetOwn();
}

void ObjectHitsInformation::OnMessage(Message* message)
{
    // The id is compared first because the cast below does no check of its own.
    if (!message || message->GetUniqueId() != Message_CriticalHit().GetUniqueId())
        return;
    const auto* hit = static_cast<const Message_CriticalHit*>(message);
    // An ended notice is never applied, so the record ignores the one it sends itself.
    if (hit->ended || !hit->object || hit->object != m_owner)
        return;
    // A kind beyond the byte range must not wrap onto a valid index.
    const int8_t index = hit->kind >= -128 && hit->kind <= 127 ? static_cast<int8_t>(hit->kind) : int8_t{-1};
    // The -1 fails SetCritical's index check and is dropped there; a kind of 257 cut to a byte
    // would have become 1.
    SetCritical(index, hit->value, hit->duration, hit->position);
}

void ObjectHitsInformation::UpdateDamageInfos()
{
    for (int i = 0; i < m_damageInfos.Length(); ++i)
        m_damageInfos[i].timeLeft -= FrameTime;
    // The index stays put after a removal, because the next record has moved into the freed place
    // and would otherwise be skipped.
    for (int i = 0; i < m_damageInfos.Length();)
    {
        if (m_damageInfos[i].timeLeft < DAMAGE_RECORD_END)
            m_damageInfos.RemoveAt(i);
        else
            ++i;
    }
}

// Only the crossing counts: 0.05 s left with a step of 0.1 s gives -0.05 and expired, and the next
// step starts below 0 and clears the flag. A timer set to 0 or less therefore never expires.
bool ObjectHitsInformation::StepTimer(Timer& timer, float dt)
{
    const float t = timer.timeLeft;
    timer.timeLeft = t - dt;
    timer.expired = t > 0.0f && t - dt <= 0.0f;
    return timer.expired;
}

void ObjectHitsInformation::UpdateCriticals()
{
    for (int i = 0; i < m_criticalCount; ++i)
    {
        if (!StepTimer(m_criticalTimer[i], FrameTime))
            continue;
        // Restored before the message goes out, so a listener that asks for the value already gets
        // 1.0.
        m_criticalValue[i] = 1.0f;
        SendCriticalEnded(i);
    }
}

// Without a game mode the end goes unannounced; the value has been restored all the same.
void ObjectHitsInformation::SendCriticalEnded(int index)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    Message_CriticalHit* message = Message_CriticalHit::Create();
    message->object = m_owner;
    message->kind = index;
    message->value = 1.0f;
    message->duration = 0.0f;
    message->ended = true;
    message->position = Vector3(0.0f, 0.0f, 0.0f);
    message->SetManager(&mode->GetMessageSystem());
    message->Send();
}

// An indicator ends silently: unlike a critical, it sends no message.
void ObjectHitsInformation::UpdateCriticalDisplays()
{
    for (int i = 0; i < m_displayCount; ++i)
        if (StepTimer(m_displayTimer[i], FrameTime))
            m_displayShown[i] = false;
}

bool ObjectHitsInformation::IsHudOwner()
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    // The test of m_owner keeps a record without an owner from matching a HUD that has none
    // either.
    return hud && m_owner && hud->GetOwner() == m_owner;
}

void ObjectHitsInformation::Reset()
{
    ResetOwn();
}

// The construction and destruction use this class's own reset, never a derived one.
void ObjectHitsInformation::ResetOwn()
{
    // From the constructor this virtual call reaches this class's version, which zeroes the counts
    // and raises the flag. A later Reset then keeps the counts a derived class has set since.
    if (!m_initialised)
        InitCounts();
    m_damageInfos.Clear();
    // Runs over the whole array, not just the count, because the values have no initialiser and a
    // derived class may raise the count later. Running criticals are cleared without an ended
    // message.
    for (int i = 0; i < MAX_CRITICALS; ++i)
    {
        m_criticalValue[i] = 1.0f;
        m_criticalTimer[i] = Timer{};
    }
    for (int i = 0; i < MAX_DISPLAYS; ++i)
    {
        m_displayShown[i] = false;
        m_displayTimer[i] = Timer{};
    }
}

void ObjectHitsInformation::AddDamageInfo(float damage, GameObject* source, float lifeAfter)
{
    TDamageInfo info;
    info.damage = damage;
    info.lifeAfter = lifeAfter;
    // The record keeps its own copy of the display time, so a later SetDamageDisplayTime does not
    // disturb the ratio of older records.
    info.duration = m_damageDisplayTime;
    info.timeLeft = m_damageDisplayTime;
    info.source = source;
    info.spread = RandomRange(0.2f, 5.0f);
    info.side = RandomInt(2) == 0 ? -1.0f : 1.0f;
    m_damageInfos.Add(info);
}

void ObjectHitsInformation::SetCritical(int8_t index, float value, float duration, const Vector3& /*position*/)
{
    const bool valid = ValidCritical(index);
    KV_ERROR_MSG(valid, "Invalid critical.");
    if (!valid)
        return;
    // A new hit replaces the value and time of a running critical; nothing is added up and the
    // longer time is not kept.
    m_criticalValue[index] = value;
    m_criticalTimer[index].timeLeft = duration;
    m_criticalTimer[index].expired = false;
}

float ObjectHitsInformation::GetCritical(int8_t index)
{
    const bool valid = ValidCritical(index);
    KV_ERROR_MSG(valid, "Invalid critical.");
    return valid ? m_criticalValue[index] : 1.0f;
}

// A bad index gives 0 without a report, unlike GetCritical. The time goes on falling below 0 once
// a critical is over, so callers should test for above 0.
float ObjectHitsInformation::GetCriticalTimeLeft(int index) const
{
    return ValidCritical(index) ? m_criticalTimer[index].timeLeft : 0.0f;
}

int ObjectHitsInformation::ShowCriticalDisplay(int8_t index, float duration)
{
    const bool valid = ValidDisplay(index);
    KV_ERROR_MSG(valid, "Invalid critical display.");
    if (!valid)
        return -1;
    m_displayShown[index] = true;
    m_displayTimer[index].timeLeft = duration;
    m_displayTimer[index].expired = false;
    return index;
}

bool ObjectHitsInformation::IsCriticalDisplayed(int8_t index)
{
    const bool valid = ValidDisplay(index);
    KV_ERROR_MSG(valid, "Invalid critical display.");
    return valid && m_displayShown[index];
}

void ObjectHitsInformation::Update()
{
    UpdateDamageInfos();
    UpdateCriticals();
    UpdateCriticalDisplays();
}

// The running list is appended to and never cleared here. With times left of 2, 5 and 5 s the
// result is 1, as only a strictly longer time replaces the best.
int ObjectHitsInformation::GetLongestCritical(Array<int>* running)
{
    int best = -1;
    for (int i = 0; i < m_criticalCount; ++i)
    {
        const float left = m_criticalTimer[i].timeLeft;
        if (left <= 0.0f)
            continue;
        if (running)
            running->Add(i);
        if (best < 0 || left > m_criticalTimer[best].timeLeft)
            best = i;
    }
    return best;
}

int ObjectHitsInformation::GetDamageInfoCount()
{
    return m_damageInfos.Length();
}

bool ObjectHitsInformation::GetDamageDrawInfo(int index, float& x, float& y, int& amount, float& ratio,
                                              const GameObject*& source)
{
    const bool valid = index >= 0 && index < m_damageInfos.Length();
    KV_ERROR_MSG(valid, "Invalid damage draw info index.");
    // The outputs are cleared before the index is judged, so a refused call leaves no old values
    // with the caller.
    x = y = ratio = 0.0f;
    amount = 0;
    source = nullptr;
    if (!valid)
        return false;
    // The ratio is not clamped: a record outlives its display time, so -7 s left of 3.5 s gives
    // -2.
    const TDamageInfo& info = m_damageInfos[index];
    // A record made with display time 0 would divide by zero: it counts as already over.
    ratio = info.duration != 0.0f ? info.timeLeft / info.duration : 0.0f;
    // The difference of the whole life values, not the rounded damage, so the number agrees with a
    // life display that cuts fractions: damage 12.75 leaving 87.5 gives 100 - 87 = 13, not 12.
    amount = static_cast<int>(std::trunc(info.lifeAfter + info.damage)) - static_cast<int>(std::trunc(info.lifeAfter));
    source = info.source;
    // A spread of 0.2 to 5.0 gives 0.52 to 1.0 radians, so (x, y) has length 1 with x positive and
    // y negative.
    const float a = info.spread * 0.1f + 0.5f; // radians
    x = std::sin(a);
    y = -std::cos(a);
    return true;
}

float ObjectHitsInformation::GetLastDamageRatio()
{
    if (m_damageInfos.Length() == 0)
        return 0.0f;
    const TDamageInfo& info = m_damageInfos[m_damageInfos.Length() - 1];
    // Here a record past its display time gives 0, where GetDamageDrawInfo would give a negative
    // ratio.
    if (info.timeLeft <= 0.0f || info.duration == 0.0f)
        return 0.0f;
    return info.timeLeft / info.duration;
}

// The first match is the oldest record kept, so a newer hit from the same source does not raise
// the result. A fresh hit at the default display time gives 23.5; after an update a kept record
// gives at least 5, well clear of the -100 for none.
float ObjectHitsInformation::GetDamageTimeFor(const GameObject* source)
{
    for (int i = 0; i < m_damageInfos.Length(); ++i)
        if (m_damageInfos[i].source == source)
            return m_damageInfos[i].timeLeft + kDamageTimeForOffset;
    return kNoDamageTime;
}

// Records past their display time still count until they are removed, and a null source matches
// hits recorded without one.
bool ObjectHitsInformation::HasDamageFrom(const GameObject* source)
{
    for (int i = 0; i < m_damageInfos.Length(); ++i)
        if (m_damageInfos[i].source == source)
            return true;
    return false;
}

// The reference points into the array, so it must not be held across an Update, a Reset or a new
// damage record.
const ObjectHitsInformation::TDamageInfo& ObjectHitsInformation::GetDamageInfo(int index)
{
    const bool valid = index >= 0 && index < m_damageInfos.Length();
    KV_ERROR_MSG(valid, "Invalid damage draw info index.");
    return valid ? m_damageInfos[index] : kNoDamageInfo;
}

void ObjectHitsInformation::InitCounts()
{
    m_initialised = true;
    m_criticalCount = 0;
    m_displayCount = 0;
}

// The index is ignored: here each critical gets the same text, and a derived record that wants
// separate names overrides this.
const char16_t* ObjectHitsInformation::GetCriticalName(int /*index*/)
{
    return StrMgr::GetTextByIndex(kCriticalNameText);
}

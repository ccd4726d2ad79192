/*
 * Turns critical hits on a tank into dial icons, voice lines, HUD displays and fire damage, with
 * one table row per kind. SetCritical stores a hit through the base class and starts its effects;
 * UpdateCriticals counts the times down, burns the tank and undoes a kind once it expires. Reset
 * looks up the status dial again, and without a dial no icon changes. InitCounts has to come
 * before the rest, since UpdateCriticals loops up to the count it sets.
 */
#include "Game/GameObjects/TankObjectHitsInformation.h"

#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/VoiceLines.h"

namespace tank_hits_detail
{
constexpr int kFirstCriticalIcon = 161; // the HUD's icon of critical kind 0
constexpr int kLastIconKind = 5;        // kind 6 (extra damage) has no icon
// Taking a frame time from a float this large leaves it unchanged, so a countdown cannot use it
// up.
constexpr float kShownUntilReset = 1.0e30f; // seconds: a display that stays on until the next reset
constexpr float kEngineWarningTime = 5.0f;  // seconds the engine critical's second display stays

// What a kind means on the HUD and in the voice-over; -1 for none.
struct CriticalKindRow
{
    int nameText;
    int icons[2];
    int voiceStart;
    int voiceEnd;
};
// Indexed by kind. A larger kCriticalKinds needs more rows here: missing ones are zero-filled, and
// 0 passes for a real icon and voice category because only negative values mean none.
constexpr CriticalKindRow kKindRows[TankObjectHitsInformation::kCriticalKinds] = {
    {1167, {8, -1}, 21, 22}, {1168, {4, -1}, 6, 10}, {1169, {2, 3}, 18, 19}, {1170, {6, -1}, 13, 14},
    {1165, {-1, -1}, -1, 26}, {1166, {-1, -1}, -1, -1}, {913, {-1, -1}, -1, -1},
};
static_assert(sizeof(kKindRows) / sizeof(kKindRows[0]) == TankObjectHitsInformation::kCriticalKinds);
constexpr int kOtherKindText = 913;
// Icons set back to normal at a reset, in this order.
constexpr int kResetIcons[] = {1, 2, 3, 6, 4, 8};

void SpeakCritical(int category, GameObject* owner)
{
    if (category >= 0)
        PlayRandomVoiceLine(category, owner, 1.0f, 0, 0.0f);
}

bool MatchLoaded()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetLoadStepCounter() >= GameMode::kLoadSteps;
}
} // namespace tank_hits_detail

TankObjectHitsInformation::TankObjectHitsInformation()
{
    // Counts before the reset. Inside a constructor both virtual calls run this class's versions,
    // even when a derived class overrides them.
    InitCounts();
    Reset();
}

void TankObjectHitsInformation::SetOwner(GameObject* owner)
{
    ObjectHitsInformation::SetOwner(owner);
    tank = owner ? owner->AsTank() : nullptr;
}

void TankObjectHitsInformation::InitCounts()
{
    m_initialised = true;
    m_criticalCount = kCriticalKinds;
    m_displayCount = kCriticalDisplays;
}

void TankObjectHitsInformation::Reset()
{
    using namespace tank_hits_detail;
    ObjectHitsInformation::Reset();
    fireTickTimer = kFireTickInterval;
    // Cleared first, so that no earlier dial stays behind when there is no game mode or the HUD is
    // of another type. The lookup has to precede the icon loop, as SetIconHit does nothing without
    // a dial.
    statusHud = nullptr;
    if (GameMode* mode = GetCurrentGameMode())
        if (auto* hud = dynamic_cast<TankHUD*>(mode->GetHud()))
            statusHud = hud->statusDial;
    for (int icon : kResetIcons)
        SetIconHit(icon, false);
}

void TankObjectHitsInformation::SetIconHit(int icon, bool hit)
{
    // The -1 entries of the table end here too, so callers pass both icons of a row unchecked.
    if (!statusHud || icon < 0 || !IsHudOwner())
        return;
    if (hit)
        statusHud->StartPartDamage(icon);
    else
        statusHud->EndPartDamage(icon);
}

void TankObjectHitsInformation::SetCritical(int8_t kind, float factor, float duration, const Vector3& position)
{
    using namespace tank_hits_detail;
    // The base reports a kind outside the counts and stores nothing; nothing else happens for it either.
    if (!ValidCritical(kind))
    {
        ObjectHitsInformation::SetCritical(kind, factor, duration, position);
        return;
    }
    ObjectHitsInformation::SetCritical(kind, factor, duration, position);
    // Icons and the start line are for the tank the HUD follows; the displays below are set for
    // any tank.
    const bool players = IsHudOwner();
    const CriticalKindRow& row = kKindRows[kind];
    if (players)
    {
        for (int icon : row.icons)
            SetIconHit(icon, true);
        SpeakCritical(row.voiceStart, m_owner);
    }
    switch (kind)
    {
    case 1:
        ShowCriticalDisplay(4, kShownUntilReset);
        break;
    case 2:
        for (int slot : {0, 3, 4, 5, 6})
            ShowCriticalDisplay(static_cast<int8_t>(slot), kShownUntilReset);
        break;
    case 3:
        ShowCriticalDisplay(1, kShownUntilReset);
        ShowCriticalDisplay(2, kEngineWarningTime);
        break;
    case kFireKind:
        if (players)
            OutputDebugText("\nfire effect here");
        // The first damage comes after a full interval, and setting fire again on a burning tank
        // restarts that wait.
        fireTickTimer = kFireTickInterval;
        break;
    case 5:
        if (players)
            OutputDebugText("\nwe are slowed down");
        break;
    case 6:
        if (players)
            OutputDebugText("\ntaking extra damage");
        break;
    default:
        break;
    }
}

void TankObjectHitsInformation::UpdateCriticals()
{
    using namespace tank_hits_detail;
    const float dt = FrameTime;
    for (int kind = 0; kind < m_criticalCount; ++kind)
    {
        const bool expired = StepTimer(m_criticalTimer[kind], dt);
        if (kind == kFireKind && m_criticalValue[kind] < 1.0f)
        {
            // Damage falls in the first frame that finds the timer used up: with 0.25 s frames,
            // four take it from 1 to 0 and the fifth deals the damage. Until the match is loaded
            // the timer stays used up.
            if (fireTickTimer > 0.0f)
                fireTickTimer -= dt;
            else if (MatchLoaded())
            {
                if (m_owner)
                    m_owner->ApplyDamage(m_criticalValue[kind]);
                fireTickTimer = kFireTickInterval;
            }
        }
        if (!expired)
            continue;
        // Done after the fire step, so a tick due in the expiring frame still uses the fire's
        // factor.
        m_criticalValue[kind] = 1.0f;
        SendCriticalEnded(kind);
        const CriticalKindRow& row = kKindRows[kind];
        SpeakCritical(row.voiceEnd, m_owner);
        for (int icon : row.icons)
            SetIconHit(icon, false);
        if (kind == kFireKind)
            OutputDebugText("\nstop fire effect");
    }
}

const char16_t* TankObjectHitsInformation::GetCriticalName(int kind)
{
    using namespace tank_hits_detail;
    const int text = kind >= 0 && kind < kCriticalKinds ? kKindRows[kind].nameText : kOtherKindText;
    return StrMgr::GetTextByIndex(text);
}

int TankObjectHitsInformation::GetCriticalIcon(int kind)
{
    using namespace tank_hits_detail;
    return kind >= 0 && kind <= kLastIconKind ? kFirstCriticalIcon + kind : -1;
}

#include "Game/GameObjects/TankObjectHitsInformation.h"

#include "SDK/GameObjects/GameObject.h"

namespace tank_hits_detail
{
constexpr int kFirstCriticalIcon = 161; // the HUD's icon of critical kind 0
constexpr int kLastIconKind = 5;        // kind 6 (extra damage) has no icon
} // namespace tank_hits_detail

TankObjectHitsInformation::TankObjectHitsInformation()
{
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

int TankObjectHitsInformation::GetCriticalIcon(int kind)
{
    using namespace tank_hits_detail;
    return kind >= 0 && kind <= kLastIconKind ? kFirstCriticalIcon + kind : -1;
}

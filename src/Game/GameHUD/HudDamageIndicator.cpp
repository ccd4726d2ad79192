#include "Game/GameHUD/HudDamageIndicator.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

#include <cmath>

HudDamageIndicator::HudDamageIndicator(GameHUD* hud) : HudObject(nullptr, nullptr), m_hud(hud)
{
}

void HudDamageIndicator::AddDamageSource(Weapon* weapon)
{
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    GameObject* source = weapon ? weapon->GetOwner() : nullptr;
    if (!owner || !source)
        return;
    const Vector3 at = source->GetPosition();
    const Vector3 local = owner->GetInverseTransform().TransformPoint(at);
    const Vector3 d = at - owner->GetPosition();
    const Quaternion& q = owner->GetOrientation();
    TDamageSourceEntry entry;
    entry.localAngle = std::atan2(local.x, -local.z);
    entry.worldAngle = std::atan2(d.x, -d.z);
    entry.ownerYaw = std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    entries.Add(entry);
}

void HudDamageIndicator::Update()
{
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    if (owner != lastOwner)
    {
        entries.Clear();
        lastOwner = owner;
    }
    for (int i = 0; i < entries.Length();)
    {
        entries[i].timeLeft -= FrameTime;
        if (entries[i].timeLeft <= 0.0f)
            entries.RemoveAt(i);
        else
            ++i;
    }
    HudObject::Update();
}

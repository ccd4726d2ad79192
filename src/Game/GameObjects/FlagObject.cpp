// Flags: the touch cooldown, riding on the carrier and the touches reported to the match's rules.
#include "Game/GameObjects/FlagObject.h"

#include "SDK/GameMode/GameMode.h"

FlagObject::FlagObject(FlagDef* def) : GroundObject(def), m_flagDef(def) {}

void FlagObject::Update()
{
    GroundObject::Update();
    if (m_touchCooldown > 0)
        --m_touchCooldown;
    if (m_carrier)
    {
        if (!m_carrier->IsEnabledAndAlive())
        {
            if (m_rules)
                m_rules->DropFlag(this);
            else
                m_carrier = nullptr;
            return;
        }
        SetPosition(m_carrier->GetPosition() + Vector3(0.0f, kCarryHeight, 0.0f));
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    if (!m_rules || !mode || m_touchCooldown > 0)
        return;
    const Vector3 at = GetPosition();
    Array<GameObject*> touching;
    for (GameObject* object : mode->GetActiveObjects())
    {
        if (object == this || !object->AsTank() || !object->IsEnabledAndAlive())
            continue;
        const Vector3 d = object->GetPosition() - at;
        if (d.x * d.x + d.z * d.z <= kTouchRadius * kTouchRadius)
            touching.Add(object);
    }
    // A touch may hand the flag over: the rest wait for the cooldown.
    for (GameObject* object : touching)
    {
        if (m_touchCooldown > 0 || m_carrier)
            break;
        m_rules->OnFlagTouched(this, object);
    }
}

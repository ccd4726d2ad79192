/*
 * Overrides only the choice of target: the inherited Update sends the units to the hill.
 */
#include "Game/GameObjects/GameAI/TeamAI_KOH.h"

#include "Game/GameObjects/CaptureBaseObjects.h"

bool TeamAI_KOH::PickTarget(GameObject* /*unit*/, Vector3& target, bool& attack)
{
    if (!m_hill)
        return false;
    target = m_hill->GetPosition();
    attack = true;
    return true;
}

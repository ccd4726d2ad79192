#include "Game/GameObjects/GameAI/TeamAI_TDM.h"

#include "Game/GameObjects/GameAI/NavigatorAIController.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

void TeamAI_TDM::AddControlledUnit(GameObject* object)
{
    if (!object)
        return;
    for (GameObject* unit : m_units)
        if (unit == object)
            return;
    m_units.Add(object);
}

void TeamAI_TDM::RemoveControlledUnit(GameObject* object)
{
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i] == object)
        {
            m_units.RemoveAt(i);
            return;
        }
}

void TeamAI_TDM::SetTargetPoint(const Vector3& point)
{
    m_target = point;
    m_hasTarget = true;
}

void TeamAI_TDM::Update()
{
    if (!m_hasTarget)
        return;
    for (GameObject* unit : m_units)
    {
        GameActor* actor = unit->GetActor();
        auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
        if (!controller || !unit->IsEnabledAndAlive())
            continue;
        // A unit already heading there keeps its course (and its target of the moment).
        if (controller->GetActionKind() == AI_MOVE_AGGR)
            continue;
        controller->MoveToAggr(m_target, kAttackRadius, 0.0f, true, 0.0f);
    }
}

/*
 * Turns a choice of target per unit into orders for the navigator controllers. Update walks the
 * controlled units, asks the virtual PickTarget where each should go and sends a move only when
 * the unit's present one differs, so derived teams change the plan by overriding the hooks. Until
 * SetTargetPoint is called, this PickTarget answers false and no order goes out.
 */
#include "Game/GameObjects/GameAI/TeamAI_TDM.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

void TeamAI_TDM::AddControlledUnit(GameObject* object)
{
    if (!object)
        return;
    // A unit listed twice would be handled twice in each Update.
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

bool TeamAI_TDM::PickTarget(GameObject* /*unit*/, Vector3& target, bool& attack)
{
    target = m_target;
    attack = true;
    return m_hasTarget;
}

float TeamAI_TDM::GetArrivalRadius() const { return AI_MOVE_ARRIVAL_RADIUS; }

void TeamAI_TDM::Update()
{
    for (GameObject* unit : m_units)
    {
        GameActor* actor = unit->GetActor();
        auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
        if (!controller || !unit->IsEnabledAndAlive())
            continue;
        Vector3 target;
        bool attack = true;
        if (!PickTarget(unit, target, attack))
            continue;
        // A unit already heading there keeps its course (and its target of the moment).
        const Vector3 d = controller->GetDestination() - target;
        // Height is ignored. A target shifted by 6 in x and 7 in z gives 85, under the limit of
        // 100, and is not sent again; 6 and 8 give exactly 100 and are sent.
        if (controller->GetActionKind() == (attack ? AI_MOVE_AGGR : AI_MOVE) &&
            d.x * d.x + d.z * d.z < kRetargetDistance * kRetargetDistance)
            continue;
        controller->SetArrivalRadius(GetArrivalRadius());
        if (attack)
            controller->MoveToAggr(target, kAttackRadius, kRetreatRadius, ChasesSightedEnemies(unit), -1.0f);
        else
            controller->MoveTo(target, -1.0f);
    }
}

#include "Game/GameObjects/TeamAI_KOH.h"

#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/TeamAIOrders.h"

void TeamAI_KOH::AddUnit(GameObject* unit)
{
    // A match without a hill has nowhere to send anybody.
    if (!m_hill)
        return;
    team_ai::OrderIntoCircle(team_ai::UnitController(unit), m_hill->GetPosition(), m_hill->GetRadius());
}

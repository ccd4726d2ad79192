/*
 * Reads facts about a unit through chains of pointers and gives one compound movement order. Each
 * lookup carries a null along to its end and then yields null, 0 or the caller's fallback, so a
 * null unit is accepted. The order empties, configures, fills and starts the controller's queue,
 * in that sequence.
 */
#include "Game/GameObjects/TeamAIOrders.h"

#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Random.h"

namespace team_ai
{
NavigatorAIController* UnitController(GameObject* unit)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

int UnitTier(GameObject* unit)
{
    TankObject* tank = unit ? unit->AsTank() : nullptr;
    StackCfg* build = tank ? tank->GetStackCfg() : nullptr;
    return build ? build->GetTier() : 0;
}

float UnitWeaponReach(GameObject* unit, float fallback)
{
    TankObject* tank = unit ? unit->AsTank() : nullptr;
    StackCfg* build = tank ? tank->GetStackCfg() : nullptr;
    WeaponParams* weapon = build ? build->GetPrimaryWeaponParams() : nullptr;
    // A missing weapon reads as 0 and so takes the same fallback as a reach of 0 or below.
    const float reach = weapon ? weapon->values[CARD_PARAM_LOCK_DIST] : 0.0f;
    return reach > 0.0f ? reach : fallback;
}

void OrderIntoCircle(NavigatorAIController* controller, const Vector3& centre, float radius)
{
    if (!controller)
        return;
    const Vector3 point = RandomPointInCircleXZ(centre, radius);
    controller->ClearActionQueue();
    controller->SetMovementHaltWhenShooting(false, kHaltMinDistance, true, kHaltRotationAngle);
    controller->SetBackwardManeuvers(false, false);
    controller->MoveToAggr(point, kCaptureAttackRadius, kCaptureRetreatRadius, false, kQueuedForever);
    // Queued behind the drive; with a radius of 100 the unit roams within 75 of the centre.
    controller->Roaming(centre, 0.75f * radius, kCaptureAttackRadius, kCaptureRetreatRadius, false, kQueuedForever);
    controller->StartActionQueue();
}
} // namespace team_ai

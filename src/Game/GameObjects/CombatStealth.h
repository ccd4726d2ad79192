#pragma once
// The detection component the game's combat objects share: tanks, artillery and buildings each keep records
// of the others' kinds. A tank derives its detection scale and stealth factor from its build; artillery and
// buildings detect and are detected at 1 and 1.
#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameObjects/GameObjectStealth.h"

// A new component for `owner` (which owns it): the scale and factor given, then the defaults derived from
// them, the owner, and the tracked kinds tanks, artillery and buildings.
inline GameObjectStealth* MakeCombatStealth(GameObject* owner, float detectionScale, float stealthFactor)
{
    GameObjectStealth* stealth = new GameObjectStealth();
    stealth->SetDetectionScale(detectionScale);
    stealth->SetStealthFactor(stealthFactor);
    stealth->ResetDefaults();
    stealth->SetOwner(owner);
    stealth->AddTrackedKind(TankDef::s_typeId);
    stealth->AddTrackedKind(ArtileryDef::s_typeId);
    stealth->AddTrackedKind(BuildingDef::s_typeId);
    return stealth;
}

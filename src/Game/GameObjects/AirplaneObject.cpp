#include "Game/GameObjects/AirplaneObject.h"

#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/Input/GameAction.h"

#include <cmath>

AirplaneObject::AirplaneObject(AirplaneDef* def) : GameObject(def), m_planeDef(def) {}

BoatObject::BoatObject(BoatDef* def) : AirplaneObject(static_cast<ObjectDef*>(def)), m_boatDef(def)
{
    boatConfig.SetDefaults();
}

float AirplaneObject::BankOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

void AirplaneObject::Update()
{
    bankAngle = BankOf(Quaternion::FromRotationMatrix(GetTransform()));
    GameObject::Update();
}

void AirplaneObject::OnActorKindChanged(int32_t newKind, int32_t /*oldKind*/)
{
    if (newKind == ACTOR_KIND_LOCAL_PLAYER)
        directMode = GetSettings().options.controlType == 1;
}

bool AirplaneObject::HandleControlEvent(GameAction& action)
{
    const bool released = action.state == GameActionState::End;
    const GameActionFloat* number = dynamic_cast<const GameActionFloat*>(&action);
    const GameActionVector2* vector2 = dynamic_cast<const GameActionVector2*>(&action);
    switch (action.id)
    {
    case 1: throttle = released ? 0.0f : 1.0f; break;
    case 2: throttle = released ? 0.0f : -1.0f; break;
    case 3: yawInput = released ? 0.0f : -1.0f; break;
    case 4: yawInput = released ? 0.0f : 1.0f; break;
    case 7:
        if (number && number->extra < 2)
            firing[number->extra] = !released;
        break;
    case 13: fastMove = !released; break;
    case 15:
    case 17:
    case 19:
        if (vector2)
            steer = released ? Vector2::Zero : vector2->value;
        break;
    case 24:
    case 25: rollAxis = (released || !number) ? 0.0f : number->value; break;
    case 26:
    case 27: pitchAxis = (released || !number) ? 0.0f : number->value; break;
    default: return false;
    }
    return true;
}

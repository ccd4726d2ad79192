// The match's critical hits: a critical the damage computation reports goes out as a pooled
// Message_CriticalHit through the match's message system (the hit records and the tank's fire effect listen)
// and, in a network match, to the match listener, which replicates it to the guests.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/utils/Debug.h"

#include <cmath>

bool GameModeKelvo::IsCriticalKind(int kind) { return kind >= 0 && kind <= kKelvoLastCriticalKind; }

bool GameModeKelvo::OnCriticalHit(GameObject* object, int kind, float value, float duration, const Vector3& position)
{
    // A kind outside the seven criticals (a peer's packet may carry any number) would index past every
    // critical table: it is reported and goes nowhere.
    if (!IsCriticalKind(kind))
    {
        DebugLog("Critical hit of unknown kind %d dropped.\n", kind);
        return false;
    }
    // Non-finite values from the wire would run a critical for ever.
    if (!std::isfinite(value) || !std::isfinite(duration))
    {
        DebugLog("Critical hit of kind %d with an unusable value or duration dropped.\n", kind);
        return false;
    }
    Message_CriticalHit* message = Message_CriticalHit::Create();
    message->SetManager(&GetMessageSystem());
    message->object = object;
    message->kind = kind;
    message->value = value;
    message->duration = duration;
    message->ended = false;
    message->position = position;
    message->Send();
    if (IGameListener* listener = GetGameListener())
        listener->OnWeaponFired(object, kind, value, duration, position);
    return true;
}

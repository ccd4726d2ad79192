// Weapon::ReportNearMisses: a shot that passes an enemy unit close by, without hitting it, tells the match
// (Message_ProjectileMiss), so the unit can flinch, duck or call it out.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/math/RaySphere.h"

namespace
{
// The near-miss sphere is this many times the unit's radius.
constexpr float kNearMissRadiusFactor = 4.0f;
} // namespace

void Weapon::ReportNearMisses(const Vector3& from, const Vector3& to, const Vector3& direction)
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* shooter = GetOwner();
    if (!mode || !shooter)
        return;
    const float length = Vector3::Distance(to, from);
    for (GameObject* object : mode->GetObjects())
    {
        if (!object || object == shooter || !shooter->IsEnemy(object))
            continue;
        if (!object->IsUnit() && !object->IsPlayerControlled())
            continue;
        const float r = kNearMissRadiusFactor * object->GetRadius();
        const Vector3 centre = object->GetPosition();
        Vector3 entry;
        if (!RaySphereIntersect(from, direction, r > length ? r : length, centre, r, &entry))
            continue;
        // Only a shot moving away has passed the unit; one still approaching may yet hit it.
        if (Vector3::DistanceSquared(to, centre) <= Vector3::DistanceSquared(from, centre))
            continue;
        Message_ProjectileMiss* message = Message_ProjectileMiss::Create();
        message->SetManager(&mode->GetMessageSystem());
        message->object = object;
        message->weapon = this;
        message->point = entry;
        message->Send();
    }
}

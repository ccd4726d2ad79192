/*
 * Moves and turns the listed objects to one common place and rotation. Execute first settles the
 * target position and decides whether position and rotation count as given, then applies them to
 * each entry: to the game object when there is one, else to the definition. Either part can be
 * left out, and the other still applies.
 */
#include "Game/GameMap/Script/actions/SAForceObjectPosition.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

#include <cmath>

void SAForceObjectPosition::Reset()
{
    obj.Clear();
    rawPos = Vector3(SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET);
    objPos = nullptr;
    offset = Vector3(0.0f, 0.0f, 0.0f);
    rotation = Vector3(SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET);
}

void SAForceObjectPosition::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_VECTOR3, &rawPos, "rawPos");
    AddProperty(SVT_DEFLINK, &objPos, "objPos");
    AddProperty(SVT_VECTOR3, &offset, "offset");
    AddProperty(SVT_VECTOR3, &rotation, "rotation");
}

ActionResult SAForceObjectPosition::Execute(TriggerDef*)
{
    Vector3 position = rawPos;
    // A linked objPos replaces rawPos completely, and its live object is preferred because it may
    // have moved away from the definition's position.
    if (objPos)
    {
        ObjectDef* source = objPos->AsObjectDef();
        GameObject* sourceObject = source ? source->GetObject() : nullptr;
        position = sourceObject ? sourceObject->GetPosition() : objPos->GetPosition();
    }
    // Numbers that are no number count as not given: no transform takes them.
    const bool hasPosition = position.x != SCRIPT_UNSET && std::isfinite(position.x) && std::isfinite(position.y) &&
                             std::isfinite(position.z) && std::isfinite(offset.x) && std::isfinite(offset.y) &&
                             std::isfinite(offset.z);
    // Only y is compared with the unset mark, so x and z without y turn nothing.
    const bool hasRotation = rotation.y != SCRIPT_UNSET && std::isfinite(rotation.x) &&
                             std::isfinite(rotation.y) && std::isfinite(rotation.z);
    // Added once, before the loop, so the entries do not drift apart: (10, 0, 5) with offset (0,
    // 2, 0) puts all of them at (10, 2, 5).
    if (hasPosition)
        position = position + offset;
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        if (!def)
            continue;
        GameObject* object = def->GetObject();
        if (hasPosition)
        {
            if (object)
                object->SetPosition(position);
            else
                def->SetPosition(position);
        }
        if (hasRotation)
        {
            if (object)
            {
                // Degrees to radians: 90 * k is about 1.5708. The definition's branch below passes
                // the degrees on unconverted.
                const float k = 0.017453292f;
                // The angles go in as y, x, z, not in the order of the vector.
                const Quaternion q = Quaternion::FromEuler(rotation.y * k, rotation.x * k, rotation.z * k);
                // Without a position of its own the object turns where it stands.
                object->SetTransform(MakeRotationTranslationMatrix(q, hasPosition ? position : object->GetPosition()));
            }
            else
                def->SetRotation(rotation);
        }
    }
    return ActionResult::CONTINUE;
}

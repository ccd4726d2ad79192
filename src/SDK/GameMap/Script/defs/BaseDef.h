#pragma once
// Base of every map definition: the name (narrow, with an optional wide display name) and the placement
// keys "pos", "rot" (Euler angles in radians: x pitch, y yaw, z roll) and "scl". Definitions are reflected
// classes so that objects can test their definition's class by id (IsA).
#include "SDK/Reflection/RObject.h"
#include "SDK/math/Vector3.h"

#include <string>

class ActorDef;

class BaseDef : public RObject
{
    KV_RCLASS_DECLARE(BaseDef, RObject)

    BaseDef() = default;
    ~BaseDef() override = default;
    BaseDef(const BaseDef&) = delete;
    BaseDef& operator=(const BaseDef&) = delete;

    // True for the class's own id and every ancestor's.
    bool IsA(int classId) const { return IsKindOfTypeId(classId); }
    // The definition as an actor definition; none for every other kind.
    virtual ActorDef* AsActorDef() { return nullptr; }

    std::string name;      // "name"
    std::u16string wideName; // the display name; empty when the definition has none
    Vector3 pos;           // "pos"
    Vector3 rot;           // "rot"
    Vector3 scl{1.0f, 1.0f, 1.0f}; // "scl"
};

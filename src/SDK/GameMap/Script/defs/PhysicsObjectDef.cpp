/*
 * Defines the script side of a physics prop: its defaults, the shape key added to the inherited
 * ones, and the object built from it. The overrides of Clear, CopyTo and DeclareProperties run the
 * ObjectDef version first and then add to its result.
 */
#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/PhysicsObject.h"

KV_RCLASS_IMPLEMENT(PhysicsObjectDef, ObjectDef)

namespace
{
const ScriptEnumName kPhysicsShapeNames[] = {{PhysicsObjectDef::SHAPE_MESH, "mesh"},
                                             {PhysicsObjectDef::SHAPE_BOX, "box"},
                                             {0, nullptr}};
} // namespace

PhysicsObjectDef::PhysicsObjectDef() { PhysicsObjectDef::Clear(); }

void PhysicsObjectDef::Clear()
{
    ObjectDef::Clear();
    // Set after the base Clear, so nothing it resets can overwrite these.
    ground = true;
    navMapId = 0;
    shape = SHAPE_MESH;
}

void PhysicsObjectDef::CopyTo(ScriptDef* target)
{
    ObjectDef::CopyTo(target);
    PhysicsObjectDef* to = target ? RCast<PhysicsObjectDef>(target) : nullptr;
    if (to && to != this)
        to->shape = shape;
}

void PhysicsObjectDef::DeclareProperties()
{
    ObjectDef::DeclareProperties();
    // Hidden but still in the list, so script text naming the key is still matched.
    if (ScriptValue* v = FindProperty("ground"))
        v->SetShown(false);
    if (ScriptValue* v = AddProperty(SVT_INT32, &shape, "shape"))
        v->SetEnum(kPhysicsShapeNames);
}

GameObject* PhysicsObjectDef::NewGameObject() { return new PhysicsObject(this); }

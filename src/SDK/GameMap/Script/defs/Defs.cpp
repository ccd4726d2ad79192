/*
 * Links map definitions with the game objects made from them: spawning stores the object, and a
 * dying definition tells its object and objectives to forget it.
 */
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"

KV_RCLASS_IMPLEMENT(BaseDef, RObject)
KV_RCLASS_IMPLEMENT(ObjectDef, BaseDef)
KV_RCLASS_IMPLEMENT(ActorDef, ObjectDef)

ObjectDef::~ObjectDef()
{
    if (m_object)
        m_object->ForgetDefinition();
    for (GameObjective* objective : objectives)
        objective->ForgetTarget(this);
}

bool ObjectDef::HasActiveObjective() const
{
    for (GameObjective* objective : objectives)
        if (objective->GetState() == OBJECTIVE_ACTIVE)
            return true;
    return false;
}

GameObject* ObjectDef::NewGameObject() { return nullptr; }

GameObject* ObjectDef::SpawnObject()
{
    GameObject* object = NewGameObject();
    // Stored before Create, so code that Create runs already finds the object; a null result
    // replaces the old link too.
    m_object = object;
    if (object)
        object->Create();
    return object;
}

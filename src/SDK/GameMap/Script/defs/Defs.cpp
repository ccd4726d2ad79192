#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"

KV_RCLASS_IMPLEMENT(BaseDef, RObject)
KV_RCLASS_IMPLEMENT(ObjectDef, BaseDef)
KV_RCLASS_IMPLEMENT(ActorDef, ObjectDef)

ObjectDef::~ObjectDef()
{
    if (m_object)
        m_object->ForgetDefinition();
}

GameObject* ObjectDef::NewGameObject() { return nullptr; }

GameObject* ObjectDef::SpawnObject()
{
    GameObject* object = NewGameObject();
    m_object = object;
    if (object)
        object->Create();
    return object;
}

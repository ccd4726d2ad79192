#pragma once
// SimpleTankObject: the object of a shown tank (SimpleTankDef). So far it stands where its definition places
// it and keeps the definition; the definition holds the assembled model and draws it.
#include "SDK/GameObjects/GameObject.h"

class SimpleTankDef;

class SimpleTankObject : public GameObject
{
public:
    explicit SimpleTankObject(SimpleTankDef* def);
    SimpleTankDef* GetSimpleTankDef() const { return m_simpleTankDef; }

private:
    SimpleTankDef* m_simpleTankDef = nullptr;
};

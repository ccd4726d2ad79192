#pragma once
// The objects of single mines and mine fields. So far they stand where their definitions place them; the
// trigger and explosion rules are not built yet.
#include "SDK/GameObjects/GameObject.h"

#include "Game/GameMap/Script/defs/MineDef.h"

class MineObject : public GameObject
{
public:
    explicit MineObject(MineDef* def) : GameObject(def), m_mineDef(def) {}
    MineDef* GetMineDef() const { return m_mineDef; }

private:
    MineDef* m_mineDef = nullptr;
};

class MineFieldObject : public GameObject
{
public:
    explicit MineFieldObject(MineFieldDef* def) : GameObject(def), m_fieldDef(def) {}
    // The field's shape model is an editor view: the field draws nothing itself.
    void Render(int /*pass*/) override {}
    MineFieldDef* GetFieldDef() const { return m_fieldDef; }

private:
    MineFieldDef* m_fieldDef = nullptr;
};

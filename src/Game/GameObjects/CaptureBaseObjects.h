#pragma once
// The objects of team bases and repair points. So far they stand where their definitions place them and
// keep them; influence, capture and repair rules belong to the game modes that use them.
#include "SDK/GameObjects/GameObject.h"

#include "Game/GameMap/Script/defs/GameBaseDef.h"

class GameBaseObject : public GameObject
{
public:
    explicit GameBaseObject(GameBaseDef* def) : GameObject(def), m_baseDef(def) {}
    // The marker sphere is an editor view: the base draws nothing itself.
    void Render(int /*pass*/) override {}
    GameBaseDef* GetBaseDef() const { return m_baseDef; }

private:
    GameBaseDef* m_baseDef = nullptr;
};

class BaseRepairObject : public GameObject
{
public:
    explicit BaseRepairObject(BaseRepairDef* def) : GameObject(def), m_repairDef(def) {}
    void Render(int /*pass*/) override {}
    BaseRepairDef* GetRepairDef() const { return m_repairDef; }

private:
    BaseRepairDef* m_repairDef = nullptr;
};

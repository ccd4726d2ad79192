#pragma once
// DeathTankObject: the burnt-out hull a destroyed tank leaves (DeathTankDef). It takes over the definition's
// death kind (0 destroyed, 1 drowned) when it is made.
#include "Game/GameObjects/SimpleTankObject.h"

#include <cstdint>

class DeathTankDef;

class DeathTankObject : public SimpleTankObject
{
public:
    explicit DeathTankObject(DeathTankDef* def);
    // Deletes the definition when it was adopted.
    ~DeathTankObject() override;
    // The object becomes the owner of its definition (a hull spawned where no map registry holds it).
    void AdoptDefinition() { m_ownsDef = m_deathTankDef != nullptr; }
    DeathTankDef* GetDeathTankDef() const { return m_deathTankDef; }
    // The hull keeps the plain object's model, place and step: no shown-tank model of its own.
    void Update() override { GameObject::Update(); }
    void CreateModel() override { GameObject::CreateModel(); }
    void CreatePhysics() override { GameObject::CreatePhysics(); }
    void Render(int pass) override { GameObject::Render(pass); }
    void RenderCulled() override { GameObject::RenderCulled(); }
    int32_t GetDeathKind() const { return m_deathKind; }

private:
    DeathTankDef* m_deathTankDef = nullptr;
    int32_t m_deathKind = 0;
    bool m_ownsDef = false;
};

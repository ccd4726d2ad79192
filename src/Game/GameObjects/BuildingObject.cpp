#include "Game/GameObjects/BuildingObject.h"

#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/WreckSpawn.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/math/Vector4.h"

BuildingObject::BuildingObject(BuildingDef* def) : GroundObject(def), m_buildingDef(def) {}

void BuildingObject::Init()
{
    GroundObject::Init();
    m_deathDelay = m_deathDelayDefault = kDeathTime;
    m_sunk = 0.0f;
}

void BuildingObject::SetState(int32_t state)
{
    if (state == GAMEOBJECT_WRECK && m_state != GAMEOBJECT_WRECK)
    {
        if (m_buildingDef && m_buildingDef->disapearOnDeath)
            OnDestroyed(0);
        else
            SpawnWreckFrom(this, true);
    }
    GameObject::SetState(state);
}

void BuildingObject::Update()
{
    GroundObject::Update();
    if (m_state != GAMEOBJECT_DESTROYED)
        return;
    const float dt = FrameTime;
    m_speed = 0.0f;
    if (m_deathDelay < kSinkTime)
    {
        m_transform.m[13] -= dt;
        m_sunk += dt;
    }
    m_deathDelay -= dt;
    if (m_deathDelay <= 0.0f)
        SetState(GAMEOBJECT_WRECK);
}

void BuildingObject::Render(int pass)
{
    if (pass != 1)
        return;
    GroundObject::Render(pass);
}

void BuildingObject::OnDestroyed(int /*arg*/)
{
    const BoundingBox& bounds = GetLocalBounds();
    GameEffectsCollection::SpawnBuildingExplosion(m_position, Vector4(bounds.GetCenter(), bounds.GetRadius()));
}

void BuildingObject::GetPositionCopy(Vector3& out)
{
    const BoundingBox& bounds = GetLocalBounds();
    out = m_position;
    out.y += bounds.GetCenter().y + bounds.GetSize().y * 0.5f;
}

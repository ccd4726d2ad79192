/*
 * Runs a wreck from its first hop to its removal. Update ages it and decides when it goes, while
 * the render matrix adds the hop and the sinking to a copy of the transform, so the object's own
 * position stays put. Drawing feeds back into Update: a wreck can be dropped for being unseen only
 * after Render has drawn it.
 */
#include "SDK/GameObjects/WreckObject.h"

#include "SDK/GameMap/Script/defs/WreckObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/GameGeneric/Game.h"

#include <cmath>

WreckObject::WreckObject(WreckObjectDef* def) : GroundObject(def), m_wreckDef(def)
{
    m_lifeLeft = def ? def->lifeTime : 5.0f;
    m_flags = def ? def->flags : 7u;
    m_team = 126;
}

void WreckObject::SetState(int32_t state)
{
    if (state == GAMEOBJECT_REMOVED)
        GameObject::SetState(state);
}

void WreckObject::Init()
{
    GroundObject::Init();
    m_team = 126;
    m_age = 0.0f;
    m_sinking = false;
    m_sinkOffset = 0.0f;
    m_drawn = false;
    m_lifeLeft = m_wreckDef ? m_wreckDef->lifeTime : 5.0f;
    m_flags = m_wreckDef ? m_wreckDef->flags : 7u;
}

void WreckObject::CreateModel()
{
    GroundObject::CreateModel();
    if (m_objectModel)
        m_objectModel->SetHighDetail(true);
}

void WreckObject::CreatePhysics()
{
    GroundObject::CreatePhysics();
    if (m_body)
        m_body->SetKinematic();
}

void WreckObject::Update()
{
    GameObject::Update();
    const float dt = FrameTime;
    if (m_objectModel)
        m_objectModel->Update(m_transform);
    m_age += dt;
    // Without the m_drawn test, a wreck created out of view would vanish before anyone saw it.
    if ((m_flags & WreckObjectDef::kRemoveWhenUnseen) && m_lodLevel == LOD_HIDDEN && m_drawn)
        SetState(GAMEOBJECT_REMOVED);
    if ((m_flags & WreckObjectDef::kSinkAfterLife) && !m_sinking)
    {
        m_lifeLeft -= dt;
        if (m_lifeLeft <= 0.0f)
        {
            // Setting the flag makes this block run once. The body leaves the physics world here,
            // so nothing collides with the wreck while it sinks.
            m_sinking = true;
            GameMode* mode = GetCurrentGameMode();
            RemoveFromPhysicsWorld(mode ? mode->GetPhysicsWorld() : nullptr);
        }
    }
    if (!m_sinking)
        return;
    m_sinkOffset -= kSinkSpeed * dt;
    const float boundsTop = m_model ? m_model->boundsMax.y : 0.0f;
    const float top = m_position.y + m_sinkOffset + boundsTop;
    Scene* scene = GetScene();
    const float ground = scene ? scene->GetGridValueAt(m_position.x, m_position.z) : 0.0f;
    // The second test ends the sinking once the drop exceeds the model's height above its origin,
    // whatever the ground value: a boundsTop of 2 m at 1 m/s takes about two seconds.
    if (top < ground || boundsTop < -m_sinkOffset)
        SetState(GAMEOBJECT_REMOVED);
}

Matrix WreckObject::GetRenderMatrix() const
{
    Matrix matrix = m_transform;
    float lift = m_sinkOffset;
    // The sine covers half a period in 0.25 s: it peaks at 0.25 m after 0.125 s and is back at
    // zero when the hop ends, so the wreck lands without a jump.
    if (m_age < kHopTime)
        lift += kHopHeight * std::sin(m_age * 4.0f * 3.14159265f);
    matrix.m[13] += lift;
    return matrix;
}

void WreckObject::Render(int pass)
{
    if ((pass != 0 && pass != 1) || m_lodLevel == LOD_HIDDEN || !m_objectModel)
        return;
    m_objectModel->Render(GetRenderMatrix(), pass);
    m_drawn = true;
}

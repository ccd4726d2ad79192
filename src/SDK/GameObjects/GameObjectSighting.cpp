#include "SDK/GameObjects/GameObjectSighting.h"

#include "SDK/GameGeneric/Game.h"

GameObjectSighting::~GameObjectSighting()
{
    for (ExplosionInfo* e : m_explosions)
        delete e;
    m_explosions.Free();
}

void GameObjectSighting::QueueExplosion(const Vector3& position, GameObject* shooter, GameObject* victim)
{
    ExplosionInfo* e = new ExplosionInfo();
    e->time = m_clock;
    e->position = position;
    e->shooter = shooter;
    e->victim = victim;
    m_explosions.Add(e);
}

void GameObjectSighting::GetRecentExplosions(float maxAge, const Vector3& position, int maxCount,
                                             Array<ExplosionInfo*>& out)
{
    out.Clear();
    for (int i = m_explosions.Length() - 1; i >= 0 && out.Length() < maxCount; --i)
    {
        ExplosionInfo* e = m_explosions[i];
        if (m_clock - e->time > maxAge)
            break;
        if (Vector3::DistanceSquared(e->position, position) == 0.0f)
            continue;
        out.Add(e);
    }
}

void GameObjectSighting::Update()
{
    m_clock += FrameTime;
    while (m_explosions.Length() > 0 && m_clock - m_explosions[0]->time > kExplosionLifetime)
    {
        delete m_explosions[0];
        m_explosions.RemoveAt(0);
    }
}

void GameObjectSighting::RemoveObject(GameObject* object)
{
    for (ExplosionInfo* e : m_explosions)
    {
        if (e->shooter == object)
            e->shooter = nullptr;
        if (e->victim == object)
            e->victim = nullptr;
    }
}

#pragma once
// The match's memory of recent explosions: the game layer queues every projectile impact, units and
// animals ask for the ones of the last seconds. The game mode owns one (or none) and steps its clock once
// per fixed step; explosions older than 15 s are dropped then. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

class GameObject;

class GameObjectSighting
{
public:
    struct ExplosionInfo
    {
        float time = 0.0f; // the sighting's clock when queued, seconds
        Vector3 position;
        GameObject* shooter = nullptr;
        GameObject* victim = nullptr; // set only when the shooter regards it as an enemy
    };

    // How long a queued explosion is remembered (seconds).
    static constexpr float kExplosionLifetime = 15.0f;

    GameObjectSighting() = default;
    virtual ~GameObjectSighting();
    GameObjectSighting(const GameObjectSighting&) = delete;
    GameObjectSighting& operator=(const GameObjectSighting&) = delete;

    // Stamped with the current clock.
    void QueueExplosion(const Vector3& position, GameObject* shooter, GameObject* victim);
    // Newest first, stopping at the first older than maxAge and after maxCount entries; an explosion exactly
    // at position is skipped. out is emptied first and holds pointers into the queue (valid until Update).
    void GetRecentExplosions(float maxAge, const Vector3& position, int maxCount, Array<ExplosionInfo*>& out);
    // Clock += the step, then explosions older than kExplosionLifetime go.
    void Update();
    // Clears the object from queued explosions.
    void RemoveObject(GameObject* object);

    float GetClock() const { return m_clock; }
    int GetExplosionCount() const { return m_explosions.Length(); }

private:
    float m_clock = 0.0f;
    Array<ExplosionInfo*> m_explosions; // oldest first
};

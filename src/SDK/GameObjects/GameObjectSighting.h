#pragma once
// GameObjectSighting: which enemy objects each object of a match can see, and the recent explosions units
// react to. The game layer's mode makes one per match (GameMode::CreateSighting); every enabled object
// outside the neutral team 126 gets a record built from its definition's sighting keys. An observer sees a
// target through its sight sphere, its sight cone along its first gun, or an active cone query; only enemies
// are seen while the mode has a team list. Each answer also fills the per-step sighting cache
// (CameraDistanceCache::SetCanSee).
//
// Ownership: the sighting owns its records and its queued explosions; the objects are not owned. Removing an
// object deletes its record and clears it from the queued explosions. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/Queue.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Vector3.h"

class GameObject;

// Explosions older than this leave the queue at the next Update (seconds).
constexpr float SIGHTING_EXPLOSION_LIFETIME = 15.0f;

class GameObjectSighting : public MessageSystemListener
{
public:
    struct TargetInfo
    {
        GameObject* object = nullptr;
        float rangeFactor = 1.0f;    // scales the sphere radius and the cone length
        float sphereRadius = 400.0f; // world units
        float coneCos = 0.0f;        // cosine of the half angle between the cone's axis and its side
        float coneLength = 500.0f;   // world units
        bool sphereEnabled = true;
        bool coneEnabled = true;
        bool hiddenFromSpheres = false; // others cannot see this object through their sphere
        bool hiddenFromCones = false;
        Vector3 queryDirection;
        bool queryActive = false;
        float queryCos = 0.83205029f; // cos(atan(200 / 300))
        float queryRange = 100.0f;    // world units
        float spottedTimer = 0.0f;    // seconds left of the target's "spotted" mark; runs down in Update
    };

    struct ExplosionInfo
    {
        float time = 0.0f; // the sighting's clock when queued (seconds)
        Vector3 position;
        GameObject* shooter = nullptr; // null once the object left the sighting
        GameObject* victim = nullptr;  // null for a hit on no enemy
    };

    struct ResultInfo
    {
        GameObject* object = nullptr;
        float distance = 0.0f;
    };

    // Listens to every message of the current mode's message system (enable and disable add and remove).
    GameObjectSighting();
    ~GameObjectSighting() override;
    GameObjectSighting(const GameObjectSighting&) = delete;
    GameObjectSighting& operator=(const GameObjectSighting&) = delete;

    void OnMessage(Message* message) override;

    // Nothing for an object of team 126 or one that has a record already.
    void AddObject(GameObject* object);
    // Deletes the record and clears the object from queued explosions; nothing without a record.
    void RemoveObject(GameObject* object);
    TargetInfo* FindTargetInfo(GameObject* object);

    // Each does nothing for an object without a record.
    void SetRangeFactor(GameObject* object, float factor);
    void SetSphereRadius(GameObject* object, float radius);
    void SetCone(GameObject* object, float halfAngle, float length); // radians, world units
    void SetSphereEnabled(GameObject* object, bool on);
    void SetConeEnabled(GameObject* object, bool on);
    void SetHiddenFromSphere(GameObject* object, bool on);
    void SetHiddenFromCone(GameObject* object, bool on);

    // The distance when the observer sees the target, else -1. Comparisons are strict: a target exactly on
    // the sphere or the cone's side is not seen.
    float TestSight(const TargetInfo& observer, const TargetInfo& target);
    // Emptied, then every target the observer sees, nearest first, cut to maxResults.
    void FindVisibleTargets(GameObject* observer, int maxResults, Array<ResultInfo>& results);
    // The same through a cone query only (sphere and cone not used).
    void FindVisibleTargetsInCone(GameObject* observer, int maxResults, Array<ResultInfo>& results,
                                  const Vector3& direction, float cosine, float range);

    // How well the observer sees the target: 2 when it sees it (above 1 means seen), 0 otherwise (either
    // without a record included).
    float GetVisibility(GameObject* observer, GameObject* target);
    // The target's spotted mark (0 without a record); setting does nothing without one.
    float GetSpottedTimer(GameObject* object);
    void SetSpottedTimer(GameObject* object, float seconds);

    void QueueExplosion(const Vector3& position, GameObject* shooter, GameObject* victim);
    // Appends to out, newest first, the explosions at most maxAge old that are not exactly at position, at
    // most maxCount of them; returns how many were appended. The explosions stay owned by the sighting.
    int GetRecentExplosions(float maxAge, const Vector3& position, int maxCount, Array<ExplosionInfo*>& out);

    // Once per game-mode step: the clock and the spotted marks run by FrameTime, explosions older than 15 s go.
    void Update();
    // The sight volumes on the "sight" debug layer (nothing while it is off): per record a marker box and a
    // box of the sphere's reach at the object (wire boxes), the sight cone as a pyramid along the cone's axis, then a line
    // from each observer to every target it sees. Called from the game mode's debug drawing.
    void DebugDraw();

    float GetClock() const { return m_clock; }
    int GetTargetCount() const { return m_targets.Length(); }
    int GetExplosionCount() const { return m_explosions.Length(); }

private:
    // Runs the edit on the object's record; nothing without one.
    template <typename F> void Edit(GameObject* object, F edit)
    {
        if (TargetInfo* info = FindTargetInfo(object))
            edit(*info);
    }
    // The cone's axis of an observer: its first gun's mount direction turned by the gun's base transform,
    // else the object's forward direction.
    static Vector3 ConeAxisOf(GameObject* observer);

    float m_clock = 0.0f;
    Array<TargetInfo*> m_targets;
    Queue<ExplosionInfo*> m_explosions;
};

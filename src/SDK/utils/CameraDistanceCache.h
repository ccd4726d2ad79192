#pragma once
// Memoises, for one game-mode update step, the distances and visibility flags many game objects ask for
// repeatedly: squared and plain distances between two objects, to the camera, to the nearest object of
// the mode's object list, and who sees whom (per observer and per team). The current game mode clears it
// at the start of every update step, so each value is computed at most once per step and never goes stale
// across steps. Distances are in world units; square roots use the fast inverse square root.
//
// The engine's game-object classes reach it through CameraDistanceWorld, which the running game mode
// provides (SetWorld): object ids, positions, teams and bounding radii, its object list, its player object
// and the camera position. Without a world every object sits at the origin and the list is empty.
// Main thread only.
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <cstddef>
#include <map>

class GameObject;

class CameraDistanceWorld
{
public:
    virtual ~CameraDistanceWorld() = default;
    virtual int GetObjectId(const GameObject* object) const = 0; // the object's unique 32-bit id
    virtual Vector3 GetObjectPosition(const GameObject* object) const = 0;
    virtual uint8_t GetObjectTeam(const GameObject* object) const = 0;
    // Bounding radius from the model bounds; 0 without a model.
    virtual float GetObjectRadius(const GameObject* object) const = 0;
    // The game mode's object list.
    virtual int GetObjectCount() const = 0;
    virtual GameObject* GetObjectAt(int index) const = 0;
    // The player's object, null without one (the camera is the viewer then).
    virtual GameObject* GetPlayerObject() const = 0;
    virtual Vector3 GetCameraPosition() const = 0;
};

class CameraDistanceCache
{
public:
    static CameraDistanceCache* GetInstance();
    static void DestroyInstance();

    // The world answering positions; not owned. The game mode sets itself and clears it (null) on exit.
    void SetWorld(const CameraDistanceWorld* world) { m_world = world; }
    const CameraDistanceWorld* GetWorld() const { return m_world; }

    // Empties every map: the start of each game-mode update step.
    void Clear();

    float GetDistanceSqBetween(const GameObject* a, const GameObject* b);
    float GetDistanceBetween(const GameObject* a, const GameObject* b);
    float GetDistanceSqToCamera(const GameObject* object);
    float GetDistanceToCamera(const GameObject* object);
    // Nearest other object of the mode's list (the object itself is skipped); -1 for an empty list. The tag
    // only keeps separate entries apart.
    float GetMinDistanceSqToObjects(const GameObject* object, uint8_t tag);
    float GetMinDistanceToObjects(const GameObject* object, uint8_t tag);

    // Records whether observer sees target this step; a sighting also marks the observer's team.
    uint8_t SetCanSee(const GameObject* observer, const GameObject* target, uint8_t visible);
    // 0 when never set this step.
    uint8_t CanSee(const GameObject* observer, const GameObject* target) const;
    // Whether some object of that team sees target (computed once from the list on a miss).
    uint8_t TeamCanSee(uint8_t team, const GameObject* target);

    // Distance from the viewer (player object, else camera) less the object's bounding radius.
    float GetViewDistanceSq(const GameObject* object);
    float GetViewDistance(const GameObject* object);

    // The symmetric key of two 32-bit values: low word min(a, b), high word max(a, b). The low word is
    // not sign-extended into the high one: that would give every pair with the same negative minimum the
    // same key.
    static int64_t PairKey(int32_t a, int32_t b);

    // Entries currently held (tests).
    size_t GetEntryCount() const;

private:
    CameraDistanceCache() = default;

    int IdOf(const GameObject* object) const;
    Vector3 PositionOf(const GameObject* object) const;

    const CameraDistanceWorld* m_world = nullptr;
    std::map<int64_t, float> m_distanceSq;
    std::map<int64_t, float> m_distance;
    std::map<int64_t, float> m_minDistanceSq;
    std::map<int64_t, float> m_minDistance;
    std::map<int64_t, uint8_t> m_canSee;
    std::map<int64_t, uint8_t> m_teamCanSee;
    std::map<int32_t, float> m_cameraDistanceSq;
    std::map<int32_t, float> m_cameraDistance;
};

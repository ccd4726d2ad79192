#pragma once
// The object of a way point: the particle system "<ParticleSystemFile>.psc" at the point (on the ground
// when the definition says so) and a blinking HUD marker. It neither updates nor draws itself: the effect
// manager owns and runs the system; the object only keeps a pointer, cleared when the system dies.
#include "SDK/GameObjects/GameObject.h"

class PSystem;
class WayPointDef;

class WayPointObject : public GameObject
{
public:
    // The HUD sprite frame of a way point's marker.
    static constexpr int32_t kMarkerFrame = 173;

    // Makes the effect (none when the configuration is missing or the definition names none).
    explicit WayPointObject(WayPointDef* def);
    // Unregisters from the system and stops it.
    ~WayPointObject() override;

    void Update() override {}
    void Render(int /*pass*/) override {}
    WayPointObject* AsWayPoint() override { return this; }
    // The base, then shown on the map near and far with priority, not rotated, marker frame 173.
    void Init() override;
    void OnPSystemDeath(PSystem* system) override;

    PSystem* GetEffect() const { return m_system; }

private:
    PSystem* m_system = nullptr;
};

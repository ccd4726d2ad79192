#pragma once
// RacePathMarkings: one racer's progress along a race course. The course is a chain of gates: gate i is the
// vertical plane through course point i facing along the course (the last one along the last segment), and a
// racer passes a gate by crossing its plane, at most one gate per update. For the player's markings two
// beacons show the way: one on the next gate's point and one on the point after it. The beacons belong to the
// effect manager; the markings only stop them and forget those that die on their own.
#include "SDK/DataStructures/Array.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Vector3.h"

class GameObject;

constexpr const char* RACE_BEACON_EFFECT = "way_point_beam2.psc";
// Without a plane (a course of one point) a racer within this horizontal distance has passed.
constexpr float RACE_GATE_POINT_REACH = 10.0f; // world units

class RacePathMarkings : public PSystemDeathObserver
{
public:
    RacePathMarkings(const Array<Vector3>& points, bool showBeacons);
    // Stops the beacons still held.
    ~RacePathMarkings() override;
    RacePathMarkings(const RacePathMarkings&) = delete;
    RacePathMarkings& operator=(const RacePathMarkings&) = delete;

    void OnPSystemDeath(PSystem* system) override;
    // Gate 1 (the second point) not finished, then UpdateGate.
    virtual void Reset();
    // The beacons and the gate plane (or point) for the current gate; the remaining distance with an owner.
    void UpdateGate();
    // With an owner and not finished: the remaining distance, or the gate passed (one per call).
    void Update();
    // A beacon of "way_point_beam2.psc" on the terrain under the point, advanced ten seconds and handed to the
    // effect manager, the markings watching it; null without the configuration.
    PSystem* CreateBeacon(const Vector3& point);

    int GetGateIndex() const { return gateIndex; }
    int GetPointCount() const { return points.Length(); }
    bool IsFinished() const { return finished; }
    float GetRemainingDistance() const { return remaining; }
    float GetPreviousRemainingDistance() const { return previousRemaining; }

    bool showBeacons = false;
    Array<Vector3> points; // a copy of the course
    int gateIndex = 0;
    PSystem* gateBeacon = nullptr; // the effect manager's
    PSystem* nextBeacon = nullptr; // the effect manager's
    bool finished = false;
    bool usePlane = true;
    Vector3 planeNormal{0.0f, 1.0f, 0.0f};
    float planeOffset = 0.0f;
    GameObject* owner = nullptr; // not owned
    float remaining = 0.0f;
    float previousRemaining = 0.0f;

private:
    void ReleaseBeacon(PSystem*& beacon);
};

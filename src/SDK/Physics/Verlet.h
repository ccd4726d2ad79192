#pragma once
// A small position-based particle simulation, apart from the rigid-body physics: points moved by Verlet
// integration under gravity and held together by distance constraints relaxed a fixed number of times per
// step. An antenna whip is two points pinned to its base and one free tip. A system owns its points and
// constraints; they are added once and never removed one by one. Main thread only; no allocation after
// set-up.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

constexpr float kVerletPinnedWeight = 0.000001f; // a weight below this pins the point

struct VerletPoint
{
    Vector3 position;
    Vector3 previousPosition;
    Vector3 restPosition; // in the frame of whatever the system is attached to
    float weight = 0.0f;  // share of constraint corrections
    Vector3 force;        // accumulated per step
    float stepFactor = 1.0f; // multiplies each step's displacement

    VerletPoint() = default;
    VerletPoint(const Vector3& p, float w, float factor)
        : position(p), previousPosition(p), restPosition(p), weight(w), stepFactor(factor)
    {
    }

    bool IsPinned() const { return weight < kVerletPinnedWeight; }
    void ClearForce() { force = Vector3(0.0f, 0.0f, 0.0f); }
    void AddForce(const Vector3& f) { force += f; }
    // One Verlet step of dt seconds.
    void Integrate(float dt);
    void SetAllPositions(const Vector3& p);
    // Position and previous position = the rest position under m: the point is placed with no velocity.
    void PlaceAtRest(const Matrix& m);
};

struct VerletConstraint
{
    VerletPoint* a = nullptr;
    VerletPoint* b = nullptr;
    float stiffness = 1.0f;
    float restLength = 0.0f; // world units

    VerletConstraint() = default;
    // The rest length is the points' current distance (0 for coinciding points).
    VerletConstraint(VerletPoint* pointA, VerletPoint* pointB, float k);
    // One relaxation. Skipped when both points are pinned or when they (nearly) coincide, where the
    // direction between them is undefined.
    void Solve();
};

class VerletSystem
{
public:
    explicit VerletSystem(float stepFactor);
    ~VerletSystem();
    VerletSystem(const VerletSystem&) = delete;
    VerletSystem& operator=(const VerletSystem&) = delete;

    // Returns the new point's index.
    int32_t AddPoint(const Vector3& restPosition, float weight);
    // Between points a and b, rest length their current distance; false (nothing added) for a bad index.
    bool AddConstraint(int32_t a, int32_t b, float stiffness);
    // Pinned points (every point when all is set) go to their rest position under m, without velocity.
    void PlacePinnedPoints(const Matrix& m, bool all);
    // One step of FrameTime seconds.
    void Step();
    // One step of dt seconds (Step with the frame step).
    void StepBy(float dt);

    Array<VerletPoint*> points;
    Array<VerletConstraint*> constraints;
    Vector3 gravity{0.0f, -9.81f, 0.0f}; // world units per second squared
    int32_t iterations = 30;
    float stepFactor = 1.0f;
};

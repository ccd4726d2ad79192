/*
 * Moves points by Verlet integration and then pulls them back to their constraint lengths.
 * Velocity is not stored: it is the gap between a point's current and previous position, so the
 * constraint corrections of one step carry into the motion of the next. A step integrates every
 * point before the first constraint is solved.
 */
#include "SDK/Physics/Verlet.h"

#include "SDK/GameGeneric/Game.h"

namespace
{
constexpr float kVerletMinWeightSum = 0.00001f;
constexpr float kVerletCoincidentFraction = 0.01f; // of the rest length
}

void VerletPoint::Integrate(float dt)
{
    const Vector3 old = position;
    // The factor scales carried motion and force alike. Going from 1 to 2 with force -10, dt 0.1
    // and factor 0.5 gives (1 - 0.1) * 0.5 = 0.45, so the point lands at 2.45.
    position += ((position - previousPosition) + force * (dt * dt)) * stepFactor;
    previousPosition = old;
}

void VerletPoint::SetAllPositions(const Vector3& p)
{
    position = p;
    previousPosition = p;
    restPosition = p;
}

void VerletPoint::PlaceAtRest(const Matrix& m)
{
    position = m.TransformPoint(restPosition);
    previousPosition = position;
}

VerletConstraint::VerletConstraint(VerletPoint* pointA, VerletPoint* pointB, float k)
    : a(pointA), b(pointB), stiffness(k), restLength(Vector3::Distance(pointA->position, pointB->position))
{
}

void VerletConstraint::Solve()
{
    const float w = a->weight + b->weight;
    if (w < kVerletMinWeightSum)
        return;
    const Vector3 d = b->position - a->position;
    const float length = d.Length();
    // Coincident points (a rest length of 0 included) have no direction to push along.
    if (kVerletCoincidentFraction * restLength > length || length <= 0.0f)
        return;
    // A stretched pair is drawn together, a compressed one pushed apart. At rest length 2, length
    // 3, stiffness 1 and weights 1 and 3, the error of 1 moves a by 0.25 and b by 0.75: the larger
    // weight moves more.
    const Vector3 c = (d / length) * (stiffness * (length - restLength));
    a->position += c * (a->weight / w);
    b->position -= c * (b->weight / w);
}

VerletSystem::VerletSystem(float factor) : stepFactor(factor) {}

VerletSystem::~VerletSystem()
{
    for (int32_t i = 0; i < points.count; ++i)
        delete points[i];
    for (int32_t i = 0; i < constraints.count; ++i)
        delete constraints[i];
    points.Free();
    constraints.Free();
}

int32_t VerletSystem::AddPoint(const Vector3& restPosition, float weight)
{
    points.Add(new VerletPoint(restPosition, weight, stepFactor));
    return points.count - 1;
}

bool VerletSystem::AddConstraint(int32_t a, int32_t b, float stiffness)
{
    if (a < 0 || a >= points.count || b < 0 || b >= points.count)
        return false;
    // The rest length is measured now, so both points must already stand at the intended distance.
    constraints.Add(new VerletConstraint(points[a], points[b], stiffness));
    return true;
}

void VerletSystem::PlacePinnedPoints(const Matrix& m, bool all)
{
    for (int32_t i = 0; i < points.count; ++i)
        if (all || points[i]->IsPinned())
            points[i]->PlaceAtRest(m);
}

void VerletSystem::Step()
{
    StepBy(FrameTime);
}

void VerletSystem::StepBy(float dt)
{
    for (int32_t i = 0; i < points.count; ++i)
    {
        // Forces restart from gravity alone, so one added between steps has no effect.
        points[i]->ClearForce();
        points[i]->AddForce(gravity);
    }
    for (int32_t i = 0; i < points.count; ++i)
        points[i]->Integrate(dt);
    // Solving one constraint disturbs its neighbours that share a point; repeated passes spread
    // the error out.
    for (int32_t pass = 0; pass < iterations; ++pass)
        for (int32_t i = 0; i < constraints.count; ++i)
            constraints[i]->Solve();
}

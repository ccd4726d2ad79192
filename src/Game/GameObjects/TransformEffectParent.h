#pragma once
// A particle system that follows a transform its owner writes each step: a ground vehicle's dust at its
// wheels, a low helicopter's under it. Made from the named effect; none when the effect is missing.
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"

class TransformEffectParent : public PSystemParent
{
public:
    // Starts a system that does not emit yet.
    explicit TransformEffectParent(const char* effect);
    ~TransformEffectParent() override;
    TransformEffectParent(const TransformEffectParent&) = delete;
    TransformEffectParent& operator=(const TransformEffectParent&) = delete;

    // A new system unless one lives: a system that stopped emitting dies with its last particle.
    void Start(bool emitting);
    void OnPSystemDeath(PSystem* system) override;
    void GetParentTransform(Matrix& out, PSystem* key) override;

    Matrix transform;
    PSystem* system = nullptr; // owned by the effect manager

private:
    const char* m_effect; // a literal
};

#pragma once
// ProjectileParamsView: what a flying projectile reads of its ammunition. The ammunition's parameter set
// belongs to the game layer (its ProjectileParams answers this view), so the engine sees only these
// values. Colours are pointers into the set: null means the set has none.
#include "SDK/math/Color.h"

class ProjectileParamsView
{
public:
    virtual ~ProjectileParamsView() = default;
    // The summed weight of bodies the projectile may pass through (an object weighs 1, an intact prop 1.2,
    // a struck prop 0.5); it ends on the body that takes the sum above this. 0 or less: the first body.
    virtual float GetPassThroughLimit() const = 0;
    virtual const Color* GetTrailColour() const = 0;
    virtual const Color* GetLightColour() const = 0;
    // World units; 0 or less: the projectile carries no light.
    virtual float GetLightRadius() const = 0;
    // Metres of tracer streak behind a shot that draws its trail at its head (a rocket); 0: none.
    virtual float GetTracerLength() const { return 0.0f; }
};

#pragma once
// TankAsmGenerator: the global builder of part trees from stacks. So far it holds only the generator that
// component picks draw from, so that a build can be repeated from its seed.
#include "SDK/math/Random.h"

class TankAsmGenerator
{
public:
    // Made on first use; lives for the run.
    static TankAsmGenerator* GetInstance();

    Random random;
};

#pragma once
// The local player's controller of a tank that hands every control event to the tank, also while the
// match camera is in its play view (camera mode 4), where the engine's GameActor drops them.
#include "SDK/GameObjects/GameActor.h"

class TankPlayer : public GameActor
{
public:
    // The tank's answer; false (not handled) before an object is set.
    bool OnAction(GameAction& action) override;
};

#pragma once
// Developer aid of a game mode. The frame step scales the time it feeds the fixed-step accumulator by
// the current mode's time scale (slow motion; 0 holds the match still). It is the last listener of the
// mode's controls and consumes nothing by default.
#include "SDK/Input/ControlsListener.h"

class GameModeDebugger : public ControlsListener
{
public:
    ~GameModeDebugger() override = default;
    bool OnControl(GameAction& /*action*/) override { return false; }
    float timeScale = 1.0f;
};

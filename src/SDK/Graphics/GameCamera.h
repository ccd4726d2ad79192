#pragma once
// The game mode's camera. It listens to the player's actions before the mode does (free-fly motion,
// pointer look); the game's cameras (the tank camera) derive from it.
#include "SDK/Input/ControlsListener.h"

// Camera modes read by the controls: 2 the normal driving view, 4 the play view used by cinematics
// (the player's actor passes nothing to its object meanwhile).
constexpr int CAMERA_MODE_DRIVING = 2;
constexpr int CAMERA_MODE_PLAY_VIEW = 4;

class GameCamera : public ControlsListener
{
public:
    ~GameCamera() override = default;
    bool OnControl(GameAction& /*action*/) override { return false; }

    int mode = 0;
    // A special view (the binoculars' zoom) is shown for the player.
    bool specialView = false;
};

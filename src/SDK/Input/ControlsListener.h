#pragma once
// A consumer of game actions (the game mode, the camera, the player's actor, the mode debugger).
// A listener that consumes an action sets its handled flag; the manager ignores the returned value.
class GameAction;

class ControlsListener
{
public:
    virtual ~ControlsListener() = default;
    virtual bool OnControl(GameAction& action) = 0;
};

#pragma once
// The HUD base of a game mode.
class GameHUD
{
public:
    virtual ~GameHUD() = default;
    // Drops any touch in progress on the HUD's root object.
    virtual void ResetTouches() {}
};

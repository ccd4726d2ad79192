#pragma once
// Developer aid of a game mode. The frame step scales the time it feeds the fixed-step accumulator by
// the current mode's time scale (slow motion; 0 holds the match still).
class GameModeDebugger
{
public:
    virtual ~GameModeDebugger() = default;
    float timeScale = 1.0f;
};

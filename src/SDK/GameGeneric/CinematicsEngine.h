#pragma once
// The base of the cinematics player: a running value and the listener told when a cinematic ends.
// The game mode makes one; the player derives from it.

// Told when a cinematic stops (the game mode is one; its own answer is empty).
class CinematicListener
{
public:
    virtual ~CinematicListener() = default;
    virtual void OnCinematicEnd() {}
};

class CinematicsEngine
{
public:
    CinematicsEngine() = default;
    virtual ~CinematicsEngine() = default;

    virtual void Start(int cinematic) { (void)cinematic; }
    virtual void Reserved() {}
    // Running value back to 0, then the listener (when set) hears of the end.
    virtual void Stop();
    virtual void Update() {}
    virtual void ReservedWithArgument(int argument) { (void)argument; }

    int running = 0;
    CinematicListener* listener = nullptr; // set by the owner, not owned
};

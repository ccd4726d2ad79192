#pragma once
// MapPanKeys: the four map-pan bindings (left, right, up, down: actions 69, 70, 67 and 68, the pad's
// direction pad by default) and the switch that lets them pan the full-screen map. The map view reads them
// every update while it shows. Main thread only.
struct MapPanKeys
{
    enum Direction
    {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    static constexpr int kActions[4] = {69, 70, 67, 68};

    // Keyboard map control: on by default (a desktop always has a keyboard).
    bool enabled = true;
    // Whether an action is held now: its key or its pad button. Tests replace it.
    bool (*isDown)(int action) = &BindingDown;

    // The binding of that direction is held.
    bool Held(int direction) const;

    static bool BindingDown(int action);
};

// The one set the game reads.
MapPanKeys& GetMapPanKeys();

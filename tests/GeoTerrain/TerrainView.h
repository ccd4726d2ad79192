#pragma once
// How the terrain pictures are taken: on a magenta clear colour, with a 60-degree field of view.
inline constexpr float kClearMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr float kFov = 1.0471976f; // radians (60 degrees)

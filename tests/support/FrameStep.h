#pragma once
// The frame time the tests step the game with: 24 frames a second.
inline constexpr float kStep = 1.0f / 24.0f;

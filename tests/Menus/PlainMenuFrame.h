#pragma once
// The card pages' menu steps: the frame time they advance by (30 frames a second) and a frame to go back to.
#include "SDK/Menus/MenuFrame.h"

inline constexpr float kMenuStep = 1.0f / 30.0f;

struct PlainFrame : MenuFrame
{
    PlainFrame() : MenuFrame("Before") {}
};

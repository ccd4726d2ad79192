#pragma once
// The menus' shared busy background: the menu sheet's spinning mark (frame 181 of sprite 14) at the screen's
// centre plus an offset, with an optional grey fill of the whole screen. The main menu, the market, the
// result frame and other frames draw it while they wait. Its rotation phase and animation time are
// process-wide, shared by every frame that draws it; during a menu transition it neither draws nor moves.
// Main thread, inside 2D mode.

// fill: the whole screen greyed first. scale below 1: the mark turned by the phase at that sprite scale;
// 1 or more: the sheet's first animation played at 20 frames a second instead.
void DrawMenuBackground(bool fill, float offsetX, float offsetY, float scale);
// The phase (radians, 0..2 pi) and animation time (frames) back to 0 (tests).
void ResetMenuBackground();
float GetMenuBackgroundPhase();

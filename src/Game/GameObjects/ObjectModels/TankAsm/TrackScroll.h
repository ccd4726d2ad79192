#pragma once
// Belt texture scrolls and road-wheel angles of the assembled tank's tracks. Both wrap by fmod, so a large
// delta costs the same as a small one, and a non-finite delta is ignored (the value stays as it was) rather
// than poisoning the scroll for the rest of the game.

// scroll + delta brought into [0, 1).
float AddTrackScroll(float scroll, float delta);
// angle + delta brought into [0, 2 pi).
float AddWheelAngle(float angle, float delta);

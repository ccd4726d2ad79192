#pragma once
// Road-wheel angles of the assembled tank's tracks (the belts' scroll is AsmMeshTrack::WrapScroll). They wrap by
// fmod, so a large delta costs the same as a small one, and a non-finite delta is ignored (the angle stays as
// it was) rather than poisoning it for the rest of the game.

// angle + delta brought into [0, 2 pi).
float AddWheelAngle(float angle, float delta);

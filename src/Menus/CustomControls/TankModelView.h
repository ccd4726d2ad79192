#pragma once
// A tank's assembled model drawn on its own in a viewport over the frame (the score rows' small views, the
// details page's large one): the match's depth there is pushed to the far plane first, so the scene behind the
// menus never hides the tank, and every device state, matrix and the viewport come back afterwards.
#include "SDK/Graphics/Graphics.h"

class TankObject;

namespace tank_model_view
{
// How far the camera stands from a model of the given size (its bounds' diagonal): 2.5 sizes for small models,
// 2 for large ones, times 0.75.
float ViewDistance(float modelSize);

// Draws the tank centred, turned by `look` and pulled back by ViewDistance, into `view` (target pixels, GL's
// origin at the bottom left). Outside 2D mode. A model the match hides (out of its view or too far) is drawn
// only with `evenIfHidden`, shown for the draw alone. False when nothing was drawn.
bool Draw(TankObject* tank, const RenderRect& view, const Matrix& look, const Matrix& projection,
          bool evenIfHidden = false);
} // namespace tank_model_view

#pragma once
// Drawing a sprite frame with its bounding box centred on a point, whatever origin the frame was authored
// with (the custom controls place their art by centre).
#include "SDK/sprite/Sprite.h"

inline void DrawFrameCentred(CSprite* sprite, int frame, float cx, float cy)
{
    int left = 0, top = 0, w = 0, h = 0;
    sprite->GetFrameBounds(0.0f, 0.0f, frame, &left, &top, &w, &h);
    sprite->DrawFrame(cx - float(left) - float(w) * 0.5f, cy - float(top) - float(h) * 0.5f, frame, 0.0f, 0, true,
                      true, true);
}

#pragma once
// The scene's shading path, read by the tank model's drawing: 0 the deferred renderer, 1 and 2 the forward
// ones; 0 until the renderer sets it. (The model draw mode the colour passes set is Graphics::shadingMode.)
int GetShadingPath();
void SetShadingPath(int path);

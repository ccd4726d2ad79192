#pragma once
// How the terrain pictures are taken: on a magenta clear colour, with a 60-degree field of view.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

inline constexpr float kClearMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr float kFov = 1.0471976f; // radians (60 degrees)

// The view from eye toward lookAt (up as given) with that lens on a width x height target, the scene's and
// the frame's uniforms for it, the target cleared and its pass begun, and the terrain's patches chosen for
// the view (its orientation that of `facing`): the caller draws and reads the picture back.
inline void BeginTerrainFrame(Graphics* device, RenderBuffer* target, GeoTerrain& terrain, int width, int height,
                              const Vector3& eye, const Vector3& lookAt, const Vector3& up, const Vector3& facing)
{
    const Matrix view = Matrix::MakeLookAt(eye, lookAt, up);
    const Matrix projection = Matrix::MakePerspective(kFov, float(width) / float(height), 1.5f, 4500.0f);
    Frustum frustum;
    frustum.Update(projection, view);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    device->renderer->UpdateSceneUniforms(eye);
    device->renderer->SetFrameUniforms(&eye, nullptr, nullptr, 0.0f);
    target->SetClearColor(kClearMagenta, 0);
    target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
    device->BeginRenderPass(target);
    const Quaternion q = Quaternion::FromDirection(facing);
    const float orientation[4] = {q.x, q.y, q.z, q.w};
    terrain.UpdateVisibility(frustum, eye, orientation, kFov);
}

#pragma once
// The deferred tiers' off-screen scene targets, made by the resize step (OnScreenResized) through its
// hooks: the G-buffer (albedo, normals, depth-stencil texture) and the HDR target that shares its depth.
// A new G-buffer drops the light manager's light buffer, which shares the old depth.
class RenderBuffer;

// Points the resize step's scene-target, secondary-target, cached-target and overlay hooks here.
void InstallSceneTargetHooks();
RenderBuffer* CreateSceneGBuffer(int width, int height);
// The HDR target over the current G-buffer's depth and stencil; null without a G-buffer.
RenderBuffer* CreateSceneHdrTarget();

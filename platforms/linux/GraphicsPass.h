#pragma once
// The graphics steps of a restart pass: the device made once the window's context exists, the main render
// buffer remade on every size of the window, and the pass's graphics torn down before the window goes.
// RegisterGraphicsPassSteps puts them into the restart loop's hooks (start-up does it before WinMain).
void RegisterGraphicsPassSteps();

// The steps themselves (the restart loop calls them through its hooks; tests may call them directly).
void CreateGraphicsDevice();
void BeginMainRenderPass();
void OnMainWindowResized(int width, int height);
void DestroyGraphicsPassObjects();

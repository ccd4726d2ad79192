#pragma once
// Small services of the platform layer.
#include <cstdint>

// Size in bytes of the 32-bit BMP files written below: 14 + 40 header bytes, then 4 bytes a pixel.
constexpr uint32_t BMP_HEADER_BYTES = 54;

// Reads the whole bound framebuffer and writes it as "screen_<n>.bmp" in the current folder, n counting
// from 1 in each run. Returns n, or 0 when nothing was written.
int SaveScreenshot();
// Writes RGBA pixels, rows bottom-up as the framebuffer reads them, as the next "screen_<n>.bmp".
int SaveScreenshotPixels(const uint8_t* rgbaBottomUp, int width, int height);
// Writes a top-down RGBA buffer as a 32-bit BMP. False when the file cannot be created or the size is bad.
bool WriteBmp(const char* path, const uint8_t* rgbaTopDown, int width, int height);
// Restarts the screenshot numbering (tests).
void ResetScreenshotCounter();

// Shows "failed with error %d: %s" for the last system error (logged when headless).
void ShowLastErrorBox();
// A modal box with the caption, the text and one OK button (logged, and not shown, when headless).
void ShowAlertBox(const char* caption, const char* text);
// Shows or hides the mouse cursor, only when the wish differs from the current state.
void SetCursorVisible(bool visible);
bool IsCursorShown();
// Marks the network as reachable for this frame.
void SetNetworkReachable();
void SleepOneSecond();
// Seconds since 1970 (UTC).
int64_t SecondsNow();

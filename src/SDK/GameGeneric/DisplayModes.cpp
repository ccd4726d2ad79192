/*
 * Chooses the source anew on each call, so a replacement reaches the next caller of
 * GetDisplayModes.
 */
#include "SDK/GameGeneric/DisplayModes.h"

namespace
{
DisplayModeSource* g_displayModes = nullptr;
}

DisplayModeSource& GetDisplayModes() { return g_displayModes ? *g_displayModes : PlatformDisplayModes(); }

void SetDisplayModeSource(DisplayModeSource* source) { g_displayModes = source; }

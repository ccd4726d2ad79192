// The primary display's modes through SDL: SDL numbers display 0's modes from 0 upward, largest first,
// one number per size and refresh rate.
#include "SDK/GameGeneric/DisplayModes.h"

#include <SDL.h>

namespace
{
class SdlDisplayModes : public DisplayModeSource
{
public:
    bool GetMode(int n, DisplayModeSize* out) override
    {
        if (n < 0 || !out || !SDL_WasInit(SDL_INIT_VIDEO))
            return false;
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(0, n, &mode) != 0)
            return false;
        out->width = mode.w;
        out->height = mode.h;
        return true;
    }
};
} // namespace

DisplayModeSource& PlatformDisplayModes()
{
    static SdlDisplayModes modes;
    return modes;
}

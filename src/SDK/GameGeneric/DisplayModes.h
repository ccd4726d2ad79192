#pragma once
// The primary display's modes by number, as the platform lists them (several numbers may share one size at
// different refresh rates). The start-up's largest-mode choice and the video settings page read the same
// list. Tests put a fixed list in front of the platform's with SetDisplayModeSource. Main thread only.

struct DisplayModeSize
{
    int width = 0;
    int height = 0;
};

class DisplayModeSource
{
public:
    virtual ~DisplayModeSource() = default;
    // Mode n (0, 1, 2, ...): false once n is past the last mode or the display cannot be asked.
    virtual bool GetMode(int n, DisplayModeSize* out) = 0;
};

// The platform's list (platforms/linux: SDL's modes of display 0; none before the video system is up).
DisplayModeSource& PlatformDisplayModes();
// The list in use: the one set here, else the platform's.
DisplayModeSource& GetDisplayModes();
// Null puts the platform's list back. Not owned.
void SetDisplayModeSource(DisplayModeSource* source);

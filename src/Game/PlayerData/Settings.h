#pragma once
// The player's saved state on this machine. For now it holds the window options of "graphics.cfg"
// (three little-endian int32: width, height, windowed flag) in the user folder.
#include "SDK/GameGeneric/GameLayer.h"

class Settings
{
public:
    Settings() { SetDefaults(); }
    virtual ~Settings() = default;

    virtual void SetDefaults();
    // Loads the player settings file.
    virtual void Load();
    virtual void Save();
    // Reads "graphics.cfg": a flag other than 0 or 1 becomes 0, a negative size -1. A missing or short
    // file changes nothing.
    virtual void LoadGraphicsCfg();
    // Writes "graphics.cfg" (temporary file renamed over the old one); nothing when it cannot.
    virtual void SaveGraphicsCfg();

    GraphicsOptions graphics;
};

Settings& GetSettings();

#pragma once
// The player's saved state on this machine: the player options, stored in the settings file
// ("zq_settings.bin" in the user folder, plain XML or its enciphered form), and the window options of
// "graphics.cfg" (three little-endian int32: width, height, windowed flag).
#include "Game/PlayerData/Options.h"
#include "SDK/GameGeneric/GameLayer.h"

class StackCfg;

class Settings : public XmlSerializable
{
public:
    Settings() { SetDefaults(); }
    ~Settings() override = default;

    void DescribeXmlFields() override;
    virtual void SetDefaults();
    // Plain XML when the file begins with '<', else the enciphered form. A file that reads as neither is
    // kept aside as ".bad" (older copies numbered) and the defaults apply. Loaded bindings are range-checked (out of range: the action's default) and
    // unbound actions get their defaults.
    virtual void Load();
    // The enciphered form, written aside and renamed over the old file.
    virtual void Save();
    // Reads "graphics.cfg": a flag other than 0 or 1 becomes 0, a negative size -1. A missing or short
    // file changes nothing; bytes past the record are ignored with a log line.
    virtual void LoadGraphicsCfg();
    // Writes "graphics.cfg" through the private-file writer; a log line when it cannot.
    virtual void SaveGraphicsCfg();

    // The build of the selected tank. None until the inventory exists to choose from: until then the
    // holder of a build (the hangar, a test) selects it with SelectStack. Not owned; the holder clears it
    // before the build goes away.
    StackCfg* GetSelectedStack() const { return m_selectedStack; }
    void SelectStack(StackCfg* stack) { m_selectedStack = stack; }

    GraphicsOptions graphics;
    Options options;

private:
    StackCfg* m_selectedStack = nullptr;
};

Settings& GetSettings();

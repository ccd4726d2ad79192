#include "Game/PlayerData/Settings.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <string>

namespace
{
constexpr const char* kGraphicsCfgName = "graphics.cfg";
constexpr size_t kGraphicsCfgBytes = 12;

std::string GraphicsCfgPath() { return std::string(GetUserFolder()) + kGraphicsCfgName; }

int32_t GraphicsCfgRead32(const unsigned char* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

void GraphicsCfgWrite32(unsigned char* at, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}
}

Settings& GetSettings()
{
    static Settings settings;
    return settings;
}

void Settings::DescribeXmlFields() { AddXmlObject("options", &options); }

void Settings::SetDefaults() { options.SetDefaults(); }

void Settings::Load()
{
    std::string path = std::string(GetUserFolder()) + SettingsFileName;
    FILE* probe = fopen(path.c_str(), "rb");
    if (!probe)
    {
        SetDefaults();
        return;
    }
    // Plain XML begins with '<' (after blanks); anything else is the enciphered form, which is not offered
    // to the XML parser so that a good enciphered file logs no parse error.
    int first = fgetc(probe);
    while (first == ' ' || first == '\t' || first == '\r' || first == '\n')
        first = fgetc(probe);
    // The enciphered form cannot be longer than its work area, and the plain form holds the same text.
    const bool fits = fseek(probe, 0, SEEK_END) == 0 && ftell(probe) <= XML_ENCIPHERED_MAX_BYTES;
    fclose(probe);
    SetDefaults(); // fields the file does not hold keep their defaults
    const bool loaded =
        fits && (first == '<' ? LoadFromFile(path.c_str()) : LoadEnciphered(SettingsFileName));
    if (!loaded)
    {
        const std::string bad = KeepDamagedFile(path.c_str());
        DebugLog("\n%s cannot be read, kept aside as %s", SettingsFileName, bad.empty() ? "(not moved)" : bad.c_str());
        SetDefaults();
        return;
    }
    options.ValidateBindings();
    options.ApplyControlSensitivity();
    ResetBindings(&options, true);
}

void Settings::Save() { SaveEnciphered(SettingsFileName); }

void Settings::LoadGraphicsCfg()
{
    FILE* file = fopen(GraphicsCfgPath().c_str(), "rb");
    if (!file)
        return;
    // One byte more than the record tells a longer file from an exact one.
    unsigned char bytes[kGraphicsCfgBytes + 1];
    size_t got = fread(bytes, 1, sizeof(bytes), file);
    fclose(file);
    if (got < kGraphicsCfgBytes)
    {
        DebugLog("\n%s is %d bytes long, ignored", kGraphicsCfgName, static_cast<int>(got));
        return;
    }
    if (got > kGraphicsCfgBytes)
        DebugLog("\n%s is longer than its %d bytes: the rest is ignored", kGraphicsCfgName,
                 static_cast<int>(kGraphicsCfgBytes));
    graphics.width = GraphicsCfgRead32(bytes);
    graphics.height = GraphicsCfgRead32(bytes + 4);
    graphics.windowed = GraphicsCfgRead32(bytes + 8);
    if (graphics.windowed != 0 && graphics.windowed != 1)
        graphics.windowed = 0;
    if (graphics.width < 0)
        graphics.width = -1;
    if (graphics.height < 0)
        graphics.height = -1;
}

void Settings::SaveGraphicsCfg()
{
    unsigned char bytes[kGraphicsCfgBytes];
    GraphicsCfgWrite32(bytes, graphics.width);
    GraphicsCfgWrite32(bytes + 4, graphics.height);
    GraphicsCfgWrite32(bytes + 8, graphics.windowed);
    if (!WritePrivateFile(GraphicsCfgPath().c_str(), bytes, sizeof(bytes)))
        DebugLog("\n%s cannot be written", kGraphicsCfgName);
}

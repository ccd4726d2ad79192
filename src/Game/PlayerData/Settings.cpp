#include "Game/PlayerData/Settings.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"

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
    fclose(probe);
    SetDefaults(); // fields the file does not hold keep their defaults
    if (!LoadFromFile(path.c_str()) && !LoadEnciphered(SettingsFileName))
    {
        DebugLog("\n%s cannot be read, kept aside as .bad", SettingsFileName);
        std::string bad = path + ".bad";
        rename(path.c_str(), bad.c_str());
        SetDefaults();
        return;
    }
    options.ValidateBindings();
    ResetBindings(&options, true);
}

void Settings::Save() { SaveEnciphered(SettingsFileName); }

void Settings::LoadGraphicsCfg()
{
    FILE* file = fopen(GraphicsCfgPath().c_str(), "rb");
    if (!file)
        return;
    unsigned char bytes[kGraphicsCfgBytes];
    size_t got = fread(bytes, 1, sizeof(bytes), file);
    fclose(file);
    if (got != sizeof(bytes))
    {
        DebugLog("\n%s is %d bytes long, ignored", kGraphicsCfgName, static_cast<int>(got));
        return;
    }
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
    std::string path = GraphicsCfgPath();
    std::string temp = path + ".tmp";
    unsigned char bytes[kGraphicsCfgBytes];
    GraphicsCfgWrite32(bytes, graphics.width);
    GraphicsCfgWrite32(bytes + 4, graphics.height);
    GraphicsCfgWrite32(bytes + 8, graphics.windowed);
    FILE* file = fopen(temp.c_str(), "wb");
    if (!file)
        return;
    bool ok = fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    ok = (fclose(file) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
        remove(temp.c_str());
}

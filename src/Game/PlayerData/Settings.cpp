#include "Game/PlayerData/Settings.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <cstring>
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
    static Settings settings(&GetSessionParams());
    return settings;
}

namespace
{
void (*g_settingsPreviousQualityLoad)(GraphicsQualityOptions&) = nullptr;

void SettingsQualityLoad(GraphicsQualityOptions& quality)
{
    const Options& o = GetSettings().options;
    quality.quality = o.rendererClassType;
    quality.softShadows = o.usePCF4;
    quality.dof = o.useDOF;
    quality.fxaa = o.useFXAA;
    quality.ssr = o.useSSR;
    if (g_settingsPreviousQualityLoad)
        g_settingsPreviousQualityLoad(quality);
}

void SettingsQualitySave(const GraphicsQualityOptions& quality)
{
    Settings& settings = GetSettings();
    settings.options.rendererClassType = quality.quality;
    settings.options.usePCF4 = quality.softShadows;
    settings.options.useDOF = quality.dof;
    settings.options.useFXAA = quality.fxaa;
    settings.options.useSSR = quality.ssr;
    settings.Save();
}

bool SettingsQualityIsTestClient() { return GetTestUserInfo().active; }
}

void InstallPlayerQualityHooks()
{
    GraphicsQualityHooks& hooks = GetGraphicsQualityHooks();
    if (hooks.load == SettingsQualityLoad)
        return;
    g_settingsPreviousQualityLoad = hooks.load;
    hooks.load = SettingsQualityLoad;
    hooks.save = SettingsQualitySave;
    hooks.isTestClient = SettingsQualityIsTestClient;
}

Settings::Settings(SessionParams* session) : m_session(session ? session : &m_ownSession)
{
    SetDefaults();
    GetProfile()->AddUserListener(this);
    m_listening = true;
}

Settings::~Settings()
{
    if (m_listening)
        GetProfile()->RemoveUserListener(this);
}

void Settings::DescribeXmlFields()
{
    AddXmlInt("saveVer", &saveVer);
    AddXmlObject("statistics", &statistics);
    AddXmlObject("options", &options);
    AddXmlObject("unlocks", &unlocks);
    AddXmlObject("sessionInfo", m_session);
    AddXmlBool("saveHacked", &saveHacked);
    AddXmlBool("gameEncrypted", &gameEncrypted);
    AddXmlBool("menuTips", &menuTips);
    AddXmlBool("isBetaSave", &isBetaSave);
    AddXmlBool("hashFailed", &hashFailed);
    AddXmlInt("loginType", &loginType);
    AddXmlBool("scrolledAccOnce", &scrolledAccOnce);
}

void Settings::SetDefaults()
{
    saveVer = SETTINGS_SAVE_VERSION;
    saveHacked = false;
    gameEncrypted = true;
    menuTips = false;
    isBetaSave = false;
    hashFailed = false;
    loginType = -1;
    scrolledAccOnce = false;
    options.SetDefaults();
    unlocks.Reset(true);
    statistics.SetDefaults();
    gameSetup.SetDefaults();
    m_session->Clear();
}

void Settings::CleanSaveFolder()
{
    const std::string folder = GetUserFolder();
    // Without a save folder the paths would name the working folder's own "data".
    if (folder.empty())
        return;
    DeleteFolderRecursive((folder + "data").c_str());
    RemoveFile((folder + "cardupdates.zip").c_str());
    // Kept by older versions either as a file or as a folder.
    RemoveFile((folder + "srv_cache").c_str());
    DeleteFolderRecursive((folder + "srv_cache").c_str());
    // Numbered like the damaged copies: an earlier ".old" is kept, not renamed over.
    const std::string cache = folder + INVENTORY_CACHE_NAME;
    if (KeepFileAside(cache.c_str(), ".old").empty() && FileExists(cache.c_str()))
        DebugLog("\n%s cannot be moved aside", INVENTORY_CACHE_NAME);
}

namespace
{
// Plain XML begins with "<?xml" or "<root" (after blanks); anything else is taken for the enciphered form
// first, so that a good enciphered file logs no parse error. Its first byte is part of a length word and
// may well be '<', hence the longer test.
bool SettingsLookPlain(const std::string& bytes)
{
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string::npos &&
           (bytes.compare(first, 5, "<?xml") == 0 || bytes.compare(first, 5, "<root") == 0);
}
}

bool Settings::ReadSettingsBytes(const std::string& bytes, bool* whole)
{
    const bool plain = SettingsLookPlain(bytes);
    const int size = static_cast<int>(bytes.size());
    // Each form is tried when the other fails; nothing half-read survives a failed try.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (attempt > 0)
            SetDefaults();
        const bool asPlain = (attempt == 0) == plain;
        if (asPlain ? LoadFromMemory(bytes.data(), size, whole)
                    : LoadEncipheredBytes(bytes.data(), size, SettingsFileName, whole))
            return true;
    }
    return false;
}

void Settings::RepairOptions()
{
    options.FillEmptyChatTexts();
    options.ClampValues();
    options.ValidateBindings();
}

void Settings::Load()
{
    const std::string path = std::string(GetUserFolder()) + SettingsFileName;
    std::string bytes;
    std::string reason;
    const UserFileRead read = ReadUserFile(path.c_str(), XML_ENCIPHERED_MAX_BYTES, &bytes, &reason);
    SetDefaults();
    bool whole = false;
    const bool loaded = read == UserFileRead::Read && ReadSettingsBytes(bytes, &whole);
    if (!loaded)
        SetDefaults(); // nothing half-read survives
    // Defaults pass the same checks as a read file (the language index among them).
    RepairOptions();
    if (read == UserFileRead::Missing)
        CleanSaveFolder(); // only a missing file is a first run, or a save folder from before the settings file
    else if (!loaded)
    {
        // Not a first run: the file is kept and nothing else in the user folder is touched.
        if (read == UserFileRead::Read)
            reason = bytes.empty() ? "is empty" : "does not read as settings";
        if (!SetDamagedFileAside(path.c_str(), reason.c_str()).empty())
            Save();
    }
    else
    {
        // A misspelt or missing key: what was read is kept, the file as it was is kept aside.
        if (!whole && !SetDamagedFileAside(path.c_str(), "does not read whole (a key unknown or missing)").empty())
            Save();
        if (saveVer < SETTINGS_SAVE_VERSION)
        {
            CleanSaveFolder();
            saveVer = SETTINGS_SAVE_VERSION;
            Save();
        }
        if (isBetaSave)
        {
            SetDefaults();
            RepairOptions();
            Save();
        }
    }
    options.ApplyControlSensitivity();
    ResetBindings(&options, true);
    options.difficulty = 1.0f;
    if (GetTestUserInfo().active)
    {
        options.sfxVolume = 0.0f;
        options.mfxVolume = 0.0f;
        options.voiceVolume = 0.0f;
        options.SetPlayerName(nullptr, 0);
    }
}

bool Settings::Save()
{
    const std::string path = std::string(GetUserFolder()) + SettingsFileName;
    if (SaveToFile(path.c_str()))
        return true;
    DebugLog("\n%s cannot be written", SettingsFileName);
    return false;
}

void Settings::LoadGraphicsCfg()
{
    const std::string path = GraphicsCfgPath();
    std::string bytes;
    // A few bytes more than the record are read, to tell a longer file from an exact one.
    if (ReadUserFileOrSetAside(path.c_str(), 4096, &bytes) != UserFileRead::Read)
        return;
    const size_t got = bytes.size();
    if (got < kGraphicsCfgBytes)
    {
        DebugLog("\n%s is %d bytes long, ignored", kGraphicsCfgName, static_cast<int>(got));
        SetDamagedFileAside(path.c_str(), "is shorter than its record");
        return;
    }
    if (got > kGraphicsCfgBytes)
    {
        DebugLog("\n%s is longer than its %d bytes: the rest is ignored", kGraphicsCfgName,
                 static_cast<int>(kGraphicsCfgBytes));
        SetDamagedFileAside(path.c_str(), "is longer than its record");
    }
    const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data());
    graphics.width = GraphicsCfgRead32(at);
    graphics.height = GraphicsCfgRead32(at + 4);
    graphics.windowed = GraphicsCfgRead32(at + 8);
    if (graphics.windowed != 0 && graphics.windowed != 1)
        graphics.windowed = 0;
    if (graphics.width < 0)
        graphics.width = -1;
    if (graphics.height < 0)
        graphics.height = -1;
    // The damaged file went aside: the record read from it is written back, so the next start keeps it.
    if (got > kGraphicsCfgBytes)
        SaveGraphicsCfg();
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

StackCfg* Settings::GetSelectedStack() const
{
    if (m_selectedStack)
        return m_selectedStack;
    if (!KelvoInventory::Exists())
        return nullptr;
    return KelvoInventory::Get().GetSelectedStack();
}

void Settings::UpdateSelectedStack(const StackCfg* stack)
{
    if (!stack || !KelvoInventory::Exists())
        return;
    StackCfg* selected = KelvoInventory::Get().FindStack(options.selectedTankUniqueID);
    if (!selected || selected == stack)
        return;
    const int32_t id = selected->GetUniqueID();
    selected->CopyFrom(*stack);
    selected->uniqueID = id;
    selected->ApplyPaint(*stack->m_paint);
    options.selectedTankUniqueID = selected->GetUniqueID();
}

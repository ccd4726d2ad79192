#pragma once
// The player's saved state on this machine: the player options and a few flags, stored in the settings
// file ("zq_settings.bin" in the user folder; written as plain XML, the older enciphered form still read),
// and the window options of "graphics.cfg" (three little-endian int32: width, height, windowed flag).
// The match to be played next (gameSetup) lives here too but is not stored.
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/Unlocks.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/GameUpdate/OnlineRecords.h"

#include <string>

// The format version of the settings file; older files trigger the save-folder clean-up.
constexpr int SETTINGS_SAVE_VERSION = 12;
// Moved aside (not deleted) by the clean-up: offline it holds the only copy of the player's builds.
constexpr const char* INVENTORY_CACHE_NAME = "cache_inv4.bin";

class StackCfg;

class Settings : public XmlSerializable, public UserListener
{
public:
    Settings() { SetDefaults(); }
    // The global one (GetSettings) stores the session of this run and saves on login and logout.
    explicit Settings(SessionParams* session);
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    void OnLogin() override { Save(); }
    void OnLogout() override { Save(); }
    SessionParams& GetSession() { return *m_session; }

    void DescribeXmlFields() override;
    virtual void SetDefaults();
    // Plain XML when the file begins with "<?xml" or "<root", else the enciphered form. Only a missing file
    // is a first run and cleans the save folder (see CleanSaveFolder). A file that cannot be opened or
    // read, or reads as neither form, is kept aside as ".bad" (older copies numbered, the reason logged),
    // then the defaults are applied and saved; nothing else in the user folder is touched. A file that
    // reads but not whole (a key unknown or missing) is kept aside the same way and what was read is
    // saved. Options, read or default, are repaired (empty chat texts, ranges, the language index,
    // non-finite values); bindings are range-checked (out of range: the action's default) and unbound
    // actions get their defaults. A file older than the current version also cleans the save folder; a
    // beta file is replaced by the defaults. Afterwards "difficulty" is 1; a test client is muted and
    // takes the test user's name.
    virtual void Load();
    // Plain XML, written aside and renamed over the old file, mode 0600; false when it could not be written.
    virtual bool Save();
    // Removes "data", "cardupdates.zip" and "srv_cache" from the save folder and moves the inventory
    // cache aside as ".old" (an earlier ".old" kept as ".old.1" and so on, the last five). Nothing without
    // a save folder.
    static void CleanSaveFolder();
    // Reads "graphics.cfg": a flag other than 0 or 1 becomes 0, a negative size -1. A missing file changes
    // nothing; a short or unreadable one changes nothing and is kept aside (".bad", numbered); bytes past
    // the record are ignored with a log line and the file is kept aside too.
    virtual void LoadGraphicsCfg();
    // Writes "graphics.cfg" through the private-file writer; a log line when it cannot.
    virtual void SaveGraphicsCfg();

    // The build of the selected tank: a build held by SelectStack (a preview, a test) first, else the
    // inventory's stack with the options' "selectedTankUniqueID" (the first stack when none has it, and
    // its id is stored). None while no inventory exists: the game's start-up makes it.
    StackCfg* GetSelectedStack() const;
    // Not owned; the holder clears it (null) before the build goes away.
    void SelectStack(StackCfg* stack) { m_selectedStack = stack; }
    // Copies the build (cards, seeds, paint) into the selected inventory stack, keeping its unique id,
    // and stores that id as selected. Nothing without an inventory, a selected stack or a build.
    void UpdateSelectedStack(const StackCfg* stack);

    GraphicsOptions graphics;
    int saveVer = SETTINGS_SAVE_VERSION;
    Statistics statistics;
    Options options;
    Unlocks unlocks;
    bool saveHacked = false;
    bool gameEncrypted = true;
    bool menuTips = false;
    bool isBetaSave = false;
    bool hashFailed = false;
    int loginType = -1;
    bool scrolledAccOnce = false;
    GameSetupSettings gameSetup;

private:
    // Either form from the file's bytes; *whole as XmlSerializable::LoadFromMemory.
    bool ReadSettingsBytes(const std::string& bytes, bool* whole);
    void RepairOptions();

    StackCfg* m_selectedStack = nullptr;
    SessionParams m_ownSession;
    SessionParams* m_session = &m_ownSession;
    bool m_listening = false;
};

Settings& GetSettings();
// Points the graphics quality rules at the global settings' options ("rendererClassType", "usePCF4",
// "useDOF", "useFXAA", "useSSR"; saved after the first tier computation) and at test-client mode. The
// settings are read first, then any loader installed before (an override from the environment wins).
// Installed once; later calls change nothing.
void InstallPlayerQualityHooks();

#pragma once
// What the engine's start-up and frame step ask of the game layer. The engine never includes game
// headers: the game layer derives from GameLayer and registers its instance with SetGameLayer at
// start-up. Without a registered layer every operation is the base's (nothing happens).
#include <cstdint>

struct Vector3;
struct Vector4;

class GameObjectModel;
class IGameScreen;
struct GameMapEntry;

// The window options kept in "graphics.cfg" in the user folder.
struct GraphicsOptions
{
    int32_t width = -1;   // -1 = not chosen
    int32_t height = -1;  // -1 = not chosen
    int32_t windowed = 0; // 0 full screen, 1 windowed
};

class GameLayer
{
public:
    virtual ~GameLayer() = default;

    // Graphics options, read before the window exists. The base keeps them in memory only.
    virtual GraphicsOptions& GetGraphicsOptions() { return m_graphics; }
    virtual void LoadGraphicsCfg() {}
    virtual void SaveGraphicsCfg() {}

    // Test-client mode from the command line's six numbers.
    virtual void SetupTestClient(const int32_t /*numbers*/[6]) {}
    virtual const char* GetTestClientTitle() { return "Korvane"; }
    virtual bool IsTestClientBorderless() { return false; }

    virtual void LoadSettings() {}
    virtual void RegisterConfigPrototypes() {}
    virtual void BuildScriptActionPrototypes() {}
    // Prepares the splash screen and switches to it.
    virtual void ShowFirstScreen() {}
    // Called before the window is made, with the height its screen is expected to have: the pictures the
    // first frames draw may be decoded ahead meanwhile (ImagePrefetch.h).
    virtual void PrefetchFirstScreen(int32_t /*screenHeight*/) {}
    virtual void TickUnlocksAndAchievements() {}

    // The match screen, and whether the player paused it.
    virtual IGameScreen* GetGameScreen() { return nullptr; }
    virtual bool IsGameScreenPaused() { return m_gameScreenPaused; }
    // The game screen's paused flag, written by the match's pause and resume.
    virtual void SetGameScreenPaused(bool on) { m_gameScreenPaused = on; }

    // The active input device (0 keyboard and mouse, 1 pad), kept in the player's options. The input
    // layer switches it only while the menu screen runs, and the controls page follows the change.
    virtual bool IsMenuScreenRunning() { return false; }
    virtual int GetInputDevice() { return m_inputDevice; }
    virtual void SetInputDevice(int device) { m_inputDevice = device; }

    // The local player as the match's definitions take it: display name, level and language index.
    virtual const char16_t* GetPlayerDisplayName() { return u""; }
    virtual int GetPlayerLevel() { return 0; }
    virtual int GetPlayerLanguageIndex() { return 0; }

    // --- what a match asks of the game ---------------------------------------------------------------
    // The map list's entry at the index; false when the list has none there (the base has no list).
    virtual bool GetMapEntry(int /*index*/, GameMapEntry& /*out*/) { return false; }
    // The per-match statistics counters start again.
    virtual void ResetMatchStatistics() {}
    // Match-scoped game state starts again (crew names all unused); called with ResetMatchStatistics.
    virtual void ResetMatchState() {}
    virtual void ReportAchievementEvent(int /*eventId*/) {}
    // The auto-aimer's step, once per match step after the actors.
    virtual void UpdateAutoAimer() {}
    // The checkpoint of the mission being played (0 outside the campaign).
    virtual uint8_t GetCheckpoint() { return 0; }
    virtual void StopMatchMusic() {}
    // A map to start a match on instead of the menus (the first screen then loads it); null or "" for none.
    // Either way the start's match kind goes back to the plain match: a kind is set after the map.
    virtual void SetStartMap(const char* /*mapName*/) {}
    // The match kind of that start (0 the plain match; the custom kinds 3, 8 and 9); others are refused and
    // leave the plain match.
    virtual void SetStartMode(int /*kind*/) {}
    // A mission of the missions list to start instead of the menus (by its name), as the missions menu would.
    virtual void SetStartMission(const char* /*missionName*/) {}
    // Scripted runs: the test drive starts in the hangar once the menus are up.
    virtual void RequestTestDriveAtMenu() {}
    // Scripted runs: the menu frame of that type is shown (with history) once the menus are first up; -1 none.
    virtual void SetStartFrame(int /*frameType*/) {}

    // A new gib model (the game's debris-making GameObjectModel) for an animated building; none in the base,
    // where the building takes a plain GameObjectModel.
    virtual GameObjectModel* CreateGibsModel() { return nullptr; }
    // The explosion of a destroyed ground object (a building's) at position; size is the object's size
    // record, its fourth float the object's extent. Nothing in the base: the game owns the effect.
    virtual void SpawnBuildingExplosion(const Vector3& /*position*/, const Vector4& /*size*/) {}

private:
    GraphicsOptions m_graphics;
    int m_inputDevice = 0;
    bool m_gameScreenPaused = false;
};

GameLayer& GetGameLayer();
// The layer stays owned by the caller; null restores the base layer.
void SetGameLayer(GameLayer* layer);

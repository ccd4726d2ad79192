#pragma once
// The menu screen: runs the menu manager over the hangar. Its loading is stepped by the menu loading screen
// and builds the hangar (GameModeMenu on the map "hangar") through the mode's own loading steps; the hangar
// steps with the screen's fixed steps and is drawn before the menus.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/IGameScreen.h"

#include <cstdint>

class Scene;
class Texture2D;

class MenuScreen : public IGameScreen, public ServerDebugEvents
{
public:
    // The loading steps; numbers between do nothing. The last one shows the first frame.
    static constexpr int kStepCrashMarker = 0;  // the marker; once: the particle pool, the planes
    static constexpr int kStepConfigs = 2;      // once: vehicles, weapons, animations, components, cards, sets
    static constexpr int kStepBeginLoading = 4; // once: BeginLoading, repeated until it reports 1
    static constexpr int kStepSettings = 5;     // names; once: missions, unlocks, inventory; settings saved
    static constexpr int kStepBullets = 7;      // once: the bullets drawer
    static constexpr int kStepPreloadSprites = 8; // once: sprites 5 and 9 and the fonts
    static constexpr int kStepNetworkReset = 9;
    static constexpr int kStepGamesDetection = 10;        // the games-detection list loaded
    static constexpr int kStepGamesDetectionUnlocks = 11; // and its unlocks fired
    static constexpr int kStepDropUpdateFiles = 12;
    static constexpr int kStepHangar = 13;      // the hangar's mode (and scene) are made
    static constexpr int kStepHangarReset = 14;
    static constexpr int kStepHangarLoad = 15;  // one of the mode's loading steps per call until it is loaded
    static constexpr int kStepMainMenu = 16;
    static constexpr const char* kHangarMap = "hangar";
    // Progress is (step + the hangar's completed loading steps) / kProgressSteps.
    static constexpr int kProgressSteps = 27;
    // In the user folder from the start of a load to its end: found at the start, the last run died loading.
    static constexpr const char* kCrashMarker = "loading_crashed";
    static constexpr int kMenuTracks = 2;
    // The maps' and missions' sheets a match frees (GameScreen's loading) and the menus load again.
    static constexpr int kSheetsFreedByMatches[2] = {16, 17};
    static constexpr int kCommandLogLines = 10;
    static constexpr int kCommandLogChars = 256;

    static MenuScreen* GetInstance();

    float BeginLoading() override;
    float LoadStep() override;
    void OnEnter() override;
    // Effects of the menus' scene do not outlive it.
    void OnLeave() override;
    void Render() override;
    void RenderTransition(float alpha) override;
    void FrameUpdate() override;
    void FixedUpdate(bool remainderStep) override;

    void OnTouchDown(int pointerId, int x, int y) override;
    void OnTouchUp(int pointerId, int x, int y) override;
    void OnTouchMove(int pointerId, int x, int y) override;
    void OnBack() override;
    void OnInputCancel(int value) override;
    void OnInput6(int pointerId, float a, float b) override;
    void OnInput7(int pointerId, float a, float b) override;
    // Back in the foreground, the online room (whose connection may have gone meanwhile) is left.
    void OnAppActivated() override;

    int GetLoadStep() const { return loadStep; }
    // The pointer id of the press the menus are tracking; 0: none.
    int activePointer = 0;
    bool IsReady() override { return ready; }
    // The loading has completed (set by the last step).
    bool ready = false;
    // BeginLoading has run (once per run).
    bool initialised = false;
    // The menu path before a match: the frame types from the main menu (or the oldest frame) to the current
    // frame. Restoring rebuilds the history from all but the last and shows the last; with nothing saved
    // the main menu shows.
    void SaveMenuPath();
    // The last run did not finish loading the menus: this run does not trust the inventory cache.
    bool crashedLastTime = false;
    // The menu music, once a frame: the two "data/sounds/music/menu%d.mp3" in turn, each played once;
    // stopped while music is off or silent.
    void UpdateMenuMusic();
    int menuTrack = -1; // the last track played; -1 before the first
    // The names of recent game-server commands: a send past line 8 starts again at line 0; a finish
    // writes "finished" only while a line is free.
    void OnCommandSent(const char* command) override;
    void OnCommandFinished() override;
    char commandLog[kCommandLogLines][kCommandLogChars] = {};
    int commandLogCount = 0;
    // Whether the player has chosen how to play: the game-server client is offline or signed in, or the
    // session holds a key or an owner id. Without, the menus open on the login choice.
    static bool HasLoginChoice();
    void RestoreMenuPath();
    // The run's start frame (startFrame), shown with history over the first frame; once.
    void ShowStartFrame();
    Array<int32_t> savedFrames;
    // A frame type shown with history above the restored path at the next loading's end (-1 none): the
    // result frame sends an answered match on to the card packs this way.
    int32_t frameAfterLoad = -1;
    // The map of the last match, handed over by the game screen when it leaves.
    int mapIndex = 0;
    // The menus have loaded once in this run: later loads (after each match) skip the one-time work.
    bool loadedBefore = false;

    // The test drive in the hangar: refused while the hangar cannot drive its build; otherwise the screen
    // keeps the negated request and the hangar switches.
    void SetTankDisplay(bool on);
    // The main menu asks for the scene to be drawn behind it; the hangar takes presses while set (read by
    // nothing else yet).
    bool sceneRenderFlag = true;
    bool hangarInputFlag = true;
    bool tankDisplay = true;        // the hangar shows its tank (not the test drive)
    bool returnRequested = false;   // the test drive ended by a pause: the menus come back
    // A frame type shown once the menus are first up (scripted runs); -1 none. Used once.
    int startFrame = -1;
    bool testDriveOnEnter = false;  // the next entry starts the test drive (scripted runs)
    // The two overlay states of the match screens under which the hangar draws no HUD.
    static bool s_overlayStateA;
    static bool s_overlayStateB;

    // The hangar's mode and scene are made during the loading (only with a graphics device, or always when
    // forced for tests) and go with the device.
    void CreateHangar();
    void DestroyHangar();
    Scene* GetHangarScene() const { return m_scene; }
    bool hangarWithoutDevice = false;

private:
    // The hangar's camera takes the menus' pointer too: the hangar is the current mode, the keyboard is not up
    // and the current frame does not cover the scene.
    bool HangarTakesPointer();
    // At the start of every load: the marker found means the last run died loading; else it is made.
    void CheckCrashMarker();
    void StepCrashMarker();
    void StepConfigs();
    void StepSettings();
    void StepMainMenu();
    int loadStep = 0;
    Scene* m_scene = nullptr;
};

// The card previews' two image-based-lighting textures ("data/sprites/cards_IBL.raw", "deck_IBL.raw"),
// loaded on demand; the hangar frees them when it goes.
void LoadCardIblTextures();
Texture2D* GetCardIblTexture();
Texture2D* GetDeckIblTexture();
bool AreCardIblTexturesLoaded();
void ReleaseCardLightingTextures();

// The frame of that type is shown above the menus' path once the menus have loaded next.
void QueueMenuFrameAfterLoad(int frameType);

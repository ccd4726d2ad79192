#pragma once
// The screen of a running match. StartGame is the one entry through which every match starts: it shows the
// loading screen, makes the game mode of the requested kind current with the match setup and map entry,
// and lets the loading screen step the match through LoadStep. While the match runs the screen steps the
// scene (and so the mode) every fixed step, polls the mode's controls once per rendered frame and draws
// the scene and the HUD. Leaving the screen unloads and deletes the mode and the scene.
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/Menus/IGameScreen.h"

class Scene;

// Kinds of game mode a match may be started with (the setup's "gameType").
constexpr int GAME_KIND_KELVO = 0;
// The kinds a match may start as from the start-up settings: the plain match, free-for-all, free roam and
// last man standing.
bool IsStartableMatchKind(int kind);
// Puts the hangar's and the match's shutdown in front of the graphics device's (once per run, whichever
// screen comes first).
void InstallScreensShutdown();
// Whether a match of the kind has a game mode (the table of StartGame).
bool IsGameModeKind(int kind);

class GameScreen : public IGameScreen
{
public:
    static GameScreen* GetInstance();

    // Starts a match of the kind on the map list's entry at mapIndex (set it first). Without a setup, a
    // default one is used. A kind without a mode reports "gamemode not specified." (a map outside the list
    // its own line) and returns false with nothing changed: no switch, the running mode kept.
    bool StartGame(int kind, bool networked, const GameSetupSettings* setup);
    // The check StartGame makes first; why names the refusal.
    static bool CanStartGame(int kind, int index, const char** why);

    float BeginLoading() override
    {
        loadingBegun = true;
        return 1.0f;
    }
    float LoadStep() override;
    bool IsReady() override { return loaded; }
    void Render() override;
    void FrameUpdate() override;
    void FixedUpdate(bool remainderStep) override;
    // Saves the settings file, ends the match, hands mapIndex to the menus and drops the match's overlays.
    void OnLeave() override;
    void OnBack() override;
    void OnTouchDown(int pointerId, int x, int y) override;
    void OnTouchUp(int pointerId, int x, int y) override;
    void OnTouchMove(int pointerId, int x, int y) override;
    // The further inputs go to the mode (the seventh as its tap).
    void OnInputCancel(int value) override;
    void OnInput6(int pointerId, float a, float b) override;
    void OnInput7(int pointerId, float a, float b) override;

    // The match music, once per running frame: with music on and its volume above 0 a finished track is
    // followed by one of the five "data/sounds/music/game%d.mp3" (played once); otherwise a playing one stops.
    void UpdateGameMusic();
    static constexpr int kMusicTracks = 5;

    // Deletes the mode and the scene of a match still running (at shutdown, before the device goes).
    void EndMatch();
    Scene* GetScene() const { return m_scene; }

    bool paused = false;
    int mapIndex = 0;
    bool loaded = false;
    bool loadingBegun = false;
    // Time a network guest's last loading step has waited for the host to make it ready.
    float clientWaitSeconds = 0.0f;
    static constexpr float kClientWaitLimit = 15.0f;

private:
    int m_loadStep = 0;
    int m_musicTrack = -1; // the last track played; -1 before the first
    bool m_inTap = false;
    Scene* m_scene = nullptr; // owned
};

// Music on and audible with nothing playing: a next track is due. Music off or silent stops a playing one.
bool NextMusicTrackDue();
// The generator the music tracks are drawn from, apart from the match's.
class Random;
Random& MusicRandom();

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

class GameScreen : public IGameScreen
{
public:
    static GameScreen* GetInstance();

    // Starts a match of the kind on the map list's entry at mapIndex (set it first). Without a setup, a
    // default one is used. A kind without a mode reports "gamemode not specified." and leaves no mode.
    void StartGame(int kind, bool networked, const GameSetupSettings* setup);

    float BeginLoading() override { return 1.0f; }
    float LoadStep() override;
    bool IsReady() override { return loaded; }
    void Render() override;
    void FrameUpdate() override;
    void FixedUpdate(bool remainderStep) override;
    void OnLeave() override;
    void OnBack() override;
    void OnTouchDown(int pointerId, int x, int y) override;
    void OnTouchUp(int pointerId, int x, int y) override;
    void OnTouchMove(int pointerId, int x, int y) override;

    // Deletes the mode and the scene of a match still running (at shutdown, before the device goes).
    void EndMatch();
    Scene* GetScene() const { return m_scene; }

    bool paused = false;
    int mapIndex = 0;
    bool loaded = false;

private:
    int m_loadStep = 0;
    Scene* m_scene = nullptr; // owned
};

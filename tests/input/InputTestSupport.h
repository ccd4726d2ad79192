#pragma once
// A running game mode with a recording listener, a game screen that is current, and frame helpers that
// roll the input snapshots the way the main loop's tail does.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"

#include <cstdio>
#include <string>
#include <vector>

using ActionLog = std::vector<std::string>;

// "id:state" (negative zeros shown as 0), then ":v" value, ":e" extra or "(x,y)" as the class carries them.
inline std::string DescribeAction(const GameAction& a)
{
    char text[96];
    if (auto* f = dynamic_cast<const GameActionFloat*>(&a))
        snprintf(text, sizeof(text), "%d:%d:v%g:e%d", a.id, a.state, f->value + 0.0f, f->extra);
    else if (auto* v = dynamic_cast<const GameActionVector2*>(&a))
        snprintf(text, sizeof(text), "%d:%d(%g,%g)", a.id, a.state, v->value.x + 0.0f, v->value.y + 0.0f);
    else
        snprintf(text, sizeof(text), "%d:%d", a.id, a.state);
    return text;
}

struct RecordingDebugger : GameModeDebugger
{
    bool OnControl(GameAction& action) override
    {
        log.push_back(DescribeAction(action));
        return false;
    }
    std::vector<std::string> log;
};

struct TouchForwardingScreen : IGameScreen
{
    void OnTouchDown(int id, int x, int y) override
    {
        if (GameMode* m = GetCurrentGameMode())
            m->OnTouchDown(id, x, y);
    }
    void OnTouchMove(int id, int x, int y) override
    {
        if (GameMode* m = GetCurrentGameMode())
            m->OnTouchMove(id, x, y);
    }
    void OnTouchUp(int id, int x, int y) override
    {
        if (GameMode* m = GetCurrentGameMode())
            m->OnTouchUp(id, x, y);
    }
    void OnBack() override { ++backs; }
    void OnInput7(int id, float a, float b) override { taps.push_back({static_cast<float>(id), a, b}); }
    void FrameUpdate() override
    {
        if (GameMode* m = GetCurrentGameMode())
            m->Update();
    }
    int backs = 0;
    std::vector<std::vector<float>> taps;
};

// The game layer of the tests: the registered one, with a game screen and a menu-screen switch.
struct InputTestLayer : GameLayer
{
    IGameScreen* GetGameScreen() override { return gameScreen; }
    bool IsMenuScreenRunning() override { return menuRunning; }
    int GetInputDevice() override { return GetSettings().options.desktopInputType; }
    void SetInputDevice(int device) override { GetSettings().options.desktopInputType = device; }
    IGameScreen* gameScreen = nullptr;
    bool menuRunning = false;
};

class InputWorld
{
public:
    InputWorld()
    {
        m_previousLayer = &GetGameLayer();
        SetGameLayer(&layer);
        ResetInputLayer();
        ResetScreenRegistry();
        QuitGameOverlay::ResetInstance();
        GetSettings().options.SetDefaults();
        mode = new GameModeKelvo();
        debugger = new RecordingDebugger();
        mode->SetDebugger(debugger);
        SetCurrentGameMode(mode);
        mode->CreateControls();
        layer.gameScreen = &screen;
        SwitchScreen(&screen);
    }
    ~InputWorld()
    {
        SetCurrentGameMode(nullptr);
        ResetScreenRegistry();
        QuitGameOverlay::ResetInstance();
        ResetInputLayer();
        GetSettings().options.SetDefaults();
        SetGameLayer(m_previousLayer == &layer ? nullptr : m_previousLayer);
    }

    // The main loop's tail: device switch and rolls, the key copy (pads are written into padRaw directly).
    void EndFrame()
    {
        SwitchInputDevice();
        CopyKeyStates();
    }
    // One frame of the game: the step (controls), then the tail. Returns the actions of the step.
    std::vector<std::string> Step()
    {
        debugger->log.clear();
        mode->UpdateControls();
        EndFrame();
        ActionLog out;
        for (const std::string& entry : debugger->log)
            if (keepMouseLook || entry.rfind("19:", 0) != 0)
                out.push_back(entry);
        return out;
    }
    void Press(int key) { GetKeyboard().rawKeys[key] = 1; }
    void Release(int key) { GetKeyboard().rawKeys[key] = 0; }

    InputTestLayer layer;
    TouchForwardingScreen screen;
    // The mouse look (19) is posted every step during gameplay; most tests leave it out of Step's log.
    bool keepMouseLook = false;
    GameModeKelvo* mode = nullptr;
    RecordingDebugger* debugger = nullptr;

private:
    GameLayer* m_previousLayer = nullptr;
};


#pragma once
// The game layer's mode base: every match mode and the hangar derive from it. It makes the game's input
// dispatcher, restricts the actions while its HUD is in a restricted state and handles the mode actions
// (HUD panels, the pause request).
#include "SDK/GameMode/GameMode.h"

// Further element-mask bits with lists of their own.
constexpr uint32_t HUD_ELEMENT_LIST_B = 0x8000;
constexpr uint32_t HUD_ELEMENT_LIST_C = 0x200;

class GameModeKelvo : public GameMode
{
public:
    ControlsDispatcher* CreateInputDispatcher() override;
    // 41 released: toggles the HUD's chat keyboard (handled); 42: the pause request from press to
    // release; 64: the score panel from press to release; then the engine's mode actions.
    bool OnControl(GameAction& action) override;
    // With a HUD, the first of its element-mask bits 0x20, 0x8000, 0x200 that is set chooses the list of
    // allowed actions; otherwise all pass.
    bool IsControlAllowed(int action) override;
    // A HUD in its restricted state.
    bool IsRestricted() override;
    // Every match of the game watches who sees whom.
    void CreateSighting() override;

    // Load hook: the navigation read whole from "data/maps/edt/<file>" (the map's navigation field). An
    // empty name makes none; a file that does not open leaves an empty (unloaded) navigation.
    void CreateNavigation(const char* navigationFile);
    // Load hook: a respawn map over the navigation, loaded from the map's ".rsm"; kinds -2 and 15 keep none.
    void CreateRespawnMap(const char* mapName, int kind);

    bool pauseRequested = false;
};

#pragma once
// The tank HUD's control widgets that a mode may show, hide or pulse one by one (the tutorial reveals them
// step by step): the fire buttons "fire1" (main gun), "fire2" (the secondary weapon, in the mortar view) and
// "fire1m" (the left-hand copy), the zoom, mortar and mine-layer buttons and the ammunition selector.
//
// Ownership: made with the HUD, so that a mode's flags (shown, pulse) live as long as the HUD; TankHUD::Build
// hangs them into its groups (the tree then owns them) and takes them out again before a rebuild deletes the
// old tree. Widgets without a parent are the HUD's to delete.
#include "Game/GameHUD/HudAmmoSelector.h"
#include "Game/GameHUD/HudFireButton.h"
#include "Game/GameHUD/HudMortarButton.h"
#include "SDK/GameHUD/HudButton.h"

class GameHUD;

struct TankHudControls
{
    static constexpr int FIRE_BUTTONS = 2;
    static constexpr int FIRE_ACTION = 7;
    static constexpr int MORTAR_ACTION = 84;
    static constexpr int ZOOM_ACTION = 31;

    // Made for the HUD (its actions go to it).
    explicit TankHudControls(GameHUD* hud);
    ~TankHudControls();
    TankHudControls(const TankHudControls&) = delete;
    TankHudControls& operator=(const TankHudControls&) = delete;

    // Hides every widget here.
    void HideAll();
    // Every fire button shown (pulsing) or stopped pulsing.
    void ShowFireButtons(bool pulse);
    void StopFirePulse();
    // Takes every widget out of the tree it hangs in (not deleted), before that tree goes.
    void DetachAll();

    // fireButtons[0] is "fire1" (the main gun, right-middle group), fireButtons[1] "fire1m" (left-middle).
    HudFireButton* fireButtons[FIRE_BUTTONS] = {};
    HudFireButton* secondaryFireButton = nullptr; // "fire2", shown in the mortar view
    HudButton* zoomButton = nullptr;              // "zoom", action 31
    HudMortarButton* mortarButton = nullptr;      // "mortar_activate", action 84 value 0
    HudFireButton* mineButton = nullptr;          // "mine_layer", action 84 value 1
    HudAmmoSelector* ammoSelector = nullptr;      // "ammo_selection"

private:
    template <typename F> void ForEach(F f);
};

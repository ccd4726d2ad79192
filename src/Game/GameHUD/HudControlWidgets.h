#pragma once
// The tank HUD's control widgets that a mode may show, hide or pulse one by one (the tutorial reveals them
// step by step): the two fire buttons, the zoom, mortar and mine-layer buttons and the ammunition selector.
// They are the least the modes need so far: visibility, pulse and the selector's entries, current entry,
// active flag, state and its selection action; the touch layout of the full HUD is still to grow.
#include "SDK/GameHUD/HudButton.h"

class GameHUD;

// Game action that picks the ammunition of the entry whose id it carries.
constexpr int HUD_ACTION_SELECT_AMMO = 58;

class HudAmmoSelector : public HudObject
{
public:
    static constexpr int MAX_ENTRIES = 4;

    HudAmmoSelector(CSprite* sheet, CFont* textFont);
    // The entry with that id becomes current; false (nothing changes) when there is none.
    bool SetCurrentById(int id);
    // Posts game action 58 (released) with the id of the entry at the index; nothing outside the entries or
    // without an owning HUD.
    void PostSelection(int index);

    int entryIds[MAX_ENTRIES] = {0, 1, 2, 3};
    int entryCount = 3;
    int current = 0;   // index of the current entry
    bool active = true; // answers touches
    int state = 0;     // the selector's display state (the tutorial uses 1 and 3)
};

struct TankHudControls
{
    static constexpr int FIRE_BUTTONS = 2;

    // Made for the HUD (its actions go to it); the widgets stay outside the drawn tree.
    explicit TankHudControls(GameHUD* hud);
    ~TankHudControls();
    TankHudControls(const TankHudControls&) = delete;
    TankHudControls& operator=(const TankHudControls&) = delete;

    // Hides every widget here.
    void HideAll();
    // Every fire button shown (pulsing) or stopped pulsing.
    void ShowFireButtons(bool pulse);
    void StopFirePulse();

    HudButton* fireButtons[FIRE_BUTTONS] = {}; // owned; action 7, main and secondary
    HudButton* zoomButton = nullptr;           // owned
    HudButton* mortarButton = nullptr;         // owned; action 84
    HudButton* mineButton = nullptr;           // owned
    HudAmmoSelector* ammoSelector = nullptr;   // owned
};

#pragma once
// HudMortarButton: the tank HUD's "mortar_activate" button, shown only while the HUD owner's secondary weapon
// (slot 1) is a MortarGun. Outside mortar aiming it shows the mortar icon, greyed until the mortar may be used,
// with the mortar's reload seconds under it; while the mortar is aimed it shows the main gun's ammunition icon,
// smaller, as the way back. Pressing posts the button's action (the tank HUD gives it the mortar toggle).
// Main thread only.
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Vector2.h"

class MortarGun;

class HudMortarButton : public HudButton
{
public:
    static constexpr int BACKGROUND_FRAME = 194; // the button, with the element "icon"
    static constexpr int MORTAR_ICON_FRAME = 179;
    static constexpr int AMMO_ICON_BASE = 105;   // plus the ammunition's icon index
    static constexpr float AIMING_ICON_SCALE = 0.65f;

    HudMortarButton(CSprite* sprite, CFont* font);

    void Update() override;
    void Draw() override;

    // The owner's slot-1 weapon when it is a mortar, else null.
    MortarGun* FindMortar() const;
    // The reload seconds shown under the button: (1 - progress) x "reloadTime" of the mortar outside mortar
    // aiming while it reloads; -1 when nothing is shown.
    float ReloadSecondsShown() const;

    bool mortarMode = false;
    float iconScale = 1.0f;
    Vector2 iconOffset;
};

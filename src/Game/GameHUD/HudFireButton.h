#pragma once
// HudFireButton: the touch button that fires one of the player's weapons and shows that weapon's state: its
// ammunition icon (dimmed when empty or unusable, three copies for multi-shot weapons), the rounds in the
// clip, the reload time with a reload sweep and the magazine sweep. The tank HUD places "fire1", "fire2",
// "fire1m" and "mine_layer"; each shows the weapon that the HUD owner holds in the slot given by the button's
// action value (actionExtra), looked up every update, never kept past it. Pressing posts the action like any
// HudButton.
//
// Layout: placed from a layout frame (SetFrameByName), the placed frame becomes the button's layoutFrame and
// its elements name the rest: "bg_on" (the ready background, the current frame), "bg_off" (the background
// while not ready), "ammo", "reload", "icon" (text and icon places) and "fill" (where the sweeps are drawn).
// Main thread only.
#include "SDK/GameHUD/HudButton.h"
#include "SDK/math/Vector2.h"

class Weapon;

class HudFireButton : public HudButton
{
public:
    static constexpr int SWEEP_MODULE = 122;        // the HUD sheet's square sweep picture
    static constexpr float SWEEP_START = 0.428f;    // turns; the sweeps' empty end
    static constexpr float SWEEP_END = 0.845f;      // turns; the sweeps' full end
    static constexpr float SWEEP_SPAN = SWEEP_END - SWEEP_START;
    static constexpr float SWEEP_MIRROR = 1.0f - SWEEP_START; // 0.572: the unmirrored sweeps end here
    static constexpr float RELOAD_SHOWN_ABOVE = 0.0001f; // seconds left below which no reload shows
    static constexpr float TRIPLE_ICON_SCALE = 0.6f;
    static constexpr float TRIPLE_ICON_STEP = 10.0f; // layout pixels, times the UI scale

    HudFireButton(CSprite* sprite, CFont* font);

    void Draw() override;
    void Update() override;
    // The base placement; the placed frame becomes the layout frame, "bg_on" the current frame and "bg_off"
    // the not-ready frame (-1 when either is missing).
    void SetFrameByName(int parentFrame, const char* name) override;
    // The frame, then the text and icon offsets from the layout frame's elements (or from the rectangle).
    void SetCurrentFrame(int frame) override;
    virtual void SetFont(int fontIndex);
    virtual void SetIconSprite(int spriteIndex);

    void SetMirrored();
    void EnableReload() { showReload = true; }
    void SetShowMagazine(bool flag) { showMagazine = flag; }
    void SetIconFrame(int frame);
    void SetAmmoCount(float value) { ammoCount = value; }
    // The icon is drawn dimmed while the weapon is empty or the button cannot be used.
    bool IsIconDimmed() const { return ammoCount <= 0.0f || !enabled; }

    // The reload sweep's turns [from, to] for a reload with timeLeft of reloadTime seconds left; false (no
    // sweep) for a reload time that is not above 0 or not finite. The ends stay within [0.428, 0.845] (mirrored)
    // or [0.155, 0.572].
    static bool ReloadSweep(float timeLeft, float reloadTime, bool mirrored, float* from, float* to);
    // The magazine sweep's turns for rounds of a magazine of magSize; false without a magazine (0).
    static bool MagazineSweep(float rounds, int magSize, bool mirrored, float* from, float* to);
    // The reload seconds left to show for the weapon: above 0.0001 only for a projectile gun with a reload
    // time above 0; else 0.
    static float ReloadLeft(Weapon* weapon);

    Vector2 ammoOffset;
    Vector2 reloadOffset;
    Vector2 iconOffset;
    float ammoCount = -1.0f; // below 0 shows nothing
    int iconFrame = 0;       // 0 or less shows no icon
    int iconBaseFrame = -1;
    int notReadyFrame = 0;   // -1 when none
    CSprite* iconSprite = nullptr; // not owned; sprite 5 after construction
    Weapon* weapon = nullptr;      // the weapon found in the last update; never kept past it
    bool mirrored = false;
    bool showReload = true;
    bool showMagazine = true;
    bool tripleIcon = true;
    int classFilter = 0; // a type id; 0 shows every weapon
    int buttonLayoutFrame = -1; // the layout frame the button was placed from
    int iconW = 0, iconH = 0;     // the icon frame's measured size

private:
    // The element's offset in the layout frame, or the fallback.
    Vector2 ElementOffset(const char* element, Vector2 fallback) const;
    void DrawIcon();
};

#pragma once
// CustomMenuButton: a resizable bar button with an icon frame beside its body (left or right), extra room
// around the body, and a shine: a bright band of "data/FX/bt_shine.png" that sweeps across the button once,
// after an optional delay (IShiny). The frames' shine lists start these sweeps now and then.
#include "Menus/CustomControls/IShiny.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

class CustomMenuButton : public TiledResizableButton, public IShiny
{
public:
    static constexpr float kShineLead = 150.0f; // pixels at scale 1 the band starts left of the button

    CustomMenuButton();

    void UpdateSize() override;
    void Update() override;
    void Draw() override;
    // The bar's look (as ResizableButton::SetStyle) with the icon frame beside it (-1 none) and its side.
    virtual void SetLook(int spriteId, int left, int middle, int right, int fontIndex, int icon, bool iconRight);
    // Room added around the body; the size is measured again.
    void SetExtraSize(int extraW, int extraH);

    void StartShine(float delay, float duration) override;
    bool IsShining() override { return shineRunning; }

    int32_t sideIconFrame = -1; // the icon beside the body (BarButton::iconFrame replaces the caption)
    bool iconOnRight = false;
    int32_t iconWidth = 0;
    int32_t extraWidth = 0, extraHeight = 0;
    int32_t innerWidth = 0, innerHeight = 0;
    bool shineRunning = false;
    float shineTime = 0.0f;     // seconds since StartShine
    float shineDelay = 0.0f;    // seconds
    float shineDuration = 0.0f; // seconds
    float shineProgress = 0.0f; // 0..1
    float shineStart = 0.0f;    // pixels the band travels
};

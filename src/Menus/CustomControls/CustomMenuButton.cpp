#include "Menus/CustomControls/CustomMenuButton.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace custom_button_detail
{
constexpr const char* kShineTexture = "data/FX/bt_shine.png";
constexpr float kShineSwing = 0.2f; // texture-coordinate swing over the sweep
constexpr float kShineTilt = 0.1f;
constexpr float kPi = 3.14159265f;
} // namespace custom_button_detail

CustomMenuButton::CustomMenuButton() { textAlign = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER; }

void CustomMenuButton::SetLook(int spriteId, int left, int middle, int right, int fontIndex, int icon, bool iconRight)
{
    sideIconFrame = icon;
    iconOnRight = iconRight;
    SetStyle(spriteId, left, middle, right, fontIndex);
    UpdateSize();
}

void CustomMenuButton::SetExtraSize(int extraW, int extraH)
{
    extraWidth = extraW;
    extraHeight = extraH;
    UpdateSize();
}

void CustomMenuButton::UpdateSize()
{
    ResizableButton::UpdateSize();
    iconWidth = 0;
    if (sprite && sideIconFrame >= 0)
    {
        int h = 0;
        sprite->GetFrameSize(sideIconFrame, &iconWidth, &h);
    }
    innerWidth = width;
    innerHeight = height;
    width += extraWidth;
    height += extraHeight;
}

void CustomMenuButton::StartShine(float delay, float duration)
{
    shineTime = 0.0f;
    shineRunning = true;
    shineDelay = delay;
    shineDuration = duration;
    shineProgress = 0.0f;
    shineStart = float(width) + kShineLead * SpriteScale;
}

void CustomMenuButton::Update()
{
    if (shineRunning)
    {
        // A sweep of no length ends on its first step: it must not count as shining for ever.
        if (shineTime < shineDelay + shineDuration)
            shineTime += FrameTime;
        if (shineTime >= shineDelay + shineDuration)
        {
            shineTime = shineDelay + shineDuration;
            shineRunning = false;
        }
    }
    // A zero duration ends at once: the sweep is complete rather than divided by zero.
    shineProgress = shineDuration > 0.0f ? std::clamp((shineTime - shineDelay) / shineDuration, 0.0f, 1.0f)
                                         : (shineTime >= shineDelay ? 1.0f : 0.0f);
    TiledResizableButton::Update();
}

void CustomMenuButton::Draw()
{
    using namespace custom_button_detail;
    // The body at its own size, beside the icon and below the extra height.
    const int savedX = x, savedY = y, savedW = width, savedH = height;
    x += iconOnRight ? 0 : extraWidth;
    y += extraHeight;
    width = innerWidth;
    height = innerHeight;
    ResizableButton::Draw();
    x = savedX, y = savedY, width = savedW, height = savedH;
    if (sprite && sideIconFrame >= 0)
    {
        const int o = pressed && pressedFrameOffset >= 0 ? pressedFrameOffset : 0;
        const float ix = float(x) + (iconOnRight ? float(width - iconWidth) : 0.0f);
        sprite->DrawFrame(ix, float(y), sideIconFrame + o, 0.0f, 0, true, true, true);
    }
    // The sweep: the band drawn over the button, clipped to it. (The 2D layer's mask keeps only what lies
    // inside the band's rectangle: masking the body with it would hide the button for the whole sweep.)
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || !shineRunning || shineTime <= shineDelay)
        return;
    Texture2D* band = LoadTexture(kShineTexture, FilterState::Linear, WrapState::Repeat, false);
    if (!band || band->height <= 0)
        return;
    CLib2D::TQuad quad{};
    quad.x = float(int(shineStart * shineProgress)) + float(x) - kShineLead * SpriteScale;
    quad.y = float(y);
    quad.w = float(band->width) * float(height) / float(band->height);
    quad.h = float(height);
    // The band shimmers as it goes: its texture slides a little with the sweep.
    quad.tu0 = kShineSwing * std::sin(kPi * shineProgress);
    quad.tv0 = kShineTilt;
    quad.tu1 = quad.tu0 + 1.0f;
    quad.tv1 = quad.tv0 + 1.0f;
    quad.color[0] = quad.color[1] = quad.color[2] = quad.color[3] = 255;
    lib->PushClip();
    lib->IntersectClip(float(x), float(y), float(width), float(height));
    lib->DrawTexturedQuad(band, quad, false);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->PopClip();
}

/*
 * Turns touches into actions on the owning HUD and draws the button. OnTouchDown claims a touch id
 * and OnTouchUp frees it, each posting its action; Draw reads the same id to show the pressed
 * look. The blink advances inside Draw, so it moves only while the button is drawn.
 */
#include "SDK/GameHUD/HudButton.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

namespace
{
const uint8_t kButtonWhite[4] = {255, 255, 255, 255};
const uint8_t kButtonRed[4] = {255, 0, 0, 255};
} // namespace

void HudPostButtonAction(HudObject& widget, int state)
{
    if (widget.actionId == 0 || !widget.owningHud)
        return;
    const auto id = static_cast<GameActionId>(widget.actionId);
    if (widget.actionExtra <= HUD_ACTION_NO_EXTRA)
        widget.owningHud->AddAction(new GameAction(id, state));
    else
        widget.owningHud->AddAction(new GameActionFloat(id, state, 0.0f, static_cast<uint16_t>(widget.actionExtra)));
}

HudButton::HudButton(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    enabled = true;
}

bool HudButton::OnTouchDown(int id, int x, int y)
{
    // A second finger is refused while the first is held, so one press is not posted twice.
    if (!enabled || !shown || !visible || touchId != -1)
        return false;
    if (!HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    HudPostButtonAction(*this, HUD_ACTION_PRESS);
    return true;
}

bool HudButton::OnTouchUp(int id, int x, int y)
{
    // There is no test of enabled or shown: a button hidden during the press still posts its
    // release. The -1 test keeps an idle button from matching an id of -1.
    if (touchId == -1 || id != touchId)
        return false;
    touchId = -1;
    // With the reports off the position is not tested, and a release anywhere counts as a normal
    // one.
    const bool outside = releaseOutsideReports && !HitTest(static_cast<float>(x), static_cast<float>(y));
    HudPostButtonAction(*this, outside ? HUD_ACTION_RELEASE_OUTSIDE : HUD_ACTION_RELEASE);
    return true;
}

bool HudButton::OnTouchMove(int, int, int)
{
    return false;
}

void HudButton::StartBlinking()
{
    blinkPhase = 0.0f;
    blinkDirection = 1;
    blinking = true;
}

void HudButton::SetText(const char16_t* value)
{
    WStrCopyN(text, value, TEXT_UNITS);
    LayoutText();
}

void HudButton::LayoutText()
{
    if (text[0] == 0 || !font)
        return;
    int w = 0, h = 0;
    font->MeasureString(text, &w, &h, false);
    // A text measured as 100 x 20 gives 150 x 30; as Draw centres it, 25 units stay free on each
    // side and 5 above and below.
    SetRect(0, 0, static_cast<int>(w * 1.5f), static_cast<int>(h * 1.5f));
    UpdateLayout();
}

void HudButton::DrawButtonBackground()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    // The origin moves out by one margin and the size grows by two, so the border is equal on both
    // sides.
    lib->FillRect(absX + rectX - marginX, absY + rectY - marginY, rectW + 2.0f * marginX, rectH + 2.0f * marginY, 150,
                  0, 0, 50, true);
    lib->Flush(CLib2D::DRAW_COLOR);
}

void HudButton::Draw()
{
    if (!shown || !visible)
        return;
    if (text[0] != 0)
    {
        DrawButtonBackground();
        if (font)
        {
            const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
            font->SetColor(rgba);
            font->DrawString(text, absX + rectX + rectW / 2, absY + rectY + rectH / 2, TEXT_CENTER_X | TEXT_CENTER_Y);
            font->SetColor(kButtonWhite);
        }
    }
    else if (sprite && currentFrame > 0)
    {
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        sprite->SetColor(rgba);
        float moveX = 0.0f, moveY = 0.0f;
        if (touchId != -1)
        {
            // The offsets move the frame back by half its growth: at scale 1.2 and width 100 it
            // grows by 20 and shifts by -10.
            sprite->scaleX = sprite->scaleY = pressedScale;
            moveX = -(pressedScale - 1.0f) * rectW / 2.0f;
            moveY = -(pressedScale - 1.0f) * rectH / 2.0f;
        }
        // Red replaces the widget's own colour set above. A button with a text does not reach this
        // step, so it does not blink.
        if (StepBlink())
            sprite->SetColor(kButtonRed);
        sprite->DrawFrame(absX + moveX, absY + moveY, currentFrame, 0.0f, 0, true, true, true);
        sprite->SetColor(kButtonWhite);
        // The scale belongs to the sheet, so leaving it changed would enlarge the next frame drawn
        // from it.
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    if (debugPanel)
        DrawPanel();
}

bool HudButton::StepBlink()
{
    if (!blinking)
        return false;
    // The phase rises for about 0.3 s (red) and falls for about 0.3 s (normal colour). It may pass
    // a limit by one frame's step, since only the direction is changed there.
    blinkPhase += static_cast<float>(blinkDirection) * FrameTime;
    if (blinkPhase > BLINK_TOP)
        blinkDirection = -1;
    else if (blinkPhase < 0.0f)
        blinkDirection = 1;
    return blinkDirection == 1;
}

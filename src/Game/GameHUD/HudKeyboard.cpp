/*
 * Runs an on-screen keyboard as a chat widget with a recipient toggle and a row of quick messages.
 * Init has to run before the widget is shown, since it places the touch rectangles; Show and Hide
 * then open and close the keyboard. One finger is tracked at a time, and its release decides
 * between toggle, quick message and key. Typed lines and quick messages meet in OnTextEntered,
 * which applies the cooldown and hands the text to the game mode.
 */
#include "Game/GameHUD/HudKeyboard.h"

#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

namespace hud_keyboard_detail
{
constexpr float kVerticalOffset = -140.0f; // layout pixels, times the vertical HUD scale
constexpr float kQuickGap = 20.0f;         // layout pixels, times the UI scale
constexpr float kToggleX = 70.0f, kToggleY = 50.0f, kTogglePad = 10.0f; // layout pixels, times the HUD scales
} // namespace hud_keyboard_detail

HudKeyboard::HudKeyboard(CSprite* sheet, CFont* textFont) : HudObject(sheet, textFont)
{
    verticalOffset = static_cast<int>(hud_keyboard_detail::kVerticalOffset * UIScaleY);
    visible = false;
    shown = false;
    keyboard.listener = this;
    keyboard.visible = 0;
    // The Enter key sends the typed line and keeps the keyboard up for the next one, as the keyboard's own
    // Enter key does.
    keyboard.hardwareEnter = true;
}

// Unhooked so that the keyboard cannot call a listener that is gone.
HudKeyboard::~HudKeyboard() { keyboard.listener = nullptr; }

void HudKeyboard::ClearTypedText()
{
    if (!keyboard.IsOpen())
        return;
    keyboard.FilterText(keyboard.text, u"");
    keyboard.SetCaret(0);
}

void HudKeyboard::Init()
{
    using namespace hud_keyboard_detail;
    if (keyboard.title)
        keyboard.title->SetText(u"");
    ClearTypedText();
    keyboard.listener = this;
    // Read before Open changes it; the end of Init needs it to decide whether to close the
    // keyboard again.
    const bool wasOpen = keyboard.visible != 0;
    keyboard.Open(verticalOffset);
    int w0 = 0, h0 = 0;
    if (CSprite* icons = GetSprite(QUICK_SPRITE, false, false); icons && icons->GetFrameCount() > 0)
        icons->GetFrameSize(0, &w0, &h0);
    const float s = SpriteScale;
    // Seven steps and one icon make room for eight icons; the other four widths are a margin of
    // two on each side. With s = 1 and w0 = 50 the row is 740 wide, so on a 1280 screen it starts
    // at 270.
    const float rowWidth = (kQuickGap * s + static_cast<float>(w0)) * 7.0f + 5.0f * static_cast<float>(w0);
    // With targetY 500 and h0 60 the row starts at 410 and its icons end at 470, half an icon
    // height short of targetY.
    const float top = static_cast<float>(keyboard.targetY) - static_cast<float>(h0) * 3.0f / 2.0f;
    SetPosition(static_cast<float>(static_cast<int>((static_cast<float>(ScreenWidth) - rowWidth) / 2.0f)), top);
    SetRect(0, 0, keyboard.width, keyboard.height);
    // The rectangles below are built from absX and absY, so position and layout come first.
    UpdateLayout();
    toAll = true;
    int fw = 0, fh = 0;
    if (sprite && TOGGLE_ALL_FRAME < sprite->GetFrameCount())
        sprite->GetFrameSize(TOGGLE_ALL_FRAME, &fw, &fh);
    toggleRect = Rect{static_cast<int>(kToggleX * UIScaleX + absX), static_cast<int>(kToggleY * UIScaleY + absY),
                      static_cast<int>(kTogglePad * UIScaleX + static_cast<float>(fw)),
                      static_cast<int>(kTogglePad * UIScaleX + static_cast<float>(fh))};
    toggleFrame = TOGGLE_ALL_FRAME;
    // OnTextEntered wants a value below 0, so an Update with the widget visible must pass before a
    // line goes out.
    cooldown = 0.0f;
    cooldownTime = COOLDOWN_TIME;
    for (int i = 0; i < QUICK_COUNT; ++i)
        quickRects[i] = Rect{static_cast<int>((kQuickGap * s + static_cast<float>(w0)) * static_cast<float>(i) + absX +
                                              2.0f * static_cast<float>(w0)),
                             static_cast<int>(absY), w0, h0};
    // Laying out needed the open keyboard's place; a widget that is not shown keeps its keyboard closed.
    if (!wasOpen && !visible)
        keyboard.Dismiss();
}

void HudKeyboard::Update()
{
    if (!visible)
        return;
    // The test includes 0 so that the value can fall below it, then stops: 0.01 less a step of
    // 0.016 gives -0.006, and sending is allowed. While the widget is hidden the cooldown stands
    // still.
    if (cooldown >= 0.0f)
        cooldown -= FrameTime;
    keyboard.Update();
    // The keyboard closes itself after Enter (its listener hears only the text): the widget goes with it, so
    // that the match's input is not left blocked behind a closed keyboard.
    if (!keyboard.IsOpen())
        Hide();
}

void HudKeyboard::SetToAll(bool flag)
{
    toAll = flag;
    toggleFrame = flag ? TOGGLE_ALL_FRAME : TOGGLE_TEAM_FRAME;
}

bool HudKeyboard::OnTouchDown(int id, int x, int y)
{
    if (!enabled || !visible || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    keyboard.OnPointerDown(x, y);
    return true;
}

bool HudKeyboard::OnTouchMove(int id, int x, int y)
{
    // A finger that slides off the widget keeps its touchId, so it can slide back on.
    if (touchId == -1 || id != touchId || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    keyboard.OnPointerMove(x, y);
    return true;
}

bool HudKeyboard::OnTouchUp(int id, int x, int y)
{
    if (!enabled || !visible || touchId == -1 || id != touchId)
        return false;
    // Freed before the hit test, so a release outside the widget triggers nothing but still lets
    // the next touch in.
    touchId = -1;
    if (!HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (toggleRect.Contains(x, y))
    {
        SetToAll(!toAll);
        return true;
    }
    for (int i = 0; i < QUICK_COUNT; ++i)
        if (quickRects[i].Contains(x, y))
        {
            // Takes the path of a typed line, so the cooldown holds for quick messages too.
            OnTextEntered(GetSettings().options.customMessages[i]);
            return true;
        }
    keyboard.OnPointerUp(x, y);
    return true;
}

void HudKeyboard::OnTextEntered(const char16_t* text)
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    GameObject* playerObject = player ? player->GetObject() : nullptr;
    // Without a player object there is no team to ask, so the line goes to everyone whatever the
    // toggle says.
    const int team = toAll || !playerObject ? TEAM_EVERYONE : static_cast<int>(playerObject->GetTeamId());
    if (cooldown < 0.0f && text && text[0] && mode)
    {
        mode->ShowChatMessage(text, playerObject, team);
        cooldown = cooldownTime;
    }
    // Runs for a refused line as well: text entered during the cooldown is dropped, not queued.
    ClearTypedText();
}

void HudKeyboard::ReleasePlayerControls()
{
    GameMode* mode = GetCurrentGameMode();
    GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
    if (GameObject* object = player ? player->GetObject() : nullptr)
        object->ReleaseControls();
}

void HudKeyboard::Show()
{
    visible = true;
    shown = true;
    keyboard.listener = this;
    // Uses the offset that Init laid the rectangles out for; Show places nothing itself.
    keyboard.Open(verticalOffset);
    ReleasePlayerControls();
}

void HudKeyboard::Hide()
{
    visible = false;
    shown = false;
    // Update calls Hide after the keyboard has closed itself, and then there is nothing to
    // dismiss.
    if (keyboard.IsOpen())
        keyboard.Dismiss();
    ReleasePlayerControls();
}

void HudKeyboard::OnChar(int c)
{
    if (visible)
        keyboard.TypeChar(0, c);
}

void HudKeyboard::DrawKeyboard()
{
    if (!visible)
        return;
    // Drawn at the rectangles that OnTouchUp tests, so picture and touch area stay together.
    if (sprite && toggleFrame < sprite->GetFrameCount())
        sprite->DrawFrame(static_cast<float>(toggleRect.x), static_cast<float>(toggleRect.y), toggleFrame, 0.0f, 0,
                          true, true, true);
    if (CSprite* icons = GetSprite(QUICK_SPRITE, false, false))
        for (int i = 0; i < QUICK_COUNT; ++i)
            if (quickFrames[i] < icons->GetFrameCount())
                icons->DrawFrame(static_cast<float>(quickRects[i].x), static_cast<float>(quickRects[i].y),
                                 quickFrames[i], 0.0f, 0, true, true, true);
    keyboard.Draw();
    if (debugPanel)
        DrawPanel();
}

// The per-frame input pumps: SDL's keyboard, text and controller events into the input layer's tables,
// the mouse update that turns the system mouse into pointer state and pointer events, and the input tail
// of the main loop that rolls the snapshots.
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/InputPumps.h"
#include "platforms/linux/LinuxPlatform.h"

#include <cstring>

namespace
{
constexpr int kScancodeLeftAlt = 226;
constexpr int kScancodeRightAlt = 230;
constexpr int kScancodeF4 = 61;
constexpr int kScancodeEscape = 41;

struct InputPumpState
{
    bool leftAltDown = false;
    bool rightAltDown = false;
    bool mouseCaptured = false;
    bool cursorShown = true;
    bool swallowNextText = false;
};
InputPumpState g_inputPump;

// The developer console: K_Tilde opens and closes it; while it is open its keys go to it and not to the
// screens (the key tables do not see them). True when the console took the key.
bool ConsoleTakesKeyDown(int scancode)
{
    GLConsole* console = GLConsole::GetInstance();
    if (!console)
        return false;
    const int key = KeyForScancode(scancode);
    if (key == K_Tilde)
    {
        console->Toggle();
        g_inputPump.swallowNextText = true; // the character of the toggle key is not typed
        return true;
    }
    if (!console->IsVisible())
        return false;
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        console->OnChar(13);
        console->ProcessInput();
        break;
    case SDL_SCANCODE_BACKSPACE:
        console->OnChar(8);
        break;
    case SDL_SCANCODE_TAB:
        console->OnChar(9);
        break;
    case SDL_SCANCODE_UP:
        console->HistoryUp();
        break;
    case SDL_SCANCODE_DOWN:
        console->HistoryDown();
        break;
    case SDL_SCANCODE_PAGEUP:
        console->ScrollUp(console->GetLineHeight());
        break;
    case SDL_SCANCODE_PAGEDOWN:
        console->ScrollDown(console->GetLineHeight());
        break;
    case SDL_SCANCODE_ESCAPE:
        console->Close();
        break;
    default:
        break;
    }
    return true;
}

void OnInputKeyDown(int scancode)
{
    if (scancode != kScancodeLeftAlt && scancode != kScancodeRightAlt && ConsoleTakesKeyDown(scancode))
        return;
    if (scancode == kScancodeLeftAlt)
    {
        g_inputPump.leftAltDown = true;
        KeyDownByScancode(scancode);
        return;
    }
    if (scancode == kScancodeRightAlt)
        g_inputPump.rightAltDown = true;
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    if (scancode == kScancodeF4 && (g_inputPump.leftAltDown || g_inputPump.rightAltDown))
    {
        if (quit->IsVisible())
            quit->SetQuitRequested();
        else
            quit->Show();
    }
    // Held keys repeat their key-down events: Escape acts once until it is released.
    if (scancode == kScancodeEscape && !IsKeyDown(K_Esc))
    {
        // With the quit overlay shown, Escape only closes it: a back action would reach the screen
        // below in the same frame and could open the overlay again.
        if (quit->IsVisible())
            quit->OnEscape();
        else
            PostBack();
    }
    KeyDownByScancode(scancode);
}

void OnInputKeyUp(int scancode)
{
    if (scancode == kScancodeLeftAlt)
        g_inputPump.leftAltDown = false;
    if (scancode == kScancodeRightAlt)
        g_inputPump.rightAltDown = false;
    KeyUpByScancode(scancode);
}

// The next character of UTF-8 text: its code point, or -1 for a malformed sequence (one byte is skipped).
int NextUtf8Char(const unsigned char*& p)
{
    const unsigned lead = *p++;
    if (lead < 0x80)
        return static_cast<int>(lead);
    int extra = 0;
    unsigned code = 0;
    if ((lead & 0xE0) == 0xC0)
        extra = 1, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, code = lead & 0x07;
    else
        return -1;
    for (int i = 0; i < extra; ++i)
    {
        if ((*p & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (*p++ & 0x3F);
    }
    static const unsigned kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1; // overlong forms and surrogate halves are not characters
    return static_cast<int>(code);
}

void DispatchTypedChar(int c)
{
    if (g_inputPump.swallowNextText)
    {
        g_inputPump.swallowNextText = false;
        if (c == '`' || c == '~')
            return;
    }
    if (GLConsole* console = GLConsole::GetInstance(); console && console->IsVisible())
    {
        if (c >= 32 && c < 127)
            console->OnChar(c);
        return;
    }
    // The input layer's typed-character buffer holds bytes: a wider character would arrive cut to its low byte.
    if (c <= 0xFF)
        AcceptTypedChar(c);
    if (ActiveEditBox)
        ActiveEditBox->OnChar(c);
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetHud() && mode->GetHud()->IsChatKeyboardOpen())
        mode->GetHud()->OnChatKeyboardChar(c);
    else if (MenuManager* menus = MenuManager::GetInstanceIfAny(); menus && menus->IsKeyboardVisible())
        menus->GetKeyboard()->TypeChar(0, c);
}

// Every character of the text event, decoded from UTF-8: one UTF-16 unit each. Characters beyond the
// 16-bit plane have no single unit and are dropped.
void OnInputText(const char* text)
{
    if (!text)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        const int c = NextUtf8Char(p);
        if (c > 0 && c <= 0xFFFF)
            DispatchTypedChar(c);
    }
}

void OnControllerAdded(int deviceIndex)
{
    const char* name = SDL_GameControllerNameForIndex(deviceIndex);
    if (name && strstr(name, "PS3"))
        return;
    OpenPad(deviceIndex);
}

void RunUpdateMouse()
{
    if (WindowParams* params = GetMainWindowParams())
        UpdateMouse(params);
}
}

void HandleInputEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        OnInputKeyDown(static_cast<int>(event.key.keysym.scancode));
        break;
    case SDL_KEYUP:
        OnInputKeyUp(static_cast<int>(event.key.keysym.scancode));
        break;
    case SDL_TEXTINPUT:
        OnInputText(event.text.text);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        OnControllerAdded(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        ClosePadByInstance(event.cdevice.which);
        break;
    default:
        HandleButtonEvent(event);
        break;
    }
}

void InputFrameEnd()
{
    SwitchInputDevice();
    SDL_JoystickUpdate();
    DrainPadButtonEvents();
    CopyKeyStates();
    GetPad(0).Poll();
    GetPad(1).Poll();
}

void UpdateMouse(WindowParams* params)
{
    MouseRecord& mouse = GetMouse();
    if (!mouse.initialised)
        mouse.Init(params ? params->width : 0, params ? params->height : 0);
    mouse.Poll();
    pointerCurrent.x = mouse.x;
    pointerCurrent.y = mouse.y;
    pointerCurrent.left = mouse.IsButtonDown(0) ? 1 : 0;
    pointerCurrent.right = mouse.IsButtonDown(1) ? 1 : 0;
    pointerCurrent.middle = mouse.IsButtonDown(2) ? 1 : 0;

    int cursorX = 0;
    int cursorY = 0;
    SDL_GetMouseState(&cursorX, &cursorY);
    const int now[3] = {pointerCurrent.left, pointerCurrent.right, pointerCurrent.middle};
    const int before[3] = {pointerPrevious.left, pointerPrevious.right, pointerPrevious.middle};
    const int ids[3] = {POINTER_ID_LEFT, POINTER_ID_RIGHT, POINTER_ID_MIDDLE};
    // A press or release is posted where its event happened: a quick click is read a frame after it ended,
    // when the cursor may be elsewhere.
    auto atX = [&](int i) { return mouse.buttonChanged[i] ? mouse.buttonX[i] : cursorX; };
    auto atY = [&](int i) { return mouse.buttonChanged[i] ? mouse.buttonY[i] : cursorY; };
    for (int i = 0; i < 3; ++i)
        if (now[i] && !before[i])
            PostPointerDown(ids[i], atX(i), atY(i));
    for (int i = 0; i < 3; ++i)
        if (!now[i] && before[i])
            PostPointerUp(ids[i], atX(i), atY(i));
    for (int i = 0; i < 3; ++i)
        if (now[i])
            PostPointerMove(ids[i], cursorX, cursorY);

    const bool blocked = IsGameInputBlocked();
    SDL_Window* window = params ? params->window : nullptr;
    if (window && !blocked && !g_inputPump.mouseCaptured)
    {
        SDL_SetWindowGrab(window, SDL_TRUE);
        g_inputPump.mouseCaptured = true;
    }
    else if (window && blocked && g_inputPump.mouseCaptured)
    {
        SDL_SetWindowGrab(window, SDL_FALSE);
        g_inputPump.mouseCaptured = false;
    }
    // The cursor belongs to the video subsystem: without it (input alone, or after the video has gone)
    // SDL's cursor calls reach a driver that is not there.
    if (blocked != g_inputPump.cursorShown && SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_ShowCursor(blocked ? SDL_ENABLE : SDL_DISABLE);
        g_inputPump.cursorShown = blocked;
    }

    if (blocked || pointerCurrent.left || pointerCurrent.right)
        return;
    const int centreX = static_cast<int>(ScreenWidth * 0.5f);
    const int centreY = static_cast<int>(ScreenHeight * 0.5f);
    bool atRest = pointerCurrent.x == PointerHandledX && pointerCurrent.y == PointerHandledY;
    if (!atRest || (pointerCurrent.x == centreX && pointerCurrent.y == centreY))
        return;
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS))
    {
        SDL_WarpMouseInWindow(window, centreX, centreY);
        // The warp's own motion is not the player's: drop it from the relative state.
        SDL_GetRelativeMouseState(nullptr, nullptr);
    }
    pointerCurrent.x = PointerHandledX = centreX;
    pointerCurrent.y = PointerHandledY = centreY;
    // The jump is not the player's motion: the previous frame's position follows, so the look sees none.
    pointerPrevious.x = centreX;
    pointerPrevious.y = centreY;
    mouse.SetPosition(centreX, centreY);
}

void RegisterInputPassSteps()
{
    RestartPassHooks& hooks = GetRestartPassHooks();
    hooks.buildKeyTables = BuildKeyTables;
    hooks.updateMouse = RunUpdateMouse;
    hooks.inputTail = InputFrameEnd;
    GetGameServiceHooks().pumpScreenEvents = PumpScreenEvents;
    SetSdlEventHook(HandleInputEvent);
}

void ResetInputPumpState() { g_inputPump = InputPumpState{}; }

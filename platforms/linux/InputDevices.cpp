// SDL behind the input layer's records: game controllers and joysticks, the keyboard layout names and the
// system mouse (SDL's relative motion takes the place of a DirectInput mouse).
#include "SDK/Input/InputDefs.h"
#include "SDK/utils/Debug.h"
#include "platforms/linux/InputPumps.h"

#include <SDL.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
constexpr float kSdlAxisScale = 1.0f / 32768.0f;
constexpr int kJoystickMaxHats = 1;

const SDL_GameControllerButton kControllerButtons[PAD_CONTROLLER_BUTTONS] = {
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,            SDL_CONTROLLER_BUTTON_X,             SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_LEFTSTICK,     SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,        SDL_CONTROLLER_BUTTON_BACK,          SDL_CONTROLLER_BUTTON_START};

int ClampInputCount(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// The record's number of a controller button, -1 for one the record does not read.
int ControllerButtonIndex(int sdlButton)
{
    for (int i = 0; i < PAD_CONTROLLER_BUTTONS; ++i)
        if (kControllerButtons[i] == sdlButton)
            return i;
    return -1;
}

// The open record of the device with this instance id, null when none.
PadRecord* PadForInstance(SDL_JoystickID instance)
{
    for (int i = 0; i < PAD_RECORDS; ++i)
        if (GetPad(i).IsOpen() && GetPad(i).GetInstanceId() == instance)
            return &GetPad(i);
    return nullptr;
}

// SDL's mouse buttons in the record's order: left, right, middle, first extra.
int MouseButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

void ReadPadHat(PadRecord& pad, Uint8 hat)
{
    pad.hatX = (hat & SDL_HAT_LEFT) ? -1.0f : ((hat & SDL_HAT_RIGHT) ? 1.0f : 0.0f);
    pad.hatY = (hat & SDL_HAT_UP) ? -1.0f : ((hat & SDL_HAT_DOWN) ? 1.0f : 0.0f);
}
}

void PadRecord::Open(int sdlDeviceIndex)
{
    char text[32];
    if (SDL_GameController* pad = SDL_GameControllerOpen(sdlDeviceIndex))
    {
        controller = pad;
        SDL_Joystick* stick = SDL_GameControllerGetJoystick(pad);
        deviceIndex = sdlDeviceIndex;
        instanceId = SDL_JoystickInstanceID(stick);
        // The controller layout is read through SDL's mapping, whatever the raw device counts: all of its
        // buttons and axes are polled (unmapped ones read released and 0), the rest of the record stays 0.
        axisCount = PAD_CONTROLLER_AXES;
        buttonCount = PAD_CONTROLLER_BUTTONS;
        hatCount = ClampInputCount(SDL_JoystickNumHats(stick), kJoystickMaxHats);
        for (int i = 0; i < buttonCount; ++i)
        {
            snprintf(text, sizeof(text), "GP%d %s", padNumber + 1, PadButtonNames[i]);
            SetButtonNames(i, text, PadButtonNames[i]);
        }
        for (int i = 0; i < axisCount; ++i)
        {
            snprintf(text, sizeof(text), "GP%d %s", padNumber + 1, PadAxisNames[i]);
            SetAxisNames(i, text, PadAxisNames[i]);
        }
        // A button already held as the pad comes reads as held: no press event will tell.
        for (int i = 0; i < buttonCount; ++i)
            buttonsLive[i] = SDL_GameControllerGetButton(pad, kControllerButtons[i]) ? 1 : 0;
        axisFlags[PAD_AXIS_LT].halfRange = 1;
        axisFlags[PAD_AXIS_RT].halfRange = 1;
        SetDeviceName(SDL_GameControllerName(pad));
        return;
    }
    SDL_Joystick* stick = SDL_JoystickOpen(sdlDeviceIndex);
    if (!stick)
        return;
    joystick = stick;
    deviceIndex = sdlDeviceIndex;
    instanceId = SDL_JoystickInstanceID(stick);
    DebugLog("\nOpened joystick %s", SDL_JoystickName(stick) ? SDL_JoystickName(stick) : "");
    axisCount = ClampInputCount(SDL_JoystickNumAxes(stick), PAD_AXES);
    buttonCount = ClampInputCount(SDL_JoystickNumButtons(stick), PAD_BUTTONS);
    hatCount = ClampInputCount(SDL_JoystickNumHats(stick), kJoystickMaxHats);
    char shortText[16];
    for (int i = 0; i < buttonCount; ++i)
    {
        snprintf(text, sizeof(text), "Joy%d B%d", padNumber + 1, i + 1);
        snprintf(shortText, sizeof(shortText), "B%d", i + 1);
        SetButtonNames(i, text, shortText);
    }
    for (int i = 0; i < axisCount; ++i)
    {
        snprintf(text, sizeof(text), "Joy%d A%d", padNumber + 1, i + 1);
        snprintf(shortText, sizeof(shortText), "A%d", i + 1);
        SetAxisNames(i, text, shortText);
    }
    for (int i = 0; i < buttonCount; ++i)
        buttonsLive[i] = SDL_JoystickGetButton(stick, i) ? 1 : 0;
    SetDeviceName(SDL_JoystickName(stick));
}

void PadRecord::Close()
{
    if (controller)
        SDL_GameControllerClose(controller);
    else if (joystick)
        SDL_JoystickClose(joystick);
    controller = nullptr;
    joystick = nullptr;
    deviceIndex = -1;
    instanceId = -1;
    SetDeviceName(nullptr);
    ResetStates();
}

void PadRecord::Poll()
{
    if (!IsOpen())
        return;
    memcpy(buttonsPrevious, buttonsCurrent, sizeof(buttonsPrevious));
    if (controller)
    {
        for (int i = 0; i < buttonCount; ++i)
            buttonsCurrent[i] = ReadButton(i);
        for (int i = 0; i < axisCount; ++i)
        {
            axisPrevious[i] = axisValues[i];
            float v = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(i)) * kSdlAxisScale;
            axisValues[i] = ShapeAxisValue(axisFlags[i].invert ? -v : v);
        }
        if (hatCount != 0)
            ReadPadHat(*this, SDL_JoystickGetHat(SDL_GameControllerGetJoystick(controller), 0));
        padRaw.padActive = 1;
        memset(padRaw.buttons, 0, sizeof(padRaw.buttons));
        memset(padRaw.axes, 0, sizeof(padRaw.axes));
        for (int i = 0; i < axisCount; ++i)
            SetVirtualAxis(i, axisValues[i]);
        for (int i = 0; i < buttonCount; ++i)
            padRaw.buttons[i].down = buttonsCurrent[i];
        return;
    }
    // Plain joysticks feed the pad records only: they do not reach the game's bindings.
    for (int i = 0; i < buttonCount; ++i)
        buttonsCurrent[i] = ReadButton(i);
    for (int i = 0; i < axisCount; ++i)
    {
        axisPrevious[i] = axisValues[i];
        float v = SDL_JoystickGetAxis(joystick, i) * kSdlAxisScale;
        if (axisFlags[i].halfRange)
            v = (v + 1.0f) * 0.5f;
        axisValues[i] = ShapeAxisValue(axisFlags[i].invert ? -v : v);
    }
    if (hatCount != 0)
        ReadPadHat(*this, SDL_JoystickGetHat(joystick, 0));
}

void ApplyKeyLayoutNames()
{
    KeyboardRecord& keyboard = GetKeyboard();
    for (int scancode = 0; scancode < SCANCODE_TABLE_SIZE; ++scancode)
    {
        int key = keyboard.scancodeToKey[scancode];
        if (key < 0 || key >= KEY_COUNT || !keyboard.keys[key].layoutDependent)
            continue;
        const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
        if (name && name[0] && !name[1] && IsAcceptedChar(static_cast<unsigned char>(name[0])))
        {
            char upper[2] = {static_cast<char>(toupper(static_cast<unsigned char>(name[0]))), 0};
            SetKeyName(key, upper);
            continue;
        }
        printf("SKIP %d(%d) to %s\n", key, scancode, name ? name : "");
        char placeholder[16];
        snprintf(placeholder, sizeof(placeholder), "[%d]", key);
        SetKeyName(key, placeholder);
    }
}

bool HandleButtonEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        GetMouse().OnButtonEvent(MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                                 event.button.x, event.button.y);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (PadRecord* pad = PadForInstance(event.cbutton.which); pad && pad->controller)
            pad->OnButtonEvent(ControllerButtonIndex(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        // A game controller's buttons come by its controller events, in the controller's numbering.
        if (PadRecord* pad = PadForInstance(event.jbutton.which); pad && !pad->controller)
            pad->OnButtonEvent(event.jbutton.button < pad->buttonCount ? event.jbutton.button : -1,
                               event.type == SDL_JOYBUTTONDOWN);
        return true;
    default:
        return false;
    }
}

void DrainPadButtonEvents()
{
    SDL_Event events[16];
    for (const auto& range : {std::pair{SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP},
                             std::pair{SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}})
    {
        int n = 0;
        while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, range.first, range.second)) > 0)
            for (int i = 0; i < n; ++i)
                HandleButtonEvent(events[i]);
    }
}

// The deltas are SDL's relative state; the buttons come from their events (HandleButtonEvent), since a state
// read once a frame misses a click that begins and ends between two reads.
bool MouseRecord::Poll()
{
    int relX = 0;
    int relY = 0;
    SDL_GetRelativeMouseState(&relX, &relY);
    dx = relX;
    dy = relY;
    ReadButtons();
    x += dx;
    y += dy;
    return true;
}

/*
 * Turns keyboard, mouse, pad and touch input into states that can be compared step by step. Key
 * and mouse button events push edges into latches, from which CopyKeyStates and ReadButtons take
 * at most one per key or button at each call. SwitchInputDevice moves the current states to the
 * previous ones and samples the pad, so CopyKeyStates must follow it before KeyPressed or
 * KeyReleased can see a change. Screen events wait as heap objects in a queue until
 * PumpScreenEvents hands them to an overlay or screen and deletes them.
 */
#include "SDK/Input/InputDefs.h"

#include "SDK/DataStructures/List.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The latched view of the keys, which can lag behind rawKeys by the edges still queued.
uint8_t keyState[KEY_STATE_ENTRIES];
uint8_t keyStatePrevious[KEY_STATE_ENTRIES];
// The setters write padRaw; queries read padCurrent and padPrevious, which change together in
// SwitchInputDevice and so stay fixed between two calls of it.
VirtualPad padRaw;
VirtualPad padCurrent;
VirtualPad padPrevious;
float PadPressThreshold = kPadPressThresholdStart;
PointerState pointerCurrent;
PointerState pointerPrevious;
int PointerHandledX = 0;
int PointerHandledY = 0;
bool TiltInputEnabled = true;

// Indexed by button number, so the order of the names must follow the numbering of the buttons.
const char* const PadButtonNames[PAD_CONTROLLER_BUTTONS] = {"LB",    "RB",    "A",  "B",  "X",     "Y",    "DpadU", "DpadD",
                                                            "DpadL", "DpadR", "LS", "RS", "Guide", "Back", "Start"};
const char* const PadAxisNames[PAD_AXES] = {"LX", "LY", "RX", "RY", "LT", "RT", "A7", "A8"};

namespace
{
KeyboardRecord g_keyboard;
MouseRecord g_mouse;
Vector3 g_tiltVector;
// Owns its events: whoever pops one has to delete it.
List<ScreenEvent*> g_screenEvents;

// The accepted character set of typed text and layout names.
bool InputCharAccepted(unsigned c)
{
    if (c == 8 || c == 10 || (c >= 32 && c <= 126))
        return true;
    // Above 126 the set has gaps: 0xD0, 0xD7, 0xD8, 0xDE, 0xF0, 0xF7 and 0xF8 are refused, while
    // 0xFE is accepted.
    if (c == 0xA1 || c == 0xA9 || c == 0xBF || c == 0xDF)
        return true;
    return (c >= 0xC0 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD6) || (c >= 0xD9 && c <= 0xDD) ||
           (c >= 0xE0 && c <= 0xEF) || (c >= 0xF1 && c <= 0xF6) || (c >= 0xF9 && c <= 0xFF);
}

void CopyInputName(char* out, int capacity, const char* text, const char* expression)
{
    if (!text)
        text = "";
    // The capacity includes the terminator, so a text of exactly that length is already too long.
    // If the assert lets execution go on, snprintf cuts the text to capacity - 1 characters.
    if (static_cast<int>(strlen(text)) >= capacity)
        KV_ASSERT_MSG(false, expression);
    snprintf(out, static_cast<size_t>(capacity), "%s", text);
}

// Three separate bounds, since the key records, the shown key states and the virtual pad arrays
// each have their own size. An index has to be tested against the array it is used on.
bool ValidKeyIndex(int key) { return key >= 0 && key < KEY_COUNT; }
bool ValidStateIndex(int key) { return key >= 0 && key < KEY_STATE_ENTRIES; }
bool ValidVirtualIndex(int i) { return i >= 0 && i < VIRTUAL_PAD_ENTRIES; }

void QueueScreenEvent(int type, int pointerId, int x, int y, float a, float b)
{
    // The initialiser puts pointerId after y, unlike the parameter list.
    g_screenEvents.PushBack(new ScreenEvent{type, x, y, pointerId, a, b});
}

// A default binding: layout becomes the key's layoutDependent value, and scancode2 is -1 unless a
// second physical key shares the entry, as with Shift on 225 and 229.
struct DefaultKey
{
    int key;
    const char* name;
    const char* cname;
    int layout;
    int scancode;
    int scancode2;
};

// Keys 48..95 (digits, letters and function keys are generated).
const DefaultKey kNamedKeys[] = {
    {K_Esc, "Esc", "K_Esc", 0, 41, -1},           {K_Tilde, "`", "K_Tilde", 1, 53, -1},
    {K_Minus, "-", "K_Minus", 1, 45, -1},         {K_Plus, "=", "K_Plus", 1, 46, -1},
    {K_Bksp, "Backspace", "K_Bksp", 0, 42, -1},   {K_Tab, "Tab", "K_Tab", 0, 43, -1},
    {K_Caps, "Caps Lock", "K_Caps", 0, 57, -1},   {K_BrakL, "[", "K_BrakL", 1, 47, -1},
    {K_BrakR, "]", "K_BrakR", 1, 48, -1},         {K_Colon, ";", "K_Colon", 1, 51, -1},
    {K_Quote, "'", "K_Quote", 1, 52, -1},         {K_Comma, ",", "K_Comma", 1, 54, -1},
    {K_Period, ".", "K_Period", 1, 55, -1},       {K_Slash, "/", "K_Slash", 1, 56, -1},
    {K_Bkslash, "\\", "K_Bkslash", 1, 49, -1},    {K_Space, "Space", "K_Space", 0, 44, -1},
    {K_Enter, "Enter", "K_Enter", 0, 40, -1},     {K_Ins, "Insert", "K_Ins", 0, 73, -1},
    {K_Del, "Delete", "K_Del", 0, 76, -1},        {K_Home, "Home", "K_Home", 0, 74, -1},
    {K_End, "End", "K_End", 0, 77, -1},           {K_PgUp, "Page Up", "K_PgUp", 0, 75, -1},
    {K_PgDn, "Page Down", "K_PgDn", 0, 78, -1},   {K_Up, "Up", "K_Up", 0, 82, -1},
    {K_Down, "Down", "K_Down", 0, 81, -1},        {K_Left, "Left", "K_Left", 0, 80, -1},
    {K_Right, "Right", "K_Right", 0, 79, -1},     {K_Shift, "Shift", "K_Shift", 0, 225, 229},
    {K_Ctrl, "Control", "K_Ctrl", 0, 224, 228},   {K_Alt, "Alt", "K_Alt", 0, 226, 230},
    {K_NP0, "Numpad 0", "K_NP0", 0, 98, -1},      {K_NP_Div, "Numpad /", "K_NP_Div", 0, 84, -1},
    {K_NP_Mul, "Numpad *", "K_NP_Mul", 0, 85, -1}, {K_NP_Minus, "Numpad -", "K_NP_Minus", 0, 86, -1},
    {K_NP_Plus, "Numpad +", "K_NP_Plus", 0, 87, -1}, {K_NP_Del, "Numpad .", "K_NP_Del", 0, 99, -1},
    {K_WinL, "GuiL", "K_WinL", 0, 227, -1},       {K_WinR, "GuiR", "K_WinR", 0, 231, -1},
    {K_WinApp, "App", "K_WinApp", 0, 101, -1},
};
}

KeyboardRecord& GetKeyboard() { return g_keyboard; }
MouseRecord& GetMouse() { return g_mouse; }
Vector3& GetTiltVector() { return g_tiltVector; }

void BuildKeyTables()
{
    BuildScancodeTable();
    BuildKeyDefinitions();
}

void BuildScancodeTable()
{
    // -1 marks a scancode without a key; 0 would not do, being a valid key index.
    for (int& k : g_keyboard.scancodeToKey)
        k = -1;
    // Scancodes 30 to 38 are the digits 1 to 9 and 0 follows at 39, so it cannot be part of the
    // loop: i = 1 gives 30 for K_1, i = 9 gives 38 for K_9. These loops also rely on consecutive
    // key numbers within each group.
    g_keyboard.scancodeToKey[39] = K_0;
    for (int i = 1; i <= 9; ++i)
        g_keyboard.scancodeToKey[29 + i] = K_0 + i;
    for (int i = 0; i < 26; ++i)
        g_keyboard.scancodeToKey[4 + i] = K_A + i;
    for (int i = 0; i < 12; ++i)
        g_keyboard.scancodeToKey[58 + i] = K_F1 + i;
    // Covers 89 to 97; numpad 0 has scancode 98 and comes from kNamedKeys, like the other numpad
    // keys.
    for (int i = 1; i <= 9; ++i)
        g_keyboard.scancodeToKey[88 + i] = K_NP0 + i;
    for (const DefaultKey& d : kNamedKeys)
    {
        g_keyboard.scancodeToKey[d.scancode] = d.key;
        // Both scancodes lead to one key index, so the left and right modifier cannot be told
        // apart afterwards.
        if (d.scancode2 >= 0)
            g_keyboard.scancodeToKey[d.scancode2] = d.key;
    }
}

// Generates the regular groups with loops and takes the rest from kNamedKeys. Letters are marked
// layout dependent, while digits, function keys and numpad keys are not.
void BuildKeyDefinitions()
{
    char name[16];
    char cname[16];
    for (int i = 0; i < 10; ++i)
    {
        snprintf(name, sizeof(name), "%d", i);
        snprintf(cname, sizeof(cname), "K_%d", i);
        SetKeyDefinition(K_0 + i, name, cname, 0);
    }
    for (int i = 0; i < 26; ++i)
    {
        snprintf(name, sizeof(name), "%c", 'A' + i);
        snprintf(cname, sizeof(cname), "K_%c", 'A' + i);
        SetKeyDefinition(K_A + i, name, cname, 1);
    }
    for (int i = 0; i < 12; ++i)
    {
        snprintf(name, sizeof(name), "F%d", i + 1);
        snprintf(cname, sizeof(cname), "K_F%d", i + 1);
        SetKeyDefinition(K_F1 + i, name, cname, 0);
    }
    for (int i = 1; i <= 9; ++i)
    {
        snprintf(name, sizeof(name), "Numpad %d", i);
        snprintf(cname, sizeof(cname), "K_NP%d", i);
        SetKeyDefinition(K_NP0 + i, name, cname, 0);
    }
    for (const DefaultKey& d : kNamedKeys)
        SetKeyDefinition(d.key, d.name, d.cname, d.layout);
    // Comes last, when the default names and the layoutDependent marks are in place.
    ApplyKeyLayoutNames();
}

void SetKeyName(int key, const char* name)
{
    KV_ASSERT(ValidKeyIndex(key));
    // Keeps the write inside the table if the assert lets execution go on.
    if (!ValidKeyIndex(key))
        return;
    CopyInputName(g_keyboard.keys[key].name, KeyDefinition::MAX_NAME_LEN, name,
                  "Expression: strlen(name) < MAX_NAME_LEN");
}

void SetKeyDefinition(int key, const char* name, const char* identifier, int layoutDependent)
{
    KV_ASSERT(ValidKeyIndex(key));
    if (!ValidKeyIndex(key))
        return;
    SetKeyName(key, name);
    CopyInputName(g_keyboard.keys[key].cname, KeyDefinition::MAX_NAME_LEN, identifier,
                  "Expression: strlen(cname) < MAX_NAME_LEN");
    g_keyboard.keys[key].layoutDependent = layoutDependent;
}

void SetScancodeKey(int key, int scancode)
{
    if (scancode < 0 || scancode >= SCANCODE_TABLE_SIZE)
        return;
    // An invalid key unbinds the scancode by storing -1, so lookups yield either a valid key or
    // -1.
    g_keyboard.scancodeToKey[scancode] = ValidKeyIndex(key) ? key : -1;
}

int KeyForScancode(int scancode)
{
    if (scancode < 0 || scancode >= SCANCODE_TABLE_SIZE)
        return -1;
    return g_keyboard.scancodeToKey[scancode];
}

int FindKeyByIdentifier(const char* identifier)
{
    if (!identifier)
        return -1;
    for (int k = 0; k < KEY_COUNT; ++k)
        if (strcmp(g_keyboard.keys[k].cname, identifier) == 0)
            return k;
    return -1;
}

// Queues one change of state. When full, it drops the new edge together with the last queued one:
// going from n to n - 1 keeps the parity that n + 1 would have had, so after all edges are read
// the shown state still agrees with the live one. False tells the caller that nothing was queued.
bool EdgeLatch::Push()
{
    if (pending < CAPACITY)
    {
        ++pending;
        return true;
    }
    --pending;
    return false;
}

// Each queued edge flips the shown state once, so a press and release that both came since the
// last call read as 1 now and 0 at the next call. With nothing queued the live state is taken
// directly.
uint8_t EdgeLatch::Read(uint8_t live)
{
    if (pending == 0)
        shown = live ? 1 : 0;
    else
    {
        shown ^= 1;
        --pending;
    }
    return shown;
}

void KeyDownByScancode(int scancode)
{
    // Scancodes beyond the table share a single flag and have no key index; a negative one goes on
    // to KeyForScancode, gets -1 and is ignored.
    if (scancode >= SCANCODE_TABLE_SIZE)
    {
        g_keyboard.otherKeyDown = 1;
        return;
    }
    int key = KeyForScancode(scancode);
    if (!ValidKeyIndex(key))
        return;
    // Auto-repeat downs change nothing.
    if (!g_keyboard.rawKeys[key])
        g_keyboard.keyLatches[key].Push();
    g_keyboard.rawKeys[key] = 1;
}

void KeyUpByScancode(int scancode)
{
    if (scancode >= SCANCODE_TABLE_SIZE)
    {
        g_keyboard.otherKeyDown = 0;
        return;
    }
    int key = KeyForScancode(scancode);
    if (!ValidKeyIndex(key))
        return;
    // An up without a recorded down must not push: the extra edge would flip the shown state to
    // down.
    if (g_keyboard.rawKeys[key])
        g_keyboard.keyLatches[key].Push();
    g_keyboard.rawKeys[key] = 0;
}

bool IsAcceptedChar(int c) { return InputCharAccepted(static_cast<unsigned>(c) & 0xFFu); }

void AcceptTypedChar(int c)
{
    // Carriage return is stored as line feed, which is in the accepted set while 13 is not. Once
    // the buffer is full, new characters are dropped and the older ones stay.
    unsigned byte = static_cast<unsigned>(c) & 0xFFu;
    if (byte == 13)
        byte = 10;
    if (!InputCharAccepted(byte) || g_keyboard.typedCount >= TYPED_CHAR_CAPACITY)
        return;
    g_keyboard.typedChars[g_keyboard.typedCount++] = static_cast<int>(byte);
}

int PopTypedChar()
{
    // 0 can stand for an empty buffer because AcceptTypedChar does not let a 0 in.
    if (g_keyboard.typedCount <= 0)
        return 0;
    int first = g_keyboard.typedChars[0];
    // Moves the rest down one place, so characters come out in the order they were typed.
    for (int i = 1; i < g_keyboard.typedCount; ++i)
        g_keyboard.typedChars[i - 1] = g_keyboard.typedChars[i];
    --g_keyboard.typedCount;
    return first & 0xFF;
}

void ResetKeys()
{
    memset(g_keyboard.rawKeys, 0, sizeof(g_keyboard.rawKeys));
    memset(g_keyboard.rawKeysPrevious, 0, sizeof(g_keyboard.rawKeysPrevious));
    // The latches must go along with the raw keys, or edges still queued would flip keys that are
    // now up. keyState itself changes at the next CopyKeyStates, which then reads zeros.
    memset(g_keyboard.keyLatches, 0, sizeof(g_keyboard.keyLatches));
    g_keyboard.typedCount = 0;
}

// Compares with the raw states saved by the last CopyKeyStates, so it has to be asked before the
// next one. A key pressed and released in between is not found here, though its latch still
// reports it. Among several keys the lowest index wins.
int FirstRawKeyPressed()
{
    for (int k = 0; k < KEY_COUNT; ++k)
        if (g_keyboard.rawKeys[k] && !g_keyboard.rawKeysPrevious[k])
            return k;
    return -1;
}

int FirstRawKeyReleased()
{
    for (int k = 0; k < KEY_COUNT; ++k)
        if (!g_keyboard.rawKeys[k] && g_keyboard.rawKeysPrevious[k])
            return k;
    return -1;
}

bool AnyRawKeyPressed() { return FirstRawKeyPressed() >= 0; }
bool AnyRawKeyReleased() { return FirstRawKeyReleased() >= 0; }

// True from the CopyKeyStates that shows the press until SwitchInputDevice copies the states,
// after which both arrays agree.
bool KeyPressed(int key) { return ValidStateIndex(key) && keyState[key] && !keyStatePrevious[key]; }
bool KeyReleased(int key) { return ValidStateIndex(key) && !keyState[key] && keyStatePrevious[key]; }
bool KeyDown(int key) { return ValidStateIndex(key) && keyState[key]; }

bool AnyKeyPressed()
{
    for (int k = 0; k < KEY_STATE_ENTRIES; ++k)
        if (keyState[k] && !keyStatePrevious[k])
            return true;
    return false;
}

bool AnyKeyReleased()
{
    for (int k = 0; k < KEY_STATE_ENTRIES; ++k)
        if (!keyState[k] && keyStatePrevious[k])
            return true;
    return false;
}

// Takes one step of the keys. After a quick tap rawKeys is already 0 but the latch holds two
// edges, so keyState becomes 1 in this call and 0 in the next, and the press is not lost.
void CopyKeyStates()
{
    for (int k = 0; k < KEY_COUNT; ++k)
    {
        keyState[k] = g_keyboard.keyLatches[k].Read(g_keyboard.rawKeys[k]);
        // Saves the raw state rather than the latched one, as the FirstRawKey functions compare
        // raw with raw.
        g_keyboard.rawKeysPrevious[k] = g_keyboard.rawKeys[k];
    }
}

// Reads the raw state, so it can already be 0 while KeyDown still shows a queued tap.
int IsKeyDown(int key) { return ValidKeyIndex(key) ? g_keyboard.rawKeys[key] : 0; }

bool PadButtonPressed(int button)
{
    return ValidVirtualIndex(button) && padCurrent.buttons[button].down && !padPrevious.buttons[button].down;
}

bool PadButtonReleased(int button)
{
    return ValidVirtualIndex(button) && !padCurrent.buttons[button].down && padPrevious.buttons[button].down;
}

bool PadButtonDown(int button) { return ValidVirtualIndex(button) && padCurrent.buttons[button].down; }
bool PadButtonWasDown(int button) { return ValidVirtualIndex(button) && padPrevious.buttons[button].down; }
float PadAxisValue(int axis) { return ValidVirtualIndex(axis) ? padCurrent.axes[axis] : 0.0f; }
float PreviousPadAxisValue(int axis) { return ValidVirtualIndex(axis) ? padPrevious.axes[axis] : 0.0f; }

bool AnyPadActivity()
{
    for (int b = 0; b < PAD_BUTTONS; ++b)
        if (PadButtonPressed(b))
            return true;
    for (int a = 0; a < PAD_AXES; ++a)
        if (std::fabs(padCurrent.axes[a]) > PadPressThreshold && !(std::fabs(padPrevious.axes[a]) > PadPressThreshold))
            return true;
    return false;
}

bool AnyPadButtonReleased()
{
    for (int b = 0; b < PAD_BUTTONS; ++b)
        if (PadButtonReleased(b))
            return true;
    return false;
}

// Takes effect at the next SwitchInputDevice; of several writes before it, the last one counts.
void SetVirtualButton(int button, bool down, float value, uint8_t flag)
{
    if (!ValidVirtualIndex(button))
        return;
    padRaw.buttons[button] = VirtualPadButton{static_cast<uint8_t>(down ? 1 : 0), value, flag};
}

void SetVirtualAxis(int axis, float value)
{
    if (!ValidVirtualIndex(axis))
        return;
    // A small dead zone without rescaling: 0.005 becomes 0, while 0.02 stays 0.02.
    padRaw.axes[axis] = std::fabs(value) <= 0.01f ? 0.0f : value;
}

void SetPadActive(bool active)
{
    padRaw.padActive = active ? 1 : 0;
    // Cleared whichever way the pad changes, so a button held when it goes inactive reads as
    // released after the next SwitchInputDevice.
    memset(padRaw.buttons, 0, sizeof(padRaw.buttons));
    memset(padRaw.axes, 0, sizeof(padRaw.axes));
}

// Starts the pointer in the middle, e.g. at 640, 360 for 1280 x 720.
bool MouseRecord::Init(int width, int height)
{
    x = width / 2;
    y = height / 2;
    dx = dy = wheel = 0;
    memset(buttons, 0, sizeof(buttons));
    initialised = true;
    return true;
}

void MouseButtonEvents::OnEvent(bool down, int x, int y)
{
    const uint8_t state = down ? 1 : 0;
    // Repeated reports of the same state must not push, as each push means one change.
    if (state == live)
        return;
    live = state;
    if (latch.Push())
    {
        // The positions form a ring that starts at head and runs parallel to the latch. Push has
        // already counted the new edge, hence the - 1: with head 0 and one edge pending the slot
        // is 0. When Push drops a pair, the last slot falls out of the count and is used again
        // later.
        const int slot = (head + latch.pending - 1) % EdgeLatch::CAPACITY;
        atX[slot] = x;
        atY[slot] = y;
    }
}

// Hands out the oldest edge with the position where it happened. Without an edge x and y are left
// untouched, so the caller keeps the previous position.
uint8_t MouseButtonEvents::Read(int32_t* x, int32_t* y, bool* changed)
{
    *changed = latch.pending > 0;
    if (*changed)
    {
        *x = atX[head];
        *y = atY[head];
        // Has to advance exactly when latch.Read below uses up an edge, or positions and edges
        // would drift apart. For the same reason changed is taken before that read lowers pending.
        head = static_cast<uint8_t>((head + 1) % EdgeLatch::CAPACITY);
    }
    return latch.Read(live);
}

void MouseRecord::OnButtonEvent(int i, bool down, int atX, int atY)
{
    if (i >= 0 && i < BUTTONS)
        buttonEvents[i].OnEvent(down, atX, atY);
}

void MouseRecord::ReadButtons()
{
    for (int i = 0; i < BUTTONS; ++i)
    {
        bool changed = false;
        // A held button is stored as 0x80, not 1, so test for non-zero.
        buttons[i] = buttonEvents[i].Read(&buttonX[i], &buttonY[i], &changed) ? 0x80 : 0;
        buttonChanged[i] = changed ? 1 : 0;
    }
}

void MouseRecord::GetPosition(int* outX, int* outY) const
{
    // Either pointer may be null when the caller wants one coordinate only.
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
}

void MouseRecord::SetPosition(int newX, int newY)
{
    x = newX;
    y = newY;
}

// The Post functions only queue; no screen hears of an event before PumpScreenEvents. Values that
// an event type does not carry are passed as 0.
void PostPointerDown(int pointerId, int x, int y) { QueueScreenEvent(SCREEN_EVENT_POINTER_DOWN, pointerId, x, y, 0, 0); }
void PostPointerMove(int pointerId, int x, int y) { QueueScreenEvent(SCREEN_EVENT_POINTER_MOVE, pointerId, x, y, 0, 0); }
void PostPointerUp(int pointerId, int x, int y) { QueueScreenEvent(SCREEN_EVENT_POINTER_UP, pointerId, x, y, 0, 0); }
void PostBack() { QueueScreenEvent(SCREEN_EVENT_BACK, 0, 0, 0, 0, 0); }
void PostCancel(int pointerId) { QueueScreenEvent(SCREEN_EVENT_CANCEL, pointerId, 0, 0, 0, 0); }
void PostInput6(int pointerId, float a, float b) { QueueScreenEvent(SCREEN_EVENT_INPUT6, pointerId, 0, 0, a, b); }
void PostInput7(int pointerId, float a, float b) { QueueScreenEvent(SCREEN_EVENT_INPUT7, pointerId, 0, 0, a, b); }
int GetQueuedScreenEventCount() { return g_screenEvents.Count(); }

void PumpScreenEvents()
{
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    OKOverlay* ok = OKOverlay::GetInstance();
    ITouchListener* screen = GetInputScreen();
    // The input screen takes precedence over the current one. The choice is made once and holds
    // for the whole run of the loop.
    if (!screen)
        screen = GetCurrentScreen();
    while (!g_screenEvents.IsEmpty())
    {
        ScreenEvent* e = g_screenEvents.PopFront();
        // Asked again for each event, so an overlay that one event opens or closes already decides
        // where the next goes. The quit overlay comes before the OK overlay.
        if (quit->IsVisible())
        {
            // The overlay takes presses and releases; everything else is dropped while it is shown.
            if (e->type == SCREEN_EVENT_POINTER_DOWN)
                quit->OnPointerDown(e->x, e->y);
            else if (e->type == SCREEN_EVENT_POINTER_UP)
                quit->OnPointerUp(e->x, e->y);
        }
        else if (ok->IsVisible())
        {
            if (e->type == SCREEN_EVENT_POINTER_DOWN)
                ok->OnPointerDown(e->x, e->y);
            else if (e->type == SCREEN_EVENT_POINTER_UP)
                ok->OnPointerUp(e->x, e->y);
        }
        else if (screen)
        {
            switch (e->type)
            {
            case SCREEN_EVENT_POINTER_DOWN: screen->OnTouchDown(e->pointerId, e->x, e->y); break;
            case SCREEN_EVENT_POINTER_MOVE: screen->OnTouchMove(e->pointerId, e->x, e->y); break;
            case SCREEN_EVENT_POINTER_UP: screen->OnTouchUp(e->pointerId, e->x, e->y); break;
            case SCREEN_EVENT_BACK: screen->OnBack(); break;
            case SCREEN_EVENT_CANCEL: screen->OnInputCancel(e->pointerId); break;
            case SCREEN_EVENT_INPUT6: screen->OnInput6(e->pointerId, e->a, e->b); break;
            case SCREEN_EVENT_INPUT7: screen->OnInput7(e->pointerId, e->a, e->b); break;
            default: break;
            }
        }
        // Reached on every path, so an event that nobody takes is freed as well.
        delete e;
    }
}

void SwitchInputDevice()
{
    GameLayer& game = GetGameLayer();
    // Outside the menu screen the device stays as it is. Both tests rely on edges that the copies
    // below replace, so they must come first; after the memcpy, AnyKeyPressed would find nothing.
    if (game.IsMenuScreenRunning())
    {
        if (game.GetInputDevice() == INPUT_DEVICE_PAD && AnyKeyPressed())
            game.SetInputDevice(INPUT_DEVICE_KEYBOARD);
        else if (game.GetInputDevice() != INPUT_DEVICE_PAD && AnyPadActivity())
            game.SetInputDevice(INPUT_DEVICE_PAD);
    }
    pointerPrevious = pointerCurrent;
    memcpy(keyStatePrevious, keyState, sizeof(keyState));
    // The old sample has to be saved before padRaw replaces it, or no pad button would show an
    // edge.
    padPrevious = padCurrent;
    padCurrent = padRaw;
}

void ResetInputLayer()
{
    memset(&g_keyboard, 0, sizeof(g_keyboard));
    // The memset leaves 0 in the scancode table, which would bind each scancode to key 0, so it is
    // rebuilt at once. The key names and identifiers are zeroed too and need BuildKeyDefinitions
    // to return.
    BuildScancodeTable();
    memset(keyState, 0, sizeof(keyState));
    memset(keyStatePrevious, 0, sizeof(keyStatePrevious));
    memset(&padRaw, 0, sizeof(padRaw));
    memset(&padCurrent, 0, sizeof(padCurrent));
    memset(&padPrevious, 0, sizeof(padPrevious));
    PadPressThreshold = kPadPressThresholdStart;
    pointerCurrent = PointerState{};
    pointerPrevious = PointerState{};
    PointerHandledX = PointerHandledY = 0;
    g_mouse = MouseRecord{};
    g_tiltVector = Vector3::Zero;
    // The queue holds plain pointers, so the events must be deleted one by one.
    while (!g_screenEvents.IsEmpty())
        delete g_screenEvents.PopFront();
}

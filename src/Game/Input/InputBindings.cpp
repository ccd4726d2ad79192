/*
 * Holds the built-in key and pad bindings and answers, per action number, whether the bound input
 * is down, has just changed or what value it has. The Write functions and ResetBindings copy the
 * constant tables into an Options object; the queries read the arrays of the running options, so a
 * changed binding counts from the next query on. Key edges compare the current key table with the
 * previous one. -1 means unbound in the tables, the options and the lookups.
 */
#include "Game/Input/InputBindings.h"

#include "Game/PlayerData/Settings.h"
#include "SDK/Input/InputDefs.h"

#include <cctype>

namespace
{
struct DefaultKeyRow
{
    int action;
    int key;
};

// Two actions may share a key: 56 and 75 are both on K_Space, and one press answers for both.
// Action numbers must stay unique, since the search stops at the first match.
const DefaultKeyRow kDefaultKeyRows[] = {
    {1, K_W},     {2, K_S},      {3, K_A},     {4, K_D},     {5, K_Z},      {6, K_X},     {24, K_Left},
    {25, K_Right}, {26, K_Up},   {27, K_Down}, {29, K_O},    {31, K_V},     {37, K_Minus}, {38, K_Plus},
    {41, K_Y},    {47, K_Up},    {48, K_Down}, {49, K_Left}, {50, K_Right}, {51, K_Enter}, {52, K_B},
    {53, K_A},    {54, K_D},     {56, K_Space}, {57, K_E},   {64, K_M},     {75, K_Space}, {84, K_Q},
    {89, K_B},
};

// Per action: button and axis of the default table, of input type 1 and of input type 2 (-1 unbound).
struct DefaultPadRow
{
    int action;
    int button[3];
    int axis[3];
};

constexpr int U = -1;
// Each row fills either its buttons or its axes, not both. Opposite directions such as 1 and 2
// share one stick axis, and the sign of its value tells them apart.
const DefaultPadRow kDefaultPadRows[] = {
    {1, {U, U, U}, {PAD_AXIS_LY, 9, 9}},   {2, {U, U, U}, {PAD_AXIS_LY, 9, 9}},
    {3, {U, U, U}, {PAD_AXIS_LX, 8, 8}},   {4, {U, U, U}, {PAD_AXIS_LX, 8, 8}},
    {24, {U, U, U}, {PAD_AXIS_RX, 10, 11}}, {25, {U, U, U}, {PAD_AXIS_RX, 10, 11}},
    {26, {U, U, U}, {PAD_AXIS_RY, 13, 12}}, {27, {U, U, U}, {PAD_AXIS_RY, 13, 12}},
    {29, {PAD_B, 34, 21}, {U, U, U}},      {31, {PAD_LB, 27, 44}, {U, U, U}},
    {37, {PAD_DPAD_D, 29, 23}, {U, U, U}}, {38, {PAD_DPAD_U, 30, 24}, {U, U, U}},
    {41, {PAD_Y, 31, 22}, {U, U, U}},      {47, {PAD_DPAD_U, 23, 30}, {U, U, U}},
    {48, {PAD_DPAD_D, 25, 31}, {U, U, U}}, {49, {PAD_DPAD_L, 26, 32}, {U, U, U}},
    {50, {PAD_DPAD_R, 24, 33}, {U, U, U}}, {51, {PAD_A, 33, 19}, {U, U, U}},
    {52, {PAD_B, 32, 20}, {U, U, U}},      {53, {PAD_RB, 30, 24}, {U, U, U}},
    {54, {PAD_LB, 29, 23}, {U, U, U}},     {57, {PAD_A, 21, 26}, {U, U, U}},
    {64, {PAD_BACK, 19, 27}, {U, U, U}},   {67, {PAD_DPAD_U, 23, 30}, {U, U, U}},
    {68, {PAD_DPAD_D, 25, 31}, {U, U, U}}, {69, {PAD_DPAD_L, 26, 32}, {U, U, U}},
    {70, {PAD_DPAD_R, 24, 33}, {U, U, U}}, {75, {PAD_RB, 28, 43}, {U, U, U}},
    {78, {PAD_START, 22, 28}, {U, U, U}},  {79, {U, U, U}, {PAD_AXIS_RX, 10, 11}},
    {80, {U, U, U}, {PAD_AXIS_RX, 10, 11}}, {81, {U, U, U}, {PAD_AXIS_RY, 13, 12}},
    {82, {U, U, U}, {PAD_AXIS_RY, 13, 12}}, {84, {PAD_LS, U, 19}, {U, U, U}},
    {89, {PAD_X, U, U}, {U, U, U}},
};

int PadTableColumn(int inputType) { return inputType == 1 ? 1 : (inputType == 2 ? 2 : 0); }

const DefaultPadRow* FindDefaultPadRow(int action)
{
    for (const DefaultPadRow& row : kDefaultPadRows)
        if (row.action == action)
            return &row;
    return nullptr;
}

// Guards the mapping arrays below: a row outside the table reads as -1, just like an unbound
// action, so callers need one check for both.
bool BindingRowValid(int row) { return row >= 0 && row < ACTION_TABLE_SIZE; }
Options& RunningOptions() { return GetSettings().options; }
int BoundKey(int row) { return BindingRowValid(row) ? RunningOptions().keyboardKeysMapping[row] : -1; }
int BoundButton(int row) { return BindingRowValid(row) ? RunningOptions().gamecontrollerButtonsMapping[row] : -1; }
int BoundAxis(int row) { return BindingRowValid(row) ? RunningOptions().gamecontrollerAxisMapping[row] : -1; }

// The key's entry and its letter-case twin (only different for entries 65..90, whose twins are never set).
bool KeyTableDown(const uint8_t* table, int key)
{
    // The key comes from the options, so its range is checked before it indexes the table. Key 65
    // then reads entries 65 and 97, and so does key 97.
    if (key < 0 || key >= KEY_STATE_ENTRIES)
        return false;
    return table[toupper(key)] || table[tolower(key)];
}
}

int DefaultKeyBinding(int action)
{
    for (const DefaultKeyRow& row : kDefaultKeyRows)
        if (row.action == action)
            return row.key;
    return -1;
}

int DefaultPadButton(int action, int inputType)
{
    const DefaultPadRow* row = FindDefaultPadRow(action);
    return row ? row->button[PadTableColumn(inputType)] : -1;
}

int DefaultPadAxis(int action, int inputType)
{
    const DefaultPadRow* row = FindDefaultPadRow(action);
    return row ? row->axis[PadTableColumn(inputType)] : -1;
}

void WriteDefaultKeyBindings(Options& options)
{
    for (int action = 0; action < ACTION_TABLE_SIZE; ++action)
        options.keyboardKeysMapping[action] = DefaultKeyBinding(action);
}

void WritePadMappingTables(Options& options, int inputType)
{
    for (int action = 0; action < ACTION_TABLE_SIZE; ++action)
    {
        options.gamecontrollerButtonsMapping[action] = DefaultPadButton(action, inputType);
        options.gamecontrollerAxisMapping[action] = DefaultPadAxis(action, inputType);
    }
}

void SetDefaultKeyBindings() { WriteDefaultKeyBindings(RunningOptions()); }

// The pad columns depend on the current input type, so a change of type needs another call. It
// overwrites the player's own pad bindings in the running options.
void BuildPadMappingTables() { WritePadMappingTables(RunningOptions(), padCurrent.inputType); }

void ResetBindings(Options* options, bool fillMissingOnly)
{
    Options& o = options ? *options : RunningOptions();
    const int inputType = padCurrent.inputType;
    for (int action = 0; action < ACTION_TABLE_SIZE; ++action)
    {
        const int key = DefaultKeyBinding(action);
        const int button = DefaultPadButton(action, inputType);
        const int axis = DefaultPadAxis(action, inputType);
        if (!fillMissingOnly)
        {
            o.keyboardKeysMapping[action] = key;
            o.gamecontrollerButtonsMapping[action] = button;
            o.gamecontrollerAxisMapping[action] = axis;
            continue;
        }
        // The button must be tried before the axis. Action 1 in the default table has no button,
        // so this leaves -1 and the next test takes PAD_AXIS_LY. Action 41 gets PAD_Y here, and
        // the next test then fails.
        if (o.gamecontrollerButtonsMapping[action] == -1 && o.gamecontrollerAxisMapping[action] == -1)
            o.gamecontrollerButtonsMapping[action] = button;
        if (o.gamecontrollerButtonsMapping[action] == -1 && o.gamecontrollerAxisMapping[action] == -1)
            o.gamecontrollerAxisMapping[action] = axis;
        // The key is judged apart from the pad, so an action with just a pad binding still gets
        // its default key.
        if (o.keyboardKeysMapping[action] == -1)
            o.keyboardKeysMapping[action] = key;
    }
}

bool KeyDownForAction(int row)
{
    int key = BoundKey(row);
    return key >= 0 && KeyTableDown(keyState, key);
}

bool KeyPressedForAction(int row)
{
    int key = BoundKey(row);
    return key >= 0 && KeyTableDown(keyState, key) && !KeyTableDown(keyStatePrevious, key);
}

bool KeyReleasedForAction(int row)
{
    int key = BoundKey(row);
    return key >= 0 && !KeyTableDown(keyState, key) && KeyTableDown(keyStatePrevious, key);
}

bool PadButtonDownForAction(int row) { return PadButtonDown(BoundButton(row)); }
bool PadButtonPressedForAction(int row) { return PadButtonPressed(BoundButton(row)); }
bool PadButtonReleasedForAction(int row) { return PadButtonReleased(BoundButton(row)); }

int BindingKind(int row)
{
    // The button is tested first, so a row with both counts as a button, in line with PadValue.
    if (BoundButton(row) >= 0)
        return 0;
    if (BoundAxis(row) >= 0)
        return 1;
    return -1;
}

float PadValue(int row)
{
    int button = BoundButton(row);
    if (button >= 0)
        return PadButtonDown(button) ? 1.0f : 0.0f;
    int axis = BoundAxis(row);
    return axis >= 0 ? PadAxisValue(axis) : 0.0f;
}

float PreviousPadValue(int row, bool axisFirst)
{
    int button = BoundButton(row);
    int axis = BoundAxis(row);
    // Matters for a row with both a button and an axis: with the axis at 0.4 last frame and the
    // button up, axisFirst gives 0.4, otherwise the result is 0. An axis at rest leaves the answer
    // to the button.
    if (axisFirst && axis >= 0 && PreviousPadAxisValue(axis) != 0.0f)
        return PreviousPadAxisValue(axis);
    if (button >= 0)
        return PadButtonWasDown(button) ? 1.0f : 0.0f;
    return axis >= 0 ? PreviousPadAxisValue(axis) : 0.0f;
}

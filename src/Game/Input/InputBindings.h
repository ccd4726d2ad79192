#pragma once
// The configurable bindings: one keyboard key, one pad button and one pad axis per action number, kept in
// the running options (GetSettings().options). The queries here are what the game's dispatcher, the menus,
// the tutorial and the HUD ask about an action. Rows outside 0..255 and unbound entries are never down.
class Options;

// Default tables (the pad tables by pad input type: 1, 2, or the default table for any other value).
int DefaultKeyBinding(int action);
int DefaultPadButton(int action, int inputType);
int DefaultPadAxis(int action, int inputType);
void WriteDefaultKeyBindings(Options& options);
void WritePadMappingTables(Options& options, int inputType);

// Over the running options.
void SetDefaultKeyBindings();
void BuildPadMappingTables();
// The three default tables of the current pad input type into options (null: the running options).
// Without fillMissingOnly everything is replaced; with it the default button is taken only when neither
// a button nor an axis is bound, the default axis only when still neither is, the key only when unbound.
void ResetBindings(Options* options, bool fillMissingOnly);

bool KeyDownForAction(int row);
bool KeyPressedForAction(int row);
bool KeyReleasedForAction(int row);
bool PadButtonDownForAction(int row);
bool PadButtonPressedForAction(int row);
bool PadButtonReleasedForAction(int row);
// 0 a pad button is bound, 1 a pad axis, -1 neither.
int BindingKind(int row);
// The bound button as 1 or 0 (the button wins), else the bound axis's value, else 0.
float PadValue(int row);
// As PadValue over the previous frame; with axisFirst a non-zero previous axis value wins over the button.
float PreviousPadValue(int row, bool axisFirst);

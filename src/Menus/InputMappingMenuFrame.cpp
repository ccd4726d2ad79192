/*
 * Shows the key and gamepad bindings as two lists, of which the one for the current mode is
 * visible, and lets the player rebind a row through an overlay. Clicking a row stores the row
 * index in actionLabel's tag and its present input in bindingButton's tag, and sets capturing; the
 * next Update opens the overlay, and later updates read keyboard or pad until an input arrives.
 * The result waits in bindingButton's tag and capturedKind until OK writes it to the options and
 * unbinds what conflicts, or Cancel drops it. In the pad tables an entry of -1 means unbound, and
 * the setters leave an action with a button or an axis, not both. The name functions return shared
 * buffers, so their result must be used before the next call.
 */
#include "Menus/InputMappingMenuFrame.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace input_mapping_detail
{
// One line of a list: the action indexes the mapping arrays of Options, and the label id names its
// text. The position in kListed is the row index that the buttons carry as their tag.
struct ListedRow
{
    int action;
    int labelId;
};
// Row order of both lists; the first nine rows form the left column. The last four are pad-only.
constexpr ListedRow kListed[InputMappingMenuFrame::kListedActionCount] = {
    {38, 1066}, {37, 1067}, {1, 1068},   {2, 1069},  {3, 1070},  {4, 1071},  {29, 1082}, {75, 1074}, {84, 1227},
    {31, 1075}, {41, 1080}, {89, 822},   {64, 1081}, {57, 1192}, {81, 1091}, {82, 1092}, {79, 1093}, {80, 1094},
};
// The six pairs of opposite directions that share one pad axis.
constexpr int kAxisPairs[6][2] = {{26, 27}, {24, 25}, {1, 2}, {3, 4}, {81, 82}, {79, 80}};
// Axis name texts of axes 0..7.
constexpr int kAxisNames[8] = {786, 787, 789, 790, 788, 791, 792, 793};
// Both formats take one integer: the button's index as it is, or for axes past the eight named
// ones the index less 8.
constexpr int kTextButtonFormat = 785;
constexpr int kTextAxisFormat = 795;
// Keys with their own texts.
struct KeyText
{
    int key;
    int textId;
};
// Looked up before the keyboard table, so these keys get a translated text in place of the table's
// name. Two keys may share a text, as the first two do.
constexpr KeyText kKeyTexts[] = {
    {K_Bksp, 782}, {K_Del, 782}, {K_Space, 780}, {K_Enter, 781},
    {K_Up, 776},   {K_Down, 777}, {K_Left, 778},  {K_Right, 779},
};
// Keys a capture never takes: they leave the overlay or change the focus.
constexpr int kUncapturedKeys[] = {K_Esc, K_Tab, K_Shift};

// Sizes at scale 1.
constexpr int kRowStep = 60, kRowStepAt720 = 59;
// This offset places the list's heading, and the rows count on from it: at scale 1 the first row's
// middle is at 20 + 60 = 80, or at 5 + 59 = 64 on a 720-line screen.
constexpr int kFirstOffset = 20, kFirstOffsetAt720 = 5;
constexpr int kHeaderMinWidth = 200;
constexpr int kHeaderMiddleY = 24;
constexpr int kOverlayWidth = 700, kOverlayHeight = 400;
constexpr int kBottomMargin = 10;
constexpr int kRowTextInsetX = 20, kRowTextInsetY = 12;
constexpr int kCapturingNoticeY = 50;
constexpr uint8_t kBindingColour[4] = {250, 250, 210, 255};
constexpr uint8_t kNoticeColour[4] = {255, 0, 0, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// Each buffer is overwritten by the next call of its name function. Keys and pad inputs have
// separate ones, so one key name and one pad name can be held at the same time.
char16_t g_keyNameBuffer[InputMappingMenuFrame::kNameCapacity];
char16_t g_padNameBuffer[InputMappingMenuFrame::kNameCapacity];

// Turns a missing text into an empty string, so the result can be formatted, copied or drawn
// without a null check.
const char16_t* Text(int id)
{
    const char16_t* text = StrMgr::GetTextByIndex(id);
    return text ? text : u"";
}

// Returns the buffer it filled, which lets the name functions copy and return in one step. A null
// text clears the buffer.
const char16_t* CopyName(char16_t* buffer, const char16_t* text)
{
    WStrCopyN(buffer, text ? text : u"", InputMappingMenuFrame::kNameCapacity);
    return buffer;
}

bool InPair(int action, const int (&pair)[2]) { return action == pair[0] || action == pair[1]; }
// Axes 4 and 5 stand for the two halves of one axis, so the conflict check must treat them as
// equal.
bool IsAxis45(int axis) { return axis == 4 || axis == 5; }

// These three return references, so callers assign through them. They do not check the action; the
// pad setters test it against ACTION_TABLE_SIZE first.
int& KeyEntry(Options& o, int action) { return o.keyboardKeysMapping[action]; }
int& ButtonEntry(Options& o, int action) { return o.gamecontrollerButtonsMapping[action]; }
int& AxisEntry(Options& o, int action) { return o.gamecontrollerAxisMapping[action]; }

// The static callbacks below get the page as a void pointer, so each control that uses one must
// have its userData set to this page.
InputMappingMenuFrame* Page(void* frame) { return static_cast<InputMappingMenuFrame*>(frame); }
// The downcast holds because BuildBindingList installs this callback, and it does so on
// ActionBindButton rows.
void OnRow(void* frame, SpriteButton* row) { Page(frame)->OnBindingRow(static_cast<ActionBindButton*>(row)); }
void OnRearm(void* frame) { Page(frame)->RearmCapture(); }
void OnOk(void* frame) { Page(frame)->ApplyCapture(); }
void OnCancel(void* frame) { Page(frame)->CancelCapture(); }
void OnKeyboard(void* frame) { Page(frame)->OnKeyboardButton(); }
void OnPad(void* frame) { Page(frame)->OnPadButton(); }
void OnReset(void* frame) { Page(frame)->OnResetButton(); }

// A caption takes the place of the text id; pass null to use the id. The button is neither sized
// nor added to a parent here.
ResizableButton* MakeBarButton(int textId, const char16_t* caption, int font)
{
    ResizableButton* button = caption ? new ResizableButton(caption) : new ResizableButton(textId);
    button->SetStyle(14, 3, 4, 5, font);
    button->interactive = 1;
    button->focusable = 1;
    return button;
}

// The flags choose which point of the item lands on (x, y): right and bottom together put its
// lower right corner there, the two centre flags its middle.
void Place(MenuItem* item, int x, int y, uint32_t flags)
{
    item->anchorMode = MENU_ANCHOR_OFFSET;
    item->flags = flags;
    item->baseX = x;
    item->baseY = y;
}
} // namespace input_mapping_detail

using namespace input_mapping_detail;

// The device seen by the previous Update. Being static, it outlives the page, so a switch made
// while the page was closed still shows as a change on the next Update.
int InputMappingMenuFrame::s_lastInputDevice = 0;

// --- ActionBindButton ----------------------------------------------------------------------------------------

ActionBindButton::ActionBindButton(const char16_t* label, const char16_t* binding) : ResizableButton(0)
{
    // The base button is built with text id 0; the two texts are kept in this class's own fields
    // and drawn by its Draw.
    SetTexts(label, binding);
}

void ActionBindButton::SetTexts(const char16_t* label, const char16_t* binding)
{
    // Longer texts are cut to the fields' 63 units.
    WStrCopyN(labelText, label ? label : u"", kTextCapacity);
    WStrCopyN(bindingText, binding ? binding : u"", kTextCapacity);
}

void ActionBindButton::Draw()
{
    // The base draws the button first so that both texts lie on top of it.
    ResizableButton::Draw();
    if (!font)
        return;
    uint8_t colour[4];
    CaptionColour(colour);
    // The binding has a fixed colour while the label follows the button's state, so the font's
    // attributes are saved around both changes.
    font->PushAttributes();
    font->SetColor(colour);
    font->DrawString(labelText, float(x + int(scrollX) + MenuScaled(kRowTextInsetX)),
                     float(y + int(scrollY) + MenuScaled(kRowTextInsetY)), 0);
    font->SetColor(kBindingColour);
    // Anchored at the lower right corner, so a longer binding grows to the left, towards the
    // label.
    font->DrawString(bindingText, float(x + int(scrollX) + width - MenuScaled(kRowTextInsetX)),
                     float(y + int(scrollY) + height - MenuScaled(kRowTextInsetY)), TEXT_RIGHT | TEXT_BOTTOM);
    font->PopAttributes();
    font->SetColor(kWhite);
}

// --- names and tables ----------------------------------------------------------------------------------------

int InputMappingMenuFrame::ListedAction(int row)
{
    // An index outside the list gives -1, which callers can test. The overlay's row tag is -1 when
    // no row has been chosen, so that case passes through here too.
    return row >= 0 && row < kListedActionCount ? kListed[row].action : -1;
}

int InputMappingMenuFrame::ListedLabelId(int row)
{
    return row >= 0 && row < kListedActionCount ? kListed[row].labelId : -1;
}

// Finds the action for the opposite direction: 1 gives 2, 82 gives 81, and an action outside the
// pairs, such as 38, gives -1. The result also tells whether an action can be bound to an axis at
// all.
int InputMappingMenuFrame::AxisPartner(int action)
{
    for (const auto& pair : kAxisPairs)
    {
        if (action == pair[0])
            return pair[1];
        if (action == pair[1])
            return pair[0];
    }
    return -1;
}

const char16_t* InputMappingMenuFrame::KeyName(int key)
{
    // The settings file may hold anything: nothing is read past the 96-key table.
    if (key < 0 || key >= KEY_COUNT)
        return CopyName(g_keyNameBuffer, Text(kTextUnbound));
    for (const KeyText& special : kKeyTexts)
        if (special.key == key)
            return CopyName(g_keyNameBuffer, Text(special.textId));
    // The table's name, read no further than its own field even without a terminator.
    const KeyDefinition& definition = GetKeyboard().keys[key];
    char name[KeyDefinition::MAX_NAME_LEN] = {};
    std::memcpy(name, definition.name, KeyDefinition::MAX_NAME_LEN - 1);
    CharToWideCopyN(name, g_keyNameBuffer, kNameCapacity);
    return g_keyNameBuffer;
}

const char16_t* InputMappingMenuFrame::PadInputName(int index, bool button)
{
    // Unbound entries hold -1, and any other negative value is named the same way.
    if (index < 0)
        return CopyName(g_padNameBuffer, Text(kTextUnbound));
    // Button 3 is formatted with the number 3, axis 5 takes the sixth name in kAxisNames, and axis
    // 9 is formatted with 9 - 8 = 1.
    if (button)
        WStringFormatChecked(g_padNameBuffer, kNameCapacity, Text(kTextButtonFormat), "d", index);
    else if (index < 8)
        CopyName(g_padNameBuffer, Text(kAxisNames[index]));
    else
        WStringFormatChecked(g_padNameBuffer, kNameCapacity, Text(kTextAxisFormat), "d", index - 8);
    return g_padNameBuffer;
}

// Binds a button and drops the action's axis, leaving a paired action untouched. An action that
// leaves an axis goes through ReplacePadAxisByButton instead, because its partner is affected too.
void InputMappingMenuFrame::SetPadButtonBinding(Options& o, int action, int button)
{
    if (action < 0 || action >= ACTION_TABLE_SIZE)
        return;
    ButtonEntry(o, action) = button;
    AxisEntry(o, action) = -1;
}

void InputMappingMenuFrame::SetPadAxisBinding(Options& o, int action, int axis)
{
    if (action < 0 || action >= ACTION_TABLE_SIZE)
        return;
    // A pair shares its axis; 4 and 5 are one axis, so the partner takes the other half.
    const int partner = AxisPartner(action);
    // With axis 4 for action 1, action 2 gets 5; with axis 0 both get 0. The partner loses its
    // button, since an axis binding covers both directions.
    if (partner >= 0)
    {
        AxisEntry(o, partner) = axis == 4 ? 5 : axis == 5 ? 4 : axis;
        ButtonEntry(o, partner) = -1;
    }
    AxisEntry(o, action) = axis;
    ButtonEntry(o, action) = -1;
}

// Used when an action moves from an axis to a button. The axis served both directions, so the
// partner is unbound as well: giving action 81 a button leaves 82 with neither button nor axis
// until it is bound itself.
void InputMappingMenuFrame::ReplacePadAxisByButton(Options& o, int action, int button)
{
    if (action < 0 || action >= ACTION_TABLE_SIZE)
        return;
    const int partner = AxisPartner(action);
    if (partner >= 0)
    {
        ButtonEntry(o, action) = AxisEntry(o, action) = -1;
        ButtonEntry(o, partner) = AxisEntry(o, partner) = -1;
    }
    ButtonEntry(o, action) = button;
    AxisEntry(o, action) = -1;
}

// Takes the action's new input away from others that hold it. It reads that input from the
// options, so it must run after the new binding has been stored. Kind 0 compares buttons, any
// other kind compares axes.
void InputMappingMenuFrame::ClearPadConflicts(Options& o, int action, int kind)
{
    if (action < 0 || action >= ACTION_TABLE_SIZE)
        return;
    if (kind == 0)
    {
        const int button = ButtonEntry(o, action);
        // The action itself is skipped, or it would lose the button it was just given.
        auto clear = [&](int v) {
            if (v != action && ButtonEntry(o, v) == button)
                ButtonEntry(o, v) = -1;
        };
        // Buttons are compared for the listed actions and the menu action. Actions outside these,
        // such as 24 to 27, keep theirs even when it is the same button.
        for (const ListedRow& listed : kListed)
            clear(listed.action);
        clear(kMenuAction);
        return;
    }
    // Which axis actions keep their axis whatever it is: the action's own pair, and for the two turret and
    // camera pairs the look pairs beside them (and the reverse).
    bool dropped[ACTION_TABLE_SIZE] = {};
    // A marked action is dropped from the check, not from the pad: it keeps its axis.
    dropped[action] = true;
    auto drop = [&](std::initializer_list<int> actions) {
        for (int a : actions)
            dropped[a] = true;
    };
    // For action 24 the marks cover 24, 25 and 79 to 82, so 26 and 27 can still lose the axis, as
    // can 1 to 4. For action 81 they cover 24 to 27, 81 and 82, which leaves 79 and 80 open to
    // clearing.
    if (InPair(action, kAxisPairs[2]))
        drop({1, 2});
    else if (InPair(action, kAxisPairs[3]))
        drop({3, 4});
    else if (InPair(action, kAxisPairs[1]))
        drop({24, 25, 79, 80, 81, 82});
    else if (InPair(action, kAxisPairs[0]))
        drop({26, 27, 79, 80, 81, 82});
    else if (InPair(action, kAxisPairs[5]))
        drop({24, 25, 26, 27, 79, 80});
    else if (InPair(action, kAxisPairs[4]))
        drop({24, 25, 26, 27, 81, 82});
    const int axis = AxisEntry(o, action);
    // Besides an equal axis, 4 and 5 clash with each other. If action 81 is bound to axis 4 while
    // 1 holds 5 and 2 holds 4, both 1 and 2 are cleared, although 1 has a different number.
    for (const auto& pair : kAxisPairs)
        for (int v : pair)
            if (!dropped[v] && (AxisEntry(o, v) == axis || (IsAxis45(AxisEntry(o, v)) && IsAxis45(axis))))
                AxisEntry(o, v) = -1;
}

// --- the page ------------------------------------------------------------------------------------------------

InputMappingMenuFrame* InputMappingMenuFrame::GetInstance() { return MenuFrameSingleton<InputMappingMenuFrame>::Get(); }
InputMappingMenuFrame* InputMappingMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<InputMappingMenuFrame>::GetIfAny();
}
void InputMappingMenuFrame::ReleaseInstance() { MenuFrameSingleton<InputMappingMenuFrame>::Release(this); }

InputMappingMenuFrame::InputMappingMenuFrame() : SettingsMenuFrame("InputMapping", kFrameType)
{
    if (title)
        title->SetTextId(kTextTitle);
    keyboardPanel = BuildPanel(&keyboardList, &keyboardHeader, 0, kTextKeyboardTitle, false);
    BuildCaptureOverlay();
    padPanel = BuildPanel(&padList, &padHeader, 1, kTextPadTitle, true);
    // Both panels share one place on the screen; Show and Hide decide which is seen. Their slide
    // targets keep the same y, so they move sideways.
    for (MenuPanel* panel : {keyboardPanel, padPanel})
    {
        AddItem(panel);
        panel->SetSlideTargetsEx(float(panel->baseX), float(panel->baseY), float(width + panel->width / 2),
                                 float(panel->baseY));
    }
    // Added after both panels, the overlay follows them in the child order. OnEnter also puts it
    // ahead of them for input.
    AddItem(captureOverlay);
    // The dimming layer goes behind the other children and gets input after them, so it neither
    // covers the lists nor takes their clicks.
    if (dimOverlay)
    {
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    MarkTabSelected(TAB_INPUT_MAPPING);
    SetPosition(0, 0);

    const int margin = MenuScaled(kBottomMargin);
    keyboardButton = MakeBarButton(kTextKeyboardButton, nullptr, 1);
    keyboardButton->userData = this;
    keyboardButton->onClick = &OnKeyboard;
    AddItem(keyboardButton);
    // The size has to be settled here, because the pad button's position is worked out from this
    // button's width.
    keyboardButton->UpdateSize();
    Place(keyboardButton, ScreenWidth - margin, height - margin, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM);
    padButton = MakeBarButton(kTextPadButton, nullptr, 1);
    padButton->userData = this;
    padButton->onClick = &OnPad;
    AddItem(padButton);
    padButton->UpdateSize();
    // Two margins and the keyboard button lie to its right: with a margin of 10 and a keyboard
    // button 200 wide, this one's right edge is at ScreenWidth - 220.
    Place(padButton, ScreenWidth - keyboardButton->width - 2 * margin, height - margin,
          MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM);
    resetButton = MakeBarButton(kTextResetButton, nullptr, 1);
    resetButton->userData = this;
    resetButton->onClick = &OnReset;
    // The shared alert asks first; the callback runs only on OK.
    resetButton->confirmTextId = kTextResetConfirm;
    AddItem(resetButton);
    resetButton->UpdateSize();
    Place(resetButton, margin, height - margin, MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM);
    // The second pair of targets lies below the page's lower edge by the button's own height, so
    // the bar buttons move straight down and out of view.
    for (ResizableButton* button : {keyboardButton, padButton, resetButton})
        button->SetSlideTargetsEx(float(button->baseX), float(button->baseY), float(button->baseX),
                                  float(height + button->height));
    // Repeated because the three bar buttons were added and placed after the first call.
    SetPosition(0, 0);
    frameType = kFrameType;
}

// Builds a fixed-size panel holding a header and a nested panel with the rows. The outer panel is
// returned for the caller to add to the page; the inner list and the header come back through the
// pointers, because they are shown and styled separately.
MenuPanel* InputMappingMenuFrame::BuildPanel(MenuPanel** list, ResizableButton** header, int headerId, int titleId,
                                             bool pad)
{
    const int barH = MenuScaled(kTopBarHeight);
    // A missing bar is given the scaled standard height, so the list keeps its distance from that
    // edge.
    const int topH = topBar ? topBar->height : barH;
    const int bottomH = bottomBar ? bottomBar->height : barH;
    // The panel takes 80 percent of the width and starts at 10 percent: on a screen 1280 wide it
    // is 1024 wide and starts at x 128.
    const int w = int(0.8f * float(ScreenWidth));
    const int h = std::max(1, ScreenHeight - topH - bottomH);
    MenuPanel* panel = new MenuPanel(14, 0, 0, MENU_LAYOUT_COLUMN, w, h);
    panel->sizeMode = MENU_SIZE_FIXED;
    panel->pressImmediately = 1;
    Place(panel, int(0.1f * float(ScreenWidth)), topH, MENU_ALIGN_LEFT | MENU_ALIGN_TOP);

    ResizableButton* headerButton = MakeBarButton(kTextHeader, nullptr, 1);
    // The tag tells the headers apart: SelectMode shows the keyboard list for 0 and the pad list
    // for any other value.
    headerButton->tag = headerId;
    headerButton->minWidth = MenuScaled(kHeaderMinWidth);
    panel->AddItem(headerButton);
    headerButton->UpdateSize();
    Place(headerButton, w / 2, MenuScaled(kHeaderMiddleY), MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);
    // The header is hidden and takes no clicks, but it must exist: SelectMode is given a header
    // and reads the choice from its tag.
    headerButton->Hide();
    headerButton->interactive = 0;
    *header = headerButton;

    MenuPanel* rows = new MenuPanel(panel, MENU_LAYOUT_COLUMN, w, h);
    rows->sizeMode = MENU_SIZE_FIXED;
    rows->pressImmediately = 1;
    Place(rows, 0, 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    BuildBindingList(rows, titleId, pad);
    *list = rows;
    return panel;
}

// The row must be a listed one, since its action indexes the mapping arrays without a check. The
// binding points into a shared name buffer, so copy it before asking for another row.
void InputMappingMenuFrame::RowTexts(int row, bool pad, const char16_t** label, const char16_t** binding) const
{
    const Options& o = GetSettings().options;
    const int action = ListedAction(row);
    *label = Text(ListedLabelId(row));
    // On the pad a button wins over an axis. With neither set, the axis entry of -1 reaches
    // PadInputName and comes out as the unbound text.
    if (!pad)
        *binding = KeyName(o.keyboardKeysMapping[action]);
    else if (o.gamecontrollerButtonsMapping[action] != -1)
        *binding = PadInputName(o.gamecontrollerButtonsMapping[action], true);
    else
        *binding = PadInputName(o.gamecontrollerAxisMapping[action], false);
}

void InputMappingMenuFrame::BuildBindingList(MenuPanel* list, int titleId, bool pad)
{
    // A 720-line screen packs the rows a little closer.
    const bool at720 = ScreenHeight == 720;
    const int step = MenuScaled(at720 ? kRowStepAt720 : kRowStep);
    const int first = MenuScaled(at720 ? kFirstOffsetAt720 : kFirstOffset);
    SpriteLabel* heading = new SpriteLabel(1, titleId, list, 0);
    Place(heading, list->width / 2, first, MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);
    int y = first;
    for (int i = 0; i < kListedActionCount; ++i)
    {
        // The right column starts again at the height of the left one.
        if (i == kColumnRows)
            y = first;
        y += step;
        // The pad-only rows are left out of the keyboard list. The skip comes after the step, so
        // it changes no other row's place.
        if (!pad && i >= kKeyboardRowCount)
            continue;
        const char16_t *label = nullptr, *binding = nullptr;
        // The texts are safe to reuse in the next round because the row's constructor copies them
        // into its own fields.
        RowTexts(i, pad, &label, &binding);
        ActionBindButton* row = new ActionBindButton(label, binding);
        row->SetStyle(14, 3, 4, 5, 0);
        row->interactive = 1;
        row->focusable = 1;
        row->minWidth = list->width / 2;
        // The row index is the link back to kListed: a click, a refresh and a search by row all go
        // through this tag.
        row->tag = i;
        row->userData = this;
        row->onClickSender = &OnRow;
        list->AddItem(row);
        row->UpdateSize();
        // The columns are centred at one and three quarters of the width: 256 and 768 in a list
        // 1024 wide. Each row is at least half the list wide, so the two columns meet in the
        // middle.
        Place(row, i < kColumnRows ? list->width / 4 : 3 * list->width / 4, y, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);
    }
}

void InputMappingMenuFrame::BuildCaptureOverlay()
{
    const int barH = MenuScaled(kTopBarHeight);
    const int topH = topBar ? topBar->height : barH;
    const int bottomH = bottomBar ? bottomBar->height : barH;
    const int w = MenuScaled(kOverlayWidth), h = MenuScaled(kOverlayHeight);
    // The panel frame drawn all black is a black box: the toolkit's panels take no tint, so it is filled.
    captureOverlay = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, w, h);
    captureOverlay->colorFill = 1;
    captureOverlay->sizeMode = MENU_SIZE_FIXED;
    captureOverlay->pressImmediately = 1;
    // Centres the box between the bars, not on the screen. With 720 lines, bars of 60 and a box of
    // 400 the top is (720 - 60 - 400 - 60) / 2 + 60 = 160, which leaves 100 above and below.
    Place(captureOverlay, (ScreenWidth - w) / 2, (ScreenHeight - bottomH - h - topH) / 2 + topH,
          MENU_ALIGN_LEFT | MENU_ALIGN_TOP);

    SpriteLabel* heading = new SpriteLabel(1, kTextCaptureTitle, captureOverlay, 0);
    Place(heading, w / 2, h / 2 - MenuScaled(80), MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);
    // The text is a placeholder until RefreshCaptureTexts sets the action's name. The label's tag
    // holds the row being rebound.
    actionLabel = new SpriteLabel(0, u"dummy", captureOverlay, 0);
    Place(actionLabel, w / 2, h / 2 - MenuScaled(40), MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);

    // Its tag carries the input waiting for OK, a key or a pad index depending on the mode. A
    // click on it starts another capture.
    bindingButton = MakeBarButton(0, u"dummy", 0);
    bindingButton->minWidth = w / 4;
    bindingButton->userData = this;
    bindingButton->onClick = &OnRearm;
    captureOverlay->AddItem(bindingButton);
    bindingButton->UpdateSize();
    Place(bindingButton, w / 2, h / 2 + MenuScaled(40), MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);

    cancelButton = new ResizableButton(kTextCancel);
    cancelButton->SetStyle(14, 454, 455, 456, 0);
    cancelButton->interactive = 1;
    cancelButton->focusable = 1;
    cancelButton->textOffsetX = cancelButton->textOffsetY = -10;
    cancelButton->minWidth = w / 4;
    cancelButton->userData = this;
    cancelButton->onClick = &OnCancel;
    captureOverlay->AddItem(cancelButton);
    cancelButton->UpdateSize();
    // Cancel ends 40 units left of the middle and OK starts 40 units right of it, so the gap
    // between them stays the same whatever the length of their texts.
    Place(cancelButton, w / 2 - MenuScaled(40), h / 2 + MenuScaled(100), MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER);

    okButton = new ResizableButton(kTextOk);
    okButton->SetStyle(14, 454, 455, 456, 0);
    okButton->interactive = 1;
    okButton->focusable = 1;
    okButton->textOffsetX = okButton->textOffsetY = -10;
    okButton->minWidth = w / 4;
    okButton->userData = this;
    okButton->onClick = &OnOk;
    captureOverlay->AddItem(okButton);
    okButton->UpdateSize();
    Place(okButton, w / 2 + MenuScaled(40), h / 2 + MenuScaled(100), MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER);
}

// Finds a row button by its row index. The cast passes over the list's heading, which is a child
// too; a row the list does not have, such as a pad-only row in the keyboard list, gives null.
ActionBindButton* InputMappingMenuFrame::Row(MenuPanel* list, int row) const
{
    if (!list)
        return nullptr;
    for (int c = 0; c < list->GetChildCount(); ++c)
        if (ActionBindButton* button = dynamic_cast<ActionBindButton*>(list->GetChild(c)))
            if (button->tag == row)
                return button;
    return nullptr;
}

bool InputMappingMenuFrame::IsOverlayShown() const { return captureOverlay && captureOverlay->visible; }
// Tests the list's own flag, which SelectMode sets, not that of the panel around it.
bool InputMappingMenuFrame::KeyboardListShown() const { return keyboardList && keyboardList->visible; }
bool InputMappingMenuFrame::PadListShown() const { return padList && padList->visible; }
// The row lives in the label's tag; -1 means none has been chosen since the page was entered.
int InputMappingMenuFrame::CapturedRow() const { return actionLabel ? actionLabel->tag : -1; }

// Reads every row's texts from the options again, so it must follow any change to the bindings.
// Sizes are updated as well, because the texts may have changed length.
void InputMappingMenuFrame::RefreshBindingRows(MenuPanel* list, bool pad)
{
    if (!list)
        return;
    for (int c = 0; c < list->GetChildCount(); ++c)
    {
        ActionBindButton* row = dynamic_cast<ActionBindButton*>(list->GetChild(c));
        if (!row)
            continue;
        const char16_t *label = nullptr, *binding = nullptr;
        RowTexts(row->tag, pad, &label, &binding);
        row->SetTexts(label, binding);
        row->UpdateSize();
    }
    // Position less base offset is the origin the list was last placed from. Passing it back lays
    // the resized rows out again without moving the list.
    list->SetPosition(list->x - list->baseX, list->y - list->baseY);
}

void InputMappingMenuFrame::RefreshCurrentList()
{
    if (mode == 0)
        RefreshBindingRows(keyboardList, false);
    else
        RefreshBindingRows(padList, true);
    SetPosition(0, 0);
}

// Shows the list that belongs to the header and marks that header as chosen. The panels are left
// to the caller, which must also set mode beforehand: the pad threshold goes by mode, not by the
// header's tag.
void InputMappingMenuFrame::SelectMode(ResizableButton* header)
{
    if (!header)
        return;
    keyboardList->Hide();
    // Both lists are hidden and both headers set back first, so the result does not depend on
    // which one was chosen before.
    padList->Hide();
    keyboardHeader->SetStyle(14, 3, 4, 5, 1);
    padHeader->SetStyle(14, 3, 4, 5, 1);
    if (header->tag == 0)
        keyboardList->Show();
    else
        padList->Show();
    header->SetStyle(14, 7, 8, 9, 1);
    // A resting stick must not switch the device while the pad list is chosen.
    if (mode == 1)
        PadPressThreshold = kPadListThreshold;
    SetPosition(0, 0);
}

void InputMappingMenuFrame::OnKeyboardButton()
{
    keyboardPanel->Show();
    padPanel->Hide();
    // Must be set before SelectMode, which reads it. The pad handler below follows the same order.
    mode = 0;
    SelectMode(keyboardHeader);
    SetFocus(focusedItem, nullptr);
}

void InputMappingMenuFrame::OnPadButton()
{
    padPanel->Show();
    keyboardPanel->Hide();
    mode = 1;
    SelectMode(padHeader);
    SetFocus(focusedItem, nullptr);
}

void InputMappingMenuFrame::OnResetButton()
{
    ResizableButton* header = nullptr;
    // Resets the bindings of the device on show and leaves the other device's to its own page.
    if (mode == 1)
    {
        BuildPadMappingTables();
        header = padHeader;
    }
    else
    {
        SetDefaultKeyBindings();
        header = keyboardHeader;
    }
    SelectMode(header);
    // Saved at once rather than on leaving. The rows are refreshed afterwards because they still
    // hold copies of the old names.
    GetSettings().Save();
    RefreshCurrentList();
    SetFocus(focusedItem, nullptr);
}

void InputMappingMenuFrame::OnEnter()
{
    // The page opens on the list of the device in use. The two bar buttons change mode later
    // without changing this setting.
    mode = GetSettings().options.desktopInputType;
    blinkTimer = 0.0f;
    // The overlay takes input ahead of both panels, which it covers when it is open.
    PrioritizeChildInput(captureOverlay);
    DeprioritizeChildInput(keyboardPanel);
    DeprioritizeChildInput(padPanel);
    captureOverlay->Hide();
    keyboardPanel->Hide();
    padPanel->Hide();
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    // Any value other than 0 opens the pad list.
    if (mode != 0)
    {
        SelectMode(padHeader);
        padPanel->Show();
    }
    else
    {
        SelectMode(keyboardHeader);
        keyboardPanel->Show();
    }
    // The bindings may have changed since the rows were built, and the page object can be entered
    // more than once.
    RefreshCurrentList();
    // The back button is drawn over the lists and takes the pointer before them.
    if (backButton && backButton->parent)
    {
        backButton->parent->BringChildToFront(backButton);
        backButton->parent->PrioritizeChildInput(backButton);
    }
    // Clears what an unfinished capture left behind; with capturing still set, the next Update
    // would open the overlay by itself.
    capturing = false;
    captureOrigin = nullptr;
    if (actionLabel)
        actionLabel->tag = -1;
    if (tabs[TAB_INPUT_MAPPING])
        SetFocus(tabs[TAB_INPUT_MAPPING], nullptr);
}

void InputMappingMenuFrame::OnLeave()
{
    // The raised demand on the stick belongs to the pad list, so the threshold is changed back on
    // the way out.
    if (mode == 1)
        PadPressThreshold = kPadLeaveThreshold;
    // This is where rebound keys are written: ApplyCapture changes the options but saves by itself
    // just for the first pad change.
    GetSettings().Save();
}

// --- the capture ---------------------------------------------------------------------------------------------

void InputMappingMenuFrame::OnBindingRow(ActionBindButton* row)
{
    if (!row)
        return;
    // Remembered so that the focus can return to this row when the overlay closes.
    captureOrigin = row;
    // Both panels stop reacting while the overlay is open. Setting capturing then makes the next
    // Update open it.
    keyboardPanel->Disable();
    padPanel->Disable();
    capturing = true;
    const Options& o = GetSettings().options;
    const int action = ListedAction(row->tag);
    if (action < 0)
        return;
    if (mode != 0 && PadListShown())
    {
        // The present binding is loaded as the pending one, so pressing OK without a new input
        // stores the same binding again. A kind of -1 records that the action has neither button
        // nor axis.
        if (o.gamecontrollerButtonsMapping[action] != -1)
        {
            bindingButton->tag = o.gamecontrollerButtonsMapping[action];
            capturedKind = 0;
        }
        else
        {
            bindingButton->tag = o.gamecontrollerAxisMapping[action];
            capturedKind = bindingButton->tag != -1 ? 1 : -1;
        }
    }
    else if (mode == 0 && KeyboardListShown())
        bindingButton->tag = o.keyboardKeysMapping[action];
    // The row must be stored before the texts are refreshed, since the action's name is looked up
    // from this tag.
    actionLabel->tag = row->tag;
    RefreshCaptureTexts();
    SetPosition(0, 0);
}

// Rewrites the overlay from the two tags and capturedKind, so these must be set before the call.
// The pending input shows here before anything is written to the options.
void InputMappingMenuFrame::RefreshCaptureTexts()
{
    const bool listShown = mode == 0 ? KeyboardListShown() : PadListShown();
    actionLabel->SetText(Text(listShown ? ListedLabelId(CapturedRow()) : -1));
    if (mode == 0)
        bindingButton->SetText(KeyName(bindingButton->tag));
    else
        bindingButton->SetText(PadInputName(bindingButton->tag, capturedKind == 0));
    bindingButton->UpdateSize();
    SetPosition(0, 0);
}

void InputMappingMenuFrame::RearmCapture()
{
    // While a capture is running there is nothing to start again. After one has ended, a click on
    // the binding arrives here and asks for another input.
    if (capturing)
        return;
    capturing = true;
    // The next update opens the overlay again with the focus on the binding.
    captureOverlay->Hide();
}

// Takes a key that is down now and was up in the previous state, so the key that opened the
// overlay is not taken while it is still held.
void InputMappingMenuFrame::CaptureKey()
{
    if (!IsOverlayShown() || !capturing || mode != 0)
        return;
    int captured = -1;
    for (int key = 0; key < KEY_STATE_ENTRIES; ++key)
    {
        bool skipped = false;
        for (int uncaptured : kUncapturedKeys)
            skipped = skipped || key == uncaptured;
        if (!skipped && keyState[key] && !keyStatePrevious[key])
            captured = key; // the highest wins
    }
    // No fresh key leaves the capture running for the next update.
    if (captured < 0)
        return;
    bindingButton->tag = captured;
    RefreshCaptureTexts();
    // Ends the listening but leaves the overlay open, so further keys cannot replace the choice
    // while OK or Cancel is awaited.
    capturing = false;
}

// Looks for an axis first, then for a button. An axis counts just for actions that have an
// opposite, since a lone action could not share it.
void InputMappingMenuFrame::CapturePadInput()
{
    if (!IsOverlayShown() || !capturing || mode != 1)
        return;
    const int action = CapturedAction();
    int captured = -1, kind = -1;
    if (AxisPartner(action) >= 0)
        for (int axis = 0; axis < PAD_AXES && captured < 0; ++axis)
            if (padCurrent.axes[axis] != 0.0f)
            {
                captured = axis;
                kind = 1;
            }
    if (captured < 0)
    {
        const int menuButton = GetSettings().options.gamecontrollerButtonsMapping[kMenuAction];
        // Only a button that went down since the previous state counts, and the lowest one is
        // taken. The button that opened the overlay must be released before it can be chosen.
        for (int button = 0; button < PAD_BUTTONS; ++button)
            if (padCurrent.buttons[button].down && !padPrevious.buttons[button].down)
            {
                // The menu's own button stays with the menu: nothing this frame.
                if (button == menuButton)
                    return;
                captured = button;
                kind = 0;
                break;
            }
    }
    if (captured < 0)
        return;
    bindingButton->tag = captured;
    capturedKind = kind;
    RefreshCaptureTexts();
    capturing = false;
    // Starts the blinking that confirms the choice. While it runs OnBackKey does not cancel, so a
    // captured button that also means back does not close the overlay straight away.
    blinkTimer = kBlinkSeconds;
}

// Writes the pending input to the options for the row in actionLabel's tag, unbinds what conflicts
// with it, refreshes the list and gives the focus back to the row.
void InputMappingMenuFrame::ApplyCapture()
{
    capturing = false;
    captureOverlay->Hide();
    Options& o = GetSettings().options;
    const int action = CapturedAction();
    if (mode == 0)
    {
        keyboardPanel->Show();
        // If the pending key is -1, the comparison below matches other unbound actions, but it
        // writes the -1 they already hold.
        if (action >= 0)
        {
            if (KeyboardListShown())
                o.keyboardKeysMapping[action] = bindingButton->tag;
            // Whatever else held that key lets it go.
            for (const ListedRow& listed : kListed)
                if (listed.action != action && o.keyboardKeysMapping[listed.action] == o.keyboardKeysMapping[action])
                    o.keyboardKeysMapping[listed.action] = -1;
        }
        RefreshBindingRows(keyboardList, false);
    }
    else
    {
        padPanel->Show();
        // Nothing was bound and nothing was captured, so there is no input to store and the tables
        // stay as they are.
        if (capturedKind == -1)
        {
            SetFocus(captureOrigin ? static_cast<MenuItem*>(captureOrigin) : backButton, nullptr);
            return;
        }
        if (PadListShown() && action >= 0)
        {
            // Read before any setter runs, because the setters overwrite both entries. It decides
            // whether the partner has to be unbound too.
            const int previousKind = o.gamecontrollerButtonsMapping[action] != -1 ? 0
                                     : o.gamecontrollerAxisMapping[action] != -1 ? 1
                                                                                 : -1;
            // A new axis is shared with the partner, a button in place of an axis unbinds the
            // partner, and a button in place of a button or of nothing concerns this action alone.
            if (capturedKind == 1)
                SetPadAxisBinding(o, action, bindingButton->tag);
            else if (previousKind == 1)
                ReplacePadAxisByButton(o, action, bindingButton->tag);
            else
                SetPadButtonBinding(o, action, bindingButton->tag);
            // Runs last because it compares the others with the entry that has just been stored.
            ClearPadConflicts(o, action, capturedKind);
            // Records that the pad bindings differ from the defaults and saves straight away the
            // first time. Later changes find the flag set and wait for OnLeave.
            if (o.gamecontrollerDefaultChange == 0)
            {
                o.gamecontrollerDefaultChange = 1;
                GetSettings().Save();
            }
        }
        RefreshBindingRows(padList, true);
    }
    SetPosition(0, 0);
    // The back button takes the focus when no row is remembered.
    SetFocus(captureOrigin ? static_cast<MenuItem*>(captureOrigin) : backButton, nullptr);
}

// Closes the overlay without touching the options. The pending input may stay in its tag, because
// the next click on a row loads that row's binding over it.
void InputMappingMenuFrame::CancelCapture()
{
    capturing = false;
    captureOverlay->Hide();
    (mode == 0 ? keyboardPanel : padPanel)->Enable();
    SetFocus(captureOrigin ? static_cast<MenuItem*>(captureOrigin) : backButton, nullptr);
}

// Back cancels an open overlay and is used up by that. With no overlay, or during the blink, false
// leaves the key to the caller.
bool InputMappingMenuFrame::OnBackKey()
{
    if (blinkTimer <= 0.0f && IsOverlayShown())
    {
        CancelCapture();
        return true;
    }
    return false;
}

// The captures run before the overlay is opened at the end, and they need it visible. A row click
// is therefore followed by one update that opens the overlay, and listening starts with the one
// after it.
void InputMappingMenuFrame::Update()
{
    if (blinkTimer > 0.0f)
    {
        // The timer falls by two per unit of FrameTime, so one cycle of hiding and showing takes
        // half a unit.
        blinkTimer -= 2.0f * FrameTime;
        float whole = 0.0f;
        // The fraction decides: at 1.7 the binding is shown, at 1.3 it is hidden. Once the timer
        // reaches zero or less it is shown, so a blink cannot end with the binding hidden.
        if (blinkTimer > 0.0f && std::modf(blinkTimer, &whole) < 0.5f)
            bindingButton->Hide();
        else
            bindingButton->Show();
    }
    CaptureKey();
    CapturePadInput();
    // The pad took over while the page was up: its list shows what the pad now has.
    const int device = GetSettings().options.desktopInputType;
    // Acts on the change to the pad and not on each frame in which the pad is in use.
    if (device == 1 && s_lastInputDevice != 1)
        RefreshCurrentList();
    s_lastInputDevice = device;
    SettingsMenuFrame::Update();
    // Opens the overlay after a row click or a new request from the binding button; both set
    // capturing while it is hidden.
    if (capturing && !IsOverlayShown())
    {
        captureOverlay->Show();
        SetFocus(bindingButton, nullptr);
    }
}

void InputMappingMenuFrame::Draw()
{
    SettingsMenuFrame::Draw();
    // The notice shows while an input is awaited and goes once one is captured, although the
    // overlay stays open.
    if (!capturing || !captureOverlay)
        return;
    CFont* font = MenuFont(1);
    if (!font)
        return;
    // Drawn after the page so that it lies over the overlay. The colour is set back to white below
    // because the font object is not this page's own.
    font->SetColor(kNoticeColour);
    font->DrawString(Text(kTextCapturing), float(ScreenWidth / 2), float(captureOverlay->y + MenuScaled(kCapturingNoticeY)),
                     TEXT_CENTER_X);
    font->SetColor(kWhite);
}

#pragma once
// The key mapping page (type 7): one of two lists of eighteen game actions (fourteen on the keyboard list,
// whose last four pad-only rows are skipped), each row an ActionBindButton showing the action's name and
// its binding. Choosing a row opens the capture overlay: the next newly pressed key (keyboard list) or pad
// button or deflected axis (pad list) becomes the captured binding; OK writes it into the binding tables of
// the running options and unbinds whatever it collides with, cancel leaves the tables as they were. The
// bottom buttons switch lists (without changing "desktop_input_type") and reset the shown list's table to
// its defaults. Leaving the page writes the settings file; the first pad change also saves at once.
//
// Tables: "keyboard_keys_mapping", "gamecontroller_buttons_mapping", "gamecontroller_axis_mapping", 256
// entries by action number, -1 unbound. An action holds at most one pad binding, a button or an axis.
// Twelve actions form six pairs of opposite directions that share one axis; axes 4 and 5 count as one
// axis and are swapped when copied to the partner.
#include "Menus/SettingsMenuFrame.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

class MenuPanel;
class Options;
class SpriteLabel;

// A row of the key mapping lists: the bar of a ResizableButton with the action's name at its top left and
// the bound input's name right-aligned at its bottom right. Texts longer than 63 units are cut.
class ActionBindButton : public ResizableButton
{
public:
    static constexpr int kTextCapacity = 64; // UTF-16 units with the terminator

    ActionBindButton(const char16_t* label, const char16_t* binding);
    void SetTexts(const char16_t* label, const char16_t* binding);
    void Draw() override;

    char16_t labelText[kTextCapacity] = {};
    char16_t bindingText[kTextCapacity] = {};
};

class InputMappingMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kFrameType = 7;
    static constexpr int kListedActionCount = 18;
    static constexpr int kKeyboardRowCount = 14;
    static constexpr int kColumnRows = 9;
    static constexpr int kAxisActionCount = 12;
    static constexpr int kMenuAction = 78; // its pad button is never captured for another action
    static constexpr int kTextUnbound = 783;
    static constexpr int kTextTitle = 185;
    static constexpr int kTextHeader = 1101;
    static constexpr int kTextKeyboardTitle = 1095;
    static constexpr int kTextPadTitle = 1098;
    static constexpr int kTextCaptureTitle = 1125;
    static constexpr int kTextCancel = 128;
    static constexpr int kTextOk = 155;
    static constexpr int kTextKeyboardButton = 1580;
    static constexpr int kTextPadButton = 1603;
    static constexpr int kTextResetButton = 1604;
    static constexpr int kTextResetConfirm = 1675;
    static constexpr int kTextCapturing = 1593;
    static constexpr int kNameCapacity = 256; // units of the name buffers
    static constexpr float kPadListThreshold = 0.5f;  // the pad press threshold while the pad list is chosen
    static constexpr float kPadLeaveThreshold = 0.1f; // and after leaving the page in pad mode
    static constexpr float kBlinkSeconds = 2.0f;      // timer after a pad capture (it runs at twice the time)

    // The action of a row (0..17), and its label text id; -1 outside the rows.
    static int ListedAction(int row);
    static int ListedLabelId(int row);
    // The partner of an axis action, -1 for actions that take no axis.
    static int AxisPartner(int action);

    // Display names of bindings. Both write into their own buffer, which the next call overwrites. A key
    // outside the 96-key table or a negative value gives text 783, as does -1 for a pad input.
    static const char16_t* KeyName(int key);
    static const char16_t* PadInputName(int index, bool button);

    // The table rules on the running options (tests call them on their own).
    static void SetPadButtonBinding(Options& o, int action, int button);
    static void SetPadAxisBinding(Options& o, int action, int axis);
    static void ReplacePadAxisByButton(Options& o, int action, int button);
    // kind 0 button, 1 axis.
    static void ClearPadConflicts(Options& o, int action, int kind);

    static InputMappingMenuFrame* GetInstance();
    static InputMappingMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    bool OnBackKey() override;

    void RefreshBindingRows(MenuPanel* list, bool pad);
    void RefreshCurrentList();
    void SelectMode(ResizableButton* header);
    void OnBindingRow(ActionBindButton* row);
    void RearmCapture();
    void ApplyCapture();
    void CancelCapture();
    void RefreshCaptureTexts();
    void CaptureKey();
    void CapturePadInput();
    void OnKeyboardButton();
    void OnPadButton();
    void OnResetButton();
    // The row under capture, or -1.
    int CapturedRow() const;
    int CapturedAction() const { return ListedAction(CapturedRow()); }
    bool IsOverlayShown() const;
    // The list of the current mode is the one shown.
    bool KeyboardListShown() const;
    bool PadListShown() const;
    // The rows of a list, in row order.
    ActionBindButton* Row(MenuPanel* list, int row) const;

    MenuPanel* keyboardPanel = nullptr;
    MenuPanel* padPanel = nullptr;
    MenuPanel* keyboardList = nullptr;
    ResizableButton* keyboardHeader = nullptr;
    ResizableButton* padHeader = nullptr;
    MenuPanel* padList = nullptr;
    MenuPanel* captureOverlay = nullptr;
    SpriteLabel* actionLabel = nullptr;   // its tag: the row under capture
    ResizableButton* bindingButton = nullptr; // its tag: the captured binding
    ResizableButton* keyboardButton = nullptr;
    ResizableButton* padButton = nullptr;
    ResizableButton* resetButton = nullptr;
    ResizableButton* cancelButton = nullptr;
    ResizableButton* okButton = nullptr;
    ActionBindButton* captureOrigin = nullptr;
    float blinkTimer = 0.0f;
    int capturedKind = -1; // pad captures: 0 button, 1 axis, -1 none
    int mode = 0;          // 0 keyboard list, any other value the pad list
    bool capturing = false;
    // The input device the page last saw, shared by all pages: a switch to the pad refreshes the list.
    static int s_lastInputDevice;

private:
    InputMappingMenuFrame();
    friend class MenuFrameSingleton<InputMappingMenuFrame>;
    MenuPanel* BuildPanel(MenuPanel** list, ResizableButton** header, int headerId, int titleId, bool pad);
    void BuildBindingList(MenuPanel* list, int titleId, bool pad);
    void BuildCaptureOverlay();
    void RowTexts(int row, bool pad, const char16_t** label, const char16_t** binding) const;
};

#pragma once
// Small input items that turn a press into a callback or a state. SpriteButtonR: a SpriteButton whose press
// and click callbacks also get the button; a release after the button moved (its list scrolled) does
// nothing. SpriteCheckbox: a box of two sprite frames with an optional label beside or above it; any
// release toggles it. SpriteRadio: a checkbox in a numbered group in which a press selects one radio; the
// groups live in one global map, and a radio that goes away leaves its group. StateButton: a two-state
// button with a frame per state and a centred text, flipped by a release over it. Main thread only.
#include "SDK/Menus/menu_controls/SpriteButton.h"

#include <utility>

using MenuItemCallback = void (*)(void* userData, MenuItem* item);

class SpriteButtonR : public SpriteButton
{
public:
    // Every SpriteButton constructor, with both callbacks cleared.
    template <class... A>
    explicit SpriteButtonR(A&&... args) : SpriteButton(std::forward<A>(args)...)
    {
    }
    bool OnPointerDown(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override { SetPressed(false); }
    void Activate() override;

    MenuItemCallback pressCallback = nullptr;
    MenuItemCallback clickCallback = nullptr;
};

class SpriteCheckbox : public MenuItem
{
public:
    static constexpr int kLabelCapacity = 64; // UTF-16 units with the terminator

    SpriteCheckbox(MenuContainer* parent, int tickedFrame, int untickedFrame, bool boxAbove);
    SpriteCheckbox(int labelId, MenuContainer* parent, int tickedFrame, int untickedFrame, bool boxAbove, int spriteId);
    SpriteCheckbox(int labelId, MenuContainer* parent, bool boxAbove);
    SpriteCheckbox(const char16_t* label, MenuContainer* parent, bool boxAbove);
    SpriteCheckbox(const char16_t* label, MenuContainer* parent, int tickedFrame, int untickedFrame, bool boxAbove,
                   int spriteId);
    SpriteCheckbox(const char16_t* label, MenuContainer* parent);

    void Draw() override;
    bool ShowsFocus() override { return true; }
    void Update() override {}
    bool OnPointerDown(int, int) override { return true; }
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override {}
    void Activate() override { Toggle(); }

    void SetText(const char16_t* text);
    void SetTextId(int id);
    void SetMinWidth(int w);
    void SetTicked(bool on) { ticked = on; }
    bool IsTicked() const { return ticked; }
    void UpdateLayout();
    // The shown label: the localized text of the id, else the own text; null when there is none.
    const char16_t* LabelText() const;

    void* userData = nullptr;
    MenuItemCallback onTicked = nullptr;
    MenuItemCallback onUnticked = nullptr;
    MenuItemCallback onToggled = nullptr;
    int32_t spriteId = 14;
    int32_t tickedFrame = 154;
    int32_t untickedFrame = 153;
    int32_t font = 1;
    char16_t labelText[kLabelCapacity] = {};
    int32_t labelTextId = -1;
    int32_t labelOffsetX = 0, labelOffsetY = 0;
    int32_t boxOffsetX = 0, boxOffsetY = 0;
    bool ticked = false;
    bool boxAbove = false;
    float textScale = 1.0f;
    float boxScale = 1.0f;
    int32_t boxPlacement = 1;
    int32_t labelAlignMode = 1;
    uint32_t labelFlags = 1;
    int32_t gap = 0;
    int32_t minWidth = -1;

protected:
    void Init();
    void Finish(MenuContainer* parent);
    void Toggle();
};

class SpriteRadio;

struct SpriteRadioGroup
{
    using SelectCallback = void (*)(void* userData, int value);
    Array<SpriteRadio*> radios; // joining order
    SpriteRadio* selected = nullptr;
    void* userData = nullptr;
    SelectCallback callback = nullptr;

    void Select(SpriteRadio* radio);
};

class SpriteRadio : public SpriteCheckbox
{
public:
    SpriteRadio(const char16_t* label, MenuContainer* parent, int groupId, int value, bool boxAbove);
    SpriteRadio(int labelId, MenuContainer* parent, int groupId, int value, bool boxAbove);
    SpriteRadio(int labelId, MenuContainer* parent, int groupId, int value, int tickedFrame, int untickedFrame,
                bool boxAbove, int spriteId);
    SpriteRadio(int labelId, MenuContainer* parent, int groupId, int value);
    ~SpriteRadio() override;

    bool OnPointerDown(int px, int py) override;
    // Only a press selects: a release or an activation leaves the state as it is.
    bool OnPointerUp(int, int) override { return true; }
    void Activate() override {}

    static void SetGroupUserData(int groupId, void* userData);
    static void SetGroupCallback(int groupId, SpriteRadioGroup::SelectCallback callback);
    void SetOwnGroupCallback(SpriteRadioGroup::SelectCallback callback);
    static void ClearGroup(int groupId);
    // Null when the id has no group.
    static SpriteRadioGroup* FindGroup(int groupId);
    // Empties the whole map (tests, shutdown); radios still alive keep working without a group.
    static void ClearAllGroups();

    int32_t groupId = 0;
    int32_t value = 0;

private:
    void Join(int id, int v);
};

class StateButton : public MenuItem
{
public:
    StateButton(int frame0, int frame1, int fontId, int textId, MenuContainer* parent);
    StateButton(int frame0, int frame1, int fontId, const char16_t* text, MenuContainer* parent);

    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int, int) override { return false; }
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override { pressed = false; }

    void SetFont(int fontId);
    void SetText(const char16_t* t);
    void SetTextId(int id);
    void Relayout();

    int32_t spriteId = -1;
    int32_t frames[2] = {-1, -1};
    int32_t font = 0;
    const char16_t* text = nullptr;
    int32_t textId = -1;
    int32_t textOffsetX = 0, textOffsetY = 0;
    int32_t state = 0;
    void* userData = nullptr;
    MenuCallback pressCallback = nullptr;
    MenuCallback toggleCallback = nullptr;
    bool pressed = false;

private:
    void Finish(MenuContainer* parent);
    const char16_t* ShownText() const;
};

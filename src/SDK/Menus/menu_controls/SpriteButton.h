#pragma once
// SpriteButton: the toolkit's button. It shows one frame of a sprite and a caption, calls plain callbacks
// with a user pointer on press, click and cancel, can ask for confirmation through the shared alert before
// the click runs, can open a frame on click, and draws in the pulsing focus colour while it (or its linked
// partner) has the controller focus. Callbacks run only when userData is set. It owns none of its
// pointers. LRButton splits the button into a left and a right half. Main thread only.
#include "SDK/Menus/MenuItem.h"

class CFont;
class CSprite;
class MenuContainer;
class MenuFrame;
class StringTable;
class SpriteButton;
using MenuCallback = void (*)(void* context);
using MenuSenderCallback = void (*)(void* userData, SpriteButton* sender);

class SpriteButton : public MenuItem
{
public:
    static constexpr int kCaptionCapacity = 64; // UTF-16 units with the terminator

    SpriteButton(const char16_t* caption, MenuContainer* parent);
    SpriteButton(int spriteId, int frame, int fontIndex, const char16_t* caption, MenuContainer* parent, int fixedW);
    SpriteButton(int textId, MenuContainer* parent);
    SpriteButton(int spriteId, int frame, int fontIndex, int textId, MenuContainer* parent, int fixedW);
    ~SpriteButton() override = default;

    void SetPosition(int ox, int oy) override;
    void Draw() override;
    bool ShowsFocus() override { return showsFocus != 0; }
    void Update() override { MenuItem::Update(); }
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int, int) override { return false; }
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    bool Contains(int px, int py, int marginX, int marginY) override;
    void Activate() override;
    virtual void UpdateSize();

    void SetText(const char16_t* text);
    void SetTextId(int id);
    void SetWrappedText(const char16_t* text, int wrapWidth, int mode);
    void SetFont(int fontIndex);
    void SetFrame(int f);
    void SetSprite(int spriteId, int f);
    void SetSecondText(int id, int f);

    void Press();
    void Click();
    // The caption or the text of textId (null when there is neither).
    const char16_t* GetShownText();
    // This button or its partner has the focus.
    bool IsFocused() const;

    uint8_t customTextColor = 0;
    uint8_t textColor[4] = {255, 255, 255, 255};
    float spriteScale = 1.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
    float textScale = -1.0f;
    uint32_t textAlign = 0x60;
    CSprite* sprite = nullptr;
    int32_t frame = -1;
    int32_t pressedFrameOffset = 0;
    uint8_t clickSound = 1;
    CFont* font = nullptr;
    int32_t textStyle = 0;
    char16_t caption[kCaptionCapacity] = {};
    int32_t textId = 0;
    int32_t textOffsetX = 0, textOffsetY = 0;
    int32_t extraTextOffsetX = 0, extraTextOffsetY = 0;
    uint8_t centredOrigin = 0;
    StringTable* stringTable = nullptr;
    void* userData = nullptr;
    MenuCallback onPress = nullptr;
    MenuCallback onClick = nullptr;
    MenuCallback onCancel = nullptr;
    MenuSenderCallback onClickSender = nullptr;
    MenuSenderCallback onPressSender = nullptr;
    uint8_t pressed = 0;
    uint8_t held = 0;
    MenuFrame* targetFrame = nullptr;
    int32_t confirmTextId = -1;
    const char16_t* confirmText = nullptr;
    uint8_t confirmAlertFlag = 0;
    int32_t okTextId = -1;
    int32_t cancelTextId = -1;
    int32_t pressX = 0, pressY = 0;
    int32_t languageStamp = -1;
    int32_t fixedWidth = 0, fixedHeight = 0;
    float hitMarginX = 0.0f, hitMarginY = 0.0f;
    uint8_t showsFocus = 1;
    SpriteButton* linkedButton = nullptr;
    int32_t secondTextId = -1;
    int32_t secondTextX = 0, secondTextY = 0;

protected:
    void Init();
    void AddToParent(MenuContainer* parent);
    void SetPressed(bool on);
    // The text of an id through the button's table, or the string table.
    const char16_t* LookUp(int id) const;
    // Runs a callback, asking the shared alert first when a confirmation is set. True when it asked.
    bool RunConfirmed(MenuCallback callback);
    // The language changed since the last measure: measure again (buttons that show text only).
    void CheckLanguage();
    float TextScaleInUse() const { return textScale == -1.0f ? scale : textScale; }
    // The caption's colour at the button's alpha: textColor when customTextColor is set, else white.
    void CaptionColour(uint8_t out[4]) const;
};

class LRButton : public SpriteButton
{
public:
    LRButton(const char16_t* caption, MenuContainer* parent, int unused, int leftFrame, int rightFrame);
    LRButton(int textId, MenuContainer* parent, int unused, int leftFrame, int rightFrame);

    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int, int) override { return true; }
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override { pressed = 0; }
    void Draw() override;

    uint8_t leftSide = 0;
    int32_t leftFrame = -1;
    int32_t rightFrame = -1;
    MenuCallback onLeft = nullptr;
    MenuCallback onRight = nullptr;

private:
    void InitHalves(int left, int right);
};

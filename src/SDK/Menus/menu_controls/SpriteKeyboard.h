#pragma once
// SpriteKeyboard: the text-entry panel at the bottom of the screen: a title, a text box with a blinking
// caret, a close button and a keyboard picture from sprite 0. Typed characters arrive from the platform
// (TypeChar), Backspace and Enter also from the key states; an IKeyboardListener hears keys, the entered
// text and a close. The menu manager owns one shared instance; the HUD may embed another. Text is UTF-16,
// one unit per character; a typed character is stored as the unit it is, never as a sign-extended byte.
// Main thread only.
#include "SDK/Menus/MenuItem.h"
#include "SDK/sprite/Sprite.h"

class CFont;
class ResizableButton;
class SpriteLabel;

class IKeyboardListener
{
public:
    virtual ~IKeyboardListener() = default;
    virtual void OnKey(int keyCode, int character) = 0;
    virtual void OnTextEntered(const char16_t* text) = 0;
    virtual void OnKeyboardClosed(const char16_t* text) = 0;
};

class SpriteKeyboard : public MenuItem
{
public:
    static constexpr int kTextCapacity = 256;     // UTF-16 units with the terminator
    static constexpr int kMaxAccepted = 1022;     // characters of the accepted set kept
    static constexpr int kKeyCount = 31;          // key placements of the key frame
    static constexpr int kCooldownSteps = 20;     // update steps a text field hides the panel for

    SpriteKeyboard();
    ~SpriteKeyboard() override;

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void Hide() override;
    virtual bool WasCleared() { return cleared; }
    virtual void SetCleared(bool on) { cleared = on; }

    void Open(int offset);
    void Layout();
    // Copies the accepted characters of source (at most 255), terminates; returns the number kept.
    int FilterText(char16_t* destination, const char16_t* source);
    void SetCaret(int n);
    void TypeChar(int keyCode, int character);
    void Dismiss();
    void SetTitle(const char16_t* title);
    // The hide-panel cooldown text fields start after keyboard input.
    void StartCooldown(int steps);
    // The key under the point, -1 when none.
    int KeyAt(int px, int py);
    bool IsAccepted(char16_t c);
    // The end of the shown text that fits the text box (a long text shows its last characters).
    const char16_t* VisibleTail(const char16_t* shown);
    CSprite::Rect TextBoxBounds();
    // Forgets the cached accepted set (read again from the string table on next use).
    static void ResetAcceptedCharacters();

    const char16_t* GetText() const { return text; }
    bool IsOpen() const { return visible && !closeRequested; }

    bool pressedOnTextBox = false, pressedOnButton = false;
    int32_t panelHeight = 0;
    int32_t enterKeyCode = 0;
    int32_t caret = 0;
    int32_t spriteId = 0, panelFrame = 0;
    int32_t caretFont = 2, textFont = 2;
    bool dismissed = false;
    int32_t targetY = 0;
    int32_t caretOffset = 0;
    float alpha = 1.0f;
    bool pointerDown = false, cancelled = false, enterHides = false, hardwareEnter = false;
    char16_t text[kTextCapacity] = {};
    char16_t backup[kTextCapacity] = {};
    CFont* measureFont = nullptr;
    int32_t maxWidth = 0;
    ResizableButton* closeButton = nullptr;
    IKeyboardListener* listener = nullptr;
    SpriteLabel* title = nullptr;
    int32_t maxLength = 31;
    bool closeRequested = false;
    bool hidePanel = false;
    int32_t hideCountdown = -1;
    bool alternatePanel = false;
    bool cleared = false;
    // The item that opened the keyboard, set and read by the page that opened it (not owned; a page that
    // deletes the item clears it).
    MenuItem* contextItem = nullptr;

private:
    static void OnCloseButton(void* self);
    bool InTextBox(int px, int py);
    int Length() const;
};

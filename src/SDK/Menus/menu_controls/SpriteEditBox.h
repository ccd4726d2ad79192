#pragma once
// SpriteEditBox: the toolkit's one-line text field (UTF-16). At most one box is the active edit box
// (ActiveEditBox); the platform's event pump hands it every typed character (OnChar) and the box reads
// Backspace, Enter, Tab and Escape from the key states itself. It is also a listener of the shared on-screen
// keyboard. Beginning to edit a box commits the box that was active; Enter commits without ending; Escape
// ends without a callback. A box that goes away stops being the active box and the keyboard's listener.
// ValueEditBox: a field filled only through the shared keyboard. Main thread only.
#include "SDK/Menus/MenuItem.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"

class CFont;

// True for a non-null text holding a character other than a space.
bool HasNonSpaceChar(const char16_t* text);
// True when the text holds the character; false for a null text.
bool ContainsChar(char16_t c, const char16_t* text);
// Drops a space or one of "^*.,'" when it repeats the character kept before it (or, before any is kept, the
// text's first character): leading and doubled spaces and doubled dots go. Returns the length written; out
// must hold the text's length plus one.
int CollapseRepeatedChars(const char16_t* text, char16_t* out);
// A name as typed: leading and repeated spaces and repeated "^*.,'" collapse; a result with fewer than three
// characters outside the punctuation set is emptied. out must hold the text's length plus one.
void FilterNameText(const char16_t* text, char16_t* out);

class SpriteEditBox : public MenuItem, public IKeyboardListener
{
public:
    static constexpr int kTextCapacity = 256; // UTF-16 units with the terminator
    using CommitCallback = void (*)(void* user, const char16_t* text);
    using ClosedCallback = void (*)(void* user, const char16_t* value);

    explicit SpriteEditBox(const char16_t* text = nullptr, float boxWidth = 0.0f);
    ~SpriteEditBox() override;

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override { editingEnded = true; }
    void Activate() override { OnPointerUp(x, y); }
    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t* entered) override;
    void OnKeyboardClosed(const char16_t* value) override;

    void SetText(const char16_t* t);
    // Word-wrapped into the box's own text, cut to its capacity.
    void SetWrappedText(const char16_t* t, float wrapWidth);
    void SetPassword(bool on);
    void SetMaxLength(int n) { maxLength = n; }
    void SetNextEditBox(SpriteEditBox* box) { nextEditBox = box; }
    static void LinkEditBoxes(SpriteEditBox* a, SpriteEditBox* b, SpriteEditBox* c, SpriteEditBox* d);
    void BeginEdit();
    // Commits the active box (when it has a user pointer) and leaves no box active.
    static void EndEdit();
    // Commits the active box without ending its edit.
    static void CommitActive();
    void OnChar(int c);
    void UpdateTextSize();
    void SetCommitCallback(CommitCallback callback, void* user)
    {
        commitCallback = callback;
        userData = user;
    }
    const char16_t* GetText() const { return text; }
    int GetLength() const;

    int32_t font = 2;
    int32_t textOffsetX = 0, textOffsetY = 0;
    int32_t hintOffsetX = 0, hintOffsetY = 0;
    uint32_t textFlags = 0;
    int32_t hintTextId = -1;
    char16_t text[kTextCapacity] = {};
    char16_t masked[kTextCapacity] = {};
    char16_t caretText[2] = {u'|', 0};
    bool password = false;
    bool editingEnded = false;
    bool filter = false;
    bool clearOnEdit = false;
    int32_t textWidth = 0, textHeight = 0;
    SpriteEditBox* nextEditBox = nullptr;
    bool enteredByTab = false;
    int32_t caret = 0;
    CommitCallback commitCallback = nullptr;
    ClosedCallback closedCallback = nullptr;
    void* userData = nullptr;
    int32_t maxLength = 31;
    bool usesKeyboard = false;

private:
    void RefreshMask();
    void RemoveLast();
    void Tab();
    void RestartKeyboardCooldown();
};

// The box that receives typed characters, or null.
extern SpriteEditBox* ActiveEditBox;

class ValueEditBox : public MenuItem, public IKeyboardListener
{
public:
    static constexpr int kTextCapacity = 64;
    static constexpr int kTextMax = 62;
    using ValueCallback = void (*)(void* user, const char16_t* text);

    ValueEditBox(int fontId, const char16_t* text, MenuContainer* parent);
    ~ValueEditBox() override;
    void Draw() override;
    bool OnPointerDown(int, int) override
    {
        pressed = true;
        return false;
    }
    bool OnPointerUp(int px, int py) override;
    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t* entered) override { SetValueText(entered); }
    // Closing without a text only lets the field go back to its normal look.
    void OnKeyboardClosed(const char16_t*) override { pressed = false; }
    virtual void SetValueText(const char16_t* t);
    void SetText(const char16_t* t);

    int32_t font = 1;
    int32_t textLimit = 0;
    int32_t textX = 0;
    char16_t text[kTextCapacity] = {};
    char16_t shown[kTextCapacity] = {};
    bool pressed = false;
    ValueCallback callback = nullptr;
    void* userData = nullptr;
    // The background; the toolkit leaves it unset (then the field is a fixed placeholder size).
    int32_t bgSpriteId = -1, bgFrame = -1;
};

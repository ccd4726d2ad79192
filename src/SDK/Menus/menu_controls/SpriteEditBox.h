#pragma once
// An edit box of the menus. At most one box holds the text focus (ActiveEditBox); the platform's event
// pump hands it every typed character. Backspace removes the last character, a line feed ends the edit:
// the commit callback gets the text and the focus is released.
class SpriteEditBox
{
public:
    static constexpr int MAX_TEXT = 256; // bytes with the terminator
    using CommitCallback = void (*)(void* user, const char* text);

    virtual ~SpriteEditBox();

    void BeginEdit();
    // Commits (when a user pointer is set) and releases the focus.
    void EndEdit();
    virtual void OnChar(int c);

    const char* GetText() const { return m_text; }
    void SetText(const char* text);
    void SetCommitCallback(CommitCallback callback, void* user)
    {
        m_commit = callback;
        m_user = user;
    }

private:
    char m_text[MAX_TEXT] = {};
    int m_length = 0;
    CommitCallback m_commit = nullptr;
    void* m_user = nullptr;
};

// The box that holds the text focus, or null.
extern SpriteEditBox* ActiveEditBox;

#pragma once
// The quit-confirmation overlay, drawn above every screen. Confirming it sets the quit request that
// ends the main loop; cancelling only hides it. Made on first use, lives until exit.
class QuitGameOverlay
{
public:
    static QuitGameOverlay* GetInstance();
    // Forgets the instance's state (tests, and a fresh start of the game).
    static void ResetInstance();

    void Show() { m_visible = true; }
    bool IsVisible() const { return m_visible; }
    bool IsQuitRequested() const { return m_quitRequested; }
    bool NeedsLayout() const { return m_needsLayout; }

    // Once per frame from the main loop; does nothing while hidden. Lays the buttons out on the first
    // update after each showing.
    void Update();
    void Draw();
    // Closing the window ends the game as a confirmed quit does.
    void SetQuitRequested() { m_quitRequested = true; }
    // Escape closes the overlay without quitting.
    void OnEscape() { m_visible = false; }
    // Pointer input while the overlay is shown; true when the overlay took it (it takes every press
    // while visible, so nothing reaches the screens below).
    bool OnPointerDown(int x, int y);
    bool OnPointerUp(int x, int y);

    static void OnCancel(void* overlay);
    static void OnConfirm(void* overlay);

private:
    QuitGameOverlay() = default;
    bool m_visible = false;
    bool m_quitRequested = false;
    bool m_needsLayout = true;
};

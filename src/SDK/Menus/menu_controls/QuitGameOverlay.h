#pragma once
// The quit-confirmation overlay, drawn above every screen: text 334 on a panel with a cancel and a quit
// button. Confirming it sets the quit request that ends the main loop; cancelling only hides it. Made on
// first use, lives until exit. Its widgets are made at its first layout, so that the instance can be
// asked for before the sprite tables exist.
//
// It is a menu frame outside the manager's stack (not on the live-frame list): while it is shown the menu
// manager makes it the target of keys and pad, whose arrows move between the two buttons (cancel holds the
// focus after each layout) and whose confirmation activates the focused one.
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuFrameSingleton.h"

class ResizableButton;
class SpriteLabel;

class QuitGameOverlay : public MenuFrame
{
public:
    static constexpr int kTextQuestion = 334;
    static constexpr int kTextCancel = 154;
    static constexpr int kTextQuit = 159;
    static constexpr int kButtonGap = 20;     // from the screen centre to each button, scaled
    static constexpr int kButtonsBelow = 60;  // from the screen centre to the buttons' top, scaled
    static constexpr int kTouchMargin = 10;   // presses this close to a button still reach it

    static QuitGameOverlay* GetInstance();
    // Forgets the instance and its widgets (tests, and a fresh start of the game).
    static void ResetInstance() { MenuFrameSingleton<QuitGameOverlay>::Release(); }
    ~QuitGameOverlay() override;
    void ReleaseInstance() override;

    void Show() override { m_visible = true; }
    bool IsVisible() const { return m_visible; }
    bool IsQuitRequested() const { return m_quitRequested; }
    bool NeedsLayout() const { return m_needsLayout; }
    // The screen size changed: lay out again at the next update.
    void RequestLayout() { m_needsLayout = true; }

    // Once per frame from the main loop; does nothing while hidden. Lays the buttons out on the first
    // update after each showing.
    void Update() override;
    // Nothing before the first update after showing has laid it out.
    void Draw() override;
    // Closing the window ends the game as a confirmed quit does.
    void SetQuitRequested() { m_quitRequested = true; }
    // Escape closes the overlay without quitting.
    void OnEscape() { m_visible = false; }
    // Pointer input while the overlay is shown; true when the overlay took it (it takes every press
    // while visible, so nothing reaches the screens below).
    bool OnPointerDown(int x, int y) override;
    bool OnPointerUp(int x, int y) override;

    static void OnCancel(void* overlay);
    static void OnConfirm(void* overlay);

    ResizableButton* GetCancelButton() const { return m_cancel; }
    ResizableButton* GetQuitButton() const { return m_quit; }
    SpriteLabel* GetLabel() const { return m_label; }

private:
    friend class MenuFrameSingleton<QuitGameOverlay>;
    QuitGameOverlay();
    QuitGameOverlay(const QuitGameOverlay&) = delete;
    QuitGameOverlay& operator=(const QuitGameOverlay&) = delete;
    void Layout();

    ResizableButton* m_cancel = nullptr;
    ResizableButton* m_quit = nullptr;
    SpriteLabel* m_label = nullptr;
    int m_panel[4] = {};
    bool m_visible = false;
    bool m_quitRequested = false;
    bool m_needsLayout = true;
};

// What the two overlays share: the message label centred in a box cx wide and h/2 high around
// (cx, cy - h/4), with h = 3 cy / 4, and the panel rectangle (left, top, width, height) behind it.
void LayoutOverlayMessage(SpriteLabel* label, int textId, int panel[4]);
// The panel frame of sheet 14 stretched over the rectangle, twice for a denser look.
void DrawOverlayPanel(int frame, const int panel[4]);

#pragma once
// A one-button message box drawn above every screen: text 425 on a panel and an OK button that hides it.
// While shown it takes every press, as the quit overlay does. Made on first use; its widgets are made at
// the first layout, so the instance can be asked for before the sprite tables exist. A menu frame outside
// the manager's stack, as the quit overlay is: while shown (and the quit overlay is not) it is the target of
// keys and pad, and its confirmation activates the OK button.
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuFrameSingleton.h"

class SpriteButton;
class SpriteLabel;

class OKOverlay : public MenuFrame
{
public:
    static constexpr int kTextMessage = 425;
    static constexpr int kButtonFrame = 154;
    static constexpr int kPanelFrame = 110;

    static OKOverlay* GetInstance();
    static void ResetInstance() { MenuFrameSingleton<OKOverlay>::Release(); }
    ~OKOverlay() override;
    void ReleaseInstance() override;

    void Show() override;
    bool IsVisible() const { return m_visible; }
    void Update() override;
    void Draw() override;
    bool OnPointerDown(int x, int y) override;
    bool OnPointerUp(int x, int y) override;
    // The screen size changed: lay out again at the next showing or update.
    void RequestLayout() { m_needsLayout = true; }
    static void OnOK(void* overlay);

    SpriteButton* GetButton() const { return m_ok; }

private:
    friend class MenuFrameSingleton<OKOverlay>;
    OKOverlay();
    OKOverlay(const OKOverlay&) = delete;
    OKOverlay& operator=(const OKOverlay&) = delete;
    void Layout();

    SpriteButton* m_ok = nullptr;
    SpriteLabel* m_label = nullptr;
    int m_panel[4] = {};
    bool m_visible = false;
    bool m_needsLayout = true;
};

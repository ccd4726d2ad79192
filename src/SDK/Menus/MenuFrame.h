#pragma once
// MenuFrame: one full screen of the menus, shown by the menu manager. It adds the life-cycle hooks the
// manager calls (enter, leave, the two halves of an animated transition), an own back button and back
// action, the focused item with controller navigation between focusable items, and the slide-in and
// slide-out of children. Frames are long-lived singletons kept by their class; every constructed frame is
// listed among the live frames until its destructor runs. Main thread only.
#include "SDK/Menus/MenuContainer.h"

class ResizableSpriteButton;

class MenuFrame : public MenuContainer
{
public:
    // Kinds of frame, for the history saved across matches; 4 is the main menu.
    enum EMenuFrameType : int32_t
    {
        FRAME_TYPE_NONE = -1,
        FRAME_TYPE_LOGIN_SELECTION = 0,
        FRAME_TYPE_MAIN_MENU = 4,
        FRAME_TYPE_COUNT = 42,
    };

    explicit MenuFrame(const char* name = nullptr);
    ~MenuFrame() override;
    // A frame with no back button, kept off the live-frame list: the overlays that live outside the
    // manager's stack. Nothing is loaded, so such a frame can be made before the sprite tables exist, and
    // the rebuilds that release every live frame leave it (and what it holds, a quit request) alone.
    struct Unlisted
    {
    };
    MenuFrame(const char* name, Unlisted);

    void Draw() override;
    void ForgetItem(MenuItem* item) override;

    // Deletes this frame; classes that keep their instance in a static pointer override it to clear it.
    virtual void ReleaseInstance() { delete this; }
    // The frame hides the 3D scene behind the menus (a full page): presses on it do not reach the scene.
    uint8_t coversScene = 0;
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void DrawExtra() {}
    virtual void OnTransitionOutEnd();
    virtual void OnTransitionInEnd();
    virtual void RestoreFocus() { SetFocus(focusedItem, nullptr); }
    virtual void PreRender() {}
    virtual void Back();
    // True when the frame consumed the key.
    virtual bool OnBackKey() { return false; }
    virtual bool QueryHook() { return false; }
    virtual void Hook1() {}
    virtual void Hook2() {}
    virtual void Hook3() {}
    virtual void Hook4() {}
    virtual void MoveFocus(int direction);
    virtual void ActivateFocused();
    // Rebuilds the focus links among the focusable items under root (the frame when null), then focuses
    // the item (which need not be among them).
    virtual void SetFocus(MenuItem* item, MenuItem* root);
    virtual bool WantsOverlayUpdate() { return false; }
    virtual void SetTransitionAlpha(float) {}
    virtual void SlideInChildren();
    virtual void SlideOutChildren();

    void ShowBackButton();
    void HideBackButton();
    bool IsBackButtonEnabled() const;
    void SetBackButtonPosition(int bx, int by);
    void RaiseDefaultItem();
    int GetBackgroundFrame() const { return bgFrame; }

    uint8_t animatedTransition = 0;
    ResizableSpriteButton* backButton = nullptr;
    MenuItem* focusedItem = nullptr;
    int32_t frameType = FRAME_TYPE_NONE;

    static void OnBackClicked(void* frame);
};

// The frames alive now, in construction order.
Array<MenuFrame*>& GetLiveMenuFrames();
// Takes a frame off the live list (nothing for one that is not listed).
void RemoveMenuFrameFromList(MenuFrame* frame);
// Deletes the manager's alert, then releases every live frame (window or display rebuilds, tests).
void DestroyAllMenuFrames();

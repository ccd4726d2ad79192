/*
 * Implements a screen-sized menu container that owns a back button, tracks which item has the
 * focus and registers itself in a global list of live frames. SetFocus links the focusable items
 * to their neighbours, MoveFocus follows those links, and Draw publishes the result in
 * FocusedMenuItem while the frame is the manager's input frame. Back clicks go through
 * OnBackClicked and Back to the MenuManager, which also supplies the slide time for transitions.
 * The destructor removes the frame from the list, the overlays, the pause slot and the manager, so
 * none of them keeps a pointer to it.
 */
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
Array<MenuFrame*> g_liveFrames;
} // namespace

Array<MenuFrame*>& GetLiveMenuFrames() { return g_liveFrames; }

// Does nothing for a frame that is not listed, so the destructor can call it for unlisted frames
// and for ones DestroyAllMenuFrames has already removed.
void RemoveMenuFrameFromList(MenuFrame* frame)
{
    const int index = g_liveFrames.IndexOf(frame);
    if (index >= 0)
        g_liveFrames.RemoveAt(index);
}

void DestroyAllMenuFrames()
{
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->DeleteAlert();
    // Releasing a frame can change the list through its destructor, so the loop takes the first
    // entry anew each time instead of holding an index or iterator. After the release, frame is
    // only compared as an address and not dereferenced, as it may be deleted.
    while (!g_liveFrames.IsEmpty())
    {
        MenuFrame* frame = g_liveFrames[0];
        frame->ReleaseInstance();
        // A release that kept the frame (or forgot to unlist it) must not make this loop run forever.
        if (!g_liveFrames.IsEmpty() && g_liveFrames[0] == frame)
            RemoveMenuFrameFromList(frame);
    }
}

// This variant creates no back button, asks for no scroll bar sheet and does not add itself to
// g_liveFrames, so DestroyAllMenuFrames does not reach it through this constructor.
MenuFrame::MenuFrame(const char* itemName, Unlisted) : MenuContainer(itemName, NoBar{})
{
    anchorMode = MENU_ANCHOR_OFFSET;
    baseX = baseY = 0;
    width = ScreenWidth;
    height = ScreenHeight;
    sizeMode = MENU_SIZE_FIXED;
    focusedItem = nullptr;
}

MenuFrame::MenuFrame(const char* itemName) : MenuContainer(itemName)
{
    anchorMode = MENU_ANCHOR_OFFSET;
    baseX = baseY = 0;
    width = ScreenWidth;
    height = ScreenHeight;
    layoutMode = MENU_LAYOUT_COLUMN;
    sizeMode = MENU_SIZE_FIXED;
    hAlign = 0;
    vAlign = 0;
    padX = 0;
    padY = static_cast<int>(100.0f * UIScaleY);
    dirty = 1;

    backButton = new ResizableSpriteButton(-1, MENU_TEXT_BACK);
    backButton->anchorMode = MENU_ANCHOR_FIXED;
    backButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    backButton->textAlign = 0x60;
    backButton->SetStyle(14, 454, 455, 456, 0);
    backButton->pressedFrameOffset = 4;
    backButton->clickSound = 0;
    backButton->baseX = static_cast<int>(20.0f * SpriteScale);
    backButton->baseY = static_cast<int>(20.0f * SpriteScale);
    backButton->focusable = 1;
    backButton->Hide();
    // OnBackClicked casts its void pointer straight to MenuFrame, so exactly that pointer type has
    // to be stored here.
    backButton->userData = this;
    backButton->onClick = &MenuFrame::OnBackClicked;
    AddItem(backButton);
    focusedItem = backButton;
    g_liveFrames.Add(this);
}

// While MenuContainer's destructor deletes the children, virtual calls no longer reach
// MenuFrame::ForgetItem, so the focus has to be cleared in this body.
MenuFrame::~MenuFrame()
{
    RemoveMenuFrameFromList(this);
    if (IsOverlayFrameListed(this))
        HideOverlayFrame(this);
    if (GetPauseFrame() == this)
        SetPauseFrame(nullptr);
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ForgetFrame(this);
    // The children go in MenuContainer's destructor; nothing here may point at them afterwards.
    focusedItem = nullptr;
}

// Because backButton can become null here, the methods that use it test it first. The base call
// drops the container's own pointers, such as the pressed child.
void MenuFrame::ForgetItem(MenuItem* item)
{
    if (focusedItem == item)
        focusedItem = nullptr;
    if (item == backButton)
        backButton = nullptr;
    MenuContainer::ForgetItem(item);
}

void MenuFrame::OnBackClicked(void* frame) { static_cast<MenuFrame*>(frame)->Back(); }

void MenuFrame::Back() { MenuManager::GetInstance()->GoBack(); }

void MenuFrame::Draw()
{
    if (bgFrame >= 0 && bgSprite)
    {
        bgSprite->DrawFrameStretched(bgFrame, x, y, width, height);
        bgSprite->DrawFrameStretched(bgFrame, x, y, width, height);
    }
    MenuContainer::Draw();
    MenuManager* manager = MenuManager::GetInstance();
    // Only the frame that receives input may write FocusedMenuItem; other frames drawn in the same
    // pass would otherwise overwrite it.
    if (manager->GetInputFrame() != this)
        return;
    if (manager->IsFocusShown())
    {
        FocusedMenuItem = focusedItem;
        if (focusedItem)
            focusedItem->ShowsFocus();
    }
    else
        FocusedMenuItem = nullptr;
}

// The children snap to their shown place even after sliding out, so they are not left at the
// slid-out position.
void MenuFrame::OnTransitionOutEnd()
{
    for (MenuItem* child : children)
        if (child->HasSlideTargets())
            child->SnapToTarget(MENU_TARGET_SHOWN);
}

void MenuFrame::OnTransitionInEnd()
{
    for (MenuItem* child : children)
        if (child->HasSlideTargets())
            child->SnapToTarget(MENU_TARGET_SHOWN);
    // An item pressed during the transition takes the focus, and SetFocus rebuilds the links from
    // the settled positions.
    if (pressedChild)
        SetFocus(pressedChild, nullptr);
}

void MenuFrame::SlideInChildren()
{
    const float seconds = MenuManager::GetInstance()->halfTime;
    for (MenuItem* child : children)
        if (child->HasSlideTargets())
            child->SlideIn(seconds);
    SetPosition(0, 0);
}

void MenuFrame::SlideOutChildren()
{
    const float seconds = MenuManager::GetInstance()->halfTime;
    for (MenuItem* child : children)
        if (child->HasSlideTargets())
            child->SlideOut(seconds);
    SetPosition(0, 0);
}

// Lays out first so that the links are built from current positions. A null root means the whole
// frame, and a null item leaves nothing focused. All old links are cleared before the first new
// one is made, so none from an earlier layout survives among the collected items.
void MenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    SetPosition(0, 0);
    Array<MenuItem*> items;
    MenuManager::CollectFocusableItems(root ? root : this, items);
    for (MenuItem* collected : items)
        collected->ClearFocusLinks();
    for (MenuItem* collected : items)
        MenuManager::LinkFocusNeighbours(collected, items);
    focusedItem = item;
}

// A direction outside 0 to 7, or one without a link, leaves the focus where it is.
void MenuFrame::MoveFocus(int direction)
{
    if (focusedItem && direction >= 0 && direction < 8)
    {
        if (MenuItem* next = focusedItem->focusLinks[direction])
        {
            // The focus leaving the active edit box ends its edit as a keyboard close would.
            if (ActiveEditBox && focusedItem == ActiveEditBox && next != focusedItem)
                ActiveEditBox->OnKeyboardClosed(nullptr);
            focusedItem = next;
            if (next->parent)
                next->parent->EnsureChildVisible(next);
            if (next->activateOnFocus)
                next->Activate();
        }
    }
    // Reads the member again instead of next, since Activate may have moved or cleared the focus.
    FocusedMenuItem = focusedItem;
}

void MenuFrame::ActivateFocused()
{
    if (focusedItem)
        focusedItem->Activate();
}

void MenuFrame::ShowBackButton()
{
    if (backButton)
        backButton->Show();
}

void MenuFrame::HideBackButton()
{
    if (backButton)
        backButton->Hide();
}

bool MenuFrame::IsBackButtonEnabled() const { return backButton && backButton->enabled; }

// The coordinates are used as given, without the SpriteScale factor the constructor applies to its
// defaults.
void MenuFrame::SetBackButtonPosition(int bx, int by)
{
    if (!backButton)
        return;
    backButton->baseX = bx;
    backButton->baseY = by;
    backButton->SetPosition(0, 0);
}

// Input order and draw order are separate lists, so the button has to be moved in both to be
// touched first and drawn on top.
void MenuFrame::RaiseDefaultItem()
{
    if (!backButton || !backButton->parent)
        return;
    backButton->parent->PrioritizeChildInput(backButton);
    backButton->parent->BringChildToFront(backButton);
}

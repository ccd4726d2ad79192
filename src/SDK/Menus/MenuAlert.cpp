/*
 * Builds one message box with all its parts up front and reuses it for every message. A setter
 * first shows or hides the buttons, then sets the wrapped text, and the text is placed last
 * because its height depends on whether the third button is visible. Clicks, the back key and,
 * when allowed, a release outside only set the closed flag and run a callback with the shared
 * context. OnEnter clears that flag again and picks the first focused button.
 */
#include "SDK/Menus/MenuAlert.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/sprite/Font.h"

namespace
{
constexpr int kAlertSprite = 14;
constexpr int kAlertBackgroundFrame = 109;

// The alert goes into userData because the click handlers cast their argument back to MenuAlert.
// The point bx, by is in the alert's own coordinates, and alignFlags name the corner of the button
// that belongs there.
ResizableButton* MakeAlertButton(MenuAlert* alert, uint32_t alignFlags, int bx, int by, MenuCallback onClick)
{
    ResizableButton* b = new ResizableButton(MENU_TEXT_CANCEL);
    b->minWidth = 80;
    b->UpdateSize();
    b->anchorMode = MENU_ANCHOR_OFFSET;
    b->flags = alignFlags;
    b->textAlign = 0x60;
    b->extraTextOffsetY = -static_cast<int>(4.0f * SpriteScale);
    b->SetStyle(kAlertSprite, 3, 4, 5, 1);
    b->userData = alert;
    b->onClick = onClick;
    b->focusable = 1;
    b->baseX = bx;
    b->baseY = by;
    b->pressedFrameOffset = 0;
    return b;
}

void ShowButton(ResizableButton* b, int textId)
{
    b->Show();
    b->SetTextId(textId);
}
} // namespace

MenuAlert::MenuAlert() : MenuFrame("MenuAlert")
{
    // The back button stays hidden, which also decides OnBackKey: while it is hidden, the back key
    // counts as a cancel.
    if (backButton)
    {
        backButton->anchorMode = MENU_ANCHOR_OFFSET;
        backButton->Hide();
    }
    layoutMode = MENU_LAYOUT_STACKED;
    sizeMode = MENU_SIZE_GROW;
    dirty = 1;
    bgSpriteId = kAlertSprite;
    padY = 0;
    // The size has to be set before any child is made, since the background, the buttons and the
    // message all take their places from it.
    width = static_cast<int>(700.0f * SpriteScale);
    height = static_cast<int>(300.0f * SpriteScale);
    baseX = (ScreenWidth - width) / 2;
    baseY = (ScreenHeight - height) / 2;

    MenuPanel* background = new MenuPanel(kAlertSprite, kAlertBackgroundFrame, nullptr, MENU_LAYOUT_COLUMN);
    background->width = width;
    background->height = height;
    background->drawMode = PANEL_DRAW_STRETCHED;
    background->anchorMode = MENU_ANCHOR_OFFSET;
    background->baseX = background->baseY = 0;
    background->SetPosition(0, 0);
    AddItem(background);

    const int margin = static_cast<int>(20.0f * UIScaleX);
    cancelButton = MakeAlertButton(this, MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM, margin,
                                   static_cast<int>(height - 20.0f * UIScaleX), &MenuAlert::OnCancelClicked);
    AddItem(cancelButton);
    okButton = MakeAlertButton(this, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, static_cast<int>(width - 20.0f * UIScaleX),
                               static_cast<int>(height - 20.0f * UIScaleX), &MenuAlert::OnOkClicked);
    okButton->SetText(u"");
    okButton->Hide();
    AddItem(okButton);
    // Sits above OK at the same right edge: with both scales at 1, OK is anchored at 680, 280 and
    // this one at 680, 230.
    thirdButton = MakeAlertButton(this, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, static_cast<int>(width - 20.0f * UIScaleX),
                                  static_cast<int>(height - 70.0f * UIScaleX), &MenuAlert::OnThirdClicked);
    thirdButton->SetText(u"");
    thirdButton->Hide();
    AddItem(thirdButton);

    message = new SpriteLabel(1, u"", nullptr, 0);
    message->parent = this;
    message->anchorMode = MENU_ANCHOR_OFFSET;
    message->baseX = width / 2;
    message->baseY = static_cast<int>(20.0f * UIScaleY);
    message->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    AddItem(message);
    background->SendToBack();
    SetPosition(0, 0);
}

MenuAlert::~MenuAlert() = default;

void MenuAlert::ForgetItem(MenuItem* item)
{
    // Runs while an item is being deleted, so every pointer kept here must drop it before the base
    // class passes the word on to the parents.
    if (item == message)
        message = nullptr;
    if (item == okButton)
        okButton = nullptr;
    if (item == cancelButton)
        cancelButton = nullptr;
    if (item == thirdButton)
        thirdButton = nullptr;
    MenuFrame::ForgetItem(item);
}

void MenuAlert::PlaceMessage()
{
    if (!message)
        return;
    message->baseX = width / 2;
    // With a scale of 1 and a height of 300 the text sits at 140, or at 100 when the third button
    // is showing and needs the room below.
    message->baseY = thirdButton && thirdButton->visible ? static_cast<int>(100.0f * SpriteScale)
                                                         : static_cast<int>(height / 2 - 10.0f * SpriteScale);
    SetPosition(0, 0);
}

void MenuAlert::SetText(const char16_t* text)
{
    // Lines wrap at 80 percent of the frame, so a width of 700 gives lines of up to 560.
    if (message)
        message->SetWrappedText(text, static_cast<int>(width * 0.8f));
    PlaceMessage();
}

void MenuAlert::SetTextById(int id) { SetText(MenuTextOfId(id)); }

void MenuAlert::SetMessage(const char16_t* text, bool showOk, bool showCancel)
{
    thirdButton->Hide();
    if (showCancel)
        ShowButton(cancelButton, MENU_TEXT_CANCEL);
    else
        cancelButton->Hide();
    if (showOk)
        ShowButton(okButton, MENU_TEXT_OK);
    else
        okButton->Hide();
    // Comes after the buttons are settled, because PlaceMessage reads the third button's
    // visibility.
    SetText(text);
}

void MenuAlert::SetMessageWithCaptions(const char16_t* text, int okTextId, int cancelTextId)
{
    thirdButton->Hide();
    if (okTextId > 0)
        ShowButton(okButton, okTextId);
    else
        okButton->Hide();
    if (cancelTextId > 0)
        ShowButton(cancelButton, cancelTextId);
    else
        cancelButton->Hide();
    SetText(text);
}

void MenuAlert::SetMessage3(const char16_t* text, int okTextId, int cancelTextId, int thirdTextId)
{
    // OK and the third button get a wider touch zone while only one of them can show; the margins
    // drop to 0 below when both stand close together.
    okButton->hitMarginX = okButton->hitMarginY = 20.0f;
    thirdButton->hitMarginX = thirdButton->hitMarginY = 20.0f;
    SetMessageWithCaptions(text, okTextId, cancelTextId);
    if (thirdTextId > 0)
    {
        ShowButton(thirdButton, thirdTextId);
        okButton->hitMarginX = okButton->hitMarginY = 0.0f;
        thirdButton->hitMarginX = thirdButton->hitMarginY = 0.0f;
    }
    else
        thirdButton->Hide();
    // SetMessageWithCaptions placed the text while the third button was hidden; setting it again
    // moves it up if that button is now visible.
    SetText(text);
}

void MenuAlert::OnOkClicked(void* p)
{
    MenuAlert* alert = static_cast<MenuAlert*>(p);
    // Set before the callback, so that a callback which opens the alert again is not undone on
    // return.
    alert->closed = 1;
    if (alert->onOk)
        alert->onOk(alert->context);
}

void MenuAlert::OnCancelClicked(void* p)
{
    MenuAlert* alert = static_cast<MenuAlert*>(p);
    alert->closed = 1;
    if (alert->onCancel)
        alert->onCancel(alert->context);
}

void MenuAlert::OnThirdClicked(void* p)
{
    MenuAlert* alert = static_cast<MenuAlert*>(p);
    alert->closed = 1;
    if (alert->onThird)
        alert->onThird(alert->context);
}

void MenuAlert::OnEnter()
{
    closed = 0;
    SetPosition(0, 0);
    SetFocus(nullptr, nullptr);
    // Cancel is preferred, so a hasty confirm press lands on the harmless choice where there is
    // one; OK gets the focus only when neither cancel nor back is enabled.
    if (cancelButton && cancelButton->enabled)
        focusedItem = cancelButton;
    else if (backButton && backButton->enabled)
        focusedItem = backButton;
    else if (okButton && okButton->enabled)
        focusedItem = okButton;
    FocusedMenuItem = focusedItem;
}

bool MenuAlert::OnBackKey()
{
    tapOutsideCloses = 0;
    closed = 1;
    // A visible back button keeps onCancel from running here; the alert closes in both cases, and
    // the key always counts as handled.
    if ((!backButton || !backButton->visible) && onCancel)
        onCancel(context);
    return true;
}

bool MenuAlert::OnPointerUp(int px, int py)
{
    if (!tapOutsideCloses)
        return MenuContainer::OnPointerUp(px, py);
    const bool taken = MenuContainer::OnPointerUp(px, py);
    // Only a release that no child took closes the alert. The permission lasts for one release: it
    // is cleared below even if a button was hit.
    if (!taken)
        closed = 1;
    tapOutsideCloses = 0;
    return true;
}

void MenuAlert::Draw()
{
    CFont* font = message ? MenuFont(message->font) : nullptr;
    const bool smallSet = ArtScale < 2.0f && font;
    if (smallSet)
    {
        font->PushAttributes();
        const float glyph = font->GetLineHeight();
        // Widens the line spacing for this draw only: a glyph height of 20 and a spacing of 4 give
        // 24 / 2 + 4 = 16. The push and pop around it keep the change from other users of the
        // font.
        font->m_lineSpacing = static_cast<int>(glyph + font->m_lineSpacing) / 2 + font->m_lineSpacing;
    }
    MenuFrame::Draw();
    if (smallSet)
        font->PopAttributes();
}

/*
 * Shows the first four stored quick chat messages and lets the player replace them. The
 * constructor nests a list panel in a sliding outer panel, and BuildMessageList fills the list
 * with rows whose icon and button both carry the message index as their tag. A press goes through
 * OnMessageButton to EditMessage, which hands the pressed item to the shared keyboard as its
 * contextItem. OnTextEntered reads the index back from that item, stores the text and rebuilds the
 * rows. A rebuild or the destructor takes those items away, so both first clear a contextItem that
 * lies in the rows.
 */
#include "Menus/CustomizeMessagesMenuFrame.h"

#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

namespace messages_frame_detail
{
constexpr int kTopAboveCentre = 220;
constexpr int kListTopMargin = 20;
constexpr int kListSpacing = 8;
constexpr int kTextInset = 30;
constexpr int kRowSpacing = 20;
constexpr int kRowTextWidth = 600;
constexpr int kButtonMinWidth = 580;
constexpr int kKeyboardFont = 2;

int Sx(int units) { return int(float(units) * UIScaleX); }
int Sy(int units) { return int(float(units) * UIScaleY); }

// A panel of the menu sheet's frame 0, sized by the page, that no drag scrolls.
MenuPanel* NewPanel(int layout, int w, int h)
{
    // A size that works out as zero or less becomes 1, for example the height of a row when the
    // icon sprite is missing.
    MenuPanel* panel = new MenuPanel(CustomizeMessagesMenuFrame::kMenuSprite, 0, 0, layout, std::max(1, w),
                                     std::max(1, h));
    panel->sizeMode = MENU_SIZE_FIXED;
    panel->vScrollEnabled = panel->hScrollEnabled = 0;
    return panel;
}

// Looks exactly two levels down, at the items inside the list's rows. The item is only compared by
// address, so it may be null.
bool RowHolds(MenuContainer* list, MenuItem* item)
{
    for (int r = 0; r < list->GetChildCount(); ++r)
        if (MenuContainer* row = dynamic_cast<MenuContainer*>(list->GetChild(r)))
            for (int i = 0; i < row->GetChildCount(); ++i)
                if (row->GetChild(i) == item)
                    return true;
    return false;
}
} // namespace messages_frame_detail

CustomizeMessagesMenuFrame* CustomizeMessagesMenuFrame::GetInstance()
{
    return MenuFrameSingleton<CustomizeMessagesMenuFrame>::Get();
}
CustomizeMessagesMenuFrame* CustomizeMessagesMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CustomizeMessagesMenuFrame>::GetIfAny();
}
void CustomizeMessagesMenuFrame::ReleaseInstance() { MenuFrameSingleton<CustomizeMessagesMenuFrame>::Release(this); }

CustomizeMessagesMenuFrame::CustomizeMessagesMenuFrame() : SettingsMenuFrame("CustomizeMessages", kFrameType)
{
    using namespace messages_frame_detail;
    const int W = width, H = height;
    const int bottomH = bottomBar ? bottomBar->height : 0;
    // The distance above the centre uses the horizontal scale. With H = 720 and UIScaleX = 1 the
    // top is 360 - 220 = 140, and a bottom bar 80 high leaves the panel 720 - 80 - 140 = 500, so
    // it ends where the bar begins.
    const int top = H / 2 - Sx(kTopAboveCentre);

    outerPanel = NewPanel(MENU_LAYOUT_COLUMN, 2 * W / 3, H - bottomH - top);
    outerPanel->anchorMode = MENU_ANCHOR_OFFSET;
    outerPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    outerPanel->baseX = W / 2;
    outerPanel->baseY = top;
    AddItem(outerPanel);
    // The panel is centred on its base x, so the second target puts its left edge exactly on the
    // right screen edge: with W = 1200 the panel is 800 wide, the target x is 400 + 1200 = 1600
    // and the left edge lies at 1200.
    outerPanel->SetSlideTargetsEx(float(outerPanel->baseX), float(outerPanel->baseY),
                                  float(outerPanel->width / 2 + W), float(outerPanel->baseY));

    messageList = NewPanel(MENU_LAYOUT_COLUMN, outerPanel->width, outerPanel->height);
    messageList->padY = Sy(kListTopMargin);
    messageList->spacingY = Sy(kListSpacing);
    outerPanel->AddItem(messageList);

    // Needs both panels in place, because it takes the width from outerPanel and adds the rows to
    // messageList.
    BuildMessageList();

    MarkTabSelected(TAB_MESSAGES);
    if (dimOverlay)
        SendChildToBack(dimOverlay);
    SetPosition(0, 0);
    editedIndex = -1;
    frameType = kFrameType;
}

CustomizeMessagesMenuFrame::~CustomizeMessagesMenuFrame()
{
    // The shared keyboard outlives the page: it must not tell it or point into its rows afterwards.
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
    {
        manager->ForgetKeyboardListener(this);
        SpriteKeyboard* keyboard = manager->GetKeyboardIfAny();
        // The rows can still be walked here, as the base class destructors run only after this
        // body.
        if (keyboard && messageList && messages_frame_detail::RowHolds(messageList, keyboard->contextItem))
            keyboard->contextItem = nullptr;
    }
}

void CustomizeMessagesMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    // Forgets the place edited on an earlier visit, which OnTextEntered would otherwise use for
    // the focus.
    editedIndex = -1;
    if (tabs[TAB_MESSAGES])
        SetFocus(tabs[TAB_MESSAGES], nullptr);
}

const char16_t* CustomizeMessagesMenuFrame::MessageOrPlaceholder(int k)
{
    const char16_t* message = GetSettings().options.GetChatMessage(k);
    return message && message[0] ? message : MenuManager::TextOfId(kTextEmptyMessage);
}

std::u16string CustomizeMessagesMenuFrame::FitMessage(const char16_t* text, int maxWidth)
{
    std::u16string shown = text ? text : u"";
    CFont* font = GetFont(0);
    if (!font)
        return shown;
    int w = 0, h = 0;
    font->MeasureString(shown.c_str(), &w, &h, true);
    if (w <= maxWidth)
        return shown;
    // Drops one UTF-16 unit at a time and measures again, until the rest fits or nothing is left.
    while (!shown.empty() && w > maxWidth)
    {
        shown.pop_back();
        font->MeasureString(shown.c_str(), &w, &h, true);
    }
    // The mark takes the place of the last four characters, so the cut text stays inside the list.
    shown.resize(shown.size() > 4 ? shown.size() - 4 : 0);
    // If 30 units of a longer text fit, 26 of them and the three dots are shown. If four or fewer
    // fit, only the dots remain.
    return shown + u"...";
}

void CustomizeMessagesMenuFrame::BuildMessageList()
{
    using namespace messages_frame_detail;
    // The keyboard may still name a button of the rows about to go.
    if (SpriteKeyboard* keyboard = MenuManager::GetInstance()->GetKeyboardIfAny())
        if (RowHolds(messageList, keyboard->contextItem))
            keyboard->contextItem = nullptr;
    messageList->RemoveAllChildren(true);
    messageList->width = outerPanel->width;
    const int longest = messageList->width - Sx(kTextInset);
    // The array points at buttons of the rows just removed. Starting empty also keeps a button's
    // place in it equal to its message index k.
    messageButtons.Clear();

    int iconW = 0, iconH = 0;
    if (CSprite* icons = MenuSprite(kChatIconSprite))
        icons->GetFrameSize(0, &iconW, &iconH);

    for (int k = 0; k < kRowCount; ++k)
    {
        const std::u16string shown = FitMessage(MessageOrPlaceholder(k), longest);

        MenuPanel* row = NewPanel(MENU_LAYOUT_ROW, iconW + Sx(kRowTextWidth), iconH);
        row->spacingX = row->spacingY = Sy(kRowSpacing);

        ResizableButton* button = new ResizableButton(shown.c_str());
        button->SetStyle(kMenuSprite, 3, 4, 5, 2);
        button->minWidth = Sx(kButtonMinWidth);
        button->UpdateSize();
        button->Enable();
        button->focusable = 1;
        button->hitMarginX = button->hitMarginY = 0.0f;
        button->userData = this;
        // The tag ties the button to its message: EditMessage looks up the text by it and
        // OnTextEntered stores under it.
        button->tag = k;
        button->onClickSender = &OnMessageButton;
        messageButtons.Add(button);

        SpriteButton* icon = new SpriteButton(kChatIconSprite, k, 1, u"", nullptr, 0);
        icon->hitMarginX = icon->hitMarginY = 0.0f;
        icon->Enable();
        icon->focusable = 1;
        icon->userData = this;
        icon->tag = k;
        icon->onClickSender = &OnMessageButton;

        row->AddItem(icon);
        row->AddItem(button);
        messageList->AddItem(row);
    }
}

void CustomizeMessagesMenuFrame::OnMessageButton(void* frame, SpriteButton* button)
{
    if (frame && button)
        static_cast<CustomizeMessagesMenuFrame*>(frame)->EditMessage(button);
}

void CustomizeMessagesMenuFrame::EditMessage(MenuItem* button)
{
    using namespace messages_frame_detail;
    if (!button)
        return;
    const int place = messageButtons.IndexOf(button);
    if (place >= 0)
        editedIndex = place;
    MenuManager* manager = MenuManager::GetInstance();
    SpriteKeyboard* keyboard = manager->GetKeyboard();
    keyboard->caretFont = keyboard->textFont = kKeyboardFont;
    // This is the only link from a confirmed text back to its message, so it has to name an item
    // of the present rows.
    keyboard->contextItem = button;
    manager->ShowKeyboard(MessageOrPlaceholder(button->tag), static_cast<IKeyboardListener*>(this), nullptr, 1.0f,
                          0.0f);
}

void CustomizeMessagesMenuFrame::OnTextEntered(const char16_t* text)
{
    SpriteKeyboard* keyboard = MenuManager::GetInstance()->GetKeyboardIfAny();
    // An empty text, or a contextItem that a rebuild has cleared, stores nothing and keeps the
    // rows. The focus is still handed back below.
    if (text && text[0] && keyboard && keyboard->contextItem)
    {
        // Only the page's own messages take a text; a message keeps at most 63 units.
        const int k = keyboard->contextItem->tag;
        if (k >= 0 && k < QUICK_CHAT_COUNT)
            GetSettings().options.SetChatMessage(k, text);
        // The index k had to be read before this call, which clears contextItem and removes the
        // item it pointed to.
        BuildMessageList();
        SetPosition(0, 0);
        SetPosition(0, 0);
    }
    // The button is found by its place and not by a kept pointer, since a rebuild replaces all the
    // buttons.
    if (editedIndex >= 0 && editedIndex < messageButtons.Length())
        SetFocus(messageButtons[editedIndex], nullptr);
}

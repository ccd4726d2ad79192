/*
 * Runs a looping news ticker and a slide-in banner, both built on MenuContainer. Each ticker
 * update takes at most one record from the game-update service, puts it in an entry that owns it,
 * and moves the row by changing scrollX; an entry is shown at x plus its baseX plus scrollX.
 * Recycling an entry changes baseX and scrollX together, so the rest of the row stays where it is.
 * The banner lays out its text and icon once, in the constructor, and its update then steps
 * through the slide states by moving baseY.
 */
#include "SDK/Menus/menu_controls/MenuNewsCrawler.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

namespace
{
constexpr float kCrawlerSpeed = 60.0f; // pixels per second, not scaled

int CrawlerLineHeight()
{
    CFont* font = MenuFont(0);
    return font ? static_cast<int>(font->GetLineHeight()) : 0;
}

// Languages whose labels sit lower move the crawler down on the smallest screens.
int CrawlerLanguageShift()
{
    return ScreenHeight == 320 && StrMgr::GetLanguageEntry(StrMgr::GetLanguage()).altFontSet ? 5 : 0;
}
} // namespace

MenuNewsCrawler::MenuNewsCrawlerEntry::MenuNewsCrawlerEntry(NewsEntry* record) : MenuItem("MenuNewsCrawlerEntry")
{
    message = record;
    // A missing record or text becomes an empty string, so measuring and drawing still get a
    // terminated string.
    text = CharToWideDup(record && record->text ? record->text : "");
    interactive = 1;
}

MenuNewsCrawler::MenuNewsCrawlerEntry::~MenuNewsCrawlerEntry()
{
    delete[] text;
    DeleteNewsEntry(message); // made by the service with new / new[]: freed the same way
}

void MenuNewsCrawler::MenuNewsCrawlerEntry::UpdateSize()
{
    width = height = 0;
    if (CFont* font = MenuFont(1))
        font->MeasureText(text, 0, WStrLen(text), &width, &height, true);
}

void MenuNewsCrawler::MenuNewsCrawlerEntry::Draw()
{
    if (CFont* font = MenuFont(1))
        font->DrawTextRange(text, static_cast<float>(x), static_cast<float>(y), 0, WStrLen(text), 0);
}

MenuNewsCrawler::MenuNewsCrawler() : MenuContainer("MenuNewsCrawler")
{
    sizeMode = MENU_SIZE_SCROLLABLE;
    layoutMode = MENU_LAYOUT_ROW;
    spacingX = static_cast<int>(80.0f * SpriteScale);
    overscrollX = overscrollY = 0;
    inertia = 1;
    anchorMode = MENU_ANCHOR_FIXED;
    const int L = CrawlerLineHeight();
    x = baseX = 0;
    width = ScreenWidth;
    height = 2 * L;
    y = baseY = static_cast<int>(ScreenHeight - 14.0f * SpriteScale - L) + CrawlerLanguageShift();
}

void MenuNewsCrawler::PlaceOnScreen()
{
    for (MenuItem* entry : children)
        entry->SetRawPosition(static_cast<int>(entry->baseX + x + scrollX), entry->y);
}

void MenuNewsCrawler::SetPosition(int ox, int oy)
{
    // Calls MenuItem's version, not MenuContainer's, so that the entries are placed by
    // PlaceOnScreen with the scroll offset included.
    MenuItem::SetPosition(ox, oy);
    PlaceOnScreen();
}

// PlaceOnScreen keeps each entry's y, so the new row position has to be written to the entries
// before SetPosition. The cast requires every child to be a MenuNewsCrawlerEntry.
void MenuNewsCrawler::LayoutEntries()
{
    const int L = CrawlerLineHeight();
    y = baseY = static_cast<int>(ScreenHeight - 14.0f * SpriteScale - L) + CrawlerLanguageShift();
    height = 2 * L;
    for (MenuItem* child : children)
    {
        static_cast<MenuNewsCrawlerEntry*>(child)->UpdateSize();
        child->SetRawPosition(child->x, y + static_cast<int>(scrollY));
    }
    SetPosition(0, 0);
}

void MenuNewsCrawler::Update()
{
    if (NewsEntry* record = GetGameUpdate()->PopNews())
    {
        MenuNewsCrawlerEntry* entry = new MenuNewsCrawlerEntry(record);
        entry->UpdateSize();
        // At the limit the last entry in the list makes way for the new one. It is removed before
        // the delete so the container keeps no dangling pointer, and its destructor frees the
        // record.
        if (children.Length() >= kMaxEntries)
        {
            MenuItem* last = children.Last();
            RemoveChild(last);
            delete last;
        }
        AddItem(entry);
        SetPosition(0, 0);
        overscrollX = 0;
    }
    MenuContainer::Update();
    // The ticker pauses while the row is held. scrollX is a float, so steps below one pixel add up
    // instead of being lost in the casts.
    if (!held)
        scrollX -= kCrawlerSpeed * FrameTime;
    MenuItem* leftmost = nullptr;
    for (MenuItem* entry : children)
    {
        entry->SetRawPosition(static_cast<int>(entry->baseX + scrollX + x), entry->y);
        if (entry->x < contentW && (!leftmost || entry->x < leftmost->x))
            leftmost = entry;
    }
    // With x 0, an entry 200 wide and a gap of 80, the test passes once the entry is left of -280.
    if (leftmost && x - leftmost->width - spacingX > leftmost->x)
    {
        // The leftmost entry and its gap are off screen: it goes behind the last one, nothing else moves.
        const int shift = leftmost->width + spacingX;
        for (MenuItem* entry : children)
            entry->baseX -= shift;
        scrollX += static_cast<float>(shift);
        // If entries of 200 and 300 with a gap of 80 give a contentW of 580, the second moves from
        // 280 to 0 and ends at 300, and the first restarts at 580 - 200 = 380, one gap later.
        leftmost->baseX = contentW - leftmost->width;
        leftmost->SetRawPosition(static_cast<int>(x + leftmost->baseX + scrollX), leftmost->y);
    }
}

// --- MenuNotification ------------------------------------------------------------------------------------

MenuNotification::MenuNotification(const char16_t* text, int iconFrame) : MenuContainer("MenuNotification")
{
    anchorMode = MENU_ANCHOR_FIXED;
    bgFrame = 0;
    SetBackgroundSprite(14);
    if (!bgSprite)
    {
        // Without the menu sheet the banner keeps a placeholder size.
        width = static_cast<int>(300.0f * UIScaleX);
        height = static_cast<int>(90.0f * UIScaleY);
    }
    const int w = width, h = height;
    baseX = ScreenWidth - w;
    baseY = -h;
    restY = 0;
    const int middleY = static_cast<int>(restY + (h - restY) / 2 - 10.0f * UIScaleY);
    float f = 0.0f;
    if (iconFrame != -1)
    {
        icon = new SpriteButton(14, iconFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
        icon->anchorMode = MENU_ANCHOR_OFFSET;
        icon->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        icon->baseX = static_cast<int>(w - icon->width / 2 - 50.0f * UIScaleX);
        icon->baseY = middleY;
        icon->Disable();
        AddItem(icon);
        // f is the width taken by the icon and its margin. For a 300-wide banner at scale 1 with a
        // 40-wide icon it is 90, leaving 300 - 90 - 50 = 160 for the text, centred at 105.
        f = 50.0f * UIScaleX + icon->width;
    }
    char16_t wrapped[SpriteLabel::kTextCapacity] = {};
    CFont* font = MenuFont(0);
    const float wrapWidth = static_cast<float>(static_cast<int>(w - f - 50.0f * UIScaleX));
    if (font && text)
        font->WrapText(text, wrapWidth, wrapped, SpriteLabel::kTextCapacity, false);
    else
        WStrCopyN(wrapped, text ? text : u"", SpriteLabel::kTextCapacity);
    label = new SpriteLabel(0, u"", nullptr, 0);
    label->SetText(wrapped);
    label->UpdateSize();
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    label->baseX = static_cast<int>((w - f) / 2);
    label->baseY = middleY;
    AddItem(label);
    slideState = 1;
    slideY = static_cast<float>(baseY);
    SetPosition(0, 0);
}

void MenuNotification::Update()
{
    const float dt = FrameTime;
    if (slideState == 1)
    {
        slideY += kSlideSpeed * dt;
        baseY = static_cast<int>(slideY);
        // The cast truncates toward zero, so -0.9 already counts as arrived. Setting the exact
        // rest position removes overshoot from a long frame, and the show time starts only now.
        if (static_cast<int>(slideY) + restY >= 0)
        {
            baseY = -restY;
            slideY = static_cast<float>(-restY);
            slideState = 3;
            showTime = kShowTime;
        }
    }
    else if (slideState == 3)
    {
        showTime -= dt;
        if (showTime < 0.0f)
            slideState = 2;
        return;
    }
    else if (slideState == 2)
    {
        slideY -= kSlideSpeed * dt;
        baseY = static_cast<int>(slideY);
        // For a height of 90 the slide ends when the truncated value passes -90; the banner is
        // then put back at -90 and closed.
        if (static_cast<int>(slideY) - restY + height < 0)
        {
            baseY = restY - height;
            slideY = static_cast<float>(baseY);
            Close();
        }
    }
    Relayout();
}

void MenuNotification::Draw()
{
    // The container draws the background frame, then the icon and the label.
    MenuContainer::Draw();
}

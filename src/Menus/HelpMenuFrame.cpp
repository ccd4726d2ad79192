/*
 * Builds two settings pages and handles their input. On the help page the strip and the dots drive
 * each other: a dot callback moves the strip, and the strip reports its page value to
 * OnPageChanged, which sets the dot. The constructor makes both controls before BuildPages fills
 * them, and OnEnter compares the language recorded at that time with the stored one. On the
 * language page a flag's index is also its language index; a click writes it to the shared
 * settings, and MarkFlags reads it back from there to choose the pictures.
 */
#include "Menus/HelpMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

namespace
{
// The cast drops the fraction, so Sx(13) at a scale of 1.5 gives 19, not 19.5.
int Sx(float units) { return int(units * UIScaleX); }
int Sy(float units) { return int(units * UIScaleY); }
// The help page's dot size follows the screen width against the 960-pixel reference.
int DotSize() { return int(16.0f * float(ScreenWidth) / 960.0f); }

// Room after an item in the first screen's column: 1.32 times its height, and 50 more after a checkbox.
void SpaceAfter(MenuItem* item, MenuPanel* page, bool checkbox)
{
    // An item 40 high is followed by int(52.8) = 52 pixels of room, plus Sx(50) when it is a
    // checkbox.
    new MenuSpacer(Sx(10), int(1.32f * float(item->height)) + (checkbox ? Sx(50) : 0), page);
}

void IgnoreOptionChange(void*, MenuItem*) {}

// Only the strip is moved here; the current dot is set in OnPageChanged, from the value the strip
// reports.
void OnPreviousDot(void* context)
{
    if (HelpMenuFrame* frame = static_cast<HelpMenuFrame*>(context); frame && frame->strip)
        frame->strip->SelectPrevious();
}
void OnNextDot(void* context)
{
    if (HelpMenuFrame* frame = static_cast<HelpMenuFrame*>(context); frame && frame->strip)
        frame->strip->SelectNext();
}
} // namespace

HelpMenuFrame::HelpMenuFrame() : SettingsMenuFrame("Help", -1)
{
    const int W = width;
    const int topH = topBar ? topBar->height : 0;
    const int bottomH = bottomBar ? bottomBar->height : 0;
    strip = new HMenuItemsSlider(nullptr);
    strip->anchorMode = MENU_ANCHOR_OFFSET;
    // With a screen and frame 960 wide, the strip is 816 wide and starts at x = 72, which leaves
    // equal margins.
    strip->width = int(0.85f * float(ScreenWidth));
    strip->height = ScreenHeight - bottomH - topH;
    strip->baseX = (W - strip->width) / 2;
    strip->baseY = topH + (ScreenHeight >= 768 ? Sy(20) : 0);
    strip->spacingX = strip->spacingY = 0;
    strip->userData = this;
    // One handler can serve both notifications because it just sets a page number: a second call
    // with the same value ends in the same state.
    strip->onCentreValue = &OnPageChanged;
    strip->onSettleValue = &OnPageChanged;
    AddItem(strip);

    pageDots = new SpritePageIndicator(DotSize(), kPageCount);
    pageDots->anchorMode = MENU_ANCHOR_OFFSET;
    pageDots->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageDots->baseX = ScreenWidth / 2;
    pageDots->baseY = ScreenHeight - bottomH;
    pageDots->userData = this;
    pageDots->onPrevious = &OnPreviousDot;
    pageDots->onNext = &OnNextDot;
    pageDots->focusable = 1;
    AddItem(pageDots);
    focusedItem = pageDots;

    MarkTabSelected(TAB_HELP_TIPS);
    // BuildPages uses strip and pageDots without a null check, so both must exist by now. The
    // language is recorded right after, so that OnEnter rebuilds only when it differs.
    BuildPages();
    builtLanguage = GetSettings().options.langIdx;
    // The order matters: the overlay is sent back last and so ends up behind the strip.
    SendChildToBack(strip);
    if (dimOverlay)
        SendChildToBack(dimOverlay);
    RaiseDefaultItem();
    SetPosition(0, 0);
}

void HelpMenuFrame::BuildPages()
{
    ++pagesBuilt;
    // The first screen: a title, the two options and the introduction, one under the other. It is as wide as
    // the strip, not the frame, so that the strip's clip never cuts the introduction's lines.
    MenuPanel* first = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, strip->width, strip->height);
    first->sizeMode = MENU_SIZE_FIXED;
    first->padX = int(0.075f * float(ScreenWidth));
    new MenuSpacer(Sx(10), Sx(20), first);
    SpriteLabel* title = new SpriteLabel(kTextIntro, first);
    title->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    SpaceAfter(title, first, false);
    for (int textId : {kTextFirstOption, kTextSecondOption})
    {
        SpriteCheckbox* option = new SpriteCheckbox(textId, first, false);
        option->SetTicked(true);
        option->userData = this;
        option->onToggled = &IgnoreOptionChange;
        SpaceAfter(option, first, true);
    }
    // The text width is the panel less its padding on both sides: 816 - 2 * 72 = 672 on a 960-wide
    // screen. The lower bound of 1 keeps it positive on a tiny one.
    SpriteLabel* body = new SpriteLabel(0, kTextIntroBody, first, std::max(1, first->width - 2 * first->padX));
    SpaceAfter(body, first, false);
    strip->AddSliderItem(first, 1);
    currentPage = first;

    // Page 0 has no entry in kPageTexts, hence the index p - 1: page 3 shows text 430 and is added
    // with value 4, which OnPageChanged turns back into dot 3.
    for (int p = 1; p < kPageCount; ++p)
    {
        MenuPanel* page = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, strip->width, strip->height);
        page->sizeMode = MENU_SIZE_FIXED;
        SpriteLabel* label = new SpriteLabel(kPageTexts[p - 1], nullptr);
        label->anchorMode = MENU_ANCHOR_OFFSET;
        label->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        label->baseX = page->width / 2;
        label->baseY = Sy(40);
        page->AddItem(label);
        strip->AddSliderItem(page, p + 1);
        currentPage = page;
    }
    strip->SelectIndex(0);
    pageDots->SetPages(DotSize(), kPageCount);
}

void HelpMenuFrame::OnPageChanged(void* context, int value)
{
    // The strip's values are the page index plus one; the dots ignore a page they do not have.
    if (HelpMenuFrame* frame = static_cast<HelpMenuFrame*>(context); frame && frame->pageDots)
        frame->pageDots->SetCurrentPage(value - 1);
}

void HelpMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    const int language = GetSettings().options.langIdx;
    if (language != builtLanguage)
    {
        builtLanguage = language;
        // The old pages go first, since BuildPages only appends and would otherwise leave twelve
        // in the strip. currentPage pointed at one of them, so it is cleared until BuildPages sets
        // it again.
        strip->RemoveAllSliderItems();
        currentPage = nullptr;
        BuildPages();
        RaiseDefaultItem();
        SetPosition(0, 0);
    }
    if (tabs[TAB_HELP_TIPS])
        SetFocus(tabs[TAB_HELP_TIPS], nullptr);
}

LanguageMenuFrame::LanguageMenuFrame() : SettingsMenuFrame("Language", -1)
{
    const int y = ScreenHeight - Sy(15) + Sx(13);
    rightPanel = new MenuPanel(14, 0, nullptr, MENU_LAYOUT_COLUMN);
    leftPanel = new MenuPanel(14, 0, nullptr, MENU_LAYOUT_COLUMN);
    for (MenuPanel* panel : {rightPanel, leftPanel})
    {
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->sizeMode = MENU_SIZE_GROW;
        panel->sizeToContent = 1;
        panel->spacingX = panel->spacingY = Sx(13);
        panel->baseY = y;
    }
    rightPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    rightPanel->baseX = ScreenWidth - Sx(15);
    leftPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    leftPanel->baseX = Sx(15);
    for (int i = 0; i < kLanguageCount; ++i)
    {
        // Flags 0 to 4 go to the right panel and 5 to 9 to the left.
        MenuPanel* panel = i < 5 ? rightPanel : leftPanel;
        // Each flag has two neighbouring frames, idle at 2 * i and pressed at 2 * i + 1, so a
        // pressed offset of 1 reaches its own second picture.
        SpriteButton* flag = new SpriteButton(kFlagSprite, 2 * i, 1, static_cast<const char16_t*>(nullptr), panel, 0);
        flag->pressedFrameOffset = 1;
        flag->tag = i;
        flag->userData = this;
        flag->onClick = &OnLanguageButton;
        flags[i] = flag;
    }
    AddItem(rightPanel);
    AddItem(leftPanel);
    MarkFlags();
    SetPosition(0, 0);
}

// The current flag already shows its pressed frame, so its offset must be 0. For language 3 that
// frame is 7; an offset of 1 would show 8, the idle picture of language 4.
void LanguageMenuFrame::MarkFlags()
{
    const int current = GetSettings().options.langIdx;
    for (int i = 0; i < kLanguageCount; ++i)
        if (SpriteButton* flag = flags[i])
        {
            flag->SetFrame(i == current ? 2 * i + 1 : 2 * i);
            flag->pressedFrameOffset = i == current ? 0 : 1;
        }
}

// Marks the flags again on each entry, as the stored language may have changed since the last
// time.
void LanguageMenuFrame::OnEnter() { MarkFlags(); }

// The context is the frame, not the button, so the handler has to work out which flag was chosen.
void LanguageMenuFrame::OnLanguageButton(void* context)
{
    LanguageMenuFrame* frame = static_cast<LanguageMenuFrame*>(context);
    if (!frame)
        return;
    // The flag pressed: in the left panel, the right one, else the one holding the menu focus.
    MenuItem* chosen = frame->leftPanel->pressedChild;
    if (!chosen)
        chosen = frame->rightPanel->pressedChild;
    if (!chosen)
        chosen = FocusedMenuItem;
    // Stays -1 when the chosen item is none of the flags, for instance when the focus is
    // elsewhere; the handler then returns before it changes a setting.
    int language = -1;
    for (int i = 0; i < kLanguageCount; ++i)
        if (frame->flags[i] && frame->flags[i] == chosen)
            language = i;
    Options& options = GetSettings().options;
    if (language < 0 || language == options.langIdx)
        return;
    // The index is stored first because Save has to write the new value and MarkFlags reads it
    // from the settings.
    options.langIdx = language;
    GetSettings().Save();
    StrMgr::SetLanguage(language);
    ReloadFonts();
    frame->MarkFlags();
    frame->SetPosition(0, 0);
}

/*
 * Builds a settings page that pages through the tutorial tips as buttons and draws the HUD's tip
 * panel over itself. The constructor takes the tips through s_tipList and gives each button its
 * tip's id as tag; a click looks that id up again and hands the entry to the panel. The strip
 * reports its page to the dots, and the page text is read back from the dots. The panel's shown,
 * showing and closing flags are the shared state: drawing, updating and pointer input go by "on
 * screen", which includes the fade, while the back paths and CloseTip go by "not yet closing".
 */
#include "Menus/HelpTipsMenuFrame.h"

#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Scales by the horizontal UI scale, also where the result is a height or a vertical gap, and cuts
// the fraction off: 30 units at a scale of 1.25 give 37.
int SxScaled(int units) { return int(float(units) * UIScaleX); }
} // namespace

// The constructor and OnTipButton both read the tips through this pointer, so a replacement must
// keep serving the ids the buttons were built with.
const Array<TutorialTipEntry*>& (*HelpTipsMenuFrame::s_tipList)() = &HelpTipsMenuFrame::CatalogTips;

const Array<TutorialTipEntry*>& HelpTipsMenuFrame::CatalogTips()
{
    TutorialTipCatalog* catalog = GetTutorialTipCatalog();
    // Emptiness is the test for "not built yet", so a catalogue that stays empty after Build is
    // built again on the next call.
    if (catalog->GetEntries().IsEmpty())
        catalog->Build();
    return catalog->GetEntries();
}

HelpTipsMenuFrame* HelpTipsMenuFrame::GetInstance() { return MenuFrameSingleton<HelpTipsMenuFrame>::Get(); }
HelpTipsMenuFrame* HelpTipsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<HelpTipsMenuFrame>::GetIfAny(); }
void HelpTipsMenuFrame::ReleaseInstance() { MenuFrameSingleton<HelpTipsMenuFrame>::Release(this); }

HelpTipsMenuFrame::HelpTipsMenuFrame() : SettingsMenuFrame("HelpTips", kFrameType)
{
    if (title)
        title->SetTextId(kTextTitle);
    ShowBackButton();
    const Array<TutorialTipEntry*>& tips = s_tipList();
    const int count = tips.Length();
    // Rounds up so that a partly filled page counts: 10 tips give (10 + 8) / 9 = 2 pages, 9 give
    // 17 / 9 = 1, and none give 8 / 9 = 0.
    pageCount = (count + kTipsPerPage - 1) / kTipsPerPage;
    StringTable* table = StrMgr::FindOrLoadTable(kTipsTable);

    const int W = width, H = height;
    // A missing bar counts as height 0, and the strip then reaches that edge of the screen.
    const int topH = topBar ? topBar->height : 0;
    const int bottomH = bottomBar ? bottomBar->height : 0;
    strip = new HMenuItemsSlider(nullptr);
    strip->anchorMode = MENU_ANCHOR_OFFSET;
    strip->baseX = 0;
    strip->baseY = topH;
    strip->width = W;
    strip->height = H - bottomH - topH;
    strip->padY = SxScaled(40);
    // The strip's callback is static and gets the page back through this pointer.
    strip->userData = this;
    strip->onCentreValue = &OnPageChanged;
    strip->onSettleValue = &OnPageChanged;
    AddItem(strip);

    pageDots = new SpritePageIndicator(SxScaled(30), pageCount);
    pageDots->anchorMode = MENU_ANCHOR_OFFSET;
    pageDots->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    pageDots->baseX = W / 2;
    pageDots->baseY = H - SxScaled(20);
    AddItem(pageDots);

    MarkTabSelected(TAB_HELP_TIPS);

    const bool tall = ScreenHeight > 699;
    for (int p = 0; p < pageCount; ++p)
    {
        MenuPanel* page = new MenuPanel(14, kPageFrame, 0, MENU_LAYOUT_GRID, ScreenWidth,
                                        std::max(1, ScreenHeight - 2 * bottomH));
        page->sizeMode = MENU_SIZE_FIXED;
        page->padY = SxScaled(tall ? 40 : 10);
        page->spacingX = page->spacingY = SxScaled(tall ? 30 : 20);
        strip->AddSliderItem(page, p + 1);
        // The last page stops at the tip count: with 20 tips, page index 2 runs from 18 to min(20,
        // 27) = 20 and gets two buttons.
        for (int i = p * kTipsPerPage; i < std::min(count, (p + 1) * kTipsPerPage); ++i)
        {
            ResizableButton* button = new ResizableButton(0);
            button->stringTable = table;
            button->minWidth = SxScaled(440);
            // The id, not the list index, is kept in the tag, so OnTipButton still finds the tip
            // if the list's order has changed.
            button->tag = tips[i]->id;
            button->SetTextId(tips[i]->id);
            button->userData = this;
            button->onClickSender = &OnTipButton;
            page->AddItem(button);
            if (!firstTipButton)
                firstTipButton = button;
        }
        strip->SetSlideTargetsEx(float(strip->baseX), float(strip->baseY), float(strip->width + W),
                                 float(strip->baseY));
    }
    // Without tips no page was added, so there is no index 0 to select.
    if (pageCount > 0)
        strip->SelectIndex(0);
    frameType = kFrameType;
    SetPosition(0, 0);
}

bool HelpTipsMenuFrame::IsTipOnScreen() const
{
    const HudTutorialTips* tips = FindHudTutorialTips();
    return tips && tips->shown && tips->showing;
}

// IsTipOnScreen has already found the panel when the second lookup runs, so its result needs no
// null check of its own.
bool HelpTipsMenuFrame::IsTipShowing() const { return IsTipOnScreen() && !FindHudTutorialTips()->closing; }

void HelpTipsMenuFrame::CloseTip()
{
    // Sets the flag and leaves the fade to the panel's own Update, which this page calls for as
    // long as the tip is on screen. A tip that is already closing is left alone.
    if (IsTipShowing())
        FindHudTutorialTips()->closing = true;
}

void HelpTipsMenuFrame::OnTipButton(void* context, SpriteButton* button)
{
    HelpTipsMenuFrame* frame = static_cast<HelpTipsMenuFrame*>(context);
    if (!frame || !button)
        return;
    // A click while a tip is up closes that tip instead of replacing it. A tip that is already
    // fading does not count here, so such a click goes on to show the new one.
    if (frame->IsTipShowing())
    {
        frame->CloseTip();
        return;
    }
    const Array<TutorialTipEntry*>& tips = s_tipList();
    // The first entry with the button's id is shown; an id that is no longer in the list shows
    // nothing.
    for (int i = 0; i < tips.Length(); ++i)
        if (tips[i] && tips[i]->id == button->tag)
        {
            GetHudTutorialTips()->ShowTip(tips[i]);
            return;
        }
}

void HelpTipsMenuFrame::OnPageChanged(void* context, int value)
{
    // The strip's values are the page index plus one; the dots ignore a page they do not have.
    if (HelpTipsMenuFrame* frame = static_cast<HelpTipsMenuFrame*>(context); frame && frame->pageDots)
        frame->pageDots->SetCurrentPage(value - 1);
}

void HelpTipsMenuFrame::FormatPageText(char* out, int capacity) const
{
    // Even the empty result needs one byte for its terminator.
    if (capacity <= 0)
        return;
    out[0] = 0;
    // The dots count from 0 and the text from 1: currentPage 0 of 3 pages is written as "1/3".
    if (pageDots && pageDots->pageCount > 0)
        std::snprintf(out, size_t(capacity), "%d/%d", pageDots->currentPage + 1, pageDots->pageCount);
}

void HelpTipsMenuFrame::Draw()
{
    MenuFrame::Draw();
    char pageText[32];
    FormatPageText(pageText, sizeof(pageText));
    CFont* font = GetFont(1);
    if (pageText[0] && font && pageDots)
    {
        char16_t text[32];
        int n = 0;
        // The text holds digits, a slash and perhaps a minus sign, so widening each char is an
        // exact conversion. Stopping at 31 leaves room for the terminator.
        for (; pageText[n] && n < 31; ++n)
            text[n] = char16_t(pageText[n]);
        text[n] = 0;
        int tw = 0, th = 0;
        font->MeasureString(text, &tw, &th, true);
        // Under the dots, kept on screen.
        const int top = std::min(pageDots->y + pageDots->height, ScreenHeight - th);
        font->DrawString(text, float(pageDots->x + pageDots->width / 2), float(top), TEXT_CENTER_X);
    }
    if (IsTipOnScreen())
    {
        HudTutorialTips* tips = FindHudTutorialTips();
        CLib2D* lib = CLib2D::GetInstance();
        if (lib)
        {
            // The flushes before and after the tip keep the page's queued sprites and the tip's
            // sprites apart, each batch drawn under its own clip. PushClip and PopClip must stay
            // paired under the same test of lib.
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
            lib->PushClip();
            lib->SetClipRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight));
        }
        tips->Draw();
        if (lib)
        {
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
            lib->PopClip();
        }
    }
}

void HelpTipsMenuFrame::Update()
{
    BaseMenuFrame::Update();
    // Tests "on screen" rather than "showing", because a closing tip needs these updates to finish
    // its fade.
    if (IsTipOnScreen())
        FindHudTutorialTips()->Update();
}

bool HelpTipsMenuFrame::OnPointerDown(int px, int py)
{
    // The press is swallowed, so no button under the tip is pressed; OnPointerUp does the closing.
    if (IsTipOnScreen())
        return true;
    return MenuContainer::OnPointerDown(px, py);
}

bool HelpTipsMenuFrame::OnPointerUp(int px, int py)
{
    if (!IsTipOnScreen())
        return MenuContainer::OnPointerUp(px, py);
    // The panel closes its tip on a press and release anywhere; should it refuse the touch (one still held
    // from a match), the tip is closed all the same, so a tap never leaves it stuck over the page.
    HudTutorialTips* tips = FindHudTutorialTips();
    constexpr int kPageTouch = 0x7e1;
    const int cx = ScreenWidth / 2, cy = ScreenHeight / 2;
    // Press and release carry the same id and the screen's centre, so the panel sees one complete
    // tap wherever the finger really was.
    tips->OnTouchDown(kPageTouch, cx, cy);
    tips->OnTouchUp(kPageTouch, cx, cy);
    CloseTip();
    return true;
}

void HelpTipsMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    Update();
    if (tabs[TAB_HELP_TIPS])
        SetFocus(tabs[TAB_HELP_TIPS], nullptr);
}

void HelpTipsMenuFrame::OnLeave()
{
    // Nothing updates the panel once the page is gone, so a fade could never end: the tip goes at once.
    if (IsTipOnScreen())
        FindHudTutorialTips()->HideNow();
}

void HelpTipsMenuFrame::Back()
{
    // The first back closes the tip and a second one leaves the page. A tip that is already fading
    // does not hold the page back.
    if (IsTipShowing())
    {
        CloseTip();
        return;
    }
    MenuManager::GetInstance()->GoBack();
}

bool HelpTipsMenuFrame::OnBackKey()
{
    // Returning false leaves the key to the caller; true means it was used up by closing the tip.
    if (!IsTipShowing())
        return false;
    CloseTip();
    return true;
}

void HelpTipsMenuFrame::ActivateFocused()
{
    if (focusedItem)
        focusedItem->Activate();
}

void HelpTipsMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    // Starts the fade here, while the page is still being updated; OnLeave removes whatever is
    // left of the tip.
    CloseTip();
}

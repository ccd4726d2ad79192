/*
 * Scrolls a long list of text lines through a clipped window and draws those that fall inside it.
 * The pointer handlers record a drag and switch the automatic motion off and on, Update turns both
 * into a new scrollY, and Draw places line j at scrollY plus j line heights. The constructor has
 * to set startY and lineHeight first, because the wrap, the visibility test and the entry position
 * are computed from them. Draw reads the panel's x and width, so the lines follow its slide.
 */
#include "Menus/CreditsMenuFrame.h"

#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

namespace credits_detail
{
constexpr float kLineSpacingFactor = 1.2f;
constexpr int kPanelWidth = 300;
constexpr uint8_t kLineColour[4] = {192, 192, 192, 220};
constexpr uint8_t kHeadingColour[4] = {255, 255, 255, 255};
} // namespace credits_detail

CreditsMenuFrame* CreditsMenuFrame::GetInstance() { return MenuFrameSingleton<CreditsMenuFrame>::Get(); }
CreditsMenuFrame* CreditsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<CreditsMenuFrame>::GetIfAny(); }
void CreditsMenuFrame::ReleaseInstance() { MenuFrameSingleton<CreditsMenuFrame>::Release(this); }

CreditsMenuFrame::CreditsMenuFrame() : SettingsMenuFrame("Credits", kFrameType)
{
    using namespace credits_detail;
    if (title)
        title->SetTextId(kTextTitle);
    if (backButton)
        focusedItem = backButton;
    const int H = ScreenHeight, W = ScreenWidth;
    startY = H - MenuScaled(kWindowInset);
    CFont* font = GetFont(0);
    const float fontLine = font ? font->GetLineHeight() + font->m_lineSpacing : 0.0f;
    // A font that is missing still leaves the lines apart (the wrap divides by nothing else).
    lineHeight = std::max(1, int(kLineSpacingFactor * fontLine));
    clipX = 0;
    clipY = topBar ? topBar->height : 0;
    clipWidth = W;
    autoScroll = true;
    linesPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, MenuScaled(kPanelWidth), H);
    linesPanel->anchorMode = MENU_ANCHOR_OFFSET;
    linesPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    linesPanel->baseX = 0;
    linesPanel->baseY = int(scrollY);
    AddItem(linesPanel);
    // The slide moves only x: both targets share baseY, since the vertical motion belongs to
    // scrollY and not to the panel.
    linesPanel->SetSlideTargetsEx(float(linesPanel->baseX), float(linesPanel->baseY),
                                  float(linesPanel->width / 2 + width), float(linesPanel->baseY));
    RaiseDefaultItem();
    if (dimOverlay)
        DeprioritizeChildInput(dimOverlay);
    // The overlay is hidden as a menu item because Draw paints it itself, before the lines, which
    // keeps it behind the text.
    if (dimOverlay)
        dimOverlay->Hide();
    MarkTabSelected(TAB_CREDITS);
    SetPosition(0, 0);
    frameType = kFrameType;
}

const char16_t* CreditsMenuFrame::LineText(int line)
{
    if (line < 0 || line >= kLineCount)
        return nullptr;
    if (line == kVersionLine)
        return kVersionText;
    return MenuManager::TextOfId(kFirstTextId + line);
}

// Wraps at both ends, so a downward drag loops too. With lineHeight 20 and startY 440, a scrollY
// below -4120 jumps to 440, and one above 460 jumps to -4120.
void CreditsMenuFrame::StepScroll(float seconds)
{
    if (autoScroll)
        scrollY -= kScrollSpeed * seconds;
    scrollY += float(dragDelta);
    // The drag is used up here; otherwise a pointer held still would keep moving the lines on
    // every update.
    dragDelta = 0;
    if (scrollY > float(lineHeight + startY))
        scrollY = -float(kWrapLines * lineHeight);
    else if (scrollY < -float(kWrapLines * lineHeight))
        scrollY = float(startY);
}

void CreditsMenuFrame::Update()
{
    StepScroll(FrameTime);
    SettingsMenuFrame::Update();
}

bool CreditsMenuFrame::OnPointerDown(int px, int py)
{
    MenuContainer::OnPointerDown(px, py);
    autoScroll = false;
    // Drops a movement left from before this press, so the lines do not jump when they are
    // touched.
    dragDelta = 0;
    lastPointerY = py;
    return false;
}

bool CreditsMenuFrame::OnPointerMove(int px, int py)
{
    (void)px;
    dragDelta = py - lastPointerY;
    lastPointerY = py;
    return false;
}

bool CreditsMenuFrame::OnPointerUp(int px, int py)
{
    MenuContainer::OnPointerUp(px, py);
    autoScroll = true;
    return false;
}

void CreditsMenuFrame::OnEnter()
{
    scrollY = float(startY / 2 - lineHeight);
    SettingsMenuFrame::OnEnter();
    if (tabs[TAB_CREDITS])
        SetFocus(tabs[TAB_CREDITS], nullptr);
}

void CreditsMenuFrame::OnLeave() { scrollY = float(startY - lineHeight); }

bool CreditsMenuFrame::IsLineShown(int line) const
{
    const float top = float(line * lineHeight) + scrollY;
    return top > 0.0f && top < float(startY + lineHeight);
}

void CreditsMenuFrame::Draw()
{
    using namespace credits_detail;
    // Reset before the font test, so the count is 0 when nothing can be drawn.
    drawnLines = 0;
    CLib2D* lib = CLib2D::GetInstance();
    CFont* font = GetFont(0);
    if (lib && font)
    {
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        if (dimOverlay)
            dimOverlay->Draw();
        // Paired with PopAttributes below, so the line colours set in the loop do not stay on the
        // shared font.
        font->PushAttributes();
        lib->SetClipRect(float(clipX), float(clipY), float(clipWidth), float(startY));
        lib->SetColorMulAll(1.0f);
        // The panel is centred on x 0: its middle carries the slide, the lines stand at the screen's middle.
        const int slide = linesPanel ? linesPanel->x + linesPanel->width / 2 : 0;
        const float cx = float(slide + ScreenWidth / 2 + clipX);
        for (int j = 0; j < kLineCount; ++j)
        {
            if (!IsLineShown(j))
                continue;
            const char16_t* text = LineText(j);
            if (!text)
                continue;
            const bool heading = text[0] == u'#';
            font->SetColor(heading ? kHeadingColour : kLineColour);
            font->DrawString(heading ? text + 1 : text, cx, float(y + clipY) + scrollY + float(j * lineHeight),
                             TEXT_CENTER_X | TEXT_CENTER_Y);
            ++drawnLines;
        }
        lib->ResetClip();
        font->PopAttributes();
    }
    MenuFrame::Draw();
}

/*
 * Asks whether to quit, with a cancel and a quit button over a panel, and supplies the message and
 * panel helpers that the one-button overlay also uses. Layout creates the widgets on first use and
 * sizes and places them on each later pass. The button callbacks hide the overlay and request a
 * new layout; confirming also raises m_quitRequested, which records the answer and does not itself
 * end the game.
 */
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>

namespace
{
constexpr int kPanelFrame = 109;
} // namespace

QuitGameOverlay* QuitGameOverlay::GetInstance() { return MenuFrameSingleton<QuitGameOverlay>::Get(); }

QuitGameOverlay::QuitGameOverlay() : MenuFrame("QuitGameOverlay", Unlisted{}) {}

void QuitGameOverlay::ReleaseInstance() { MenuFrameSingleton<QuitGameOverlay>::Release(this); }

QuitGameOverlay::~QuitGameOverlay()
{
    // The focus pointers may refer to these buttons and must be cleared before the buttons are
    // deleted.
    focusedItem = nullptr;
    if (FocusedMenuItem && (FocusedMenuItem == m_cancel || FocusedMenuItem == m_quit))
        FocusedMenuItem = nullptr;
    delete m_cancel;
    delete m_quit;
    delete m_label;
}

void QuitGameOverlay::Layout()
{
    m_needsLayout = false;
    if (!m_cancel)
    {
        m_cancel = new ResizableButton(kTextCancel);
        m_quit = new ResizableButton(kTextQuit);
        m_label = new SpriteLabel(1, kTextQuestion, nullptr, 0);
        ResizableButton* buttons[2] = {m_cancel, m_quit};
        for (ResizableButton* b : buttons)
        {
            b->SetStyle(14, 454, 455, 456, 1);
            b->anchorMode = MENU_ANCHOR_OFFSET;
            b->userData = this;
        }
        m_cancel->onClick = &OnCancel;
        m_quit->onClick = &OnConfirm;
        m_label->anchorMode = MENU_ANCHOR_OFFSET;
        // The links are made once, with the buttons; later layouts only move them.
        MenuManager::LinkItems(m_cancel, m_quit, MENU_DIR_RIGHT, true);
        MenuManager::LinkItems(m_quit, m_cancel, MENU_DIR_LEFT, true);
    }
    const int cx = ScreenWidth / 2, cy = ScreenHeight / 2;
    width = ScreenWidth;
    height = ScreenHeight;
    // The old minimum is removed before measuring, or a width from an earlier layout would stick.
    // If the texts then need 120 and 180, both buttons get a minimum of 180.
    m_cancel->minWidth = m_quit->minWidth = 0;
    m_cancel->UpdateSize();
    m_quit->UpdateSize();
    // Both buttons as wide as the wider one.
    const int w = std::max(m_cancel->width, m_quit->width);
    m_cancel->minWidth = m_quit->minWidth = w;
    m_cancel->UpdateSize();
    m_quit->UpdateSize();
    const int top = static_cast<int>(cy + kButtonsBelow * UIScaleY);
    // Cancel ends one gap left of the centre and quit starts one gap right of it, so the space
    // between them is two gaps.
    m_cancel->baseX = static_cast<int>(cx - kButtonGap * UIScaleX) - m_cancel->width;
    m_quit->baseX = static_cast<int>(cx + kButtonGap * UIScaleX);
    m_cancel->baseY = m_quit->baseY = top;
    m_cancel->SetPosition(0, 0);
    m_quit->SetPosition(0, 0);
    LayoutOverlayMessage(m_label, kTextQuestion, m_panel);
    // Each layout puts the focus back on cancel, so an immediate confirmation does not quit.
    focusedItem = m_cancel;
}

void LayoutOverlayMessage(SpriteLabel* label, int textId, int panel[4])
{
    const int cx = ScreenWidth / 2, cy = ScreenHeight / 2;
    // On a 1280 x 720 screen the panel is 640 x 270 at 320, 225, and the label is centred at y
    // 293, in the middle of the panel's upper half.
    const int h = 3 * cy / 4;
    label->SetTextId(textId);
    label->SetMaxWidth(cx);
    // The text and its width limit must be set before UpdateSize, because the centring below uses
    // the measured size. The limit equals the panel's width.
    label->UpdateSize();
    label->baseX = cx - label->width / 2;
    label->baseY = cy - h / 4 - label->height / 2;
    label->SetPosition(0, 0);
    panel[0] = cx / 2, panel[1] = cy - h / 2, panel[2] = cx, panel[3] = h;
}

void DrawOverlayPanel(int frame, const int panel[4])
{
    if (CSprite* sheet = GetSprite(14, false, false))
    {
        sheet->DrawFrameStretched(frame, panel[0], panel[1], panel[2], panel[3]);
        sheet->DrawFrameStretched(frame, panel[0], panel[1], panel[2], panel[3]);
    }
}

void QuitGameOverlay::Update()
{
    if (!m_visible)
        return;
    if (m_needsLayout)
        Layout();
    m_cancel->Update();
    m_quit->Update();
}

void QuitGameOverlay::Draw()
{
    // m_visible is not tested here: both callbacks set m_needsLayout, which stops drawing until
    // Update runs on a visible overlay and lays it out.
    if (m_quitRequested || m_needsLayout || !m_cancel)
        return;
    MenuManager* manager = MenuManager::GetInstance();
    // The overlay's focused button holds the keyboard and pad focus look while it is shown.
    if (manager->IsFocusShown())
        FocusedMenuItem = focusedItem;
    MenuFrame::Draw();
    DrawOverlayPanel(kPanelFrame, m_panel);
    m_label->Draw();
    m_cancel->Draw();
    m_quit->Draw();
}

bool QuitGameOverlay::OnPointerDown(int x, int y)
{
    if (!m_visible)
        return false;
    if (m_cancel && !m_needsLayout)
    {
        ResizableButton* buttons[2] = {m_cancel, m_quit};
        for (ResizableButton* b : buttons)
            if (b->Contains(x, y, kTouchMargin, kTouchMargin))
                b->OnPointerDown(x, y);
    }
    // While visible the overlay takes the press even beside the buttons or before its first
    // layout.
    return true;
}

bool QuitGameOverlay::OnPointerUp(int x, int y)
{
    if (!m_visible)
        return false;
    if (m_cancel && !m_needsLayout)
    {
        // The release may end the overlay (and the buttons' layout): take both pointers first.
        ResizableButton* cancel = m_cancel;
        ResizableButton* quit = m_quit;
        cancel->OnPointerUp(x, y);
        quit->OnPointerUp(x, y);
    }
    return true;
}

void QuitGameOverlay::OnCancel(void* overlay)
{
    QuitGameOverlay* self = static_cast<QuitGameOverlay*>(overlay);
    if (!self)
        return;
    self->m_visible = false;
    // The next showing then measures the buttons again, with the texts and screen size of that
    // moment.
    self->m_needsLayout = true;
}

void QuitGameOverlay::OnConfirm(void* overlay)
{
    QuitGameOverlay* self = static_cast<QuitGameOverlay*>(overlay);
    if (!self)
        return;
    self->m_visible = false;
    self->m_needsLayout = true;
    // Stays set here, and Draw shows nothing as long as it is.
    self->m_quitRequested = true;
}

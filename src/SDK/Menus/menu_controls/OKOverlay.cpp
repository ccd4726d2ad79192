/*
 * Shows a modal message with a single button. Show makes it visible and Layout builds the widgets
 * once, then only places them again when a new layout is requested. Update and Draw do nothing
 * while it is hidden, and OnOK hides it but keeps the instance and its widgets for the next
 * showing.
 */
#include "SDK/Menus/menu_controls/OKOverlay.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

OKOverlay* OKOverlay::GetInstance() { return MenuFrameSingleton<OKOverlay>::Get(); }

OKOverlay::OKOverlay() : MenuFrame("OKOverlay", Unlisted{}) {}

void OKOverlay::ReleaseInstance() { MenuFrameSingleton<OKOverlay>::Release(this); }

OKOverlay::~OKOverlay()
{
    // Both focus pointers may refer to the button, so they are cleared before it is deleted.
    focusedItem = nullptr;
    if (FocusedMenuItem && FocusedMenuItem == m_ok)
        FocusedMenuItem = nullptr;
    delete m_ok;
    delete m_label;
}

void OKOverlay::Show()
{
    m_visible = true;
    if (m_needsLayout)
        Layout();
}

void OKOverlay::Layout()
{
    m_needsLayout = false;
    if (!m_ok)
    {
        m_ok = new SpriteButton(14, kButtonFrame, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
        m_ok->anchorMode = MENU_ANCHOR_OFFSET;
        m_ok->userData = this;
        m_ok->onClick = &OnOK;
        m_label = new SpriteLabel(1, kTextMessage, nullptr, 0);
        m_label->anchorMode = MENU_ANCHOR_OFFSET;
    }
    const int cx = ScreenWidth / 2, cy = ScreenHeight / 2;
    width = ScreenWidth;
    height = ScreenHeight;
    // Centred: on a screen 800 wide a button 120 wide starts at 340.
    m_ok->baseX = cx - m_ok->width / 2;
    m_ok->baseY = static_cast<int>(cy + QuitGameOverlay::kButtonsBelow * UIScaleY);
    m_ok->SetPosition(0, 0);
    LayoutOverlayMessage(m_label, kTextMessage, m_panel);
    focusedItem = m_ok;
}

void OKOverlay::Update()
{
    if (!m_visible)
        return;
    if (m_needsLayout)
        Layout();
    m_ok->Update();
}

void OKOverlay::Draw()
{
    // After a layout request nothing is drawn until Update or Show has placed the widgets.
    if (!m_visible || m_needsLayout || !m_ok)
        return;
    MenuFrame::Draw();
    DrawOverlayPanel(kPanelFrame, m_panel);
    m_label->Draw();
    m_ok->Draw();
}

bool OKOverlay::OnPointerDown(int x, int y)
{
    if (!m_visible)
        return false;
    if (m_ok && !m_needsLayout && m_ok->Contains(x, y, QuitGameOverlay::kTouchMargin, QuitGameOverlay::kTouchMargin))
        m_ok->OnPointerDown(x, y);
    // A press beside the button is swallowed too, so it does not reach the screen below.
    return true;
}

bool OKOverlay::OnPointerUp(int x, int y)
{
    if (!m_visible)
        return false;
    // No hit test here: the button gets the release wherever it happens, so it can end its press.
    if (m_ok && !m_needsLayout)
        m_ok->OnPointerUp(x, y);
    return true;
}

void OKOverlay::OnOK(void* overlay)
{
    if (OKOverlay* self = static_cast<OKOverlay*>(overlay))
        self->m_visible = false;
}

#include "SDK/Menus/menu_controls/QuitGameOverlay.h"

namespace
{
QuitGameOverlay* g_quitOverlay = nullptr;
}

QuitGameOverlay* QuitGameOverlay::GetInstance()
{
    if (!g_quitOverlay)
        g_quitOverlay = new QuitGameOverlay();
    return g_quitOverlay;
}

void QuitGameOverlay::ResetInstance() { *GetInstance() = QuitGameOverlay(); }

void QuitGameOverlay::Update()
{
    if (!m_visible)
        return;
    // The label and the two buttons are laid out here once the menu toolkit provides them.
    if (m_needsLayout)
        m_needsLayout = false;
}

void QuitGameOverlay::Draw() {}

// The two buttons take these once the menu toolkit provides them.
bool QuitGameOverlay::OnPointerDown(int /*x*/, int /*y*/) { return m_visible; }
bool QuitGameOverlay::OnPointerUp(int /*x*/, int /*y*/) { return m_visible; }

void QuitGameOverlay::OnCancel(void* overlay)
{
    QuitGameOverlay* self = static_cast<QuitGameOverlay*>(overlay);
    if (!self)
        return;
    self->m_visible = false;
    self->m_needsLayout = true;
}

void QuitGameOverlay::OnConfirm(void* overlay)
{
    QuitGameOverlay* self = static_cast<QuitGameOverlay*>(overlay);
    if (!self)
        return;
    self->m_visible = false;
    self->m_needsLayout = true;
    self->m_quitRequested = true;
}

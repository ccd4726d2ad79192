#include "Menus/AccountMenuFrames.h"

#include "SDK/Menus/MenuManager.h"

namespace
{
ProfileMenuFrame* g_profileFrame = nullptr;
LoginSelection* g_loginSelection = nullptr;
} // namespace

ProfileMenuFrame::ProfileMenuFrame() : BaseMenuFrame("ProfileMenuFrame", FRAME_TYPE_NONE, true) {}

ProfileMenuFrame* ProfileMenuFrame::GetInstance()
{
    if (!g_profileFrame)
        g_profileFrame = new ProfileMenuFrame();
    return g_profileFrame;
}

void ProfileMenuFrame::ReleaseInstance()
{
    if (g_profileFrame == this)
        g_profileFrame = nullptr;
    delete this;
}

void ProfileMenuFrame::Refresh()
{
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    if (!menus || menus->GetCurrentFrame() != this)
        return;
    ++refreshCount;
}

LoginSelection::LoginSelection() : BaseMenuFrame("LoginSelection", FRAME_TYPE_LOGIN_SELECTION, true) {}

LoginSelection* LoginSelection::GetInstance()
{
    if (!g_loginSelection)
        g_loginSelection = new LoginSelection();
    return g_loginSelection;
}

void LoginSelection::ReleaseInstance()
{
    if (g_loginSelection == this)
        g_loginSelection = nullptr;
    delete this;
}

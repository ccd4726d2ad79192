/*
 * Shows the progress of a sign-in and hands over to the main menu once it has ended. The profile's
 * notices set the state, the per-frame update adds the login key check and the two ways of giving
 * up, and drawing turns the state into a centred line of text. Both ways of giving up switch the
 * server command client to offline mode before the main menu is shown.
 */
#include "Menus/AuthenticateMenuFrame.h"

#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Font.h"

AuthenticateMenuFrame* AuthenticateMenuFrame::GetInstance() { return MenuFrameSingleton<AuthenticateMenuFrame>::Get(); }
AuthenticateMenuFrame* AuthenticateMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<AuthenticateMenuFrame>::GetIfAny();
}
void AuthenticateMenuFrame::ReleaseInstance() { MenuFrameSingleton<AuthenticateMenuFrame>::Release(); }

// Registers for the profile's notices, which drive most of the state changes; the destructor takes
// the registration back, so the profile keeps no pointer to a deleted frame.
AuthenticateMenuFrame::AuthenticateMenuFrame() : BaseMenuFrame("AuthenticateMenuFrame", kFrameType, true)
{
    GetProfile()->AddInvListener(this);
    if (menuButton)
        menuButton->Hide();
    if (dimOverlay)
        dimOverlay->Show();
}

AuthenticateMenuFrame::~AuthenticateMenuFrame() { GetProfile()->RemoveInvListener(this); }

const char16_t* AuthenticateMenuFrame::StatusText(int s)
{
    switch (s)
    {
    case STATE_LOGGING_IN:
        return u"Logging in ...";
    case STATE_PROFILE:
        return u"Downloading profile ...";
    case STATE_INVENTORY:
        return u"Downloading inventory ...";
    case STATE_BUILDS:
        return u"Downloading war gear ...";
    default:
        return nullptr;
    }
}

void AuthenticateMenuFrame::Update()
{
    BaseMenuFrame::Update();
    timeBudget -= FrameTime;
    ServerCommand* client = GetServerCommand();
    CommandStatus newest;
    // Giving up sets the final state before the checks below, so the main menu is shown within the
    // same update.
    if (client->GetNewestCommandStatus(&newest) && newest.errorCode == SERVER_ERROR_NO_REPLY)
    {
        client->SetOfflineMode(true);
        state = STATE_DONE;
    }
    if (timeBudget < 0.0f)
    {
        client->SetOfflineMode(true);
        state = STATE_DONE;
    }
    if (state == STATE_LOGGING_IN)
    {
        // A non-empty login key means the login was answered. The later states are set by the
        // notices.
        const char* key = GetLoginKey();
        if (key && key[0])
            state = STATE_PROFILE;
    }
    if (state == STATE_DONE)
        MenuManager::GetInstance()->ShowFrame(MainMenuFrame::GetInstance(), false);
}

void AuthenticateMenuFrame::Draw()
{
    MenuFrame::Draw();
    DrawMenuBackground(false, 0.0f, -float(MenuScaled(kBackgroundRaise)), 1.0f);
    const char16_t* text = StatusText(state);
    CFont* font = MenuFont(0);
    if (text && font)
        font->DrawString(text, float(ScreenWidth / 2), float(ScreenHeight / 2), TEXT_CENTER_X | TEXT_CENTER_Y);
}

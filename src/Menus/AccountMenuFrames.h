#pragma once
// The account frames the hangar asks after, so far only as the hangar needs them: the player's profile page
// (refreshed when the profile arrives) and the login selection (a root frame, like the main menu). Their
// contents come with the account menus.
#include "Menus/BaseMenuFrame.h"

class ProfileMenuFrame : public BaseMenuFrame
{
public:
    static ProfileMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // Shows the profile again; nothing unless this frame is the current one.
    void Refresh();
    int refreshCount = 0;

private:
    ProfileMenuFrame();
};

class LoginSelection : public BaseMenuFrame
{
public:
    static LoginSelection* GetInstance();
    void ReleaseInstance() override;

private:
    LoginSelection();
};

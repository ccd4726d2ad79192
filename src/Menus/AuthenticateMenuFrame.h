#pragma once
// AuthenticateMenuFrame (frame type 1): the progress of a sign-in as the player sees it, "Logging in ...",
// then the profile, the inventory and the builds downloading, then the main menu. It follows the profile's
// notices as an inventory listener (also while another frame is current) and gives up after 30 s of being
// updated, or at once when the newest status record says no reply came (255): offline, then the main menu.
// Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"

class AuthenticateMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 1;
    static constexpr float kTimeBudget = 30.0f; // seconds, set once when the frame is made
    static constexpr int kBackgroundRaise = 100;
    enum State
    {
        STATE_LOGGING_IN = 0,
        STATE_PROFILE = 1,
        STATE_INVENTORY = 2,
        STATE_BUILDS = 3,
        STATE_DONE = 4,
    };

    static AuthenticateMenuFrame* GetInstance();
    static AuthenticateMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~AuthenticateMenuFrame() override;

    void Update() override;
    void Draw() override;
    void OnEnter() override { BaseMenuFrame::OnEnter(); }
    void OnLeave() override {}

    void OnObjects() override { state = STATE_DONE; }
    void OnInventory() override { state = STATE_BUILDS; }
    void OnOfflineModeChanged() override {}
    void OnPlayerProfile() override { state = STATE_INVENTORY; }
    void OnEvent6() override {}

    // The status text of a state (null for none).
    static const char16_t* StatusText(int state);

    int state = STATE_LOGGING_IN;
    float timeBudget = kTimeBudget;

private:
    friend class MenuFrameSingleton<AuthenticateMenuFrame>;
    AuthenticateMenuFrame();
};

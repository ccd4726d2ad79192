/*
 * Builds the sign-in choice screen and carries out what the player picks there. The constructor
 * lays out a centred panel with the store and e-mail buttons, plus offline and quit buttons at the
 * bottom edge, and gives each its slide positions. The three sign-in buttons share one click
 * handler, which tells them apart by tag, saves the tag as the login type and then moves to the
 * e-mail form or the main menu. Entering the screen clears the menu history, and the end of the
 * opening transition makes this frame the history root.
 */
#include "Menus/AccountMenuFrames.h"

#include "Game/PlayerData/AnalyticsParams.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <cstdio>
#include <string>

namespace account_frames_detail
{

// The login choice (design lengths in pixels at scale 1).
constexpr int kLoginPanelWidth = 920;
constexpr uint8_t kLoginPanelFill = 130;
constexpr int kLoginTitleY = 40;
constexpr int kLoginBottomInset = 10;
constexpr int kLoginQuitInset = 55;
constexpr int kLoginQuitHeight = 80;
constexpr int kLoginQuitTextDrop = 30;
constexpr int kLoginHiddenDrop = 400;
constexpr int kLoginChoiceGap = 175;      // between the store and e-mail buttons
constexpr int kLoginChoiceTextDrop = 60;  // their captions below their centres
constexpr int kLoginChoiceMargin = 30;    // their touch margin on every side
constexpr int kStoreIdDigits = 15;
// The platform is our local store layer: a neutral caption, not a store's brand.
constexpr const char16_t* kLoginStoreCaption = u"Store";

// Scales a design length to screen pixels, dropping the fraction: 55 at a SpriteScale of 0.5 gives
// 27.
int AccountScaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }
} // namespace account_frames_detail

using namespace account_frames_detail;

LoginSelection::LoginSelection() : MenuFrame("LoginSelection")
{
    frameType = FRAME_TYPE_LOGIN_SELECTION;
    animatedTransition = 1;
    HideBackButton();
    const int W = width, H = height;
    background = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, AccountScaled(kLoginPanelWidth), H / 2);
    background->colorFill = 1;
    background->fillColor[3] = kLoginPanelFill;
    background->sizeMode = MENU_SIZE_FIXED;
    background->anchorMode = MENU_ANCHOR_OFFSET;
    // With both centre flags, baseX and baseY name the panel's middle, not its top left corner.
    background->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    background->baseX = W / 2;
    background->baseY = H / 2;
    AddItem(background);
    SpriteLabel* title = new SpriteLabel(1, kTextTitle, nullptr, 0);
    title->anchorMode = MENU_ANCHOR_OFFSET;
    title->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    // Children of the panel are placed in its own coordinates, so this is half the panel's width,
    // while the bottom buttons below are added to the frame and use W and H.
    title->baseX = background->width / 2;
    title->baseY = AccountScaled(kLoginTitleY);
    background->AddItem(title);

    // The store and e-mail choices, a row centred in the panel.
    storeButton = new SpriteButton(14, kStoreFrame, 1, kLoginStoreCaption, nullptr, 0);
    storeButton->tag = kTagStore;
    emailButton = new SpriteButton(14, kEmailFrame, 1, kTextEmail, nullptr, 0);
    emailButton->tag = kTagEmail;
    // The row is both buttons plus one gap, centred as a whole, so buttons of unequal width still
    // sit evenly. At scale 1, with two buttons 100 wide, the row is 375; in a 920 panel it starts
    // at 460 - 187 = 273, the second button starts at 273 + 275 = 548 and ends at 648, leaving 272
    // on the right.
    const int rowWidth = storeButton->width + AccountScaled(kLoginChoiceGap) + emailButton->width;
    int left = background->width / 2 - rowWidth / 2;
    for (SpriteButton* choice : {storeButton, emailButton})
    {
        choice->textOffsetY = AccountScaled(kLoginChoiceTextDrop);
        choice->hitMarginX = choice->hitMarginY = float(AccountScaled(kLoginChoiceMargin));
        choice->anchorMode = MENU_ANCHOR_OFFSET;
        choice->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
        choice->baseX = left;
        choice->baseY = background->height / 2;
        // The handler finds its choice through the sender's tag, so the tags must be set on every
        // button wired to it.
        choice->userData = this;
        choice->onClickSender = &OnChoice;
        background->AddItem(choice);
        left += choice->width + AccountScaled(kLoginChoiceGap);
    }

    offlineButton = new ResizableButton(kTextOffline);
    offlineButton->anchorMode = MENU_ANCHOR_OFFSET;
    offlineButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    offlineButton->baseX = W / 2;
    offlineButton->baseY = H - AccountScaled(kLoginBottomInset);
    offlineButton->tag = kTagOffline;
    offlineButton->userData = this;
    offlineButton->onClickSender = &OnChoice;
    AddItem(offlineButton);

    quitButton = new SpriteButton(14, kQuitFrame, 0, kTextQuit, nullptr, 0);
    quitButton->pressedFrameOffset = 1;
    quitButton->textOffsetY = AccountScaled(kLoginQuitTextDrop);
    quitButton->fixedHeight = AccountScaled(kLoginQuitHeight);
    quitButton->UpdateSize();
    quitButton->anchorMode = MENU_ANCHOR_OFFSET;
    quitButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    quitButton->baseX = W - AccountScaled(kLoginQuitInset);
    quitButton->baseY = H - AccountScaled(kLoginBottomInset);
    quitButton->userData = this;
    // Quit uses the plain click callback and bypasses OnChoice, so opening the quit overlay leaves
    // the saved login type alone.
    quitButton->onClick = [](void*) { QuitGameOverlay::GetInstance()->Show(); };
    AddItem(quitButton);
    SetPosition(0, 0);
    // The panel rises from below the screen, the bottom buttons from 400 lower.
    background->SetSlideTargetsEx(float(background->baseX), float(background->baseY), float(background->baseX),
                                  float(background->height + H));
    // One hidden height serves both bottom buttons because they share the same baseY. With H = 768
    // at scale 1 they rest at 758 and hide at 1158.
    const float hidden = float(offlineButton->baseY + AccountScaled(kLoginHiddenDrop));
    offlineButton->SetSlideTargetsEx(float(offlineButton->baseX), float(offlineButton->baseY),
                                     float(offlineButton->baseX), hidden);
    quitButton->SetSlideTargetsEx(float(quitButton->baseX), float(quitButton->baseY), float(quitButton->baseX),
                                  hidden);
}

LoginSelection* LoginSelection::GetInstance() { return MenuFrameSingleton<LoginSelection>::Get(); }
LoginSelection* LoginSelection::GetInstanceIfAny() { return MenuFrameSingleton<LoginSelection>::GetIfAny(); }

void LoginSelection::ReleaseInstance() { MenuFrameSingleton<LoginSelection>::Release(); }

// Drops the frame's own pointer to an item before the base class handles it, so later code can't
// reach an item that is gone.
void LoginSelection::ForgetItem(MenuItem* item)
{
    if (item == background)
        background = nullptr;
    if (item == storeButton)
        storeButton = nullptr;
    if (item == emailButton)
        emailButton = nullptr;
    if (item == offlineButton)
        offlineButton = nullptr;
    if (item == quitButton)
        quitButton = nullptr;
    MenuFrame::ForgetItem(item);
}

void LoginSelection::OnEnter()
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearHistory();
    if (GetTestUserInfo().active)
    {
        // A test client signs in through the e-mail form, which sends it on to offline play.
        Settings& settings = GetSettings();
        settings.loginType = kTagEmail;
        settings.Save();
        // There is no return here: the focus and links below are still set up on this frame after
        // the e-mail form is requested.
        manager->ShowFrame(GetMenuEmailLogin(), true);
    }
    SetFocus(storeButton, nullptr);
    MenuManager::LinkItems(storeButton, offlineButton, MENU_DIR_DOWN, false);
    // The first link joins the store and offline buttons; the e-mail button gets just its downward
    // link, to the same offline button.
    if (emailButton)
        emailButton->focusLinks[MENU_DIR_DOWN] = offlineButton;
}

void LoginSelection::OnTransitionInEnd()
{
    MenuFrame::OnTransitionInEnd();
    // Looks the manager up without creating one, and skips the step if there is none.
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->SetHistoryRoot(this);
}

// Handles the store, e-mail and offline buttons. The choice is saved before the switch, so it is
// on disk whichever branch runs; a null sender changes nothing.
void LoginSelection::OnChoice(void*, SpriteButton* button)
{
    if (!button)
        return;
    const int tag = button->tag;
    Settings& settings = GetSettings();
    settings.loginType = tag;
    settings.Save();
    GetAnalyticsParams().SetTypeNumber(tag);
    MenuManager* manager = MenuManager::GetInstance();
    ServerCommand& server = *GetServerCommand();
    // Shared by the offline choice and the store choice without a valid user. The inner block
    // limits the data lock to the logged-in flag, so the lock is released before SetOffline runs.
    const auto goOffline = [&server] {
        {
            CriticalSectionLock lock(server.GetDataLock());
            server.SetLoggedIn(false);
        }
        server.SetOffline(true);
    };
    switch (tag)
    {
    // Leaves the server's login and offline state untouched; only the frame changes here.
    case kTagEmail:
        manager->ShowFrame(GetMenuEmailLogin(), true);
        return;
    case kTagStore:
    {
        ProfileReactions& reactions = GetProfile()->Reactions();
        if (reactions.IsStoreUserValid())
        {
            // The id is printed as a signed 32-bit number, at most 11 characters with the sign, so
            // it fits the 16 bytes including the terminator.
            char id[kStoreIdDigits + 1];
            std::snprintf(id, sizeof(id), "%d", static_cast<int32_t>(reactions.GetStoreUserId()));
            // The running game signs in as the store identity; the saved choice stays the store button's.
            settings.loginType = kLoginTypeStoreRunning;
            // The local string keeps the name alive for the whole call that receives its c_str
            // pointer.
            const std::string persona = reactions.GetStorePersonaName();
            LoginWithStoreIdentity(id, persona.c_str());
        }
        else
            goOffline();
        // Reached both after the store sign-in call and after the fall back to offline play, so
        // the main menu opens either way.
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        return;
    }
    case kTagOffline:
        goOffline();
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        return;
    default:
        return;
    }
}

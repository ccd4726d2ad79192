/*
 * Runs two e-mail sign-in forms, one for login and one for registration, built from the same
 * helpers. A button press checks the fields, wipes whatever an earlier sign-in left behind, hands
 * address, name and password digest to the server client and starts a request. The press only
 * raises the busy flag; each form's Update waits until the client has settled, then reads the
 * outcome from the session key (login) or the current user (registration) and goes to the main
 * menu or shows an alert. Edit box callbacks likewise only set flags that the login form's Update
 * acts on.
 */
#include "Menus/MenuEmailLogin.h"

#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/Misc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sign_in_forms
{
// Design lengths in pixels at scale 1.
constexpr int kLoginFormWidth = 1065, kLoginFormWidthShort = 1125;
constexpr int kRegisterFormWidth = 1125, kRegisterFormWidthShort = 1250;
constexpr int kShortScreenPixels = 720; // screen heights below this take the wider forms
constexpr float kFormScreenShare = 0.95f;
constexpr int kLoginFormHeight = 400;
constexpr float kFormCaptionX = 0.2f, kFormCaptionY = 0.2f; // of the login form's size
constexpr int kCaptionGap = 50;
constexpr int kBoxMinX = 420, kBoxGap = 25, kBoxRightInset = 30;
constexpr int kButtonMinWidth = 300;
constexpr int kButtonsY = 200, kButtonsLeft = 60, kButtonsGap = 20;
constexpr int kRegisterCaptionInset = 30, kRegisterCaptionGap = 40;
constexpr int kRegisterBoxMinX = 450, kRegisterBoxGap = 100;
constexpr int kRegisterExtraHeight = 100 + 200;
constexpr int kRegisterButtonsInset = 20;
constexpr uint8_t kAlertColour[4] = {255, 0, 0, 255};
constexpr const char* kLoginUserName = "Player";

// The fallback to 95 percent applies when the scaled width reaches the screen's width. At scale 1
// on a 1024 by 700 screen the short login width 1125 does not fit, so the form becomes 972 wide;
// on a 1280 by 700 screen it stays 1125.
int FormWidth(int screenW, int screenH, int normal, int shortScreen)
{
    int w = MenuScaled(screenH < kShortScreenPixels ? shortScreen : normal);
    if (w >= screenW)
        w = static_cast<int>(kFormScreenShare * float(screenW));
    return w;
}

// The base point is the frame's middle and the form is aligned by its own centre, so a later
// change of its height keeps it centred once positions are worked out again. The registration form
// relies on this: it passes a height of 1 and sets the real one in its Layout.
MenuPanel* MakeForm(MenuFrame* frame, int w, int h)
{
    MenuPanel* form = new MenuPanel(14, 110, 0, MENU_LAYOUT_STACKED, w, h);
    form->SetStretchedFrame(110);
    form->sizeMode = MENU_SIZE_FIXED;
    form->anchorMode = MENU_ANCHOR_OFFSET;
    form->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    form->baseX = frame->width / 2;
    form->baseY = frame->height / 2;
    frame->AddItem(form);
    return form;
}

// Alignment and base point are left to the form's Layout. The status lines are made here too, with
// text id 0, and their text is blanked right after.
SpriteLabel* MakeCaption(MenuPanel* form, int textId, int font)
{
    SpriteLabel* label = new SpriteLabel(font, textId, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    form->AddItem(label);
    return label;
}

// Only the vertical flag differs between the forms: the login Layout switches its boxes to centre
// alignment, while the registration form keeps this top alignment and computes its offsets
// accordingly.
SpriteEditBox* MakeBox(MenuPanel* form, bool password, int maxLength)
{
    SpriteEditBox* box = new SpriteEditBox(nullptr, 0.0f);
    box->anchorMode = MENU_ANCHOR_OFFSET;
    box->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    box->SetPassword(password);
    box->SetMaxLength(maxLength);
    form->AddItem(box);
    return box;
}

// Font and minimum width are set before UpdateSize so that the size takes them into account. The
// frame travels as a void pointer, so the callback has to cast it back to exactly the class whose
// "this" was passed; a cast to another base could give a wrong address.
ResizableButton* MakeButton(MenuPanel* form, int textId, int font, void* frame, MenuCallback onClick)
{
    ResizableButton* button = new ResizableButton(textId);
    button->SetFont(font);
    button->minWidth = MenuScaled(kButtonMinWidth);
    button->UpdateSize();
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    button->userData = frame;
    button->onClick = onClick;
    form->AddItem(button);
    return button;
}

// Called at every update, so text id 0 has to blank the line actively; otherwise a message would
// stay up after its cause is gone.
void SetStatus(SpriteLabel* label, int textId)
{
    if (!label)
        return;
    if (textId == 0)
    {
        label->SetText(u"");
        return;
    }
    label->SetTextId(textId);
    label->SetColor(kAlertColour);
}

// A box that is already gone counts as empty, which lets callers use this as their null check too.
bool IsEmpty(const SpriteEditBox* box) { return !box || box->text[0] == 0; }

void EmptyBox(SpriteEditBox* box)
{
    if (box)
        box->SetText(u"");
}

// The address as bytes for the client (WideToCharTemp's narrowing, copied out of the rotating buffer).
std::string NarrowText(const char16_t* text) { return WideToCharTemp(text); }

// What a sign-in hands the client: the device's user name, the address, the user name and the digest,
// filed as an e-mail account ("loginType" 0).
void SetEmailLoginData(const char16_t* address, const char* userName, const std::string& digest)
{
    const std::string account = NarrowText(address);
    GetServerCommand()->SetLoginData(GetDeviceInfo().userName.c_str(), account.c_str(), nullptr, userName,
                                     digest.c_str(), nullptr, nullptr, 0);
}

// Written before the request starts, so the e-mail login type stays saved even when the sign-in
// then fails.
void SaveEmailLoginType()
{
    Settings& settings = GetSettings();
    settings.loginType = 0;
    settings.Save();
}

void ShowAlert(int textId) { MenuManager::GetInstance()->ShowAlertById(textId); }

// The flag is read under the client's data lock, which is released on return, so callers show
// their alert without holding it.
bool MaintenanceReported()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    return client->IsMaintenance();
}

// The stack is emptied first, so that going back from the main menu does not lead to a sign-in
// form.
void GoToMainMenu()
{
    MenuManager* menus = MenuManager::GetInstance();
    menus->ClearStack(false);
    menus->ShowFrame(MainMenuFrame::GetInstance(), true);
}
} // namespace sign_in_forms

using namespace sign_in_forms;

// --- the address and the digest ------------------------------------------------------------------------------

bool IsValidEmailAddress(const char16_t* address)
{
    if (!address || !address[0])
        return false;
    const std::string text = NarrowText(address);
    if (!MatchWildcard(text.c_str(), "*@*.*"))
        return false;
    // At least one character has to follow the first dot, which the wildcard alone does not
    // demand. A four-character text ending in its first dot gives 4 - 3 = 1 and is refused; one
    // more character gives 2 and passes.
    const size_t dot = text.find('.');
    return dot != std::string::npos && text.size() - dot >= 2;
}

// Returns an empty string for a null or empty password and when the digest could not be made; the
// login form then leaves the client's login data unset.
std::string MakePasswordDigest(const char16_t* password)
{
    if (!password || !password[0])
        return std::string();
    std::string bytes;
    // One byte per UTF-16 unit: units up to 0xFE keep their low byte, higher ones become a space,
    // so a character stored as a surrogate pair contributes two spaces.
    for (const char16_t* p = password; *p; ++p)
        bytes += *p <= 0xFE ? static_cast<char>(*p) : ' ';
    unsigned char digest[16];
    const bool made = md5wrapper::DigestBytes(bytes.data(), bytes.size(), digest);
    // The text held the password: it does not stay in freed memory.
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (!made)
        return std::string();
    char text[33] = {};
    int at = 0;
    // Bytes are written without a leading zero: 0x0A followed by 0xF3 gives "af3". The text is
    // thus 16 to 32 characters long and always fits the 33-byte buffer. Padding the digits would
    // change the digest handed to the client for the same password.
    for (unsigned char byte : digest)
        at += std::snprintf(text + at, sizeof(text) - size_t(at), "%x", byte);
    return std::string(text, size_t(at));
}

// --- MenuEmailLogin ------------------------------------------------------------------------------------------

MenuEmailLogin* GetMenuEmailLogin() { return MenuFrameSingleton<MenuEmailLogin>::Get(); }
MenuEmailLogin* MenuEmailLogin::GetInstance() { return MenuFrameSingleton<MenuEmailLogin>::Get(); }
MenuEmailLogin* MenuEmailLogin::GetInstanceIfAny() { return MenuFrameSingleton<MenuEmailLogin>::GetIfAny(); }
void MenuEmailLogin::ReleaseInstance() { MenuFrameSingleton<MenuEmailLogin>::Release(); }

// Layout has to come last, because it uses the captions, boxes and buttons without checking them.
MenuEmailLogin::MenuEmailLogin() : BaseMenuFrame("MenuEmailLogin", kFrameType, false)
{
    animatedTransition = 0;
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    ShowBackButton();
    form = MakeForm(this, FormWidth(width, height, kLoginFormWidth, kLoginFormWidthShort),
                    MenuScaled(kLoginFormHeight));
    addressCaption = MakeCaption(form, kTextAddress, 1);
    passwordCaption = MakeCaption(form, kTextPassword, 1);
    addressBox = MakeBox(form, false, kAddressMaxLength);
    passwordBox = MakeBox(form, true, kPasswordMaxLength);
    addressBox->SetCommitCallback(&OnAddressEntered, this);
    passwordBox->SetCommitCallback(&OnPasswordEntered, this);
    // The two boxes name each other as next, so moving on from the password leads back to the
    // address.
    addressBox->SetNextEditBox(passwordBox);
    passwordBox->SetNextEditBox(addressBox);
    statusLabel = MakeCaption(form, 0, 0);
    statusLabel->SetText(u"");
    mailButton = MakeButton(form, kTextMail, 0, this, [](void* f) { static_cast<MenuEmailLogin*>(f)->OnMailPressed(); });
    mailButton->customTextColor = 1;
    std::copy(kAlertColour, kAlertColour + 4, mailButton->textColor);
    // Hidden until Update finds a valid address that was committed since the form was entered.
    mailButton->Hide();
    loginButton = MakeButton(form, kTextLogin, 1, this, [](void* f) { static_cast<MenuEmailLogin*>(f)->OnLoginPressed(); });
    offlineButton =
        MakeButton(form, kTextOffline, 0, this, [](void* f) { static_cast<MenuEmailLogin*>(f)->OnOfflinePressed(); });
    registerButton =
        MakeButton(form, kTextRegister, 1, this, [](void* f) { static_cast<MenuEmailLogin*>(f)->OnRegisterPressed(); });
    Layout();
}

// Only the form itself is checked; while it exists, its children have to exist as well. Runs again
// at every entry.
void MenuEmailLogin::Layout()
{
    if (!form)
        return;
    const int pw = form->width, ph = form->height;
    addressCaption->flags = passwordCaption->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    addressCaption->baseX = passwordCaption->baseX = static_cast<int>(kFormCaptionX * float(pw));
    addressCaption->baseY = static_cast<int>(kFormCaptionY * float(ph));
    // Both captions are placed by their centres, so with equal heights the free space between them
    // is exactly the scaled gap.
    passwordCaption->baseY = addressCaption->baseY + addressCaption->height + MenuScaled(kCaptionGap);
    // The box column starts at its minimum unless the address caption reaches too far. At scale 1
    // in a form 1065 wide the caption's centre is at 213: a caption 300 wide ends its claim at 213
    // + 150 + 25 = 388, so 420 wins and the boxes are 1065 - 30 - 420 = 615 wide; one 400 wide
    // pushes the column to 438.
    const int boxX = std::max(MenuScaled(kBoxMinX),
                              addressCaption->baseX + addressCaption->width / 2 + MenuScaled(kBoxGap));
    const int boxW = std::max(1, pw - MenuScaled(kBoxRightInset) - boxX);
    for (SpriteEditBox* box : {addressBox, passwordBox})
    {
        box->width = boxW;
        box->baseX = boxX;
        box->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    }
    addressBox->baseY = addressCaption->baseY;
    passwordBox->baseY = passwordCaption->baseY;
    statusLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    statusLabel->baseX = boxX + boxW / 2;
    // The box is centred on its base line here, so half its height leads to its lower edge, where
    // the status text begins.
    statusLabel->baseY = passwordBox->baseY + passwordBox->height / 2;
    mailButton->baseX = offlineButton->baseX = MenuScaled(kButtonsLeft);
    mailButton->baseY = loginButton->baseY = MenuScaled(kButtonsY);
    loginButton->baseX = registerButton->baseX = pw / 2 + MenuScaled(kButtonsGap);
    // The mail button's height sets the second row even while that button is hidden, so the lower
    // buttons do not move when it appears.
    offlineButton->baseY = registerButton->baseY = MenuScaled(kButtonsY) + mailButton->height + MenuScaled(kButtonsGap);
    SetPosition(0, 0);
    // The text is measured again only now, because the box widths were changed above.
    addressBox->UpdateTextSize();
    passwordBox->UpdateTextSize();
}

// Clears the pointer to an item that is going away, which is what the null checks in the other
// methods depend on; a new item member has to be added to this list. The casts treat each member
// as a MenuItem pointer, so MenuItem has to lie at the start of every listed class.
void MenuEmailLogin::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&form),          reinterpret_cast<MenuItem**>(&addressCaption),
        reinterpret_cast<MenuItem**>(&passwordCaption), reinterpret_cast<MenuItem**>(&addressBox),
        reinterpret_cast<MenuItem**>(&passwordBox),   reinterpret_cast<MenuItem**>(&statusLabel),
        reinterpret_cast<MenuItem**>(&mailButton),    reinterpret_cast<MenuItem**>(&loginButton),
        reinterpret_cast<MenuItem**>(&offlineButton), reinterpret_cast<MenuItem**>(&registerButton),
    };
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

bool MenuEmailLogin::AddressValid() const { return addressBox && IsValidEmailAddress(addressBox->GetText()); }

// Two separate effects at the next update: the mail button may appear, and the focus moves on to
// the password or the login button.
void MenuEmailLogin::OnAddressEntered(void* frame, const char16_t*)
{
    MenuEmailLogin* self = static_cast<MenuEmailLogin*>(frame);
    self->addressUnchanged = 0;
    self->addressEntered = 1;
}

// Cancels a focus move still waiting from the address, so the next update does not pull the focus
// away.
void MenuEmailLogin::OnPasswordEntered(void* frame, const char16_t*) { static_cast<MenuEmailLogin*>(frame)->addressEntered = 0; }

void MenuEmailLogin::OnEnter()
{
    BaseMenuFrame::OnEnter();
    // The address box keeps its text between visits, so a valid address may already be there; this
    // keeps the mail button hidden until an address is committed again.
    addressUnchanged = 1;
    Layout();
    SetFocus(backButton, nullptr);
    if (loginButton && loginButton->visible && passwordBox)
        MenuManager::LinkItems(passwordBox, loginButton, MENU_DIR_DOWN, false);
    if (GetTestUserInfo().active)
    {
        // A test client plays offline under its test user's name.
        GetServerCommand()->SetOffline(true);
        MenuManager* menus = MenuManager::GetInstance();
        menus->ClearStack(false);
        menus->ShowFrame(MainMenuFrame::GetInstance(), true);
        GetSettings().options.SetPlayerName(u"", 0);
    }
}

// The password is dropped while the address stays for the next visit. The active box is released
// too, so that no hidden box remains the one being edited.
void MenuEmailLogin::OnLeave()
{
    EmptyBox(passwordBox);
    if (ActiveEditBox == passwordBox || ActiveEditBox == addressBox)
        ActiveEditBox = nullptr;
}

void MenuEmailLogin::Update()
{
    const bool valid = AddressValid();
    if (mailButton)
    {
        if (valid && !addressUnchanged)
            mailButton->Show();
        else
            mailButton->Hide();
    }
    // Carries out the move requested by OnAddressEntered. With an invalid address the request
    // stays pending until the address becomes valid or a password is committed.
    if (valid && addressEntered && passwordBox && loginButton)
    {
        SetFocus(IsEmpty(passwordBox) ? static_cast<MenuItem*>(passwordBox) : loginButton, nullptr);
        if (focusedItem == passwordBox)
            passwordBox->BeginEdit();
        passwordBox->focusLinks[MENU_DIR_DOWN] = loginButton;
        // An upward link that already exists is kept; the downward one is always overwritten.
        if (!loginButton->focusLinks[MENU_DIR_UP])
            loginButton->focusLinks[MENU_DIR_UP] = passwordBox;
        addressEntered = 0;
    }
    // An empty address is not reported as an error, so a fresh form shows no red text.
    SetStatus(statusLabel, valid || IsEmpty(addressBox) ? 0 : kTextInvalidAddress);
    BaseMenuFrame::Update();
    ServerCommand* client = GetServerCommand();
    // The flag falls before the outcome is handled, so one request gives one result. A non-empty
    // session key means success only because OnLoginPressed cleared the old one.
    if (busy && client->IsSettled())
    {
        busy = 0;
        const char* session = GetSessionKey();
        if (session && session[0])
            GoToMainMenu();
        else
        {
            EmptyBox(passwordBox);
            ShowAlert(kTextLoginFailed);
        }
        // Checked after success and failure alike, so it can follow the failure alert or the
        // switch to the main menu.
        if (MaintenanceReported())
            ShowAlert(kTextMaintenance);
    }
}

// The fill is drawn after the form and therefore covers it while a login is pending.
void MenuEmailLogin::Draw()
{
    MenuFrame::Draw();
    if (busy)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

// Returns false, leaving the key to the caller, only when the back button is visible and the
// worker is idle. While a request runs the key is swallowed without effect.
bool MenuEmailLogin::OnBackKey()
{
    if (backButton && backButton->visible)
        return !GetServerCommand()->IsWorkerIdle();
    return true;
}

// The two checks also guarantee that both boxes exist before their text is read below. An invalid
// address raises an alert; an empty password just ends the attempt silently.
void MenuEmailLogin::OnLoginPressed()
{
    if (!AddressValid())
    {
        ShowAlert(kTextInvalidAddress);
        return;
    }
    if (IsEmpty(passwordBox))
        return;
    busy = 1;
    SaveEmailLoginType();
    const std::string digest = MakePasswordDigest(passwordBox->GetText());
    // Keys of an earlier session would read as this login's success.
    ServerCommand* client = GetServerCommand();
    client->SetSessionKey("");
    client->SetLoginKey("");
    if (!digest.empty())
        SetEmailLoginData(addressBox->GetText(), kLoginUserName, digest);
    GetProfile()->Reactions().EnsureSocialSquadrons();
    // Comes last, since the cleared keys and the new login data have to be in place when the
    // request starts.
    RequestLogin();
}

// Allows one mail per committed address: hiding the button alone would not last, as the next
// Update would show it again if addressUnchanged were not set. The alert appears at once, without
// waiting for the request's result.
void MenuEmailLogin::OnMailPressed()
{
    if (mailButton)
        mailButton->Hide();
    GetProfile()->Reactions().EnsureSocialSquadrons();
    const std::string address = NarrowText(addressBox ? addressBox->GetText() : nullptr);
    RequestSendMail(address.c_str());
    addressUnchanged = 1;
    ShowAlert(kTextMailSent);
}

// Offline mode is set before the main menu is shown. Unlike GoToMainMenu, this leaves the frame
// stack as it is.
void MenuEmailLogin::OnOfflinePressed()
{
    GetServerCommand()->SetOffline(true);
    MenuManager::GetInstance()->ShowFrame(MainMenuFrame::GetInstance(), true);
}

void MenuEmailLogin::OnRegisterPressed() { MenuManager::GetInstance()->ShowFrame(GetMenuRegisterMenu(), true); }

// --- MenuRegisterMenu ----------------------------------------------------------------------------------------

MenuRegisterMenu* GetMenuRegisterMenu() { return MenuFrameSingleton<MenuRegisterMenu>::Get(); }
MenuRegisterMenu* MenuRegisterMenu::GetInstance() { return MenuFrameSingleton<MenuRegisterMenu>::Get(); }
MenuRegisterMenu* MenuRegisterMenu::GetInstanceIfAny() { return MenuFrameSingleton<MenuRegisterMenu>::GetIfAny(); }
void MenuRegisterMenu::ReleaseInstance() { MenuFrameSingleton<MenuRegisterMenu>::Release(); }

// The form is made with a height of 1 because the real height depends on the captions and the
// button, which Layout measures once they exist. The frame's own back button gives way to one
// inside the form.
MenuRegisterMenu::MenuRegisterMenu() : BaseMenuFrame("MenuRegisterMenu", kFrameType, false)
{
    animatedTransition = 0;
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    HideBackButton();
    form = MakeForm(this, FormWidth(width, height, kRegisterFormWidth, kRegisterFormWidthShort), 1);
    const int ids[4] = {kTextAddress, kTextPassword, kTextRepeat, kTextName};
    for (int i = 0; i < 4; ++i)
        captions[i] = MakeCaption(form, ids[i], 1);
    addressBox = MakeBox(form, false, MenuEmailLogin::kAddressMaxLength);
    addressBox->clearOnEdit = true;
    passwordBox = MakeBox(form, true, MenuEmailLogin::kPasswordMaxLength);
    repeatBox = MakeBox(form, true, MenuEmailLogin::kPasswordMaxLength);
    nameBox = MakeBox(form, false, kNameMaxLength);
    SpriteEditBox::LinkEditBoxes(addressBox, passwordBox, repeatBox, nameBox);
    statusLabel = MakeCaption(form, 0, 0);
    statusLabel->SetText(u"");
    registerButton =
        MakeButton(form, kTextRegister, 1, this, [](void* f) { static_cast<MenuRegisterMenu*>(f)->OnRegisterPressed(); });
    formBackButton = MakeButton(form, kTextBack, 1, this, [](void* f) { static_cast<MenuRegisterMenu*>(f)->OnFormBack(); });
    Layout();
}

// Captions are stacked first and the form's height follows from them. At scale 1 with captions 30
// high and a button 60 high, the captions start at 30, 100, 170 and 240, and the form is 60 + 120
// + 300 = 480 high.
void MenuRegisterMenu::Layout()
{
    if (!form)
        return;
    int captionsHeight = 0;
    int y = MenuScaled(kRegisterCaptionInset);
    for (SpriteLabel* caption : captions)
    {
        caption->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        caption->baseX = MenuScaled(kRegisterCaptionInset);
        caption->baseY = y;
        y += caption->height + MenuScaled(kRegisterCaptionGap);
        captionsHeight += caption->height;
    }
    form->height = registerButton->height + captionsHeight + MenuScaled(kRegisterExtraHeight);
    const int pw = form->width, ph = form->height;
    // The third caption, the one for the repeated password, decides where the boxes start: at
    // scale 1 a width of 350 gives 30 + 350 + 100 = 480, while a width of 250 gives 380 and the
    // minimum of 450 applies.
    const int boxX = std::max(captions[2]->baseX + captions[2]->width + MenuScaled(kRegisterBoxGap),
                              MenuScaled(kRegisterBoxMinX));
    const int boxW = std::max(1, pw - MenuScaled(kBoxRightInset) - boxX);
    SpriteEditBox* boxes[4] = {addressBox, passwordBox, repeatBox, nameBox};
    for (int i = 0; i < 4; ++i)
    {
        boxes[i]->width = boxW;
        boxes[i]->baseX = boxX;
        boxes[i]->baseY = captions[i]->baseY;
    }
    statusLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    statusLabel->baseX = boxX + boxW / 2;
    // These boxes hang from their top edge, so the full height is added here, not half of it as in
    // the login form.
    statusLabel->baseY = nameBox->baseY + nameBox->height;
    registerButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    registerButton->baseX = pw / 2 + MenuScaled(kRegisterButtonsInset);
    registerButton->baseY = ph - MenuScaled(kRegisterButtonsInset);
    formBackButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    // Right-aligned, so this is the button's right edge, left of the middle. The inset follows the
    // frame's width: 20 becomes 40 on a frame 1920 wide.
    formBackButton->baseX = pw / 2 - static_cast<int>(float(kRegisterButtonsInset) * float(width) / 960.0f);
    formBackButton->baseY = registerButton->baseY;
    SetPosition(0, 0);
    for (SpriteEditBox* box : boxes)
        box->UpdateTextSize();
}

void MenuRegisterMenu::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&form),           reinterpret_cast<MenuItem**>(&addressBox),
        reinterpret_cast<MenuItem**>(&passwordBox),    reinterpret_cast<MenuItem**>(&repeatBox),
        reinterpret_cast<MenuItem**>(&nameBox),        reinterpret_cast<MenuItem**>(&statusLabel),
        reinterpret_cast<MenuItem**>(&registerButton), reinterpret_cast<MenuItem**>(&formBackButton),
    };
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    // The captions sit in an array of their own and are searched separately.
    for (SpriteLabel*& caption : captions)
        if (caption == item)
            caption = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Decides both whether the register button shows and whether a press is accepted. It does not look
// at a running request; OnRegisterPressed checks that itself.
bool MenuRegisterMenu::IsComplete() const
{
    if (!addressBox || !passwordBox || !repeatBox || !nameBox)
        return false;
    return IsValidEmailAddress(addressBox->GetText()) && WStrCmp(passwordBox->GetText(), repeatBox->GetText()) == 0 &&
           passwordBox->GetLength() >= kMinPassword && !IsEmpty(nameBox);
}

// Reports the first problem in the order of the fields, and 0 does not mean the form is complete:
// empty fields are passed over. Differing passwords are reported only once the repeat or the name
// has text, so typing the first password raises no complaint about the missing repeat.
int MenuRegisterMenu::StatusTextId() const
{
    if (!addressBox || !passwordBox || !repeatBox || !nameBox)
        return 0;
    if (!IsEmpty(addressBox) && !IsValidEmailAddress(addressBox->GetText()))
        return kTextInvalidAddress;
    if (!IsEmpty(passwordBox) && passwordBox->GetLength() < kMinPassword)
        return kTextShortPassword;
    if ((!IsEmpty(repeatBox) || !IsEmpty(nameBox)) && WStrCmp(passwordBox->GetText(), repeatBox->GetText()) != 0)
        return kTextPasswordsDiffer;
    return 0;
}

// Focus goes to the form's back button, as the register button stays hidden until the fields are
// complete.
void MenuRegisterMenu::OnEnter()
{
    Layout();
    if (registerButton)
        registerButton->Hide();
    SetFocus(formBackButton, nullptr);
}

// All four fields are emptied, the address included, so every visit starts from a blank form.
void MenuRegisterMenu::OnLeave()
{
    for (SpriteEditBox* box : {addressBox, passwordBox, repeatBox, nameBox})
    {
        EmptyBox(box);
        if (box && ActiveEditBox == box)
            ActiveEditBox = nullptr;
    }
}

void MenuRegisterMenu::Update()
{
    if (registerButton && nameBox && formBackButton)
    {
        if (IsComplete())
        {
            registerButton->Show();
            // The shown button is linked in both directions with the name box above it and the
            // back button to its left.
            nameBox->focusLinks[MENU_DIR_DOWN] = registerButton;
            registerButton->focusLinks[MENU_DIR_UP] = nameBox;
            formBackButton->focusLinks[MENU_DIR_RIGHT] = registerButton;
            registerButton->focusLinks[MENU_DIR_LEFT] = formBackButton;
        }
        else if (registerButton->visible)
        {
            // Runs only in the step where the button goes from shown to hidden: the links that led
            // to it are turned to the name box and the back button, so focus cannot land on a
            // hidden button.
            MenuManager::LinkItems(nameBox, formBackButton, MENU_DIR_DOWN, false);
            MenuManager::LinkItems(formBackButton, nameBox, MENU_DIR_RIGHT, false);
            registerButton->Hide();
        }
    }
    SetStatus(statusLabel, StatusTextId());
    ServerCommand* client = GetServerCommand();
    if (busy && client->IsSettled())
    {
        busy = 0;
        // A current user can only come from this registration, since OnRegisterPressed forgot any
        // earlier one.
        if (GetProfile()->GetCurrentUser())
            GoToMainMenu();
        else
        {
            // Address and name are kept for another try; the emptied passwords make the form
            // incomplete.
            EmptyBox(passwordBox);
            EmptyBox(repeatBox);
            ShowAlert(kTextRegisterFailed);
        }
        if (MaintenanceReported())
            ShowAlert(kTextMaintenance);
    }
    BaseMenuFrame::Update();
}

void MenuRegisterMenu::Draw()
{
    MenuFrame::Draw();
    ServerCommand* client = GetServerCommand();
    // Follows the client's worker and not the busy flag, so another request still running greys
    // this form as well.
    if (client->HasWorker() && !client->IsWorkerIdle())
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

bool MenuRegisterMenu::OnBackKey()
{
    OnFormBack();
    return true;
}

// The guard, not the hiding at the end, is what refuses a second press: while the fields stay
// complete, Update shows the button again at the next step even though the request is still
// running.
void MenuRegisterMenu::OnRegisterPressed()
{
    ServerCommand* client = GetServerCommand();
    if (client->IsWorkerIdle() && !busy && IsComplete())
    {
        SaveEmailLoginType();
        busy = 1;
        const std::string digest = MakePasswordDigest(passwordBox->GetText());
        const std::string name = NarrowText(nameBox->GetText());
        // A user left from an earlier sign-in would read as this registration's success.
        GetProfile()->ForgetCurrentUser();
        SetEmailLoginData(addressBox->GetText(), name.c_str(), digest);
        GetProfile()->Reactions().EnsureSocialSquadrons();
        RequestRegister();
    }
    if (registerButton)
        registerButton->Hide();
}

// Going back may lead to some other frame, depending on the stack; the login form is then shown
// explicitly, so this always asks for the login form in the end.
void MenuRegisterMenu::OnFormBack()
{
    MenuManager* menus = MenuManager::GetInstance();
    menus->GoBack();
    if (menus->GetCurrentFrame() != GetMenuEmailLogin())
        menus->ShowFrame(GetMenuEmailLogin(), true);
}

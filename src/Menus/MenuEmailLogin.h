#pragma once
// The e-mail account's two forms. MenuEmailLogin (frame type 2) takes an address and a password, checks the
// address while it is typed, signs in with the password's digest ("login"), offers a mail to the address,
// the registration form and offline play. MenuRegisterMenu (frame type 3) takes an address, the password
// twice and a player name and registers ("register"). Both go to the main menu when the sign-in succeeded and
// show an alert otherwise. The password never leaves the form except as its digest handed to the game-server
// client; it is never logged or saved, and the boxes are emptied on leaving (and on a failed sign-in).
// Main thread only.
#include "Menus/BaseMenuFrame.h"

#include <string>

class MenuPanel;
class ResizableButton;
class SpriteEditBox;
class SpriteLabel;

// An address is valid when its text matches "*@*.*" and the part from its first '.' holds at least two
// characters. An empty or null text is not valid.
bool IsValidEmailAddress(const char16_t* address);
// The password's MD5 digest as the server expects it: the text narrowed to bytes (units above 0xFE become a
// space), hashed, and each of the 16 bytes printed as "%x" (no leading zero, so 16 to 32 characters). An
// empty or null password gives "".
std::string MakePasswordDigest(const char16_t* password);

class MenuEmailLogin : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 2;
    static constexpr int kTextAddress = 1210, kTextPassword = 1211;
    static constexpr int kTextLogin = 1214, kTextMail = 1246, kTextOffline = 1495, kTextRegister = 1526;
    static constexpr int kTextInvalidAddress = 1527, kTextLoginFailed = 1528, kTextMailSent = 1529;
    static constexpr int kTextMaintenance = 1783;
    static constexpr int kAddressMaxLength = 96;
    static constexpr int kPasswordMaxLength = 64;

    static MenuEmailLogin* GetInstance();
    static MenuEmailLogin* GetInstanceIfAny();
    void ReleaseInstance() override;

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    bool OnBackKey() override;
    // Typed text here never becomes the player name.
    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t*) override {}
    void OnKeyboardClosed(const char16_t*) override {}
    void ForgetItem(MenuItem* item) override;

    // The buttons' handlers (tests call them as a press would).
    void OnLoginPressed();
    void OnMailPressed();
    void OnOfflinePressed();
    void OnRegisterPressed();

    MenuPanel* form = nullptr;
    SpriteLabel* addressCaption = nullptr;
    SpriteLabel* passwordCaption = nullptr;
    SpriteEditBox* addressBox = nullptr;
    SpriteEditBox* passwordBox = nullptr;
    SpriteLabel* statusLabel = nullptr;
    ResizableButton* mailButton = nullptr;
    ResizableButton* loginButton = nullptr;
    ResizableButton* offlineButton = nullptr;
    ResizableButton* registerButton = nullptr;
    uint8_t addressUnchanged = 1;
    uint8_t addressEntered = 0;

private:
    friend class MenuFrameSingleton<MenuEmailLogin>;
    MenuEmailLogin();
    void Layout();
    bool AddressValid() const;
    static void OnAddressEntered(void* frame, const char16_t*);
    static void OnPasswordEntered(void* frame, const char16_t*);
};

class MenuRegisterMenu : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 3;
    static constexpr int kTextAddress = 1210, kTextPassword = 1211, kTextRepeat = 1212, kTextName = 1215;
    static constexpr int kTextRegister = 1213, kTextBack = 1530;
    static constexpr int kTextInvalidAddress = 1527, kTextShortPassword = 1531, kTextPasswordsDiffer = 1532;
    static constexpr int kTextRegisterFailed = 1533, kTextMaintenance = 1783;
    static constexpr int kMinPassword = 6; // characters
    static constexpr int kNameMaxLength = 24;

    static MenuRegisterMenu* GetInstance();
    static MenuRegisterMenu* GetInstanceIfAny();
    void ReleaseInstance() override;

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    // The form's back: always to the login form.
    bool OnBackKey() override;
    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t*) override {}
    void OnKeyboardClosed(const char16_t*) override {}
    void ForgetItem(MenuItem* item) override;

    void OnRegisterPressed();
    void OnFormBack();
    // Address valid, passwords equal and of kMinPassword characters or more, a name.
    bool IsComplete() const;
    // The status text the form shows now (0 for none).
    int StatusTextId() const;

    MenuPanel* form = nullptr;
    SpriteLabel* captions[4] = {};
    SpriteEditBox* addressBox = nullptr;
    SpriteEditBox* passwordBox = nullptr;
    SpriteEditBox* repeatBox = nullptr;
    SpriteEditBox* nameBox = nullptr;
    SpriteLabel* statusLabel = nullptr;
    ResizableButton* registerButton = nullptr;
    ResizableButton* formBackButton = nullptr;

private:
    friend class MenuFrameSingleton<MenuRegisterMenu>;
    MenuRegisterMenu();
    void Layout();
};

MenuEmailLogin* GetMenuEmailLogin();
MenuRegisterMenu* GetMenuRegisterMenu();

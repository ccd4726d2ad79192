#pragma once
// MenuAlert: the one shared modal message box of the menus: a centred frame with a background panel, a
// word-wrapped message and up to three buttons (OK bottom right, cancel bottom left, a third above OK),
// each calling an optional callback with one context pointer. The menu manager owns the instance, makes
// it on first use and fills it. While open it takes all pointer input and the controller focus.
#include "SDK/Menus/MenuFrame.h"

class ResizableButton;
class SpriteLabel;
using MenuCallback = void (*)(void* context);

class MenuAlert : public MenuFrame
{
public:
    MenuAlert();
    ~MenuAlert() override;

    void Draw() override;
    void Update() override { MenuContainer::Update(); }
    bool OnPointerUp(int px, int py) override;
    void OnEnter() override;
    void OnLeave() override {}
    bool OnBackKey() override;
    void ForgetItem(MenuItem* item) override;

    void SetText(const char16_t* text);
    void SetTextById(int id);
    void SetMessage(const char16_t* text, bool showOk, bool showCancel);
    // A caption id of 0 or less hides that button.
    void SetMessageWithCaptions(const char16_t* text, int okTextId, int cancelTextId);
    void SetMessage3(const char16_t* text, int okTextId, int cancelTextId, int thirdTextId);
    void Close() { closed = 1; }
    bool IsOpen() const { return !closed; }

    static void OnOkClicked(void* alert);
    static void OnCancelClicked(void* alert);
    static void OnThirdClicked(void* alert);

    MenuCallback onOk = nullptr;
    MenuCallback onCancel = nullptr;
    MenuCallback onThird = nullptr;
    void* context = nullptr;
    SpriteLabel* message = nullptr;
    ResizableButton* cancelButton = nullptr;
    ResizableButton* okButton = nullptr;
    ResizableButton* thirdButton = nullptr;
    uint8_t tapOutsideCloses = 0;
    uint8_t closed = 1;

private:
    void PlaceMessage();
};

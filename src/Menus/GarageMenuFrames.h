#pragma once
// The garage frames, so far only as the hangar and the meta-game tutorial need them: the test garage (which of
// the inventory's test builds is chosen), the garage (type 20), the tank assembly (15) with its card slots,
// card selection panel and top-bar buttons, the painting frame, and the accessories frame (16) with its first
// accessory slot and picker. The hangar measures the menu target instead of the shown tank while one of the
// assembly, painting or accessories frames is current. The tutorial's steps start when the assembly and
// accessories frames are entered and stop when they slide out. Their real contents (cards from the
// inventory, the build's parts, the paint) come with the garage menus.
#include "Menus/BaseMenuFrame.h"

class StackCfg;
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

class CardButton;
class TopBarButton;

// One card slot: a card button the player taps to choose the slot's card.
class CardButtonHolder : public MenuContainer
{
public:
    CardButtonHolder(int slotIndex, MenuCallback onTap, void* tapUser);
    CardButton* GetCardButton() const { return cardButton; }
    bool HoldsCard() const;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void ForgetItem(MenuItem* item) override;

    int32_t slot = 0;
    CardButton* cardButton = nullptr;
    MenuCallback tapped = nullptr;
    void* tapUserData = nullptr;
    bool pressedInside = false;
};

// The list of cards a slot can take, with OK, cancel and optional sell ("remove item5") and remove
// ("remove item3") buttons. OK takes the first card that is neither used nor unavailable.
class SelectionMenuFrame : public MenuPanel
{
public:
    struct Entry
    {
        int32_t cardId;
        bool used;
        bool unavailable;
    };

    SelectionMenuFrame(int slotIndex, void* owner, MenuCallback onOk, MenuCallback onCancel);
    SpriteButton* GetOkButton() const { return okButton; }
    SpriteButton* GetCancelButton() const { return cancelButton; }
    SpriteButton* GetThirdButton() const { return thirdButton; }
    SpriteButton* GetRemoveButton() const { return removeButton; }
    void AddSellButton();
    void AddRemoveButton(MenuCallback onRemove);
    // True for an empty list, or when every card in it is used or unavailable.
    bool HasNoSelectableCard() const;
    // The first selectable card's id, -1 when none.
    int FirstSelectableCard() const;
    void ForgetItem(MenuItem* item) override;

    int32_t slot = 0;
    Array<Entry> entries;
    ResizableButton* okButton = nullptr;
    ResizableButton* cancelButton = nullptr;
    ResizableButton* thirdButton = nullptr;
    ResizableButton* removeButton = nullptr;
};

class TestGarageMenuFrame : public BaseMenuFrame
{
public:
    TestGarageMenuFrame();
    void ReleaseInstance() override;
    int selectedIndex = 0; // the chosen test build of the inventory
};

class GarageMenuFrame : public BaseMenuFrame
{
public:
    static GarageMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<GarageMenuFrame>;
    GarageMenuFrame();
};

class TankAssembleMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kSlotCount = 3; // main card slots
    static constexpr int kTextConfirm = 1377;
    static constexpr int kTextBuild = 1616;
    static constexpr int kTextPaint = 1376;
    static constexpr int kTextTestDrive = 1372;
    static constexpr int kTextAccessories = 1384;
    static constexpr int kTextEditMode = 1378;

    static TankAssembleMenuFrame* GetInstance();
    // Null while none is made (the tutorial's steps never make one).
    static TankAssembleMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    CardButtonHolder* GetSlotHolder(int index) const;
    TopBarButton* GetConfirmButton() const { return confirmButton; }
    ResizableButton* GetBuildButton() const { return buildButton; }
    TopBarButton* GetPaintButton() const { return paintButton; }
    ResizableButton* GetTestDriveButton() const { return testDriveButton; }
    TopBarButton* GetAccessoriesButton() const { return accessoriesButton; }
    // The open selection panel of a slot, or null.
    SelectionMenuFrame* GetSelectionPanel() const { return selectionPanel; }

    // Opens the slot's selection panel (closing another first); nothing for a slot outside the frame.
    void OpenSelection(int slot);
    void CloseSelection();
    // Fills every empty slot with a selectable card.
    void AutoComplete();
    // The build button shows once every slot holds a card.
    void RefreshBuildButton();

    // Editing the given build again (the profile page opened from here went back): the frame's mode is
    // edit mode and the build is the one loaded. The build is only read.
    void ResumeEditMode(const StackCfg& build);
    bool editsLoadedBuild = false;
    bool editMode = false;
    int64_t loadedBuildId = -1; // the uniqueID of the build loaded for editing
    // The cards the selection panel lists for each slot (the inventory's, later).
    Array<SelectionMenuFrame::Entry> slotCards[kSlotCount];

private:
    friend class MenuFrameSingleton<TankAssembleMenuFrame>;
    TankAssembleMenuFrame();
    static void OnHolderTapped(void* holder);
    static void OnSelectionOk(void* frame);
    static void OnSelectionCancel(void* frame);
    static void OnConfirm(void* frame);

    CardButtonHolder* mainHolders[kSlotCount] = {};
    TopBarButton* confirmButton = nullptr;
    ResizableButton* buildButton = nullptr;
    TopBarButton* paintButton = nullptr;
    ResizableButton* testDriveButton = nullptr;
    TopBarButton* accessoriesButton = nullptr;
    SelectionMenuFrame* selectionPanel = nullptr;
    SelectionMenuFrame* retiredPanel = nullptr; // closed, deleted at the next opening or entry
};

class TankPaintingMenuFrame : public BaseMenuFrame
{
public:
    static TankPaintingMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TankPaintingMenuFrame>;
    TankPaintingMenuFrame();
};

class AccessoriesMenuFrame : public BaseMenuFrame
{
public:
    AccessoriesMenuFrame();
    void ReleaseInstance() override;
    void OnEnter() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    // The accessory picker, or null.
    SelectionMenuFrame* GetSelectionPanel() const { return picker; }
    CardButtonHolder* GetFirstHolder() const { return firstHolder; }
    void OpenPicker();
    void ClosePicker();

    bool firstSlotUnlocked = true;
    Array<SelectionMenuFrame::Entry> accessoryCards;

private:
    static void OnHolderTapped(void* holder);
    static void OnPickerOk(void* frame);
    static void OnPickerCancel(void* frame);
    static void OnPickerRemove(void* frame);

    CardButtonHolder* firstHolder = nullptr;
    SelectionMenuFrame* picker = nullptr;
    SelectionMenuFrame* retiredPicker = nullptr; // closed, deleted at the next opening or entry
};

// Made on first use; a released frame is made again by the next call.
TestGarageMenuFrame* GetTestGarageMenuFrame();
MenuFrame* GetAccessoriesMenuFrame();
// Null while none is made.
AccessoriesMenuFrame* GetAccessoriesMenuFrameIfAny();

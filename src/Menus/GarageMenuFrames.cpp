#include "Menus/GarageMenuFrames.h"

#include "Game/Configs/StackCfg.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

#include <cstdio>

namespace garage_frames_detail
{

// Design lengths in pixels at scale 1.
constexpr int kHolderWidth = 160;
constexpr int kHolderHeight = 100;
constexpr int kHolderGap = 12;
constexpr int kHolderFrame = 109;
constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 300;
constexpr int kPanelInset = 16;
constexpr int kTabWidth = 120;
constexpr int kConfirmIcon = 379;
constexpr int kPaintIcon = 380;
constexpr int kAccessoriesIcon = 381;
constexpr int kTextSellCard = 323;
constexpr int kTextRemoveCard = 324;
constexpr int kPlaceholderCardsPerSlot = 3;

int Scaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

ResizableButton* PanelButton(MenuPanel* panel, int textId, const char* name, uint32_t align, int bx, int by)
{
    ResizableButton* button = new ResizableButton(textId);
    std::snprintf(button->name, sizeof(button->name), "%s", name);
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = align;
    button->baseX = bx;
    button->baseY = by;
    panel->AddItem(button);
    return button;
}

// A panel is closed from its own buttons' callbacks: it is hidden at once and deleted on the frame's next
// update, so that the button whose click closed it is not freed under its own feet.
void RetirePanel(MenuContainer* frame, SelectionMenuFrame*& open, SelectionMenuFrame*& retired)
{
    if (!open)
        return;
    open->Hide();
    if (retired)
    {
        frame->RemoveChild(retired);
        delete retired;
    }
    retired = open;
    open = nullptr;
}

void DeleteRetired(MenuContainer* frame, SelectionMenuFrame*& retired)
{
    if (!retired)
        return;
    frame->RemoveChild(retired);
    delete retired;
    retired = nullptr;
}

void CardButtonTapped(void* holder)
{
    CardButtonHolder* h = static_cast<CardButtonHolder*>(holder);
    if (h->tapped)
        h->tapped(h);
}

} // namespace garage_frames_detail

// --- the card slot ------------------------------------------------------------------------------------------

CardButtonHolder::CardButtonHolder(int slotIndex, MenuCallback onTap, void* tapUser)
    : MenuContainer("CardButtonHolder"), slot(slotIndex), tapped(onTap), tapUserData(tapUser)
{
    using namespace garage_frames_detail;
    width = Scaled(kHolderWidth);
    height = Scaled(kHolderHeight);
    sizeMode = MENU_SIZE_FIXED;
    layoutMode = MENU_LAYOUT_STACKED;
    anchorMode = MENU_ANCHOR_OFFSET;
    cardButton = new CardButton(14, kHolderFrame, nullptr);
    cardButton->fixedWidth = width;
    cardButton->fixedHeight = height;
    cardButton->UpdateSize();
    cardButton->anchorMode = MENU_ANCHOR_OFFSET;
    cardButton->userData = this;
    cardButton->onClick = &CardButtonTapped;
    AddItem(cardButton);
}

bool CardButtonHolder::HoldsCard() const { return cardButton && cardButton->ShowsCard(); }

bool CardButtonHolder::OnPointerDown(int px, int py)
{
    pressedInside = enabled && Contains(px, py, 0, 0);
    return pressedInside;
}

bool CardButtonHolder::OnPointerUp(int px, int py)
{
    const bool tap = pressedInside && Contains(px, py, 0, 0);
    pressedInside = false;
    if (tap && tapped)
        tapped(this);
    return tap;
}

void CardButtonHolder::ForgetItem(MenuItem* item)
{
    if (item == cardButton)
        cardButton = nullptr;
    MenuContainer::ForgetItem(item);
}

// --- the selection panel ----------------------------------------------------------------------------------

SelectionMenuFrame::SelectionMenuFrame(int slotIndex, void* owner, MenuCallback onOk, MenuCallback onCancel)
    : MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, garage_frames_detail::Scaled(garage_frames_detail::kPanelWidth),
                garage_frames_detail::Scaled(garage_frames_detail::kPanelHeight)),
      slot(slotIndex)
{
    using namespace garage_frames_detail;
    std::snprintf(name, sizeof(name), "%s", "SelectionMenuFrame");
    colorFill = 1;
    fillColor[0] = 20, fillColor[1] = 30, fillColor[2] = 50, fillColor[3] = 230;
    sizeMode = MENU_SIZE_FIXED;
    anchorMode = MENU_ANCHOR_OFFSET;
    flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    baseX = ScreenWidth / 2;
    baseY = ScreenHeight / 2;
    const int inset = Scaled(kPanelInset);
    okButton = PanelButton(this, MENU_TEXT_OK, "SelectionOkButton", MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM, width - inset,
                           height - inset);
    cancelButton = PanelButton(this, MENU_TEXT_CANCEL, "CancelButton", MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM, inset,
                               height - inset);
    okButton->userData = cancelButton->userData = owner;
    okButton->onClick = onOk;
    cancelButton->onClick = onCancel;
}

void SelectionMenuFrame::AddSellButton()
{
    using namespace garage_frames_detail;
    if (thirdButton)
        return;
    thirdButton = PanelButton(this, kTextSellCard, "remove item5", MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, width - Scaled(kPanelInset),
                              Scaled(kPanelInset));
}

void SelectionMenuFrame::AddRemoveButton(MenuCallback onRemove)
{
    using namespace garage_frames_detail;
    if (removeButton)
        return;
    removeButton = PanelButton(this, kTextRemoveCard, "remove item3", MENU_ALIGN_LEFT | MENU_ALIGN_TOP, Scaled(kPanelInset),
                               Scaled(kPanelInset));
    removeButton->userData = okButton ? okButton->userData : nullptr;
    removeButton->onClick = onRemove;
}

int SelectionMenuFrame::FirstSelectableCard() const
{
    for (const Entry& e : entries)
        if (!e.used && !e.unavailable)
            return e.cardId;
    return -1;
}

bool SelectionMenuFrame::HasNoSelectableCard() const { return FirstSelectableCard() < 0; }

void SelectionMenuFrame::ForgetItem(MenuItem* item)
{
    for (ResizableButton** b : {&okButton, &cancelButton, &thirdButton, &removeButton})
        if (*b == item)
            *b = nullptr;
    MenuPanel::ForgetItem(item);
}

// --- the simple frames --------------------------------------------------------------------------------------

TestGarageMenuFrame::TestGarageMenuFrame() : BaseMenuFrame("TestGarageMenuFrame", FRAME_TYPE_NONE, true) {}

void TestGarageMenuFrame::ReleaseInstance() { MenuFrameSingleton<TestGarageMenuFrame>::Release(this); }

TestGarageMenuFrame* GetTestGarageMenuFrame() { return MenuFrameSingleton<TestGarageMenuFrame>::Get(); }


TankPaintingMenuFrame::TankPaintingMenuFrame() : BaseMenuFrame("TankPaintingMenuFrame", FRAME_TYPE_NONE, true)
{
    title->SetTextId(TankAssembleMenuFrame::kTextPaint);
}

TankPaintingMenuFrame* TankPaintingMenuFrame::GetInstance() { return MenuFrameSingleton<TankPaintingMenuFrame>::Get(); }

void TankPaintingMenuFrame::ReleaseInstance()
{
    MenuFrameSingleton<TankPaintingMenuFrame>::Release(this);
}

// --- the tank assembly ----------------------------------------------------------------------------------------

TankAssembleMenuFrame::TankAssembleMenuFrame() : BaseMenuFrame("TankAssembleMenuFrame", kTypeTankAssemble, true)
{
    using namespace garage_frames_detail;
    title->SetTextId(kTextGarage);
    const int top = topBar->height, gap = Scaled(kHolderGap);
    for (int i = 0; i < kSlotCount; ++i)
    {
        CardButtonHolder* holder = new CardButtonHolder(i, &OnHolderTapped, this);
        holder->baseX = gap;
        holder->baseY = top + gap + i * (holder->height + gap);
        AddItem(holder);
        mainHolders[i] = holder;
        for (int k = 0; k < kPlaceholderCardsPerSlot; ++k)
            slotCards[i].Add({i * 10 + k, false, false});
    }
    confirmButton = new TopBarButton(kTextConfirm, Scaled(kTabWidth), kConfirmIcon);
    paintButton = new TopBarButton(kTextPaint, Scaled(kTabWidth), kPaintIcon);
    accessoriesButton = new TopBarButton(kTextAccessories, Scaled(kTabWidth), kAccessoriesIcon);
    for (TopBarButton* tab : {confirmButton, paintButton, accessoriesButton})
    {
        tab->userData = this;
        topBar->AddItem(tab);
    }
    confirmButton->onClick = &OnConfirm;
    buildButton = new ResizableButton(kTextBuild);
    buildButton->anchorMode = MENU_ANCHOR_OFFSET;
    buildButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    buildButton->baseX = width - gap;
    buildButton->baseY = bottomBar->height / 2;
    bottomBar->AddItem(buildButton);
    buildButton->Hide();
    testDriveButton = new ResizableButton(kTextTestDrive);
    testDriveButton->anchorMode = MENU_ANCHOR_OFFSET;
    testDriveButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    testDriveButton->baseX = width / 2;
    testDriveButton->baseY = bottomBar->height / 2;
    bottomBar->AddItem(testDriveButton);
    SetPosition(0, 0);
}

TankAssembleMenuFrame* TankAssembleMenuFrame::GetInstance() { return MenuFrameSingleton<TankAssembleMenuFrame>::Get(); }

TankAssembleMenuFrame* TankAssembleMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<TankAssembleMenuFrame>::GetIfAny();
}

void TankAssembleMenuFrame::ReleaseInstance()
{
    MenuFrameSingleton<TankAssembleMenuFrame>::Release(this);
}

void TankAssembleMenuFrame::ForgetItem(MenuItem* item)
{
    for (CardButtonHolder*& holder : mainHolders)
        if (holder == item)
            holder = nullptr;
    if (item == selectionPanel)
        selectionPanel = nullptr;
    if (item == retiredPanel)
        retiredPanel = nullptr;
    if (item == confirmButton)
        confirmButton = nullptr;
    if (item == paintButton)
        paintButton = nullptr;
    if (item == accessoriesButton)
        accessoriesButton = nullptr;
    if (item == buildButton)
        buildButton = nullptr;
    if (item == testDriveButton)
        testDriveButton = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

CardButtonHolder* TankAssembleMenuFrame::GetSlotHolder(int index) const
{
    return index >= 0 && index < kSlotCount ? mainHolders[index] : nullptr;
}

void TankAssembleMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    garage_frames_detail::DeleteRetired(this, retiredPanel);
    // A new build starts with its first slot's choice open.
    if (!editsLoadedBuild && mainHolders[0] && !mainHolders[0]->HoldsCard())
        OpenSelection(0);
    RefreshBuildButton();
    StartMetaGameTutorialStep(editsLoadedBuild ? 2 : 1);
}

void TankAssembleMenuFrame::ResumeEditMode(const StackCfg& build)
{
    // Edit mode, then the build loaded: the frame's own edit-mode and loading steps are still to come, so the
    // least of them is kept here (the title, the mode and which build is edited).
    editMode = true;
    editsLoadedBuild = true;
    if (title)
        title->SetTextId(kTextEditMode);
    loadedBuildId = build.uniqueID;
}

void TankAssembleMenuFrame::LoadStack(StackCfg* build)
{
    loadedBuildId = build ? build->GetUniqueID() : -1;
    editsLoadedBuild = build != nullptr;
    if (editMode && title)
        title->SetTextId(kTextEditMode);
}

void TankAssembleMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    AbortMetaGameTutorialStep();
}

void TankAssembleMenuFrame::OpenSelection(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    CloseSelection();
    selectionPanel = new SelectionMenuFrame(slot, this, &OnSelectionOk, &OnSelectionCancel);
    for (const SelectionMenuFrame::Entry& e : slotCards[slot])
        selectionPanel->entries.Add(e);
    selectionPanel->AddSellButton();
    AddItem(selectionPanel);
    PrioritizeChildInput(selectionPanel);
    BringChildToFront(selectionPanel);
    SetPosition(0, 0);
}

void TankAssembleMenuFrame::CloseSelection()
{
    garage_frames_detail::RetirePanel(this, selectionPanel, retiredPanel);
}

void TankAssembleMenuFrame::RefreshBuildButton()
{
    if (!buildButton)
        return;
    bool full = true;
    for (CardButtonHolder* holder : mainHolders)
        full = full && holder && holder->HoldsCard();
    if (full)
        buildButton->Show();
    else
        buildButton->Hide();
}

void TankAssembleMenuFrame::AutoComplete()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        CardButtonHolder* holder = mainHolders[i];
        if (!holder || holder->HoldsCard())
            continue;
        for (const SelectionMenuFrame::Entry& e : slotCards[i])
            if (!e.used && !e.unavailable)
            {
                holder->GetCardButton()->ShowCard(e.cardId);
                break;
            }
    }
    CloseSelection();
    RefreshBuildButton();
}

void TankAssembleMenuFrame::OnHolderTapped(void* holder)
{
    CardButtonHolder* h = static_cast<CardButtonHolder*>(holder);
    static_cast<TankAssembleMenuFrame*>(h->tapUserData)->OpenSelection(h->slot);
}

void TankAssembleMenuFrame::OnSelectionOk(void* frame)
{
    TankAssembleMenuFrame* self = static_cast<TankAssembleMenuFrame*>(frame);
    SelectionMenuFrame* panel = self->selectionPanel;
    if (!panel)
        return;
    const int card = panel->FirstSelectableCard();
    CardButtonHolder* holder = self->GetSlotHolder(panel->slot);
    if (card < 0 || !holder)
        return;
    holder->GetCardButton()->ShowCard(card);
    self->CloseSelection();
    self->RefreshBuildButton();
    // The next empty slot's choice follows.
    for (int i = 0; i < kSlotCount; ++i)
        if (self->mainHolders[i] && !self->mainHolders[i]->HoldsCard())
        {
            self->OpenSelection(i);
            break;
        }
}

void TankAssembleMenuFrame::OnSelectionCancel(void* frame) { static_cast<TankAssembleMenuFrame*>(frame)->CloseSelection(); }

void TankAssembleMenuFrame::OnConfirm(void* frame) { static_cast<TankAssembleMenuFrame*>(frame)->AutoComplete(); }

// --- the accessories ------------------------------------------------------------------------------------------

AccessoriesMenuFrame::AccessoriesMenuFrame() : BaseMenuFrame("AccessoriesMenuFrame", kTypeAccessories, true)
{
    using namespace garage_frames_detail;
    title->SetTextId(TankAssembleMenuFrame::kTextAccessories);
    firstHolder = new CardButtonHolder(0, &OnHolderTapped, this);
    firstHolder->baseX = Scaled(kHolderGap);
    firstHolder->baseY = (bottomBar->height - firstHolder->height) / 2;
    bottomBar->AddItem(firstHolder);
    for (int k = 0; k < kPlaceholderCardsPerSlot; ++k)
        accessoryCards.Add({100 + k, false, false});
    SetPosition(0, 0);
}

void AccessoriesMenuFrame::ReleaseInstance()
{
    MenuFrameSingleton<AccessoriesMenuFrame>::Release(this);
}

MenuFrame* GetAccessoriesMenuFrame() { return MenuFrameSingleton<AccessoriesMenuFrame>::Get(); }

AccessoriesMenuFrame* GetAccessoriesMenuFrameIfAny() { return MenuFrameSingleton<AccessoriesMenuFrame>::GetIfAny(); }

void AccessoriesMenuFrame::ForgetItem(MenuItem* item)
{
    if (item == firstHolder)
        firstHolder = nullptr;
    if (item == picker)
        picker = nullptr;
    if (item == retiredPicker)
        retiredPicker = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

void AccessoriesMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    garage_frames_detail::DeleteRetired(this, retiredPicker);
    if (firstSlotUnlocked && firstHolder && !firstHolder->HoldsCard())
        StartMetaGameTutorialStep(3);
}

void AccessoriesMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    AbortMetaGameTutorialStep();
}

void AccessoriesMenuFrame::OpenPicker()
{
    ClosePicker();
    picker = new SelectionMenuFrame(0, this, &OnPickerOk, &OnPickerCancel);
    for (const SelectionMenuFrame::Entry& e : accessoryCards)
        picker->entries.Add(e);
    if (firstHolder && firstHolder->HoldsCard())
        picker->AddRemoveButton(&OnPickerRemove);
    AddItem(picker);
    PrioritizeChildInput(picker);
    BringChildToFront(picker);
    SetPosition(0, 0);
}

void AccessoriesMenuFrame::ClosePicker()
{
    garage_frames_detail::RetirePanel(this, picker, retiredPicker);
}

void AccessoriesMenuFrame::OnHolderTapped(void* holder)
{
    CardButtonHolder* h = static_cast<CardButtonHolder*>(holder);
    AccessoriesMenuFrame* self = static_cast<AccessoriesMenuFrame*>(h->tapUserData);
    if (self->firstSlotUnlocked)
        self->OpenPicker();
}

void AccessoriesMenuFrame::OnPickerOk(void* frame)
{
    AccessoriesMenuFrame* self = static_cast<AccessoriesMenuFrame*>(frame);
    const int card = self->picker ? self->picker->FirstSelectableCard() : -1;
    if (card >= 0 && self->firstHolder)
        self->firstHolder->GetCardButton()->ShowCard(card);
    self->ClosePicker();
}

void AccessoriesMenuFrame::OnPickerCancel(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->ClosePicker(); }

void AccessoriesMenuFrame::OnPickerRemove(void* frame)
{
    AccessoriesMenuFrame* self = static_cast<AccessoriesMenuFrame*>(frame);
    if (self->firstHolder)
        self->firstHolder->GetCardButton()->ClearCard();
    self->ClosePicker();
}

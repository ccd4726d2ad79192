#include "Menus/GarageMenuFrames.h"

#include "Game/Configs/StackCfg.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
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
    if (h->cardButton && h->cardButton->unselectable)
        return;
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
    pressedInside = enabled && visible && !(cardButton && cardButton->unselectable) && Contains(px, py, 0, 0);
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

void CardButtonHolder::Draw()
{
    using namespace garage_frames_detail;
    CSprite* menu = GetSprite(14, false, false);
    CLib2D* lib = CLib2D::GetInstance();
    const bool classSlot = slotType == 9;
    if (slotIconFrame > 0 && menu && lib && !HoldsCard())
    {
        // An empty slot shows its icon, dimmed unless its card list is open.
        if (!selected)
            lib->SetColorMulAll(0.15f);
        menu->DrawFrame(float(x + Scaled(5)), float(y + Scaled(4)), slotIconFrame, 0.0f, 0, true, true, true);
        lib->SetColorMulAll(1.0f);
    }
    MenuContainer::Draw();
    if (!menu)
        return;
    if (cardButton && cardButton->unselectable && !classSlot)
    {
        int w = 0, h = 0;
        menu->GetFrameSize(124, &w, &h);
        menu->DrawFrame(float(x + (width - w) / 2), float(y + (height - h) / 2), 124, 0.0f, 0, true, true, true);
    }
    if (selected && !classSlot)
        menu->DrawFrame(float(x), float(y), 229, 0.0f, 0, true, true, true);
}

void CardButtonHolder::ForgetItem(MenuItem* item)
{
    if (item == cardButton)
        cardButton = nullptr;
    MenuContainer::ForgetItem(item);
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

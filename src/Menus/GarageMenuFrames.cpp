/*
 * Builds and runs garage menu screens: a card slot control, a page for test builds, a page for the
 * player's own vehicles, and a painting page with its colour slots and slider arithmetic. Each
 * page creates its controls in its constructor, refills them in OnEnter, and receives clicks
 * through static callbacks or lambdas that carry the page as user data. The selected tank is
 * shared state kept in the settings by unique id; the pages keep the hangar's shown tank in step
 * with it. The painting page edits a scheme and a private working copy of the build, and a global
 * carry struct takes both across a window resize.
 */
#include "Menus/GarageMenuFrames.h"
#include "Menus/CustomControls/ColorSlot.h"
#include "Menus/TankPaintingMenuFrame.h"

#include "Game/Screens/MenuScreen.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/GameUpdate/StatusReply.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/ColorHelpers.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <cmath>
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

// Converts a design length to screen pixels and cuts off the fraction. At a SpriteScale of 1.5 a
// length of 100 gives 150, and 5 gives 7, not 8.
int Scaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

ResizableButton* PanelButton(MenuPanel* panel, int textId, const char* name, uint32_t align, int bx, int by)
{
    // The new button is handed to the panel by AddItem, so the returned pointer serves for setting
    // callbacks and state while the panel holds the button. The name goes through a "%s" format,
    // so percent signs in it are copied as text, and snprintf cuts it to the size of the field.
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
    // There is room for a single retired panel. If two panels are closed before the frame's next
    // update, the older one is taken out and deleted here, or its pointer would be overwritten and
    // the panel left in the frame.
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
    // The frame must drop its child pointer before the panel is freed, otherwise its next walk
    // over the children would touch deleted memory. The reference is then nulled, so a second call
    // does nothing.
    frame->RemoveChild(retired);
    delete retired;
    retired = nullptr;
}

void CardButtonTapped(void* holder)
{
    CardButtonHolder* h = static_cast<CardButtonHolder*>(holder);
    // A click on an unselectable card is swallowed here, the same rule that OnPointerDown applies
    // to presses on the holder itself.
    if (h->cardButton && h->cardButton->unselectable)
        return;
    // The callback receives the holder and not tapUserData, so a handler that needs its frame has
    // to read it from the holder.
    if (h->tapped)
        h->tapped(h);
}

} // namespace garage_frames_detail

// --- the card slot ------------------------------------------------------------------------------------------

CardButtonHolder::CardButtonHolder(int slotIndex, MenuCallback onTap, void* tapUser)
    : MenuContainer("CardButtonHolder"), slot(slotIndex), tapped(onTap), tapUserData(tapUser)
{
    using namespace garage_frames_detail;
    // The size is worked out once from the current scale and copied to the button, so holder and
    // button cover the same rectangle. A later change of scale does not reach a holder that
    // already exists.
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
    // The button's user data must be the holder, because CardButtonTapped casts it straight back
    // to CardButtonHolder.
    cardButton->userData = this;
    cardButton->onClick = &CardButtonTapped;
    AddItem(cardButton);
}

bool CardButtonHolder::HoldsCard() const { return cardButton && cardButton->ShowsCard(); }

bool CardButtonHolder::OnPointerDown(int px, int py)
{
    // Only the start of a press is noted here; the tap is reported on release. Neither this method
    // nor OnPointerUp passes the event on to the card button, so a pointer tap takes the holder's
    // own path to the callback and not the button's onClick.
    pressedInside = enabled && visible && !(cardButton && cardButton->unselectable) && Contains(px, py, 0, 0);
    return pressedInside;
}

bool CardButtonHolder::OnPointerUp(int px, int py)
{
    // A tap needs both ends of the press inside the holder: pressing inside and dragging out
    // cancels it, and so does a release after a press that began elsewhere.
    const bool tap = pressedInside && Contains(px, py, 0, 0);
    // The press is cleared before the callback runs, so a callback that leads back into this
    // holder does not find an old press. After the callback only the local result is read.
    pressedInside = false;
    if (tap && tapped)
        tapped(this);
    return tap;
}

// Paints in three layers: the icon of an empty slot at the bottom, then the card button as a
// child, then the marks for unselectable and selected on top. Slots of type 9 get neither mark.
// The marks need the sprite sheet, while the children are drawn without it too.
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
        // The multiplier belongs to the drawing library, not to this slot, so it must go back to 1
        // or everything drawn afterwards would stay dimmed.
        lib->SetColorMulAll(1.0f);
    }
    MenuContainer::Draw();
    if (!menu)
        return;
    if (cardButton && cardButton->unselectable && !classSlot)
    {
        int w = 0, h = 0;
        menu->GetFrameSize(124, &w, &h);
        // Half of the leftover space on each axis centres the mark. In a holder 160 wide, a frame
        // 60 wide starts 50 pixels from the left edge.
        menu->DrawFrame(float(x + (width - w) / 2), float(y + (height - h) / 2), 124, 0.0f, 0, true, true, true);
    }
    if (selected && !classSlot)
        menu->DrawFrame(float(x), float(y), 229, 0.0f, 0, true, true, true);
}

void CardButtonHolder::ForgetItem(MenuItem* item)
{
    // When the button is destroyed or taken away the pointer is cleared, and the drawing and input
    // code, which checks it for null, treats the slot as one without a card.
    if (item == cardButton)
        cardButton = nullptr;
    MenuContainer::ForgetItem(item);
}

// --- the simple frames --------------------------------------------------------------------------------------

namespace test_garage_detail
{
// Scales a length by the horizontal UI factor, dropping the fraction. Most vertical lengths on
// these pages use this factor as well, which keeps proportions even; TgUY is for lengths that must
// follow the height.
int TgU(float n) { return int(n * UIScaleX); }
int TgUY(float n) { return int(n * UIScaleY); }
// The cast yields null when the current game mode is not the menu hangar, or when there is no mode
// at all. That is why callers test the result before using it.
GameModeMenu* TgHangar() { return dynamic_cast<GameModeMenu*>(GetCurrentGameMode()); }
// Offline counts as ready even with a request still open, because no answer can be expected then
// and the player would otherwise be locked out of the local inventory.
bool TgInventoryReady() { return !GetProfile()->IsInventoryRequested() || GetServerCommand()->IsOffline(); }

// The hangar's tank display, or alert 1501 while the inventory is still on its way.
void TgShowTankInHangar()
{
    if (!TgInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(VehicleMenuFrame::kTextNotReady);
        return;
    }
    if (MenuScreen* screen = MenuScreen::GetInstance())
        screen->SetTankDisplay(true);
}

SpriteButton* TgActionButton(int frame, const char* name, void* owner, MenuCallback onClick)
{
    // The button is created without a parent. The caller has to add it to a panel, and the owner
    // pointer must be the very type that the callback casts back to.
    SpriteButton* b = new SpriteButton(14, frame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    std::snprintf(b->name, sizeof(b->name), "%s", name);
    b->userData = owner;
    b->onClick = onClick;
    return b;
}
} // namespace test_garage_detail

using namespace test_garage_detail;

TestGarageMenuFrame::TestGarageMenuFrame() : BaseMenuFrame("TestGarageMenuFrame", FRAME_TYPE_NONE, true)
{
    const int W = width, H = height;
    ShowBackButton();
    title->SetTextId(kTextTitle);
    bottomBar->Hide();

    int stripW = 0, stripH = 0;
    if (CSprite* sheet = GetSprite(14, false, false))
        sheet->GetFrameSize(kStripFrame, &stripW, &stripH);
    // Without the sprite sheet the height is still 0 at this point, so the lower bound of 111
    // units keeps a usable strip. It also counts when the frame in the sheet is smaller than that.
    stripH = std::max(stripH, TgU(111));
    tankStrip = new MenuPanel(14, kStripFrame, nullptr, MENU_LAYOUT_STACKED);
    std::snprintf(tankStrip->name, sizeof(tankStrip->name), "%s", "testTankStrip");
    tankStrip->SetBarStretched(kStripFrame, kStripFrame, kStripFrame, false, 1.0f);
    tankStrip->sizeMode = MENU_SIZE_FIXED;
    tankStrip->anchorMode = MENU_ANCHOR_OFFSET;
    tankStrip->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    tankStrip->width = W;
    tankStrip->height = stripH;
    tankStrip->baseX = 0;
    tankStrip->baseY = ScreenHeight;
    // The first pair is the resting place and the second the place off screen. The strip is
    // aligned by its bottom edge, so resting at the screen height shows it fully, and moving that
    // edge down by its own height hides it entirely.
    tankStrip->SetSlideTargetsEx(0.0f, float(ScreenHeight), 0.0f, float(ScreenHeight + stripH));
    tankList = new MenuPanel(nullptr, MENU_LAYOUT_ROW, ScreenWidth, stripH);
    tankList->sizeMode = MENU_SIZE_SCROLLABLE;
    tankList->anchorMode = MENU_ANCHOR_OFFSET;
    tankStrip->AddItem(tankList);
    AddItem(tankStrip);

    detailsButton = new ResizableButton(kTextDetails);
    detailsButton->minWidth = TgU(350);
    detailsButton->UpdateSize();
    detailsButton->hitMarginX = float(TgU(20));
    detailsButton->anchorMode = MENU_ANCHOR_OFFSET;
    detailsButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    detailsButton->baseX = TgU(25);
    detailsButton->baseY = H - bottomBar->height - TgU(60);
    detailsButton->userData = this;
    detailsButton->onClick = &OnDetailsCallback;
    // The off-screen position is minus the button's width, so the width has to be final first.
    // That is why UpdateSize runs right after minWidth is set.
    detailsButton->SetSlideTargetsEx(float(detailsButton->baseX), float(detailsButton->baseY),
                                     float(-detailsButton->width), float(detailsButton->baseY));
    AddItem(detailsButton);

    MenuPanel* row = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    std::snprintf(row->name, sizeof(row->name), "%s", "testActions");
    row->sizeMode = MENU_SIZE_GROW;
    row->marginX = row->marginY = TgU(40);
    row->anchorMode = MENU_ANCHOR_OFFSET;
    row->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    row->baseX = W / 2;
    row->baseY = ScreenHeight - stripH - TgU(55);
    tryButton = TgActionButton(kTryFrame, "Try", this, &OnTryCallback);
    row->AddItem(tryButton);
    row->AddItem(TgActionButton(kCompareFrame, "Compare", this, &OnCompareCallback));
    removeButton = TgActionButton(kRemoveFrame, "Accesories", this, &OnRemoveCallback);
    row->AddItem(removeButton);
    row->SetSlideTargetsEx(float(row->baseX), float(row->baseY), float(row->baseX), float(H));
    AddItem(row);

    // Three equal buttons share what the quick play button leaves of the bar. On a screen 1280
    // wide with a button of 200, each gets (1280 - 200) / 3 = 360 pixels; a remainder is dropped,
    // so the row never exceeds the space.
    const int topW = (ScreenWidth - (quickOnlinePlayButton ? quickOnlinePlayButton->width : 0)) / 3;
    const int texts[3] = {kTextTry, kTextCompare, kTextRemove};
    const int icons[3] = {kTryFrame, kCompareIcon, kRemoveFrame};
    // The three arrays are read in parallel: entry i of the texts, icons and callbacks belongs to
    // the same action. They lead to the same handlers as the action row above the strip.
    MenuCallback calls[3] = {&OnTryCallback, &OnCompareCallback, &OnRemoveCallback};
    MenuPanel* topRow = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    topRow->sizeMode = MENU_SIZE_GROW;
    topRow->anchorMode = MENU_ANCHOR_OFFSET;
    topRow->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    topRow->baseX = topBar->width;
    for (int i = 0; i < 3; ++i)
    {
        TopBarButton* b = new TopBarButton(texts[i], topW, icons[i]);
        b->userData = this;
        b->onClick = calls[i];
        topRow->AddItem(b);
    }
    topBar->AddItem(topRow);

    // The height is what remains between the top bar and the tank strip, less 12 units for
    // margins, so the strip's height must be settled before this panel is created.
    description = new TankDescriptionPanel(H - topBar->height - stripH - TgU(12), TgU(200), 1);
    description->anchorMode = MENU_ANCHOR_OFFSET;
    description->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    description->baseX = 0;
    description->baseY = topBar->height + TgU(6);
    description->SetSlideTargetsEx(0.0f, float(description->baseY), float(-TgU(300)), float(description->baseY));
    AddItem(description);

    cardsPanel = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, TgU(160), ScreenHeight - topBar->height - stripH);
    std::snprintf(cardsPanel->name, sizeof(cardsPanel->name), "%s", "bigCardsPanel");
    cardsPanel->sizeMode = MENU_SIZE_SCROLLABLE;
    cardsPanel->spacingY = TgU(30);
    cardsPanel->marginX = cardsPanel->marginY = TgU(20);
    cardsPanel->colorFill = 1;
    const uint8_t fill[4] = {67, 73, 94, 255};
    std::copy(fill, fill + 4, cardsPanel->fillColor);
    cardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    cardsPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    cardsPanel->baseX = W;
    cardsPanel->baseY = topBar->height;
    // The column is aligned by its right edge at the frame width. Sliding that edge out by the
    // column's own width puts the whole column beyond the right side.
    cardsPanel->SetSlideTargetsEx(float(W), float(topBar->height), float(W + cardsPanel->width), float(topBar->height));
    AddItem(cardsPanel);

    pageDots = new SpritePageIndicator(TgU(30), 4);
    pageDots->SetSprite(14);
    pageDots->anchorMode = MENU_ANCHOR_OFFSET;
    pageDots->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageDots->baseX = ScreenWidth / 2;
    pageDots->baseY = ScreenHeight - bottomBar->height - TgU(100) - pageDots->height;
    pageDots->SetSlideTargetsEx(float(pageDots->baseX), float(pageDots->baseY), float(pageDots->baseX),
                                float(pageDots->baseY + TgUY(300)));
    AddItem(pageDots);
    SetPosition(0, 0);
}

void TestGarageMenuFrame::ReleaseInstance() { MenuFrameSingleton<TestGarageMenuFrame>::Release(this); }

TestGarageMenuFrame* GetTestGarageMenuFrame() { return MenuFrameSingleton<TestGarageMenuFrame>::Get(); }

// Clears the frame's own pointers to a control that is going away, before the base class does the
// same for its fields. A control kept in a new field has to be added here, or the field would
// dangle. A strip button becomes a null entry and does not shorten the array, so its index stays
// taken.
void TestGarageMenuFrame::ForgetItem(MenuItem* item)
{
    if (item == tankStrip)
        tankStrip = nullptr;
    if (item == tankList)
        tankList = nullptr;
    if (item == detailsButton)
        detailsButton = nullptr;
    if (item == removeButton)
        removeButton = nullptr;
    if (item == tryButton)
        tryButton = nullptr;
    if (item == description)
        description = nullptr;
    if (item == cardsPanel)
        cardsPanel = nullptr;
    if (item == pageDots)
        pageDots = nullptr;
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i] == item)
            buttons[i] = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

bool TestGarageMenuFrame::CardGetsTile(const CardCfg* card)
{
    // A card gets a tile if it has data and a probability other than zero, and is neither a
    // projectile nor a class card. The null tests come first, since the later conditions read
    // through the pointers.
    return card && card->cardData && card->cardData->prob != 0.0f && card->cardData->type != CARD_PROJECTILE &&
           card->cardData->type != CARD_CLASS;
}

int TestGarageMenuFrame::GetCardTileCount() const { return cardsPanel ? cardsPanel->children.Length() : 0; }

void TestGarageMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    FollowSelectedButton();
    RefreshTankList();
    if (GameModeMenu* hangar = TgHangar())
        hangar->SetGarageCamera();
    if (buttons.Length() > 0)
    {
        // The frame is kept between visits, so the index can be left over from a longer list. With
        // index 4 and three buttons left, the page starts again at 0.
        if (selectedIndex >= buttons.Length() || selectedIndex < 0)
            selectedIndex = 0;
        OnTestTankButton(buttons[selectedIndex]);
    }
    const int count = KelvoInventory::Get().GetTestStackCount();
    if (pageDots)
    {
        // The page count is set before the current page, and the index is checked against that
        // same count, so the dots are not asked for a page they don't have.
        pageDots->SetPages(TgU(16), count);
        if (selectedIndex >= 0 && selectedIndex < count)
            pageDots->SetCurrentPage(selectedIndex);
    }
}

void TestGarageMenuFrame::OnLeave() {}

void TestGarageMenuFrame::RefreshTankList()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    if (!tankList)
        return;
    tankList->ResetScroll(false);
    // The tank buttons are matched to the inventory's test builds: the lambda supplies the build
    // for each index and new clicks go to OnTestTankButtonCallback.
    SyncTankButtons(*this, *tankList, buttons, inventory.GetTestStackCount(),
                    [](int i) { return KelvoInventory::Get().GetTestStack(i); }, &OnTestTankButtonCallback);
    // The buttons stand in the test-build order, which their tags give.
    std::sort(&buttons[0], &buttons[0] + buttons.Length(),
              [](const TankButton* a, const TankButton* b) { return a->tag < b->tag; });
    tankList->SetPosition(tankList->x, tankList->y);
    // With nothing selected the first build becomes the selection, so pages that read the settings
    // have a tank to work with. The id is written directly and the hangar is not told; that
    // happens when a button is chosen.
    if (!GetSettings().GetSelectedStack() && buttons.Length() > 0)
        GetSettings().options.selectedTankUniqueID = const_cast<StackCfg*>(buttons[0]->GetStack())->GetUniqueID();
}

// Finds the button whose build has the selected id and brings index and page dots in line with it.
// If no button matches, for example because a normal vehicle is selected, the index stays as it
// was.
void TestGarageMenuFrame::FollowSelectedButton()
{
    const int32_t id = GetSettings().options.selectedTankUniqueID;
    for (TankButton* b : buttons)
    {
        StackCfg* stack = b ? const_cast<StackCfg*>(b->GetStack()) : nullptr;
        if (!stack || stack->GetUniqueID() != id)
            continue;
        GameModeMenu* hangar = TgHangar();
        // The full switch, which takes the shown tank out and puts another in, is run only if the
        // hangar has a different build selected. Otherwise setting the index is enough.
        if (hangar && hangar->GetSelectedStackId() != id)
            OnTestTankButton(b);
        selectedIndex = b->tag;
        if (pageDots)
            pageDots->SetCurrentPage(selectedIndex);
        return;
    }
}

void TestGarageMenuFrame::OnTestTankButtonCallback(void* frame, SpriteButton* sender)
{
    static_cast<TestGarageMenuFrame*>(frame)->OnTestTankButton(static_cast<TankButton*>(sender));
}

void TestGarageMenuFrame::OnTestTankButton(TankButton* button)
{
    GameModeMenu* hangar = TgHangar();
    if (!hangar || !button)
        return;
    // ShowTestTank looks up its build by selectedIndex, so the index has to change before that
    // call.
    selectedIndex = button->tag;
    hangar->RemoveShownTank();
    if (const StackCfg* stack = button->GetStack())
        hangar->SelectStack(const_cast<StackCfg*>(stack)->GetUniqueID());
    // The id is read back from the hangar and not taken from the button, so the settings agree
    // with what the hangar really selected, even for a button without a build.
    GetSettings().options.selectedTankUniqueID = hangar->GetSelectedStackId();
    ShowTestTank();
    if (pageDots)
        pageDots->SetCurrentPage(selectedIndex);
    // This must follow ShowTestTank, which ends by giving the focus to the back button.
    SetFocus(button, nullptr);
}

void TestGarageMenuFrame::ClearCardTiles()
{
    if (cardsPanel)
        cardsPanel->RemoveAllChildren(true);
}

void TestGarageMenuFrame::ShowTestTank()
{
    StackCfg* stack = KelvoInventory::Get().GetTestStack(selectedIndex);
    if (!stack)
        return;
    // The old tiles go first, or the cards of the previous build would stay in the column above
    // the new ones. An index without a build returns earlier and leaves the old display in place.
    ClearCardTiles();
    if (description)
    {
        description->ShowStack(stack);
        description->HideComparison(true);
        description->CommitValues();
    }
    if (cardsPanel)
        for (int i = 0; i < stack->GetCardCount(); ++i)
        {
            const CardCfg* card = stack->GetCardAt(i);
            if (!CardGetsTile(card))
                continue;
            CardButton* tile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
            // Tiles are for viewing, so focus movement with keys or a controller passes them by.
            tile->focusable = 0;
            tile->SetCard(card);
            tile->Reveal();
            // A card is about 1.4 times as high as wide.
            tile->SetTileHeight(float(TgU(130)) * 1.4f);
            cardsPanel->AddItem(tile);
        }
    SetPosition(x, y);
    SetFocus(backButton, nullptr);
}

void TestGarageMenuFrame::OnTry()
{
    if (GameModeMenu* hangar = TgHangar())
        hangar->testGarage = true;
    TgShowTankInHangar();
    UnlockAchievement(kAchievementTried);
}

void TestGarageMenuFrame::OnCompare()
{
    TanksComparisonMenuFrame* comparison = TanksComparisonMenuFrame::GetInstance();
    // The selected build is handed over as the first side of the comparison before the frame is
    // shown, so its entry can already find it.
    comparison->firstStackId = GetSettings().options.selectedTankUniqueID;
    MenuManager::GetInstance()->ShowFrame(comparison, true);
}

void TestGarageMenuFrame::OnRemoveTank()
{
    // The removal itself waits for the player's answer: agreeing leads to OnRemoveConfirmed, and
    // declining runs an empty callback.
    MenuManager::GetInstance()->ShowAlertTextWithCallbacks(MenuManager::TextOfId(kTextRemoveQuestion), this,
                                                            &OnRemoveConfirmedCallback, [](void*) {});
}

void TestGarageMenuFrame::OnRemoveConfirmed()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    // The answer to the question comes later than the click, so the index is checked against the
    // inventory as it stands now.
    if (selectedIndex < 0 || selectedIndex >= inventory.GetTestStackCount())
        return;
    if (GameModeMenu* hangar = TgHangar())
        hangar->RemoveShownTank();
    // The hangar and the settings let go of the build before the test builds are deleted, so
    // neither refers to one that is gone.
    GetSettings().SelectStack(nullptr);
    // The later test builds move down by one; the inventory keeps copies of what it is handed.
    Array<StackCfg*> kept;
    for (int i = 0; i < inventory.GetTestStackCount(); ++i)
        if (i != selectedIndex)
        {
            StackCfg* copy = new StackCfg();
            // The builds that stay are copied out, since DeleteTestStacks below clears the whole
            // list. Removing index 1 from A, B, C copies A and C, and after the refill C stands at
            // index 1.
            copy->Assign(inventory.GetTestStack(i));
            kept.Add(copy);
        }
    inventory.DeleteTestStacks();
    for (StackCfg* copy : kept)
    {
        inventory.AddTestStack(copy);
        // This copy belongs to this method alone and is freed once the inventory has its own.
        delete copy;
    }
    inventory.SaveToDisk();
    // The strip is rebuilt before a button is chosen, because the old buttons still refer to the
    // deleted builds. Since the selection was cleared, the rebuild also selects the first
    // remaining build.
    RefreshTankList();
    if (inventory.GetTestStackCount() > 0)
    {
        selectedIndex = 0;
        if (buttons.Length() > 0)
            OnTestTankButton(buttons[0]);
    }
    else
        MenuManager::GetInstance()->GoBack();
}

void TestGarageMenuFrame::OnDetails() { MenuManager::GetInstance()->ShowFrame(VehicleMenuFrame::GetInstance(), true); }

void TestGarageMenuFrame::OnTryCallback(void* frame) { static_cast<TestGarageMenuFrame*>(frame)->OnTry(); }
void TestGarageMenuFrame::OnCompareCallback(void* frame) { static_cast<TestGarageMenuFrame*>(frame)->OnCompare(); }
void TestGarageMenuFrame::OnRemoveCallback(void* frame) { static_cast<TestGarageMenuFrame*>(frame)->OnRemoveTank(); }
void TestGarageMenuFrame::OnRemoveConfirmedCallback(void* frame)
{
    static_cast<TestGarageMenuFrame*>(frame)->OnRemoveConfirmed();
}
void TestGarageMenuFrame::OnDetailsCallback(void* frame) { static_cast<TestGarageMenuFrame*>(frame)->OnDetails(); }

// --- the vehicle page -------------------------------------------------------------------------------------------

VehicleMenuFrame* VehicleMenuFrame::GetInstance() { return MenuFrameSingleton<VehicleMenuFrame>::Get(); }
VehicleMenuFrame* VehicleMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<VehicleMenuFrame>::GetIfAny(); }
void VehicleMenuFrame::ReleaseInstance() { MenuFrameSingleton<VehicleMenuFrame>::Release(this); }

VehicleMenuFrame::VehicleMenuFrame() : BaseMenuFrame("VehicleMenuFrame", FRAME_TYPE_NONE, true)
{
    // The frame registers itself for inventory events, and the destructor takes it out again; the
    // two must stay paired or the profile would call a deleted frame.
    GetProfile()->AddInvListener(this);
    const int W = width, H = height;
    ShowBackButton();

    titleLabel = new SpriteLabel(0, kTextTitle, nullptr, 0);
    titleLabel->anchorMode = MENU_ANCHOR_OFFSET;
    titleLabel->baseX = TgU(20);
    titleLabel->baseY = topBar->height + TgUY(40);
    AddItem(titleLabel);

    buttonRow = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    std::snprintf(buttonRow->name, sizeof(buttonRow->name), "%s", "vehicleActions");
    buttonRow->sizeMode = MENU_SIZE_GROW;
    buttonRow->marginX = buttonRow->marginY = TgU(40);
    buttonRow->anchorMode = MENU_ANCHOR_OFFSET;
    buttonRow->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    buttonRow->baseX = W / 2;
    buttonRow->baseY = TgU(10);
    tryButton = TgActionButton(kTryFrame, "Try", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnTry(); });
    modifyButton =
        TgActionButton(kModifyFrame, "Modify", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnModify(); });
    accessoriesButton = TgActionButton(kAccessoriesFrame, "SelectionOkButton", this,
                                       [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnAccessories(); });
    compareButton =
        TgActionButton(kCompareFrame, "Compare", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnCompare(); });
    sellButton =
        TgActionButton(kSellFrame, "Accesories", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnSellTank(); });
    paintButton =
        TgActionButton(kPaintFrame, "Accesories", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnPaint(); });
    SpriteButton* row[6] = {tryButton, modifyButton, accessoriesButton, compareButton, sellButton, paintButton};
    for (int i = 0; i < 6; ++i)
    {
        // Each action button is held twice, in its named field and in this array. ForgetItem
        // therefore has to clear both.
        actions[i] = row[i];
        buttonRow->AddItem(row[i]);
    }
    bottomBar->AddItem(buttonRow);

    previousButton = TgActionButton(kPreviousFrame, "previous", this,
                                    [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnPreviousTank(); });
    previousButton->pressedFrameOffset = 1;
    previousButton->anchorMode = MENU_ANCHOR_OFFSET;
    previousButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    previousButton->baseX = TgU(200);
    previousButton->baseY = ScreenHeight / 2;
    previousButton->SetSlideTargetsEx(float(previousButton->baseX), float(previousButton->baseY),
                                      float(-previousButton->width), float(previousButton->baseY));
    AddItem(previousButton);
    nextButton =
        TgActionButton(kNextFrame, "next", this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnNextTank(); });
    nextButton->pressedFrameOffset = 1;
    nextButton->anchorMode = MENU_ANCHOR_OFFSET;
    nextButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    nextButton->baseX = W - TgU(30);
    nextButton->baseY = ScreenHeight / 2;
    nextButton->SetSlideTargetsEx(float(nextButton->baseX), float(nextButton->baseY), float(W + nextButton->width),
                                  float(nextButton->baseY));
    AddItem(nextButton);
    // Both arrows start hidden; ShowArrows brings them up on entry when there are at least two
    // vehicles to step through.
    previousButton->Hide();
    nextButton->Hide();

    playOnlineButton = new ResizableButton(kTextOnlinePlay);
    std::snprintf(playOnlineButton->name, sizeof(playOnlineButton->name), "%s", "playOnline");
    playOnlineButton->anchorMode = MENU_ANCHOR_OFFSET;
    playOnlineButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    playOnlineButton->baseX = topBar->width - TgU(5);
    playOnlineButton->baseY = quickOnlinePlayButton ? quickOnlinePlayButton->height : 0;
    playOnlineButton->userData = this;
    // The click goes to the garage frame, which asks for the server's status, and ignores the user
    // data. OnGetStatus below opens online play when the status allows it.
    playOnlineButton->onClick = [](void*) { GarageMenuFrame::GetInstance()->RequestStatus(); };
    topBar->AddItem(playOnlineButton);

    description = new TankDescriptionPanel(H - bottomBar->height - topBar->height - TgU(12), TgU(200), 1);
    description->anchorMode = MENU_ANCHOR_OFFSET;
    description->baseX = 0;
    description->baseY = topBar->height + TgU(6);
    description->SetSlideTargetsEx(0.0f, float(description->baseY), float(-TgU(300)), float(description->baseY));
    AddItem(description);

    classIcon = new SpriteButton(14, kClassIconBase + 1, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    classIcon->anchorMode = MENU_ANCHOR_OFFSET;
    classIcon->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    classIcon->baseX = TgU(20);
    classIcon->baseY = bottomBar->height / 2;
    bottomBar->AddItem(classIcon);
    if (quickOnlinePlayButton && quickOnlinePlayButton->parent)
    {
        quickOnlinePlayButton->parent->BringChildToFront(quickOnlinePlayButton);
        // The button is raised both in drawing order and in input order. Raising it in drawing
        // alone could leave another control of the bar taking the clicks on it.
        quickOnlinePlayButton->parent->PrioritizeChildInput(quickOnlinePlayButton);
        quickOnlinePlayButton->Show();
    }
    topBar->BringChildToFront(playOnlineButton);
    // A value of -1 means that no sale is running; OnSellReply tests for it before removing
    // anything.
    stackBeingSold = -1;
    SetPosition(0, 0);
}

VehicleMenuFrame::~VehicleMenuFrame() { GetProfile()->RemoveInvListener(this); }

void VehicleMenuFrame::ForgetItem(MenuItem* item)
{
    // The table lets one loop clear all of these fields. It reads each as a plain MenuItem
    // pointer, which holds as long as MenuItem is the first base of these control classes. A new
    // control field needs an entry here.
    MenuItem** fields[] = {reinterpret_cast<MenuItem**>(&accessoriesButton), reinterpret_cast<MenuItem**>(&sellButton),
                           reinterpret_cast<MenuItem**>(&paintButton),       reinterpret_cast<MenuItem**>(&modifyButton),
                           reinterpret_cast<MenuItem**>(&tryButton),         reinterpret_cast<MenuItem**>(&compareButton),
                           reinterpret_cast<MenuItem**>(&classIcon),         reinterpret_cast<MenuItem**>(&buttonRow),
                           reinterpret_cast<MenuItem**>(&titleLabel),        reinterpret_cast<MenuItem**>(&previousButton),
                           reinterpret_cast<MenuItem**>(&nextButton),        reinterpret_cast<MenuItem**>(&playOnlineButton),
                           reinterpret_cast<MenuItem**>(&description)};
    for (MenuItem** field : fields)
        if (*field == item)
            *field = nullptr;
    for (SpriteButton*& a : actions)
        if (a == item)
            a = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

void VehicleMenuFrame::ShowSelectedTank()
{
    StackCfg* selected = GetSettings().GetSelectedStack();
    if (description)
    {
        description->ShowStack(selected);
        description->HideComparison(true);
        description->CommitValues();
    }
    if (!classIcon || !selected)
        return;
    Array<CardCfg*> classes;
    selected->GetCardsOfType(classes, CARD_CLASS, -1, 0, 1);
    // The icon follows the subtype of the first class card: a subtype of 2 picks the frame two
    // after the base. A build without a class card leaves the icon as it was. The size is
    // refreshed because frames can differ in size.
    if (classes.Length() > 0 && classes[0]->cardData)
    {
        classIcon->frame = kClassIconBase + classes[0]->cardData->subtype;
        classIcon->UpdateSize();
    }
}

void VehicleMenuFrame::DimServerActions()
{
    // Dimming is a visual hint only: the buttons still take clicks, and their handlers call
    // CheckOnline before doing anything. Trying, comparing and painting are left at full strength
    // because they also work offline.
    const float alpha = GetServerCommand()->IsOffline() ? kDimmedAlpha : 1.0f;
    for (SpriteButton* b : {modifyButton, accessoriesButton, sellButton})
        if (b)
            b->alpha = alpha;
}

void VehicleMenuFrame::ShowArrows()
{
    const bool several = KelvoInventory::Get().GetStackCount() >= 2;
    for (SpriteButton* b : {previousButton, nextButton})
        if (b)
            several ? b->Show() : b->Hide();
}

void VehicleMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetPosition(0, 0);
    ShowSelectedTank();
    DimServerActions();
    // The index is found again on every entry, since another page may have changed the selection
    // or the inventory. The first build that equals the selected one wins, and if none does the
    // page starts at 0.
    currentIndex = 0;
    KelvoInventory& inventory = KelvoInventory::Get();
    if (StackCfg* selected = GetSettings().GetSelectedStack())
        for (int i = 0; i < inventory.GetStackCount(); ++i)
            if (inventory.GetStack(i)->Equals(selected))
            {
                currentIndex = i;
                break;
            }
    if (GameModeMenu* hangar = TgHangar())
        hangar->SetGarageCamera();
    ShowSelectedTank();
    ShowArrows();
    SetFocus(quickOnlinePlayButton ? static_cast<MenuItem*>(quickOnlinePlayButton) : backButton, nullptr);
}

void VehicleMenuFrame::OnLeave() {}

void VehicleMenuFrame::Update()
{
    BaseMenuFrame::Update();
    // The arrow is kept 50 units to the right of the description, whose width can change with its
    // contents. During a transition the positions belong to the slide, so the arrow is left alone
    // until that has ended.
    if (!MenuManager::GetInstance()->IsTransitionRunning() && previousButton && description)
        previousButton->baseX = description->baseX + description->width + TgU(50);
}

void VehicleMenuFrame::SelectIndex(int index)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    StackCfg* stack = inventory.GetStack(index);
    // An index outside the list yields no build, and the present selection then stays untouched.
    if (!stack)
        return;
    currentIndex = index;
    if (GameModeMenu* hangar = TgHangar())
    {
        hangar->RemoveShownTank();
        hangar->SelectStack(stack->GetUniqueID());
        // With a hangar its own answer is stored, so settings and shown tank can't differ. Without
        // one the build's id is used directly.
        GetSettings().options.selectedTankUniqueID = hangar->GetSelectedStackId();
    }
    else
        GetSettings().options.selectedTankUniqueID = stack->GetUniqueID();
    GetSettings().Save();
    ShowSelectedTank();
}

void VehicleMenuFrame::OnNextTank()
{
    const int n = KelvoInventory::Get().GetStackCount();
    // Stepping past the end wraps to the start: with three vehicles, index 2 goes to (2 + 1) % 3 =
    // 0. The test for n keeps the modulo from dividing by zero.
    if (n > 0)
        SelectIndex((currentIndex + 1) % n);
}

void VehicleMenuFrame::OnPreviousTank()
{
    const int n = KelvoInventory::Get().GetStackCount();
    // Index 0 wraps to the last vehicle, so with three of them it gives 2. The double modulo keeps
    // any other value within 0 to n - 1, even if the list has shrunk since the index was set.
    if (n > 0)
        SelectIndex(currentIndex == 0 ? n - 1 : ((currentIndex - 1) % n + n) % n);
}

void VehicleMenuFrame::OnTry() { TgShowTankInHangar(); }

void VehicleMenuFrame::OnModify()
{
    // An open overlay such as an alert also stops the action, so a click can't open a second
    // screen beneath it.
    if (!GarageMenuFrame::CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    if (!TgInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNotReady);
        return;
    }
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(true);
    MenuManager::GetInstance()->ShowFrame(assembly, true);
    assembly->LoadStack(GetSettings().GetSelectedStack());
}

void VehicleMenuFrame::OnAccessories()
{
    if (!GarageMenuFrame::CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    if (!TgInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNotReady);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(GetAccessoriesMenuFrame(), true);
}

void VehicleMenuFrame::OnCompare() { MenuManager::GetInstance()->ShowFrame(TanksComparisonMenuFrame::GetInstance(), true); }

void VehicleMenuFrame::OnPaint()
{
    TankPaintingMenuFrame* painting = TankPaintingMenuFrame::GetInstance();
    // The painting frame is a single instance that keeps its fields between visits. The flag is
    // reset here because a value left over from the assembly page would make its Back load a build
    // there.
    painting->openedFromAssembly = false;
    MenuManager::GetInstance()->ShowFrame(painting, true);
}

void VehicleMenuFrame::OnSellTank()
{
    if (!GarageMenuFrame::CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    StackCfg* selected = GetSettings().GetSelectedStack();
    // The last remaining vehicle can't be sold; this is checked here and again in OnSellConfirmed,
    // because the inventory may change while the question is open.
    if (KelvoInventory::Get().GetStackCount() <= 1 || !selected)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextLastTank);
        return;
    }
    char price[32];
    std::snprintf(price, sizeof(price), " %i$ ?", int(selected->GetTotalCardPrice()));
    std::u16string question = MenuManager::TextOfId(kTextSellQuestion);
    // The price text is plain ASCII, so each character can be widened to a 16-bit one as it
    // stands. A price of 250 adds " 250$ ?" to the question.
    for (const char* p = price; *p; ++p)
        question.push_back(char16_t(*p));
    MenuManager::GetInstance()->ShowAlertTextWithCallbacks(
        question.c_str(), this, [](void* f) { static_cast<VehicleMenuFrame*>(f)->OnSellConfirmed(); },
        [](void*) {});
}

void VehicleMenuFrame::OnSellConfirmed()
{
    StackCfg* selected = GetSettings().GetSelectedStack();
    if (KelvoInventory::Get().GetStackCount() <= 1 || !selected)
        return;
    // The database id is remembered until the server answers. OnSellReply then removes exactly
    // this vehicle, whatever is selected by that time.
    stackBeingSold = int32_t(selected->m_dbId);
    InventoryRequests::RequestSellObject(stackBeingSold, selected->GetTotalCardPrice());
}

void VehicleMenuFrame::OnSellReply()
{
    if (MenuManager::GetInstance()->GetCurrentFrame() != this)
        return;
    if (!GarageMenuFrame::CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    InventoryRequests::ClearCachedObjects();
    GetProfile()->RequestOwnPlayerProfile();
    // The index moves to the vehicle before the sold one. Selling index 3 of five leaves index 2
    // of four; selling index 0 stays at 0. The clamp below keeps it in range of the shortened
    // list.
    if (currentIndex > 0)
        --currentIndex;
    KelvoInventory& inventory = KelvoInventory::Get();
    if (stackBeingSold >= 0)
    {
        if (GameModeMenu* hangar = TgHangar())
            hangar->RemoveShownTank();
        // The shown tank and the selection are released before the build is removed from the
        // inventory, so nothing is left referring to it.
        GetSettings().SelectStack(nullptr);
        inventory.RemoveStacksByDbId(uint32_t(stackBeingSold));
    }
    stackBeingSold = -1;
    if (inventory.GetStackCount() > 0)
        SelectIndex(std::clamp(currentIndex, 0, inventory.GetStackCount() - 1));
    // Running the entry again refreshes description, arrows, focus and index for the shortened
    // list.
    OnEnter();
}

void VehicleMenuFrame::OnObjects()
{
    // Fresh inventory data matters here only while this page is on top; otherwise OnEnter reads
    // the new state on the next visit. An empty inventory leaves the display as it is.
    if (MenuManager::GetInstance()->GetCurrentFrame() != this || KelvoInventory::Get().GetStackCount() == 0)
        return;
    if (GameModeMenu* hangar = TgHangar())
        GetSettings().options.selectedTankUniqueID = hangar->GetSelectedStackId();
    GetSettings().Save();
    ShowSelectedTank();
    ShowArrows();
    RestoreFocus();
}

void VehicleMenuFrame::OnOfflineModeChanged() { DimServerActions(); }

void VehicleMenuFrame::OnGetStatus(int32_t)
{
    const char* status = GetLastStatusReply();
    // Any status other than this exact text is ignored, and so is a null reply, which is tested
    // first because strcmp can't take one.
    if (!status || std::strcmp(status, "ingameOnline") != 0)
        return;
    if (MultiPlayerMenuFrameOnline* online = GetMultiPlayerMenuFrameOnline())
        online->pending = 0;
    ShowOnlinePlay(this);
}


// --- the colour slots and the paint colour model -------------------------------------------------------------



namespace colour_slot_detail
{
// Returns a reference to the pointer itself, so the constructor and destructor of ColorSlot can
// create the list and set it back to null. Keeping it inside a function means it exists before the
// first slot uses it.
Array<ColorSlot*>*& SlotRegistry()
{
    static Array<ColorSlot*>* registry = nullptr;
    return registry;
}

constexpr float kSlotPi = 3.14159265358979f;
constexpr float kSlotDraw23 = 1.0f / 8388607.0f;

// Zero counts as positive. The callers multiply the sign by a square or a root of the same number,
// so the result for zero is zero either way.
float SlotSignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

float SlotClampSigned(float v)
{
    // Written as a negated comparison so that a NaN, which fails every comparison, ends up at -1
    // and does not pass through.
    if (!(v >= -1.0f))
        return -1.0f;
    return v > 1.0f ? 1.0f : v;
}

void SlotRgba(const Color& c, uint8_t out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}
} // namespace colour_slot_detail

using namespace colour_slot_detail;

ColorSlot::ColorSlot(int w, int h, Color slotColour, int base, int colourFrameId)
    : MenuPanel(nullptr, MENU_LAYOUT_STACKED, w, h), colour(slotColour), baseFrame(base), colourFrame(colourFrameId)
{
    std::snprintf(name, sizeof(name), "%s", "ColorSlot");
    width = w;
    height = h;
    focusable = 1;
    interactive = 1;
    // The first slot to be built creates the shared list and the last one to be destroyed frees
    // it. The list holds plain pointers, so every slot must leave it in its destructor.
    Array<ColorSlot*>*& registry = SlotRegistry();
    if (!registry)
        registry = new Array<ColorSlot*>();
    registry->Add(this);
}

ColorSlot::~ColorSlot()
{
    Array<ColorSlot*>*& registry = SlotRegistry();
    if (!registry)
        return;
    for (int i = 0; i < registry->Length(); ++i)
        if ((*registry)[i] == this)
        {
            registry->RemoveAt(i);
            break;
        }
    if (registry->Length() == 0)
    {
        delete registry;
        registry = nullptr;
    }
}

const Array<ColorSlot*>& ColorSlot::Registry()
{
    // Callers can loop over the result without a null test: with no slots alive they get this
    // permanent empty list.
    static const Array<ColorSlot*> empty;
    return SlotRegistry() ? *SlotRegistry() : empty;
}

void ColorSlot::DeselectAllBut(const ColorSlot* keep)
{
    if (!SlotRegistry())
        return;
    // The list spans the slots of every frame, not of one row, so a selection made anywhere clears
    // all the others. Passing null clears every slot.
    for (ColorSlot* slot : *SlotRegistry())
        if (slot != keep)
            slot->selected = false;
}

bool ColorSlot::OnPointerDown(int, int)
{
    selected = true;
    // The address of the slot's own colour tells the receiver which slot was pressed, so it must
    // not be replaced by a copy. While the callback runs, the previously selected slot is still
    // marked too; the others are cleared right after it.
    if (onSelected && callbackOwner)
        onSelected(callbackOwner, &colour);
    DeselectAllBut(this);
    // Returning false leaves the press unclaimed although the slot has reacted to it.
    return false;
}

void ColorSlot::NotifyAndMark()
{
    // Unlike a press, this does not clear the other slots. Callers have to pair it with
    // DeselectAllBut, before or after, or two slots would count as selected.
    if (onSelected && callbackOwner)
        onSelected(callbackOwner, &colour);
    selected = true;
}

void ColorSlot::Draw()
{
    MenuPanel::Draw();
    CSprite* sprite = GetSprite(kSpriteId, false, false);
    if (!sprite)
        return;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const uint8_t kRed[4] = {255, 0, 0, 255};
    uint8_t tint[4] = {255, 255, 255, 255};
    const bool focused = FocusedMenuItem == this;
    if (focused)
    {
        // Red stays at 255 while green and blue follow the pulse, so a focused slot swings between
        // white and a redder tint.
        tint[1] = FocusPulse[0];
        tint[2] = FocusPulse[1];
    }
    uint8_t own[4];
    SlotRgba(colour, own);
    const float px = float(x) + scrollX, py = float(y) + scrollY;
    if (selected || focused)
    {
        if (baseFrame >= 0)
        {
            // A slot without a colour frame has nothing but its base to show, so its highlight is
            // plain red. A slot with one gets the tinted base as a border, with its colour drawn
            // over it.
            sprite->SetColor(colourFrame < 0 ? kRed : tint);
            sprite->DrawFrame(px, py, baseFrame, 0.0f, 0, true, true, true);
        }
        if (colourFrame >= 0)
        {
            sprite->SetColor(own);
            sprite->DrawFrame(px, py, colourFrame, 0.0f, 0, true, true, true);
        }
    }
    else if (colourFrame >= 0)
    {
        sprite->SetColor(own);
        sprite->DrawFrame(px, py, colourFrame, 0.0f, 0, true, true, true);
    }
    else if (baseFrame >= 0)
    {
        sprite->SetColor(kWhite);
        sprite->DrawFrame(px, py, baseFrame, 0.0f, 0, true, true, true);
    }
    // The sheet may be used by other controls, so its tint is put back to white; otherwise the
    // next user would draw in this slot's colour.
    sprite->SetColor(kWhite);
}

// --- the colour model ---------------------------------------------------------------------------------------

float ClampSliderValue(float value)
{
    // The negated test also catches a NaN and turns it into 0, so everything that passes through
    // here lies between 0 and 1.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

Vector3 PaintSlidersToHsv(float hueSlider, float saturationSlider, float lightSlider)
{
    float hue = ClampSliderValue(hueSlider) * 360.0f;
    if (hue > 360.0f)
        hue = 360.0f;
    // The saturation and light sliders run backwards: 0 means full strength. Sliders of 0.5, 0.25
    // and 0 give a hue of 180 degrees, a saturation of 0.75 and a value of 1.
    return Vector3{hue, 1.0f - ClampSliderValue(saturationSlider), 1.0f - ClampSliderValue(lightSlider)};
}

Color PaintHsvToColor(float hueDegrees, float saturation, float value)
{
    // HsvToColor already treats a saturation below 0.001 as grey and hue 360 as hue 0; the byte conversion
    // clamps each channel.
    return HsvToColor(Vector3{hueDegrees, saturation, value});
}

Color PaintSlidersToColor(float hueSlider, float saturationSlider, float lightSlider)
{
    const Vector3 hsv = PaintSlidersToHsv(hueSlider, saturationSlider, lightSlider);
    return PaintHsvToColor(hsv.x, hsv.y, hsv.z);
}

void PaintColorToSliders(const Color& colour, float& hueSlider, float& saturationSlider, float& lightSlider)
{
    const Vector3 hsv = RgbToHsv(colour);
    // The hue is used directly as the slider value, since RgbToHsv gives it in turns while
    // PaintSlidersToHsv works in degrees. A grey has no hue of its own and puts the slider at 0.
    // Pure cyan gives 0.5 for hue and 0 for the two inverted sliders.
    const float hue = hsv.y == 0.0f ? 0.0f : hsv.x;
    hueSlider = ClampSliderValue(hue);
    saturationSlider = ClampSliderValue(1.0f - hsv.y);
    lightSlider = ClampSliderValue(1.0f - hsv.z);
}

void PaintMaterialToScheme(float reflectionSlider, float metalnessSlider, float bumpSlider, PaintScheme& scheme)
{
    // Both sliders are stretched to -1 to 1, metalness in reverse, then squared with the sign
    // kept, which gives finer control near the middle. Reflection 0.75 gives r = 0.5 and stores
    // 0.125; metalness 0.25 gives m = 0.5 and stores 0.125 as well. The stored range is -0.5 to
    // 0.5.
    const float r = SlotClampSigned(2.0f * ClampSliderValue(reflectionSlider) - 1.0f);
    const float m = SlotClampSigned(1.0f - 2.0f * ClampSliderValue(metalnessSlider));
    // Bump never falls below 0.2: a slider at 0.5 gives b = 0.6, stored as 1.2 in the third entry
    // and 0.6 in the fourth.
    const float b = ClampSliderValue(bumpSlider) * 0.8f + 0.2f;
    scheme.m_metalness[0] = SlotSignOf(r) * r * r * 0.5f;
    scheme.m_metalness[1] = SlotSignOf(m) * m * m * 0.5f;
    scheme.m_metalness[2] = 2.0f * b;
    scheme.m_metalness[3] = b;
}

void PaintSchemeToMaterial(const PaintScheme& scheme, float& reflectionSlider, float& metalnessSlider,
                           float& bumpSlider)
{
    // Undoes PaintMaterialToScheme, so the two must be changed together. A stored reflection of
    // 0.125 gives a root of 0.5 and the slider 0.75 again; a bump of 0.6 gives 0.5. The third
    // entry is skipped because it is twice the fourth. Values that are not finite fall back to the
    // middle.
    const float reflection = scheme.m_metalness[0], metalness = scheme.m_metalness[1], bump = scheme.m_metalness[3];
    reflectionSlider = std::isfinite(reflection)
                           ? ClampSliderValue(0.5f + 0.5f * SlotSignOf(reflection) * std::sqrt(std::fabs(2.0f * reflection)))
                           : 0.5f;
    metalnessSlider = std::isfinite(metalness)
                          ? ClampSliderValue(0.5f - 0.5f * SlotSignOf(metalness) * std::sqrt(std::fabs(2.0f * metalness)))
                          : 0.5f;
    bumpSlider = std::isfinite(bump) ? ClampSliderValue(1.25f * bump - 0.25f) : 0.5f;
}

// The light slider's track shows the present hue and saturation at full brightness, so the track
// does not darken as the slider itself moves.
Color PaintLightTrackColor(const Vector3& hsv) { return PaintHsvToColor(hsv.x, hsv.y, 1.0f); }

void PaintSaturationTrackColors(const Vector3& hsv, Color& top, Color& bottom)
{
    top = PaintHsvToColor(hsv.x, 1.0f, hsv.z);
    bottom = PaintHsvToColor(hsv.x, 0.0f, hsv.z);
}

Color RandomPaintSlotColor(Random& generator)
{
    // The top 24 bits are kept, which a float holds exactly. Multiplied by the 23-bit factor they
    // span 0 to 2, and less 1 and times pi that covers a full circle from -pi to pi.
    const uint32_t draw24 = uint32_t(generator.NextU64() >> 32) >> 8;
    const float angle = (float(draw24) * kSlotDraw23 - 1.0f) * kSlotPi;
    Color hueColour;
    HueToColor(angle, hueColour);
    const float hue = RgbToHsv(hueColour).x;
    // Here 23 bits are kept, so the largest draw, 8388607, gives 1 and the result covers 0 to 1
    // with both ends. Hue, saturation and value take three separate draws, in this order.
    const float saturation = float(uint32_t(generator.NextU64() >> 32) >> 9) * kSlotDraw23;
    const float value = float(uint32_t(generator.NextU64() >> 32) >> 9) * kSlotDraw23;
    Color out;
    HsvTurnsToColor(hue, saturation, value, out);
    return out;
}

// --- the painting frame ---------------------------------------------------------------------------------------



namespace paint_frame_detail
{
int PaintUx(float n) { return int(n * UIScaleX); }
int PaintUy(float n) { return int(n * UIScaleY); }

GameModeMenu* PaintHangar() { return dynamic_cast<GameModeMenu*>(GetCurrentGameMode()); }

void PaintName(MenuItem* item, const char* text) { std::snprintf(item->name, sizeof(item->name), "%s", text); }

void PaintRgba(const Color& c, uint8_t out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    // The alpha is forced to full, so slider tracks stay opaque whatever the colour carries.
    out[3] = 255;
}

void PaintPlaceCentred(MenuItem* item, int cx, int cy)
{
    item->anchorMode = MENU_ANCHOR_OFFSET;
    item->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    item->baseX = cx;
    item->baseY = cy;
}

// The knob is placed in whole pixels: the value is read back at once, so the next update sees no change that
// the player did not make.
void SetVerticalValue(VerticalSlider* slider, float value)
{
    if (!slider)
        return;
    // Setting and reading back belong together, so the vertical sliders should be set through this
    // helper and not directly.
    slider->SetValue(value);
    slider->GetValue();
}

bool OfflineClient()
{
    ServerCommand* server = GetServerCommand();
    return server && server->IsOffline();
}
} // namespace paint_frame_detail

using namespace paint_frame_detail;

TankPaintingMenuFrame* TankPaintingMenuFrame::GetInstance() { return MenuFrameSingleton<TankPaintingMenuFrame>::Get(); }

TankPaintingMenuFrame* TankPaintingMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<TankPaintingMenuFrame>::GetIfAny();
}

void TankPaintingMenuFrame::ReleaseInstance() { MenuFrameSingleton<TankPaintingMenuFrame>::Release(this); }

TankPaintingMenuFrame::TankPaintingMenuFrame() : BaseMenuFrame("TankPaintingMenuFrame", kType, true)
{
    GetProfile()->AddInvListener(this);
    BuildColorSlots();
    ShowBackButton();
    title->SetTextId(kTextTitle);

    // Slots, arrows, label and apply button belong to the frame and not to the bar, so they need
    // the bar's middle expressed in the frame's own coordinates.
    const int bottomBarY = height - bottomBar->height / 2; // the bottom bar's middle, in frame coordinates

    hueSlider = new SpriteSlider(nullptr, false, 292, 305);
    hueSlider->fillFrame = 293;
    hueSlider->disabledFrame = 292;
    hueSlider->UpdateSize();
    PaintName(hueSlider, "hue slider");
    PaintPlaceCentred(hueSlider, ScreenCenterX, ScreenHeight - bottomBar->height - PaintUy(60));
    hueSlider->SetSlideTargets(float(hueSlider->baseX), float(hueSlider->baseY + PaintUy(200)));
    AddItem(hueSlider);
    hueSlider->SetValue(0.5f);

    lightSlider = new VerticalSlider(0, 301, 303);
    lightSlider->fillFrame = 302;
    PaintName(lightSlider, "light slider");
    PaintPlaceCentred(lightSlider, PaintUx(50), ScreenCenterY);
    lightSlider->SetSlideTargets(float(lightSlider->baseX - PaintUx(200)), float(lightSlider->baseY));
    AddItem(lightSlider);

    saturationSlider = new VerticalSlider(0, 296, 304);
    saturationSlider->fillFrame = 297;
    saturationSlider->markerFrame = 299;
    PaintName(saturationSlider, "satur slider");
    PaintPlaceCentred(saturationSlider, ScreenWidth - PaintUx(50), ScreenCenterY);
    saturationSlider->SetSlideTargets(float(saturationSlider->baseX + PaintUx(200)), float(saturationSlider->baseY));
    AddItem(saturationSlider);

    previousPatternButton = new SpriteButton(14, 313, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
    previousPatternButton->anchorMode = MENU_ANCHOR_OFFSET;
    previousPatternButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    previousPatternButton->baseX = PaintUx(20);
    previousPatternButton->baseY = bottomBarY;
    previousPatternButton->userData = this;
    previousPatternButton->onClick = &OnPreviousClicked;
    previousPatternButton->SetSlideTargets(float(previousPatternButton->baseX),
                                           float(previousPatternButton->baseY + PaintUy(300)));
    AddItem(previousPatternButton);

    patternLabel = new SpriteLabel(1, kTextPattern, nullptr, 0);
    patternLabel->anchorMode = MENU_ANCHOR_OFFSET;
    patternLabel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    // The position builds on the width of the arrow before it, and the next arrow builds on this
    // label in turn, so the three must be created from left to right.
    patternLabel->baseX = previousPatternButton->baseX + previousPatternButton->width + PaintUx(20);
    patternLabel->baseY = bottomBarY;
    patternLabel->SetSlideTargets(float(patternLabel->baseX), float(patternLabel->baseY + PaintUy(300)));
    AddItem(patternLabel);

    nextPatternButton = new SpriteButton(14, 314, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
    nextPatternButton->anchorMode = MENU_ANCHOR_OFFSET;
    nextPatternButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    nextPatternButton->baseX = patternLabel->baseX + patternLabel->width + PaintUx(20);
    nextPatternButton->baseY = bottomBarY;
    nextPatternButton->userData = this;
    nextPatternButton->onClick = &OnNextClicked;
    nextPatternButton->SetSlideTargets(float(nextPatternButton->baseX), float(nextPatternButton->baseY + PaintUy(300)));
    AddItem(nextPatternButton);

    captionLabel = new SpriteLabel(2, static_cast<const char16_t*>(u""), nullptr, 0);
    PaintPlaceCentred(captionLabel, ScreenCenterX, topBar->height / 2);
    captionLabel->SetSlideTargets(float(captionLabel->baseX), float(captionLabel->baseY - PaintUy(300)));
    AddItem(captionLabel);
    captionLabel->Hide();

    applyButton = new ResizableButton(kTextApply);
    PaintName(applyButton, "apply");
    applyButton->anchorMode = MENU_ANCHOR_OFFSET;
    applyButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    applyButton->baseX = width;
    applyButton->baseY = bottomBarY;
    applyButton->userData = this;
    applyButton->onClick = &OnApplyClicked;
    AddItem(applyButton);
    applyButton->Hide();

    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    reflectionSlider = new VerticalSlider(0, 294, 303);
    reflectionSlider->fillFrame = 295;
    reflectionSlider->SetFillColor(kWhite);
    PaintName(reflectionSlider, "reflection slider");
    // Each material slider takes the place of a colour slider: reflection that of light, metalness
    // that of saturation and bump that of hue. SelectColourSlot and SelectMaterialSlot show one
    // set and hide the other, so the two never appear together.
    PaintPlaceCentred(reflectionSlider, lightSlider->baseX, lightSlider->baseY);
    reflectionSlider->SetSlideTargets(float(reflectionSlider->baseX - PaintUx(200)), float(reflectionSlider->baseY));
    AddItem(reflectionSlider);

    metalnessSlider = new VerticalSlider(0, 296, 304);
    metalnessSlider->fillFrame = 308;
    metalnessSlider->SetFillColor(kWhite);
    PaintName(metalnessSlider, "metalness slider");
    PaintPlaceCentred(metalnessSlider, saturationSlider->baseX, saturationSlider->baseY);
    metalnessSlider->SetSlideTargets(float(metalnessSlider->baseX + PaintUx(200)), float(metalnessSlider->baseY));
    AddItem(metalnessSlider);

    bumpSlider = new SpriteSlider(nullptr, false, 318, 305);
    bumpSlider->fillFrame = 319;
    bumpSlider->disabledFrame = 318;
    bumpSlider->UpdateSize();
    PaintName(bumpSlider, "bump slider");
    PaintPlaceCentred(bumpSlider, hueSlider->baseX, hueSlider->baseY);
    bumpSlider->SetSlideTargets(float(bumpSlider->baseX), float(bumpSlider->baseY + PaintUy(200)));
    AddItem(bumpSlider);

    randomizeButton = new TopBarButton(kTextRandomize, PaintUx(100), kRandomizeIcon);
    PaintName(randomizeButton, "randomize");
    randomizeButton->anchorMode = MENU_ANCHOR_OFFSET;
    randomizeButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    // Left of the menu button, which holds the bar's right end.
    randomizeButton->baseX = topBar->width - (menuButton ? menuButton->width : 0);
    randomizeButton->baseY = 0;
    randomizeButton->userData = this;
    randomizeButton->onClick = &OnRandomizeClicked;
    topBar->AddItem(randomizeButton);

    for (SpriteSlider* s : {hueSlider, bumpSlider})
    {
        s->userData = this;
        s->callback = &OnSliderCallback;
    }
    // The callbacks are attached after the sliders are complete. All of them lead to
    // OnSliderChanged, which doesn't need to know which slider moved.
    for (VerticalSlider* s : {lightSlider, saturationSlider, reflectionSlider, metalnessSlider})
    {
        s->userData = this;
        s->callback = &OnSliderCallback;
    }
    SetPosition(0, 0);
    SetVerticalValue(reflectionSlider, 0.5f);
    SetVerticalValue(metalnessSlider, 0.5f);
    bumpSlider->SetValue(1.0f);
    if (ColorSlot* first = GetSlot(0))
        first->NotifyAndMark();
    ColorSlot::DeselectAllBut(GetSlot(0));
    SetFocus(backButton, nullptr);
}

TankPaintingMenuFrame::~TankPaintingMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    RemovePreview();
    // A frame deleted while shown (the menus torn down at exit) still holds its working copy; the preview that
    // drew it went first.
    delete workingStack;
    workingStack = nullptr;
    // The items in both lists belong to this frame; OnApply frees them in the same way before it
    // starts a new request.
    for (DbItem* item : addedItems)
        delete item;
    for (DbItem* item : removedItems)
        delete item;
}

void TankPaintingMenuFrame::ForgetItem(MenuItem* item)
{
    MenuItem** fields[] = {reinterpret_cast<MenuItem**>(&hueSlider),
                           reinterpret_cast<MenuItem**>(&bumpSlider),
                           reinterpret_cast<MenuItem**>(&lightSlider),
                           reinterpret_cast<MenuItem**>(&saturationSlider),
                           reinterpret_cast<MenuItem**>(&metalnessSlider),
                           reinterpret_cast<MenuItem**>(&reflectionSlider),
                           reinterpret_cast<MenuItem**>(&nextPatternButton),
                           reinterpret_cast<MenuItem**>(&previousPatternButton),
                           reinterpret_cast<MenuItem**>(&applyButton),
                           reinterpret_cast<MenuItem**>(&patternLabel),
                           reinterpret_cast<MenuItem**>(&captionLabel),
                           reinterpret_cast<MenuItem**>(&randomizeButton)};
    for (MenuItem** field : fields)
        if (*field == item)
            *field = nullptr;
    for (int i = 0; i < colourSlots.Length(); ++i)
        if (colourSlots[i] == item)
            colourSlots[i] = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

void TankPaintingMenuFrame::BuildColorSlots()
{
    const int w = PaintUx(64), h = PaintUy(64);
    const int gap = ScreenWidth > 960 ? PaintUx(24) : PaintUx(10);
    // The offset is half the width of six slots of 64 units and five gaps of 24: 192 + 60 = 252
    // units. At a scale of 1 on a screen 1280 wide the first slot starts at 640 - 252 = 388.
    int px = ScreenCenterX - int(UIScaleX * (64.0f * 3.0f + 24.0f * 2.5f));
    const int cy = height - bottomBar->height / 2;
    static const Color kWhite(255, 255, 255, 255);
    for (int i = 0; i < kSlotCount; ++i)
    {
        // The last slot stands for the material and has no colour frame; a negative frame number
        // marks it.
        const bool material = i == kSlotCount - 1;
        ColorSlot* slot = material ? new ColorSlot(w, h, kWhite, ColorSlot::kMaterialBaseFrame, -1)
                                   : new ColorSlot(w, h, kWhite, ColorSlot::kColourBaseFrame, ColorSlot::kColourFrame);
        slot->SetCallback(this, &OnSlotSelected);
        slot->anchorMode = MENU_ANCHOR_OFFSET;
        slot->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
        slot->baseX = px;
        slot->baseY = cy;
        slot->SetSlideTargets(float(px), float(cy + PaintUy(300)));
        AddItem(slot);
        colourSlots.Add(slot);
        // A scheme can hold fewer colours than there are slots, so a slot beyond its count exists
        // on screen without writing into the scheme.
        if (!material && i < scheme.m_colorCount)
            scheme.SetColor(i, 255, 255, 255);
        px += w + gap;
    }
}

// --- slots and sliders ----------------------------------------------------------------------------------------

ColorSlot* TankPaintingMenuFrame::SelectedSlot() const
{
    for (ColorSlot* slot : colourSlots)
        if (slot && slot->IsSelected())
            return slot;
    return nullptr;
}

int TankPaintingMenuFrame::SelectedSlotIndex() const
{
    for (int i = 0; i < colourSlots.Length(); ++i)
        if (colourSlots[i] && colourSlots[i]->IsSelected())
            return i;
    return -1;
}

bool TankPaintingMenuFrame::AnySliderDragged() const
{
    return (hueSlider && hueSlider->dragging) || (bumpSlider && bumpSlider->dragging) ||
           (lightSlider && lightSlider->dragging) || (saturationSlider && saturationSlider->dragging) ||
           (metalnessSlider && metalnessSlider->dragging) || (reflectionSlider && reflectionSlider->dragging);
}

void TankPaintingMenuFrame::ArmBackConfirmation(bool armed)
{
    // The armed state is stored nowhere else: it is the confirmation text on the back button.
    // IsBackConfirmationArmed reads it from there, and the back key obeys the same setting.
    if (backButton)
        backButton->confirmTextId = armed ? kTextConfirmBack : -1;
}

bool TankPaintingMenuFrame::IsBackConfirmationArmed() const
{
    return backButton && backButton->confirmTextId == kTextConfirmBack;
}

void TankPaintingMenuFrame::OnSlotSelected(void* frame, Color* colour)
{
    TankPaintingMenuFrame* self = static_cast<TankPaintingMenuFrame*>(frame);
    // The material slot hands its own colour too: which kind of slot called is told by the pointer.
    for (int i = 0; i < self->colourSlots.Length(); ++i)
    {
        ColorSlot* slot = self->colourSlots[i];
        if (slot && &slot->colour == colour)
        {
            if (slot->IsMaterialSlot())
                self->SelectMaterialSlot();
            else
                self->SelectColourSlot(colour);
            return;
        }
    }
    self->SelectColourSlot(colour);
}

void TankPaintingMenuFrame::SelectColourSlot(Color* colour)
{
    for (MenuItem* s : {static_cast<MenuItem*>(hueSlider), static_cast<MenuItem*>(lightSlider),
                        static_cast<MenuItem*>(saturationSlider)})
        if (s)
            s->Show();
    for (MenuItem* s : {static_cast<MenuItem*>(reflectionSlider), static_cast<MenuItem*>(metalnessSlider),
                        static_cast<MenuItem*>(bumpSlider)})
        if (s)
            s->Hide();
    if (captionLabel)
    {
        captionLabel->SetTextId(kTextColourCaption);
        captionLabel->Show();
    }
    if (!colour)
        return;
    // The sliders must be moved to the slot's colour at once, because Update copies them back into
    // the selected slot every frame. Left where they were, they would overwrite the new slot with
    // the colour of the previous one.
    float hue = 0.0f, saturation = 0.0f, light = 0.0f;
    PaintColorToSliders(*colour, hue, saturation, light);
    if (hueSlider)
        hueSlider->SetValue(hue);
    SetVerticalValue(saturationSlider, saturation);
    SetVerticalValue(lightSlider, light);
}

void TankPaintingMenuFrame::SelectMaterialSlot()
{
    for (MenuItem* s : {static_cast<MenuItem*>(hueSlider), static_cast<MenuItem*>(lightSlider),
                        static_cast<MenuItem*>(saturationSlider)})
        if (s)
            s->Hide();
    for (MenuItem* s : {static_cast<MenuItem*>(reflectionSlider), static_cast<MenuItem*>(metalnessSlider),
                        static_cast<MenuItem*>(bumpSlider)})
        if (s)
            s->Show();
    if (captionLabel)
    {
        captionLabel->SetTextId(kTextMaterialCaption);
        captionLabel->Show();
    }
    float reflection = 0.5f, metalness = 0.5f, bump = 0.5f;
    // The material lives in the scheme and not in the slot, so it is read from there. As with
    // colours, Update writes these sliders back each frame, which is why they are set as soon as
    // the slot is chosen.
    PaintSchemeToMaterial(scheme, reflection, metalness, bump);
    SetVerticalValue(reflectionSlider, reflection);
    SetVerticalValue(metalnessSlider, metalness);
    if (bumpSlider)
        bumpSlider->SetValue(bump);
}

void TankPaintingMenuFrame::OnSliderCallback(void* frame, float) { static_cast<TankPaintingMenuFrame*>(frame)->OnSliderChanged(); }

void TankPaintingMenuFrame::OnSliderChanged()
{
    changePending = true;
    ArmBackConfirmation(true);
    // The working build follows too without a preview tank: it is what an apply stores.
    if (!AnySliderDragged() && workingStack)
        PushSchemeToPreview(true);
}

void TankPaintingMenuFrame::PushSchemeToPreview(bool rebuildTexture)
{
    if (workingStack)
        workingStack->ApplyPaint(scheme);
    if (!previewTank)
        return;
    if (TankAsmConfig* record = previewTank->GetAssembly())
    {
        // The preview tank has its own assembly record, so painting the working build alone would
        // not show on it. The record is updated first, then the tank redoes its texture from it.
        record->ApplyPaint(scheme);
        if (rebuildTexture)
            previewTank->ApplyPaint();
    }
}

bool TankPaintingMenuFrame::OnPointerDown(int px, int py)
{
    const bool handled = BaseMenuFrame::OnPointerDown(px, py);
    pointerHeld = true;
    return handled;
}

bool TankPaintingMenuFrame::OnPointerMove(int px, int py)
{
    const bool handled = BaseMenuFrame::OnPointerMove(px, py);
    const bool materialDrag = (metalnessSlider && metalnessSlider->dragging) ||
                              (reflectionSlider && reflectionSlider->dragging) ||
                              (bumpSlider && bumpSlider->dragging);
    if (pointerHeld && materialDrag && reflectionSlider && metalnessSlider && bumpSlider)
    {
        // The material values show on the tank while the slider moves.
        PaintMaterialToScheme(reflectionSlider->GetValue(), metalnessSlider->GetValue(), bumpSlider->GetValue(),
                              scheme);
        PushSchemeToPreview(true);
    }
    return handled;
}

bool TankPaintingMenuFrame::OnPointerUp(int px, int py)
{
    // The drag is tested before the base class handles the release, while the sliders still count
    // as dragged. Afterwards there would be nothing to tell that a drag has just ended.
    if (AnySliderDragged() && SelectedSlot())
    {
        changePending = true;
        ArmBackConfirmation(true);
        if (workingStack)
            PushSchemeToPreview(true);
    }
    const bool handled = BaseMenuFrame::OnPointerUp(px, py);
    pointerHeld = false;
    return handled;
}

// --- each frame -------------------------------------------------------------------------------------------------

void TankPaintingMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (changePending)
    {
        if (applyButton)
            applyButton->Show();
        RestoreFocus();
        // The flag is a one-time signal: whoever changes the paint sets it, and the next update
        // shows the apply button and lays the frame out anew. The confirmation on the back button
        // stays armed beyond that.
        changePending = false;
        SetPosition(0, 0);
    }
    const int selected = SelectedSlotIndex();
    if (selected < 0)
        return;
    ColorSlot* slot = colourSlots[selected];
    if (slot->IsMaterialSlot())
    {
        if (reflectionSlider && metalnessSlider && bumpSlider)
            PaintMaterialToScheme(reflectionSlider->GetValue(), metalnessSlider->GetValue(), bumpSlider->GetValue(),
                                  scheme);
        return;
    }
    if (!hueSlider || !saturationSlider || !lightSlider)
        return;
    const Color colour = PaintSlidersToColor(hueSlider->GetValue(), saturationSlider->GetValue(), lightSlider->GetValue());
    // The sliders are the source of the colour here, and slot and scheme follow them each frame.
    // Code that changes the selected slot's colour must therefore move the sliders as well.
    slot->colour = colour;
    // With a scheme of three colours, slots 0 to 2 reach it, while a later slot changes only its
    // own display.
    if (selected < scheme.m_colorCount)
        scheme.SetColor(selected, colour.r, colour.g, colour.b);
}

void TankPaintingMenuFrame::Draw()
{
    if (hueSlider && saturationSlider && lightSlider)
    {
        // The tracks are coloured anew before each drawing, because moving one slider changes the
        // colours that the others stand for.
        const Vector3 hsv =
            PaintSlidersToHsv(hueSlider->GetValue(), saturationSlider->GetValue(), lightSlider->GetValue());
        uint8_t rgba[4];
        PaintRgba(PaintLightTrackColor(hsv), rgba);
        lightSlider->SetFillColor(rgba);
        Color top, bottom;
        PaintSaturationTrackColors(hsv, top, bottom);
        PaintRgba(top, rgba);
        saturationSlider->SetFillColor(rgba);
        PaintRgba(bottom, rgba);
        saturationSlider->SetMarkerColor(rgba);
    }
    BaseMenuFrame::Draw();
}

// --- entering and leaving -----------------------------------------------------------------------------------------

void TankPaintingMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    // Both slider sets start hidden. Selecting a slot at the end of the entry brings up the set
    // that belongs to it.
    for (MenuItem* s : {static_cast<MenuItem*>(hueSlider), static_cast<MenuItem*>(lightSlider),
                        static_cast<MenuItem*>(saturationSlider), static_cast<MenuItem*>(reflectionSlider),
                        static_cast<MenuItem*>(metalnessSlider), static_cast<MenuItem*>(bumpSlider),
                        static_cast<MenuItem*>(captionLabel)})
        if (s)
            s->Hide();
    changePending = false;
    ArmBackConfirmation(false);
    if (applyButton)
        applyButton->Hide();
    // After a resize the painting in progress is taken up again, and the normal entry below, which
    // would reload the stored paint and drop the changes, is skipped.
    if (resumeAfterResize)
    {
        ResumeAfterResize();
        return;
    }
    applied = false;
    // The history is emptied before LoadSelectedStack, which enters the pattern of the stored
    // paint as the first one. Position -1 stands for the newest end of the history.
    patternHistory.Clear();
    historyPosition = -1;

    LoadSelectedStack();
    ColorSlot::DeselectAllBut(nullptr);
    if (GameModeMenu* hangar = PaintHangar())
        hangar->SetAccessoryCamera(false);
    CreatePreview();
    // The first slot is selected only after the colours are loaded, since this moves the sliders
    // to the colour that the slot holds now.
    if (ColorSlot* first = GetSlot(0))
        first->NotifyAndMark();
    SetFocus(backButton, nullptr);
}

void TankPaintingMenuFrame::LoadSelectedStack()
{
    StackCfg* selected = GetSettings().GetSelectedStack();
    if (!selected)
        return;
    const PaintScheme* paint = selected->GetPaint();
    if (paint)
    {
        patternHistory.Add(int(paint->m_patternSeed));
        // Scheme and working build are copies, so changes made on this page don't touch the
        // selected build until they are applied. A build without paint leaves the scheme as it
        // was.
        scheme.CopyFrom(*paint);
    }
    for (int i = 0; i < colourSlots.Length() && i < PAINT_COLORS; ++i)
        if (colourSlots[i] && !colourSlots[i]->IsMaterialSlot())
            colourSlots[i]->colour = Color(scheme.m_colors[i].r, scheme.m_colors[i].g, scheme.m_colors[i].b, 255);
    delete workingStack;
    workingStack = new StackCfg();
    workingStack->Assign(selected);
}

void TankPaintingMenuFrame::CreatePreview()
{
    if (!workingStack)
        return;
    if (previewTank)
    {
        // An existing tank, such as one carried over a resize, is given the working build and
        // stays in place, so no second tank is put into the hangar.
        previewTank->SetStack(workingStack);
        return;
    }
    GameModeMenu* hangar = PaintHangar();
    delete previewTankDef;
    previewTankDef = nullptr;
    // A build from which no tank can be made gives no preview. Painting goes on without one, as
    // PushSchemeToPreview still updates the working build.
    if (!hangar || workingStack->WhyNoTank())
        return;
    previewTank = PlaceHangarPreview(hangar, workingStack, previewTankDef);
    if (previewTank)
        hangar->SetMenuTarget(previewTank);
}

namespace paint_frame_detail
{
// The preview tank out of the hangar and its definition out of the hangar's map, both deleted.
void PaintRemovePreview(SimpleTankObject*& tank, SimpleTankDef*& def) { RemoveHangarPreview(PaintHangar(), tank, def); }

// What a window resize carries from the painting frame on top to the one built after it.
struct PaintResizeCarry
{
    bool noted = false;
    PaintScheme scheme;
    std::vector<Color> slotColours;
    int selectedSlot = 0;
    std::vector<int> history;
    int32_t historyPosition = -1;
    bool applied = false, changePending = false, openedFromAssembly = false, backArmed = false, applyShown = false;
    StackCfg* workingStack = nullptr; // owned while noted
    SimpleTankObject* previewTank = nullptr;
    SimpleTankDef* previewTankDef = nullptr;

    // Nothing taken up: the preview leaves the hangar and the working build goes.
    void Drop()
    {
        PaintRemovePreview(previewTank, previewTankDef);
        delete workingStack;
        *this = PaintResizeCarry();
    }
};
PaintResizeCarry g_paintResizeCarry;
} // namespace paint_frame_detail

void TankPaintingMenuFrame::RemovePreview() { PaintRemovePreview(previewTank, previewTankDef); }

void TankPaintingMenuFrame::CarryOverForResize()
{
    PaintResizeCarry& carry = g_paintResizeCarry;
    // Anything noted by an earlier resize and never taken up is released first, otherwise its tank
    // would stay in the hangar and its build would leak.
    carry.Drop();
    TankPaintingMenuFrame* frame = GetInstanceIfAny();
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (!frame || !manager || manager->GetCurrentFrame() != frame)
        return;
    carry.noted = true;
    carry.scheme.CopyFrom(frame->scheme);
    // A cleared slot is noted with a default colour, so the positions in the list keep matching
    // the slot numbers.
    for (const ColorSlot* slot : frame->colourSlots)
        carry.slotColours.push_back(slot ? slot->colour : Color());
    // With no slot selected the index would be -1; it is raised to 0 so that the new frame opens
    // with its first slot.
    carry.selectedSlot = std::max(frame->SelectedSlotIndex(), 0);
    for (int seed : frame->patternHistory)
        carry.history.push_back(seed);
    carry.historyPosition = frame->historyPosition;
    carry.applied = frame->applied;
    carry.changePending = frame->changePending;
    carry.openedFromAssembly = frame->openedFromAssembly;
    carry.backArmed = frame->IsBackConfirmationArmed();
    carry.applyShown = frame->applyButton && frame->applyButton->visible;
    // The tank stays in the hangar: the frame lets go of it so that its release does not delete it.
    carry.workingStack = frame->workingStack;
    carry.previewTank = frame->previewTank;
    carry.previewTankDef = frame->previewTankDef;
    frame->workingStack = nullptr;
    frame->previewTank = nullptr;
    frame->previewTankDef = nullptr;
}

void TankPaintingMenuFrame::RestoreAfterResize(int savedFrameType)
{
    PaintResizeCarry& carry = g_paintResizeCarry;
    if (!carry.noted)
        return;
    // If another frame is restored after the resize, nobody will take the painting up, so the tank
    // and the working build are freed here.
    if (savedFrameType != kType)
    {
        carry.Drop();
        return;
    }
    TankPaintingMenuFrame* frame = GetInstance();
    // The new frame's own preview and build are released before the carried ones take their place.
    // The carried pointers are then nulled, so that a later Drop can't free what the frame now
    // owns.
    frame->RemovePreview();
    delete frame->workingStack;
    frame->workingStack = carry.workingStack;
    frame->previewTank = carry.previewTank;
    frame->previewTankDef = carry.previewTankDef;
    carry.workingStack = nullptr;
    carry.previewTank = nullptr;
    carry.previewTankDef = nullptr;
    // The flag makes the next OnEnter call ResumeAfterResize. The rest of the carried state stays
    // in the struct until then.
    frame->resumeAfterResize = true;
}

// The entry after a resize: the painting carried over, shown as it was left.
void TankPaintingMenuFrame::ResumeAfterResize()
{
    PaintResizeCarry& carry = g_paintResizeCarry;
    resumeAfterResize = false;
    scheme.CopyFrom(carry.scheme);
    for (int i = 0; i < colourSlots.Length() && i < int(carry.slotColours.size()); ++i)
        if (colourSlots[i])
            colourSlots[i]->colour = carry.slotColours[size_t(i)];
    patternHistory.Clear();
    for (int seed : carry.history)
        patternHistory.Add(seed);
    historyPosition = carry.historyPosition;
    applied = carry.applied;
    changePending = carry.changePending;
    openedFromAssembly = carry.openedFromAssembly;
    ArmBackConfirmation(carry.backArmed);
    if (applyButton && carry.applyShown)
        applyButton->Show();
    // The slot number is copied out because Drop resets the whole struct. Tank and build have
    // already moved to the frame, so Drop clears just the plain data here.
    const int selected = carry.selectedSlot;
    carry.Drop();
    if (!workingStack)
        LoadSelectedStack();
    ColorSlot::DeselectAllBut(nullptr);
    if (GameModeMenu* hangar = PaintHangar())
        hangar->SetAccessoryCamera(false);
    CreatePreview();
    if (previewTank)
        PushSchemeToPreview(true);
    // Selecting the slot comes last, after colours and scheme are restored, because it sets the
    // sliders from them.
    if (ColorSlot* slot = GetSlot(selected))
        slot->NotifyAndMark();
    SetFocus(backButton, nullptr);
}

void TankPaintingMenuFrame::OnLeave()
{
    // The preview was built from the working build and has to go before it. Entering the page
    // again makes both anew.
    RemovePreview();
    delete workingStack;
    workingStack = nullptr;
}

void TankPaintingMenuFrame::Back()
{
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    if (assembly->buttonGroup)
        assembly->buttonGroup->Show();
    if (assembly->showTankButtonTop)
        assembly->showTankButtonTop->Hide();
    if (applied && workingStack)
    {
        // The scheme goes into the working build first, so that what the hangar and the inventory take is
        // the paint that was sent.
        workingStack->ApplyPaint(scheme);
        if (GameModeMenu* hangar = PaintHangar())
            hangar->UpdateShownStack(workingStack);
        GetSettings().UpdateSelectedStack(workingStack);
        InventoryRequests::RequestObjects();
    }
    if (openedFromAssembly)
    {
        // If the paint was applied, the assembly page receives the working build, which already
        // carries it; otherwise it gets the unchanged selection. OnLeave deletes the working
        // build, so this must be done before GoBack.
        StackCfg* source = applied && workingStack ? workingStack : GetSettings().GetSelectedStack();
        if (source)
            assembly->LoadStack(source);
    }
    ArmBackConfirmation(false);
    MenuManager::GetInstance()->GoBack();
}

bool TankPaintingMenuFrame::OnBackKey()
{
    // With unsaved changes the player is asked first; otherwise the page closes at once. The key
    // counts as handled in both cases.
    if (IsBackConfirmationArmed())
        MenuManager::GetInstance()->ShowConfirmBack(this);
    else
        Back();
    return true;
}

void TankPaintingMenuFrame::ToggleSideMenu()
{
    // A visible apply button means that changes are not yet applied. The alert is shown only when
    // the menu is about to open, and it does not hold the menu back.
    if (!IsSideMenuOnScreen() && applyButton && applyButton->visible)
        MenuManager::GetInstance()->ShowAlertById(kTextConfirmBack);
    BaseMenuFrame::ToggleSideMenu();
}

// --- patterns -------------------------------------------------------------------------------------------------

void TankPaintingMenuFrame::TakePatternEntry(int index)
{
    if (index < 0 || index >= patternHistory.Length())
        return;
    scheme.m_patternSeed = uint32_t(patternHistory[index]);
    PushSchemeToPreview(true);
}

void TankPaintingMenuFrame::NextPattern()
{
    const int count = patternHistory.Length();
    // At the newest end a fresh seed is drawn and added; within the history the page steps forward
    // to a seed already seen. With four entries, position 1 goes to 2 and then 3, and the next
    // call draws a fifth and returns the position to -1.
    if (historyPosition == -1 || historyPosition >= count - 1)
    {
        const uint32_t seed = uint32_t(GlobalRandom().NextU64() >> 32);
        patternHistory.Add(int(seed));
        scheme.m_patternSeed = seed;
        historyPosition = -1;
        if (applyButton)
            applyButton->Show();
        changePending = true;
        ArmBackConfirmation(true);
        // The push comes after the seed is in the scheme, since that is where the working build
        // and the tank take the pattern from.
        PushSchemeToPreview(true);
        return;
    }
    ++historyPosition;
    TakePatternEntry(historyPosition);
}

void TankPaintingMenuFrame::PreviousPattern()
{
    const int count = patternHistory.Length();
    if (count < 3)
        return;
    if (historyPosition >= 2)
        --historyPosition;
    else
        historyPosition = count - 2;
    TakePatternEntry(historyPosition);
}

void TankPaintingMenuFrame::Randomize()
{
    NextPattern();
    Random& generator = GlobalRandom();
    ColorSlot* selected = SelectedSlot();
    for (int i = 0; i < colourSlots.Length(); ++i)
    {
        ColorSlot* slot = colourSlots[i];
        if (!slot)
            continue;
        slot->colour = RandomPaintSlotColor(generator);
        if (!slot->IsMaterialSlot() && i < scheme.m_colorCount)
            scheme.SetColor(i, slot->colour.r, slot->colour.g, slot->colour.b);
        // A selected colour slot needs its sliders moved to the new colour, or the next Update
        // would write the old slider values back over it.
        if (slot == selected)
            SelectColourSlot(&slot->colour);
    }
    // NextPattern has already pushed once, but before the new colours were drawn, so the complete
    // scheme is pushed again.
    PushSchemeToPreview(true);
    changePending = true;
    ArmBackConfirmation(true);
}

// --- applying -------------------------------------------------------------------------------------------------

void TankPaintingMenuFrame::OnApply()
{
    for (DbItem* item : addedItems)
        delete item;
    for (DbItem* item : removedItems)
        delete item;
    // Both lists are emptied after their items are freed, so the request sent below exchanges no
    // cards and carries just the paint.
    addedItems.Clear();
    removedItems.Clear();
    char paintText[PAINT_TEXT_SIZE];
    // If the scheme can't be written as text the buffer is set to an empty string, so the request
    // never reads a half-filled one.
    if (scheme.ToText(paintText, sizeof(paintText)) < 0)
        paintText[0] = '\0';
    StackCfg* selected = GetSettings().GetSelectedStack();
    if (OfflineClient())
    {
        MenuManager::GetInstance()->ShowAlertTextWithCallbacks(MenuManager::TextOfId(kTextStoredOffline), this,
                                                                &OnOfflineAlertClosedCallback, nullptr);
        if (selected)
        {
            // Offline there is no server to send the paint to, so it goes straight into the
            // selected build. The page closes when the player dismisses the alert, through
            // OnOfflineAlertClosed.
            selected->ApplyPaint(scheme);
            // The alert tells the player the paint is stored: the inventory cache holds it across a restart.
            KelvoInventory::Get().SaveToDisk();
        }
        if (GameModeMenu* hangar = PaintHangar())
            hangar->SyncShownTank();
    }
    else
    {
        InventoryRequests::RequestReplaceCards(selected ? int32_t(selected->m_dbId) : 0, &removedItems, &addedItems,
                                               paintText);
        if (applyButton)
            applyButton->Hide();
        changePending = false;
        ArmBackConfirmation(false);
        // The mark is set when the request is sent, not when it is answered. Back relies on it to
        // copy the paint into the hangar and the settings and to ask for the inventory again.
        applied = true;
    }
    SetFocus(backButton, nullptr);
}

void TankPaintingMenuFrame::OnOfflineAlertClosed()
{
    if (openedFromAssembly)
    {
        TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
        if (assembly->title)
            assembly->title->SetTextId(kTextEditTitle);
        // The assembly page is put back into its editing state by hand, with title, mode flag and
        // buttons, before the selected build, which now has the new paint, is loaded into it.
        assembly->editMode = true;
        if (assembly->buttonGroup)
            assembly->buttonGroup->Show();
        if (assembly->showTankButtonTop)
            assembly->showTankButtonTop->Hide();
        if (StackCfg* selected = GetSettings().GetSelectedStack())
            assembly->LoadStack(selected);
    }
    ArmBackConfirmation(false);
    MenuManager::GetInstance()->GoBack();
}

void TankPaintingMenuFrame::OnReplaceCardsInObject()
{
    // An answer that arrives after the player has left the page is ignored; Back has then already
    // requested the objects itself.
    if (MenuManager::GetInstance()->GetCurrentFrame() != this)
        return;
    GetProfile()->RequestInventory();
    UnlockAchievement(kAchievementPainted);
}

void TankPaintingMenuFrame::OnNextClicked(void* frame) { static_cast<TankPaintingMenuFrame*>(frame)->NextPattern(); }
void TankPaintingMenuFrame::OnPreviousClicked(void* frame) { static_cast<TankPaintingMenuFrame*>(frame)->PreviousPattern(); }
void TankPaintingMenuFrame::OnRandomizeClicked(void* frame) { static_cast<TankPaintingMenuFrame*>(frame)->Randomize(); }
void TankPaintingMenuFrame::OnApplyClicked(void* frame) { static_cast<TankPaintingMenuFrame*>(frame)->OnApply(); }
void TankPaintingMenuFrame::OnOfflineAlertClosedCallback(void* frame)
{
    static_cast<TankPaintingMenuFrame*>(frame)->OnOfflineAlertClosed();
}

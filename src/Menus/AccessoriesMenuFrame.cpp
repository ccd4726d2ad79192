/*
 * Lets the player fit accessory cards into the slots of the selected build, with a live preview
 * and a price. Once the slot list is there, BuildStacks copies the build and FillSlots makes the
 * slots, which must happen in that order. A click opens a list of candidates; focusing one changes
 * only previewStack, while choosing or removing one changes the slot's button and sends or stores
 * the result. The slots in filledSlots are the state from which the preview, the request and the
 * stored build are put together. A slot is in either emptySlots or filledSlots, not in both.
 */
#include "Menus/AccessoriesMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameModes/MenuCamera.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MarketMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "Menus/TankPaintingMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace acc
{
// Turns layout units into pixels at the current sprite scale. The cast cuts the fraction off: 150
// units at scale 1.5 give 225 pixels, 5 units at scale 0.5 give 2.
int U(int units) { return static_cast<int>(float(units) * SpriteScale); }

constexpr int kStripHeight = 120;
constexpr int kDescriptionWidth = 200;
constexpr int kTopButtonWidth = 160;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kLightRed = 0xFF7B7BFFu;

// Ties a slot kind to the text ids of its name and hint and to its icon, a frame of sprite 14. For
// a kind without a row the lookups below answer -1 for the name and the icon and 0 for the hint.
struct KindRow
{
    int kind, nameText, hintText, iconFrame;
};
constexpr KindRow kKinds[] = {
    {10, 1280, 1706, 436}, {11, 1283, 1707, 291}, {12, 1279, 1708, 290}, {13, 1278, 1709, 289}, {15, 1353, 1705, 437},
    {23, 1349, 1710, 425}, {24, 1350, 1711, 423}, {25, 1352, 1713, 424}, {26, 1351, 1712, 426},
};

const KindRow* FindKind(int kind)
{
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// Null while another mode, or none at all, is current, so code that uses the result directly tests
// it first.
GameModeMenu* Hangar() { return dynamic_cast<GameModeMenu*>(GetCurrentGameMode()); }

// The prices of this frame are compared with this one number, the techPoints of the saved
// statistics.
int Money() { return GetSettings().statistics.techPoints; }

// The saved player level (the statistics), which the lock refresh compares.
int SavedLevel() { return GetSettings().statistics.GetPlayerLevel(nullptr); }

// Compares what a card is, not which copy it is: the item id is left out, so two owned copies of
// one card are the same here. A null on either side gives false, also when both are null, so an
// empty slot matches nothing. SameItem adds the item id for the places where the copy matters.
bool SameCard(const CardCfg* a, const CardCfg* b)
{
    return a && b && a->cardId == b->cardId && a->level == b->level && a->quality == b->quality && a->seed == b->seed;
}

bool SameItem(const CardCfg* a, const CardCfg* b) { return SameCard(a, b) && a->itemId == b->itemId; }

// The caller gets a card of its own to delete or to hand to a list; null gives null.
CardCfg* CopyOf(const CardCfg* card)
{
    if (!card)
        return nullptr;
    CardCfg* copy = new CardCfg();
    copy->Assign(card);
    copy->secondFlag = card->secondFlag;
    return copy;
}

int CardType(const CardCfg* card) { return card && card->cardData ? card->cardData->type : -1; }

// CardType gives -1 for a card without data, so a true result here is what lets callers read
// cardData->subtype without a test of their own. Keep that in mind when adding a type to the
// check.
bool IsAccessoryType(const CardCfg* card)
{
    const int type = CardType(card);
    return type == CARD_ACC || type == CARD_SECWPN;
}

// ComputeCosts fills both prices in one call and this helper keeps the first. A missing card, or
// one without data, costs 0, so callers need not test for an empty slot.
int InstallCost(const CardCfg* card)
{
    int install = 0, remove = 0;
    if (card && card->cardData)
        CardDetailsPanel::ComputeCosts(*card, nullptr, &install, &remove);
    return install;
}

int RemoveCost(const CardCfg* card)
{
    int install = 0, remove = 0;
    if (card && card->cardData)
        CardDetailsPanel::ComputeCosts(*card, nullptr, &install, &remove);
    return remove;
}

// A card can have data but no component; such a card gives null here and then fits no part in
// FitsTankParts.
const ComponentCfg* ComponentOf(const CardCfg* card)
{
    return card && card->cardData && card->cardData->component ? FindComponentCfg(card->cardData->component)
                                                                : nullptr;
}

// The engine array's sort: a quicksort that does not keep equal elements in order.
void SortWithIndex(Array<CardCfg*>& items, int lo, int hi, int (*compare)(const CardCfg*, const CardCfg*))
{
    while (hi > lo)
    {
        // The middle element becomes the pivot and waits at lo. Taking the first one as it stands
        // would split an already sorted list into one element and the rest on each round.
        std::swap(items[lo], items[(lo + hi) / 2]);
        CardCfg* pivot = items[lo];
        int i = lo + 1, j = hi;
        // The scan from the left stops at an element that belongs after the pivot, the one from
        // the right at an element that does not, and the two change places. For 3, 1, 2 the pivot
        // is 1 and stays in front; the next round takes 3 as the pivot of 3, 2 and swaps them,
        // giving 1, 2, 3.
        while (i <= j)
        {
            while (i <= hi && compare(items[i], pivot) <= 0)
                ++i;
            while (j > lo && compare(items[j], pivot) > 0)
                --j;
            if (i < j)
                std::swap(items[i], items[j]);
        }
        // When the scans have crossed, j is the last element not greater than the pivot, so this
        // swap puts the pivot in its final place and neither side needs to include it.
        std::swap(items[lo], items[j]);
        // The smaller side first by recursion keeps the depth low; the larger one goes round the loop.
        if (j - lo < hi - j)
        {
            SortWithIndex(items, lo, j - 1, compare);
            lo = j + 1;
        }
        else
        {
            SortWithIndex(items, j + 1, hi, compare);
            hi = j - 1;
        }
    }
}

// The format must have exactly one floating-point conversion. The captions use it without
// decimals, so a price of 250 reads "250$"; a text too long for the buffer is cut but still ended.
void Format(char* out, size_t size, const char* format, float value) { std::snprintf(out, size, format, value); }

void SetCaptionColour(ResizableButton* button, float alpha, uint32_t colour)
{
    if (!button)
        return;
    // The lowest byte goes first: the light red 0xFF7B7BFF becomes 255, 123, 123, 255.
    for (int i = 0; i < 4; ++i)
        button->textColor[i] = uint8_t((colour >> (8 * i)) & 0xFF);
    button->customTextColor = 1;
    // The alpha is clamped to 0..1 before scaling, as a value outside it would spill over the one
    // byte it has. An alpha of 0.5 gives 127.5, rounded to 128, and replaces only the top byte of
    // the button's colour.
    const int a = int(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f));
    button->color = (button->color & 0x00FFFFFFu) | (uint32_t(a) << 24);
}

void PlayClick() { GetSoundServices().PlayMenuSound(MENU_SOUND_CLICK); }

// A build's copy that keeps the cards' item ids (the build's own copy leaves them out, as its text does):
// the requests name the fitted accessories by them.
void AssignKeepingItems(StackCfg* to, const StackCfg* from)
{
    to->Assign(from);
    // After an assignment from null, or from the build itself, there are no item ids to bring
    // over.
    if (!from || to == from)
        return;
    // Cards are paired by position, which relies on Assign keeping their order; the shorter list
    // sets the end.
    for (int i = 0; i < to->cards.Length() && i < from->cards.Length(); ++i)
        to->cards.At(i)->itemId = from->cards.At(i)->itemId;
}
} // namespace acc

// --- the slot kind tables -------------------------------------------------------------------------------------

int SlotKindNameTextId(int kind)
{
    const acc::KindRow* row = acc::FindKind(kind);
    return row ? row->nameText : -1;
}

int SlotKindHintTextId(int kind)
{
    const acc::KindRow* row = acc::FindKind(kind);
    return row ? row->hintText : 0;
}

int SlotKindIconFrame(int kind)
{
    const acc::KindRow* row = acc::FindKind(kind);
    return row ? row->iconFrame : -1;
}

bool SlotKindAccepts(int kind, const CardCfg* card)
{
    if (!card || !card->cardData)
        return false;
    // An accessory card goes only into the slot kind equal to its subtype. A secondary weapon is
    // matched by its type alone, so whatever its subtype it goes into kind 15.
    if (card->cardData->type == CARD_ACC)
        return card->cardData->subtype == kind;
    return card->cardData->type == CARD_SECWPN && kind == 15;
}

// --- the slot panel -------------------------------------------------------------------------------------------

Array<HolderDePistol*>& GetHolderList()
{
    // The list is made on first use and never deleted, so a panel destroyed late, while the
    // program ends, still finds it in its destructor. It does not own the panels.
    static Array<HolderDePistol*>* list = new Array<HolderDePistol*>();
    return *list;
}

// With null nothing is kept, so no panel stays selected.
void DeselectHoldersExcept(HolderDePistol* keep)
{
    for (HolderDePistol* panel : GetHolderList())
        if (panel != keep)
            panel->selected = false;
}

HolderDePistol* FindSelectedHolder()
{
    for (HolderDePistol* panel : GetHolderList())
        if (panel->selected)
            return panel;
    return nullptr;
}

namespace
{
// The button's userData is the panel itself, set in the constructor below; a click button given
// other user data must not use this callback.
void HolderClicked(void* panel) { static_cast<HolderDePistol*>(panel)->OnButtonClicked(); }
} // namespace

// Builds the panel of one slot around the slot's own card button. The frame and label sizes come
// from the sprite sheet, with 150 by 180 units as the fallback when the sheet is not there. The
// slot is only pointed at and must outlive the panel's children, since ForgetItem writes to it.
HolderDePistol::HolderDePistol(SlotItem* shown) : MenuPanel(14, -1, nullptr, MENU_LAYOUT_STACKED), slot(shown)
{
    std::snprintf(name, sizeof(name), "%s", "HolderDePistol");
    sizeMode = MENU_SIZE_FIXED;
    int frameW = acc::U(150), frameH = acc::U(180);
    int levelX = acc::U(10), levelY = acc::U(8);
    if (CSprite* sheet = GetSprite(kFrameSprite, false, false))
    {
        sheet->GetFrameSize(kSlotFrame, &frameW, &frameH);
        CSprite::Rect r{};
        if (sheet->GetFrameModuleRectByName(kSlotFrame, "LEVEL", &r))
        {
            levelX = r.x;
            levelY = r.y;
        }
    }
    CardButton* button = slot ? slot->button : nullptr;
    if (button)
    {
        // The tile takes 70 percent of the frame's height, so a frame 180 pixels high gives a tile
        // of 126. The size is updated at once because the panel's height and the button's place
        // are computed from it below.
        button->SetTileHeight(0.7f * float(frameH));
        button->UpdateSize();
    }
    nameLabel = new SpriteLabel(0, MenuManager::TextOfId(slot ? SlotKindNameTextId(slot->kind) : -1), nullptr, 0);
    nameLabel->anchorMode = MENU_ANCHOR_OFFSET;
    nameLabel->baseX = levelX;
    nameLabel->baseY = levelY;
    width = frameW;
    height = (button ? button->height : 0) + nameLabel->height;
    if (button)
    {
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->baseX = width - button->width - acc::U(10);
        button->baseY = acc::U(10);
        // A slot starts out as an empty one: the face is turned on when a card is assigned. The
        // card button takes no input itself, as the click button added last covers the panel.
        button->showFace = 0;
        button->interactive = 0;
        AddItem(button);
    }
    AddItem(nameLabel);
    BringChildToFront(nameLabel);
    // From here on the panel can be found as the selected one; the destructor takes it off the
    // list again.
    GetHolderList().Add(this);

    clickButton = new SpriteButton(u"", nullptr);
    clickButton->anchorMode = MENU_ANCHOR_OFFSET;
    clickButton->baseX = clickButton->baseY = 0;
    // Both the fixed and the current size are set, to the whole frame, so that a press anywhere on
    // the slot counts. Giving this child input priority keeps the card button and the label from
    // standing in its way.
    clickButton->fixedWidth = clickButton->width = frameW;
    clickButton->fixedHeight = clickButton->height = frameH;
    clickButton->focusable = 1;
    clickButton->interactive = 1;
    clickButton->userData = this;
    clickButton->onClick = &HolderClicked;
    AddItem(clickButton);
    PrioritizeChildInput(clickButton);
}

HolderDePistol::~HolderDePistol()
{
    // A panel left in the list would be read by DeselectHoldersExcept and FindSelectedHolder after
    // it is gone. Not finding it is fine: FillSlots empties the whole list before making new
    // panels.
    Array<HolderDePistol*>& list = GetHolderList();
    for (int i = 0; i < list.Length(); ++i)
        if (list[i] == this)
        {
            list.RemoveAt(i);
            break;
        }
}

void HolderDePistol::ForgetItem(MenuItem* item)
{
    if (item == clickButton)
        clickButton = nullptr;
    if (item == nameLabel)
        nameLabel = nullptr;
    // The slot outlives its button for a moment, so its pointer is cleared too; the frame's loops
    // test slot->button and then pass such a slot over.
    if (slot && item == slot->button)
        slot->button = nullptr;
    MenuPanel::ForgetItem(item);
}

void HolderDePistol::Draw()
{
    if (CSprite* sheet = GetSprite(kFrameSprite, false, false))
    {
        // The scroll offset is added by hand for the two frame pictures. The selection frame goes
        // over the plain one, and the children are drawn last, on top of both.
        const float py = float(y) + scrollY;
        sheet->DrawFrame(float(x), py, kSlotFrame, 0.0f, 0, true, true, true);
        if (selected)
            sheet->DrawFrame(float(x), py, kSelectedFrame, 0.0f, 0, true, true, true);
    }
    const int icon = slot ? SlotKindIconFrame(slot->kind) : -1;
    CSprite* menu = icon >= 0 ? GetSprite(14, false, false) : nullptr;
    if (menu)
    {
        // Frame 97 is only measured: half its height sets where the icon goes, whichever icon the
        // slot kind has. Kinds without an icon skip this block.
        int w = 0, h = 0;
        menu->GetFrameSize(97, &w, &h);
        menu->DrawFrame(float(x + acc::U(10)), float(y + h / 2 - acc::U(14)), icon, 0.0f, 0, true, true, true);
    }
    MenuPanel::Draw();
}

void HolderDePistol::EnsureChildVisible(MenuItem* child)
{
    // After its own part the panel passes itself on, not the child, so that the strip it sits in
    // can bring the whole slot into view when one of its buttons gets the focus.
    MenuPanel::EnsureChildVisible(child);
    if (parent)
        parent->EnsureChildVisible(this);
}

void HolderDePistol::OnButtonClicked()
{
    CardButton* button = GetCardButton();
    if (!locked && button && !button->unselectable)
    {
        if (clickHandler && owner)
        {
            // The handler runs first and the panel is marked afterwards, also when the handler
            // returned without opening a list. The mark is what Update uses later to give the
            // focus back to this slot once the list has closed.
            clickHandler(owner, this);
            DeselectHoldersExcept(this);
            selected = true;
        }
        return;
    }
    const int required = slot ? slot->requiredLevel : 0;
    // A slot that cannot be used says why. With a required level of 12 and a saved level of 8 the
    // alert names level 12; with the level reached, the slot is shut for another reason, such as
    // no accessory that fits, and the general text is shown.
    if (required > acc::SavedLevel())
    {
        char16_t text[256];
        WStringFormatChecked(text, 256, MenuManager::TextOfId(kTextLevelNeeded), "d", required);
        MenuManager::GetInstance()->ShowAlertText(text);
    }
    else
        MenuManager::GetInstance()->ShowAlertById(kTextUnavailable);
}

// --- the frame ------------------------------------------------------------------------------------------------

bool& AccessoriesMenuFrame::OpeningScrollShown()
{
    // Static, so it outlives the frame: the opening scroll of the strip is played by the first
    // FillSlots of the run and not again, even for a new frame.
    static bool shown = false;
    return shown;
}

AccessoriesMenuFrame::AccessoriesMenuFrame() : BaseMenuFrame("AccessoriesMenuFrame", kType, true)
{
    title->SetTextId(kTextTitle);
    bottomBar->Hide();
    // The panels come before the rest of the constructor because the description panel's height
    // below is taken from the slot strip.
    BuildPanels();
    hasBuilds = changed = false;
    selectionPanel = nullptr;
    ShowBackButton();
    SetPosition(0, 0);
    // The profile now holds a pointer to this frame, which the destructor has to take back.
    GetProfile()->AddInvListener(this);

    topButtonPanel = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    std::snprintf(topButtonPanel->name, sizeof(topButtonPanel->name), "%s", "AccessoryButtons");
    // The row takes its buttons' width, so that aligned right it ends at the edge instead of starting there.
    topButtonPanel->sizeMode = MENU_SIZE_GROW;
    topButtonPanel->anchorMode = MENU_ANCHOR_OFFSET;
    topButtonPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    topButtonPanel->baseX = width - (menuButton ? menuButton->width : 0);
    topButtonPanel->baseY = 0;
    TopBarButton* assembly = new TopBarButton(kTextAssembly, acc::U(acc::kTopButtonWidth), kIconAssembly);
    TopBarButton* painting = new TopBarButton(kTextPaint, acc::U(acc::kTopButtonWidth), kIconPaint);
    viewTankButton = new TopBarButton(kTextShowTank, acc::U(acc::kTopButtonWidth), kIconShowTank);
    assembly->onClick = &OnAssemblyCallback;
    painting->onClick = &OnPaintingCallback;
    viewTankButton->onClick = &OnViewTankCallback;
    for (TopBarButton* b : {viewTankButton, assembly, painting})
    {
        b->userData = this;
        topButtonPanel->AddItem(b);
    }
    topBar->AddItem(topButtonPanel);

    BuildTopBar();
    // The height is worked out again here, by the same sum as in BuildPanels, because panels have
    // been added to the top bar since then.
    if (descriptionPanel)
        descriptionPanel->height = height - topBar->height - slotStrip->height - acc::U(12);
    ready = true;
    SetPosition(0, 0);
}

AccessoriesMenuFrame::~AccessoriesMenuFrame()
{
    // The listener goes first, so that no inventory reply reaches a frame already half taken down.
    // The slots go before workingStack because fittedCards points at cards of that build.
    GetProfile()->RemoveInvListener(this);
    ClearSlots();
    HideTank();
    delete workingStack;
    workingStack = nullptr;
    ClearCandidates();
    ClearRequestItems();
}

void AccessoriesMenuFrame::ReleaseInstance() { MenuFrameSingleton<AccessoriesMenuFrame>::Release(this); }

MenuFrame* GetAccessoriesMenuFrame() { return MenuFrameSingleton<AccessoriesMenuFrame>::Get(); }

AccessoriesMenuFrame* GetAccessoriesMenuFrameIfAny() { return MenuFrameSingleton<AccessoriesMenuFrame>::GetIfAny(); }

void AccessoriesMenuFrame::ForgetItem(MenuItem* item)
{
    // Each child the frame keeps a pointer to is listed here, so that the pointer becomes null
    // when the child goes. A new member of that sort has to be added, or later null tests would
    // pass for a deleted item. The casts read each field as a MenuItem pointer, so MenuItem must
    // be the first base of those classes.
    MenuItem** fields[] = {reinterpret_cast<MenuItem**>(&viewTankButton),  reinterpret_cast<MenuItem**>(&slotStrip),
                           reinterpret_cast<MenuItem**>(&confirmButton),   reinterpret_cast<MenuItem**>(&selectionPanel),
                           reinterpret_cast<MenuItem**>(&descriptionPanel), reinterpret_cast<MenuItem**>(&infoLabel),
                           reinterpret_cast<MenuItem**>(&topButtonPanel),  reinterpret_cast<MenuItem**>(&playerPanel),
                           reinterpret_cast<MenuItem**>(&xpLabel),         reinterpret_cast<MenuItem**>(&moneyLabel),
                           reinterpret_cast<MenuItem**>(&rankIndicator),   reinterpret_cast<MenuItem**>(&playerPanelButton),
                           &rememberedFocus};
    for (MenuItem** field : fields)
        if (*field == item)
            *field = nullptr;
    for (int i = 0; i < holders.Length(); ++i)
        if (holders[i] == item)
        {
            holders.RemoveAt(i);
            break;
        }
    BaseMenuFrame::ForgetItem(item);
}

void AccessoriesMenuFrame::BuildPanels()
{
    slotStrip = new MenuPanel(14, kStripFrame, nullptr, MENU_LAYOUT_ROW);
    std::snprintf(slotStrip->name, sizeof(slotStrip->name), "%s", "AccessorySlots");
    slotStrip->sizeMode = MENU_SIZE_SCROLLABLE;
    slotStrip->width = ScreenWidth;
    slotStrip->height = acc::U(acc::kStripHeight);
    slotStrip->spacingX = acc::U(5);
    slotStrip->padY = acc::U(10);
    slotStrip->colorFill = 1;
    const uint8_t fill[4] = {67, 73, 94, 255};
    std::memcpy(slotStrip->fillColor, fill, sizeof(fill));
    slotStrip->anchorMode = MENU_ANCHOR_OFFSET;
    slotStrip->baseX = 0;
    slotStrip->baseY = ScreenHeight - slotStrip->height;
    // The first pair is the resting place, the second lies 300 units lower. As the strip is 120
    // units high and ends at the bottom edge, that takes it wholly off the screen.
    slotStrip->SetSlideTargetsEx(0.0f, float(slotStrip->baseY), 0.0f, float(slotStrip->baseY + acc::U(300)));
    AddItem(slotStrip);

    confirmButton = new ResizableButton(kTextConfirm);
    std::snprintf(confirmButton->name, sizeof(confirmButton->name), "%s", "SelectionOkButton");
    confirmButton->userData = this;
    confirmButton->onClick = &OnConfirmCallback;
    confirmButton->anchorMode = MENU_ANCHOR_OFFSET;
    confirmButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    // The button stands on top of the strip, 20 units from the right edge. It stays hidden until
    // an accessory has been changed.
    confirmButton->baseX = ScreenWidth - confirmButton->width - acc::U(20);
    confirmButton->baseY = ScreenHeight - slotStrip->height - confirmButton->height;
    confirmButton->SetSlideTargetsEx(float(confirmButton->baseX), float(confirmButton->baseY),
                                     float(confirmButton->baseX), float(confirmButton->baseY + acc::U(300)));
    AddItem(confirmButton);
    confirmButton->Hide();

    infoLabel = new SpriteLabel(1, static_cast<const char16_t*>(u"Cost : 0$"), nullptr, 0);
    infoLabel->anchorMode = MENU_ANCHOR_OFFSET;
    infoLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    infoLabel->baseX = ScreenWidth / 2;
    // The label is centred on this point, so half its own height puts its upper edge right under
    // the top bar.
    infoLabel->baseY = topBar->height + infoLabel->height / 2;
    infoLabel->SetSlideTargetsEx(float(infoLabel->baseX), float(infoLabel->baseY), float(infoLabel->baseX + acc::U(300)),
                                 float(infoLabel->baseY));
    AddItem(infoLabel);
    infoLabel->Hide();
    SetPosition(0, 0);

    MenuPanel* leftPanel = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN);
    std::snprintf(leftPanel->name, sizeof(leftPanel->name), "%s", "LeftPanel");
    leftPanel->width = acc::U(acc::kDescriptionWidth);

    // The 12 units left out are shared by the gaps above and below: the panel starts 6 units under
    // the top bar and so ends 6 units above the slot strip.
    const int panelHeight = height - slotStrip->height - topBar->height - acc::U(12);
    descriptionPanel = new TankDescriptionPanel(panelHeight, acc::U(acc::kDescriptionWidth), 1);
    std::snprintf(descriptionPanel->name, sizeof(descriptionPanel->name), "%s", "TankDescription");
    descriptionPanel->anchorMode = MENU_ANCHOR_OFFSET;
    descriptionPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    descriptionPanel->baseX = 0;
    descriptionPanel->baseY = topBar->height + acc::U(6);
    descriptionPanel->SetSlideTargetsEx(0.0f, float(descriptionPanel->baseY), float(-acc::U(300)),
                                        float(descriptionPanel->baseY));
    AddItem(descriptionPanel);

    leftPanel->height = descriptionPanel->height;
    leftPanel->anchorMode = MENU_ANCHOR_OFFSET;
    leftPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    leftPanel->baseX = 0;
    leftPanel->baseY = topBar->height;
    AddItem(leftPanel);
    // This panel covers the same area as the description panel but has no content, so it goes
    // behind it and last in the input order; otherwise it could take presses meant for the
    // description.
    SendChildToBack(leftPanel);
    DeprioritizeChildInput(leftPanel);

    // The strip is brought to the front in both drawing and input, since the other panels are
    // added after it.
    BringChildToFront(slotStrip);
    PrioritizeChildInput(slotStrip);
    bottomBar->height = slotStrip->height;
}

void AccessoriesMenuFrame::BuildTopBar()
{
    // The base frame's profile block makes way for this frame's own panel.
    if (profileBlock)
        profileBlock->Hide();
    // The panel is made once; a second call only hides the base frame's profile block again.
    if (playerPanel)
        return;
    playerPanel = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, acc::U(460), acc::U(80));
    std::snprintf(playerPanel->name, sizeof(playerPanel->name), "%s", "AccessoryPlayer");
    playerPanel->sizeMode = MENU_SIZE_FIXED;
    playerPanel->anchorMode = MENU_ANCHOR_OFFSET;
    playerPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    playerPanel->baseX = (backButton ? backButton->baseX : 0) + acc::U(100);
    playerPanel->baseY = 0;

    xpLabel = new SpriteLabel(1, static_cast<const char16_t*>(u"12345 XP"), nullptr, 0);
    xpLabel->anchorMode = MENU_ANCHOR_OFFSET;
    xpLabel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    xpLabel->baseX = 0;
    xpLabel->baseY = playerPanel->height * 3 / 4;
    playerPanel->AddItem(xpLabel);
    xpLabel->Hide();

    RankXpIndicator* rank = new RankXpIndicator(0.25f);
    rank->anchorMode = MENU_ANCHOR_OFFSET;
    rank->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rank->baseX = acc::U(10);
    rank->baseY = playerPanel->height / 2;
    playerPanel->AddItem(rank);
    rankIndicator = rank;

    moneyLabel = new SpriteLabel(1, static_cast<const char16_t*>(u"10840 $"), nullptr, 0);
    moneyLabel->anchorMode = MENU_ANCHOR_OFFSET;
    moneyLabel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    moneyLabel->baseX = rank->width + acc::U(30);
    moneyLabel->baseY = playerPanel->height / 2;
    playerPanel->AddItem(moneyLabel);

    // An empty button over the whole panel makes the rank and the money one press area that opens
    // the profile. Its size is copied by hand, so a later change of the panel's width has to be
    // passed on, as RefreshCurrencyLabels does.
    playerPanelButton = new SpriteButton(u"", nullptr);
    playerPanelButton->anchorMode = MENU_ANCHOR_OFFSET;
    playerPanelButton->baseX = playerPanelButton->baseY = 0;
    playerPanelButton->fixedWidth = playerPanelButton->width = playerPanel->width;
    playerPanelButton->fixedHeight = playerPanelButton->height = playerPanel->height;
    playerPanelButton->interactive = 1;
    playerPanelButton->userData = this;
    playerPanelButton->onClick = &OnProfileCallback;
    playerPanel->AddItem(playerPanelButton);

    topBar->AddItem(playerPanel);
    playerPanel->width = moneyLabel->width + rank->width;
    topBar->BringChildToFront(playerPanel);
}

void AccessoriesMenuFrame::RefreshCurrencyLabels()
{
    if (!playerPanel)
        return;
    Settings& settings = GetSettings();
    char text[kLabelBytes];
    // The label may have been forgotten while the panel still stands, so each one is tested. The
    // text is formatted in bytes first and then widened; both buffers hold kLabelBytes characters.
    auto set = [&text](SpriteLabel* label, const char* format, int value) {
        if (!label)
            return;
        std::snprintf(text, sizeof(text), format, value);
        char16_t wide[kLabelBytes];
        WStringFormatV(wide, kLabelBytes, "%s", text);
        label->SetText(wide);
    };
    set(moneyLabel, "%d $", settings.statistics.techPoints);
    set(xpLabel, "%d XP", settings.statistics.GetXpPoints(nullptr));
    // The wider label sets the width, as the two share one column. With labels of 90 and 120
    // pixels, an indicator of 60 and scale 1 the panel becomes 120 + 60 + 80 = 260 wide, and the
    // press area follows it.
    const int labels = std::max(xpLabel ? xpLabel->width : 0, moneyLabel ? moneyLabel->width : 0);
    playerPanel->width = labels + (rankIndicator ? rankIndicator->width : 0) + acc::U(80);
    if (playerPanelButton)
        playerPanelButton->fixedWidth = playerPanelButton->width = playerPanel->width;
    SetPosition(0, 0);
}

// --- entering, leaving, drawing -------------------------------------------------------------------------------

void AccessoriesMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    if (backButton)
        SetFocus(backButton, nullptr);
    confirmed = false;
    // From here until the slot list is there Update does no more than the base frame's part, and
    // Draw covers the wait.
    waitingForSlots = true;
    ready = true;
    KelvoInventory& inventory = KelvoInventory::Get();
    bool listNow = false;
    // The slot list is asked for only when builds exist. Without builds the objects are requested
    // instead, and the frame goes on waiting until OnGenericInfo is called.
    if (inventory.GetStackCount() > 0)
    {
        hasBuilds = true;
        // Offline the request is refused and no reply comes: the client's fixed slot list is the answer.
        listNow = PlayerRequests::RequestGenericInfo() == -1 && GetServerCommand()->IsOffline();
    }
    else
        InventoryRequests::RequestObjects();
    // A new visit starts with nothing to confirm, whatever was changed during the last one.
    changed = false;
    if (confirmButton)
        confirmButton->Hide();
    ShowTank();
    UpdateXpBar();
    RefreshCurrencyLabels();
    if (infoLabel)
        infoLabel->Hide();
    if (listNow)
    {
        // The same steps as in OnGenericInfo and in the same order: FillSlots reads the excluded
        // kinds and the working build that BuildStacks makes, and ShowTank needs the new preview
        // build.
        waitingForSlots = false;
        BuildStacks();
        FillSlots();
        ShowTank();
        SetPosition(0, 0);
    }
}

void AccessoriesMenuFrame::OnGenericInfo()
{
    // A reply can come when another frame is current, or come again. The flag lets only the first
    // one fill the slots; a second filling would throw away an open list and choices that were not
    // sent yet.
    if (MenuManager::GetInstance()->GetCurrentFrame() == this && waitingForSlots)
    {
        waitingForSlots = false;
        BuildStacks();
        FillSlots();
        ShowTank();
        SetPosition(0, 0);
    }
    if (backButton)
        SetFocus(backButton, nullptr);
}

void AccessoriesMenuFrame::OnInventory()
{
    if (MenuManager::GetInstance()->GetCurrentFrame() != this)
        return;
    // Ends the wait begun by OnAddAccessories or OnRemoveFitted, so slots can be clicked again.
    // The locks are then worked out from the inventory as it is now.
    ready = true;
    UpdateSlotLocks();
}

void AccessoriesMenuFrame::OnAddAccessories()
{
    UnlockAchievement(kAchievementFitted);
    // The cards in the inventory are out of date after the exchange. With ready off OnSlotClicked
    // refuses clicks until OnInventory, so no list is made from the old cards.
    GetProfile()->RequestInventory();
    ready = false;
    {
        // The slot list belongs to the server client and is read under its lock, in a block of its
        // own so that the lock is let go before the rest.
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        const int slots = client->GetDbSlots().Length();
        // The request items are compared with the slot count before ClearRequestItems empties
        // them: with 9 slots it takes at least 9 items. A slot list that is still empty does not
        // count as all filled.
        if (slots > 0 && requestItems.Length() >= slots)
            UnlockAchievement(kAchievementAllSlots);
    }
    ClearRequestItems();
    if (confirmButton && previewStack && workingStack)
        if (StackCfg* stored = KelvoInventory::Get().FindStack(workingStack->GetUniqueID()))
        {
            if (stored->GetUniqueID() == workingStack->GetUniqueID())
            {
                // The database id is put aside because the stored build is emptied and filled from
                // the preview. It must come back as it was, so that later requests still name the
                // same build.
                const uint32_t dbId = stored->m_dbId;
                stored->Clear();
                acc::AssignKeepingItems(stored, previewStack);
                stored->m_dbId = dbId;
                stored->AddDefaultCards();
                KelvoInventory::Get().SaveToDisk();
            }
        }
}

void AccessoriesMenuFrame::Update()
{
    BaseMenuFrame::Update();
    // No slots exist yet, so there is no list to close, price or place.
    if (waitingForSlots)
        return;
    closeTimer += FrameTime;
    // Choosing, cancelling and removing run from callbacks of the selection panel's own buttons,
    // so they only set closePending. The panel is deleted here, after kCloseDelay, when none of
    // its code is running any more. The focus then goes to the slot it was opened from, or to the
    // back button.
    if (closePending && closeTimer > kCloseDelay)
    {
        DeleteSelectionPanel();
        closePending = false;
        HolderDePistol* selected = FindSelectedHolder();
        if (selected && selected->clickButton)
            SetFocus(selected->clickButton, nullptr);
        else if (backButton)
            SetFocus(backButton, nullptr);
    }
    if (slotStrip)
        slotStrip->SetPosition(slotStrip->x - slotStrip->baseX, slotStrip->y - slotStrip->baseY);
    if (!confirmed && selectionPanel && selectionPanel->okButton && selectionPanel->okButton->visible)
    {
        // The price is worked out on each update, so the caption follows both the focused tile and
        // the money. A price above the money is shown half transparent and in light red; a price
        // equal to it can still be paid.
        const float price = ComputeCost();
        char caption[32];
        acc::Format(caption, sizeof(caption), "%0.f$", price);
        if (price > float(acc::Money()))
            selectionPanel->SetOkPriceCaption(0.5f, caption, acc::kLightRed);
        else
            selectionPanel->SetOkPriceCaption(1.0f, caption, acc::kWhite);
    }
    if (selectionPanel && descriptionPanel)
    {
        // Keeps the list beside the description panel while that one slides. On a 1280 wide screen
        // at scale 1, with a description 200 wide at x 0, the list is 1280 - 200 + 15 = 1095 wide
        // and centred at 547 + 200 - 15 = 732. It so reaches from 185 to the right edge, 15 pixels
        // of it under the description.
        selectionPanel->width = ScreenWidth - descriptionPanel->width + acc::U(15);
        if (selectionPanel->list)
            selectionPanel->list->width = selectionPanel->width;
        selectionPanel->baseX =
            selectionPanel->width / 2 + descriptionPanel->x + descriptionPanel->width - acc::U(15);
        selectionPanel->Relayout();
    }
}

void AccessoriesMenuFrame::Draw()
{
    // The sprite is fetched by its number and not owned by this frame, so a scale set on it
    // elsewhere would carry over into what is drawn here.
    if (CSprite* icons = GetSprite(15, false, false))
        icons->scaleX = icons->scaleY = 1.0f;
    MenuFrame::Draw();
    // Counts the extra background draws of this pass, 0 to 2. The first stands for a missing slot
    // list, or for missing builds while online; the second for an inventory reply still awaited.
    // Both can apply at once.
    busyDraws = 0;
    const bool online = !GetServerCommand()->IsOffline();
    if (waitingForSlots || (!hasBuilds && online))
    {
        DrawMenuBackground(false, 0.0f, -float(acc::U(50)), 1.0f);
        ++busyDraws;
    }
    if (!ready)
    {
        DrawMenuBackground(false, 0.0f, -float(acc::U(50)), 1.0f);
        ++busyDraws;
    }
}

void AccessoriesMenuFrame::OnLeave()
{
    ready = true;
    if (descriptionPanel)
        descriptionPanel->Reset();
    // The slots are rebuilt on the next entry, so they go here together with the list open over
    // them. Setting waitingForSlots again keeps Update from working on a frame without slots.
    ClearSlots();
    waitingForSlots = true;
    DeleteSelectionPanel();
    hasBuilds = changed = false;
    HideTank();
    // The remembered item may be one of the buttons just deleted.
    rememberedFocus = nullptr;
    BaseMenuFrame::OnLeave();
}

void AccessoriesMenuFrame::OnTransitionOutEnd()
{
    BaseMenuFrame::OnTransitionOutEnd();
    if (topBar)
        topBar->alpha = 1.0f;
}

void AccessoriesMenuFrame::OnTransitionInEnd()
{
    BaseMenuFrame::OnTransitionInEnd();
    if (MenuScreen* screen = MenuScreen::GetInstance())
        screen->sceneRenderFlag = true;
    if (topBar)
        topBar->alpha = 1.0f;
    if (rememberedFocus)
        SetFocus(rememberedFocus, nullptr);
}

bool AccessoriesMenuFrame::OnBackKey()
{
    // With a list open the key closes only the list and counts as used. While the list is already
    // closing, or when there is none, false leaves the key to the caller.
    if (!selectionPanel || closePending)
        return false;
    selectionPanel->OnCancel();
    return true;
}

void AccessoriesMenuFrame::Back()
{
    InventoryRequests::RequestObjects();
    ExitFrame();
    // Tested only after ExitFrame: if leaving has already run OnLeave, HideTank has deleted the
    // preview and cleared the pointer, and there is nothing left to hand over.
    if (previewStack)
    {
        previewStack->AddDefaultCards();
        if (GameModeMenu* hangar = acc::Hangar())
            hangar->UpdateShownStack(previewStack);
        GetSettings().UpdateSelectedStack(previewStack);
    }
}

void AccessoriesMenuFrame::ExitFrame()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    // Without a single build there is none to select, so the frame is not left by this path.
    if (inventory.GetStackCount() == 0)
        return;
    const int32_t wanted = int32_t(GetSettings().options.selectedTankUniqueID);
    // If no build has the wanted id, index 0 stands and the first build becomes the selected one,
    // which is written to the settings below.
    int index = 0;
    for (int i = 0; i < inventory.GetStackCount(); ++i)
        if (inventory.GetStack(i)->GetUniqueID() == wanted)
        {
            index = i;
            break;
        }
    MenuManager::GetInstance()->GoBack();
    StackCfg* build = inventory.GetStack(index);
    if (GameModeMenu* hangar = acc::Hangar())
    {
        hangar->RemoveShownTank();
        MenuCamera* camera = hangar->GetMenuCamera();
        // In camera mode 4 the selection in the hangar is left alone; only the settings take the
        // build's id. OnConfirm makes the same exception.
        if (!camera || camera->mode != 4)
            hangar->SelectStack(build->GetUniqueID());
    }
    GetSettings().options.selectedTankUniqueID = build->GetUniqueID();
    GetSettings().Save();
    if (descriptionPanel)
    {
        descriptionPanel->Reset();
        descriptionPanel->HideComparison(false);
    }
    ClearSlots();
    GetProfile()->RequestInventory();
}

void AccessoriesMenuFrame::OnExitCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->ExitFrame(); }

void AccessoriesMenuFrame::OpenMarket()
{
    MarketMenuFrame* market = GetMarketMenuFrame();
    // Set before the frame is shown, so that the market already knows where it was opened from
    // when it is entered.
    market->openedFrom = MarketMenuFrame::kFromAccessories;
    MenuManager::GetInstance()->ShowFrame(market, true);
}

void AccessoriesMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    // A tutorial step with an index below 5 is broken off when the frame slides away, as it could
    // not be finished from another frame.
    if (tutorial && tutorial->GetCurrentIndex() < 5)
        AbortMetaGameTutorialStep();
}

// --- the top-bar buttons --------------------------------------------------------------------------------------

void AccessoriesMenuFrame::OnAssemblyCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OpenAssembly(); }
void AccessoriesMenuFrame::OnPaintingCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OpenPainting(); }
void AccessoriesMenuFrame::OnViewTankCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OnViewTank(); }
void AccessoriesMenuFrame::OnProfileCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OpenProfile(); }

void AccessoriesMenuFrame::OpenAssembly()
{
    InventoryRequests::RequestObjects();
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(true);
    assembly->title->SetTextId(TankAssembleMenuFrame::kTextEditMode);
    // The assembly frame loads the selected build from the settings, so the preview has to be
    // stored there before LoadStack below; otherwise the accessories shown here would be missing
    // from what it edits.
    if (previewStack)
    {
        previewStack->AddDefaultCards();
        if (GameModeMenu* hangar = acc::Hangar())
            hangar->UpdateShownStack(previewStack);
        GetSettings().UpdateSelectedStack(previewStack);
    }
    assembly->LoadStack(GetSettings().GetSelectedStack());
    MenuManager::GetInstance()->ShowFrame(assembly, false);
}

void AccessoriesMenuFrame::OpenPainting()
{
    if (previewStack)
    {
        // A candidate that was only focused is still in the preview. Rebuilding it from the filled
        // slots first keeps such a card out of the build that is stored and painted.
        RebuildPreview();
        previewStack->AddDefaultCards();
        if (GameModeMenu* hangar = acc::Hangar())
            hangar->UpdateShownStack(previewStack);
        GetSettings().UpdateSelectedStack(previewStack);
    }
    TankPaintingMenuFrame* painting = TankPaintingMenuFrame::GetInstance();
    painting->openedFromAssembly = false;
    MenuManager::GetInstance()->ShowFrame(painting, true);
}

void AccessoriesMenuFrame::OnViewTank()
{
    if (previewStack)
        if (MenuScreen* screen = MenuScreen::GetInstance())
            screen->SetTankDisplay(true);
}

// --- the 3D preview -------------------------------------------------------------------------------------------

void AccessoriesMenuFrame::ShowTank() { ShowHangarPreview(acc::Hangar(), previewStack, previewTank, previewDef); }

void AccessoriesMenuFrame::HideTank()
{
    // The tank is taken out of the hangar before the build it was made from is deleted. The last
    // line also frees the copy of the card shown last.
    RemoveHangarPreview(acc::Hangar(), previewTank, previewDef);
    delete previewStack;
    previewStack = nullptr;
    SetLastPreviewCard(nullptr);
}

void AccessoriesMenuFrame::SetLastPreviewCard(const CardCfg* card)
{
    // A copy: the tiles and slot buttons that show the card go before the frame is done with it.
    if (card == lastPreviewCard)
        return;
    // The new copy is made before the old one is freed, and a null card simply leaves none.
    CardCfg* copy = acc::CopyOf(card);
    delete lastPreviewCard;
    lastPreviewCard = copy;
}

// --- the slot list --------------------------------------------------------------------------------------------

bool AccessoriesMenuFrame::IsExcluded(int value) const
{
    for (int v : excludedKinds)
        if (v == value)
            return true;
    return false;
}

// Makes two copies of the selected build: workingStack is what is fitted and paid for,
// previewStack is what the hangar shows. Both leave out the cards whose subtype is excluded. These
// are not lost, since they stay on the selected build, from which AppendRequestItems adds them to
// a request. Without a selected build both copies are empty.
void AccessoriesMenuFrame::BuildStacks()
{
    delete previewStack;
    delete workingStack;
    previewStack = workingStack = nullptr;
    SetLastPreviewCard(nullptr);
    fittedCards.Clear();
    workingStack = new StackCfg();
    if (const StackCfg* selected = GetSettings().GetSelectedStack())
        acc::AssignKeepingItems(workingStack, selected);
    // Runs on the complete build: the gun and the tracks decide what is excluded, so nothing may
    // be taken out before.
    BuildExcludedKinds(workingStack);
    // Runs backwards because RemoveAt shifts the later cards down; going forwards would step over
    // the card after a removed one.
    for (int i = workingStack->cards.Length() - 1; i >= 0; --i)
    {
        const CardCfg* card = workingStack->cards.At(i);
        if (card->cardData && IsExcluded(card->cardData->subtype))
        {
            workingStack->cards.RemoveAt(i);
        }
    }
    previewStack = new StackCfg();
    acc::AssignKeepingItems(previewStack, workingStack);
}

// Collects the accessory kinds this tank cannot use. A rocket gun rules out the eight kinds below,
// a track skirt component rules out RAM, and the tank classes 5, 6 and 7 rule out the turret
// upgrade. That last kind can be entered twice, which changes nothing, as IsExcluded only asks
// whether a value is there.
void AccessoriesMenuFrame::BuildExcludedKinds(const StackCfg* build)
{
    excludedKinds.Clear();
    if (!build)
        return;
    const CardCfg* gun = nullptr;
    // Only the first gun of the build counts.
    for (const CardCfg* card : build->cards)
        if (acc::CardType(card) == CARD_GUN)
        {
            gun = card;
            break;
        }
    if (gun && gun->cardData->subtype == WPN_ROCKETS)
        for (int v : {int(PROJ_MINE), int(PROJ_MORTAR), int(WPN_MORTAR), int(WPN_MINE), int(ANTENNA), int(RADAR),
                      int(VISOR), int(ACC_UPGRADE_TURRET)})
            excludedKinds.Add(v);
    for (const CardCfg* card : build->cards)
    {
        const ComponentCfg* component = acc::ComponentOf(card);
        if (component && component->type == TRACK_SKIRT)
        {
            excludedKinds.Add(RAM);
            break;
        }
    }
    const int tankClass = build->GetTankClass();
    if (tankClass >= 5 && tankClass <= 7)
        excludedKinds.Add(ACC_UPGRADE_TURRET);
}

void AccessoriesMenuFrame::FillSlots()
{
    // The old slots are deleted first, and the list of panels is emptied as well, so that
    // FindSelectedHolder can only meet the panels made below.
    ClearSlots();
    GetHolderList().Clear();
    const DbPlayerProfile* profile = GetProfile()->GetPlayerProfile();
    Array<DbSlot> entries;
    {
        // The entries are copied under the client's lock and used after it is let go, so the lock
        // is not held while the panels are built and the inventory is searched.
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        for (const DbSlot* entry : client->GetDbSlots())
            entries.Add(*entry);
    }
    for (const DbSlot& entry : entries)
    {
        // Only category 0 gets a slot here. An excluded kind gets none, so its card cannot be
        // swapped or removed in this frame.
        if (entry.cat != 0 || IsExcluded(entry.subtype))
            continue;
        CardButton* button = new CardButton(CardButton::kCardSprite, 1, nullptr);
        button->highlightMode = 1;
        button->hovered = 1;
        // Without a profile no slot is locked by level at this point. The same rule is used below
        // when the filled slots are opened again.
        if (profile && profile->level < entry.level)
        {
            button->unselectable = 1;
            button->locked = 1;
        }
        button->requiredLevel = entry.level;
        SlotItem* slot = new SlotItem();
        slot->button = button;
        slot->category = entry.cat;
        slot->kind = entry.subtype;
        slot->requiredLevel = entry.level;
        // No card in the inventory fits, so the slot cannot be opened. When the level is already
        // reached the lock text is hidden, since it would name a level the player has.
        if (!HasFittingAccessory(slot, false))
        {
            button->locked = 1;
            button->unselectable = 1;
            if (acc::SavedLevel() >= slot->requiredLevel)
                button->hideLockText = 1;
        }
        HolderDePistol* panel = new HolderDePistol(slot);
        panel->owner = this;
        panel->clickHandler = &OnSlotClickedCallback;
        slotStrip->AddItem(panel);
        // Each slot starts as empty; AssignFittedAccessories, called after the loop, moves those
        // that have a card to filledSlots.
        emptySlots.Add(slot);
        holders.Add(panel);
    }
    SetPosition(0, 0);
    slotStrip->padY = acc::U(4);
    AssignFittedAccessories();
    // A fitted card can be removed or exchanged even when the inventory holds no other one for the
    // slot. The lock set above for want of a free card is therefore taken off, but a lock by level
    // stays.
    for (SlotItem* slot : filledSlots)
        if (slot->button && (!profile || profile->level >= slot->requiredLevel))
        {
            slot->button->locked = 0;
            slot->button->unselectable = 0;
            slot->button->hideLockText = 0;
        }
    // Starts the strip at its far end: on a 1280 wide screen with 1900 pixels of content the
    // offset is 1280 - 1900 + 10 = -610. ResetScroll is told whether this is the first time in the
    // run.
    slotStrip->scrollX = float(ScreenWidth - slotStrip->contentW + 10);
    const bool first = !OpeningScrollShown();
    slotStrip->ResetScroll(first);
    OpeningScrollShown() = true;
    if (backButton)
        SetFocus(backButton, nullptr);
    HolderDePistol* firstPanel = GetFirstHolder();
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    // The tutorial step is started only if its first slot can really be clicked and the step was
    // not completed before.
    if (firstPanel && !firstPanel->locked && firstPanel->GetCardButton() &&
        !firstPanel->GetCardButton()->unselectable && tutorial && !MetaGameTutorial::IsStepCompleted(3))
        StartMetaGameTutorialStep(3);
}

// Takes down what FillSlots built, and the order matters. The selection panel goes first because
// its target tile is a slot's button. The strip's children go next, as the panels write to their
// slots when a button goes, and the slots themselves last. Being in one of the two lists only,
// each slot is deleted once.
void AccessoriesMenuFrame::ClearSlots()
{
    holders.Clear();
    currentSlot = nullptr;
    DeleteSelectionPanel();
    if (slotStrip)
        slotStrip->RemoveAllChildren(true);
    fittedCards.Clear();
    for (SlotItem* slot : emptySlots)
        delete slot;
    for (SlotItem* slot : filledSlots)
        delete slot;
    emptySlots.Clear();
    filledSlots.Clear();
    ClearCandidates();
}

void AccessoriesMenuFrame::AssignFittedAccessories()
{
    if (!workingStack)
        BuildStacks();
    fittedCards.Clear();
    // Each accessory of the build takes the first empty slot that accepts it, so two cards of one
    // kind fill two slots in list order. A card for which no slot is left stays in the build but
    // is not shown in the strip.
    for (CardCfg* card : workingStack->cards)
    {
        if (!card->cardData || IsExcluded(card->cardData->subtype) || !acc::IsAccessoryType(card))
            continue;
        for (int i = 0; i < emptySlots.Length(); ++i)
        {
            SlotItem* slot = emptySlots[i];
            if (!SlotKindAccepts(slot->kind, card))
                continue;
            // Taking the slot out at once keeps the next card from finding it; the break below
            // ends the loop over a list that has just changed.
            emptySlots.RemoveAt(i);
            if (slot->button)
            {
                slot->button->showFace = 1;
                slot->button->SetCard(card);
                // The item id is set again on the card the button now holds. HasFittingAccessory
                // and OnSlotClicked compare it to tell which owned copy is fitted, and the
                // requests are made from the same card.
                if (CardCfg* copy = const_cast<CardCfg*>(slot->button->GetCard()))
                    copy->itemId = card->itemId;
                slot->button->Reveal();
            }
            fittedCards.Add(card);
            filledSlots.Add(slot);
            break;
        }
    }
    if (descriptionPanel && previewStack)
    {
        // The fitted state is shown and committed first, so it is what later candidates are
        // measured against.
        descriptionPanel->ShowStack(previewStack);
        descriptionPanel->CommitValues();
        descriptionPanel->HideComparison(false);
    }
}

const ComponentCfg* AccessoriesMenuFrame::FindPartComponent(int cardType) const
{
    if (!workingStack)
        return nullptr;
    for (const CardCfg* card : workingStack->cards)
        if (acc::CardType(card) == cardType)
            return acc::ComponentOf(card);
    return nullptr;
}

bool AccessoriesMenuFrame::FitsTankParts(const CardCfg* card) const
{
    // A card without a component fits nowhere. For the others one matching slot on the body or on
    // the turret is enough; the build is read from workingStack, so a candidate in the preview has
    // no influence.
    const ComponentCfg* own = acc::ComponentOf(card);
    if (!own)
        return false;
    for (int part : {int(CARD_BODY), int(CARD_TURRET)})
        if (const ComponentCfg* component = FindPartComponent(part))
            for (const SlotCfg* slot : component->slots)
                if (slot->Fits(own))
                    return true;
    return false;
}

bool AccessoriesMenuFrame::HasFittingAccessory(const SlotItem* slot, bool excludeFitted)
{
    if (!slot)
        return false;
    KelvoInventory& inventory = KelvoInventory::Get();
    bool any = false;
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        const CardCfg* card = inventory.GetCard(i);
        if (!SlotKindAccepts(slot->kind, card))
            continue;
        if (excludeFitted)
        {
            bool fitted = false;
            // The item ids are compared, so another copy still counts as free: with item 41
            // fitted, the inventory's item 41 is passed over while item 57 of the same card is
            // accepted.
            for (const SlotItem* filled : filledSlots)
                if (filled->button && filled->button->GetCard() &&
                    filled->button->GetCard()->itemId == card->itemId)
                    fitted = true;
            if (fitted)
                continue;
        }
        // The upgrade kinds need no matching slot on a tank part, so one such card is enough. The
        // test relies on the kinds between the gun and the turret upgrade standing next to each
        // other in the enum; OnSlotClicked uses the same range.
        if (slot->kind >= ACC_UPGRADE_GUN && slot->kind <= ACC_UPGRADE_TURRET)
            return true;
        any = any || FitsTankParts(card);
    }
    return any;
}

// Works out the locks of the empty slots again after the inventory or the fitted cards have
// changed. Filled slots are not touched, since their card can be taken out in any case.
void AccessoriesMenuFrame::UpdateSlotLocks()
{
    const int level = acc::SavedLevel();
    for (SlotItem* slot : emptySlots)
    {
        CardButton* button = slot->button;
        if (!button)
            continue;
        if (HasFittingAccessory(slot, true))
        {
            button->locked = 0;
            button->hideLockText = 0;
            button->unselectable = 0;
        }
        else
        {
            button->locked = 1;
            button->unselectable = 1;
            if (level >= slot->requiredLevel)
                button->hideLockText = 1;
        }
        // The level has the last word: a slot that needs level 12 stays locked at level 8 even if
        // a fitting accessory was found above.
        if (level < slot->requiredLevel)
        {
            button->unselectable = 1;
            button->locked = 1;
        }
    }
}

// --- fitting and paying ---------------------------------------------------------------------------------------

int AccessoriesMenuFrame::CompareCandidates(const CardCfg* a, const CardCfg* b)
{
    // The higher effective level comes first, so a card of level 5 stands before one of level 3;
    // at equal levels the lower type and then the lower subtype leads. Cards equal in all three
    // return 0, and their order is then left to the sort.
    const int la = a->GetEffectiveLevel(), lb = b->GetEffectiveLevel();
    if (la != lb)
        return la > lb ? -1 : 1;
    const int ta = acc::CardType(a), tb = acc::CardType(b);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    const int sa = a->cardData ? a->cardData->subtype : 0, sb = b->cardData ? b->cardData->subtype : 0;
    if (sa != sb)
        return sa < sb ? -1 : 1;
    return 0;
}

// Only the pointers are dropped: the candidates belong to the inventory or to the working build.
void AccessoriesMenuFrame::ClearCandidates() { candidates.Clear(); }

void AccessoriesMenuFrame::ClearRequestItems()
{
    // Unlike the candidates, these items were made for the request and belong to the frame.
    for (DbItem* item : requestItems)
        delete item;
    requestItems.Clear();
}

void AccessoriesMenuFrame::DeleteSelectionPanel()
{
    if (!selectionPanel)
        return;
    // The member is cleared before the panel is taken apart, so that anything called on the way
    // already sees no open list. The panel leaves the input order and the child list before it is
    // deleted.
    SelectionMenuFrame* panel = selectionPanel;
    selectionPanel = nullptr;
    DeprioritizeChildInput(panel);
    RemoveChild(panel);
    delete panel;
}

void AccessoriesMenuFrame::OnSlotClickedCallback(AccessoriesMenuFrame* owner, HolderDePistol* panel)
{
    owner->OnSlotClicked(panel);
}

void AccessoriesMenuFrame::OnCandidateFocusedCallback(void* frame, CardButton* tile)
{
    static_cast<AccessoriesMenuFrame*>(frame)->OnCandidateFocused(tile);
}

void AccessoriesMenuFrame::OnFitChosenCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OnFitChosen(); }

void AccessoriesMenuFrame::OnChoiceCancelledCallback(void* frame)
{
    static_cast<AccessoriesMenuFrame*>(frame)->OnChoiceCancelled();
}

void AccessoriesMenuFrame::OnRemoveFittedCallback(void* frame)
{
    static_cast<AccessoriesMenuFrame*>(frame)->OnRemoveFitted();
}

void AccessoriesMenuFrame::OnConfirmCallback(void* frame) { static_cast<AccessoriesMenuFrame*>(frame)->OnConfirm(); }

void AccessoriesMenuFrame::OnSlotClicked(HolderDePistol* panel)
{
    // While an inventory reply is awaited a list could offer cards that are already used, so the
    // click is dropped.
    if (!ready || !panel)
        return;
    GameModeMenu* hangar = acc::Hangar();
    if (hangar)
        hangar->SetMenuTarget(previewTank);
    // A list that is still closing from the slot before goes at once. The flag has to be cleared
    // with it, or Update would delete the new list when the old delay runs out.
    DeleteSelectionPanel();
    closePending = false;

    currentSlot = nullptr;
    bool filled = false;
    // The slot is found by its button, and which of the two lists it is in tells whether it holds
    // a card.
    for (SlotItem* slot : filledSlots)
        if (slot->button && slot->button == panel->GetCardButton())
        {
            currentSlot = slot;
            filled = true;
        }
    if (!currentSlot)
        for (SlotItem* slot : emptySlots)
            if (slot->button && slot->button == panel->GetCardButton())
                currentSlot = slot;
    if (!currentSlot)
        return;
    const CardCfg* slotCard = filled && currentSlot->button ? currentSlot->button->GetCard() : nullptr;

    ClearCandidates();
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        CardCfg* card = inventory.GetCard(i);
        // Another copy of the card already fitted would change nothing, so it is not offered.
        if (slotCard && acc::SameCard(card, slotCard) && card->itemId != slotCard->itemId)
            continue;
        if (!SlotKindAccepts(currentSlot->kind, card))
            continue;
        bool shownElsewhere = false;
        // Compares the item id too, so only the very copy sitting in a slot is left out. This
        // covers the clicked slot itself, whose card is put in front further down.
        for (const SlotItem* slot : filledSlots)
            if (slot->button && acc::SameItem(slot->button->GetCard(), card))
                shownElsewhere = true;
        if (!shownElsewhere)
            candidates.Add(card);
    }
    // An empty slot with nothing to offer opens no list. A filled one goes on, because its card
    // can still be removed.
    if (candidates.IsEmpty() && !filled)
        return;
    if (currentSlot->kind < ACC_UPGRADE_GUN || currentSlot->kind > ACC_UPGRADE_TURRET)
        for (int i = candidates.Length() - 1; i >= 0; --i)
            if (!FitsTankParts(candidates[i]))
                candidates.RemoveAt(i);
    // The fitted card is the build's, not a free one: it leads the list.
    const CardCfg* fitted = nullptr;
    if (filled)
        for (const CardCfg* card : fittedCards)
            if (acc::SameCard(card, slotCard))
            {
                fitted = card;
                break;
            }
    if (candidates.Length() > 1)
        acc::SortWithIndex(candidates, 0, candidates.Length() - 1, &CompareCandidates);
    int selectedIndex = 0;
    if (fitted)
    {
        // Inserted after sorting, so the fitted card stays first whatever its level is.
        candidates.Insert(0, const_cast<CardCfg*>(fitted));
        selectedIndex = acc::SameCard(slotCard, fitted) ? 0 : 1;
    }
    // Keeps a copy of the slot's card as the one shown last. The loop below selects its first
    // match in the list; for an empty slot there is no such card and the first candidate stays
    // selected.
    SetLastPreviewCard(currentSlot->button ? currentSlot->button->GetCard() : nullptr);
    if (lastPreviewCard)
        for (int i = 0; i < candidates.Length(); ++i)
            if (acc::SameCard(candidates[i], lastPreviewCard))
            {
                selectedIndex = i;
                break;
            }
    if (candidates.IsEmpty())
        return;

    // Drops a candidate that was focused in an earlier list but not chosen, so that the
    // description below starts from what is fitted.
    RebuildPreview();
    if (descriptionPanel && previewStack)
    {
        descriptionPanel->Reset();
        descriptionPanel->HideComparison(false);
        descriptionPanel->ShowStack(previewStack);
        descriptionPanel->CommitValues();
        descriptionPanel->Update();
    }

    const int descriptionWidth = descriptionPanel ? descriptionPanel->width : 0;
    const int panelWidth = width - descriptionWidth;
    selectionPanel = new SelectionMenuFrame(panelWidth, MenuManager::TextOfId(SlotKindNameTextId(currentSlot->kind)), 1);
    // The owner, the callbacks and the target tile are set before SetCards. With notifyOnFill on,
    // filling the list reports a selection, and OnCandidateFocused then needs them and the
    // selectionPanel member in place.
    selectionPanel->owner = this;
    selectionPanel->selectNotification = &OnCandidateFocusedCallback;
    selectionPanel->okNotification = &OnFitChosenCallback;
    selectionPanel->cancelNotification = &OnChoiceCancelledCallback;
    selectionPanel->extraNotification = &OnRemoveFittedCallback;
    selectionPanel->notifyOnFill = true;
    selectionPanel->gatherX = float(selectionPanel->width) / 2.0f;
    selectionPanel->targetTile = currentSlot->button;
    selectionPanel->SetCards(candidates, selectedIndex, false, true);
    selectionPanel->AddButtons(true, true, false);
    const CardCfg* tileCard = selectionPanel->GetSelectedTile() ? selectionPanel->GetSelectedTile()->GetCard() : nullptr;
    // Marks a price the player cannot pay from the first frame on. It is skipped when the fitted
    // card is the only one listed, as there is nothing to buy.
    if (!(filled && candidates.Length() <= 1) && tileCard && float(acc::Money()) < float(acc::InstallCost(tileCard)))
    {
        char caption[32];
        acc::Format(caption, sizeof(caption), "%0.f$", float(acc::InstallCost(tileCard)));
        selectionPanel->SetOkPriceCaption(0.5f, caption, acc::kLightRed);
    }
    // The list of a filled slot opens on the fitted card, which can only be taken out. The OK
    // button is therefore hidden and an extra button shows the price of removing; it returns when
    // another tile is focused.
    if (filled)
    {
        if (selectionPanel->okButton)
            selectionPanel->okButton->Hide();
        selectionPanel->Relayout();
        char caption[32];
        const int removeCost = acc::RemoveCost(slotCard);
        acc::Format(caption, sizeof(caption), "%.0f$", float(removeCost));
        char16_t wide[32];
        WStringFormatV(wide, 32, "%s", caption);
        selectionPanel->AddExtraButton(wide);
        if (acc::Money() < removeCost)
            acc::SetCaptionColour(selectionPanel->extraButton, 0.5f, acc::kLightRed);
    }
    selectionPanel->AddSellButton(filled);
    selectionPanel->AddViewButton();

    selectionPanel->anchorMode = MENU_ANCHOR_OFFSET;
    selectionPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    const int descriptionX = descriptionPanel ? descriptionPanel->baseX : 0;
    // A first place in the middle of the space beside the description: with a frame 1280 wide and
    // a description 200 wide at 0 it is 1080 / 2 + 200 = 740. Update then sets it from the panels'
    // actual widths.
    selectionPanel->baseX = (width - descriptionWidth - descriptionX) / 2 + descriptionWidth;
    selectionPanel->baseY = bottomBar->baseY - (slotStrip ? slotStrip->height : 0) + acc::U(14);
    selectionPanel->SetSlideTargetsEx(float(selectionPanel->baseX), float(selectionPanel->baseY),
                                      float(selectionPanel->baseX), float(selectionPanel->baseY + acc::U(500)));
    AddItem(selectionPanel);
    // The list reaches a little under the description panel, so that panel is brought back to the
    // front after the list was added.
    if (descriptionPanel && descriptionPanel->parent)
        descriptionPanel->parent->BringChildToFront(descriptionPanel);
    PrioritizeChildInput(selectionPanel);
    selectionPanel->Relayout();
    // Nothing is to be confirmed while a choice is open; OnFitChosen, OnChoiceCancelled and
    // OnRemoveFitted bring the button back when there is a change.
    if (confirmButton)
        confirmButton->Hide();
    if (hangar)
        hangar->SetAccessoryCamera(true);
    if (infoLabel)
    {
        infoLabel->SetText(MenuManager::TextOfId(SlotKindHintTextId(currentSlot->kind)));
        infoLabel->Show();
    }
    if (selectionPanel->GetCancelButton())
        SetFocus(selectionPanel->GetCancelButton(), nullptr);
    SetPosition(0, 0);
}

// Finds the card of the preview that stands for the current slot. That is the slot's own card at
// first, but after a candidate was focused it is that candidate, which is why lastPreviewCard
// counts as well. The result is -1 when the slot has no card there yet; ReplacePreviewCard then
// only adds.
int AccessoriesMenuFrame::PreviewIndexFor() const
{
    const StackCfg* stack = previewStack ? previewStack : workingStack;
    const CardCfg* slotCard = currentSlot && currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    if (!stack)
        return -1;
    for (int i = 0; i < stack->cards.Length(); ++i)
    {
        const CardCfg* card = stack->cards.At(i);
        if (card->cardData && IsExcluded(card->cardData->subtype))
            continue;
        if (acc::SameCard(card, slotCard) || acc::SameCard(card, lastPreviewCard))
            return i;
    }
    return -1;
}

void AccessoriesMenuFrame::SetPanelExtraShown(bool shown)
{
    SelectionMenuFrame* panel = selectionPanel;
    if (!panel || !panel->extraButton)
        return;
    // Taking a child off leaves its parent pointer as it was: only the child list tells whether it is shown.
    const bool onPanel = panel->children.Contains(panel->extraButton);
    if (shown && !onPanel)
        panel->AddItem(panel->extraButton);
    // The button is taken off but not deleted; the panel's extraButton still points to it, so it
    // can be added again when the fitted card gets the focus back.
    if (!shown && onPanel)
        panel->RemoveChild(panel->extraButton);
    panel->Relayout();
}

void AccessoriesMenuFrame::OnCandidateFocused(CardButton* tile)
{
    if (!selectionPanel || !tile || !currentSlot)
        return;
    const CardCfg* tileCard = tile->GetCard();
    const CardCfg* slotCard = currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    // The tile shows the fitted card itself. An item id of -1 on the tile is accepted too, since
    // such a tile has no id to compare. This case offers removal instead of buying and ends here,
    // leaving lastPreviewCard as it was.
    if (slotCard && tileCard && acc::SameCard(tileCard, slotCard) &&
        (tileCard->itemId == slotCard->itemId || tileCard->itemId == -1))
    {
        if (descriptionPanel)
            descriptionPanel->HideComparison(true);
        ReplacePreviewCard(tileCard, PreviewIndexFor());
        SetPanelExtraShown(true);
        if (ResizableButton* extra = selectionPanel->extraButton)
        {
            if (acc::Money() < acc::RemoveCost(slotCard))
                acc::SetCaptionColour(extra, 0.5f, acc::kLightRed);
            else
                acc::SetCaptionColour(extra, 1.0f, acc::kWhite);
            SetFocus(extra, nullptr);
        }
        if (selectionPanel->okButton)
            selectionPanel->okButton->Hide();
        selectionPanel->Relayout();
        return;
    }
    SetPanelExtraShown(false);
    if (selectionPanel->okButton)
    {
        selectionPanel->okButton->Show();
        selectionPanel->Relayout();
        SetFocus(selectionPanel->okButton, nullptr);
    }
    // The index is looked up before SetLastPreviewCard below, because the search needs the
    // candidate shown until now. Going from candidate A to B, it finds A in the preview, and B
    // takes its place instead of being added beside it.
    const int index = PreviewIndexFor();
    // The fitted state is committed to the description first and the preview with the candidate is
    // shown after it, so the panel has both for its comparison.
    ShowFittedBaseline();
    ReplacePreviewCard(tileCard, index);
    SetLastPreviewCard(tileCard);
    if (currentSlot->button)
        currentSlot->button->hovered = 1;
    if (descriptionPanel && previewStack)
        descriptionPanel->ShowStack(previewStack);
    if (GameModeMenu* hangar = acc::Hangar())
        hangar->SetMenuTarget(previewTank);
}

float AccessoriesMenuFrame::ComputeCost() const
{
    if (!selectionPanel || !currentSlot)
        return 0.0f;
    const CardButton* tile = selectionPanel->GetSelectedTile();
    const CardCfg* tileCard = tile ? tile->GetCard() : nullptr;
    if (!tileCard)
        return 0.0f;
    const CardCfg* slotCard = currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    bool filled = false;
    for (const SlotItem* slot : filledSlots)
        filled = filled || slot == currentSlot;
    // Changing a card costs taking out the old one and putting in the new one: 100 for removing
    // and 250 for fitting make 350. The fitted card itself costs nothing, and an empty slot only
    // the fitting. Without a list, slot or tile the price is 0.
    if (filled && slotCard)
    {
        if (acc::SameCard(tileCard, slotCard))
            return 0.0f;
        return float(acc::RemoveCost(slotCard) + acc::InstallCost(tileCard));
    }
    return float(acc::InstallCost(tileCard));
}

void AccessoriesMenuFrame::OnFitChosen()
{
    if (!selectionPanel || !currentSlot)
        return;
    const float price = ComputeCost();
    CardButton* tile = selectionPanel->GetSelectedTile();
    const CardCfg* slotCard = currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    // Too little money closes the list without touching the slot. The tile is given the slot's
    // card back first, through a copy of its own that is freed right after.
    if (float(acc::Money()) < price)
    {
        if (tile)
        {
            CardCfg* keep = acc::CopyOf(slotCard);
            tile->SetCard(keep);
            delete keep;
        }
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        selectionPanel->RemoveButtons();
        DeprioritizeChildInput(selectionPanel);
        closePending = true;
        closeTimer = 0.0f;
        return;
    }
    DeprioritizeChildInput(selectionPanel);
    const CardCfg* chosen = tile ? tile->GetCard() : nullptr;
    // Set once and not cleared by choosing again, so after one change a later choice of the same
    // card is sent as well.
    if (!slotCard || !acc::SameCard(slotCard, chosen))
        changed = true;
    bool filled = false;
    for (int i = 0; i < emptySlots.Length(); ++i)
        if (emptySlots[i] == currentSlot)
        {
            emptySlots.RemoveAt(i);
            break;
        }
    // A slot that was already filled must not be entered twice, because ClearSlots deletes what
    // the list holds and would delete it twice.
    for (SlotItem* slot : filledSlots)
        filled = filled || slot == currentSlot;
    if (!filled)
        filledSlots.Add(currentSlot);
    if (currentSlot->button && chosen)
    {
        currentSlot->button->showFace = 1;
        currentSlot->button->SetCard(chosen);
        if (CardCfg* copy = const_cast<CardCfg*>(currentSlot->button->GetCard()))
            copy->itemId = chosen->itemId;
        currentSlot->button->Reveal();
    }
    // Only the buttons go now: the panel runs this callback and its tile still holds the chosen
    // card. Update deletes it after the delay.
    selectionPanel->RemoveButtons();
    closePending = true;
    closeTimer = 0.0f;
    if (GameModeMenu* hangar = acc::Hangar())
        hangar->SetAssemblyCamera();
    if (changed)
    {
        if (confirmButton)
            confirmButton->Show();
        // Has to follow the changes to the slot and the lists, since the request and the offline
        // exchange are both made from filledSlots.
        SendAccessoryChange(price);
    }
    // The chosen copy is no longer free, so another empty slot of the same kind may have nothing
    // left to offer.
    UpdateSlotLocks();
    RebuildPreview();
    if (descriptionPanel && previewStack)
    {
        descriptionPanel->ShowStack(previewStack);
        descriptionPanel->CommitValues();
        descriptionPanel->HideComparison(true);
    }
    acc::PlayClick();
    if (infoLabel)
        infoLabel->Hide();
}

void AccessoriesMenuFrame::OnChoiceCancelled()
{
    if (!selectionPanel)
        return;
    selectionPanel->RemoveButtons();
    DeprioritizeChildInput(selectionPanel);
    closePending = true;
    closeTimer = 0.0f;
    if (GameModeMenu* hangar = acc::Hangar())
        hangar->SetAssemblyCamera();
    if (changed && confirmButton)
        confirmButton->Show();
    if (descriptionPanel)
        descriptionPanel->HideComparison(true);
    // The focused candidate is still in the preview; building it again from the filled slots
    // brings back what is really fitted.
    RebuildPreview();
    UpdateSlotLocks();
    if (infoLabel)
        infoLabel->Hide();
}

void AccessoriesMenuFrame::OnRemoveFitted()
{
    if (!selectionPanel || !currentSlot)
        return;
    const CardCfg* slotCard = currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    const int price = acc::RemoveCost(slotCard);
    if (acc::Money() < price)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        return;
    }
    // Has to come before the button's card is cleared below, because the card to take out of the
    // preview is found through that button. The price above is read from the same card for the
    // same reason.
    RemoveSlotCardFromPreview();
    changed = true;
    selectionPanel->RemoveButtons();
    DeprioritizeChildInput(selectionPanel);
    if (CardButton* button = currentSlot->button)
    {
        button->SetCard(nullptr);
        button->showFace = 0;
        button->hovered = 0;
    }
    // The slot goes back to the empty ones before the change is sent, so the request and the
    // exchange no longer include it.
    for (int i = 0; i < filledSlots.Length(); ++i)
        if (filledSlots[i] == currentSlot)
        {
            filledSlots.RemoveAt(i);
            emptySlots.Add(currentSlot);
            break;
        }
    closePending = true;
    closeTimer = 0.0f;
    if (GameModeMenu* hangar = acc::Hangar())
        hangar->SetAssemblyCamera();
    if (confirmButton)
        confirmButton->Show();
    SendAccessoryChange(float(price));
    RebuildPreview();
    UpdateSlotLocks();
    if (descriptionPanel && previewStack)
    {
        descriptionPanel->ShowStack(previewStack);
        descriptionPanel->CommitValues();
        descriptionPanel->HideComparison(true);
    }
    InventoryRequests::RequestInventory();
    // Further clicks are refused until the inventory reply arrives, as the removed card is not yet
    // among the free ones.
    ready = false;
    acc::PlayClick();
    if (infoLabel)
        infoLabel->Hide();
}

void AccessoriesMenuFrame::AppendRequestItems()
{
    // The request names everything the build is to keep, not only what changed. The second loop
    // adds the excluded cards, which have no slot here and would otherwise be missing. Callers
    // empty the list first, or items of the last request would be sent again.
    for (const SlotItem* slot : filledSlots)
        if (const CardCfg* card = slot->button ? slot->button->GetCard() : nullptr)
            requestItems.Add(DbItem::FromCardCfg(*card));
    if (const StackCfg* selected = GetSettings().GetSelectedStack())
        for (const CardCfg* card : selected->cards)
            if (card->cardData && IsExcluded(card->cardData->subtype))
                requestItems.Add(DbItem::FromCardCfg(*card));
}

// Does the exchange on the client's own data. The working build still has the old cards and the
// slots show the new ones, so the difference tells what to move. If the build has card A and its
// slot now shows B of the same kind, A goes to the inventory, B leaves it, and the selected build
// is given B in place of A.
void AccessoriesMenuFrame::ExchangeOffline()
{
    if (!workingStack)
        return;
    KelvoInventory& inventory = KelvoInventory::Get();
    Array<const CardCfg*> incoming;
    for (const SlotItem* slot : filledSlots)
    {
        const CardCfg* card = slot->button ? slot->button->GetCard() : nullptr;
        if (!card)
            continue;
        // A card the build already has is not an incoming one, so calling this a second time
        // without a change moves nothing.
        bool held = false;
        for (const CardCfg* mine : workingStack->cards)
            held = held || acc::SameCard(mine, card);
        if (!held)
            incoming.Add(card);
    }
    // Whether a slot still shows one of the build's cards.
    auto shown = [this](const CardCfg* card) {
        for (const SlotItem* slot : filledSlots)
            if (slot->button && acc::SameCard(slot->button->GetCard(), card))
                return true;
        return false;
    };
    MenuManager* manager = MenuManager::GetInstance();
    for (const CardCfg* card : incoming)
    {
        // The card it replaces goes back to the free cards: one of its kind that no slot shows any more.
        const int subtype = card->cardData ? card->cardData->subtype : -1;
        for (int i = 0; i < workingStack->cards.Length(); ++i)
        {
            CardCfg* old = workingStack->cards.At(i);
            if (old->cardData && old->cardData->subtype == subtype && acc::IsAccessoryType(old) && !shown(old))
            {
                inventory.AddCard(acc::CopyOf(old));
                workingStack->cards.RemoveAt(i);
                // One incoming card replaces one old card at most; the loop also has to stop here,
                // as the list has just lost an element.
                break;
            }
        }
        // The card is part of the build from now on, so it may not remain among the free ones as
        // well.
        inventory.DeleteMatchingCard(card);
        CardCfg* copy = acc::CopyOf(card);
        copy->SetCardId(copy->cardId);
        workingStack->cards.PushItem(copy);
        workingStack->AddDefaultCards();
        inventory.SaveToDisk();
        manager->ShowAlertTextWithCallbacks(MenuManager::TextOfId(kTextExchanged), this, &OnExitCallback, nullptr);
    }
    // A removed accessory goes back to the free cards too: leaving it out of the build alone would lose it.
    for (int i = workingStack->cards.Length() - 1; i >= 0; --i)
    {
        CardCfg* old = workingStack->cards.At(i);
        if (acc::IsAccessoryType(old) && !IsExcluded(old->cardData->subtype) && !shown(old))
        {
            inventory.AddCard(acc::CopyOf(old));
            workingStack->cards.RemoveAt(i);
        }
    }
    // The stored build follows the exchange at once: offline there is no reply to bring it.
    if (StackCfg* selected = GetSettings().GetSelectedStack())
    {
        for (int i = selected->cards.Length() - 1; i >= 0; --i)
        {
            CardCfg* card = selected->cards.At(i);
            // The excluded accessories are left on the selected build, since no slot could put
            // them back.
            if (acc::IsAccessoryType(card) && !IsExcluded(card->cardData->subtype))
            {
                selected->cards.RemoveAt(i);
            }
        }
        // The slots are the full set of fitted accessories, so the cards taken out above are
        // replaced by copies of these.
        for (const SlotItem* slot : filledSlots)
            if (const CardCfg* card = slot->button ? slot->button->GetCard() : nullptr)
                selected->cards.PushItem(acc::CopyOf(card));
        selected->AddDefaultCards();
        inventory.SaveToDisk();
    }
}

bool AccessoriesMenuFrame::SendAccessoryChange(float price)
{
    // Callers have tested the price already; this second test makes sure that nothing is sent or
    // exchanged when it cannot be paid.
    if (float(acc::Money()) < price)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        return false;
    }
    ClearRequestItems();
    if (!GetServerCommand()->IsOffline())
    {
        AppendRequestItems();
        // Without a working build the request carries 0 as the build's id. The price is sent as a
        // whole number, cut at the decimal point.
        InventoryRequests::RequestAddAccessories(nullptr, workingStack ? int32_t(workingStack->m_dbId) : 0,
                                                 &requestItems, int32_t(price));
    }
    else
        ExchangeOffline();
    // Comes after the exchange: ExchangeOffline compares the old working build with the slots, and
    // once the preview is copied over it no difference would be left.
    CommitPreview();
    return true;
}

void AccessoriesMenuFrame::OnConfirm()
{
    if (acc::Money() < 0)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        return;
    }
    // Locks each panel, so a click now gives an alert instead of a list. The panels made by the
    // next FillSlots are not affected.
    for (HolderDePistol* panel : GetHolderList())
        panel->locked = true;
    ClearRequestItems();
    if (!GetServerCommand()->IsOffline())
    {
        AppendRequestItems();
        // The price is 0 here because SendAccessoryChange has already sent the price of each
        // change when it was made; sending it again would ask for it twice.
        InventoryRequests::RequestAddAccessories(nullptr, workingStack ? int32_t(workingStack->m_dbId) : 0,
                                                 &requestItems, 0);
    }
    else
        ExchangeOffline();
    if (GameModeMenu* hangar = acc::Hangar())
    {
        hangar->RemoveShownTank();
        if (workingStack)
        {
            MenuCamera* camera = hangar->GetMenuCamera();
            if (!camera || camera->mode != 4)
                hangar->SelectStack(workingStack->GetUniqueID());
            GetSettings().options.selectedTankUniqueID = workingStack->GetUniqueID();
        }
    }
    if (confirmButton)
        confirmButton->Hide();
    // From now on Update no longer writes prices on the OK button.
    confirmed = true;
}

// --- the preview build ----------------------------------------------------------------------------------------

void AccessoriesMenuFrame::CommitPreview()
{
    if (!workingStack || !previewStack)
        return;
    // The pointers in fittedCards belong to the cards of the build emptied here, so the list is
    // made anew from the copied cards. OnSlotClicked takes the leading card of its list from
    // there.
    workingStack->Clear();
    acc::AssignKeepingItems(workingStack, previewStack);
    fittedCards.Clear();
    for (CardCfg* card : workingStack->cards)
        if (acc::IsAccessoryType(card) && !IsExcluded(card->cardData->subtype))
            fittedCards.Add(card);
}

// Brings the preview back to what the slots hold: its accessories are all taken out, also the
// excluded kinds and a focused candidate, and a copy of each filled slot's card is added. The
// other parts of the tank stay as they are.
void AccessoriesMenuFrame::RebuildPreview()
{
    if (!previewStack)
        return;
    for (int i = previewStack->cards.Length() - 1; i >= 0; --i)
    {
        CardCfg* card = previewStack->cards.At(i);
        if (acc::IsAccessoryType(card))
        {
            previewStack->cards.RemoveAt(i);
        }
    }
    for (const SlotItem* slot : filledSlots)
        if (const CardCfg* card = slot->button ? slot->button->GetCard() : nullptr)
            previewStack->cards.PushItem(acc::CopyOf(card));
    previewStack->AddDefaultCards();
    ShowTank();
}

void AccessoriesMenuFrame::ReplacePreviewCard(const CardCfg* card, int index)
{
    if (!previewStack)
        return;
    // An index outside the list, such as the -1 of PreviewIndexFor, removes nothing, and a null
    // card adds nothing. The new card goes to the end and not to the old place, so an index found
    // before this call is no longer valid after it.
    if (index >= 0 && index < previewStack->cards.Length())
    {
        previewStack->cards.RemoveAt(index);
    }
    if (card)
    {
        CardCfg* copy = acc::CopyOf(card);
        copy->SetCardId(copy->cardId);
        previewStack->cards.PushItem(copy);
    }
    previewStack->AddDefaultCards();
    ShowTank();
}

void AccessoriesMenuFrame::ShowFittedBaseline()
{
    if (!workingStack || !descriptionPanel)
        return;
    // A temporary build with the tank's parts and only the cards the slots hold, without the
    // focused candidate. It lives until the end of this method, so its values are shown and
    // committed here, before the caller shows the preview against them.
    StackCfg baseline;
    baseline.Assign(workingStack);
    for (int i = baseline.cards.Length() - 1; i >= 0; --i)
    {
        CardCfg* card = baseline.cards.At(i);
        if (acc::IsAccessoryType(card))
        {
            baseline.cards.RemoveAt(i);
        }
    }
    for (const SlotItem* slot : filledSlots)
        if (const CardCfg* card = slot->button ? slot->button->GetCard() : nullptr)
        {
            CardCfg* copy = acc::CopyOf(card);
            copy->SetCardId(copy->cardId);
            baseline.cards.PushItem(copy);
        }
    baseline.AddDefaultCards();
    descriptionPanel->Reset();
    descriptionPanel->HideComparison(true);
    descriptionPanel->ShowStack(&baseline);
    descriptionPanel->CommitValues();
}

void AccessoriesMenuFrame::RemoveSlotCardFromPreview()
{
    // The card is found through the slot's button, so this works only while the button still has
    // it.
    const CardCfg* slotCard = currentSlot && currentSlot->button ? currentSlot->button->GetCard() : nullptr;
    if (!previewStack || !slotCard)
        return;
    for (int i = 0; i < previewStack->cards.Length(); ++i)
    {
        CardCfg* card = previewStack->cards.At(i);
        // Only the first match goes. If the same card sits in two slots, the other one stays in
        // the preview.
        if (acc::SameCard(card, slotCard))
        {
            previewStack->cards.RemoveAt(i);
            return;
        }
    }
}

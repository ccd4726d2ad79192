// The card selection panel (declared with the garage frames): the row of card tiles the tank assembly, the
// accessories and the trade frames lay over their lower part, with OK, Cancel and the optional sell, extra and
// view buttons.
#include "Menus/GarageMenuFrames.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CardDetailsPanel.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Scales design units to pixels and drops the fraction, so 3 units at a SpriteScale of 1.5 give 4.
int Units(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

constexpr int kListSprite = 14, kListMiddleFrame = 227, kTileBackground = 61;
constexpr int kOkIcon = 321, kCancelIcon = 322, kSellIcon = 323, kExtraIcon = 324, kViewIcon = 252;
constexpr float kFadeTime = 0.5f; // seconds
constexpr int kTextCardTrade = 1235;

// The level the panel checks cards against: the server's record, else the saved statistics.
int PanelPlayerLevel()
{
    if (const DbPlayerProfile* record = GetProfile()->GetPlayerProfile())
        return record->level;
    return GetSettings().statistics.playerLevel;
}

const CardCfg* TileCard(const CardButton* tile) { return tile ? tile->GetCard() : nullptr; }

bool IsClassCard(const CardCfg* card) { return card && card->cardData && card->cardData->type == CARD_CLASS; }

// A missing card or one without card data costs 0, so callers can print the result without a check
// of their own.
int CardPrice(const CardCfg* card)
{
    if (!card || !card->cardData)
        return 0;
    int price = 0;
    CardDetailsPanel::ComputeCosts(*card, &price, nullptr, nullptr);
    return price;
}

// Makes a button in the list sheet's style whose base position is its centre. PlaceButtons counts
// on that when it adds and subtracts half widths. The click callback receives the user pointer,
// which is the panel for the buttons made here.
ResizableButton* MakeButton(int icon, const char* name, MenuCallback click, void* user)
{
    ResizableButton* button = new ResizableButton(static_cast<const char16_t*>(nullptr));
    std::snprintf(button->name, sizeof(button->name), "%s", name);
    button->SetStyle(kListSprite, 3, 4, 5, 1);
    button->minWidth = Units(90);
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    button->SetFrame(icon);
    button->onClick = click;
    button->userData = user;
    button->UpdateSize();
    if (button->width < button->minWidth)
        button->width = button->minWidth;
    // OK's height becomes the height of the button row, so a size of zero or less is replaced to
    // keep the row open.
    if (button->height <= 0)
        button->height = Units(60);
    return button;
}

// The size of a card tile: frame 1 of the card sheet, 150 x 100 units when the sheet is not loaded.
void TileSize(int& w, int& h)
{
    w = Units(150);
    h = Units(100);
    if (CSprite* sheet = GetSprite(CardButton::kCardSprite, false, false))
    {
        int fw = 0, fh = 0;
        // The sheet's size counts only when both sides are positive, so a tile never mixes one
        // side of the frame with one side of the fallback.
        sheet->GetFrameSize(1, &fw, &fh);
        if (fw > 0 && fh > 0)
            w = fw, h = fh;
    }
}
} // namespace

// Makes the panel with its tile list but without buttons; AddButtons adds those later and grows
// the height by their row. Until then the panel is as tall as the list, which takes the middle
// frame's height or, without that frame, a tile plus the top margin twice.
SelectionMenuFrame::SelectionMenuFrame(int panelWidth, const char16_t* titleArgument, int mode)
    : MenuPanel(kListSprite, -1, 0, MENU_LAYOUT_STACKED, panelWidth, 0)
{
    std::snprintf(name, sizeof(name), "%s", "SelectionMenuFrame");
    int frameW = 0, frameH = 0;
    if (CSprite* sheet = GetSprite(kListSprite, false, false))
        sheet->GetFrameSize(kListMiddleFrame, &frameW, &frameH);
    int tileW = 0, tileH = 0;
    TileSize(tileW, tileH);
    listHeight = frameH > 0 ? frameH : tileH + Units(kTileTop) * 2;
    width = panelWidth;
    height = listHeight;
    sizeMode = MENU_SIZE_FIXED;
    anchorMode = MENU_ANCHOR_OFFSET;
    list = new MenuPanel(kListSprite, -1, 0, MENU_LAYOUT_STACKED, panelWidth, listHeight);
    std::snprintf(list->name, sizeof(list->name), "%s", "SelectionList");
    list->sizeMode = MENU_SIZE_FIXED;
    list->anchorMode = MENU_ANCHOR_OFFSET;
    list->baseX = 0;
    list->baseY = 0;
    AddItem(list);
    // The title: text 1631 as a format of one text argument, cut to what the field holds.
    const char16_t* format = MenuManager::TextOfId(kTextTitleFormat);
    char16_t formatted[512] = {};
    // A null argument is formatted as an empty text, and a failed format leaves an empty title
    // instead of a half-written one.
    if (WStringFormatChecked(formatted, 512, format, "w", titleArgument ? titleArgument : u"") < 0)
        formatted[0] = 0;
    int n = 0;
    // The copy stops one short of kTitleSize, which leaves room for the closing zero.
    for (; n < kTitleSize - 1 && formatted[n]; ++n)
        title[n] = formatted[n];
    title[n] = 0;
    priceMode = mode;
    gatherX = float(panelWidth) / 2.0f;
    SetPosition(0, 0);
}

// The other form of the panel: a filled box in the middle of the screen with OK and Cancel and no
// tile list. Both callbacks receive ownerFrame, whereas the buttons made by AddButtons hand over
// the panel itself.
SelectionMenuFrame::SelectionMenuFrame(int slotIndex, void* ownerFrame, MenuCallback onOk, MenuCallback onCancel)
    : MenuPanel(kListSprite, -1, 0, MENU_LAYOUT_STACKED, Units(420), Units(300)), slot(slotIndex)
{
    std::snprintf(name, sizeof(name), "%s", "SelectionMenuFrame");
    colorFill = 1;
    fillColor[0] = 20, fillColor[1] = 30, fillColor[2] = 50, fillColor[3] = 230;
    sizeMode = MENU_SIZE_FIXED;
    anchorMode = MENU_ANCHOR_OFFSET;
    flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    baseX = ScreenWidth / 2;
    baseY = ScreenHeight / 2;
    const int inset = Units(16);
    okButton = new ResizableButton(MENU_TEXT_OK);
    cancelButton = new ResizableButton(MENU_TEXT_CANCEL);
    std::snprintf(okButton->name, sizeof(okButton->name), "%s", "SelectionOkButton");
    std::snprintf(cancelButton->name, sizeof(cancelButton->name), "%s", "CancelButton");
    for (ResizableButton* b : {okButton, cancelButton})
    {
        b->anchorMode = MENU_ANCHOR_OFFSET;
        b->baseY = height - inset;
        b->userData = ownerFrame;
        AddItem(b);
    }
    okButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    okButton->baseX = width - inset;
    cancelButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    cancelButton->baseX = inset;
    okButton->onClick = onOk;
    cancelButton->onClick = onCancel;
    owner = ownerFrame;
}

SelectionMenuFrame::~SelectionMenuFrame()
{
    // SelectedCardButton is shared beyond this panel, so it is cleared only when it points at one
    // of these tiles. This must come before the loop below, because IndexOfTile finds nothing once
    // the tiles are gone.
    if (SelectedCardButton && IndexOfTile(SelectedCardButton) >= 0)
        SelectedCardButton = nullptr;
    // A deleted tile is forgotten by the panel (ForgetItem), so the list shrinks as it goes.
    while (!tiles.IsEmpty())
    {
        CardButton* tile = tiles[tiles.Length() - 1];
        tiles.RemoveAt(tiles.Length() - 1);
        if (list)
            list->RemoveChild(tile);
        delete tile;
    }
    // OK and Cancel taken off the panel (RemoveButtons, or an OK made detached) and the extra button the accessories
    // frame hides by taking it off are still the panel's; those on it go with its children. Taking a child off
    // leaves its parent pointer as it was, so the child list tells.
    for (ResizableButton** b : {&okButton, &cancelButton, &extraButton})
        if (ResizableButton* button = *b;
            button && !children.Contains(button) && (!button->parent || button->parent == this))
        {
            *b = nullptr;
            delete button;
        }
}

// Works once; later calls keep the first button and its callback. The button stores owner as it is
// at this moment, so owner has to be set before the call.
void SelectionMenuFrame::AddRemoveButton(MenuCallback onRemove)
{
    if (removeButton)
        return;
    removeButton = new ResizableButton(kExtraIcon);
    std::snprintf(removeButton->name, sizeof(removeButton->name), "%s", "remove item3");
    removeButton->anchorMode = MENU_ANCHOR_OFFSET;
    removeButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    removeButton->baseX = Units(16);
    removeButton->baseY = Units(16);
    removeButton->userData = owner;
    removeButton->onClick = onRemove;
    AddItem(removeButton);
}

// Takes the entries in their order: with the first used, the second unavailable and the third
// free, the third one's card id is returned. -1 means that none is free.
int SelectionMenuFrame::FirstSelectableCard() const
{
    for (const Entry& e : entries)
        if (!e.used && !e.unavailable)
            return e.cardId;
    return -1;
}

// Asks both the tiles and the entries. A panel with neither gives true, since AllCardsLocked is
// true for an empty row and FirstSelectableCard returns -1.
bool SelectionMenuFrame::HasNoSelectableCard() const { return AllCardsLocked() && FirstSelectableCard() < 0; }

// Clears the panel's own pointers to a control before the base class lets go of it, so the null
// checks in the other methods hold. Nothing is deleted here.
void SelectionMenuFrame::ForgetItem(MenuItem* item)
{
    for (ResizableButton** b :
         {&okButton, &cancelButton, &extraButton, &sellButton, &viewButton, &removeButton, &emptyButton})
        if (*b == item)
            *b = nullptr;
    if (item == noCardsLabel)
        noCardsLabel = nullptr;
    if (item == list)
        list = nullptr;
    for (int i = 0; i < tiles.Length(); ++i)
        if (tiles[i] == item)
        {
            // The tiles behind the removed one move up by one, so an index taken earlier no longer
            // fits.
            tiles.RemoveAt(i);
            break;
        }
    if (item == selectedTile)
        selectedTile = nullptr;
    MenuPanel::ForgetItem(item);
}

int SelectionMenuFrame::IndexOfTile(const CardButton* tile) const
{
    for (int i = 0; i < tiles.Length(); ++i)
        if (tiles[i] == tile)
            return i;
    return -1;
}

// No tile counts as locked, so a caller can pass the selection unchecked. Besides the two flags
// the card's own level is compared: a level 7 card is locked for a player of level 6 and open at
// level 7.
bool SelectionMenuFrame::TileLocked(const CardButton* tile)
{
    if (!tile)
        return true;
    if (tile->unselectable || tile->locked)
        return true;
    const CardCfg* card = tile->GetCard();
    return card && card->level > PanelPlayerLevel();
}

// Looks at the flags alone, not at the card levels as TileLocked does. An empty row gives true.
bool SelectionMenuFrame::AllCardsLocked() const
{
    for (const CardButton* tile : tiles)
        if (!tile->unselectable && !tile->locked)
            return false;
    return true;
}

// --- buttons ------------------------------------------------------------------------------------------------

void SelectionMenuFrame::AddButtons(bool addCancel, bool check, bool okDetached)
{
    // Stored for later as well: OnOk refuses locked cards and Update dims OK only while this is
    // set.
    levelCheck = check;
    if (!okButton)
    {
        // Made only when there is none yet, so a second call adds just what is missing. With
        // okDetached the button is held by the panel's member but is not among its children.
        okButton = MakeButton(kOkIcon, "SelectionOkButton", &OnOkClicked, this);
        okButton->customTextColor = 1;
        if (!okDetached)
            AddItem(okButton);
    }
    if (addCancel && !cancelButton)
    {
        cancelButton = MakeButton(kCancelIcon, "CancelButton", &OnCancelClicked, this);
        AddItem(cancelButton);
    }
    // The buttons form a row above the tiles.
    height = listHeight + okButton->height;
    // The list moves down by what the panel grew: with a list 120 high and OK 60 high, the panel
    // becomes 180 high and the list starts at 60. A detached OK counts too.
    list->baseY = okButton->height;
    if (levelCheck)
    {
        // OK is hidden when no tile holds a card within the player's level. The tiles are judged
        // as they stand now, so they have to be filled before this call; with an empty row OK
        // hides as well.
        bool anyWithin = false;
        const int level = PanelPlayerLevel();
        for (const CardButton* tile : tiles)
            if (const CardCfg* card = tile->GetCard(); card && card->level <= level)
                anyWithin = true;
        if (!anyWithin)
            okButton->Hide();
    }
    PlaceButtons();
    SetPosition(0, 0);
}

// Lays the row out from OK's centre, with every base position a button centre. In a panel 800 wide
// with buttons 100 wide, OK sits at 400 and Cancel at 300, and the sell button follows at 500.
// With okLeftAtCentre OK moves to 450, covering 400 to 500, and its neighbours shift with it.
// Widths must be final before the call.
void SelectionMenuFrame::PlaceButtons()
{
    if (emptyButton)
    {
        emptyButton->baseX = width / 2;
        emptyButton->baseY = emptyButton->height / 2;
    }
    if (!okButton)
        return;
    const int rowY = okButton->height / 2;
    okButton->baseX = okLeftAtCentre ? width / 2 + okButton->width / 2 : width / 2;
    okButton->baseY = rowY;
    const int okLeft = okButton->baseX - okButton->width / 2, okRight = okButton->baseX + okButton->width / 2;
    if (cancelButton)
    {
        cancelButton->baseX = okLeft - cancelButton->width / 2;
        cancelButton->baseY = rowY;
    }
    int right = okRight;
    if (sellButton)
    {
        sellButton->baseX = right + sellButton->width / 2;
        sellButton->baseY = rowY;
        // A hidden sell button keeps its width in the row, so the extra button does not jump when
        // Update shows or hides it.
        right += sellButton->width;
    }
    if (extraButton)
    {
        // When OK is not on the panel, the extra button starts at Cancel's right edge, which is
        // the place OK leaves free.
        const bool okAttached = okButton->parent == this;
        const int from = okAttached ? right : (cancelButton ? cancelButton->baseX + cancelButton->width / 2 : right);
        extraButton->baseX = from + extraButton->width / 2;
        extraButton->baseY = rowY;
    }
    if (viewButton)
    {
        // Stands to the left of Cancel while Cancel is on the panel, otherwise one OK width to the
        // left of OK's centre.
        viewButton->baseX = cancelButton && cancelButton->parent == this
                                ? cancelButton->baseX - cancelButton->width / 2 - viewButton->width / 2
                                : okButton->baseX - okButton->width;
        viewButton->baseY = rowY;
    }
}

void SelectionMenuFrame::AddExtraButton(const char16_t* caption)
{
    // The row is measured from OK, so nothing happens until AddButtons has made it. A second call
    // leaves the first button and its caption.
    if (extraButton || !okButton)
        return;
    extraButton = MakeButton(kExtraIcon, "remove item3", &OnExtraClicked, this);
    if (caption)
        extraButton->SetText(caption);
    AddItem(extraButton);
    list->baseY = okButton->height;
    PlaceButtons();
}

void SelectionMenuFrame::AddViewButton()
{
    if (viewButton || !okButton)
        return;
    viewButton = MakeButton(kViewIcon, "remove item4", &OnViewClicked, this);
    AddItem(viewButton);
    viewButton->Hide();
    PlaceButtons();
}

void SelectionMenuFrame::AddSellButton(bool protect)
{
    if (sellButton)
        return;
    sellButton = MakeButton(kSellIcon, "remove item5", &OnSellClicked, this);
    // A placeholder: it stays until UpdateSellPrice gets a card, either from the selection just
    // below or from the next tile clicked.
    sellButton->SetText(u"...");
    AddItem(sellButton);
    // Set before the price update, which reads it to decide how many tiles must remain.
    protectFirst = protect;
    UpdateSellPrice(TileCard(selectedTile));
    // Shown or not, it keeps its enabled state: the tutorial switches it off while it explains.
    if (!protect)
        sellButton->visible = 0;
}

void SelectionMenuFrame::SetOkPriceCaption(float alpha, const char* caption, uint32_t captionColor)
{
    if (!okButton)
        return;
    okButton->SetText(CharToWideTemp(caption ? caption : ""));
    // The colour is unpacked from the lowest byte up: 0xFF804020 becomes 0x20, 0x40, 0x80, 0xFF.
    for (int i = 0; i < 4; ++i)
        okButton->textColor[i] = uint8_t((captionColor >> (8 * i)) & 0xFF);
    // Clamped to 0..1 and rounded, so 0.5 becomes 128. Only the top byte of the button's colour is
    // replaced.
    const int a = int(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f));
    okButton->color = (okButton->color & 0x00FFFFFFu) | (uint32_t(a) << 24);
    // The new caption can change the width, and PlaceButtons needs that width to find the
    // neighbours' places.
    okButton->UpdateSize();
    // OK's left edge at the panel's centre, and the buttons beside it placed from there: placed from OK's
    // centred place, the sell button would lie under OK's right half and take a press meant for OK.
    okLeftAtCentre = true;
    PlaceButtons();
    SetPosition(0, 0);
}

// Brings everything in line after the panel's width has changed. The list takes the width first,
// because PlaceTiles centres the row within the list.
void SelectionMenuFrame::Relayout()
{
    if (list)
        list->width = width;
    PlaceButtons();
    PlaceTiles();
    SetPosition(0, 0);
}

void SelectionMenuFrame::RemoveButtons()
{
    // Only OK and Cancel leave. The panel's height and the list's place stay, so the space of the
    // row remains above the tiles.
    for (ResizableButton* b : {okButton, cancelButton})
        if (b && b->parent == this)
            RemoveChild(b);
    // Detached, the two are still the panel's: they go with it.
    for (CardButton* tile : tiles)
        tile->dirty = 1;
}

// Joins tiles and buttons for directional focus: up from any tile leads to OK, or to Cancel when
// OK is missing or hidden. Without tiles or such a button nothing is linked.
void SelectionMenuFrame::LinkTileFocus()
{
    if (tiles.IsEmpty())
        return;
    MenuItem* button = okButton && okButton->visible ? static_cast<MenuItem*>(okButton) : cancelButton;
    if (!button)
        return;
    for (CardButton* tile : tiles)
        tile->focusLinks[MENU_DIR_UP] = button;
    // A down link that is already set is kept; the left link of the first tile is treated the same
    // way below.
    if (!button->focusLinks[MENU_DIR_DOWN])
        button->focusLinks[MENU_DIR_DOWN] = tiles[0];
    // Always overwritten here. LinkButtonFocus sets it again when another button stands to the
    // right.
    button->focusLinks[MENU_DIR_RIGHT] = tiles[0];
    if (!tiles[0]->focusLinks[MENU_DIR_LEFT])
        tiles[0]->focusLinks[MENU_DIR_LEFT] = button;
}

// Links each button to the next one in row order and skips those that are missing, hidden or off
// the panel: with the sell button hidden, OK leads straight to the extra button. Links at the two
// ends and those of skipped buttons stay as they were.
void SelectionMenuFrame::LinkButtonFocus()
{
    MenuItem* order[4] = {cancelButton, okButton, sellButton, extraButton};
    MenuItem* previous = nullptr;
    for (MenuItem* item : order)
    {
        if (!item || !item->visible || item->parent != this)
            continue;
        if (previous)
        {
            previous->focusLinks[MENU_DIR_RIGHT] = item;
            item->focusLinks[MENU_DIR_LEFT] = previous;
        }
        previous = item;
    }
}

// --- the tiles ---------------------------------------------------------------------------------------------

void SelectionMenuFrame::SetCards(const Array<CardCfg*>& cards, int selectedIndex, bool checkSlots, bool checkLevel)
{
    // An empty set changes nothing, not even the earlier tiles; ShowNoCards is the call that
    // presents an empty list.
    if (cards.IsEmpty())
        return;
    // Tiles of an earlier fill stay in the list: a refilling caller removes them first.
    tiles.Clear();
    if (noCardsLabel)
    {
        // The member is cleared before the delete, so the panel never holds a freed label and a
        // later ShowNoCards makes a new one.
        SpriteLabel* label = noCardsLabel;
        if (label->parent)
            label->parent->RemoveChild(label);
        noCardsLabel = nullptr;
        delete label;
    }
    if (emptyButton)
    {
        // Reverses what ShowNoCards did to the buttons. An OK or Cancel taken off the panel stays
        // as it is.
        emptyButton->Hide();
        for (ResizableButton* b : {okButton, cancelButton})
            if (b && b->parent == this)
                b->Show();
    }
    int tileW = 0, tileH = 0;
    TileSize(tileW, tileH);
    const int level = PanelPlayerLevel();
    for (const CardCfg* card : cards)
    {
        CardButton* tile = new CardButton(CardButton::kCardSprite, 1, nullptr);
        tile->fixedWidth = tileW;
        tile->fixedHeight = tileH;
        tile->UpdateSize();
        // Set again after UpdateSize, so each tile ends up with the common size whatever that call
        // worked out.
        tile->width = tileW;
        tile->height = tileH;
        tile->anchorMode = MENU_ANCHOR_OFFSET;
        tile->SetCard(card);
        // The item id is written onto the tile's card explicitly, since a confirmed sale names the
        // item to delete by the id read from there.
        if (CardCfg* copy = const_cast<CardCfg*>(tile->GetCard()))
            copy->itemId = card->itemId;
        tile->Reveal();
        tile->highlightMode = 1;
        tile->onClick = &OnTileClicked;
        // The tile passes itself, not the panel; OnTileClicked finds the panel by climbing the
        // parents.
        tile->userData = tile;
        tile->tag = 0;
        list->AddItem(tile);
        tiles.Add(tile);
        const CardCfg* own = tile->GetCard();
        if (checkSlots && own && own->cardData && own->cardData->component)
        {
            // A card whose essential slots the inventory cannot fill is locked (a blueprint cannot be chosen).
            if (const ComponentCfg* component = FindComponentCfg(own->cardData->component))
                for (const SlotCfg* s : component->slots)
                    if (s->AcceptsCorePart() && !KelvoInventory::Get().HasCardForSlot(s))
                    {
                        // One essential slot without a matching card is enough, so the search ends
                        // at the first. A class card also becomes unselectable, while other cards
                        // are only locked.
                        tile->locked = 1;
                        if (own->cardData->type == CARD_CLASS)
                            tile->unselectable = 1;
                        break;
                    }
        }
        if (checkLevel && own && own->cardData)
        {
            auto lockAt = [tile](int required) {
                tile->locked = 1;
                // The level lock takes over from the slot check: a class card marked unselectable
                // above becomes a locked one that shows its required level.
                tile->unselectable = 0;
                tile->hideLockText = 0;
                tile->requiredLevel = required;
            };
            if (own->cardData->type == CARD_CLASS)
            {
                ServerCommand* client = GetServerCommand();
                // Stays 0 when no slot entry matches the card's subtype, and the level then locks
                // nothing for a player of level 0 or more.
                int required = 0;
                {
                    // The lock covers only the walk through the shared slot list. The level is
                    // copied out, so the tile is changed after the lock is released.
                    CriticalSectionLock lock(client->GetDataLock());
                    for (const DbSlot* entry : client->GetDbSlots())
                        if (entry && entry->cat == 1 && entry->subtype == own->cardData->subtype)
                        {
                            required = entry->level;
                            break;
                        }
                }
                // A class asking for level 12 is locked for a player of level 9, and the tile is
                // given 12 to show.
                if (level < required)
                    lockAt(required);
                // Locks the tile even when the level is high enough, and leaves the required level
                // untouched.
                if (!TankAssembleMenuFrame::CanBuildClass(own->cardData))
                    tile->locked = 1;
            }
            else if (level < own->level)
                lockAt(own->level);
        }
    }
    // An index outside the row, such as -1, falls back to the first tile. There is always one
    // here, since an empty set returned at the top.
    CardButton* chosen = tiles[selectedIndex >= 0 && selectedIndex < tiles.Length() ? selectedIndex : 0];
    SelectTile(chosen);
    // A fill informs the owner only with notifyOnFill, whereas a click does so regardless of it.
    if (selectNotification && owner && notifyOnFill)
        selectNotification(owner, chosen);
    PlaceTiles();
    PrepareTileSlide();
}

// Centres the row: three tiles of 150 with gaps of 10 take 470, so in a list 800 wide they start
// at 165, 325 and 485. A row as wide as the list or wider starts at 0 and runs past the right
// edge.
void SelectionMenuFrame::PlaceTiles()
{
    if (!list)
        return;
    const int gap = Units(kTileGap);
    int total = 0;
    for (const CardButton* tile : tiles)
        total += tile->width + (total ? gap : 0);
    leadingOffset = total < list->width ? (list->width - total) / 2 : 0;
    int at = leadingOffset;
    for (CardButton* tile : tiles)
    {
        tile->baseX = at;
        tile->baseY = Units(kTileTop);
        at += tile->width + gap;
    }
    SetPosition(0, 0);
}

void SelectionMenuFrame::PrepareTileSlide()
{
    if (tiles.IsEmpty())
        return;
    // The left edge a tile needs to stand in the panel's middle: with the panel at x 100 and 800
    // wide, a tile of 150 gives 425. The panel's x is included, so it is worked out anew at each
    // fill and each close.
    gatherX = float(x + width / 2 - tiles[0]->width / 2);
}

// Null clears only this panel's selection and leaves the shared SelectedCardButton as it was.
void SelectionMenuFrame::SelectTile(CardButton* tile)
{
    selectedTile = tile;
    if (!tile)
        return;
    SelectedCardButton = tile;
    if (tile->parent)
        tile->BringToFront();
}

void SelectionMenuFrame::OnTileClicked(void* tile)
{
    CardButton* button = static_cast<CardButton*>(tile);
    SelectionMenuFrame* panel = nullptr;
    // Stops at the nearest selection panel above the tile. A tile that has none above it ignores
    // the click.
    for (MenuContainer* p = button->parent; p && !panel; p = p->parent)
        panel = dynamic_cast<SelectionMenuFrame*>(p);
    if (panel)
        panel->OnCardClicked(button);
}

void SelectionMenuFrame::OnCardClicked(CardButton* tile)
{
    // Selected first, so the owner already finds the new tile in selectedTile when it is notified,
    // and the sell price is checked against the new selection.
    SelectTile(tile);
    if (selectNotification && owner)
        selectNotification(owner, tile);
    UpdateSellPrice(TileCard(tile));
}

// --- decisions -----------------------------------------------------------------------------------------------

void SelectionMenuFrame::OnOkClicked(void* panel) { static_cast<SelectionMenuFrame*>(panel)->OnOk(); }
void SelectionMenuFrame::OnCancelClicked(void* panel) { static_cast<SelectionMenuFrame*>(panel)->OnCancel(); }
void SelectionMenuFrame::OnExtraClicked(void* panel) { static_cast<SelectionMenuFrame*>(panel)->OnExtra(); }
void SelectionMenuFrame::OnSellClicked(void* panel) { static_cast<SelectionMenuFrame*>(panel)->OnSell(); }
void SelectionMenuFrame::OnSellConfirmedCallback(void* panel)
{
    static_cast<SelectionMenuFrame*>(panel)->OnSellConfirmed();
}
void SelectionMenuFrame::OnViewClicked(void*)
{
    // The hangar shows the assembled tank again: the view button is never shown.
}

void SelectionMenuFrame::OnOk()
{
    // Without a target tile OK does nothing at all: no notification and no fade.
    if (!targetTile)
        return;
    // A locked card is refused only while a server profile exists. Update dims OK under the same
    // conditions, so look and behaviour agree; change them together.
    if (levelCheck && selectedTile && GetProfile()->GetPlayerProfile() && TileLocked(selectedTile))
        return;
    // The owner hears of the choice before the target tile is changed, so during the call that
    // tile still holds its former card.
    if (okNotification && owner)
        okNotification(owner);
    if (const CardCfg* card = TileCard(selectedTile))
    {
        targetTile->SetCard(card);
        if (CardCfg* copy = const_cast<CardCfg*>(targetTile->GetCard()))
            copy->itemId = card->itemId;
        targetTile->rarityFrame = CardButton::QualityFrame(card->quality);
        targetTile->Reveal();
    }
    PrepareTileSlide();
    // Restarting the timer with fadeIn off makes Draw fade the panel from opaque to clear. Cancel,
    // extra and empty close the same way.
    fadeIn = false;
    fadeTimer = 0.0f;
}

void SelectionMenuFrame::OnCancel()
{
    // The target tile is not touched, so it keeps the card it had.
    if (cancelNotification && owner)
        cancelNotification(owner);
    PrepareTileSlide();
    fadeIn = false;
    fadeTimer = 0.0f;
}

void SelectionMenuFrame::OnExtra()
{
    if (extraNotification && owner)
        extraNotification(owner);
    PrepareTileSlide();
    fadeIn = false;
    fadeTimer = 0.0f;
}

void SelectionMenuFrame::OnEmptyClicked(void* panel) { static_cast<SelectionMenuFrame*>(panel)->OnEmpty(); }

void SelectionMenuFrame::ShowNoCards()
{
    if (!list)
        return;
    // Made once and kept for repeated calls, until SetCards deletes it or the list goes.
    if (!noCardsLabel)
    {
        noCardsLabel = new SpriteLabel(1, kTextEmptyHint, nullptr, 0);
        noCardsLabel->anchorMode = MENU_ANCHOR_OFFSET;
        noCardsLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        noCardsLabel->baseX = list->width / 2;
        noCardsLabel->baseY = list->height / 2;
        list->AddItem(noCardsLabel);
    }
    // Without a card OK has nothing to take and would leave the panel open; the empty button closes it.
    for (ResizableButton* b : {okButton, cancelButton})
        if (b)
            b->Hide();
    if (!emptyButton)
    {
        emptyButton = MakeButton(kOkIcon, "SelectionEmptyButton", &OnEmptyClicked, this);
        emptyButton->customTextColor = 1;
        AddItem(emptyButton);
    }
    emptyButton->Show();
    // The button stands in the row above the list, as OK does.
    const int row = std::max(emptyButton->height, okButton ? okButton->height : 0);
    // The row is as high as the taller button: with the empty button at 60 and OK at 72, the list
    // starts at 72.
    height = listHeight + row;
    list->baseY = row;
    PlaceButtons();
    SetPosition(0, 0);
}

void SelectionMenuFrame::OnEmpty()
{
    if (emptyNotification && owner)
        emptyNotification(owner);
    PrepareTileSlide();
    fadeIn = false;
    fadeTimer = 0.0f;
}

// --- selling -------------------------------------------------------------------------------------------------

void SelectionMenuFrame::UpdateSellPrice(const CardCfg* card)
{
    // Without a card the previous caption stays.
    if (!sellButton || !card)
        return;
    std::snprintf(sellCaption, sizeof(sellCaption), "%i$", CardPrice(card));
    sellButton->SetText(CharToWideTemp(sellCaption));
    // One tile has to remain, or two when the first is protected. This step can only hide the
    // button; Update decides each frame whether it shows again.
    const int keep = protectFirst ? 2 : 1;
    if (TileCard(selectedTile) && tiles.Length() <= keep)
        sellButton->visible = 0;
    PlaceButtons();
    SetPosition(0, 0);
}

void SelectionMenuFrame::OnSell()
{
    const CardCfg* card = TileCard(selectedTile);
    if (!card)
        return;
    char16_t text[256] = {};
    char tail[32];
    std::snprintf(tail, sizeof(tail), " %i$?", CardPrice(card));
    const char16_t* question = MenuManager::TextOfId(kTextSellQuestion);
    int n = 0;
    // Cut at 200 characters so that the price always fits behind it: the tail has at most 31, and
    // the buffer holds 255 and the closing zero.
    for (; question && question[n] && n < 200; ++n)
        text[n] = question[n];
    for (int i = 0; tail[i] && n < 255; ++i)
        text[n++] = char16_t(tail[i]);
    text[n] = 0;
    // Nothing is sold yet. The confirm callback reads the selection again instead of carrying this
    // card over.
    if (MenuManager* menus = MenuManager::GetInstanceIfAny())
        menus->ShowConfirmText(text, this, &OnSellConfirmedCallback, nullptr);
}

void SelectionMenuFrame::OnSellConfirmed()
{
    const CardCfg* card = TileCard(selectedTile);
    const int keep = protectFirst ? 2 : 1;
    // The same limits that hide the sell button are tested again, because the answer arrives later
    // than the question.
    if (card && tiles.Length() > keep && !IsClassCard(card))
    {
        if (GetServerCommand()->IsOffline())
        {
            // The sale needs the game server: nothing is taken from the list or the inventory.
            if (MenuManager* menus = MenuManager::GetInstanceIfAny())
                menus->ShowAlertById(BaseMenuFrame::kTextOffline);
        }
        else
        {
            // Index, id and price are read before the tile is deleted, as the card was obtained
            // from it.
            const int index = IndexOfTile(selectedTile);
            const int itemId = card->itemId;
            const int price = CardPrice(card);
            CardButton* sold = selectedTile;
            // The tile leaves the row, both selections and the list before the delete, so none of
            // them points at a freed tile.
            tiles.RemoveAt(index);
            selectedTile = nullptr;
            if (SelectedCardButton == sold)
                SelectedCardButton = nullptr;
            list->RemoveChild(sold);
            delete sold;
            // The card goes from the local inventory first, and then the server is asked to delete
            // the item at that price.
            KelvoInventory::Get().DeleteCardByItemId(itemId);
            InventoryRequests::RequestDeleteItem(itemId, price);
            // The old index now names the tile that followed. Of four tiles, selling index 1
            // selects the new index 1, and selling index 3 selects the new last one, index 2.
            if (!tiles.IsEmpty())
                SelectTile(tiles[index < tiles.Length() ? index : tiles.Length() - 1]);
        }
    }
    PlaceTiles();
}

// --- frame -------------------------------------------------------------------------------------------------

void SelectionMenuFrame::Update()
{
    MenuPanel::Update();
    SetPosition(0, 0);
    if (okButton && selectedTile && levelCheck && GetProfile()->GetPlayerProfile())
    {
        const CardCfg* card = selectedTile->GetCard();
        if (card)
        {
            const bool dim = TileLocked(selectedTile);
            // Half opacity tells the player that OK would refuse the card; only the alpha byte
            // changes.
            const uint32_t a = dim ? 128u : 255u;
            okButton->color = (okButton->color & 0x00FFFFFFu) | (a << 24);
        }
    }
    if (sellButton && okButton)
    {
        const CardCfg* card = TileCard(selectedTile);
        // Worked out anew each frame, overriding what AddSellButton and UpdateSellPrice set:
        // hidden for a class card, for the protected first tile and when too few tiles are left.
        bool show = !(IsClassCard(card) || (protectFirst && selectedTile && IndexOfTile(selectedTile) == 0));
        const int keep = protectFirst ? 2 : 1;
        if (card && tiles.Length() <= keep)
            show = false;
        sellButton->visible = show ? 1 : 0;
        // The sell button may just have appeared or vanished, so the focus has to be led to it or
        // around it.
        LinkButtonFocus();
    }
}

void SelectionMenuFrame::Draw()
{
    fadeTimer += FrameTime;
    // The fade takes half a second: 0.125 s after a close t is 0.25 and alpha 0.75, while a panel
    // fading in would be at 0.25.
    const float t = std::fmin(fadeTimer / kFadeTime, 1.0f);
    const float alpha = std::fmin(std::fmax(fadeIn ? t : 1.0f - t, 0.0f), 1.0f);
    CLib2D* lib = CLib2D::GetInstance();
    // A panel with neither button is drawn opaque, though its timer still runs.
    const bool fades = okButton || emptyButton;
    if (lib && fades)
        lib->SetColorMulAll(alpha);
    MenuPanel::Draw();
    // The multiplier applies to everything drawn through the library, so it returns to 1 before
    // other controls draw.
    if (lib && fades)
        lib->SetColorMulAll(1.0f);
}

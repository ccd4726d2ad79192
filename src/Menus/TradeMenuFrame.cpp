/*
 * Runs the choice of what is wanted in exchange for one offered card, from icon press to posted
 * offer. The card has to be set before the frame is entered, because OnEnter picks the rows of
 * buttons from the card's type. A press on an icon goes through TradeButton's callback to the
 * frame, which keeps the chosen word as its own heap copy; Update then enables posting as soon as
 * a part word exists. OnPost sends the offer, deletes the card and goes back, and OnLeave empties
 * the tile and both words, so nothing chosen carries over into the next visit.
 */
#include "Menus/TradeMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/InventoryMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
int TradeUnits(float n) { return static_cast<int>(n * UIScaleX); }

// The caller owns the copy and must free it with delete[]; the extra byte holds the terminating
// zero.
char* TradeCopyWord(const char* word)
{
    char* copy = new char[std::strlen(word) + 1];
    std::strcpy(copy, word);
    return copy;
}
} // namespace

// ---- TradeButton

Array<TradeButton*>& TradeButton::GetAll()
{
    // The list is allocated once and never deleted, so a button destroyed late, even during
    // program exit, can still take itself out of it.
    static Array<TradeButton*>* all = new Array<TradeButton*>();
    return *all;
}

// Each button enters the global list here and leaves it in the destructor, which lets the frame
// lock or clear the buttons in one pass without dangling entries.
TradeButton::TradeButton(int icon) : MenuPanel(nullptr, MENU_LAYOUT_COLUMN), iconFrame(icon)
{
    std::snprintf(name, sizeof(name), "%s", "TradeButton");
    sizeMode = MENU_SIZE_FIXED;
    width = height = TradeUnits(80);
    interactive = 1;
    focusable = 1;
    margin = TradeUnits(5);
    GetAll().Add(this);
    SetPosition(0, 0);
}

TradeButton::~TradeButton() { GetAll().Remove(this); }

bool TradeButton::OnPointerUp(int, int)
{
    if (locked)
        return false;
    // A button without a callback or context still consumes the tap but does not change its
    // selection.
    if (!onClick || !context)
        return true;
    // The callback sees the selection as it was before the tap. It clears the other buttons of its
    // row and leaves this one alone, since its state is settled just below: a toggle button tapped
    // twice goes 0, 1, 0, while a plain one stays at 1.
    onClick(context, this);
    if (toggleMode)
        selected = !selected;
    else
        selected = 1;
    return true;
}

void TradeButton::Draw()
{
    if (!visible)
        return;
    CSprite* sheet = GetSprite(14, false, false);
    const bool focused = FocusedMenuItem == this;
    if (sheet)
    {
        uint8_t tint[4] = {255, 255, 255, 255};
        if (focused)
            MenuFocusTint(tint);
        sheet->SetColor(tint);
        // The plate reaches one margin beyond the button on every side: 80 pixels with a margin of
        // 5 make a plate of 90. A focused button gets the same plate as a selected one.
        sheet->DrawFrameStretched(selected || focused ? 109 : 110, x - margin, y - margin, width + 2 * margin,
                                  height + 2 * margin);
        // An icon that is neither selected nor focused is drawn dimmed; otherwise the tint set for
        // the plate also applies to the icon.
        if (!selected && !focused)
        {
            const uint8_t grey[4] = {76, 76, 76, 76};
            sheet->SetColor(grey);
        }
        int fw = 0, fh = 0;
        sheet->GetFrameSize(iconFrame, &fw, &fh);
        sheet->DrawFrame(float(x + (width - fw) / 2), float(y + (height - fh) / 2), iconFrame, 0.0f, 0, true, true,
                         true);
        // The sheet is shared with other menu drawing, so its colour and scale are put back to
        // neutral before anything else uses it.
        const uint8_t white[4] = {255, 255, 255, 255};
        sheet->SetColor(white);
        sheet->scaleX = sheet->scaleY = 1.0f;
    }
    MenuPanel::Draw();
}

// ---- TradeMenuFrame

const int TradeMenuFrame::kPartIcons[kPartRowCount + kAccessoryRowCount] = {465, 467, 466, 469, 468, 437, 289,
                                                                           436, 290, 291, 426, 425, 423, 424};
// Runs parallel to kPartIcons: OnPartButton uses a button's index to look up its word, so both
// tables must keep the same order. The first five entries form the part row and the other nine the
// accessory row. The word itself goes out with the offer.
const char* const TradeMenuFrame::kPartWords[kPartRowCount + kAccessoryRowCount] = {
    "body",  "traks", "turret", "gun", "engine", "secwpn", "radar", "antenna", "visor", "ram",
    "acc_upgrade_turret", "acc_upgrade_gun", "acc_upgrade_body", "acc_upgrade_tracks"};
const int TradeMenuFrame::kStatIcons[kStatCount] = {316, 315, 317};
// Parallel to kStatIcons in the same way; the index of the pressed button selects the word.
const char* const TradeMenuFrame::kStatWords[kStatCount] = {"ARM", "SPD", "DMG"};

TradeMenuFrame* TradeMenuFrame::GetInstance() { return MenuFrameSingleton<TradeMenuFrame>::Get(); }
TradeMenuFrame* TradeMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<TradeMenuFrame>::GetIfAny(); }
void TradeMenuFrame::ReleaseInstance() { MenuFrameSingleton<TradeMenuFrame>::Release(); }

// Builds and places everything once. The post button and the card tile become children at once,
// while labels and icon buttons are only created here and stay outside the frame until OnEnter
// adds the ones it needs.
TradeMenuFrame::TradeMenuFrame() : BaseMenuFrame("TradeMenuFrame", kFrameType, true)
{
    SetPosition(0, 0);
    const int W = ScreenWidth, H = ScreenHeight;
    const int barY = bottomBar ? bottomBar->baseY : H;
    const int barH = bottomBar ? bottomBar->height : 0;

    postButton = new ResizableButton(kTextPost);
    postButton->SetStyle(14, 3, 4, 5, 1);
    postButton->UpdateSize();
    postButton->anchorMode = MENU_ANCHOR_OFFSET;
    postButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    postButton->baseX = int(float(W - postButton->width) - 30.0f * UIScaleX);
    postButton->baseY = int(float(barY - barH) - 260.0f * UIScaleX);
    postButton->userData = this;
    postButton->onClick = &TradeMenuFrame::OnPostClicked;
    AddItem(postButton);
    // The second pair of coordinates lies 400 scaled units further right at the same height, so
    // the button slides horizontally.
    postButton->SetSlideTargetsEx(float(postButton->baseX), float(postButton->baseY),
                                  float(postButton->baseX) + 400.0f * UIScaleX, float(postButton->baseY));

    offeredTile = new CardButton(CardButton::kCardSprite, 0, nullptr);
    offeredTile->anchorMode = MENU_ANCHOR_OFFSET;
    offeredTile->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    offeredTile->baseX = W / 2;
    offeredTile->baseY = H / 2;
    offeredTile->interactive = 0;
    offeredTile->focusable = 0;
    AddItem(offeredTile);

    const int hB = postButton->height;
    partLabel = new SpriteLabel(0, kTextPart, nullptr, 0);
    partLabel->anchorMode = MENU_ANCHOR_OFFSET;
    partLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    partLabel->baseX = W / 2;
    partLabel->baseY = TradeUnits(50) + hB;
    statLabel = new SpriteLabel(0, kTextStatistic, nullptr, 0);
    statLabel->anchorMode = MENU_ANCHOR_OFFSET;
    statLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;

    // Spreads a row evenly, with equal gaps between the buttons and at both screen edges. With a
    // width of 1280 and five buttons of 80, the gap is (1280 - 400) / 6 = 146 and the centres fall
    // at 186, 412, 638, 864 and 1090. It reads partButtons, so the buttons must exist before it is
    // called.
    auto placeRow = [&](int first, int count, int y) {
        for (int k = 0; k < count; ++k)
        {
            TradeButton* b = partButtons[first + k];
            const int w = b->width, g = (W - count * w) / (count + 1);
            b->anchorMode = MENU_ANCHOR_OFFSET;
            b->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
            b->baseX = g + w / 2 + k * (w + g);
            b->baseY = y;
        }
    };
    for (int i = 0; i < kPartRowCount + kAccessoryRowCount; ++i)
    {
        TradeButton* b = new TradeButton(kPartIcons[i]);
        b->context = this;
        b->onClick = &TradeMenuFrame::OnPartPressed;
        partButtons.Add(b);
    }
    const int rowY = TradeUnits(50) + partLabel->height + hB + partButtons[0]->height;
    // Both rows get the same height on screen, which works because OnEnter adds just one of them.
    placeRow(0, kPartRowCount, rowY);
    placeRow(accessoryStart, kAccessoryRowCount, rowY);
    for (int k = 0; k < kStatCount; ++k)
    {
        TradeButton* b = new TradeButton(kStatIcons[k]);
        // A statistic is optional, so a second tap has to be able to take it back; part buttons
        // lack this mode.
        b->toggleMode = 1;
        b->context = this;
        b->onClick = &TradeMenuFrame::OnStatPressed;
        const int w = b->width, g = (W - kStatCount * w) / (kStatCount + 1);
        b->anchorMode = MENU_ANCHOR_OFFSET;
        b->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        b->baseX = g + w / 2 + k * (w + g);
        b->baseY = int(float(barY) - 8.0f * UIScaleX) - barH - b->height;
        statButtons.Add(b);
    }
    statLabel->baseX = W / 2;
    statLabel->baseY = statButtons[0]->baseY - statButtons[0]->height / 2 - statLabel->height;
    // Posting starts disabled and half transparent. Update reads this alpha below 1 as the sign
    // that the button has not been enabled yet.
    postButton->Disable();
    postButton->alpha = 0.5f;
    if (dimOverlay)
    {
        dimOverlay->Show();
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    ShowBackButton();
    if (title)
        title->SetTextId(kTextPost);
    frameType = kFrameType;
    SetPosition(0, 0);
}

TradeMenuFrame::~TradeMenuFrame()
{
    // Must come first: it clears the parents, so the labels pass the test below and the buttons
    // deleted here are no longer children of the frame.
    TakeOutRows();
    for (TradeButton* b : partButtons)
        delete b;
    for (TradeButton* b : statButtons)
        delete b;
    partButtons.Clear();
    statButtons.Clear();
    if (partLabel && !partLabel->parent)
        delete partLabel;
    if (statLabel && !statLabel->parent)
        delete statLabel;
    delete[] wantedPart;
    delete[] wantedStat;
}

// Drops the frame's own pointer to an item that is going away, so the null checks elsewhere in the
// frame hold.
void TradeMenuFrame::ForgetItem(MenuItem* item)
{
    if (item == offeredTile)
        offeredTile = nullptr;
    if (item == postButton)
        postButton = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Takes out only what is a child of this frame at the moment, so it can be called at any time and
// repeatedly. The objects live on, and the cleared parent marks them as owned by the frame's
// arrays and label pointers again.
void TradeMenuFrame::TakeOutRows()
{
    for (TradeButton* b : partButtons)
        if (b->parent == this)
        {
            RemoveChild(b);
            b->parent = nullptr;
        }
    for (TradeButton* b : statButtons)
        if (b->parent == this)
        {
            RemoveChild(b);
            b->parent = nullptr;
        }
    for (SpriteLabel* label : {partLabel, statLabel})
        if (label && label->parent == this)
        {
            RemoveChild(label);
            label->parent = nullptr;
        }
}

void TradeMenuFrame::SetOfferedCard(const CardCfg* card)
{
    if (!offeredTile)
        return;
    offeredTile->SetCard(card);
    if (card)
    {
        // The item id is written onto the tile's copy explicitly, because OnPost reads it from
        // there to delete the right card from the inventory.
        if (CardCfg* copy = const_cast<CardCfg*>(offeredTile->GetCard()))
            copy->itemId = card->itemId;
        offeredTile->Reveal();
    }
}

const CardCfg* TradeMenuFrame::GetOfferedCard() const { return offeredTile ? offeredTile->GetCard() : nullptr; }

bool TradeMenuFrame::OffersAccessory() const
{
    const CardCfg* card = GetOfferedCard();
    // Without a card or its card data the answer is false, which leads to the part row and the
    // statistics.
    return card && card->cardData && (card->cardData->type == CARD_SECWPN || card->cardData->type == CARD_ACC);
}

void TradeMenuFrame::OnEnter()
{
    if (InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny())
        if (CardDetailsPanel* details = inventory->GetDetailsPanel())
            details->DisableActions();
    BaseMenuFrame::OnEnter();
    postButton->Show();
    postButton->Disable();
    // Clears out rows still present from before, so no button or label is added twice.
    TakeOutRows();
    AddItem(partLabel);
    AddItem(statLabel);
    SetPosition(0, 0);
    // Undoes the lock that OnPost puts on the buttons and removes selections left from an earlier
    // visit.
    for (TradeButton* b : TradeButton::GetAll())
    {
        b->locked = 0;
        b->selected = 0;
    }
    if (OffersAccessory())
    {
        for (int i = accessoryStart; i < partButtons.Length(); ++i)
        {
            AddItem(partButtons[i]);
            partButtons[i]->Show();
        }
        partLabel->Show();
        statLabel->Hide();
    }
    else
    {
        for (int i = 0; i < accessoryStart; ++i)
        {
            AddItem(partButtons[i]);
            partButtons[i]->Show();
        }
        for (TradeButton* b : statButtons)
        {
            AddItem(b);
            b->Show();
        }
        partLabel->Show();
        statLabel->Show();
    }
    SetPosition(0, 0);
}

void TradeMenuFrame::OnPartButton(TradeButton* button)
{
    int index = -1;
    for (int i = 0; i < partButtons.Length(); ++i)
    {
        if (partButtons[i] == button)
            index = i;
        else
            partButtons[i]->selected = 0;
    }
    if (index < 0)
        return;
    const bool accessory = OffersAccessory();
    // Accepts a word only from the row that fits the offered card. With accessoryStart at 5, index
    // 5 ("secwpn") counts for an accessory and is ignored for any other card.
    if (accessory ? index < accessoryStart : index >= accessoryStart)
        return;
    delete[] wantedPart;
    wantedPart = TradeCopyWord(kPartWords[index]);
}

void TradeMenuFrame::OnStatButton(TradeButton* button)
{
    int index = -1;
    for (int i = 0; i < statButtons.Length(); ++i)
    {
        if (statButtons[i] == button)
            index = i;
        else
            statButtons[i]->selected = 0;
    }
    if (index < 0)
        return;
    const char* word = kStatWords[index];
    // Tapping the chosen statistic again clears the word, in step with the toggle button that then
    // switches itself off. Tapping another one replaces it.
    const bool same = wantedStat && strcasecmp(wantedStat, word) == 0;
    delete[] wantedStat;
    wantedStat = same ? nullptr : TradeCopyWord(word);
}

void TradeMenuFrame::Update()
{
    SetPosition(0, 0);
    BaseMenuFrame::Update();
    if (wantedPart && postButton)
    {
        postButton->Enable();
        // Focus moves to the post button once, on the first update after a part was chosen; the
        // alpha set to 1 afterwards keeps later updates from taking the focus again.
        if (postButton->alpha < 1.0f)
            SetFocus(postButton, nullptr);
        postButton->alpha = 1.0f;
    }
}

std::string TradeMenuFrame::InfoText() const
{
    std::string info = wantedPart ? wantedPart : "";
    if (wantedStat)
        info += std::string(" ") + wantedStat;
    return info;
}

void TradeMenuFrame::OnPost()
{
    const CardCfg* card = GetOfferedCard();
    // The visibility test stops a second offer for the same card, since posting hides the button
    // until the next OnEnter.
    if (!wantedPart || !postButton || !postButton->visible || !card)
        return;
    InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny();
    CategoryCardPanel* panel = inventory ? inventory->GetCurrentPanel() : nullptr;
    // The inventory's selection moves to a neighbouring card before this one is deleted; if that
    // fails, the details panel is emptied so it does not go on showing the traded card.
    if (!panel || !panel->SelectNeighbourCard())
        if (inventory && inventory->GetDetailsPanel())
            inventory->GetDetailsPanel()->SetCard(nullptr);
    postButton->Disable();
    postButton->Hide();
    // Text and id are taken before Back, because leaving runs Reset, which empties the tile and
    // both words.
    const std::string info = InfoText();
    const int itemId = card->itemId;
    PlayerRequests::AddTrade(DbItem::FromCardCfg(*card), info.c_str());
    KelvoInventory::Get().DeleteCardByItemId(itemId);
    for (TradeButton* b : TradeButton::GetAll())
        b->locked = 1;
    Back();
}

void TradeMenuFrame::Back()
{
    MenuManager::GetInstance()->GoBack();
    if (InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny())
        inventory->restoreCategory = true;
}

void TradeMenuFrame::OnLeave()
{
    TakeOutRows();
    GetSettings().Save();
    Reset();
}

void TradeMenuFrame::Reset()
{
    if (postButton)
    {
        postButton->Disable();
        // Puts back the half transparency that Update looks for, so the next visit gets its single
        // focus change again.
        postButton->alpha = 0.5f;
    }
    if (offeredTile)
        offeredTile->SetCard(nullptr);
    for (TradeButton* b : partButtons)
        b->selected = 0;
    delete[] wantedPart;
    wantedPart = nullptr;
    delete[] wantedStat;
    wantedStat = nullptr;
}

// These three adapt plain function pointers to methods; the void pointer is the frame that the
// constructor stored as userData or context.
void TradeMenuFrame::OnPostClicked(void* frame) { static_cast<TradeMenuFrame*>(frame)->OnPost(); }
void TradeMenuFrame::OnPartPressed(void* frame, TradeButton* b) { static_cast<TradeMenuFrame*>(frame)->OnPartButton(b); }
void TradeMenuFrame::OnStatPressed(void* frame, TradeButton* b) { static_cast<TradeMenuFrame*>(frame)->OnStatButton(b); }

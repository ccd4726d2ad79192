/*
 * Draws a bar with the details of one card: its tile, a chip for each parameter that isn't zero,
 * the install and remove costs, and buttons to sell or trade it. The card is kept in the tile
 * alone, so SetCard is the entry point and the other methods read it back through GetCard. A sale
 * runs from OnSell through a confirming alert to OnSellConfirmed, which tells the server, moves on
 * to a neighbouring card and updates the local inventory. Child pointers may become null through
 * ForgetItem, hence the many checks.
 */
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/TradeMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Strings/WString.h"

#include <cmath>
#include <cstdio>

namespace
{
// Scales design units to pixels and drops the fraction: 15 units at a UIScaleX of 1.5 give 22.
int DetailsUnits(float n) { return static_cast<int>(n * UIScaleX); }

float DetailsParam(const CardDataParams& p, const char* key)
{
    // An unknown key reads as 0, the same as a parameter the card lacks, and SetCard makes no chip
    // for it.
    const int i = FindCardParam(key);
    return i >= 0 ? p.values[i] : 0.0f;
}

// Front counts half again, the top half: the sides a shot meets most often weigh most.
float DetailsArmour(const CardDataParams& p, const char* front, const char* side, const char* rear, const char* top)
{
    // The weights add up to 4, so equal plates give their own thickness. Front 100, side 60, rear
    // 40 and top 20 give (150 + 60 + 40 + 10) / 4 = 65.
    return (DetailsParam(p, front) * 1.5f + DetailsParam(p, side) + DetailsParam(p, rear) + DetailsParam(p, top) * 0.5f) / 4.0f;
}

void DetailsPlayCashSpent()
{
    if (SoundSourceBuffered* source = GetGameSource(GAME_SOURCE_CASH_SPENT))
        source->Play();
}

void DetailsShowItem(MenuItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show();
    else
        item->Hide();
}
} // namespace

CardDetailsPanel::CardDetailsPanel() : MenuPanel(nullptr, MENU_LAYOUT_ROW)
{
    std::snprintf(name, sizeof(name), "%s", "CardDetailsPanel");
    sizeMode = MENU_SIZE_FIXED;
    width = ScreenWidth;
    height = DetailsUnits(80);
    colorFill = 1;
    fillColor[0] = fillColor[1] = fillColor[2] = 0;
    fillColor[3] = 130;

    cardTile = new CardButton(CardButton::kCardSprite, 0, nullptr);
    cardTile->anchorMode = MENU_ANCHOR_OFFSET;
    cardTile->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    cardTile->baseX = DetailsUnits(15);
    cardTile->baseY = 0;
    cardTile->focusable = 0;
    // Without a sheet both stay 0 and the tile keeps its own scale. A frame 160 pixels high at a
    // UIScaleX of 1 gets a scale of 80 / 160 = 0.5.
    int tileW = 0, tileH = 0;
    if (CSprite* sheet = GetSprite(CardButton::kCardSprite, false, false))
        sheet->GetFrameSize(0, &tileW, &tileH);
    // The tile is as tall as the bar.
    if (tileH > 0)
        cardTile->scale = float(DetailsUnits(80)) / float(tileH);
    cardTile->Reveal();
    cardTile->UpdateSize();
    AddItem(cardTile);

    paramsPanel = new MenuPanel(nullptr, MENU_LAYOUT_GRID, ScreenWidth - DetailsUnits(430), static_cast<int>(height * 0.8f));
    paramsPanel->sizeMode = MENU_SIZE_FIXED;
    paramsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    paramsPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    paramsPanel->baseX = cardTile->baseX + DetailsUnits(80) - DetailsUnits(30);
    paramsPanel->baseY = DetailsUnits(4);
    paramsPanel->spacingX = paramsPanel->spacingY = DetailsUnits(5);
    AddItem(paramsPanel);

    // The dots hold the place until UpdateSellCaption writes the price.
    sellButton = new ResizableButton(u"...");
    sellButton->SetStyle(14, 3, 4, 10, 0);
    sellButton->minWidth = DetailsUnits(150);
    sellButton->UpdateSize();
    sellButton->anchorMode = MENU_ANCHOR_OFFSET;
    sellButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    sellButton->baseX = width;
    // With bottom alignment this centres the button in the bar: at a bar height of 80 and a button
    // height of 30 the lower edge is at 15 + 40 = 55, leaving 25 above and below.
    sellButton->baseY = sellButton->height / 2 + height / 2;
    sellButton->userData = this;
    sellButton->onClick = &CardDetailsPanel::OnSellClicked;
    AddItem(sellButton);

    tradeButton = new ResizableButton(kTextTrade);
    tradeButton->SetStyle(14, 3, 4, 5, 0);
    tradeButton->UpdateSize();
    tradeButton->anchorMode = MENU_ANCHOR_OFFSET;
    tradeButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    // The sell button is at least 150 units wide, so a step of 160 leaves a gap of 10 between the
    // two at that width.
    tradeButton->baseX = sellButton->baseX - DetailsUnits(160);
    tradeButton->baseY = tradeButton->height / 2 + height / 2;
    tradeButton->userData = this;
    tradeButton->onClick = &CardDetailsPanel::OnTradeClicked;
    AddItem(tradeButton);

    removeCostLabel = new SpriteLabel(0, u"", nullptr, 0);
    installCostLabel = new SpriteLabel(0, u"", nullptr, 0);
    for (SpriteLabel* label : {removeCostLabel, installCostLabel})
    {
        label->anchorMode = MENU_ANCHOR_OFFSET;
        label->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
        label->baseY = -DetailsUnits(20);
        AddItem(label);
    }
    removeCostLabel->baseX = width - DetailsUnits(10);
    PlaceInstallLabel();
    // The cost labels stand just above the bar: drawn outside the panel's own rectangle.
    noClip = 1;
    // Starts out empty, with costs and actions hidden. It comes last because it works on the
    // children created above.
    SetCard(nullptr);
}

CardDetailsPanel::~CardDetailsPanel() = default;

void CardDetailsPanel::ForgetItem(MenuItem* item)
{
    if (item == cardTile)
        cardTile = nullptr;
    if (item == paramsPanel)
        paramsPanel = nullptr;
    if (item == sellButton)
        sellButton = nullptr;
    if (item == tradeButton)
        tradeButton = nullptr;
    if (item == installCostLabel)
        installCostLabel = nullptr;
    if (item == removeCostLabel)
        removeCostLabel = nullptr;
    MenuPanel::ForgetItem(item);
}

void CardDetailsPanel::PlaceInstallLabel()
{
    // Keeps the install cost left of the remove cost, so it must run after the latter's text has
    // changed. In a bar 1280 wide with a remove label of 150, the install label ends at 1110 and
    // the remove label starts at 1120, at a scale of 1.
    if (installCostLabel && removeCostLabel)
        installCostLabel->baseX = width - removeCostLabel->width - DetailsUnits(20);
}

const CardCfg* CardDetailsPanel::GetCard() const { return cardTile ? cardTile->GetCard() : nullptr; }

ResizableButton* CardDetailsPanel::GetActionButton(int index) const
{
    return index == 0 ? sellButton : index == 1 ? tradeButton : nullptr;
}

int CardDetailsPanel::GetChipCount() const { return paramsPanel ? paramsPanel->GetChildCount() : 0; }

// The index counts the chips on display, not the entries of ComputeChips, as zero values are left
// out. The cast holds because SetCard puts nothing but SpriteButtons into paramsPanel.
SpriteButton* CardDetailsPanel::GetChip(int index) const
{
    return paramsPanel ? static_cast<SpriteButton*>(paramsPanel->GetChild(index)) : nullptr;
}

void CardDetailsPanel::ComputeChips(const CardCfg& card, CardParamChip out[kChipCount])
{
    CardDataParams p;
    // Starting from zero means that a parameter ComputeParams doesn't touch reads as 0 and not as
    // garbage.
    p.SetZero();
    card.ComputeParams(p);
    // The order here is the order of the chips on screen; each entry pairs a value with the sprite
    // frame of its icon.
    const CardParamChip chips[kChipCount] = {
        {DetailsParam(p, "mass_t"), 271},
        {DetailsParam(p, "life_hp"), 270},
        {DetailsArmour(p, "frontArmor_mm", "sideArmor_mm", "rearArmor_mm", "upDownArmor_mm"), 267},
        {DetailsParam(p, "power_hp"), 269},
        {DetailsParam(p, "rotSpeed_degpersec"), 278},
        {DetailsParam(p, "radarDist_m"), 266},
        {DetailsParam(p, "stealthVal_percent"), 276},
        {DetailsParam(p, "accuracyMax_mperm"), 275},
        {DetailsParam(p, "damage_hp"), 274},
        {DetailsParam(p, "splashDamage_hp"), 273},
        {DetailsParam(p, "penetration_mm"), 272},
        {DetailsParam(p, "reload_s"), 281},
        {DetailsArmour(p, "frontArmorTurret_mm", "sideArmorTurret_mm", "rearArmorTurret_mm", "upDownArmorTurret_mm"), 268},
        {DetailsParam(p, "rotSpeedTurret"), 279},
        {DetailsParam(p, "moneyBooster"), 277},
        {DetailsParam(p, "xpBooster"), 282},
    };
    for (int i = 0; i < kChipCount; ++i)
        out[i] = chips[i];
}

void CardDetailsPanel::ComputeCosts(const CardCfg& card, int* price, int* install, int* remove)
{
    CardDataParams p;
    p.SetZero();
    card.ComputeParams(p);
    // Null outputs are skipped, so callers ask just for what they need. The price loses its
    // fraction while both costs are rounded up: 99.9 becomes 99 as a price and 100 as a cost.
    if (price)
        *price = static_cast<int>(p.values[CARD_PARAM_CARD_PRICE]);
    if (install)
        *install = static_cast<int>(std::ceil(p.values[CARD_PARAM_INSTALL_COST]));
    if (remove)
        *remove = static_cast<int>(std::ceil(p.values[CARD_PARAM_REMOVE_COST]));
}

void CardDetailsPanel::ClearChips()
{
    if (paramsPanel)
        paramsPanel->RemoveAllChildren(true);
}

void CardDetailsPanel::ShowParts(bool shown)
{
    for (MenuItem* item : {static_cast<MenuItem*>(installCostLabel), static_cast<MenuItem*>(removeCostLabel)})
        DetailsShowItem(item, shown);
    // Offline the actions stay hidden whatever is shown.
    DetailsShowItem(sellButton, shown && !offline);
    DetailsShowItem(tradeButton, shown && !offline);
}

void CardDetailsPanel::SetCard(const CardCfg* card)
{
    // The old chips go first in either case, so changing cards doesn't pile them up and an empty
    // panel shows none.
    ClearChips();
    if (!card)
    {
        if (cardTile)
            cardTile->SetCard(nullptr);
        ShowParts(false);
        return;
    }
    CardParamChip chips[kChipCount];
    ComputeChips(*card, chips);
    int install = 0, remove = 0;
    ComputeCosts(*card, nullptr, &install, &remove);
    for (const CardParamChip& chip : chips)
    {
        if (chip.value == 0.0f || !paramsPanel)
            continue;
        char narrow[48];
        // Two decimals for each value, so 7.5 reads "7.50".
        std::snprintf(narrow, sizeof(narrow), "%.2f", double(chip.value));
        char16_t caption[48];
        CharToWideCopyN(narrow, caption, 48);
        SpriteButton* button = new SpriteButton(14, chip.icon, 0, caption, nullptr, DetailsUnits(100));
        button->fixedHeight = DetailsUnits(30);
        button->textOffsetX = DetailsUnits(50);
        button->focusable = 0;
        button->UpdateSize();
        paramsPanel->AddItem(button);
    }
    if (cardTile)
    {
        cardTile->SetCard(card);
        // The tile's copy keeps the server's number of the card: the sale names it.
        if (CardCfg* copy = const_cast<CardCfg*>(cardTile->GetCard()))
            copy->itemId = card->itemId;
        cardTile->Reveal();
    }
    SetPosition(0, 0);
    char16_t text[128];
    if (installCostLabel)
    {
        WStringFormatChecked(text, 128, MenuManager::TextOfId(kTextInstallCost), "d", install);
        installCostLabel->SetText(text);
    }
    if (removeCostLabel)
    {
        WStringFormatChecked(text, 128, MenuManager::TextOfId(kTextRemoveCost), "d", remove);
        removeCostLabel->SetText(text);
    }
    ShowParts(true);
    // Follows both cost texts, whose widths have just changed. The SetPosition at the end then
    // lays the children out again with the new offset.
    PlaceInstallLabel();
    UpdateSellCaption();
    SetPosition(0, 0);
}

void CardDetailsPanel::SetOfflineMode(bool isOffline)
{
    offline = isOffline;
    // Repeats the last decision about visibility with the new mode: an empty panel stays hidden
    // when going online again.
    ShowParts(GetCard() != nullptr);
}

void CardDetailsPanel::EnableActions()
{
    actionsEnabled = true;
    for (ResizableButton* button : {sellButton, tradeButton})
        if (button)
        {
            button->Enable();
            button->alpha = 1.0f;
        }
}

void CardDetailsPanel::DisableActions()
{
    actionsEnabled = false;
    for (ResizableButton* button : {sellButton, tradeButton})
        if (button)
        {
            button->Disable();
            button->alpha = 0.5f;
        }
}

void CardDetailsPanel::Draw()
{
    MenuPanel::Draw();
    // The cost labels stand just above the bar, further out than the toolkit draws a child of a panel (its own
    // height): they are drawn here when it left them out.
    if (!visible)
        return;
    // Picks just the labels lying more than their own height above the bar, so none is drawn
    // twice. With the bar at y 600 and a label 15 high, a label at 580 is drawn here (580 < 585),
    // one at 590 is not.
    for (SpriteLabel* label : {installCostLabel, removeCostLabel})
        if (label && label->visible && label->y < y - label->height)
            label->Draw();
}

void CardDetailsPanel::Update()
{
    MenuContainer::Update();
    UpdateSellCaption();
}

void CardDetailsPanel::UpdateSellCaption()
{
    const CardCfg* card = GetCard();
    if (!card || !sellButton)
        return;
    int price = 0;
    ComputeCosts(*card, &price, nullptr, nullptr);
    char16_t caption[32];
    WStringFormatV(caption, 32, "%d$", price);
    // Update comes here each time it runs, so the text is set only when the price has really
    // changed.
    if (WStrCmp(caption, sellButton->caption) != 0)
        sellButton->SetText(caption);
}

void CardDetailsPanel::OnSellClicked(void* panel) { static_cast<CardDetailsPanel*>(panel)->OnSell(); }
void CardDetailsPanel::OnSellOk(void* panel) { static_cast<CardDetailsPanel*>(panel)->OnSellConfirmed(); }
void CardDetailsPanel::OnTradeClicked(void* panel) { static_cast<CardDetailsPanel*>(panel)->OnTrade(); }

void CardDetailsPanel::OnSell()
{
    const CardCfg* card = GetCard();
    // A card the server has not numbered cannot be named in a sale.
    if (!card || GetServerCommand()->IsOffline() || card->itemId <= 0)
        return;
    int price = 0;
    ComputeCosts(*card, &price, nullptr, nullptr);
    char16_t text[256];
    WStringFormatV(text, 256, "%w %d$?", MenuManager::TextOfId(kTextSellQuestion), price);
    // Nothing is sold yet. The panel goes along as the callback's argument, and OnSellOk leads
    // back to OnSellConfirmed.
    MenuManager::GetInstance()->ShowAlertTextWithCallbacks(text, this, &CardDetailsPanel::OnSellOk, nullptr);
}

void CardDetailsPanel::OnSellConfirmed()
{
    const CardCfg* card = GetCard();
    // Checked again because the card or the connection may have changed while the question was
    // open. The price is computed anew for the same reason.
    if (!card || GetServerCommand()->IsOffline() || card->itemId <= 0)
        return;
    int price = 0;
    ComputeCosts(*card, &price, nullptr, nullptr);
    const int itemId = card->itemId;
    InventoryRequests::RequestDeleteItem(itemId, price);
    CategoryCardPanel* panel = nullptr;
    if (InventoryMenuFrame* frame = InventoryMenuFrame::GetInstanceIfAny())
        panel = frame->GetCurrentPanel();
    // The neighbour shown next replaces the tile's copy, so the sold card's number is kept first.
    if (!panel || !panel->SelectNeighbourCard())
        SetCard(nullptr);
    // The local copy goes after the neighbour has been chosen, so that choice is made while the
    // sold card still has its place in the inventory.
    KelvoInventory::Get().DeleteCardByItemId(itemId);
    // Stands after the switch to the neighbour, so the buttons stay disabled for the new card
    // until EnableActions is called.
    DisableActions();
    DetailsPlayCashSpent();
}

void CardDetailsPanel::OnTrade()
{
    const CardCfg* card = GetCard();
    // Tested before the card, so the player gets the offline message even when the panel is empty.
    if (GetServerCommand()->IsOffline())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextTradeOffline);
        return;
    }
    if (!card)
        return;
    TradeMenuFrame* trade = TradeMenuFrame::GetInstance();
    // The offer is set before the frame is shown, so the trade opens with the card already in
    // place.
    trade->SetOfferedCard(card);
    MenuManager::GetInstance()->ShowFrame(trade, true);
}

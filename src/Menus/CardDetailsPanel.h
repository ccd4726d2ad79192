#pragma once
// CardDetailsPanel: the bar at the bottom of the inventory that shows the selected card: a large tile, the
// card's non-zero parameters at its effective level as chips, what installing and removing it costs, and two
// actions: sell it back to the game server (after a confirmation) or offer it in a trade. Offline both
// actions are hidden and do nothing. Main thread only.
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class CardCfg;
class ResizableButton;
class SpriteButton;
class SpriteLabel;

// One parameter chip: the value and the icon frame of the menu sheet.
struct CardParamChip
{
    float value = 0.0f;
    int icon = 0;
};

class CardDetailsPanel : public MenuPanel
{
public:
    static constexpr int kTextSellQuestion = 1509, kTextTradeOffline = 1510, kTextTrade = 1628;
    static constexpr int kTextInstallCost = 1698, kTextRemoveCost = 1699;
    static constexpr int kChipCount = 16;

    CardDetailsPanel();
    ~CardDetailsPanel() override;
    void Update() override;
    void Draw() override;
    void ForgetItem(MenuItem* item) override;

    // Shows a copy of the card, or clears the bar (null).
    void SetCard(const CardCfg* card);
    // The card shown (the tile's copy); null when none.
    const CardCfg* GetCard() const;
    void SetOfflineMode(bool offline);
    void EnableActions();
    void DisableActions();
    // The sell button's caption: the card price and a dollar sign.
    void UpdateSellCaption();
    void OnSell();
    void OnSellConfirmed();
    void OnTrade();

    // The sixteen (value, icon) pairs of a card in the bar's order (all 0 without a definition).
    static void ComputeChips(const CardCfg& card, CardParamChip out[kChipCount]);
    // The card's integer price, install and remove costs (rounded up).
    static void ComputeCosts(const CardCfg& card, int* price, int* install, int* remove);
    // 0 or 1 (sell, trade); null otherwise.
    ResizableButton* GetActionButton(int index) const;
    int GetChipCount() const;
    SpriteButton* GetChip(int index) const;

    CardButton* cardTile = nullptr;
    MenuPanel* paramsPanel = nullptr;
    ResizableButton* sellButton = nullptr;
    ResizableButton* tradeButton = nullptr;
    SpriteLabel* installCostLabel = nullptr;
    SpriteLabel* removeCostLabel = nullptr;
    bool offline = false;
    bool actionsEnabled = true;

private:
    void ClearChips();
    void PlaceInstallLabel();
    void ShowParts(bool shown);
    static void OnSellClicked(void* panel);
    static void OnSellOk(void* panel);
    static void OnTradeClicked(void* panel);
};

#pragma once
// The account and market frames, so far only as their callers need them: the player's profile page
// (refreshed when the profile arrives; told when the tank assembly opened it), the login selection (a root
// frame, like the main menu), the market and treat frames that the top bar opens (a back button each), and
// the inventory (type 21) with its two bottom-left panel toggles and its card details panel, which the
// meta-game tutorial's inventory step points at. Their contents come with the account and market menus.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class ResizableButton;
class SpriteLabel;

class ProfileMenuFrame : public BaseMenuFrame
{
public:
    static ProfileMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // Shows the profile again; nothing unless this frame is the current one.
    void Refresh();
    int refreshCount = 0;
    // Opened from the tank assembly; cleared on leaving.
    bool openedFromAssembly = false;
    void OnLeave() override { openedFromAssembly = false; }

private:
    friend class MenuFrameSingleton<ProfileMenuFrame>;
    ProfileMenuFrame();
};

class LoginSelection : public BaseMenuFrame
{
public:
    static LoginSelection* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<LoginSelection>;
    LoginSelection();
};

class MarketMenuFrame : public BaseMenuFrame
{
public:
    static MarketMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<MarketMenuFrame>;
    MarketMenuFrame();
};

class TreatMenuFrame : public BaseMenuFrame
{
public:
    static TreatMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TreatMenuFrame>;
    TreatMenuFrame();
};

// The inventory's panel of the selected card: its install and remove prices and two action buttons (sell, and
// trade with the text 1628).
class CardDetailsPanel : public MenuPanel
{
public:
    static constexpr int kTextTrade = 1628;
    CardDetailsPanel();
    // 0 or 1; null otherwise.
    ResizableButton* GetActionButton(int index) const;
    void ForgetItem(MenuItem* item) override;

    SpriteLabel* installCostLabel = nullptr;
    SpriteLabel* removeCostLabel = nullptr;
    ResizableButton* sellButton = nullptr;
    ResizableButton* tradeButton = nullptr;
};

class InventoryMenuFrame : public BaseMenuFrame
{
public:
    static InventoryMenuFrame* GetInstance();
    static InventoryMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    // 0 the sort toggle, 1 the actions toggle; null otherwise.
    ResizableButton* GetPanelToggle(int index) const;
    // The summed width of the details panel's two price labels; 0 without the panel.
    int GetDetailsLabelsWidth() const;
    CardDetailsPanel* GetDetailsPanel() const { return detailsPanel; }
    // The details panel shows a selected card (prices shown) or nothing (prices empty).
    void ShowCardDetails(bool cardSelected);

private:
    friend class MenuFrameSingleton<InventoryMenuFrame>;
    InventoryMenuFrame();
    ResizableButton* sortButton = nullptr;
    ResizableButton* actionsButton = nullptr;
    CardDetailsPanel* detailsPanel = nullptr;
};

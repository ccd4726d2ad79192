#pragma once
// The account and market frames, so far only as their callers need them: the player's profile page
// (refreshed when the profile arrives; told when the tank assembly opened it), the login choice, the market,
// treat, card-pack, trade and statistics frames and the trade box (a back button each), and
// the inventory (type 21) with its two bottom-left panel toggles and its card details panel, which the
// meta-game tutorial's inventory step points at. Their contents come with the account and market menus.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class ResizableButton;
class SpriteButton;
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

// The login choice, the first frame of a run with no sign-in stored (frame type 0, no top bar): so far the
// offline choice (tag -1, focused; the game goes offline and the main menu follows) and quit (the quit
// overlay). The back key does nothing here. The store and e-mail choices come with the account menus.
class LoginSelection : public MenuFrame
{
public:
    static constexpr int kTextTitle = 1493;
    static constexpr int kTextOffline = 1495;
    static constexpr int kTextQuit = 159;
    static constexpr int kTagOffline = -1;
    static constexpr int kQuitFrame = 88;

    static LoginSelection* GetInstance();
    static LoginSelection* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnTransitionInEnd() override;
    bool OnBackKey() override { return true; }
    void ForgetItem(MenuItem* item) override;
    // The choice of the pressed button's tag: -1 offline (the main menu, no history); others nothing yet.
    static void OnChoice(void* frame, SpriteButton* button);

    MenuPanel* background = nullptr;
    ResizableButton* offlineButton = nullptr;
    SpriteButton* quitButton = nullptr;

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

// Frames the market and account menus fill later; so far each has its title and back button.
class GambleMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 39;
    static GambleMenuFrame* GetInstance();
    static GambleMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    // The top bar's profile entry does nothing while the card packs are shown.
    void OpenProfile() override {}

private:
    friend class MenuFrameSingleton<GambleMenuFrame>;
    GambleMenuFrame();
};

class TradeMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 32;
    static TradeMenuFrame* GetInstance();
    static TradeMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TradeMenuFrame>;
    TradeMenuFrame();
};

class StatisticsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 13;
    static StatisticsMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<StatisticsMenuFrame>;
    StatisticsMenuFrame();
};

// The box that tells of waiting trade offers, queued as an overlay frame by the main menu; so far a close
// button.
class TradeBox : public MenuFrame
{
public:
    static TradeBox* GetInstance();
    static TradeBox* GetInstanceIfAny();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TradeBox>;
    TradeBox();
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

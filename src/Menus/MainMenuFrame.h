#pragma once
// The main menu (frame type 4), the hub of the menus over the hangar: the player's selected build shown in
// the hangar with two arrows to choose another (the choice is saved at once), a dot per build and a small
// panel with the build's level and class; the top bar's single-player and online buttons in the centre,
// treats and market left of them, garage and inventory right; the bottom bar with the player's name, level,
// money and experience (online), the login button (offline), settings and quit; the squad panels; the
// server's alerts (update needed, banned, maintenance: one per entry) and the card-data reload when new card
// data arrived. It hears the profile's answers (InvListener) while it is the current frame.
//
// One instance (GetInstance), deleted by its release or by the card-data reload. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class ResizableButton;
class SpritePageIndicator;
class StackCfg;
class TopBarButton;

// The shown build's level (its average card level) and class icon; a press opens the tank assembly.
class TankInfoPanel : public MenuPanel
{
public:
    static constexpr int kClassIconBase = 437; // + the class card's class number
    static constexpr int kDefaultClassFrame = 438;
    static constexpr int kWidth = 120, kHeight = 50; // pixels at scale 1

    TankInfoPanel();
    // Takes what it shows of the build (null: nothing changes but the build is forgotten).
    void SetStack(StackCfg* stack);
    // The press: online and signed in, the tank assembly (once the inventory is there, else alert 1501);
    // otherwise alert 1547. Nothing while an overlay frame is open.
    virtual void OpenAssembly();
    void ForgetItem(MenuItem* item) override;

    SpriteButton* levelLabel = nullptr;
    SpriteButton* classIcon = nullptr;
    SpriteButton* cover = nullptr;
    int32_t stackId = -1; // the build shown, -1 none
    int32_t level = 0;
    int32_t classFrame = kDefaultClassFrame;
};

class MainMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    // Text ids.
    static constexpr int kTextSinglePlayer = 158;
    static constexpr int kTextOnline = 1611;
    static constexpr int kTextGarage = 1368;
    static constexpr int kTextInventory = 1627;
    static constexpr int kTextMarket = 220;
    static constexpr int kTextTreats = 1370;
    static constexpr int kTextSettings = 156;
    static constexpr int kTextQuit = 159;
    static constexpr int kTextLogin = 1214;
    static constexpr int kTextCaption = 1545;
    static constexpr int kTextNoSquad = 1594;
    static constexpr int kTextJoinSquad = 1595;
    static constexpr int kTextMembers = 1663;   // a format with the member count
    static constexpr int kTextOneMember = 1664;
    static constexpr int kTextUpdateNeeded = 354;
    static constexpr int kTextNoBuilds = 1499;
    static constexpr int kTextNewCardData = 1502;
    static constexpr int kTextOffline = 1547;
    static constexpr int kTextBanned = 1781;
    static constexpr int kTextMaintenance = 1783;
    static constexpr int kTextTasksHeader = 1503;
    static constexpr int kTextNoTasks = 1504;
    static constexpr int kTextTaskDone = 1505;
    // Menu-sheet frames.
    static constexpr int kFramePrevious = 325;
    static constexpr int kFrameNext = 326;
    static constexpr int kFrameSettings = 75;
    static constexpr int kFrameQuit = 88;
    static constexpr int kFrameLevel = 376;
    static constexpr int kFrameTopBarButton = 113; // its width is every top-bar button's
    static constexpr int kFrameTreatsBadge = 106;
    static constexpr int kFrameTasksPanel = 109;
    static constexpr int kFrameCardUpdate = 121;
    static constexpr int kIconGarage = 80, kIconInventory = 78, kIconMarket = 83, kIconTreats = 71;
    static constexpr int kIconSinglePlayer = 401, kIconOnline = 382;
    // Times in seconds.
    static constexpr double kUpdaterRestart = 15.0;
    // Server texts are cut to this many UTF-16 units.
    static constexpr int kServerTextUnits = 511;

    static MainMenuFrame* GetInstance();
    static MainMenuFrame* GetInstanceIfAny();
    static MenuFrame* GetFrame() { return GetInstance(); }
    void ReleaseInstance() override;
    ~MainMenuFrame() override;

    // --- the toolkit's operations ---------------------------------------------------------------------------
    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void SetFocus(MenuItem* item, MenuItem* root) override;
    void SlideInChildren() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;
    void SetBadgeVisible(bool on) override;
    void UpdateXpBar() override;
    // The labels' texts follow the player data each step; their layout follows in UpdatePlayerLabels.
    void RefreshCurrencyLabels() override;

    // --- the profile's answers ------------------------------------------------------------------------------
    void OnObjects() override;
    void OnOfflineModeChanged() override;
    void OnGenericInfo() override;
    void OnGetStatus(int32_t) override;
    void OnSetStatus() override {}

    // --- the shown build ------------------------------------------------------------------------------------
    void NextTank();
    void PreviousTank();
    void SyncSelectedTank();

    // --- the player panel -----------------------------------------------------------------------------------
    void ShowPlayerInfo(bool online, bool squad);
    void UpdatePlayerLabels();
    void RefreshPlayerPanel();

    // --- alerts and the card data ---------------------------------------------------------------------------
    void CheckCardUpdate();
    // Deletes the card-dependent frames and this one, then loads the menus again with new card data. Runs
    // from this frame's alert: touches no member of the frame once it has begun deleting.
    static void ReloadCardData(void* frame);
    void OnLoginButton();
    void OpenInventoryPage();
    // The time of the last start of the card-data updater from here (GetTimeSeconds), -1000 at first.
    static double s_lastUpdaterStart;

    // Fields, in the order of construction.
    bool alertShown = false;
    TopBarButton* garageButton = nullptr;
    TopBarButton* inventoryButton = nullptr;
    TopBarButton* marketButton = nullptr;
    TopBarButton* treatsButton = nullptr;
    SpriteButton* settingsButton = nullptr;
    SpriteButton* quitButton = nullptr;
    ResizableButton* loginButton = nullptr;
    bool inventoryRefreshPending = false;
    int32_t tankIndex = 0;
    bool checkTradeOffers = false;
    MenuPanel* dailyTasksPanel = nullptr;
    SpriteLabel* countdownLabel = nullptr;
    ResizableButton* rewardsButton = nullptr;
    float resetTime = 0.0f; // seconds on the GetTimeSeconds clock, 0: not received
    SpritePageIndicator* pageIndicator = nullptr;
    TankInfoPanel* tankInfoPanel = nullptr;
    SpriteButton* previousArrow = nullptr;
    SpriteButton* nextArrow = nullptr;
    MenuPanel* noSquadPanel = nullptr;
    SpriteLabel* noSquadLabel = nullptr;
    ResizableButton* joinSquadButton = nullptr;
    MenuPanel* squadPanel = nullptr;
    SpriteLabel* squadNameLabel = nullptr;
    SpriteLabel* squadTagLabel = nullptr;
    SpriteLabel* squadMembersLabel = nullptr;
    SpriteLabel* squadMessageLabel = nullptr;
    // The top bar's centre buttons (the base's quick buttons, moved to the centre).
    SpriteButton* singlePlayerButton = nullptr;
    SpriteButton* onlineButton = nullptr;
    // How many members the squad has (the profile does not carry it yet: 0).
    int squadMemberCount = 0;
    // Whether the card-data indicator and the busy indicator were drawn in the last Draw.
    bool drewCardUpdate = false;
    bool drewBusy = false;

private:
    friend class MenuFrameSingleton<MainMenuFrame>;
    MainMenuFrame();
    void BuildTopBarButtons();
    void BuildBottomBar();
    void BuildDailyTasksPanel();
    void BuildSquadPanels();
    void ShowArrowsForCount(int stacks);
    void SelectIndex(int index);
    bool IsCurrent() const;
    static void OnPrevious(void* frame);
    static void OnNext(void* frame);
    static void OnSinglePlayer(void* frame);
    static void OnOnline(void* frame);
    static void OnSettings(void* frame);
    static void OnQuit(void* frame);
    static void OnLogin(void* frame);
    static void OnGarage(void* frame);
    static void OnInventory(void* frame);
    static void OnJoinSquad(void* frame);
};

/*
 * Runs the hub page of the menus: the selected build with arrows to step through the others, the
 * player's bar, the squad panels, the daily tasks and the ways to the other pages. The constructor
 * builds the items with placeholder texts; OnEnter fills them from the local inventory and
 * settings or asks the server for the builds. Answers come in through the profile's listener
 * calls, OnObjects leading to OnGenericInfo, while Update handles what has to wait for a later
 * frame: trade offers, a failed download and server alerts. The selected build is shared by
 * tankIndex, the settings and the hangar, which SelectIndex and SyncSelectedTank keep in step.
 */
#include "Menus/MainMenuFrame.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BrigadeMenuFrames.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace main_menu_detail
{
// Design lengths in pixels at scale 1.
constexpr int kArrowInset = 20;
constexpr int kDotSpacingStart = 30;
constexpr int kDotSpacing = 16;
constexpr int kDotsStart = 4;
constexpr int kDotsRaise = 20;
constexpr int kDotsHiddenDrop = 300;
constexpr int kLoginWidth = 350;
constexpr int kSettingsInset = 20;
constexpr int kSidePanelGap = 48;
constexpr int kCaptionX = 20, kCaptionY = 20, kNameY = 40;
constexpr int kNameMaxWidth = 300;
constexpr int kLevelMinX = 200, kLevelGap = 30;
constexpr int kMoneyInset = 100;
constexpr int kLabelsShift = 170;
constexpr int kQuitInset = 55;
constexpr int kProfileAreaGap = 20;
constexpr int kBadgeGap = 50;
constexpr float kBadgeScale = 0.25f;
constexpr int kPanelRaise = 20;
constexpr int kPanelHiddenDrop = 100;
constexpr int kPanelCoverRaise = 6;
constexpr int kSquadWidth = 350;
constexpr int kSquadSpacing = 6;
constexpr int kRoomMargin = 90;
constexpr int kMoneyRoom = 100;
constexpr int kTaskRowWidth = 350, kTaskRowHeight = 50, kTaskRowSpacing = 30;
constexpr int kTaskTextWidth = 170, kTaskTextWidened = 190, kTaskSideWidth = 100;
constexpr int kTasksSpacing = 15, kTasksMargin = 10, kTasksRaise = 30;
constexpr int kCardUpdateInset = 120;
constexpr int kBusyInset = 30;
constexpr int kFrameBusy = 181; // the rotating busy mark of the menu sheet
// From this level on UpdateXpBar shows an empty bar and does not ask for the experience still
// needed.
constexpr int kMaxLevel = 60;
constexpr uint8_t kGrey[4] = {100, 100, 100, 255};

// Drops the fraction: 15 design pixels at a SpriteScale of 0.5 become 7. Sums of separately scaled
// parts can therefore differ by a pixel from the scaled sum.
int Scaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

// Copies each char into one UTF-16 unit without decoding, which is right for ASCII. The text must
// not be null, since the length is found by reading up to the terminator.
std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The format has to take exactly one int. Longer results are cut to the buffer by snprintf rather
// than written past it.
void SetLabelNumber(SpriteLabel* label, const char* format, int value)
{
    char text[BaseMenuFrame::kLabelBytes];
    std::snprintf(text, sizeof(text), format, value);
    label->SetText(Widen(text).c_str());
}

void SetButtonNumber(SpriteButton* button, int value)
{
    char text[BaseMenuFrame::kLabelBytes];
    std::snprintf(text, sizeof(text), "%d", value);
    button->SetText(Widen(text).c_str());
}

// A server text cut to what the labels hold.
std::u16string ServerText(const std::u16string& text)
{
    return text.size() > size_t(MainMenuFrame::kServerTextUnits) ? text.substr(0, MainMenuFrame::kServerTextUnits) : text;
}

// A given text wins over the text id, so callers with a literal pass 0 as the id and callers with
// an id pass null as the text. The position is the point the alignment refers to: with a right
// alignment, bx is the label's right edge.
SpriteLabel* AddLabel(MenuContainer* parent, int fontId, const char16_t* text, int textId, uint32_t align, int bx, int by)
{
    SpriteLabel* label = text ? new SpriteLabel(fontId, text, nullptr, 0) : new SpriteLabel(fontId, textId, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = align;
    label->baseX = bx;
    label->baseY = by;
    parent->AddItem(label);
    return label;
}

// The button comes back without a callback; the caller sets userData and onClick.
SpriteButton* AddSpriteButton(MenuContainer* parent, int frame, int textId, uint32_t align, int bx, int by)
{
    SpriteButton* button = new SpriteButton(14, frame, 0, textId, nullptr, 0);
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = align;
    button->baseX = bx;
    button->baseY = by;
    parent->AddItem(button);
    return button;
}

// Gives 0 when the sheet is not there. BuildTopBarButtons therefore takes the larger of this and a
// scaled 100, so its buttons keep a width.
int FrameWidthOf(int frame)
{
    int w = 0, h = 0;
    if (CSprite* sheet = GetSprite(14, false, false))
        sheet->GetFrameSize(frame, &w, &h);
    return w;
}

// The result means "not offline", which is not the same as logged in; a caller that needs both
// passes loggedIn. Both values are read under one lock, so they belong to the same moment.
bool ReadOnline(bool* loggedIn = nullptr)
{
    ServerCommand& server = *GetServerCommand();
    CriticalSectionLock lock(server.GetDataLock());
    if (loggedIn)
        *loggedIn = server.IsLoggedIn();
    return !server.IsOffline();
}

// Stands in for both answers of a confirmation that has nothing to do but close.
void CloseOnly(void*) {}
} // namespace main_menu_detail

using namespace main_menu_detail;

// Lies far in the past, so the first OnEnter can pass the restart interval even with the clock
// near zero. Being static, the time outlives the frame: rebuilding the main menu does not reset
// the interval.
double MainMenuFrame::s_lastUpdaterStart = -1000.0;

// --- the tank panel ------------------------------------------------------------------------------------------

TankInfoPanel::TankInfoPanel() : MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, Scaled(kWidth), Scaled(kHeight))
{
    sizeMode = MENU_SIZE_FIXED;
    classIcon = new SpriteButton(14, kDefaultClassFrame, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
    classIcon->interactive = 0;
    classIcon->anchorMode = MENU_ANCHOR_OFFSET;
    classIcon->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    classIcon->baseX = width / 4;
    classIcon->baseY = height / 2;
    AddItem(classIcon);
    levelLabel = new SpriteButton(14, -1, 1, u"0", nullptr, 0);
    levelLabel->interactive = 0;
    levelLabel->anchorMode = MENU_ANCHOR_OFFSET;
    levelLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    levelLabel->baseX = width * 3 / 4 - Scaled(10);
    levelLabel->baseY = height / 2;
    AddItem(levelLabel);
    // A caption-less button of the panel's own size takes the press.
    cover = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    // The size is fixed before UpdateSize because an empty caption gives the button no extent of
    // its own.
    cover->fixedWidth = width;
    cover->fixedHeight = height;
    cover->UpdateSize();
    cover->anchorMode = MENU_ANCHOR_OFFSET;
    cover->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    cover->baseX = 0;
    cover->baseY = -Scaled(kPanelCoverRaise);
    cover->userData = this;
    // A lambda without captures converts to the plain function pointer onClick needs; the panel
    // itself arrives through userData.
    cover->onClick = [](void* panel) { static_cast<TankInfoPanel*>(panel)->OpenAssembly(); };
    AddItem(cover);
    // The level and the icon only show: the cover takes every press on the panel.
    PrioritizeChildInput(cover);
}

// Clears the panel's own pointer to an item that is going, then hands the item on to the base.
// SetStack tests these pointers, so a forgotten label or icon is skipped instead of being used
// after it is gone.
void TankInfoPanel::ForgetItem(MenuItem* item)
{
    if (item == levelLabel)
        levelLabel = nullptr;
    if (item == classIcon)
        classIcon = nullptr;
    if (item == cover)
        cover = nullptr;
    MenuPanel::ForgetItem(item);
}

void TankInfoPanel::SetStack(StackCfg* stack)
{
    if (!stack)
    {
        // Without a build only the id is reset; the level and class icon last shown stay as they
        // are.
        stackId = -1;
        dirty = 1;
        return;
    }
    stackId = stack->GetUniqueID();
    // No counted card (only the class card, say) has no average: 0 is shown, not a stray number.
    const float average = stack->GetAverageLevel();
    // An average of 4.9 shows as 4. The finite test has to come before the cast, because
    // converting NaN or infinity to an integer is undefined.
    level = std::isfinite(average) ? static_cast<int32_t>(average) : 0;
    // A build without a class card keeps the default icon.
    classFrame = kDefaultClassFrame;
    // Both the class card and its data can be null, and in either case the default frame set above
    // remains. Otherwise the card's subtype picks the icon by its distance from the base frame:
    // subtype 2 takes the second frame after it.
    if (CardCfg* classCard = stack->GetClassCard())
        if (classCard->cardData)
            classFrame = kClassIconBase + classCard->cardData->subtype;
    if (levelLabel)
        SetButtonNumber(levelLabel, level);
    if (classIcon)
        classIcon->SetFrame(classFrame);
    dirty = 1;
}

// The tests run in order: offline or logged out gives an alert, an open overlay swallows the press
// silently, and an inventory request still under way gives another alert. Only then is the
// assembly frame switched to edit mode, shown and given the selected build.
void TankInfoPanel::OpenAssembly()
{
    MenuManager* manager = MenuManager::GetInstance();
    bool loggedIn = false;
    if (!ReadOnline(&loggedIn) || !loggedIn)
    {
        manager->ShowAlertById(MainMenuFrame::kTextOffline);
        return;
    }
    if (manager->GetOverlayFrame())
        return;
    if (GetProfile()->IsInventoryRequested())
    {
        manager->ShowAlertById(kTextProfileNotReady);
        return;
    }
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(true);
    assembly->editsLoadedBuild = true;
    manager->ShowFrame(assembly, true);
    assembly->LoadStack(GetSettings().GetSelectedStack());
}

// --- getter and release --------------------------------------------------------------------------------------

MainMenuFrame* MainMenuFrame::GetInstance() { return MenuFrameSingleton<MainMenuFrame>::Get(); }
MainMenuFrame* MainMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<MainMenuFrame>::GetIfAny(); }
void MainMenuFrame::ReleaseInstance() { MenuFrameSingleton<MainMenuFrame>::Release(); }

// The pair of AddInvListener in the constructor. Without it the profile would go on calling a
// destroyed frame.
MainMenuFrame::~MainMenuFrame() { GetProfile()->RemoveInvListener(this); }

// --- construction --------------------------------------------------------------------------------------------

MainMenuFrame::MainMenuFrame() : BaseMenuFrame("MainMenu", FRAME_TYPE_MAIN_MENU, true, true, true)
{
    GetProfile()->AddInvListener(this);
    // The root of the menus has nothing to go back to (Escape asks to quit instead) and no page title.
    HideBackButton();
    title->Hide();
    SetPosition(0, 0);
    const int W = width, H = height;

    previousArrow = new SpriteButton(14, kFramePrevious, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    previousArrow->anchorMode = MENU_ANCHOR_OFFSET;
    previousArrow->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    previousArrow->baseX = Scaled(kArrowInset);
    previousArrow->baseY = H / 2;
    previousArrow->userData = this;
    previousArrow->onClick = &OnPrevious;
    AddItem(previousArrow);
    // The hidden place lies one arrow width to the left of the shown one; the next arrow mirrors
    // this to the right.
    previousArrow->SetSlideTargetsEx(float(previousArrow->baseX), float(previousArrow->baseY),
                                     float(previousArrow->baseX - previousArrow->width), float(previousArrow->baseY));
    // Both arrows start hidden; ShowArrowsForCount brings them out once there are two builds to
    // step between.
    previousArrow->Hide();
    nextArrow = new SpriteButton(14, kFrameNext, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    nextArrow->anchorMode = MENU_ANCHOR_OFFSET;
    nextArrow->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    nextArrow->baseX = W - Scaled(kArrowInset);
    nextArrow->baseY = H / 2;
    nextArrow->userData = this;
    nextArrow->onClick = &OnNext;
    AddItem(nextArrow);
    nextArrow->SetSlideTargetsEx(float(nextArrow->baseX), float(nextArrow->baseY),
                                 float(nextArrow->baseX + nextArrow->width), float(nextArrow->baseY));
    nextArrow->Hide();

    // The spacing and the number of dots are only starting values: OnEnter sets the real ones with
    // SetPages once it knows how many builds there are.
    pageIndicator = new SpritePageIndicator(Scaled(kDotSpacingStart), kDotsStart);
    pageIndicator->SetSprite(14);
    pageIndicator->anchorMode = MENU_ANCHOR_OFFSET;
    pageIndicator->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageIndicator->baseX = W / 2;
    // Measured from the bottom upwards: the bar, the gap, then the indicator's own height, since
    // it is aligned by its top. The tank panel below is placed from this value, so the indicator
    // has to be built first.
    pageIndicator->baseY = H - bottomBar->height - Scaled(kDotsRaise) - pageIndicator->height;
    AddItem(pageIndicator);
    pageIndicator->SetSlideTargetsEx(float(pageIndicator->baseX), float(pageIndicator->baseY),
                                     float(pageIndicator->baseX), float(pageIndicator->baseY + kDotsHiddenDrop));
    tankIndex = 0;

    loginButton = new ResizableButton(kTextLogin);
    loginButton->minWidth = Scaled(kLoginWidth);
    loginButton->UpdateSize();
    loginButton->anchorMode = MENU_ANCHOR_OFFSET;
    loginButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    // The login button takes the middle of the bottom bar, the same spot as the squad panels. They
    // share it because login is for the offline state and the panels for the online one.
    loginButton->baseX = bottomBar->width / 2;
    loginButton->baseY = bottomBar->height / 2;
    loginButton->userData = this;
    loginButton->onClick = &OnLogin;
    bottomBar->AddItem(loginButton);

    settingsButton = AddSpriteButton(bottomBar, kFrameSettings, kTextSettings, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER,
                                     bottomBar->width - Scaled(kSettingsInset), bottomBar->height / 2);
    settingsButton->userData = this;
    settingsButton->onClick = &OnSettings;

    BuildDailyTasksPanel();
    BuildTopBarButtons();
    // Moves settingsButton and measures the profile area from it, so that button has to exist
    // before this call.
    BuildBottomBar();

    tankInfoPanel = new TankInfoPanel();
    tankInfoPanel->anchorMode = MENU_ANCHOR_OFFSET;
    tankInfoPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    tankInfoPanel->baseX = W / 2;
    tankInfoPanel->baseY = pageIndicator->baseY - Scaled(kPanelRaise);
    AddItem(tankInfoPanel);
    tankInfoPanel->SetSlideTargetsEx(float(tankInfoPanel->baseX), float(tankInfoPanel->baseY),
                                     float(tankInfoPanel->baseX), float(H + Scaled(kPanelHiddenDrop)));

    BuildSquadPanels();
    frameType = FRAME_TYPE_MAIN_MENU;
    // The change to and from the hub is not animated: the pages' own slides carry it.
    SetPosition(0, 0);
}

// Sets the top bar symmetrically around the middle: treats and market, the pair of play buttons,
// then garage and inventory. The pair belongs to the base and either button may be null; a missing
// one counts as width 0, so the side buttons move inwards.
void MainMenuFrame::BuildTopBarButtons()
{
    const int W = width;
    // The base's quick buttons become the centre pair: single player left of the centre, online right.
    singlePlayerButton = quickSinglePlayerButton;
    onlineButton = quickOnlinePlayButton;
    const int pairW = (singlePlayerButton ? singlePlayerButton->width : 0) + (onlineButton ? onlineButton->width : 0);
    if (singlePlayerButton)
    {
        singlePlayerButton->baseX = W / 2;
        singlePlayerButton->onClick = &OnSinglePlayer;
    }
    if (onlineButton)
    {
        onlineButton->baseX = W / 2 + onlineButton->width;
        onlineButton->onClick = &OnOnline;
        // The style can be set only on a ResizableSpriteButton; a button of another class keeps
        // the look it has.
        if (ResizableSpriteButton* restyled = dynamic_cast<ResizableSpriteButton*>(onlineButton))
            restyled->SetStyle(14, 347, 349, 350, 0);
    }
    const int buttonW = std::max(FrameWidthOf(kFrameTopBarButton), Scaled(100));
    treatsButton = new TopBarButton(kTextTreats, buttonW, kIconTreats);
    marketButton = new TopBarButton(kTextMarket, buttonW, kIconMarket);
    garageButton = new TopBarButton(kTextGarage, buttonW, kIconGarage);
    inventoryButton = new TopBarButton(kTextInventory, buttonW, kIconInventory);
    treatsButton->onClick = &OnTreatsClicked;
    marketButton->onClick = &OnMarketClicked;
    garageButton->onClick = &OnGarage;
    inventoryButton->onClick = &OnInventory;
    // Example at scale 1 with a bar 1000 wide, a pair of 100 each and side buttons of 100: the
    // edges are 352 and 648, so the four side buttons start at 152, 252, 648 and 748.
    const int leftEdge = W / 2 - pairW / 2 - Scaled(kSidePanelGap);
    const int rightEdge = W / 2 + pairW / 2 + Scaled(kSidePanelGap);
    TopBarButton* order[4] = {treatsButton, marketButton, garageButton, inventoryButton};
    for (int i = 0; i < 4; ++i)
    {
        TopBarButton* b = order[i];
        b->userData = this;
        b->anchorMode = MENU_ANCHOR_OFFSET;
        b->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        b->baseY = 0;
        // The two left buttons count back from the left edge and the two right ones count on from
        // the right edge, so each group touches its edge without a gap.
        b->baseX = i < 2 ? leftEdge - (2 - i) * b->width : rightEdge + (i - 2) * b->width;
        topBar->AddItem(b);
    }
    // The centre pair's right edges: single player ends at the centre, online after it.
    if (singlePlayerButton)
        singlePlayerButton->baseX = W / 2 - pairW / 2 + singlePlayerButton->width;
    if (onlineButton)
        onlineButton->baseX = W / 2 + pairW / 2;
    topBar->SetPosition(0, 0);
}

void MainMenuFrame::BuildBottomBar()
{
    MenuPanel* bar = bottomBar;
    const int barW = bar->width, barH = bar->height;
    captionLabel = AddLabel(bar, 0, nullptr, kTextCaption, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, Scaled(kCaptionX),
                            Scaled(kCaptionY));
    nameLabel = AddLabel(bar, 0, u"PLAYER", 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, Scaled(kCaptionX), Scaled(kNameY));
    nameLabel->SetMaxWidth(Scaled(kNameMaxWidth));
    levelButton = new SpriteButton(14, kFrameLevel, 1, static_cast<const char16_t*>(u"1"), nullptr, 0);
    levelButton->anchorMode = MENU_ANCHOR_OFFSET;
    levelButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    // The badge keeps a minimum x but gives way to a long name. At scale 1 a name 100 wide would
    // put it at 150, so 200 is used; a name 250 wide puts it at 300. UpdatePlayerLabels repeats
    // this when the name changes.
    levelButton->baseX = std::max(Scaled(kLevelMinX), nameLabel->baseX + nameLabel->width + Scaled(kLevelGap));
    levelButton->baseY = barH / 2;
    levelButton->userData = this;
    levelButton->onClick = &OnProfileClicked;
    bar->AddItem(levelButton);
    // This text and the one of the experience label are placeholders until RefreshCurrencyLabels
    // writes the player's numbers.
    currencyLabel = AddLabel(bar, 0, u"10840 $", 0, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, barW - Scaled(kMoneyInset),
                             barH / 4 + Scaled(10));
    xpLabel = AddLabel(bar, 0, u"12345 XP", 0, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, barW - Scaled(kMoneyInset),
                       barH * 3 / 4);
    rankBadge = new RankXpIndicator(kBadgeScale);
    rankBadge->anchorMode = MENU_ANCHOR_OFFSET;
    rankBadge->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    rankBadge->baseX = width / 4;
    rankBadge->baseY = barH / 2;
    bar->AddItem(rankBadge);
    // The settings button and the money and experience labels make room for quit.
    settingsButton->baseX -= Scaled(kLabelsShift);
    currencyLabel->baseX -= Scaled(kLabelsShift);
    xpLabel->baseX -= Scaled(kLabelsShift);
    quitButton = AddSpriteButton(bar, kFrameQuit, kTextQuit, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER,
                                 barW - Scaled(kQuitInset), barH / 2);
    quitButton->userData = this;
    quitButton->onClick = &OnQuit;
    bar->SetPosition(0, 0);
    // The invisible profile area over the bar's left part, up to 20 left of the settings button.
    profileButton = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    std::snprintf(profileButton->name, sizeof(profileButton->name), "%s", "ProfileArea");
    profileButton->anchorMode = MENU_ANCHOR_OFFSET;
    profileButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    profileButton->baseX = profileButton->baseY = 0;
    // The settings button is aligned by its right edge, so its left edge is baseX minus width.
    // With baseX 800, width 60 and scale 1 the area is 720 wide. The lower limit of 1 keeps the
    // width positive on a very narrow bar.
    profileButton->fixedWidth = std::max(1, settingsButton->baseX - settingsButton->width - Scaled(kProfileAreaGap));
    profileButton->fixedHeight = barH;
    profileButton->UpdateSize();
    profileButton->userData = this;
    profileButton->onClick = &OnProfileClicked;
    bar->AddItem(profileButton);
    // The area lies under the bar's buttons: they take a press first.
    bar->DeprioritizeChildInput(profileButton);
}

// Builds just the two lasting items, the countdown and the rewards button, and leaves the panel
// hidden. OnGenericInfo adds the task rows around them when the server's data is there.
void MainMenuFrame::BuildDailyTasksPanel()
{
    dailyTasksPanel = new MenuPanel(14, kFrameTasksPanel, nullptr, MENU_LAYOUT_COLUMN);
    dailyTasksPanel->anchorMode = MENU_ANCHOR_OFFSET;
    dailyTasksPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    dailyTasksPanel->spacingY = Scaled(kTasksSpacing);
    countdownLabel = new SpriteLabel(0, u"00:00:00", nullptr, 0);
    dailyTasksPanel->AddItem(countdownLabel);
    rewardsButton = new ResizableButton(static_cast<const char16_t*>(u"0 rewards"));
    rewardsButton->userData = this;
    rewardsButton->onClick = &OnTreatsClicked;
    dailyTasksPanel->AddItem(rewardsButton);
    AddItem(dailyTasksPanel);
    dailyTasksPanel->Hide();
    // Zero means that no reset time is known; Update leaves the countdown alone while it is.
    resetTime = 0.0f;
    alertShown = false;
}

// Builds two panels of the same size on the same spot, one inviting the player to join a squad and
// one showing the squad. Both start hidden, and RefreshPlayerPanel picks one from the current
// user's squad name.
void MainMenuFrame::BuildSquadPanels()
{
    const int barH = bottomBar->height;
    noSquadPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, Scaled(kSquadWidth), barH);
    noSquadPanel->sizeMode = MENU_SIZE_FIXED;
    noSquadPanel->spacingY = Scaled(kSquadSpacing);
    noSquadPanel->anchorMode = MENU_ANCHOR_OFFSET;
    noSquadPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    noSquadPanel->baseX = bottomBar->width / 2;
    noSquadPanel->baseY = barH / 2;
    noSquadLabel = new SpriteLabel(0, kTextNoSquad, nullptr, 0);
    noSquadPanel->AddItem(noSquadLabel);
    joinSquadButton = new ResizableButton(kTextJoinSquad);
    joinSquadButton->userData = this;
    joinSquadButton->onClick = &OnJoinSquad;
    noSquadPanel->AddItem(joinSquadButton);
    bottomBar->AddItem(noSquadPanel);
    noSquadPanel->Hide();

    squadPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, Scaled(kSquadWidth), barH);
    squadPanel->sizeMode = MENU_SIZE_FIXED;
    squadPanel->spacingY = Scaled(kSquadSpacing);
    squadPanel->anchorMode = MENU_ANCHOR_OFFSET;
    squadPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    squadPanel->baseX = bottomBar->width / 2;
    squadPanel->baseY = barH / 2;
    squadNameLabel = new SpriteLabel(1, u"", nullptr, 0);
    // Limits the name to the panel's width, as squad names come from the server and can be long.
    squadNameLabel->SetMaxWidth(squadPanel->width);
    squadPanel->AddItem(squadNameLabel);
    squadTagLabel = new SpriteLabel(1, u"", nullptr, 0);
    squadPanel->AddItem(squadTagLabel);
    squadTagLabel->Hide();
    squadMembersLabel = new SpriteLabel(0, kTextOneMember, nullptr, 0);
    squadPanel->AddItem(squadMembersLabel);
    squadMessageLabel = new SpriteLabel(0, u"", nullptr, 0);
    squadMessageLabel->SetMaxWidth(squadPanel->width);
    squadPanel->AddItem(squadMessageLabel);
    bottomBar->AddItem(squadPanel);
    squadPanel->Hide();
    bottomBar->SetPosition(0, 0);
}

void MainMenuFrame::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&garageButton),      reinterpret_cast<MenuItem**>(&inventoryButton),
        reinterpret_cast<MenuItem**>(&marketButton),      reinterpret_cast<MenuItem**>(&treatsButton),
        reinterpret_cast<MenuItem**>(&settingsButton),    reinterpret_cast<MenuItem**>(&quitButton),
        reinterpret_cast<MenuItem**>(&loginButton),       reinterpret_cast<MenuItem**>(&dailyTasksPanel),
        reinterpret_cast<MenuItem**>(&countdownLabel),    reinterpret_cast<MenuItem**>(&rewardsButton),
        reinterpret_cast<MenuItem**>(&pageIndicator),     reinterpret_cast<MenuItem**>(&tankInfoPanel),
        reinterpret_cast<MenuItem**>(&previousArrow),     reinterpret_cast<MenuItem**>(&nextArrow),
        reinterpret_cast<MenuItem**>(&noSquadPanel),      reinterpret_cast<MenuItem**>(&noSquadLabel),
        reinterpret_cast<MenuItem**>(&joinSquadButton),   reinterpret_cast<MenuItem**>(&squadPanel),
        reinterpret_cast<MenuItem**>(&squadNameLabel),    reinterpret_cast<MenuItem**>(&squadTagLabel),
        reinterpret_cast<MenuItem**>(&squadMembersLabel), reinterpret_cast<MenuItem**>(&squadMessageLabel),
        reinterpret_cast<MenuItem**>(&singlePlayerButton), reinterpret_cast<MenuItem**>(&onlineButton),
    };
    // Compares the raw pointer values through MenuItem**, which relies on the MenuItem base lying
    // at the start of each listed class. The two play buttons are second pointers to items the
    // base also holds, so they are cleared here before the item goes on to the base. An item
    // pointer newly added to this class belongs in the table, or it would dangle.
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// --- life-cycle ----------------------------------------------------------------------------------------------

bool MainMenuFrame::IsCurrent() const
{
    // Asks for the manager only if there is one, so a late server answer during shutdown does not
    // create it again.
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    return manager && manager->GetCurrentFrame() == this;
}

// Brings the page up to date on each entry, since builds, login state and money can have changed
// on other pages. With builds at hand the selection is shown at once; without them the inventory
// is requested and the panel stays hidden until OnObjects shows it or Update gives up waiting.
void MainMenuFrame::OnEnter()
{
    if (Scene* scene = GetScene())
        scene->blendTarget = 0.0f;
    NetworkGameHandler::GetInstance().Reset();
    BaseMenuFrame::OnEnter();
    SetPosition(0, 0);
    MenuScreen::GetInstance()->sceneRenderFlag = true;

    KelvoInventory& inventory = KelvoInventory::Get();
    if (inventory.GetStackCount() > 0)
    {
        SyncSelectedTank();
        tankInfoPanel->SetStack(GetSettings().GetSelectedStack());
        tankInfoPanel->Show();
    }
    else
    {
        // Tells Update that an answer is awaited. OnObjects clears it when the builds arrive; if
        // the worker falls idle with the flag still set, Update ends the wait.
        inventoryRefreshPending = true;
        InventoryRequests::ClearCachedObjects();
        InventoryRequests::RequestObjects();
        tankInfoPanel->Hide();
    }
    const bool online = ReadOnline();
    if (!online)
        loginButton->Show();
    else
        loginButton->Hide();
    ShowPlayerInfo(online, false);

    const double now = double(GetTimeSeconds());
    // Limits how often the card data check starts, as players come back to this page again and
    // again.
    if (now - s_lastUpdaterStart > kUpdaterRestart)
    {
        GetCardsUpdater()->Start();
        s_lastUpdaterStart = now;
    }
    if (GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        hangar->SetGarageCamera();
    UpdatePlayerLabels();
    UpdateXpBar();

    const int stacks = inventory.GetStackCount();
    pageIndicator->SetPages(Scaled(kDotSpacing), stacks);
    // The remembered index can lie past the end when builds were removed on another page; the
    // indicator is then left alone.
    if (tankIndex >= 0 && tankIndex < stacks)
        pageIndicator->SetCurrentPage(tankIndex);
    ShowArrowsForCount(stacks);
    SetFocus(singlePlayerButton, nullptr);
    TestUserInfo& testUser = GetTestUserInfo();
    if (testUser.active && testUser.goOnlineAtStart)
    {
        // Cleared before the jump, so coming back to the main menu does not send the test client
        // online a second time.
        testUser.goOnlineAtStart = false;
        DebugLog("\nThe test client goes into online play");
        OnOnline(this);
    }
    // Lets Update raise the server's alert anew after each entry.
    alertShown = false;
}

void MainMenuFrame::OnLeave()
{
    if (dailyTasksPanel)
        dailyTasksPanel->Hide();
    MenuScreen::GetInstance()->sceneRenderFlag = true;
}

// The tasks panel takes no part in the slides: here and in SlideOutChildren it is hidden before
// the base moves the children.
void MainMenuFrame::SlideInChildren()
{
    if (dailyTasksPanel)
        dailyTasksPanel->Hide();
    MenuFrame::SlideInChildren();
}

void MainMenuFrame::SlideOutChildren()
{
    if (dailyTasksPanel)
        dailyTasksPanel->Hide();
    BaseMenuFrame::SlideOutChildren();
}

// Links the two arrows for keyboard or pad use after the base has set the focus. Right from the
// previous arrow is always set to the next one, while left from the next arrow is set only where
// no link exists yet.
void MainMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    MenuFrame::SetFocus(item, root);
    if (previousArrow && nextArrow)
    {
        previousArrow->focusLinks[MENU_DIR_RIGHT] = nextArrow;
        if (!nextArrow->focusLinks[MENU_DIR_LEFT])
            nextArrow->focusLinks[MENU_DIR_LEFT] = previousArrow;
    }
}

void MainMenuFrame::SetBadgeVisible(bool on)
{
    if (!treatsButton)
        return;
    treatsButton->badgeVisible = on;
    treatsButton->badgeFrame = on ? kFrameTreatsBadge : -1;
}

// With fewer than two builds there is nothing to step to. Either arrow may already be forgotten,
// hence the null test.
void MainMenuFrame::ShowArrowsForCount(int stacks)
{
    for (SpriteButton* arrow : {previousArrow, nextArrow})
        if (arrow)
        {
            if (stacks < 2)
                arrow->Hide();
            else
                arrow->Show();
        }
}

// Besides the base's work this settles what the listener calls left open and keeps the countdown
// running. The early return on alertShown skips only the server alerts at the end, so new work for
// each frame has to go above it.
void MainMenuFrame::Update()
{
    if (!focusedItem && singlePlayerButton)
        focusedItem = singlePlayerButton;
    ServerCommand& server = *GetServerCommand();
    if (checkTradeOffers)
    {
        // Cleared first, so the trade box is queued once for each answer that reported lost cards.
        checkTradeOffers = false;
        TradeBox::QueueIfLostCards();
    }
    BaseMenuFrame::Update();
    // An idle worker means the request has ended, with or without builds. The alert appears only
    // if the inventory is still empty; in either case the flag is cleared, so the message does not
    // return every frame.
    if (inventoryRefreshPending && server.IsWorkerIdle())
    {
        if (KelvoInventory::Get().GetStackCount() == 0)
            MenuManager::GetInstance()->ShowAlertById(kTextNoBuilds);
        inventoryRefreshPending = false;
        SyncSelectedTank();
    }
    CheckCardUpdate();
    if (dailyTasksPanel && dailyTasksPanel->visible && resetTime != 0.0f && countdownLabel)
    {
        // A reset time already past shows negative parts. The server's time to the reset is any 32-bit number,
        // which the float clock can carry past what an int holds: the count is kept within 99,999 hours.
        constexpr double kFarthest = 99999.0 * 3600.0;
        const double left = double(resetTime) - double(GetTimeSeconds());
        // Clamped as a double and only then converted, since a cast of a value beyond the int
        // range is undefined. The parts follow by division: 3725 seconds left show as 01:02:05.
        const int remaining = std::isfinite(left) ? static_cast<int>(std::clamp(left, -kFarthest, kFarthest)) : 0;
        char text[32];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", remaining / 3600, remaining % 3600 / 60,
                      remaining % 3600 % 60);
        countdownLabel->SetText(Widen(text).c_str());
    }
    // The server's word: one alert per entry, update needed first; a ban or maintenance also takes the client
    // offline.
    if (alertShown)
        return;
    // The flags are copied under the lock and used after it is released, so the data lock is not
    // held while the menu builds an alert.
    bool updateNeeded = false, banned = false, maintenance = false;
    {
        CriticalSectionLock lock(server.GetDataLock());
        updateNeeded = server.IsUpdateNeeded();
        banned = server.IsBanned();
        maintenance = server.IsMaintenance();
    }
    if (updateNeeded)
    {
        alertShown = true;
        MenuManager::GetInstance()->ShowConfirmById(kTextUpdateNeeded, this, &CloseOnly, &CloseOnly);
    }
    else if (banned || maintenance)
    {
        // Taken for a ban as well as for maintenance; when both are set, the text shown is the one
        // about the ban.
        server.SetOffline(true);
        alertShown = true;
        MenuManager::GetInstance()->ShowAlertById(banned ? kTextBanned : kTextMaintenance);
    }
}

// --- the shown build -----------------------------------------------------------------------------------------

void MainMenuFrame::SelectIndex(int index)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    // Stored before the build is looked up, so the index moves even if no build is found there.
    // The hangar's tank is taken away early as well, before another is selected.
    tankIndex = index;
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    if (hangar)
        hangar->RemoveShownTank();
    StackCfg* stack = inventory.GetStack(index);
    if (!stack)
        return;
    const int32_t id = stack->GetUniqueID();
    Settings& settings = GetSettings();
    if (hangar)
    {
        hangar->SelectStack(id);
        // Reads the id back from the hangar, so the settings hold the build it really selected,
        // even if that is not the one asked for.
        settings.options.selectedTankUniqueID = hangar->GetSelectedStackId();
    }
    else
        settings.options.selectedTankUniqueID = id;
    settings.Save();
    tankInfoPanel->SetStack(stack);
    tankInfoPanel->Show();
    pageIndicator->SetCurrentPage(index);
}

void MainMenuFrame::NextTank()
{
    // The count at the press: builds may have gone since the frame was entered.
    const int count = KelvoInventory::Get().GetStackCount();
    if (count <= 0)
        return;
    // Wraps round at the end: of three builds, index 2 leads to 0. A negative index counts as 0,
    // and an index left over from a longer list is brought into range by the remainder.
    SelectIndex((std::max(0, tankIndex) + 1) % count);
}

void MainMenuFrame::PreviousTank()
{
    const int count = KelvoInventory::Get().GetStackCount();
    if (count <= 0)
        return;
    // The first build, a negative index and an index beyond the count all lead to the last build:
    // with three builds, 0 and 5 both give 2. Otherwise it is one step back, as from 2 to 1.
    const int index = tankIndex <= 0 || tankIndex > count ? count - 1 : (tankIndex - 1) % count;
    SelectIndex(index);
}

// Starts from the build the settings name and brings the index, the hangar and the panel into line
// with it, whereas SelectIndex starts from an index. It leaves them untouched if there are no
// builds or none is selected, and it does not save the settings.
void MainMenuFrame::SyncSelectedTank()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    if (inventory.GetStackCount() <= 0)
        return;
    StackCfg* selected = GetSettings().GetSelectedStack();
    if (!selected)
        return;
    const int32_t id = selected->GetUniqueID();
    GetSettings().options.selectedTankUniqueID = id;
    // The index follows the selection, so the arrows step from the build shown.
    for (int i = 0; i < inventory.GetStackCount(); ++i)
        if (inventory.GetStack(i) == selected)
            tankIndex = i;
    if (GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
    {
        hangar->SelectStack(id);
        hangar->SyncShownTank();
    }
    if (tankInfoPanel)
        tankInfoPanel->SetStack(selected);
}

void MainMenuFrame::OnPrevious(void* frame) { static_cast<MainMenuFrame*>(frame)->PreviousTank(); }
void MainMenuFrame::OnNext(void* frame) { static_cast<MainMenuFrame*>(frame)->NextTank(); }

// --- the profile's answers -----------------------------------------------------------------------------------

void MainMenuFrame::OnObjects()
{
    // An answer that arrives while another frame is shown is ignored; the next OnEnter reads the
    // inventory afresh.
    if (!IsCurrent())
        return;
    // Cleared early, so Update does not take the finished request for a failed one.
    inventoryRefreshPending = false;
    // Starts the next step of the chain: its answer arrives in OnGenericInfo, which in turn asks
    // for the progression.
    PlayerRequests::RequestGenericInfo();
    OnOfflineModeChanged();
    SyncSelectedTank();
    tankInfoPanel->SetStack(GetSettings().GetSelectedStack());
    tankInfoPanel->Show();
    RefreshPlayerPanel();
    ShowArrowsForCount(KelvoInventory::Get().GetStackCount());
    SetFocus(singlePlayerButton, nullptr);
}

// Switches the bar between login and player details from the server's current state. OnObjects
// also calls it, so the bar is right after a download even if no change of mode was reported.
void MainMenuFrame::OnOfflineModeChanged()
{
    const bool online = ReadOnline();
    if (!online)
    {
        if (loginButton)
            loginButton->Show();
        ShowPlayerInfo(false, false);
    }
    else
        ShowPlayerInfo(true, true);
    SetFocus(singlePlayerButton, nullptr);
}

// Uses the same way as the online button of the top bar; the status value itself is not looked at.
void MainMenuFrame::OnGetStatus(int32_t) { OnOnline(this); }

// Rebuilds the daily tasks from the server's data. The data lock is held for the whole rebuild
// because the task list is read by reference; the experience bar is updated after it is released.
void MainMenuFrame::OnGenericInfo()
{
    if (!IsCurrent())
        return;
    ServerCommand& server = *GetServerCommand();
    PlayerRequests::RequestProgression();
    {
        CriticalSectionLock lock(server.GetDataLock());
        // Only noted here; the trade box is queued by the next Update, outside this lock.
        if (!server.GetLostCards().IsEmpty())
            checkTradeOffers = true;
        // The panel is rebuilt: the countdown and the rewards button stay, every other child goes.
        if (dailyTasksPanel)
        {
            // The two lasting items are taken out first, because RemoveAllChildren would otherwise
            // sweep them away with the old rows.
            if (countdownLabel)
                dailyTasksPanel->RemoveChild(countdownLabel);
            if (rewardsButton)
                dailyTasksPanel->RemoveChild(rewardsButton);
            dailyTasksPanel->RemoveAllChildren(true);
            const Array<DbDailyTask*>& tasks = server.GetDailyTasks();
            if (!tasks.IsEmpty())
            {
                dailyTasksPanel->AddItem(new SpriteLabel(0, kTextTasksHeader, nullptr, 0));
                if (countdownLabel)
                    dailyTasksPanel->AddItem(countdownLabel);
            }
            else
                dailyTasksPanel->AddItem(new SpriteLabel(0, kTextNoTasks, nullptr, 0));
            dailyTasksPanel->spacingY = Scaled(kTasksSpacing);
            dailyTasksPanel->padX = dailyTasksPanel->padY = Scaled(kTasksMargin);
            resetTime = server.GetDailyResetTime();
            for (const DbDailyTask* entry : tasks)
            {
                // Experience x, money c, the description s, finished l.
                const DbDailyTask& task = *entry;
                // The description can be null, which Widen could not read; such a task gets a row
                // without a text.
                const std::u16string description = task.s ? Widen(task.s) : std::u16string();
                const int32_t xpReward = task.x, moneyReward = task.c;
                MenuPanel* row = new MenuPanel(14, -1, 0, MENU_LAYOUT_ROW, Scaled(kTaskRowWidth), Scaled(kTaskRowHeight));
                row->spacingX = Scaled(kTaskRowSpacing);
                SpriteLabel* text = nullptr;
                if (!description.empty())
                {
                    text = new SpriteLabel(0, ServerText(description).c_str(), nullptr, 0);
                    text->SetMaxWidth(Scaled(kTaskTextWidth));
                    text->SetMaxWidth(Scaled(kTaskTextWidened));
                    row->AddItem(text);
                }
                if (task.l)
                {
                    if (text)
                        text->SetColor(kGrey);
                    SpriteLabel* done = new SpriteLabel(0, kTextTaskDone, nullptr, 0);
                    done->SetColor(kGrey);
                    done->SetMaxWidth(Scaled(kTaskSideWidth));
                    row->AddItem(done);
                }
                else
                {
                    char reward[64];
                    // A reward of one kind fills one line. Money and experience together take two,
                    // so 50 and 200 give "$50" above "200 XP"; a task with neither also ends here
                    // and shows two zeros.
                    if (moneyReward == 0 && xpReward != 0)
                        std::snprintf(reward, sizeof(reward), "%d XP", xpReward);
                    else if (xpReward == 0 && moneyReward != 0)
                        std::snprintf(reward, sizeof(reward), "$%d", moneyReward);
                    else
                        std::snprintf(reward, sizeof(reward), "$%d\n%d XP", moneyReward, xpReward);
                    SpriteLabel* label = new SpriteLabel(0, Widen(reward).c_str(), nullptr, 0);
                    label->SetMaxWidth(Scaled(kTaskSideWidth));
                    row->AddItem(label);
                }
                dailyTasksPanel->AddItem(row);
            }
            if (rewardsButton)
            {
                char caption[64];
                std::snprintf(caption, sizeof(caption), "%d rewards", server.GetTreatCount());
                rewardsButton->SetText(Widen(caption).c_str());
                // Added after the rows, so in the column layout it comes last, below the tasks.
                dailyTasksPanel->AddItem(rewardsButton);
            }
            dailyTasksPanel->baseX = ScreenWidth / 2;
            // The panel starts a little above the top bar's lower edge, so it overlaps the bar by
            // the scaled 30 pixels.
            dailyTasksPanel->baseY = topBar->height - Scaled(kTasksRaise);
            dailyTasksPanel->SetPosition(0, 0);
        }
    }
    UpdateXpBar();
}

// --- the player panel ----------------------------------------------------------------------------------------

void MainMenuFrame::ShowPlayerInfo(bool online, bool squad)
{
    // Shows the online details or hides them. The caption and the name are not hidden in the
    // offline case, and showing the login button there is left to the callers.
    if (online)
    {
        for (MenuItem* item : {static_cast<MenuItem*>(captionLabel), static_cast<MenuItem*>(nameLabel),
                               static_cast<MenuItem*>(currencyLabel), static_cast<MenuItem*>(xpLabel),
                               static_cast<MenuItem*>(rankBadge)})
            if (item)
                item->Show();
        // Comes after the labels are shown, because it may hide the money, experience or squad
        // again where the bar is too narrow.
        RefreshPlayerPanel();
        if (loginButton)
            loginButton->Hide();
        if (squad && squadPanel && noSquadPanel)
        {
            const UserInfo* user = GetProfile()->GetCurrentUser();
            if (user && !user->squad.name.empty())
            {
                squadPanel->Show();
                noSquadLabel->Hide();
            }
            else
            {
                noSquadPanel->Show();
                squadPanel->Hide();
            }
        }
        return;
    }
    for (MenuItem* item : {static_cast<MenuItem*>(currencyLabel), static_cast<MenuItem*>(xpLabel),
                           static_cast<MenuItem*>(rankBadge), static_cast<MenuItem*>(noSquadPanel),
                           static_cast<MenuItem*>(squadPanel)})
        if (item)
            item->Hide();
}

void MainMenuFrame::RefreshCurrencyLabels()
{
    if (!nameLabel || !levelButton || !currencyLabel || !xpLabel)
        return;
    Settings& settings = GetSettings();
    nameLabel->SetText(settings.options.GetPlayerDisplayName());
    SetButtonNumber(levelButton, settings.statistics.GetPlayerLevel(nullptr));
    SetLabelNumber(currencyLabel, "%d $ ", settings.statistics.techPoints);
    SetLabelNumber(xpLabel, "%d XP", settings.statistics.GetXpPoints(nullptr));
}

// Writes the texts first and then places what stands beside them, because the badge positions
// depend on the new width of the name.
void MainMenuFrame::UpdatePlayerLabels()
{
    RefreshCurrencyLabels();
    if (!nameLabel || !captionLabel || !rankBadge || !levelButton)
        return;
    levelButton->baseX = std::max(Scaled(kLevelMinX), nameLabel->baseX + nameLabel->width + Scaled(kLevelGap));
    // The badge follows the wider of the caption and the name. At scale 1, with widths of 80 and
    // 120 and a left edge of 20, its centre is at 190.
    rankBadge->baseX = std::max(captionLabel->width, nameLabel->width) + nameLabel->baseX + Scaled(kBadgeGap);
    if (profileButton && settingsButton)
    {
        profileButton->fixedWidth = std::max(1, settingsButton->baseX - settingsButton->width - Scaled(kProfileAreaGap));
        profileButton->UpdateSize();
    }
    SetPosition(0, 0);
    // The focus is set again on the same item after the layout has moved; the base's version is
    // called directly, so the arrow links are not touched.
    if (focusedItem)
        MenuFrame::SetFocus(focusedItem, nullptr);
}

// Fills the squad panel or the invitation, then works out what fits into the bar. The order
// matters: the panels are shown first, then hidden for lack of room or when offline, and the
// layout runs last.
void MainMenuFrame::RefreshPlayerPanel()
{
    UpdatePlayerLabels();
    const UserInfo* user = GetProfile()->GetCurrentUser();
    const bool hasSquad = user && !user->squad.name.empty();
    if (hasSquad && squadPanel)
    {
        squadPanel->Show();
        noSquadPanel->Hide();
        squadNameLabel->SetText(ServerText(user->squad.name).c_str());
        const std::u16string tag = u"[" + ServerText(user->squad.tag) + u"]";
        squadTagLabel->SetText(tag.c_str());
        squadMessageLabel->SetText(ServerText(user->squad.message).c_str());
        // One member, or a count not known yet, uses the singular text; from two on the number is
        // put into the plural text.
        if (squadMemberCount < 2)
            squadMembersLabel->SetText(MenuManager::TextOfId(kTextOneMember));
        else
        {
            // A translation whose conversions do not take one number is shown as it stands.
            char16_t members[256];
            WStringFormatChecked(members, 256, MenuManager::TextOfId(kTextMembers), "d", squadMemberCount);
            squadMembersLabel->SetText(members);
        }
    }
    else if (noSquadPanel)
    {
        noSquadPanel->Show();
        squadPanel->Hide();
    }
    if (!currencyLabel || !xpLabel || !settingsButton || !quitButton || !captionLabel || !nameLabel || !rankBadge)
        return;
    const int a = std::max(currencyLabel->width, xpLabel->width);
    const int d = noSquadPanel ? noSquadPanel->width / 2 : 0;
    const int names = std::max(captionLabel->width, nameLabel->width);
    const int half = width / 2;
    // The squad panel is centred, so half its width has to fit on both sides. At scale 1 it needs
    // 175. With a bar 1280 wide, settings and quit of 60 each and labels of 120, the right side
    // has 310 left. With a badge of 60, names 150 wide leave 380 on the left, but names 450 wide
    // leave only 80, and the panels are hidden.
    if ((half - settingsButton->width - a - Scaled(kRoomMargin)) - quitButton->width < d ||
        half - (names + rankBadge->width + Scaled(kBadgeGap)) < d)
    {
        noSquadPanel->Hide();
        squadPanel->Hide();
    }
    const bool online = ReadOnline();
    // Checks the money labels against the room right of the names and the badge. At scale 1, with
    // a bar of 800, names of 300 starting at 20 and a badge of 60, 270 remains, so labels 280 wide
    // are hidden.
    if (a > width - (names + nameLabel->baseX + Scaled(kBadgeGap) + rankBadge->width + Scaled(kMoneyRoom)))
    {
        currencyLabel->Hide();
        xpLabel->Hide();
    }
    else if (online)
    {
        currencyLabel->Show();
        xpLabel->Show();
    }
    // Last word on the squad panels: offline they stay hidden whatever the choice and the room
    // said above.
    if (!online)
    {
        noSquadPanel->Hide();
        squadPanel->Hide();
    }
    SetPosition(0, 0);
    if (profileButton)
        bottomBar->DeprioritizeChildInput(profileButton);
}

// Shows how far the player is towards the next level, as experience held divided by that plus what
// is still needed: 300 held and 100 needed give 0.75.
void MainMenuFrame::UpdateXpBar()
{
    Statistics& stats = GetSettings().statistics;
    const int level = stats.GetPlayerLevel(nullptr);
    const int xp = stats.GetXpPoints(nullptr);
    float progress = 0.0f;
    if (level < kMaxLevel)
    {
        const int needed = stats.GetNeededXpForLevelUp(nullptr);
        // Added in 64 bits, so two large values cannot overflow an int. A total of 0 skips the
        // division.
        const int64_t total = int64_t(xp) + needed;
        if (total != 0)
            progress = float(double(xp) / double(total));
    }
    // Written as a negated comparison so that NaN, which fails every comparison, ends up as 0 just
    // like a negative value.
    if (!(progress > 0.0f))
        progress = 0.0f;
    if (rankBadge)
        rankBadge->SetValues(std::min(progress, 1.0f), 0.0f, level, false);
}

// --- alerts and the card data ----------------------------------------------------------------------------------

void MainMenuFrame::CheckCardUpdate()
{
    CardsUpdater* updater = GetCardsUpdater();
    // Waits until the download has both brought something new and come to its end; until then each
    // Update passes by here without effect.
    if (!updater->IsUpdated() || updater->IsRunning())
        return;
    updater->Stop();
    // There is no callback for a refusal, so the card data in use then stays loaded.
    MenuManager::GetInstance()->ShowConfirmById(kTextNewCardData, this, &ReloadCardData, nullptr);
}

// Replaces the whole card data. The order is that of the references: first the frames that can
// show cards, then the hangar's tank and the selection, then builds, then cards, and last the data
// the cards point to. Deleting the data earlier would leave pointers to freed records. The
// argument is unused because it is the frame destroyed on the way.
void MainMenuFrame::ReloadCardData(void*)
{
    // The alert that runs this belongs to the manager, not to this frame; from here on only getters are used.
    MenuFrameSingleton<InventoryMenuFrame>::Release();
    MenuFrameSingleton<TankAssembleMenuFrame>::Release();
    MenuFrameSingleton<MarketMenuFrame>::Release();
    MenuFrameSingleton<GambleMenuFrame>::Release();
    MenuFrameSingleton<TradeMenuFrame>::Release();
    MenuFrameSingleton<AccessoriesMenuFrame>::Release();
    MenuFrameSingleton<TreatMenuFrame>::Release();
    // The manager drops its stack of frames before the two frames that can be current are
    // released, so it does not hold pointers to them.
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ClearStack(false);
    // The OK can come from the main menu or from the garage, whichever was current: both frames go.
    MenuFrameSingleton<GarageMenuFrame>::Release();
    MenuFrameSingleton<MainMenuFrame>::Release();
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    loading->Init(MenuScreen::GetInstance());
    SwitchScreen(loading);
    // The hangar's shown build and a held preview point into the card data about to go: they go first.
    if (GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        hangar->RemoveShownTank();
    // The selection is cleared before the builds are deleted, so the settings do not go on naming
    // a build that is gone.
    GetSettings().SelectStack(nullptr);
    KelvoInventory::Get().DeleteStacks();
    KelvoInventory::Get().DeleteAllCards();
    CardDataMgr::GetInstance().Clear();
    CardDataMgr::GetInstance().LoadAll();
}

// A client that needs an update gets that message instead of the login page. The flag is read in a
// scope of its own, so the lock is released before a frame or an alert is opened.
void MainMenuFrame::OnLoginButton()
{
    bool updateNeeded = false;
    {
        ServerCommand& server = *GetServerCommand();
        CriticalSectionLock lock(server.GetDataLock());
        updateNeeded = server.IsUpdateNeeded();
    }
    if (updateNeeded)
    {
        MenuManager::GetInstance()->ShowConfirmById(kTextUpdateNeeded, this, &CloseOnly, &CloseOnly);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(LoginSelection::GetInstance(), false);
}

void MainMenuFrame::OpenInventoryPage() { OpenInventory(this); }

// Draws the page first and the two progress marks over it. drewCardUpdate and drewBusy are reset
// each time and record whether each mark was really drawn in this frame.
void MainMenuFrame::Draw()
{
    MenuFrame::Draw();
    drewCardUpdate = drewBusy = false;
    CardsUpdater* updater = GetCardsUpdater();
    CLib2D* lib = CLib2D::GetInstance();
    if (updater->IsRunning() && lib)
        if (CSprite* sheet = GetSprite(14, false, false))
        {
            // The download's share of a full turn, drawn as the indicator's frame grows with it.
            const float fraction = std::clamp(updater->GetProgress(), 0.0f, 1.0f);
            const int cx = ScreenWidth - Scaled(kCardUpdateInset);
            const int cy = ScreenHeight - bottomBar->height - Scaled(kCardUpdateInset);
            int w = 0, h = 0;
            sheet->GetFrameSize(kFrameCardUpdate, &w, &h);
            Lib2DScope pass(lib);
            // The left edge stays fixed while the width grows: a frame 80 wide at a quarter of the
            // download is drawn 20 wide. The minimum of 1 keeps the width from being 0 at the
            // start.
            sheet->DrawFrameStretched(kFrameCardUpdate, cx - w / 2, cy - h / 2, std::max(1, int(float(w) * fraction)), h);
            drewCardUpdate = true;
        }
    ServerCommand& server = *GetServerCommand();
    if (server.HasWorker() && !server.IsWorkerIdle() && lib)
    {
        // The busy mark near the top-left corner, under the top bar.
        if (CSprite* sheet = GetSprite(14, false, false))
        {
            Lib2DScope pass(lib);
            // The angle comes from the clock and not from a counter, so the turning speed does not
            // depend on the frame rate.
            const float angle = float(GetTimeSeconds()) * 3.0f;
            sheet->DrawFrame(float(Scaled(kBusyInset)), float(topBar->height + Scaled(kBusyInset)), kFrameBusy, angle, 0,
                             false, false, false);
            drewBusy = true;
        }
    }
}

// --- the buttons -----------------------------------------------------------------------------------------------

void MainMenuFrame::OnSinglePlayer(void* frame) { OpenSinglePlayer(frame); }

// The top bar's online play: the shared gate, which shows the selection page of online play.
void MainMenuFrame::OnOnline(void* frame) { OpenOnlinePlay(frame); }

// The settings open on their first tab, the controls page.
void MainMenuFrame::OnSettings(void* frame) { OpenControls(frame); }

void MainMenuFrame::OnQuit(void* frame) { ShowQuitOverlay(frame); }
void MainMenuFrame::OnLogin(void* frame) { static_cast<MainMenuFrame*>(frame)->OnLoginButton(); }
void MainMenuFrame::OnGarage(void* frame) { OpenGarage(frame); }
void MainMenuFrame::OnInventory(void* frame) { OpenInventory(frame); }

// The squad page is opened only while the client is online; otherwise the player gets the offline
// alert and stays on this page.
void MainMenuFrame::OnJoinSquad(void*)
{
    if (!GetServerCommand()->IsOnline())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextOffline);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(BrigadesMenuFrame::GetInstance(), true);
}

/*
 * Builds the parts that menu frames share: a dim overlay, top and bottom bars, a title, a back
 * button, optional quick-play buttons and a side menu that slides in from the right. The
 * constructor makes the bars before the side menu, whose height depends on them; BuildTopBar later
 * adds the profile block to the finished top bar. Update then runs the animations, the shines, the
 * profile texts and the fallback to offline play. Child items are kept in raw pointers that
 * ForgetItem clears, hence the null tests before their use. RegisterFrameGetters ties frame types
 * to the functions that supply their frames.
 */
#include "Menus/BaseMenuFrame.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CreditsMenuFrame.h"
#include "Menus/CustomizeMessagesMenuFrame.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/InputMappingMenuFrame.h"
#include "Menus/VideoOptionsMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/BrigadeMenuFrames.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/AuthenticateMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "Menus/CustomControls/IShiny.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/DrillsMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/PlayMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"
#include "Menus/MultiPlayerMenuFrameWIFI.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace base_frame_detail
{
// Design lengths in pixels at scale 1.
constexpr int kBarFill = 130;           // alpha of the bars' black fill
constexpr int kDimFill = 100;           // alpha of the dim overlay
constexpr int kSideMenuFill = 170;      // alpha of the side menu's fill
constexpr int kBackInset = 5;
constexpr int kBackMinWidth = 65;
constexpr int kBackIconFrame = 179;
// The raises are subtracted from the overlay's y offset, so a positive value lifts the icon.
constexpr float kBackIconRaise = 2.0f;
constexpr int kTitleMinWidth = 140;
constexpr int kTitleGap = 5;
constexpr int kTitleHiddenShift = 300;
constexpr int kQuickMinWidth = 127;
constexpr int kQuickFirstMinWidth = 50;
constexpr float kQuickIconRaise = 5.0f;
constexpr int kSideMenuMargin = 6;
// Negative, so the icon of a side menu entry moves left of its normal place.
constexpr int kSideIconShift = -100;
constexpr float kSideIconScale = 0.7f;
constexpr int kMenuButtonFrame = 91;
constexpr int kMenuButtonWidth = 100;
constexpr int kMenuButtonHeight = 50;
constexpr int kMenuButtonInset = 5;
constexpr int kTopBarGap = 10; // between the right-hand top-bar parts
constexpr int kBlockWidth = 480;
// Spare width added to the profile block beyond its names, its numbers and the rank badge.
constexpr int kBlockPad = 100;
constexpr int kLabelInset = 20;
constexpr int kNameY = 40;
constexpr int kLevelMinX = 200;
constexpr int kLevelGap = 30;
constexpr int kLevelFrame = 376;
constexpr int kLevelWidth = 100;
constexpr int kRightLabelInset = 10;
constexpr int kBadgeGap = 50;
constexpr float kBadgeScale = 0.25f;
// Red, green, blue and alpha, copied as four bytes into the title's text colour.
constexpr uint8_t kTitleColour[4] = {249, 122, 5, 255};

// The seven entries of the side menu, top to bottom.
struct SideEntry
{
    // iconFrame and textId go to the button's constructor. The action receives the button's
    // userData, which the constructor sets to the frame, so OnMarketClicked can cast it back.
    int iconFrame;
    int textId;
    MenuCallback action;
};
// The rows and kSideEntryCount must agree: too many rows do not compile, while too few leave a
// zeroed row with a null action. Row i becomes sideEntries[i].
const SideEntry kSideEntries[BaseMenuFrame::kSideEntryCount] = {
    {401, 158, &OpenSinglePlayer},                  // single player
    {382, 1611, &OpenOnlinePlay},                   // online play
    {80, 1368, &OpenGarage},                        // garage
    {78, 1627, &OpenInventory},                     // inventory
    {83, 220, &BaseMenuFrame::OnMarketClicked},     // the market of this frame
    {77, 156, &OpenControls},                       // controls
    {151, 144, &OpenHelpTips},                      // help and tips
};

// Design pixels to screen pixels, cut toward zero: at a scale of 1.5, 65 gives 97, and -100 gives
// -150.
int Scaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

// The bar is anchored by its middle in x, and in y by the edge that verticalAlign names. So the
// top bar passes 0 for its upper edge and the bottom bar the frame's height for its lower edge.
// The caller adds the bar to the frame.
MenuPanel* MakeBar(int w, int h, uint32_t verticalAlign, int y)
{
    MenuPanel* bar = new MenuPanel(14, -1, 0, MENU_LAYOUT_ROW, w, h);
    bar->colorFill = 1;
    bar->fillColor[3] = kBarFill;
    bar->sizeMode = MENU_SIZE_FIXED;
    bar->anchorMode = MENU_ANCHOR_OFFSET;
    bar->flags = MENU_ALIGN_HCENTER | verticalAlign;
    bar->baseX = w / 2;
    bar->baseY = y;
    return bar;
}

// A label of font 0 at a place inside the profile block.
SpriteLabel* MakeBlockLabel(MenuContainer* block, const char16_t* text, int textId, uint32_t align, int bx, int by)
{
    // A null text means that textId chooses the string; with a text given, textId is ignored.
    SpriteLabel* label = text ? new SpriteLabel(0, text, nullptr, 0) : new SpriteLabel(0, textId, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = align;
    label->baseX = bx;
    label->baseY = by;
    block->AddItem(label);
    return label;
}

// "%d"-style text of a number into a label, formatted within kLabelBytes.
void SetNumberText(SpriteLabel* label, const char* format, int value)
{
    // snprintf cuts an over-long number to the buffer and still ends it with a zero, so the length
    // taken below stays inside. Widening char by char is enough because the formats and digits are
    // ASCII.
    char text[BaseMenuFrame::kLabelBytes];
    std::snprintf(text, sizeof(text), format, value);
    const std::u16string wide(text, text + std::char_traits<char>::length(text));
    label->SetText(wide.c_str());
}
} // namespace base_frame_detail

// The order of the steps matters: sizes are settled with UpdateSize before other items are placed
// by them, and the slide targets are taken from the final base positions. Both quick button flags
// must be set to get the quick buttons; one alone adds none.
BaseMenuFrame::BaseMenuFrame(const char* name, int type, bool isAnimated, bool quickButtonsA, bool quickButtonsB)
    : MenuFrame(name), animated(isAnimated)
{
    using namespace base_frame_detail;
    frameType = type;
    const int W = width, H = height;

    dimOverlay = new MenuPanel(15, -1, 0, MENU_LAYOUT_COLUMN, W, H);
    dimOverlay->colorFill = 1;
    dimOverlay->fillColor[3] = kDimFill;
    dimOverlay->sizeMode = MENU_SIZE_FIXED;
    dimOverlay->anchorMode = MENU_ANCHOR_FIXED;
    dimOverlay->baseX = dimOverlay->baseY = 0;
    AddItem(dimOverlay);
    // The overlay covers the whole frame, so it goes to the end of the input order; ahead of the
    // others it could take presses meant for them.
    DeprioritizeChildInput(dimOverlay);
    dimOverlay->Hide();

    // The back button becomes an icon at the top-left corner.
    backButton->SetStyle(14, 3, 4, 5, 0);
    backButton->overlayFrame = kBackIconFrame;
    backButton->overlayOffsetY = -kBackIconRaise * SpriteScale;
    backButton->SetText(nullptr);
    backButton->minWidth = Scaled(kBackMinWidth);
    backButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    backButton->baseX = backButton->baseY = Scaled(kBackInset);
    // The width must be final here, since the top bar takes it as its left padding just below.
    backButton->UpdateSize();
    backButton->Show();

    const int barH = Scaled(kTopBarHeight);
    topBar = MakeBar(W, barH, MENU_ALIGN_TOP, 0);
    // Flow children of the top bar line up to the right of the back button.
    topBar->padX = backButton->width;
    AddItem(topBar);
    bottomBar = MakeBar(W, barH, MENU_ALIGN_BOTTOM, H);
    AddItem(bottomBar);

    title = new ResizableButton(u"TITLE");
    title->SetStyle(14, 364, 365, 365, 0);
    title->Disable();
    title->customTextColor = 1;
    std::copy(kTitleColour, kTitleColour + 4, title->textColor);
    title->minWidth = Scaled(kTitleMinWidth);
    title->UpdateSize();
    title->anchorMode = MENU_ANCHOR_OFFSET;
    title->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    title->baseX = W;
    title->baseY = barH + Scaled(kTitleGap);
    AddItem(title);
    // The shown place has the title's right edge at the frame's right edge; the hidden one lies
    // 300 design pixels further right at the same height.
    title->SetSlideTargetsEx(float(W), float(title->baseY), float(W + kTitleHiddenShift), float(title->baseY));

    // The menu button sits at the bar's right end; the quick buttons just left of it.
    const int menuButtonLeft = W - Scaled(kMenuButtonInset) - Scaled(kMenuButtonWidth);
    if (quickButtonsA && quickButtonsB)
    {
        // Both buttons are right-aligned, so their baseX is a right edge. At scale 1 in a frame
        // 1280 wide, the menu button's left edge is 1175, so the online button ends at 1165; if
        // that is 127 wide, the single player button ends at 1038.
        ResizableSpriteButton* online = new ResizableSpriteButton(382, kTextOnlinePlay);
        ResizableSpriteButton* single = new ResizableSpriteButton(401, kTextSinglePlayer);
        std::snprintf(online->name, sizeof(online->name), "%s", "remove item1");
        std::snprintf(single->name, sizeof(single->name), "%s", "remove item2");
        for (ResizableSpriteButton* b : {online, single})
        {
            b->SetStyle(14, 343, 345, 346, 0);
            b->overlayOffsetY = -kQuickIconRaise * SpriteScale;
            b->anchorMode = MENU_ANCHOR_OFFSET;
            b->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
            b->baseY = 0;
            b->userData = this;
            b->onClick = b == online ? &OpenOnlinePlay : &OpenSinglePlayer;
        }
        online->minWidth = Scaled(kQuickFirstMinWidth);
        online->UpdateSize();
        single->minWidth = Scaled(kQuickMinWidth);
        single->UpdateSize();
        // Both buttons end with the same minimum width. The size must be updated once more before
        // online->width is read to place the single player button.
        online->minWidth = single->minWidth;
        online->UpdateSize();
        online->baseX = menuButtonLeft - Scaled(kTopBarGap);
        single->baseX = online->baseX - online->width;
        topBar->AddItem(online);
        topBar->AddItem(single);
        quickOnlinePlayButton = online;
        quickSinglePlayerButton = single;
        SetPosition(0, 0);
    }

    PrioritizeChildInput(backButton);
    BringChildToFront(backButton);
    SetPosition(0, 0);
    // Hidden, the bottom bar lies one bar height lower, just under the frame's lower edge; the top
    // bar goes the same distance up. The back button is a child of the frame and not of the bar,
    // so it gets its own targets, moved by the same bar height to leave in step.
    bottomBar->SetSlideTargetsEx(float(bottomBar->baseX), float(bottomBar->baseY), float(bottomBar->baseX),
                                 float(bottomBar->baseY + bottomBar->height));
    topBar->SetSlideTargetsEx(float(topBar->baseX), float(topBar->baseY), float(topBar->baseX), float(-topBar->height));
    backButton->SetSlideTargetsEx(float(backButton->baseX), float(backButton->baseY), float(backButton->baseX),
                                  float(backButton->baseY - barH));

    // Needs both bars, whose heights it subtracts, and must come before the loop below, which
    // sizes the entries by the side menu's width and adds them to it.
    BuildSideMenu();
    menuButton = new SpriteButton(14, kMenuButtonFrame, 0, static_cast<const char16_t*>(nullptr), nullptr,
                                  Scaled(kMenuButtonWidth));
    menuButton->fixedHeight = Scaled(kMenuButtonHeight);
    menuButton->UpdateSize();
    std::snprintf(menuButton->name, sizeof(menuButton->name), "%s", "MenuButton");
    menuButton->anchorMode = MENU_ANCHOR_OFFSET;
    menuButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    menuButton->baseX = W - Scaled(kMenuButtonInset);
    menuButton->baseY = barH / 2;
    menuButton->userData = this;
    menuButton->onClick = &OnMenuButtonClicked;
    topBar->AddItem(menuButton);
    // Without quick buttons this pointer names the menu button too, so two members can hold the
    // same item. HideTopBarParts then hides it twice and TopBarRightEnd measures it twice, with no
    // change in the result; ForgetItem has to clear both.
    if (!quickOnlinePlayButton)
        quickOnlinePlayButton = menuButton;
    for (int i = 0; i < kSideEntryCount; ++i)
    {
        // userData is this frame, so the entry's action gets the frame as its argument. The
        // minimum width is the full width of the side menu, which makes the entries fill it from
        // side to side.
        ResizableSpriteButton* entry = new ResizableSpriteButton(kSideEntries[i].iconFrame, kSideEntries[i].textId);
        entry->minWidth = sideMenu->width;
        entry->overlayOffsetX = float(Scaled(kSideIconShift));
        entry->overlayScale = kSideIconScale;
        entry->UpdateSize();
        entry->userData = this;
        entry->onClick = kSideEntries[i].action;
        sideMenu->AddItem(entry);
        sideEntries[i] = entry;
    }
    // The back button stays first to take input and last to be drawn, over the side menu too.
    PrioritizeChildInput(backButton);
    BringChildToFront(backButton);
    SetPosition(0, 0);
}

void BaseMenuFrame::BuildSideMenu()
{
    using namespace base_frame_detail;
    // The menu fills the height between the bars less a margin at both ends. In a frame 720 high
    // at scale 1, bars of 80 leave 720 - 80 - 80 - 12 = 548, starting at y 86.
    const int W = width, H = height;
    const int top = topBar ? topBar->height : 0, bottom = bottomBar ? bottomBar->height : 0;
    sideMenu = new MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, Scaled(kSideMenuWidth),
                             H - top - bottom - 2 * Scaled(kSideMenuMargin));
    sideMenu->colorFill = 1;
    sideMenu->fillColor[3] = kSideMenuFill;
    sideMenu->hAlign = 0;
    sideMenu->padY = 0;
    sideMenu->anchorMode = MENU_ANCHOR_OFFSET;
    sideMenu->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    sideMenu->baseX = W;
    sideMenu->baseY = top + Scaled(kSideMenuMargin);
    // The menu is right-aligned, so baseX is its right edge. With a frame 1280 wide and a menu of
    // 300, shown is 1280 and hidden is 1580, where the left edge just touches the frame's right
    // edge. IsSideMenuOnScreen and Update compare baseX with the frame's width and depend on these
    // two places.
    sideMenu->SetAnimTarget(kSideMenuShown, float(W), float(sideMenu->baseY));
    sideMenu->SetAnimTarget(kSideMenuHidden, float(sideMenu->width + W), float(sideMenu->baseY));
    AddItem(sideMenu);
    // Starting from the hidden place lets the first toggle slide the menu in instead of finding it
    // already there.
    sideMenu->SnapToTarget(kSideMenuHidden);
    sideMenu->Hide();
}

BaseMenuFrame::~BaseMenuFrame()
{
    // The shines are items of this frame or of others: only the list goes.
    shines.Clear();
    // Without a manager there is no listener to remove, so the frame asks for an existing one.
    // Leaving the frame registered would give the manager a dangling pointer.
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->ForgetKeyboardListener(this);
}

// Clears what this frame remembers of an item, then lets the base class do the same. A new member
// that points to a child item has to be added to the list below, or it would keep pointing at an
// item that is gone.
void BaseMenuFrame::ForgetItem(MenuItem* item)
{
    // The casts treat the members as plain MenuItem pointers and compare the stored address as it
    // is. This relies on MenuItem lying at the start of the classes listed, so a type with another
    // base in front does not belong here.
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&dimOverlay),    reinterpret_cast<MenuItem**>(&topBar),
        reinterpret_cast<MenuItem**>(&bottomBar),     reinterpret_cast<MenuItem**>(&title),
        reinterpret_cast<MenuItem**>(&quickOnlinePlayButton), reinterpret_cast<MenuItem**>(&quickSinglePlayerButton),
        reinterpret_cast<MenuItem**>(&sideMenu),      reinterpret_cast<MenuItem**>(&menuButton),
        reinterpret_cast<MenuItem**>(&profileBlock),  reinterpret_cast<MenuItem**>(&captionLabel),
        reinterpret_cast<MenuItem**>(&nameLabel),     reinterpret_cast<MenuItem**>(&levelButton),
        reinterpret_cast<MenuItem**>(&currencyLabel), reinterpret_cast<MenuItem**>(&xpLabel),
        reinterpret_cast<MenuItem**>(&rankBadge),     reinterpret_cast<MenuItem**>(&profileButton),
    };
    // The loop runs on after a match because quickOnlinePlayButton and menuButton may hold the
    // same item.
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    for (ResizableSpriteButton*& entry : sideEntries)
        if (entry == item)
            entry = nullptr;
    // The cast asks for the object's actual type, so the item must still be whole when this is
    // called. Once its derived part has been destroyed the cast gives null, and the shine list
    // would keep the entry.
    if (IShiny* shiny = dynamic_cast<IShiny*>(item))
        shines.Remove(shiny);
    MenuFrame::ForgetItem(item);
}

// Registers functions, not frames, so a GetInstance named here runs when its getter is called and
// not during registration. The captureless lambdas are needed because a function returning a
// derived pointer does not convert to a function pointer returning MenuFrame*.
void BaseMenuFrame::RegisterFrameGetters()
{
    RegisterMenuFrameGetter(FRAME_TYPE_MAIN_MENU, &MainMenuFrame::GetFrame);
    RegisterMenuFrameGetter(FRAME_TYPE_LOGIN_SELECTION, []() -> MenuFrame* { return LoginSelection::GetInstance(); });
    RegisterMenuFrameGetter(AuthenticateMenuFrame::kFrameType,
                            []() -> MenuFrame* { return AuthenticateMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(MenuEmailLogin::kFrameType, []() -> MenuFrame* { return GetMenuEmailLogin(); });
    RegisterMenuFrameGetter(MenuRegisterMenu::kFrameType, []() -> MenuFrame* { return GetMenuRegisterMenu(); });
    RegisterMenuFrameGetter(ProfileMenuFrame::kFrameType, []() -> MenuFrame* { return ProfileMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(BrigadeDetailsMenuFrame::kFrameType,
                            []() -> MenuFrame* { return BrigadeDetailsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(StatisticsMenuFrame::kFrameType,
                            []() -> MenuFrame* { return StatisticsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(TradeMenuFrame::kFrameType, []() -> MenuFrame* { return TradeMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(GambleMenuFrame::kFrameType, []() -> MenuFrame* { return GambleMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(MultiPlayerMenuFrameOnline::kFrameType,
                            []() -> MenuFrame* { return GetMultiPlayerMenuFrameOnline(); });
    RegisterMenuFrameGetter(MultiPlayerMenuFrameOnlineSquad::kFrameType,
                            []() -> MenuFrame* { return MultiPlayerMenuFrameOnlineSquad::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeMultiPlayer, []() -> MenuFrame* { return GetMultiPlayerMenuFrame(); });
    RegisterMenuFrameGetter(kFrameTypeMultiPlayerSel,
                            []() -> MenuFrame* { return MultiPlayerSelMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(MultiPlayerMenuFrameWIFI::kFrameType,
                            []() -> MenuFrame* { return MultiPlayerMenuFrameWIFI::GetInstance(); });
    RegisterMenuFrameGetter(kTypeMarket, []() -> MenuFrame* { return MarketMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kTypeTreat, []() -> MenuFrame* { return TreatMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kTypeInventory, []() -> MenuFrame* { return InventoryMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kTypeGarage, []() -> MenuFrame* { return GarageMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(TanksComparisonMenuFrame::kType,
                            []() -> MenuFrame* { return TanksComparisonMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kTypeTankAssemble, []() -> MenuFrame* { return TankAssembleMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kTypeAccessories, &GetAccessoriesMenuFrame);
    RegisterMenuFrameGetter(kFrameTypeSinglePlayerSel,
                            []() -> MenuFrame* { return SinglePlayerSelMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeCampaign, []() -> MenuFrame* { return CampaignMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeDrills, []() -> MenuFrame* { return DrillsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypePlay, []() -> MenuFrame* { return PlayMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeControls, []() -> MenuFrame* { return ControlsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeHelpTips, []() -> MenuFrame* { return HelpTipsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(VideoOptionsMenuFrame::kFrameType,
                            []() -> MenuFrame* { return VideoOptionsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(InputMappingMenuFrame::kFrameType,
                            []() -> MenuFrame* { return InputMappingMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(CustomizeMessagesMenuFrame::kFrameType,
                            []() -> MenuFrame* { return CustomizeMessagesMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeCredits, []() -> MenuFrame* { return CreditsMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(kFrameTypeCustomizeUI, []() -> MenuFrame* { return CustomizeUIMenuFrame::GetInstance(); });
    // The match's frames: a history rebuilt during a match names them, and any type without a getter would
    // bring the main menu up over the match.
    RegisterMenuFrameGetter(SkirmishMenuFrame::kFrameType, []() -> MenuFrame* { return SkirmishMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(TeamSkirmishMenuFrame::kFrameType,
                            []() -> MenuFrame* { return TeamSkirmishMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(FreeRoamMenuFrame::kFrameType, []() -> MenuFrame* { return FreeRoamMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(PauseCampaignMenuFrame::kFrameType,
                            []() -> MenuFrame* { return PauseCampaignMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(CampaignEndMenuFrame::kFrameType,
                            []() -> MenuFrame* { return CampaignEndMenuFrame::GetInstance(); });
    RegisterMenuFrameGetter(DisconnectMenuFrame::kFrameType,
                            []() -> MenuFrame* { return DisconnectMenuFrame::GetInstance(); });
}

// --- the per-step update ---------------------------------------------------------------------------------

bool BaseMenuFrame::IsSideMenuOnScreen() const { return sideMenu && sideMenu->baseX <= width; }

void BaseMenuFrame::Update()
{
    // Read before the base update moves the children. Comparing it with the state afterwards finds
    // the one step in which the slide ends, so the work below is done once per slide and not in
    // each idle step.
    const bool sideMenuWasMoving = sideMenu && !sideMenu->IsAnimDone();
    MenuFrame::Update();
    UpdateShine();
    RefreshCurrencyLabels();
    if (sideMenu && sideMenuWasMoving && sideMenu->IsAnimDone())
    {
        // Both conditions on the target and the place matter: a slide that ended in the shown
        // place must leave the menu visible.
        if (sideMenu->GetAnimTargetId() == kSideMenuHidden && sideMenu->baseX >= width && sideMenu->visible)
            sideMenu->Hide();
        // The focus goes to the menu button at the end of a slide in either direction.
        if (menuButton)
            SetFocus(menuButton, nullptr);
    }
    ApplyOfflineFallback();
}

void BaseMenuFrame::ApplyOfflineFallback()
{
    ServerCommand& server = *GetServerCommand();
    bool offline = false, loggedIn = false;
    int64_t userId = 0;
    {
        // The three values are read under one lock so that they belong to the same moment; the
        // decision below then works on the copies.
        CriticalSectionLock lock(server.GetDataLock());
        offline = server.IsOffline();
        loggedIn = server.IsLoggedIn();
        userId = server.GetUserId();
    }
    bool goOffline = false;
    // A login without a user id counts as failed, even while another login is in progress. Setting
    // the local offline flag makes the second test pass over this case.
    if (loggedIn && userId == 0)
    {
        goOffline = true;
        offline = true;
    }
    // Still online, but without a complete login. With user id 0, not logged in, no login in
    // progress and an empty ownerId, the frame goes offline. A login in progress or a session with
    // an ownerId holds the switch back, and a client that is already offline is left alone.
    if (!offline && (userId == 0 || !loggedIn) && !GetProfile()->IsLoginInProgress() &&
        GetSessionParams().ownerId[0] == 0)
        goOffline = true;
    if (!goOffline)
        return;
    // The switch tells the profile's listeners, which read the client again: the lock is not held then.
    {
        CriticalSectionLock lock(server.GetDataLock());
        server.SetLoggedIn(false);
    }
    // Comes after the login flag is cleared, so listeners that read the client again during this
    // call find it logged out.
    server.SetOffline(true);
}

// --- life-cycle --------------------------------------------------------------------------------------------

void BaseMenuFrame::OnEnter()
{
    if (Scene* scene = GetScene())
        scene->blendTarget = 0.0f;
    // The countdown starts afresh on entry, so a shine does not start at once from time left over
    // from an earlier visit.
    shineCountdown = kShineFirstDelay;
    SetFocus(backButton, nullptr);
    GetServerCommand();
    // Brings the name and numbers up to date before the first Update; it does nothing while the
    // profile block has not been built.
    RefreshCurrencyLabels();
    // The badge follows the level won in the match just played.
    if (topBarBuilt)
        UpdateXpBar();
}

void BaseMenuFrame::OnTransitionOutEnd()
{
    MenuFrame::OnTransitionOutEnd();
    // SetTransitionAlpha may have left the overlay partly faded, so both transition ends put it
    // back to full alpha whatever the last step gave.
    if (dimOverlay)
        dimOverlay->alpha = 1.0f;
}

void BaseMenuFrame::OnTransitionInEnd()
{
    MenuFrame::OnTransitionInEnd();
    if (dimOverlay)
        dimOverlay->alpha = 1.0f;
    // Sets the focus again on the item that already has it, now that the transition is over.
    if (focusedItem)
        SetFocus(focusedItem, nullptr);
}

void BaseMenuFrame::SetTransitionAlpha(float alpha)
{
    // A hidden overlay keeps its alpha, so a transition does not disturb an overlay that is not in
    // use.
    if (dimOverlay && dimOverlay->visible)
        dimOverlay->alpha = alpha;
}

void BaseMenuFrame::SlideOutChildren()
{
    MenuFrame::SlideOutChildren();
    // The side menu got its places through SetAnimTarget, not SetSlideTargetsEx like the bars, so
    // it is sent out here by its target id. One that already rests in its hidden place is left
    // alone.
    if (IsSideMenuOnScreen())
        sideMenu->AnimateToTarget(kSideMenuHidden, MenuManager::GetInstance()->halfTime);
}

// --- the side menu -----------------------------------------------------------------------------------------

void BaseMenuFrame::ToggleSideMenu()
{
    if (!sideMenu)
        return;
    const float seconds = MenuManager::GetInstance()->halfTime;
    // The test is true when the menu's right edge is at the frame's right edge. During a slide the
    // edge is further right, so a press in mid-slide, in either direction, brings the menu in.
    if (IsSideMenuOnScreen())
    {
        sideMenu->AnimateToTarget(kSideMenuHidden, seconds);
        return;
    }
    sideMenu->AnimateToTarget(kSideMenuShown, seconds);
    BringChildToFront(sideMenu);
    PrioritizeChildInput(sideMenu);
    // Update hides the menu when it has slid out, so it has to be made visible again for the slide
    // in.
    sideMenu->Show();
    if (menuButton)
        SetFocus(menuButton, nullptr);
}

void BaseMenuFrame::HideTopBarParts()
{
    // Hidden parts no longer count in TopBarRightEnd, so the profile block moves into their space
    // at the next RefreshCurrencyLabels, which Update calls in each step.
    if (menuButton)
        menuButton->Hide();
    if (quickOnlinePlayButton)
        quickOnlinePlayButton->Hide();
    if (quickSinglePlayerButton)
        quickSinglePlayerButton->Hide();
}

void BaseMenuFrame::OnMenuButtonClicked(void* frame) { static_cast<BaseMenuFrame*>(frame)->ToggleSideMenu(); }

// --- shines ------------------------------------------------------------------------------------------------

void BaseMenuFrame::AddShine(IShiny* item)
{
    // An item listed twice would be drawn twice as often by UpdateShine.
    if (item && !shines.Contains(item))
        shines.Add(item);
}

// The list holds plain pointers that UpdateShine calls through, so an item must leave it before it
// is destroyed. ForgetItem does this for items reported to this frame.
void BaseMenuFrame::RemoveShine(IShiny* item) { shines.Remove(item); }

void BaseMenuFrame::UpdateShine()
{
    if (shines.IsEmpty())
        return;
    shineCountdown -= FrameTime;
    if (shineCountdown >= 0.0f)
        return;
    // Held at 0 while an item is still shining, so the next step with a positive frame time tries
    // again. A new shine therefore starts soon after the running one ends.
    shineCountdown = 0.0f;
    for (IShiny* shiny : shines)
        if (shiny->IsShining())
            return;
    const int count = shines.Length();
    // A draw from 0 to 1 is spread over the list: with 3 items, 0.5 gives index 1. The min keeps a
    // draw of exactly 1, which would give 3, on the last item.
    const int index = std::min(count - 1, static_cast<int>(GlobalRandom().Unit() * float(count)));
    shines[index]->StartShine(0.0f, kShineDuration);
    // The next shine is due 3 to 4 seconds after the start of this one, not after its end.
    shineCountdown = 3.0f + GlobalRandom().Unit();
}

// --- the profile block -------------------------------------------------------------------------------------

void BaseMenuFrame::BuildTopBar()
{
    using namespace base_frame_detail;
    // A second call does nothing, and without a top bar there is nowhere to put the block. The
    // items are built in an order that lets later ones use the measured widths of earlier ones.
    if (profileBlock || !topBar)
        return;
    const int blockH = topBar->height;
    profileBlock = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, Scaled(kBlockWidth), blockH);
    profileBlock->sizeMode = MENU_SIZE_FIXED;
    profileBlock->anchorMode = MENU_ANCHOR_OFFSET;
    profileBlock->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    profileBlock->baseY = 0;
    captionLabel = MakeBlockLabel(profileBlock, nullptr, kTextTopBarCaption, MENU_ALIGN_LEFT | MENU_ALIGN_TOP,
                                  Scaled(kLabelInset), Scaled(kLabelInset));
    nameLabel = MakeBlockLabel(profileBlock, nullptr, kTextDefaultName, MENU_ALIGN_LEFT | MENU_ALIGN_TOP,
                               Scaled(kLabelInset), Scaled(kNameY));

    levelButton = new SpriteButton(14, kLevelFrame, 1, static_cast<const char16_t*>(nullptr), nullptr,
                                   Scaled(kLevelWidth));
    levelButton->anchorMode = MENU_ANCHOR_OFFSET;
    levelButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    // The button follows the name but does not start left of 200 design pixels. At scale 1 a name
    // 150 wide gives 20 + 150 + 30 = 200, and one 240 wide gives 290.
    levelButton->baseX = std::max(Scaled(kLevelMinX), nameLabel->baseX + nameLabel->width + Scaled(kLevelGap));
    levelButton->baseY = blockH / 2;
    levelButton->userData = this;
    levelButton->onClick = &OnProfileClicked;
    profileBlock->AddItem(levelButton);
    // RefreshCurrencyLabels keeps the text of this button current while it is hidden, so it can be
    // shown with the right level.
    levelButton->Hide();

    // A first place, taken from the design width of the block. RefreshCurrencyLabels moves both
    // number labels once the block has its fitted width, and replaces the sample texts given here.
    const int rightX = profileBlock->width - Scaled(kRightLabelInset);
    currencyLabel = MakeBlockLabel(profileBlock, u"10840 $", 0, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, rightX,
                                   blockH / 4 + Scaled(kRightLabelInset));
    xpLabel = MakeBlockLabel(profileBlock, u"12345 XP", 0, MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER, rightX, blockH * 3 / 4);

    rankBadge = new RankXpIndicator(kBadgeScale);
    rankBadge->anchorMode = MENU_ANCHOR_OFFSET;
    rankBadge->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rankBadge->baseX = 0;
    rankBadge->baseY = blockH / 2;
    profileBlock->AddItem(rankBadge);
    rankBadge->SetSlideTargetsEx(0.0f, float(blockH / 2), float(-rankBadge->width), float(blockH / 2));

    // A button without text that serves as a click area: it is as high as the block, and
    // RefreshCurrencyLabels widens it to the whole block. Its action is the same as the level
    // button's, so overlapping that one changes nothing.
    profileButton = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    std::snprintf(profileButton->name, sizeof(profileButton->name), "%s", "ProfileButton");
    profileButton->anchorMode = MENU_ANCHOR_OFFSET;
    profileButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    profileButton->baseX = profileButton->baseY = 0;
    profileButton->fixedWidth = rankBadge->width + std::max(captionLabel->width, nameLabel->width);
    profileButton->fixedHeight = blockH;
    profileButton->UpdateSize();
    profileButton->userData = this;
    profileButton->onClick = &OnProfileClicked;
    profileBlock->AddItem(profileButton);

    const int labelsW = std::max(currencyLabel->width, xpLabel->width);
    const int namesW = std::max(captionLabel->width, nameLabel->width);
    const int limit = width - (backButton ? backButton->width : 0);
    // The block is as wide as its contents need, up to the frame's width less the back button.
    // Numbers 120 wide, names 200, a badge of 60 and the padding of 100 make 480 at scale 1.
    profileBlock->width = std::min(labelsW + namesW + rankBadge->width + Scaled(kBlockPad), limit);
    profileBlock->baseX = TopBarRightEnd();
    topBar->AddItem(profileBlock);
    // Must be set before the refresh below, which fits the block's width and place only when the
    // flag is on.
    topBarBuilt = true;
    RefreshCurrencyLabels();
    UpdateXpBar();
    topBar->SetPosition(0, 0);
    SetPosition(0, 0);
}

int BaseMenuFrame::TopBarRightEnd() const
{
    using namespace base_frame_detail;
    int right = width;
    // The parts are right-aligned, so baseX - width is a left edge, and the leftmost visible one
    // decides. At scale 1 in a frame 1280 wide, quick buttons of 127 that end at 1165 and 1038
    // give 1038 - 127 - 10 = 901. With all parts hidden or gone the frame's full width is
    // returned.
    for (const SpriteButton* part : {menuButton, quickOnlinePlayButton, quickSinglePlayerButton})
        if (part && part->visible)
            right = std::min(right, part->baseX - part->width - Scaled(kTopBarGap));
    return right;
}

void BaseMenuFrame::RefreshCurrencyLabels()
{
    using namespace base_frame_detail;
    // Frames without the profile block leave here, and so does one that has lost any of these
    // items through ForgetItem.
    if (!profileBlock || !nameLabel || !currencyLabel || !xpLabel || !captionLabel || !rankBadge)
        return;
    Settings& settings = GetSettings();
    nameLabel->SetText(settings.options.GetPlayerDisplayName());
    if (levelButton)
    {
        // Formatted here because SetNumberText takes a SpriteLabel and this is a SpriteButton.
        char level[kLabelBytes];
        std::snprintf(level, sizeof(level), "%d", settings.statistics.GetPlayerLevel(nullptr));
        const std::u16string wide(level, level + std::char_traits<char>::length(level));
        levelButton->SetText(wide.c_str());
    }
    // The texts are set before the widths are read, since the layout below has to fit the new
    // numbers.
    SetNumberText(currencyLabel, "%d $ ", settings.statistics.techPoints);
    SetNumberText(xpLabel, "%d XP", settings.statistics.GetXpPoints(nullptr));
    const int namesW = std::max(captionLabel->width, nameLabel->width);
    // The badge stands to the right of the wider of caption and name, so it moves when the
    // player's name changes.
    rankBadge->baseX = namesW + nameLabel->baseX + Scaled(kBadgeGap);
    if (topBarBuilt)
    {
        const int labelsW = std::max(xpLabel->width, currencyLabel->width);
        const int backW = backButton ? backButton->width : 0;
        profileBlock->width = labelsW + namesW + rankBadge->width + Scaled(kBlockPad);
        // A screen too narrow leaves the name no room: 0 would mean no limit to the label, so 1 is the least.
        nameLabel->SetMaxWidth(std::max(1, width - labelsW - backW - rankBadge->width - Scaled(kBlockPad)));
        // namesW was measured before the name was limited, so the sum can still be too wide. In a
        // frame of 1280 with a back button of 70, numbers of 120, a badge of 60 and padding of
        // 100, the name may take 930; a name of 1500 gives a sum of 1780, cut here to 1210, which
        // is just what the limited name needs.
        profileBlock->width = std::min(profileBlock->width, width - backW);
        currencyLabel->baseX = profileBlock->width - Scaled(kRightLabelInset);
        xpLabel->baseX = currencyLabel->baseX;
        if (profileButton)
        {
            profileButton->fixedWidth = profileBlock->width;
            profileButton->UpdateSize();
        }
        // Worked out anew in each refresh, because the parts to the right may have been hidden
        // since.
        profileBlock->baseX = TopBarRightEnd();
    }
    SetPosition(0, 0);
    if (topBar)
        topBar->SetPosition(0, 0);
}

void BaseMenuFrame::UpdateXpBar()
{
    if (currencyLabel && xpLabel && !topBarBuilt)
        xpLabel->baseX = currencyLabel->baseX - currencyLabel->width;
    Statistics& stats = GetSettings().statistics;
    const int level = stats.GetPlayerLevel(nullptr);
    const int gained = stats.GetXpPoints(nullptr);
    cachedXpInLevel = gained;
    // By its use in the sum below this is the XP still missing, not the level's full amount: 300
    // gained and 700 needed give a progress of 0.3.
    const int needed = stats.GetNeededXpForLevelUp(nullptr);
    float progress = 0.0f;
    // 64-bit: a hostile profile's numbers must not overflow the sum.
    const int64_t total = int64_t(gained) + needed;
    // At the highest level, or with nothing needed, the bar stays empty. The total is tested as
    // well because a negative gain can cancel the need, as -50 + 50 does, and would make the
    // division one by zero.
    if (level < kMaxLevel && needed != 0 && total != 0)
        progress = float(double(gained) / double(total));
    // The clamp catches results outside the bar: a gain of -100 with 300 needed gives -0.5, shown
    // as 0.
    if (rankBadge)
        rankBadge->SetValues(std::clamp(progress, 0.0f, 1.0f), 0.0f, level, false);
}

// --- actions -------------------------------------------------------------------------------------------------

MarketMenuFrame* BaseMenuFrame::OnlineMarket()
{
    // Offline, the player sees an alert and the caller gets null, which means that the matter has
    // been dealt with and it should just return.
    if (!GetServerCommand()->IsOnline())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextOffline);
        return nullptr;
    }
    return MarketMenuFrame::GetInstance();
}

void BaseMenuFrame::OpenMarket()
{
    MarketMenuFrame* market = OnlineMarket();
    if (!market)
        return;
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(market, true);
    // The main menu becomes the root of the history, whichever frame the market was opened from.
    manager->SetHistoryRoot(MainMenuFrame::GetInstance());
}

void BaseMenuFrame::OpenTreats()
{
    MenuManager* manager = MenuManager::GetInstance();
    // The same online test as for the market, but the history root is left as it is.
    if (!GetServerCommand()->IsOnline())
    {
        manager->ShowAlertById(kTextOffline);
        return;
    }
    manager->ShowFrame(TreatMenuFrame::GetInstance(), true);
}

void BaseMenuFrame::OpenProfile()
{
    MenuManager* manager = MenuManager::GetInstance();
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    // Asked before ShowFrame, while the frame the player comes from is still the current one. The
    // flag is set here and not cleared.
    if (dynamic_cast<TankAssembleMenuFrame*>(manager->GetCurrentFrame()))
        profile->openedFromAssembly = true;
    manager->ShowFrame(profile, true);
    manager->SetHistoryRoot(MainMenuFrame::GetInstance());
}

void BaseMenuFrame::OpenSocialPage()
{
    // Nothing is opened here: the address is left in socialPageAddress, cut to the size of that
    // buffer.
    std::snprintf(socialPageAddress, sizeof(socialPageAddress), "%s", "https://korvane.invalid/community");
}

// These callbacks get userData back as a void pointer. It must have been stored from a
// BaseMenuFrame pointer, as the methods here do with this, since the cast back makes no
// adjustment.
void BaseMenuFrame::OnMarketClicked(void* frame) { static_cast<BaseMenuFrame*>(frame)->OpenMarket(); }
void BaseMenuFrame::OnProfileClicked(void* frame) { static_cast<BaseMenuFrame*>(frame)->OpenProfile(); }
void BaseMenuFrame::OnTreatsClicked(void* frame) { static_cast<BaseMenuFrame*>(frame)->OpenTreats(); }

// --- the player name -----------------------------------------------------------------------------------------

void BaseMenuFrame::OnTextEntered(const char16_t* text)
{
    if (!text)
        return;
    // One unit more than the text, to leave room for the closing zero. If nothing remains after
    // the collapse, the old name stays and nothing is saved.
    std::u16string cleaned(std::char_traits<char16_t>::length(text) + 1, u'\0');
    if (CollapseRepeatedChars(text, cleaned.data()) == 0)
        return;
    Settings& settings = GetSettings();
    settings.options.SetPlayerName(cleaned.c_str(), OPTIONS_TEXT_CAPACITY);
    settings.Save();
}

// The same rule as Scaled above, for the methods outside that namespace: 127 at a scale of 1.25 is
// 158.75 and becomes 158.
int MenuScaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

ResizableSpriteButton* BaseMenuFrame::AddTopBarPlayButton(int textId, int minWidth, bool barStyle, bool alignTop,
                                                          void (*onClick)(void*))
{
    // The -1 stands where the other buttons pass their icon frame; this one is given just a text.
    ResizableSpriteButton* button = new ResizableSpriteButton(-1, textId);
    if (barStyle)
        button->SetStyle(14, 343, 345, 344, 1);
    button->minWidth = MenuScaled(minWidth);
    button->UpdateSize();
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = MENU_ALIGN_HCENTER | (alignTop ? MENU_ALIGN_TOP : MENU_ALIGN_VCENTER);
    // The position is relative to the container that gets the button: the middle of the top bar,
    // or of the frame when there is no bar. With alignTop, the button hangs from the container's
    // upper edge.
    button->baseX = topBar ? topBar->width / 2 : width / 2;
    button->baseY = topBar && !alignTop ? topBar->height / 2 : 0;
    button->userData = this;
    button->onClick = onClick;
    (topBar ? static_cast<MenuContainer*>(topBar) : this)->AddItem(button);
    return button;
}

// Makes a panel as wide as the frame, centred in it, with the slider inside. Despite the name, the
// panel is not added to the frame here: the caller must add the returned panel. The slider is
// handed back through strip, which must not be null.
MenuPanel* BaseMenuFrame::AddCentredStrip(int stripHeight, int margin, int overscroll, HMenuItemsSlider** strip)
{
    // The strip and the margin are scaled separately, so the height left between the margins is
    // exactly the slider's height: 200 with margins of 10 makes 220 at scale 1.
    MenuPanel* area = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, width, MenuScaled(stripHeight) + 2 * MenuScaled(margin));
    area->anchorMode = MENU_ANCHOR_OFFSET;
    area->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    area->baseX = width / 2;
    area->baseY = height / 2;
    area->marginX = area->marginY = MenuScaled(margin);
    HMenuItemsSlider* slider = new HMenuItemsSlider(nullptr);
    slider->width = width;
    slider->height = MenuScaled(stripHeight);
    slider->stripOverscrollX = MenuScaled(overscroll);
    slider->userData = this;
    area->AddItem(slider);
    *strip = slider;
    return area;
}

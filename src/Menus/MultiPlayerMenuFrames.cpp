/*
 * Provides two menu pages that lead into the multiplayer lobbies. The selection page shows two
 * picture buttons, and each stores a game type and an auto-join request in the online lobby before
 * queueing it as an overlay. The older entry page has a LAN and an online button, but its first
 * Update after entering moves on to the LAN lobby by itself. That step hangs on handOverPending,
 * which OnEnter sets, Update clears, and the LAN lobby's Back clears as well so that the player
 * can stay on the page.
 */
#include "Menus/MultiPlayerMenuFrames.h"

#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrameWIFI.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
constexpr int kMpBackdropSprite = 15;
constexpr int kMpButtonSprite = 14;
constexpr int kMpButtonsPerPanel = 4; // the entry's panel is four buttons wide
constexpr int kMpContentOffsetY = -20;
} // namespace

// --- the selection page's pictures ----------------------------------------------------------------------------

CustomMpButton::CustomMpButton(int buttonKind)
    : SpriteButton(kSprite, buttonKind, 1, static_cast<const char16_t*>(nullptr), nullptr, 0), kind(buttonKind)
{
    // The base button gets no text of its own; Draw adds the caption. The kind serves both as an
    // argument for the base's picture and as the index into kCaptions.
    textOffsetX = 0;
    textOffsetY = MenuScaled(kMpContentOffsetY);
    scale = 1.0f;
}

void CustomMpButton::Draw()
{
    SpriteButton::Draw();
    CFont* captionFont = GetFont(1);
    // The range test guards the kCaptions lookup; a button of another kind shows its picture
    // without a caption.
    if (!captionFont || kind < 0 || kind > 1)
        return;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    captionFont->scaleX = captionFont->scaleY = 1.0f;
    captionFont->SetColor(kWhite);
    captionFont->DrawString(MenuManager::TextOfId(kCaptions[kind]), float(x + width / 2),
                            float(y + MenuScaled(kCaptionTop)), TEXT_CENTER_X | TEXT_CENTER_Y);
}

// --- the selection page ------------------------------------------------------------------------------------------

MultiPlayerSelMenuFrame* MultiPlayerSelMenuFrame::GetInstance() { return MenuFrameSingleton<MultiPlayerSelMenuFrame>::Get(); }
MultiPlayerSelMenuFrame* MultiPlayerSelMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<MultiPlayerSelMenuFrame>::GetIfAny();
}
void MultiPlayerSelMenuFrame::ReleaseInstance() { MenuFrameSingleton<MultiPlayerSelMenuFrame>::Release(this); }

MultiPlayerSelMenuFrame::MultiPlayerSelMenuFrame()
    : BaseMenuFrame("MultiPlayerSel", kFrameTypeMultiPlayerSel, true)
{
    const int W = ScreenWidth, H = ScreenHeight;
    if (H >= kTallScreen)
        gap = MenuScaled(kGapTall);
    else
    {
        gap = MenuScaled(kGapShort);
        // The height is zeroed before it is read below, so on short screens the pictures are
        // centred in the space the bar would have taken.
        if (bottomBar)
            bottomBar->height = 0;
    }
    const int top = topBar ? topBar->height : 0, bottom = bottomBar ? bottomBar->height : 0;
    // The middle of the area between the bars: with H 640, a top bar of 60 and no bottom bar it is
    // 60 + 580 / 2 = 350.
    const int middle = top + (H - bottom - top) / 2;
    pictures[0] = new CustomMpButton(0);
    pictures[1] = new CustomMpButton(1);
    // The pictures stand either side of the screen's centre, two gaps apart. Both hidden positions
    // lie beyond the right edge, the right picture's farther out, so the two do not share a
    // starting place.
    const struct
    {
        CustomMpButton* button;
        int x, hiddenX;
        MenuCallback action;
    } places[] = {
        {pictures[0], W / 2 - pictures[0]->width - gap, W, &OnLeftPicture},
        {pictures[1], W / 2 + gap, W + MenuScaled(kHiddenGap) + pictures[1]->width, &OnRightPicture},
    };
    for (const auto& place : places)
    {
        // The lower edge ends one gap above the middle: with middle 350, height 200 and gap 10, y
        // is 140 and the picture ends at 340.
        const int y = middle - place.button->height - gap;
        place.button->anchorMode = MENU_ANCHOR_OFFSET;
        place.button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        place.button->baseX = place.x;
        place.button->baseY = y;
        place.button->userData = this;
        place.button->onClick = place.action;
        AddItem(place.button);
        // The shown and hidden positions have the same y, so the slide is purely horizontal.
        place.button->SetSlideTargetsEx(float(place.x), float(y), float(place.hiddenX), float(y));
    }
    // The base frame's dimming overlay serves as the backdrop here and has to go behind the
    // pictures added above.
    if (dimOverlay)
    {
        dimOverlay->SetBackgroundSprite(kMpBackdropSprite);
        dimOverlay->Show();
        SendChildToBack(dimOverlay);
    }
    PrioritizeChildInput(backButton);
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    SetPosition(0, 0);
}

void MultiPlayerSelMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetFocus(backButton, nullptr);
}

void MultiPlayerSelMenuFrame::OpenOnlineLobby(int kind)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // Any kind other than 1 takes the first game type, so the index stays within range. Both
    // fields are set before the lobby is queued, so they are in place when it opens.
    lobby->requestedGameType = static_cast<uint8_t>(kGameTypes[kind == 1 ? 1 : 0]);
    lobby->autoJoin = 1;
    MenuManager::GetInstance()->QueueOverlayFrame(lobby);
}

// The userData argument is ignored, as opening the lobby needs nothing from this page.
void MultiPlayerSelMenuFrame::OnLeftPicture(void*) { OpenOnlineLobby(0); }
void MultiPlayerSelMenuFrame::OnRightPicture(void*) { OpenOnlineLobby(1); }

// --- the older entry ---------------------------------------------------------------------------------------------

MultiPlayerMenuFrame* GetMultiPlayerMenuFrame() { return MenuFrameSingleton<MultiPlayerMenuFrame>::Get(); }
MultiPlayerMenuFrame* GetMultiPlayerMenuFrameIfAny() { return MenuFrameSingleton<MultiPlayerMenuFrame>::GetIfAny(); }
void MultiPlayerMenuFrame::ReleaseInstance() { MenuFrameSingleton<MultiPlayerMenuFrame>::Release(this); }

MultiPlayerMenuFrame::MultiPlayerMenuFrame() : MenuFrame("MultiPlayerMenu")
{
    frameType = kFrameTypeMultiPlayer;
    width = ScreenWidth;
    height = ScreenHeight;
    lanButton = new SpriteButton(kMpButtonSprite, 0, 0, kTextLan, nullptr, 0);
    onlineButton = new SpriteButton(kMpButtonSprite, 0, 0, kTextOnline, nullptr, 0);
    // The larger width and height of the two buttons size the panel, so captions of different
    // length both fit: widths of 200 and 240 give a panel of 960.
    const int buttonW = lanButton->width > onlineButton->width ? lanButton->width : onlineButton->width;
    const int buttonH = lanButton->height > onlineButton->height ? lanButton->height : onlineButton->height;
    panel = new MenuPanel(kMpButtonSprite, 0, 0, MENU_LAYOUT_ROW, buttonW * kMpButtonsPerPanel, buttonH);
    panel->anchorMode = MENU_ANCHOR_FIXED;
    panel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    panel->baseX = ScreenWidth / 2;
    panel->baseY = ScreenHeight / 2;
    panel->marginX = panel->marginY = 0;
    AddItem(panel);
    const struct
    {
        SpriteButton* button;
        MenuCallback action;
    } buttons[] = {{lanButton, &OnLanClicked}, {onlineButton, &OnOnlineClicked}};
    for (const auto& entry : buttons)
    {
        entry.button->flags = kButtonAnchor;
        entry.button->userData = this;
        entry.button->onClick = entry.action;
        panel->AddItem(entry.button);
    }
    SetPosition(0, 0);
}

void MultiPlayerMenuFrame::OnEnter()
{
    MenuFrame::OnEnter();
    // The LAN lobby's back clears it again, so that this frame stays and its own back leads on.
    handOverPending = true;
    SetFocus(lanButton, nullptr);
}

// The move to the lobby waits for the first update, so OnEnter has finished before the frame is
// changed.
void MultiPlayerMenuFrame::Update()
{
    MenuContainer::Update();
    if (!handOverPending)
        return;
    // Cleared before the change so that it happens once for each entry.
    handOverPending = false;
    OnLan();
}

// Names the main menu as its target instead of going back through the menu history. If that frame
// cannot be made, this page stays.
void MultiPlayerMenuFrame::Back()
{
    MenuFrame* mainMenu = CreateMenuFrame(FRAME_TYPE_MAIN_MENU);
    if (mainMenu)
        MenuManager::GetInstance()->ShowFrame(mainMenu, true);
}

// Needs no reachability test, unlike OnOnline, since it stays on the local network. The lobby is
// created on first use.
void MultiPlayerMenuFrame::OnLan() { MenuManager::GetInstance()->ShowFrame(MultiPlayerMenuFrameWIFI::GetInstance(), true); }

void MultiPlayerMenuFrame::OnOnline()
{
    if (NetworkReachable > 0)
        MenuManager::GetInstance()->ShowFrame(GetMultiPlayerMenuFrameOnline(), true);
    else
        MenuManager::GetInstance()->ShowAlertById(kTextNoNetwork);
}

// The constructor stored this frame as the button's userData, which makes the cast valid.
void MultiPlayerMenuFrame::OnLanClicked(void* frame) { static_cast<MultiPlayerMenuFrame*>(frame)->OnLan(); }
void MultiPlayerMenuFrame::OnOnlineClicked(void* frame) { static_cast<MultiPlayerMenuFrame*>(frame)->OnOnline(); }

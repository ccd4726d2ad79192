/*
 * Builds the quick-match page and turns its taps into a started match. The constructor fills the
 * strip with one button per free-play map and the bottom bar with the mode buttons, then marks the
 * first of each as selected. From then on the strip's settle callback moves selectedMap and a mode
 * tap moves selectedMode. START and a tap on the selected map both go through OnStartButton, which
 * asks first when offline, and end in StartSelectedMatch, the one place where both selections are
 * read.
 */
#include "Menus/PlayMenuFrame.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "Menus/MenuNavigation.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameModeKindName.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kPlayMapsSprite = 16;
constexpr int kPlayMenuSprite = 14;
constexpr int kPlayModeWidth = 170;
constexpr int kPlayModeHeight = 80;
constexpr int kPlayModeCaptionOffset = 24;
constexpr int kPlayPlayMinWidth = 127;
constexpr int kPlayAreaMargin = 20;
constexpr int kPlayStripHeight = 244;
constexpr int kPlayStripMargin = 40;
constexpr int kPlayRegionFrameBase = 10; // a map's picture: its region + 10


// Clamped before the cast, because converting a float outside 0 to 255 to uint8_t is undefined:
// 306 becomes 255, -4 becomes 0.
uint8_t PlayPulse(float value, float a) { return static_cast<uint8_t>(std::clamp(value * a, 0.0f, 255.0f)); }
} // namespace

// --- the mode button -----------------------------------------------------------------------------------------

GameModeButton::GameModeButton(int iconFrame, int caption, int kind)
    : SpriteButton(kPlayMenuSprite, iconFrame, 1, caption, nullptr, MenuScaled(kPlayModeWidth)), modeKind(kind)
{
    fixedWidth = MenuScaled(kPlayModeWidth);
    fixedHeight = MenuScaled(kPlayModeHeight);
    UpdateSize();
    // Draw adds this to the button's middle, so the caption's centre lies 24 scaled units below
    // it.
    textOffsetY = MenuScaled(kPlayModeCaptionOffset);
}

void GameModeButton::Draw()
{
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    // Alpha is halved along with the colour, so an unselected icon or caption is half transparent
    // as well as darker.
    static const uint8_t kGrey[4] = {128, 128, 128, 128};
    // Drawn before the icon and caption, which have to lie on top of it. If the maps sheet is not
    // there, just the highlight is skipped.
    if (selected)
        if (CSprite* maps = GetSprite(kPlayMapsSprite, false, false))
        {
            maps->SetColor(kWhite);
            maps->DrawFrameStretched(kHighlightFrame, x, y, width, height);
        }
    if (sprite && frame >= 0)
    {
        // A local copy, since focus rewrites single channels. Focus comes last and also lifts
        // alpha to 255, so a focused button is opaque even when it is not selected.
        uint8_t c[4] = {kWhite[0], kWhite[1], kWhite[2], kWhite[3]};
        if (!selected)
            std::memcpy(c, kGrey, 4);
        if (IsFocused())
        {
            c[0] = 255;
            c[1] = PlayPulse(FocusPulse[0], 1.0f);
            c[2] = PlayPulse(FocusPulse[1], 1.0f);
            c[3] = 255;
        }
        sprite->SetColor(c);
        int w = 0, h = 0;
        sprite->GetFrameSize(frame, &w, &h);
        // Centred by the frame's own size: a 100 wide icon in a 170 wide button starts 35 to the
        // right of x.
        sprite->DrawFrame(float(x + (width - w) / 2), float(y + (height - h) / 2), frame, 0.0f, 0, true, true, true);
        // The mode buttons share this sheet, so a tint left on it would carry over to whatever is
        // drawn from it next.
        sprite->SetColor(kWhite);
    }
    // The small font: five captions side by side in the bar.
    CFont* text = GetFont(0);
    if (text && textId > 0)
    {
        text->SetColor(selected ? kWhite : kGrey);
        text->DrawString(MenuManager::TextOfId(textId), float(x + width / 2), float(y + height / 2 + textOffsetY),
                         TEXT_CENTER_X | TEXT_CENTER_Y);
        text->SetColor(kWhite);
    }
}

// --- the page --------------------------------------------------------------------------------------------------

bool (*PlayMenuFrame::s_startMatch)(int, int) = &StartMatchOnMap;

PlayMenuFrame* PlayMenuFrame::GetInstance() { return MenuFrameSingleton<PlayMenuFrame>::Get(); }
PlayMenuFrame* PlayMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<PlayMenuFrame>::GetIfAny(); }
void PlayMenuFrame::ReleaseInstance() { MenuFrameSingleton<PlayMenuFrame>::Release(this); }

PlayMenuFrame::PlayMenuFrame() : BaseMenuFrame("Play", kFrameTypePlay, true)
{
    const int W = width, H = height;
    playButton = AddTopBarPlayButton(kTextStart, kPlayPlayMinWidth, true, true, &OnPlay);
    mapArea = AddCentredStrip(kPlayStripHeight, kPlayAreaMargin, kPlayStripMargin, &strip);
    // Values count from 1: the strip announces no value-0 item.
    strip->onSettleValue = &OnStrip;

    // Every map listed for free play, in list order.
    const MissionList& missions = MissionList::GetInstance();
    // A map qualifies when its type text contains this name anywhere, so a text naming several
    // kinds counts too.
    const char* freePlay = GetGameModeKindName(8);
    for (int slot = 0; slot < MISSION_SLOTS; ++slot)
    {
        const MapInfoCfg* map = missions.Get(slot);
        if (!map || !map->type || !std::strstr(map->type, freePlay))
            continue;
        // Zeroed first, so a map without a title gets an empty caption.
        char16_t caption[SpriteButton::kCaptionCapacity] = {};
        if (map->strTitle)
            CharToWideCopyN(map->strTitle, caption, SpriteButton::kCaptionCapacity);
        // The slot goes along as the button's id because skipped maps make it differ from the
        // strip position: slot 7 may be the third button.
        MapButton* button = new MapButton(kPlayMapsSprite, map->region + kPlayRegionFrameBase, caption, slot);
        button->SetFont(0); // the titles are wider than the pictures in the large font
        button->userData = this;
        button->onClickSender = &OnMapButtonClicked;
        // The value is taken before the button is added to the list, giving 1 to the first.
        // OnStrip subtracts 1 to get back to the index in mapButtons, so both additions must keep
        // this order.
        strip->AddSliderItem(button, mapButtons.Length() + 1);
        mapButtons.Add(button);
    }
    if (!mapButtons.IsEmpty())
        mapButtons[0]->selectedMission = true;
    selectedMap = 0;

    // Five buttons side by side, centred on the bottom bar (they are as high as the bar).
    const int modeSpacing = MenuScaled(kPlayAreaMargin);
    // At scale 1 the row is 5 * 170 + 4 * 20 = 930 wide; the zero margins below keep the buttons
    // within exactly that width.
    modesPanel = new MenuPanel(nullptr, MENU_LAYOUT_ROW, kModeCount * MenuScaled(kPlayModeWidth) + (kModeCount - 1) * modeSpacing,
                               MenuScaled(kPlayModeHeight));
    std::snprintf(modesPanel->name, sizeof(modesPanel->name), "%s", "gameModesPanel");
    modesPanel->sizeMode = MENU_SIZE_FIXED;
    modesPanel->spacingX = modeSpacing;
    modesPanel->marginX = modesPanel->marginY = 0;
    modesPanel->anchorMode = MENU_ANCHOR_OFFSET;
    modesPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    modesPanel->baseX = bottomBar ? bottomBar->width / 2 : W / 2;
    modesPanel->baseY = bottomBar ? bottomBar->height / 2 : H - MenuScaled(kPlayModeHeight) / 2;
    for (const ModeRow& row : kModes)
    {
        GameModeButton* button = new GameModeButton(row.iconFrame, row.textId, row.kind);
        button->userData = this;
        button->onClickSender = &OnModeClicked;
        modesPanel->AddItem(button);
        modeButtons.Add(button);
    }
    // The button's flag and selectedMode hold the same choice twice and must be set together, as
    // SelectMode does later.
    modeButtons[0]->selected = true;
    selectedMode = int8_t(kModes[0].kind);
    if (bottomBar)
        bottomBar->AddItem(modesPanel);
    else
        AddItem(modesPanel);

    AddItem(mapArea);
    // The hidden place is a whole strip width beyond the right edge at an unchanged height, so the
    // maps slide out sideways.
    mapArea->SetSlideTargetsEx(float(mapArea->baseX), float(mapArea->baseY), float(W + mapArea->width),
                               float(mapArea->baseY));
    if (dimOverlay)
        dimOverlay->Show();
    PrioritizeChildInput(backButton);
    if (title)
        title->Hide();
    SetPosition(0, 0);
}

PlayMenuFrame::~PlayMenuFrame()
{
    // The lists merely borrow the buttons, so nothing is deleted here.
    mapButtons.Clear();
    modeButtons.Clear();
}

void PlayMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetPosition(0, 0);
    SetFocus(backButton, nullptr);
}

void PlayMenuFrame::SelectMode(GameModeButton* button)
{
    if (!button)
        return;
    selectedMode = int8_t(button->modeKind);
    for (GameModeButton* mode : modeButtons)
        mode->selected = mode == button;
}

void PlayMenuFrame::SelectMap(int index)
{
    // An index outside the list keeps the old selection; a strip value of 0 would arrive here as
    // -1.
    if (index < 0 || index >= mapButtons.Length())
        return;
    selectedMap = index;
    for (int i = 0; i < mapButtons.Length(); ++i)
        mapButtons[i]->selectedMission = i == index;
}

void PlayMenuFrame::OnMapClicked(MapButton* button)
{
    // The strip has to settle on a map before selectedMap points at it, so tapping another map
    // first selects it and a further tap starts.
    if (button && selectedMap >= 0 && selectedMap < mapButtons.Length() && mapButtons[selectedMap] == button)
        OnStartButton();
}

void PlayMenuFrame::OnStartButton()
{
    if (GetServerCommand()->IsOffline())
    {
        // Nothing starts yet: OnConfirmed does that, and declining runs an empty callback that
        // leaves the page as it was.
        MenuManager::GetInstance()->ShowConfirmById(kTextOfflineConfirm, this, &OnConfirmed, [](void*) {});
        return;
    }
    StartSelectedMatch();
}

void PlayMenuFrame::StartSelectedMatch()
{
    // No map listed for free play: nothing to start.
    if (selectedMap < 0 || selectedMap >= mapButtons.Length())
        return;
    // Turns the strip position back into the missions list's slot, which is what the launcher
    // expects.
    const int index = mapButtons[selectedMap]->itemId;
    MenuScreen::GetInstance()->SaveMenuPath();
    s_startMatch(selectedMode, index);
}

void PlayMenuFrame::OnModeClicked(void* frame, SpriteButton* sender)
{
    // The cast holds because this handler is set on GameModeButtons alone, with the page as their
    // userData.
    static_cast<PlayMenuFrame*>(frame)->SelectMode(static_cast<GameModeButton*>(sender));
}

void PlayMenuFrame::OnMapButtonClicked(void* frame, SpriteButton* sender)
{
    static_cast<PlayMenuFrame*>(frame)->OnMapClicked(static_cast<MapButton*>(sender));
}

void PlayMenuFrame::OnStrip(void* frame, int value) { static_cast<PlayMenuFrame*>(frame)->SelectMap(value - 1); }
void PlayMenuFrame::OnPlay(void* frame) { static_cast<PlayMenuFrame*>(frame)->OnStartButton(); }
void PlayMenuFrame::OnConfirmed(void* frame) { static_cast<PlayMenuFrame*>(frame)->StartSelectedMatch(); }

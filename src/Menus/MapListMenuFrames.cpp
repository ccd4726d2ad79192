/*
 * Builds three menu pages of caption buttons and turns a press on one into a match start. A page's
 * constructor fills its button array, and the static press handler finds the sender in that array
 * by pointer and works on from its index. The modes page writes the chosen kind into the maps page
 * before showing it, and the maps page then starts that kind on the slot of the pressed button.
 * All starts go through the one replaceable function pointer, s_startMatch. Entering a page saves
 * the settings, and the two map handlers save them again before they start a match.
 */
#include "Menus/MapListMenuFrames.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MissionLauncher.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"

namespace
{
constexpr int kListMenuSprite = 14;
constexpr int kListButtonFrame = 62;
constexpr int kListCampaignKind = 2;
constexpr int kListMapListShown = 4;

int ListScaled(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

// A failed save is only logged: neither entering a page nor starting a match depends on it.
void ListSaveSettingsFile()
{
    if (!GetSettings().Save())
        DebugLog("\nThe settings file could not be saved");
}

// A caption wins over textId: the id is used just when caption is null, so callers with a caption
// pass 0 for it.
SpriteButton* ListMakeListButton(const char16_t* caption, int textId)
{
    SpriteButton* button = caption ? new SpriteButton(kListMenuSprite, kListButtonFrame, 1, caption, nullptr, 0)
                                   : new SpriteButton(kListMenuSprite, kListButtonFrame, 1, textId, nullptr, 0);
    return button;
}

// Hands back a column panel that belongs to no frame yet; the caller sets its alignment and
// position, fills it and adds it to the frame.
MenuPanel* ListMakeListPanel(int spacing)
{
    MenuPanel* panel = new MenuPanel(kListMenuSprite, 0, nullptr, MENU_LAYOUT_COLUMN);
    panel->spacingY = ListScaled(spacing);
    panel->anchorMode = MENU_ANCHOR_OFFSET;
    return panel;
}

void ListRestyleBackButton(MenuFrame* frame)
{
    frame->backButton->baseX = ListScaled(20);
    frame->backButton->baseY = ListScaled(40);
    frame->backButton->UpdateSize();
    frame->backButton->Show();
}
} // namespace

// --- the game modes ------------------------------------------------------------------------------------------------

bool (*GameModesMenuFrame::s_startMatch)(int, int) = &StartMatchOnMap;

GameModesMenuFrame* GameModesMenuFrame::GetInstance() { return MenuFrameSingleton<GameModesMenuFrame>::Get(); }
GameModesMenuFrame* GameModesMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<GameModesMenuFrame>::GetIfAny(); }
void GameModesMenuFrame::ReleaseInstance() { MenuFrameSingleton<GameModesMenuFrame>::Release(this); }

GameModesMenuFrame::GameModesMenuFrame() : MenuFrame("GameModes")
{
    ListRestyleBackButton(this);
    modePanel = ListMakeListPanel(10);
    modePanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    // The panel is right-aligned, so baseX is its right edge, 40 scaled pixels in from the
    // frame's.
    modePanel->baseX = width - ListScaled(40);
    modePanel->baseY = ListScaled(40);
    chosenKind = kListCampaignKind;
    const struct
    {
        const char16_t* caption;
        int textId, kind;
    } modes[kModeCount] = {{nullptr, 89, 2}, {u"FFA", 0, 3}, {u"TDM", 0, 4}, {u"KOH", 0, 5},
                           {u"CTB", 0, 6},   {u"CTF", 0, 7}, {nullptr, 101, 8}};
    // Button and kind are stored under the same index, and modeCount moves on only with the second
    // store; OnModeButton depends on that pairing. The FFA button, for example, lands at index 1
    // with kind 3.
    for (const auto& mode : modes)
    {
        SpriteButton* button = ListMakeListButton(mode.caption, mode.textId);
        button->userData = this;
        button->onClickSender = &OnModeButton;
        modePanel->AddItem(button);
        modeButtons[modeCount] = button;
        modeKinds[modeCount++] = mode.kind;
    }
    AddItem(modePanel);
    const struct
    {
        const char16_t* caption;
        int textId, y;
        // The lambdas below capture nothing, so they convert to plain function pointers; they
        // ignore the page passed as userData.
        MenuCallback action;
    } specials[3] = {
        {nullptr, 466, 200, [](void*) { StartVariant(kShowcaseSuffix); }},
        {u"Boogie", 0, 300, [](void*) { StartVariant(kBoogieSuffix); }},
        {u"Snipe", 0, 400, [](void*) { StartVariant(kSnipeSuffix); }},
    };
    for (int i = 0; i < 3; ++i)
    {
        SpriteButton* button = ListMakeListButton(specials[i].caption, specials[i].textId);
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        button->baseX = ListScaled(80);
        button->baseY = ListScaled(specials[i].y);
        button->userData = this;
        button->onClick = specials[i].action;
        AddItem(button);
        specialButtons[i] = button;
    }
    SetPosition(0, 0);
}

void GameModesMenuFrame::OnEnter()
{
    MenuFrame::OnEnter();
    SetFocus(modeButtons[0], nullptr);
    ListSaveSettingsFile();
}

void GameModesMenuFrame::StartVariant(const char* suffix)
{
    // The suffix is set only after the start was accepted, so a refused start leaves the mission
    // suffix as it was.
    if (s_startMatch(kListCampaignKind, 0))
        SetMissionMapSuffix(suffix);
}

void GameModesMenuFrame::OnModeButton(void* frame, SpriteButton* sender)
{
    GameModesMenuFrame* page = static_cast<GameModesMenuFrame*>(frame);
    for (int i = 0; i < page->modeCount; ++i)
        if (page->modeButtons[i] == sender)
        {
            page->chosenKind = page->modeKinds[i];
            MapsSelectionMenuFrame* maps = MapsSelectionMenuFrame::GetInstance();
            // The maps page shows the same buttons for every mode, so the kind must be handed over
            // here; it stays on the page until the next choice.
            maps->kind = page->chosenKind;
            MenuManager::GetInstance()->ShowFrame(maps, true);
            return;
        }
}

// --- the maps of a mode ------------------------------------------------------------------------------------------

MapsSelectionMenuFrame* MapsSelectionMenuFrame::GetInstance() { return MenuFrameSingleton<MapsSelectionMenuFrame>::Get(); }
MapsSelectionMenuFrame* MapsSelectionMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<MapsSelectionMenuFrame>::GetIfAny();
}
void MapsSelectionMenuFrame::ReleaseInstance() { MenuFrameSingleton<MapsSelectionMenuFrame>::Release(this); }

MapsSelectionMenuFrame::MapsSelectionMenuFrame() : MenuFrame("MapsSelection")
{
    ListRestyleBackButton(this);
    mapPanel = ListMakeListPanel(40);
    mapPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    mapPanel->baseX = width - ListScaled(40);
    mapPanel->baseY = ListScaled(40);
    const MissionList& missions = MissionList::GetInstance();
    // Slots without a name get no button, so button index and slot can differ: with names in slots
    // 0, 2 and 5, mapSlots becomes 0, 2, 5 and the second button starts slot 2. The loop also
    // stops when the button array is full.
    for (int slot = 0; slot < MISSION_SLOTS && mapCount < MAP_LIST_MAX_BUTTONS; ++slot)
    {
        const char* name = missions.GetName(slot);
        if (!name)
            continue;
        char16_t caption[SpriteButton::kCaptionCapacity] = {};
        CharToWideCopyN(name, caption, SpriteButton::kCaptionCapacity);
        SpriteButton* button = ListMakeListButton(caption, 0);
        button->userData = this;
        button->onClickSender = &OnMapButton;
        mapPanel->AddItem(button);
        mapButtons[mapCount] = button;
        mapSlots[mapCount++] = slot;
    }
    kind = kListCampaignKind;
    AddItem(mapPanel);
    SetPosition(0, 0);
}

void MapsSelectionMenuFrame::OnEnter()
{
    MenuFrame::OnEnter();
    // With no named mission there is no first button to focus.
    if (mapCount > 0)
        SetFocus(mapButtons[0], nullptr);
    ListSaveSettingsFile();
}

void MapsSelectionMenuFrame::OnMapButton(void* frame, SpriteButton* sender)
{
    MapsSelectionMenuFrame* page = static_cast<MapsSelectionMenuFrame*>(frame);
    ListSaveSettingsFile();
    for (int i = 0; i < page->mapCount; ++i)
        if (page->mapButtons[i] == sender)
        {
            GameModesMenuFrame::s_startMatch(page->kind, page->mapSlots[i]);
            return;
        }
}

// --- the fixed map list --------------------------------------------------------------------------------------------

MapListMenuFrame* MapListMenuFrame::GetInstance() { return MenuFrameSingleton<MapListMenuFrame>::Get(); }
MapListMenuFrame* MapListMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<MapListMenuFrame>::GetIfAny(); }
void MapListMenuFrame::ReleaseInstance() { MenuFrameSingleton<MapListMenuFrame>::Release(this); }

MapListMenuFrame::MapListMenuFrame() : MenuFrame("MapList")
{
    backButton->Show();
    listPanel = ListMakeListPanel(40);
    listPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    listPanel->baseX = width - ListScaled(240);
    listPanel->baseY = ListScaled(140);
    static const char16_t* const kCaptions[kListMapListShown] = {u"Menu", u"Island", u"France", u"Russia"};
    const MissionList& missions = MissionList::GetInstance();
    // The missions list decides only how many buttons there are, not their captions: two named
    // slots give the first two captions. The entryCount limit also keeps the index inside
    // kCaptions.
    for (int slot = 0; slot < MISSION_SLOTS && entryCount < kListMapListShown; ++slot)
    {
        if (!missions.GetName(slot))
            continue;
        SpriteButton* button = ListMakeListButton(kCaptions[entryCount], 0);
        button->userData = this;
        button->onClickSender = &OnMapButton;
        listPanel->AddItem(button);
        buttons[entryCount++] = button;
    }
    AddItem(listPanel);
    // The back button takes the panel's x, so this must follow the panel's placing.
    backButton->baseX = listPanel->baseX;
    backButton->baseY = ListScaled(40);
    SetPosition(0, 0);
}

void MapListMenuFrame::OnEnter()
{
    MenuFrame::OnEnter();
    ListSaveSettingsFile();
}

bool MapListMenuFrame::OnBackKey()
{
    QuitGameOverlay::GetInstance()->Show();
    return true;
}

void MapListMenuFrame::OnMapButton(void* frame, SpriteButton* sender)
{
    MapListMenuFrame* page = static_cast<MapListMenuFrame*>(frame);
    ListSaveSettingsFile();
    for (int i = 0; i < page->entryCount; ++i)
        if (page->buttons[i] == sender)
        {
            GameModesMenuFrame::s_startMatch(kListCampaignKind, i);
            return;
        }
}

/*
 * Builds and runs the menu frames shown over a match: the pause frame, the end frame and the
 * lost-connection frame, the latter two derived from the first. The constructors create the
 * controls once; entering the frame then takes a snapshot of the match state, and the layout step
 * picks which controls suit a running or an ended match. Clicks travel through plain callback
 * functions that turn a void pointer back into the frame and call its methods. From there control
 * goes back to the match, to a restart, to another menu frame, or on to the results and the menus.
 */
#include "Menus/MatchMenuFrames.h"
#include "Menus/SoundMenuFrame.h"

#include "Menus/ControlsMenuFrame.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/utils/FileSystem.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace matchframes_detail
{
constexpr int kColumnWidth = 480; // pixels
constexpr int kColumnGap = 16;    // pixels
constexpr int kTitleFont = 0;
constexpr int kQuitTextId = 460; // the pause frames' leave caption

} // namespace matchframes_detail

namespace matchframes_detail
{
// Fixed data of one bottom-row button. The constructor pairs entry i of this table with entry i of
// kRowActions and stores the result as buttons[i], so both tables must keep the order of the
// BUTTON_ constants.
struct RowButton
{
    int frame;
    int textId;
    // The question asked before the action. ApplyLayout replaces the quit button's value while a
    // match is running, so for that button the one here is just the starting value.
    int confirmTextId; // -1: none
    bool shown;        // at construction
};
const RowButton kRow[IngamePauseMenuFrame::BUTTON_COUNT] = {
    {306, 1486, -1, true}, {204, 1134, -1, true}, {205, 156, -1, true}, {213, 243, 120, true},
    {202, 135, 119, true}, {203, 460, 118, true}, {206, 129, -1, false},
};
constexpr int kRowSprite = 14;
constexpr int kCaptionDrop = 25;   // u below the caption's default place
constexpr int kResumeCaptionDrop = 36;
constexpr int kPromptInset = 5;    // u above the screen's bottom
constexpr int kPauseLabelRise = 45; // u above the top bar's bottom
constexpr int kBannerFrame = 183;
constexpr int kClockTop = 68;      // u
constexpr int kModeNameBottom = 64;
// Also serves as the left inset of the extra leave button and as the side margin of the disconnect
// message.
constexpr int kRightInset = 20;
constexpr int kResultLabelDrop = 150; // u below the screen's middle
constexpr int kTankPanelFill[4] = {67, 73, 94, 255};

// Turns layout units into pixels. The cast drops the fraction: at a SpriteScale of 1.5, 25 units
// give 37.5 and so 37 pixels.
int U(int units) { return static_cast<int>(float(units) * SpriteScale); }

// The pointer must have been stored as an IngamePauseMenuFrame pointer, because a static_cast from
// void checks nothing. The userData assignments and the restart alert meet this: they pass this
// from inside IngamePauseMenuFrame's own methods, which holds for derived frames too.
IngamePauseMenuFrame* AsFrame(void* frame) { return static_cast<IngamePauseMenuFrame*>(frame); }
void OnChangeTank(void* f) { AsFrame(f)->ToggleTankPanel(); }
void OnSelfDestruct(void* f) { AsFrame(f)->SelfDestruct(); }
void OnControls(void* f) { AsFrame(f)->OpenControls(); }
void OnRestart(void* f) { AsFrame(f)->AskRestart(); }
void OnCheckpoint(void* f) { AsFrame(f)->RestartFromCheckpoint(); }
void OnQuit(void* f) { AsFrame(f)->QuitToMenu(); }
void OnResults(void* f) { AsFrame(f)->ShowResults(); }
// Indexed like kRow: a new button needs an entry at the same place in both tables.
const MenuCallback kRowActions[IngamePauseMenuFrame::BUTTON_COUNT] = {
    &OnChangeTank, &OnSelfDestruct, &OnControls, &OnRestart, &OnCheckpoint, &OnQuit, &OnResults,
};
void RestartFromCheckpointChosen(void* f) { AsFrame(f)->Restart(true); }
void RestartFromBeginningChosen(void* f) { AsFrame(f)->Restart(false); }
void OnExtraLeave(void* f) { AsFrame(f)->QuitToMenu(); }
void OnTankCancel(void* f) { AsFrame(f)->CloseTankPanel(); }
void OnTankOk(void* f) { AsFrame(f)->ApplyTankChoice(); }
// Finds the clicked button's index by comparing pointers, since the index may change when
// FillTankList moves entries. Going on after the match does no harm: SelectTankButton recolours
// buttons but leaves the array as it is.
void OnTankButton(void* f, SpriteButton* sender)
{
    IngamePauseMenuFrame* frame = AsFrame(f);
    for (int i = 0; i < frame->tankButtons.Length(); ++i)
        if (frame->tankButtons[i] == sender)
            frame->SelectTankButton(i);
}
constexpr uint8_t kHighlight[4] = {255, 210, 80, 255};
// Switching off clears just the flag; textColor keeps the highlight values, which are written
// again on the next switch-on.
void SetHighlighted(ResizableButton* button, bool on)
{
    button->customTextColor = on ? 1 : 0;
    if (on)
        std::copy(kHighlight, kHighlight + 4, button->textColor);
}

void SetShown(MenuItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show();
    else
        item->Hide();
}

} // namespace matchframes_detail

// Creates every control the pause layout can need and hides those that depend on the match state.
// Later methods show and hide these same objects; the tank buttons are the exception, made when
// the tank panel opens.
IngamePauseMenuFrame::IngamePauseMenuFrame(const char* name, const char16_t* title)
    : BaseMenuFrame(name, FRAME_TYPE_NONE, false)
{
    using namespace matchframes_detail;
    // Hidden until the match shows it.
    visible = 0;
    enabled = 0;
    // Over the match: no menu or quick buttons and no title of the menus.
    HideTopBarParts();
    BaseMenuFrame::title->Hide();
    column = new MenuContainer("MatchFrameColumn");
    column->anchorMode = MENU_ANCHOR_OFFSET;
    column->SetRect(ScreenWidth / 2 - kColumnWidth / 2, ScreenHeight / 5, kColumnWidth, ScreenHeight * 3 / 5);
    column->sizeMode = MENU_SIZE_FIXED;
    column->spacingY = kColumnGap;
    AttachChild(column);
    titleLabel = new SpriteLabel(kTitleFont, title, column, 0);
    // The frames' own content lies between the bars; the title is the top bar's caption.
    column->Hide();

    // The title caption and the pause label in the top bar.
    titleButton = new SpriteButton(kRowSprite, -1, kTitleFont, static_cast<const char16_t*>(nullptr), nullptr, 0);
    // Created without a text: ApplyLayout sets the caption. The button is disabled and shows no
    // focus, so it acts as a plain heading centred in the top bar.
    titleButton->anchorMode = MENU_ANCHOR_OFFSET;
    titleButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    titleButton->baseX = topBar->width / 2;
    titleButton->baseY = 0;
    titleButton->showsFocus = 0;
    titleButton->Disable();
    topBar->AddItem(titleButton);
    pauseLabel = new SpriteLabel(kTitleFont, kTextPaused, nullptr, 0);
    pauseLabel->anchorMode = MENU_ANCHOR_OFFSET;
    pauseLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    pauseLabel->baseX = topBar->width / 2;
    pauseLabel->baseY = topBar->height - U(kPauseLabelRise);
    topBar->AddItem(pauseLabel);
    pauseLabel->Hide();
    // The banner of an ended match: given its frame by the layout, drawn under the title.
    resultBanner = new SpriteButton(kRowSprite, kBannerFrame, kTitleFont, static_cast<const char16_t*>(nullptr),
                                    nullptr, 0);
    resultBanner->anchorMode = MENU_ANCHOR_OFFSET;
    resultBanner->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    resultBanner->baseX = topBar->width / 2;
    // Aligned by its top edge to the bar's height, so the banner starts right where the top bar
    // ends.
    resultBanner->baseY = topBar->height;
    resultBanner->showsFocus = 0;
    AddItem(resultBanner);
    resultBanner->Hide();

    // The bottom row.
    bottomRow = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    bottomRow->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    bottomRow->anchorMode = MENU_ANCHOR_OFFSET;
    bottomRow->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    bottomRow->baseX = bottomBar->width / 2;
    bottomRow->baseY = 0;
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        // The same index selects the look, the action and the slot in buttons, which is what lets
        // other methods address a button by its BUTTON_ constant.
        const RowButton& row = kRow[i];
        SpriteButton* b = new SpriteButton(kRowSprite, row.frame, 0, row.textId, bottomRow, 0);
        b->textOffsetY = U(kCaptionDrop);
        b->confirmTextId = row.confirmTextId;
        b->userData = this;
        b->onClick = kRowActions[i];
        SetShown(b, row.shown);
        buttons[i] = b;
    }
    // The row is as high as the bar and as wide as its buttons, so that it stands inside the bar.
    int rowWidth = 0;
    // Hidden buttons count as well, so the width has room for any combination that ApplyLayout
    // shows later and needs no new sum when the visible set changes.
    for (SpriteButton* b : buttons)
        rowWidth += b->width;
    bottomRow->sizeMode = MENU_SIZE_FIXED;
    bottomRow->width = rowWidth;
    bottomRow->height = bottomBar->height;
    bottomBar->AddItem(bottomRow);

    // The resume button is the base's back button with its caption.
    ShowBackButton();
    backButton->SetText(MenuManager::TextOfId(kTextResume));
    backButton->textOffsetY = U(kResumeCaptionDrop);
    backButton->UpdateSize();

    // The continue prompt, drawn last; only the disconnect frame shows it.
    continuePrompt = new SpriteLabel(kTitleFont, kTextContinue, nullptr, 0);
    continuePrompt->anchorMode = MENU_ANCHOR_FIXED;
    continuePrompt->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    continuePrompt->baseX = ScreenWidth / 2;
    continuePrompt->baseY = ScreenHeight - U(kPromptInset);
    AddItem(continuePrompt);
    continuePrompt->Hide();

    // The tank-change panel: the list is built when it opens.
    tankPanel = new MenuPanel(nullptr, MENU_LAYOUT_ROW, ScreenWidth, U(kTopBarHeight));
    tankPanel->colorFill = 1;
    std::copy(kTankPanelFill, kTankPanelFill + 4, tankPanel->fillColor);
    tankPanel->anchorMode = MENU_ANCHOR_FIXED;
    tankPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    tankPanel->baseX = 0;
    // With bottom alignment the panel's lower edge rests on the upper edge of the bottom bar, so
    // the bar stays uncovered while the panel is open.
    tankPanel->baseY = ScreenHeight - bottomBar->height;
    tankCancelButton = new ResizableButton(kTextTankCancel);
    tankOkButton = new ResizableButton(kTextTankOk);
    for (ResizableButton* b : {tankCancelButton, tankOkButton})
    {
        // Sized before being added to the row, as are the tank buttons in FillTankList.
        b->UpdateSize();
        b->userData = this;
        tankPanel->AddItem(b);
    }
    tankCancelButton->onClick = &OnTankCancel;
    tankOkButton->onClick = &OnTankOk;
    tankList = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    tankList->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    tankPanel->AddItem(tankList);
    AddItem(tankPanel);
    tankPanel->Hide();
    SetPosition(0, 0);
}

void IngamePauseMenuFrame::Update()
{
    ++m_steps;
    BaseMenuFrame::Update();
    // The prompt's visibility doubles as the switch for this shortcut: on a frame that keeps the
    // prompt hidden, a key press does not lead to the results from here.
    if (continuePrompt->visible && AnyKeyPressed())
        OpenResultFrame();
}

// Resets what a previous visit left behind, since the same frame object is entered again and
// again. LeaveOverlayMode shows the back button, so ApplyLayout has to come afterwards to hide it
// for an ended match. It also reads matchOver and brawlType, which are set here.
void IngamePauseMenuFrame::EnterCommon()
{
    // Without this reset, one earlier quit would make QuitToMenu ignore clicks on later visits.
    leaveRequested = false;
    tankPanel->Hide();
    LeaveOverlayMode();
    BaseMenuFrame::OnEnter();
    GameMode* mode = GetCurrentGameMode();
    matchOver = mode && mode->GetMatchState() == MATCH_STATE_OVER;
    brawlType = NetworkGameHandler::GetInstance().GetOnlineType();
}

void IngamePauseMenuFrame::OnEnter()
{
    EnterCommon();
    ApplyLayout();
}

// Draws the time as two strings that meet at one x: the minutes with their colon end there, the
// seconds begin there. Measuring "00" instead of the current digits keeps that point still while
// the seconds change.
void IngamePauseMenuFrame::DrawTimeLeft()
{
    GameMode* mode = GetCurrentGameMode();
    CFont* font = GetFont(0);
    if (!mode || !font)
        return;
    using namespace matchframes_detail;
    // The colon stands just left of a two-digit field at the right edge.
    const float right = float(ScreenWidth - U(kRightInset));
    char minutes[16], seconds[16];
    FormatTimeLeft(mode->GetRemainingTime(), minutes, seconds, sizeof(minutes));
    int w = 0, h = 0;
    font->MeasureString(u"00", &w, &h, true);
    const float x = right - float(w);
    font->DrawFormatted(x, float(U(kClockTop)), TEXT_RIGHT, "%s", minutes);
    font->DrawFormatted(x, float(U(kClockTop)), 0, "%s", seconds);
}

// The name's bottom edge is at 64 units and the clock's top at 68, so the name sits just above the
// clock along the same right edge. A mode kind without a text id draws nothing.
void IngamePauseMenuFrame::DrawModeName()
{
    GameMode* mode = GetCurrentGameMode();
    const int nameId = mode ? ModeNameTextId(mode->GetMatchKind()) : -1;
    CFont* font = GetFont(1);
    if (!font || nameId < 0)
        return;
    using namespace matchframes_detail;
    font->DrawString(MenuManager::TextOfId(nameId), float(ScreenWidth - U(kRightInset)), float(U(kModeNameBottom)),
                     TEXT_RIGHT | TEXT_BOTTOM);
}

// True while an overlay frame or an alert is open. Having no menu manager counts as not covered.
bool IngamePauseMenuFrame::IsCoveredByOverlay()
{
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    return manager && (manager->GetOverlayFrame() || manager->IsAlertOpen());
}

// Decides by the state noted on entry, not by asking the mode again. Resume makes its own check of
// the current state.
void IngamePauseMenuFrame::Back()
{
    if (matchOver)
        ShowResults();
    else
        Resume();
}

bool IngamePauseMenuFrame::OnBackKey()
{
    Back();
    return true;
}

// Does nothing without a mode or once the match is over, so an ended match cannot be set running
// from here. The mode resumes first, then the overlay closes.
void IngamePauseMenuFrame::Resume()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetMatchState() != MATCH_STATE_OVER)
    {
        mode->Resume();
        CloseOverlayScreen();
    }
}

// Shared by the quit button and the extra leave button, so one flag covers both against a second
// click.
void IngamePauseMenuFrame::QuitToMenu()
{
    // The switch runs inside this click: the match leaves and its mode goes, this frame (a singleton) stays.
    if (leaveRequested)
        return;
    leaveRequested = true;
    GameMode* mode = GetCurrentGameMode();
    // An ended match reports its results first; the result frame's Close takes the way back to the menus.
    if (mode && mode->GetMatchState() == MATCH_STATE_OVER)
        ShowResults();
    else
        ReturnToMenus();
}

// Detaches this frame from the match before the results appear. A network client resets its
// handler first; then the frame leaves, the mode loses its listener, and the menu stack is cleared
// so that no pause frame remains beneath the result frame. It also works without a mode, skipping
// the steps that need one.
void IngamePauseMenuFrame::ShowResults()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->IsNetworkClient())
        NetworkGameHandler::GetInstance().Reset();
    OnLeave();
    if (mode)
        mode->SetGameListener(nullptr);
    // The result frame alone on the stack; its Close takes the way back to the menus.
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(false);
    manager->ShowFrame(GetResultMenuFrame(), true);
}

void IngamePauseMenuFrame::OpenControls()
{
    MenuManager::GetInstance()->ShowFrame(IngameControlsMenuFrame::GetInstance(), true);
}

// Focus is set after the page has been shown, so this choice comes last. A page without a back
// button is simply left with the focus it has.
void IngamePauseMenuFrame::OpenControlsFocused()
{
    IngameControlsMenuFrame* page = IngameControlsMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(page, true);
    if (MenuItem* back = page->backButton)
        page->SetFocus(back, nullptr);
}

void IngamePauseMenuFrame::OpenSoundOptions()
{
    MenuManager::GetInstance()->ShowFrame(SoundMenuFrame::GetInstance(), true);
}

// Puts the results on top of the current stack, whereas ShowResults clears the stack first.
void IngamePauseMenuFrame::OpenResultFrame() { MenuManager::GetInstance()->ShowFrame(GetResultMenuFrame(), true); }

// Asks only where there is a real choice: a campaign match with a stored checkpoint. The alert's
// first answer calls Restart(true), its second Restart(false). Other matches restart from the
// beginning at once.
void IngamePauseMenuFrame::AskRestart()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetMatchKind() == KELVO_KIND_CAMPAIGN && mode->HasCheckpoint())
    {
        MenuManager::GetInstance()->ShowAlertByIdWithCaptions(kTextRestartAsk, this,
                                                              &matchframes_detail::RestartFromCheckpointChosen,
                                                              &matchframes_detail::RestartFromBeginningChosen, -1,
                                                              -1);
        return;
    }
    Restart(false);
}

void IngamePauseMenuFrame::RestartFromCheckpoint() { Restart(true); }

// Picks the way to start by match kind. A scripted mission from its beginning is launched with its
// own parameters file, campaign and tutorial missions go through the mission list, and the rest,
// including a scripted mission from a checkpoint, start through the game screen with the current
// setup. Returns false without a mode or screen, or when no parameters path can be built;
// otherwise it returns the launcher's answer.
bool IngamePauseMenuFrame::Restart(bool fromCheckpoint)
{
    GameMode* mode = GetCurrentGameMode();
    GameScreen* screen = GameScreen::GetInstance();
    if (!mode || !screen)
        return false;
    OnLeave();
    const int kind = mode->GetMatchKind();
    if (!fromCheckpoint && kind == KELVO_KIND_SCRIPTED)
        if (GameModeScripted* scripted = dynamic_cast<GameModeScripted*>(mode))
        {
            // Started anew on its map, with the parameters it was given or its type's first ones.
            const MapInfoCfg* entry = MissionList::GetInstance().Get(screen->mapIndex);
            // The list entry's map name comes first; the running mode's map file is the fallback
            // when the entry or its name is missing.
            const char* mapName = entry && entry->edt ? entry->edt : mode->GetMapConfig().fileName;
            std::string params = scripted->GetParamsFile();
            char path[256];
            if (params.empty())
            {
                if (!ScriptedParamsPath(mapName, scripted->GetMissionType(), path, sizeof(path)))
                    return false; // a name that would leave the data folder starts nothing
                params = path;
            }
            // The name and the mission values are copied into locals before the launch, so the
            // call does not depend on pointers into the list or the running mode.
            const std::string map = mapName ? mapName : "";
            const int type = scripted->GetMissionType(), set = scripted->GetDrillSet(), number = scripted->GetDrillNumber();
            return StartScriptedMission(0, map.c_str(), 0, type, params.c_str(), set, number);
        }
    if (!fromCheckpoint && kind == KELVO_KIND_CAMPAIGN)
        mode->SetCheckpoint(0); // declined: the mission starts from its beginning next time too
    if (kind == KELVO_KIND_CAMPAIGN || kind == KELVO_KIND_TUTORIAL)
        return StartMissionFromList(screen->mapIndex);
    // A local copy, because StartGame receives its address while the current mode may be on its
    // way out.
    const GameSetupSettings setup = mode->GetSetupSettings();
    return screen->StartGame(kind, false, &setup);
}

// Writes the parameters path for a mission type and returns true, or returns false and leaves an
// empty string if there is room for one. Type 2 on a map named "m1" gives
// data/configs/missions/scripted/m1/2_attack/0.cfg. The type must be 0 to 4, as it indexes the
// folder table.
bool IngamePauseMenuFrame::ScriptedParamsPath(const char* mapName, int missionType, char* out, int capacity)
{
    static const char* const kTypeFolders[] = {"0_escort", "1_defend", "2_attack", "3_fight", "4_destroy"};
    if (capacity > 0)
        out[0] = 0;
    // The map name comes from the missions list's data: it must stay below the data folder.
    if (!mapName || !IsSafeRelativeName(mapName) || missionType < 0 || missionType > 4)
        return false;
    const int n = std::snprintf(out, size_t(capacity), "data/configs/missions/scripted/%s/%s/%d.cfg", mapName,
                                kTypeFolders[missionType], 0);
    // snprintf returns the length without the terminator, so n equal to capacity already means a
    // cut-off path. That is cleared rather than handed on, since it would name a different file.
    if (n < 0 || n >= capacity)
    {
        if (capacity > 0)
            out[0] = 0;
        return false;
    }
    return true;
}

// Works only in a GameModeKelvo match that is still running; the cast gives null for other modes
// and for no mode. The button goes even if the request was not possible, and ApplyLayout decides
// afresh on the next entry.
void IngamePauseMenuFrame::SelfDestruct()
{
    GameModeKelvo* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    if (!mode || mode->GetMatchState() == MATCH_STATE_OVER)
        return;
    if (mode->CanRequestReposition())
        mode->RequestReposition(nullptr);
    buttons[BUTTON_SELF_DESTRUCT]->Hide();
}

// The list is filled before the panel is shown, so it matches the current inventory at each
// opening. Input priority and the front position let the panel take clicks ahead of the frame's
// other controls.
void IngamePauseMenuFrame::ToggleTankPanel()
{
    if (tankPanel->visible)
    {
        CloseTankPanel();
        return;
    }
    FillTankList();
    tankPanel->Show();
    PrioritizeChildInput(tankPanel);
    BringChildToFront(tankPanel);
    SetFocus(tankCancelButton, tankPanel);
}

// Brings the buttons in line with the inventory without rebuilding them all. tankButtons,
// tankButtonIds and stale are parallel arrays: existing buttons start as stale, a stack with the
// same id clears the mark, and an unknown id gets a new button. What is still marked at the end is
// deleted, and the currently selected tank is highlighted.
void IngamePauseMenuFrame::FillTankList()
{
    using namespace matchframes_detail;
    KelvoInventory& inventory = KelvoInventory::Get();
    Array<uint8_t> stale;
    for (int i = 0; i < tankButtons.Length(); ++i)
        stale.Add(1);
    for (int i = 0; i < inventory.GetStackCount(); ++i)
    {
        StackCfg* stack = inventory.GetStack(i);
        if (!stack)
            continue;
        const int32_t id = stack->GetUniqueID();
        int kept = -1;
        for (int b = 0; b < tankButtonIds.Length() && kept < 0; ++b)
            if (tankButtonIds[b] == id)
                kept = b;
        if (kept >= 0)
        {
            stale[kept] = 0;
            continue;
        }
        // The build's own name, else its place in the list.
        char16_t caption[SpriteButton::kCaptionCapacity] = {};
        // Captions count from one, so stack 0 reads "1". The array is zero-filled, which supplies
        // the terminator after the digits.
        const std::string number = std::to_string(i + 1);
        for (size_t c = 0; c < number.size(); ++c)
            caption[c] = char16_t(number[c]);
        ResizableButton* button = new ResizableButton(caption);
        button->UpdateSize();
        button->userData = this;
        button->onClickSender = &OnTankButton;
        tankList->AddItem(button);
        tankButtons.Add(button);
        tankButtonIds.Add(id);
        // New buttons need an entry too, or stale would be shorter than the button arrays in the
        // removal loop below.
        stale.Add(0);
    }
    // Buttons whose build left the inventory go; the last entry takes a removed one's place.
    for (int b = tankButtons.Length() - 1; b >= 0; --b)
    {
        if (!stale[b])
            continue;
        ResizableButton* button = tankButtons[b];
        // Taken out of the list before deletion, so that the panel does not keep a pointer to a
        // destroyed child.
        tankList->RemoveChild(button);
        delete button;
        const int last = tankButtons.Length() - 1;
        // The choice follows its button: it is dropped if that button is the one removed, and
        // renumbered to b if it was the last one, which is about to move there.
        if (chosenTank == b)
            chosenTank = -1;
        else if (chosenTank == last)
            chosenTank = b;
        tankButtons[b] = tankButtons[last];
        tankButtonIds[b] = tankButtonIds[last];
        stale[b] = stale[last];
        stale.RemoveAt(last);
        tankButtons.RemoveAt(last);
        tankButtonIds.RemoveAt(last);
    }
    const int32_t selected = GetSettings().options.selectedTankUniqueID;
    for (int b = 0; b < tankButtons.Length(); ++b)
        SetHighlighted(tankButtons[b], tankButtonIds[b] == selected);
    SetPosition(0, 0);
}

// Marks a choice without applying it; the settings stay unchanged until ApplyTankChoice. An index
// outside the list is ignored.
void IngamePauseMenuFrame::SelectTankButton(int index)
{
    if (index < 0 || index >= tankButtons.Length())
        return;
    for (ResizableButton* button : tankButtons)
        matchframes_detail::SetHighlighted(button, false);
    matchframes_detail::SetHighlighted(tankButtons[index], true);
    chosenTank = index;
}

// Drops the pending choice, so opening and cancelling the panel leaves the selected tank as it
// was. Focus returns to the back button because the focused control may be inside the hidden
// panel.
void IngamePauseMenuFrame::CloseTankPanel()
{
    tankPanel->Hide();
    if (chosenTank >= 0 && chosenTank < tankButtons.Length())
        matchframes_detail::SetHighlighted(tankButtons[chosenTank], false);
    chosenTank = -1;
    SetFocus(backButton, nullptr);
}

// Closes the panel and, if a tank was chosen, stores it, hands the build to the player's tank and
// resumes the match. Confirming without a choice just closes the panel and stays in the pause
// frame.
void IngamePauseMenuFrame::ApplyTankChoice()
{
    tankPanel->Hide();
    SetFocus(backButton, nullptr);
    if (chosenTank < 0 || chosenTank >= tankButtons.Length())
        return;
    // Stored before GetSelectedStack is called below, so that the lookup works with the new
    // selection.
    GetSettings().options.selectedTankUniqueID = tankButtonIds[chosenTank];
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (TankObject* tank = player ? player->AsTank() : nullptr)
        if (StackCfg* build = GetSettings().GetSelectedStack())
            tank->SetStack(build);
    // In a free match the player is respawned at once. Otherwise a message is queued instead,
    // provided there is a HUD with a message queue.
    if (mode && player && mode->GetMatchKind() == KELVO_KIND_FREE)
        mode->RespawnObject(player, 0.0f, nullptr, nullptr);
    else if (GameHUD* hud = mode ? mode->GetHud() : nullptr; hud && hud->messageQueue)
        hud->messageQueue->ShowMessage(MenuManager::TextOfId(kTextTankApplied), kTankAppliedSeconds, true, false);
    matchframes_detail::SetHighlighted(tankButtons[chosenTank], false);
    chosenTank = -1;
    Resume();
}

// Hides both bars and the back button. LeaveOverlayMode is the counterpart and must touch the same
// three controls.
void IngamePauseMenuFrame::EnterOverlayMode()
{
    topBar->Hide();
    bottomBar->Hide();
    backButton->Hide();
    overlayMode = true;
}

void IngamePauseMenuFrame::LeaveOverlayMode()
{
    topBar->Show();
    bottomBar->Show();
    backButton->Show();
    overlayMode = false;
}

// Sets the controls for the state EnterCommon noted. The four optional buttons are hidden first
// and then shown as conditions allow: changing tanks unless the brawl type fixes the tank,
// self-destruct if a reposition can be requested. Checkpoint and restart are not shown again here.
void IngamePauseMenuFrame::ApplyLayout()
{
    using namespace matchframes_detail;
    overlayMode = false;
    for (int i : {BUTTON_CHECKPOINT, BUTTON_RESTART, BUTTON_SELF_DESTRUCT, BUTTON_CHANGE_TANK})
        buttons[i]->Hide();
    GameMode* mode = GetCurrentGameMode();
    if (matchOver)
    {
        for (int i : {BUTTON_CONTROLS, BUTTON_CHANGE_TANK, BUTTON_QUIT})
            buttons[i]->Hide();
        backButton->Hide();
        titleButton->onClick = titleButton->onPress = nullptr;
        buttons[BUTTON_RESULTS]->Show();
        const GameMode::ResultInfo* result = mode ? mode->GetResultInfo() : nullptr;
        // Without a result the kind is 0, which falls to the default title and banner.
        const int kind = result ? result->kind : 0;
        titleButton->SetTextId(ResultTitleTextId(kind));
        resultBanner->SetFrame(ResultBannerFrame(kind));
        resultBanner->Show();
        SetFocus(buttons[BUTTON_RESULTS], nullptr);
    }
    else
    {
        buttons[BUTTON_RESULTS]->Hide();
        buttons[BUTTON_CONTROLS]->Show();
        buttons[BUTTON_QUIT]->Show();
        SetShown(buttons[BUTTON_CHANGE_TANK], !IsFixedTankBrawl(brawlType));
        GameModeKelvo* kelvo = dynamic_cast<GameModeKelvo*>(mode);
        SetShown(buttons[BUTTON_SELF_DESTRUCT], kelvo && kelvo->CanRequestReposition());
        backButton->Show();
        buttons[BUTTON_QUIT]->confirmTextId = kTextQuitRunning;
        titleButton->SetTextId(kTextPaused);
        resultBanner->Hide();
        SetFocus(backButton, nullptr);
    }
    // The caption changed in either branch above, so the button is measured again before the frame
    // is positioned.
    titleButton->UpdateSize();
    SetPosition(0, 0);
}

// Splits seconds into two strings for DrawTimeLeft: 125 gives "02:" and "05". Negative times count
// as zero. Two digits are a minimum, so 6000 seconds give "100:". The size applies to both
// buffers.
void IngamePauseMenuFrame::FormatTimeLeft(int seconds, char* minutes, char* secondsOut, int size)
{
    const int t = seconds > 0 ? seconds : 0;
    std::snprintf(minutes, size_t(size), "%02d:", t / 60);
    std::snprintf(secondsOut, size_t(size), "%02d", t % 60);
}

// Kinds outside 2 to 8 give -1, which DrawModeName takes as a sign to draw nothing.
int IngamePauseMenuFrame::ModeNameTextId(int kind)
{
    switch (kind)
    {
    case 2: return 125;
    case 3: return 91;
    case 4: return 99;
    case 5: return 93;
    case 6: return 95;
    case 7: return 97;
    case 8: return 101;
    default: return -1;
    }
}

int IngamePauseMenuFrame::ResultTitleTextId(int resultKind)
{
    switch (resultKind)
    {
    case 1: return 189;
    case 2: return 187;
    case 3: return 427;
    default: return 188;
    }
}

int IngamePauseMenuFrame::ResultBannerFrame(int resultKind)
{
    switch (resultKind)
    {
    case 1: return 428;
    case 2: return 427;
    case 3: return 182;
    default: return 183;
    }
}

// Adds a button outside the buttons array, so ApplyLayout neither shows nor hides it. The bars
// must already exist, which holds for a derived constructor because the base one has finished by
// then.
void IngamePauseMenuFrame::AddLeaveButton(int captionId)
{
    using namespace matchframes_detail;
    // At the bottom bar's left end, clear of the row in its middle and of the pages and tables between the bars.
    ResizableButton* button = new ResizableButton(captionId);
    button->UpdateSize();
    button->userData = this;
    button->onClick = &OnExtraLeave;
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    button->baseX = U(kRightInset);
    button->baseY = bottomBar->height / 2;
    bottomBar->AddItem(button);
    leaveButton = button;
    SetPosition(0, 0);
}

EndMenuFrame::EndMenuFrame(const char* name, const char16_t* title) : IngamePauseMenuFrame(name, title)
{
    using namespace matchframes_detail;
    // Under the middle of the screen, where the end picture leaves room for the closing message.
    resultLabel = new SpriteLabel(kTitleFont, u"", nullptr, 0);
    resultLabel->anchorMode = MENU_ANCHOR_FIXED;
    resultLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    resultLabel->baseX = ScreenWidth / 2;
    resultLabel->baseY = ScreenHeight / 2 + U(kResultLabelDrop);
    AddItem(resultLabel);
    AddLeaveButton(MENU_TEXT_BACK);
}

// A null text empties the label instead of being passed on.
void EndMenuFrame::SetResultText(const char16_t* text) { resultLabel->SetText(text ? text : u""); }

DisconnectMenuFrame::DisconnectMenuFrame() : IngamePauseMenuFrame("DisconnectMenu", u"")
{
    using namespace matchframes_detail;
    frameType = kFrameType;
    pauseLabel->Hide();
    for (int i : {BUTTON_QUIT, BUTTON_CONTROLS, BUTTON_SELF_DESTRUCT, BUTTON_CHECKPOINT, BUTTON_RESTART,
                  BUTTON_CHANGE_TANK, BUTTON_RESULTS})
        buttons[i]->Hide();
    const int topH = topBar->height, bottomH = bottomBar->height;
    messageBox = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, U(kBoxWidth), U(kBoxHeight));
    messageBox->anchorMode = MENU_ANCHOR_FIXED;
    messageBox->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    messageBox->baseX = ScreenWidth / 2;
    // Centres the box between the bars, not on the screen: with a top bar of 80, a bottom bar of
    // 100 and a height of 720, the middle is at 350 instead of 360.
    messageBox->baseY = (topH + ScreenHeight - bottomH) / 2;
    messageBox->colorFill = 1;
    // Sets just the fourth component; the other three keep the panel's own values.
    messageBox->fillColor[3] = 200;
    AddItem(messageBox);
    message = new SpriteLabel(1, kTextLost, nullptr, U(kBoxWidth) - 2 * U(kRightInset));
    message->anchorMode = MENU_ANCHOR_OFFSET;
    message->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    message->baseX = messageBox->width / 2;
    message->baseY = messageBox->height / 2;
    messageBox->AddItem(message);
    continuePrompt->Show();
    // The message box was added after the prompt, so the prompt has to be raised to be drawn above
    // it.
    BringChildToFront(continuePrompt);
    SetPosition(0, 0);
}
DisconnectMenuFrame* DisconnectMenuFrame::GetInstance() { return MenuFrameSingleton<DisconnectMenuFrame>::Get(); }
void DisconnectMenuFrame::ReleaseInstance() { MenuFrameSingleton<DisconnectMenuFrame>::Release(this); }

// Calls BaseMenuFrame directly, passing over IngamePauseMenuFrame::Update. That version also
// reacts to a key while the prompt is visible, so going through it would open the results twice
// for one press.
void DisconnectMenuFrame::Update()
{
    // Any key, the back key among them, moves on to the results.
    BaseMenuFrame::Update();
    if (AnyKeyPressed())
        OpenResultFrame();
}

// The position is ignored: a release anywhere moves on to the results.
bool DisconnectMenuFrame::OnPointerUp(int, int)
{
    OpenResultFrame();
    return true;
}

bool DisconnectMenuFrame::OnBackKey()
{
    OpenResultFrame();
    return true;
}

// Key, pointer and back key all come through here, so the reset for network clients happens
// whichever one is used.
void DisconnectMenuFrame::OpenResultFrame()
{
    // The lost match's coordinator is reset before the results show.
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->IsNetworkClient())
        NetworkGameHandler::GetInstance().Reset();
    ++resultsOpened;
    IngamePauseMenuFrame::OpenResultFrame();
}

// The score frames of the custom matches: one table of all participants (free-for-all kinds), two team
// tables with a participant's details page (the other kinds), and the free-roam frame without a table.
#include "Menus/MatchMenuFrames.h"

#include "Menus/CustomControls/PlayerDetailsPanel.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

namespace scoreframes_detail
{

// Layout units to screen pixels. The cast drops the fraction instead of rounding: 35 units at a
// scale of 1.5 are 52.5 and give 52 pixels.
int U(int units) { return int(float(units) * SpriteScale); }

// A null item is skipped, so a caller may hand over an element that was never made.
void SetShown(MenuItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show();
    else
        item->Hide();
}

// Without a mode there is no limit either. The Draw methods rely on that: they test this first and
// only then read the remaining time through the same pointer.
bool HasTimeLimit(GameMode* mode) { return mode && mode->GetSetupSettings().timeLimit > 0; }

// The panel keeps the frame as an untyped pointer (ownerContext), so a panel with this callback
// must have a TeamSkirmishMenuFrame as its context.
void OnRowClicked(void* frame, GameObject* object)
{
    static_cast<TeamSkirmishMenuFrame*>(frame)->OnScoreRowClicked(object);
}
// Strip items carry their page plus one: a value of 0 is not announced while the strip moves.
void OnPageSettled(void* frame, int value) { static_cast<TeamSkirmishMenuFrame*>(frame)->OnPageChanged(value - 1); }
// After a save the focus goes to the panel's own back button, with the panel as the root.
void OnBuildSaved(void* frame)
{
    auto* team = static_cast<TeamSkirmishMenuFrame*>(frame);
    team->SetFocus(team->details->backButton, team->details);
}
} // namespace scoreframes_detail

// --- ScoreMenuFrame ------------------------------------------------------------------------------------------

ScoreMenuFrame::ScoreMenuFrame(const char* name, const char16_t* title, int teams)
    : IngamePauseMenuFrame(name, title)
{
    using namespace scoreframes_detail;
    AddLeaveButton(kTextQuit);
    buttons[BUTTON_RESTART]->Hide();
    buttons[BUTTON_CHECKPOINT]->Hide();
    const int topH = topBar->height, bottomH = bottomBar->height;
    // Only a one-table frame gets its panel here. The team frame passes 2 and builds its tables in
    // its own constructor, which runs after this one and sets scorePanel again.
    if (teams == 1)
    {
        // Over both bars' inner edges a little: the table's header and last row meet the bars.
        const int w = U(kSingleTableWidth), h = ScreenHeight - topH - bottomH + U(kSingleTableGrow);
        scorePanels[0] = new UIScorePanel(-1, w, h);
        // Centred across the screen: at a width of 1280 a table of 800 starts at 640 - 400 = 240.
        scorePanels[0]->SetRect(ScreenWidth / 2 - w / 2, topH - U(kTableDrop), w, h);
        scorePanels[0]->anchorMode = MENU_ANCHOR_OFFSET;
        AttachChild(scorePanels[0]);
        scorePanels[0]->Layout();
    }
    scorePanel = scorePanels[0];
}

// Brings one marked table up to date. The mark goes first, so one that is set during the rebuild
// survives for the next pass, and without a mode the table is not tried again on every frame. The
// scroll comes after the rebuild because it looks for the player among the new rows.
void ScoreMenuFrame::RebuildPanel(UIScorePanel* panel)
{
    GameMode* mode = GetCurrentGameMode();
    panel->scoresDirty = 0;
    if (!mode)
        return;
    panel->Rebuild();
    panel->ScrollToActor(mode->GetPlayerActor(), animatedScroll);
}

// Runs from Update and from Draw, so a table marked between the two is rebuilt before it is drawn.
// When nothing was marked since, the second call changes nothing. The frame is positioned once
// after all tables, not once for each.
bool ScoreMenuFrame::RebuildDirtyTables()
{
    bool rebuilt = false;
    for (UIScorePanel* panel : scorePanels)
        if (panel && panel->scoresDirty)
        {
            RebuildPanel(panel);
            rebuilt = true;
        }
    if (rebuilt)
        SetPosition(0, 0);
    return rebuilt;
}

// Rebuilds every table whether marked or not and leaves the scroll alone. Clearing the marks keeps
// the next Update from doing the same work again.
void ScoreMenuFrame::RebuildScores()
{
    GameMode* mode = GetCurrentGameMode();
    for (UIScorePanel* panel : scorePanels)
        if (panel)
        {
            panel->scoresDirty = 0;
            if (mode)
                panel->Rebuild();
        }
    SetPosition(0, 0);
}

// Each entry starts with fresh columns and rows. The tables jump to the player's row here (false),
// while later rebuilds follow animatedScroll. Without a mode the tables and their marks stay as
// they were.
void ScoreMenuFrame::OnEnter()
{
    EnterCommon();
    GameMode* mode = GetCurrentGameMode();
    for (UIScorePanel* panel : scorePanels)
        if (panel && mode)
        {
            panel->ResetColumns();
            panel->Rebuild();
            panel->scoresDirty = 0;
            panel->ScrollToActor(mode->GetPlayerActor(), false);
        }
    SetPosition(0, 0);
    SetPosition(0, 0);
    ApplyLayout();
}

// The tables come after the base update, so a mark set during it is served in the same pass.
void ScoreMenuFrame::Update()
{
    IngamePauseMenuFrame::Update();
    RebuildDirtyTables();
}

// Sets the visibility anew on each draw, so a table hidden or shown elsewhere does not stay that
// way beyond the next one.
void ScoreMenuFrame::ShowTablesUnlessCovered()
{
    const bool covered = IsCoveredByOverlay();
    for (UIScorePanel* panel : scorePanels)
        scoreframes_detail::SetShown(panel, !covered);
}

void ScoreMenuFrame::Draw()
{
    RebuildDirtyTables();
    ShowTablesUnlessCovered();
    BaseMenuFrame::Draw();
    if (!overlayMode)
        DrawModeName();
    GameMode* mode = GetCurrentGameMode();
    // HasTimeLimit has to stay first, since it is also the null test for the mode. At a remaining
    // time of 0 the clock disappears unless clockAtZero is set.
    if (scoreframes_detail::HasTimeLimit(mode) && !matchOver && !overlayMode &&
        (mode->GetRemainingTime() > 0 || clockAtZero))
        DrawTimeLeft();
}

// A changed value marks no table; only added and removed scores do.
void ScoreMenuFrame::OnScoreChanged(GameScore*, int) {}

// Only marks: several scores added before the next Update or Draw cost one rebuild.
void ScoreMenuFrame::OnScoreAdded(GameScore*)
{
    for (UIScorePanel* panel : scorePanels)
        if (panel)
            panel->scoresDirty = 1;
}

void ScoreMenuFrame::OnScoreRemoved(GameScore* score)
{
    // The score is on its way out: no row may read it before the rebuild.
    for (UIScorePanel* panel : scorePanels)
        if (panel)
        {
            panel->ForgetScore(score);
            panel->scoresDirty = 1;
        }
}

void ScoreMenuFrame::ForgetObject(GameObject* object)
{
    for (UIScorePanel* panel : scorePanels)
        if (panel)
            panel->ForgetModel(object);
}

// Asks for the frames with GetIfAny, so a frame that does not exist is not made just to forget an
// object. Each frame runs its own ForgetObject, which for the team frame covers the details page
// too.
void ScoreMenuFrame::ForgetObjectInFrames(GameObject* object)
{
    if (SkirmishMenuFrame* frame = MenuFrameSingleton<SkirmishMenuFrame>::GetIfAny())
        frame->ForgetObject(object);
    if (TeamSkirmishMenuFrame* frame = MenuFrameSingleton<TeamSkirmishMenuFrame>::GetIfAny())
        frame->ForgetObject(object);
}

void ScoreMenuFrame::RebuildFrames()
{
    if (SkirmishMenuFrame* frame = MenuFrameSingleton<SkirmishMenuFrame>::GetIfAny())
        frame->RebuildScores();
    if (TeamSkirmishMenuFrame* frame = MenuFrameSingleton<TeamSkirmishMenuFrame>::GetIfAny())
        frame->RebuildScores();
}

// --- SkirmishMenuFrame ---------------------------------------------------------------------------------------

SkirmishMenuFrame::SkirmishMenuFrame() : ScoreMenuFrame("SkirmishMenu", u"Scores", 1) { frameType = kFrameType; }

SkirmishMenuFrame* SkirmishMenuFrame::GetInstance() { return MenuFrameSingleton<SkirmishMenuFrame>::Get(); }

void SkirmishMenuFrame::ReleaseInstance() { MenuFrameSingleton<SkirmishMenuFrame>::Release(this); }

// Once the match is over there is nothing to resume, and Back leaves the frame up.
void SkirmishMenuFrame::Back()
{
    if (!matchOver)
        Resume();
}

// Returns true when the key was met by a finished match and did nothing, false after it went
// through Back.
bool SkirmishMenuFrame::OnBackKey()
{
    if (matchOver)
        return true;
    Back();
    return false;
}

// --- TeamSkirmishMenuFrame -----------------------------------------------------------------------------------

TeamSkirmishMenuFrame::TeamSkirmishMenuFrame() : ScoreMenuFrame("TeamSkirmishMenu", u"Team scores", 2)
{
    using namespace scoreframes_detail;
    frameType = kFrameType;
    clockAtZero = true;
    // RebuildPanel reads this: a rebuilt table glides to the player's row instead of jumping.
    animatedScroll = true;
    const int topH = topBar->height, bottomH = bottomBar->height;
    const int stripH = ScreenHeight - topH - bottomH;
    strip = new HMenuItemsSlider(nullptr);
    strip->anchorMode = MENU_ANCHOR_OFFSET;
    strip->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    strip->baseX = 0;
    strip->baseY = topH;
    strip->width = ScreenWidth;
    strip->height = stripH;
    // OnPageSettled casts this pointer back to the frame, so it must be the frame itself.
    strip->userData = this;
    strip->onSettleValue = &OnPageSettled;

    tablesPage = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, ScreenWidth, stripH);
    tablesPage->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    tablesPage->sizeMode = MENU_SIZE_FIXED;
    const int w = U(kTeamTableWidth), h = stripH - U(kTeamTableShrink), gap = U(kTeamTableGap);
    for (int team = 0; team < 2; ++team)
    {
        UIScorePanel* panel = new UIScorePanel(team, w, h);
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        // The tables lie on both sides of the centre, one gap away from it. On a screen of 1280
        // with a gap of 10 and a width of 500, team 0 covers 130 to 630 and team 1 covers 650 to
        // 1150.
        panel->baseX = team == 0 ? ScreenWidth / 2 - gap - w : ScreenWidth / 2 + gap;
        panel->baseY = 0;
        panel->width = w;
        panel->height = h;
        panel->ownerContext = this;
        panel->ownerCallback = &OnRowClicked;
        tablesPage->AddItem(panel);
        panel->Layout();
        scorePanels[team] = panel;
    }
    scorePanel = scorePanels[0];
    details = new PlayerDetailsPanel(ScreenWidth, stripH, strip);
    details->ownerContext = this;
    details->onSaved = &OnBuildSaved;
    AddItem(strip);
    // CurrentPage and OnPageSettled undo these values, so all three places must change together.
    strip->AddSliderItem(tablesPage, 1);
    strip->AddSliderItem(details, 2);
    strip->SelectIndex(0);
    SendChildToBack(strip);
    // The player's own tank until a row is clicked.
    GameMode* mode = GetCurrentGameMode();
    // Without a mode the panel gets no object, and SetFocus then keeps it hidden.
    details->ShowObject(mode ? mode->GetPlayerObject() : nullptr);
    SetPosition(0, 0);
}

TeamSkirmishMenuFrame* TeamSkirmishMenuFrame::GetInstance() { return MenuFrameSingleton<TeamSkirmishMenuFrame>::Get(); }

void TeamSkirmishMenuFrame::ReleaseInstance() { MenuFrameSingleton<TeamSkirmishMenuFrame>::Release(this); }

// Page 1 is the details page, page 0 the tables. No selection counts as the tables.
int TeamSkirmishMenuFrame::CurrentPage() const
{
    if (!strip->selected)
        return 0;
    return strip->ValueOf(strip->selected) == 2 ? 1 : 0;
}

void TeamSkirmishMenuFrame::OnEnter()
{
    ScoreMenuFrame::OnEnter();
    // A frame entered again on the details page goes back to the tables. The move is only
    // requested here; the next Update carries it out.
    if (CurrentPage() == 1)
        pendingPageMove = 1;
    SetFocus(matchOver ? static_cast<MenuItem*>(buttons[BUTTON_RESULTS]) : backButton, nullptr);
}

// The loop has no null test because the constructor fills the table slots of this frame.
void TeamSkirmishMenuFrame::OnLeave()
{
    details->DropCards();
    for (UIScorePanel* panel : scorePanels)
        panel->RefreshRows();
}

// Carries out the requested page move: -1 goes forward to the details, 1 goes back to the tables.
// There is one slot, so a later request replaces an earlier one, and clearing it makes each
// request a single step.
void TeamSkirmishMenuFrame::Update()
{
    if (pendingPageMove == -1)
        strip->SelectNext();
    else if (pendingPageMove == 1)
        strip->SelectPrevious();
    pendingPageMove = 0;
    ScoreMenuFrame::Update();
}

// The text is emptied first, so a caller that ignores the result still has a valid string. A
// minimum of 0 or less means no range; 3 and 5 give the caption followed by "3 - 5". The maximum
// is not checked.
bool TeamSkirmishMenuFrame::FormatLevelRange(int minLevel, int maxLevel, char16_t* out, int capacity)
{
    if (capacity > 0)
        out[0] = 0;
    if (minLevel <= 0)
        return false;
    WStringFormatV(out, capacity, "%W %d - %d", MenuManager::TextOfId(kTextLevelRange), minLevel, maxLevel);
    return true;
}

// Does not call ScoreMenuFrame::Draw but repeats its steps with the level range added, so a change
// there has to be made here as well. The clock stays visible at 0.
void TeamSkirmishMenuFrame::Draw()
{
    RebuildDirtyTables();
    ShowTablesUnlessCovered();
    BaseMenuFrame::Draw();
    if (!overlayMode)
        DrawModeName();
    GameMode* mode = GetCurrentGameMode();
    if (!overlayMode && mode)
    {
        const auto range = mode->GetSetupSettings().GetSessionLevelRange();
        char16_t text[128];
        if (FormatLevelRange(range.first, range.second, text, 128))
            if (CFont* font = GetFont(0))
                font->DrawString(text, float(ScreenWidth / 2), float(scoreframes_detail::U(kLevelRangeY)),
                                 TEXT_CENTER_X | TEXT_CENTER_Y);
    }
    if (scoreframes_detail::HasTimeLimit(mode) && !matchOver && !overlayMode)
        DrawTimeLeft();
}

void TeamSkirmishMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    // Before the constructor has made the panel there is nothing to hide or link.
    if (!details)
    {
        ScoreMenuFrame::SetFocus(item, root);
        return;
    }
    // Hidden before the focus is set and shown after it: the panel's visibility follows whether it
    // has an object.
    if (!details->GetShownObject())
        details->Hide();
    ScoreMenuFrame::SetFocus(item, root);
    // Links the frame's back button, the save button and the panel's back button for key
    // navigation. This comes after the base call so that these links have the last word, and only
    // while the save button can be seen.
    if (CurrentPage() == 1 && details->saveButton->visible)
    {
        MenuItem* save = details->saveButton;
        backButton->focusLinks[MENU_DIR_RIGHT] = save;
        save->focusLinks[MENU_DIR_LEFT] = backButton;
        save->focusLinks[MENU_DIR_UP] = details->backButton;
        details->backButton->focusLinks[MENU_DIR_DOWN] = save;
    }
    if (details->GetShownObject())
        details->Show();
}

void TeamSkirmishMenuFrame::RebuildScores() { ScoreMenuFrame::RebuildScores(); }

void TeamSkirmishMenuFrame::ForgetObject(GameObject* object)
{
    ScoreMenuFrame::ForgetObject(object);
    // The null test matters: an empty panel also returns null and would match. If the forgotten
    // object's page is up, the strip moves back at once, without waiting for Update.
    if (object && details->GetShownObject() == object)
    {
        details->ShowObject(nullptr);
        if (CurrentPage() == 1)
            strip->SelectPrevious();
    }
}

void TeamSkirmishMenuFrame::OnScoreAdded(GameScore* score)
{
    // Only the table of the score's team: a score without an object matches neither.
    GameObject* object = score ? score->GetOwnerObject() : nullptr;
    const int team = object ? int(object->GetTeamId()) : -1;
    for (UIScorePanel* panel : scorePanels)
        if (panel && panel->teamId == team)
            panel->scoresDirty = 1;
}

// Unlike an added score, a removed one goes to both tables, whatever its team: neither may keep a
// row that points to it.
void TeamSkirmishMenuFrame::OnScoreRemoved(GameScore* score) { ScoreMenuFrame::OnScoreRemoved(score); }

// The details are filled before the strip moves, and the move itself waits for the next Update.
void TeamSkirmishMenuFrame::OnScoreRowClicked(GameObject* object)
{
    if (!object)
        return;
    details->ShowObject(object);
    details->Show();
    pendingPageMove = -1;
}

void TeamSkirmishMenuFrame::OnPageChanged(int page)
{
    if (page == 1)
    {
        SetFocus(details->backButton, details);
        return;
    }
    // Back on the tables, a focus that already lies outside the details panel is kept. Only a
    // missing one, or one on a direct child of the panel, is replaced.
    if (focusedItem && focusedItem->parent != details)
        return;
    SetFocus(matchOver ? static_cast<MenuItem*>(buttons[BUTTON_RESULTS]) : backButton, nullptr);
}

// --- FreeRoamMenuFrame ---------------------------------------------------------------------------------------

FreeRoamMenuFrame::FreeRoamMenuFrame() : IngamePauseMenuFrame("FreeRoamMenu", u"Free roam")
{
    frameType = kFrameType;
    AddLeaveButton(kTextQuit);
    buttons[BUTTON_RESTART]->Hide();
    buttons[BUTTON_CHECKPOINT]->Hide();
}

FreeRoamMenuFrame* FreeRoamMenuFrame::GetInstance() { return MenuFrameSingleton<FreeRoamMenuFrame>::Get(); }

void FreeRoamMenuFrame::ReleaseInstance() { MenuFrameSingleton<FreeRoamMenuFrame>::Release(this); }

// There are no tables to rebuild, so entering needs only the common part and the layout.
void FreeRoamMenuFrame::OnEnter()
{
    EnterCommon();
    ApplyLayout();
    SetPosition(0, 0);
}

void FreeRoamMenuFrame::Draw()
{
    BaseMenuFrame::Draw();
    if (!overlayMode)
        DrawModeName();
    GameMode* mode = GetCurrentGameMode();
    // HasTimeLimit also guards the mode pointer. At 0 the clock is no longer drawn.
    if (scoreframes_detail::HasTimeLimit(mode) && !matchOver && !overlayMode && mode->GetRemainingTime() > 0)
        DrawTimeLeft();
}

void FreeRoamMenuFrame::Back()
{
    if (!matchOver)
        Resume();
}

#pragma once
// The in-match frames: the pause and score frames a match shows over the game while the pause key is held
// (SkirmishMenuFrame for free-for-all, FreeRoamMenuFrame, TeamSkirmishMenuFrame for the others,
// PauseCampaignMenuFrame for campaign-like modes) and the end frames (CampaignEndMenuFrame with the result,
// DisconnectMenuFrame when the host is gone), each with a back button. Each is one instance made on first
// use; the match shows and hides them through the overlay frames and steps them while shown. The two
// skirmish frames are score listeners: while one listens, every score change rebuilds its score panel.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameMode/GameScore.h"

class GameObject;
class MenuPanel;
class SpritePageIndicator;
class SpriteButton;
class SpriteLabel;
class UIScorePanel;
class ResizableButton;

// The base of every in-match frame (pause, score, end and disconnect frames); never shown by itself. Besides
// a titled column of the frame's own content it holds the parts they share: a title caption in the top bar,
// the resume button (the base's back button), a row of seven icon buttons in the bottom bar (change tank,
// self-destruct, controls, restart, restart from checkpoint, quit, results), a continue prompt and the result
// banner; and the actions behind them. Subclasses hide what does not apply and lay the rest out for a running
// or an ended match (ApplyLayout).
class IngamePauseMenuFrame : public BaseMenuFrame
{
public:
    // The bottom row's buttons, left to right.
    enum BottomButton
    {
        BUTTON_CHANGE_TANK,
        BUTTON_SELF_DESTRUCT,
        BUTTON_CONTROLS,
        BUTTON_RESTART,
        BUTTON_CHECKPOINT,
        BUTTON_QUIT,
        BUTTON_RESULTS,
        BUTTON_COUNT,
    };
    static constexpr int kTextPaused = 888;
    static constexpr int kTextResume = 242;
    static constexpr int kTextContinue = 164;
    static constexpr int kTextQuitRunning = 241; // the quit confirmation while the match runs
    static constexpr int kTextRestartAsk = 1448;
    static constexpr int kTextTankApplied = 1488;
    static constexpr float kTankAppliedSeconds = 5.0f;
    static constexpr int kTextTankCancel = 128;
    static constexpr int kTextTankOk = 1487;
    static constexpr int kTextQuit = 460; // the leave button's caption

    IngamePauseMenuFrame(const char* name, const char16_t* title);
    // The per-step update of a shown frame: with the continue prompt up, any key opens the results.
    void Update() override;
    // Hides the tank panel, leaves overlay mode and resets the leave request.
    void OnEnter() override;
    void OnLeave() override {}
    // Results once the match is over, else resume.
    void Back() override;
    bool OnBackKey() override;
    int GetStepCount() const { return m_steps; }

    // --- the row's actions -------------------------------------------------------------------------------
    virtual void Resume();
    // Once, however often it is asked: an ended match opens the result frame, whose Close takes the game back
    // to the menus; a running one ends and the menus load at once.
    virtual void QuitToMenu();
    // Nothing more of the match is replicated; the frame stack is emptied and the result frame shown.
    virtual void ShowResults();
    // A campaign mission past a checkpoint asks where to restart; anything else restarts at once.
    virtual void AskRestart();
    virtual void RestartFromCheckpoint();
    // The in-match controls page over this frame; its back button returns here.
    virtual void OpenControls();
    // The same with the controls page's back button focused, and the volumes page over this frame (no button
    // of the row calls either).
    virtual void OpenControlsFocused();
    virtual void OpenSoundOptions();
    // The player's own vehicle is destroyed (a reposition, refused while its cooldown runs); the button hides.
    virtual void SelfDestruct();
    virtual void ToggleTankPanel();
    // The tank-change panel: one button per build of the inventory, in its order. A button whose build is still
    // there is kept; one whose build left goes. The selected build's button is highlighted.
    void FillTankList();
    // A tank button was clicked: it alone is highlighted and becomes the chosen one.
    void SelectTankButton(int index);
    void CloseTankPanel();
    // OK of the panel: the chosen build becomes the selected one and the player's tank takes it (free roam
    // respawns it at once; elsewhere a message says it comes with the next respawn); then the match resumes.
    void ApplyTankChoice();
    // The match starts again, from the checkpoint or from the beginning. False when nothing started.
    bool Restart(bool fromCheckpoint);
    // The parameters file a scripted mission on the map restarts with when it kept none:
    // "data/configs/missions/scripted/<map>/<type's folder>/0.cfg". False (out emptied) for a map name that
    // would form a path out of the data folder or a type outside 0-4.
    static bool ScriptedParamsPath(const char* mapName, int missionType, char* out, int capacity);
    // The result frame over this one, the stack kept.
    void OpenResultFrame();
    // Drawn over the running game without the bars and the resume button (the score key held).
    void EnterOverlayMode();
    void LeaveOverlayMode();
    // Shows, hides and words the row, title and banner for a running or an ended match (the match-over flag).
    void ApplyLayout();
    // The kept name of the leave action (the quit button's callback; the end frames' back).
    void Leave() { QuitToMenu(); }

    // Texts of the top bar: the clock "MM:SS" of the remaining seconds (none below zero) and the text id
    // naming the match kind (-1: the kind draws nothing).
    static void FormatTimeLeft(int seconds, char* minutes, char* secondsOut, int size);
    // The clock at the top bar's right end and the match kind's name above it.
    void DrawTimeLeft();
    void DrawModeName();
    // Whether the menu manager covers the frame with an overlay frame or the alert.
    static bool IsCoveredByOverlay();
    static int ModeNameTextId(int kind);
    // Title text and banner frame of an ended match by its result kind (1 lost, 2 won, 3 tie, other).
    static int ResultTitleTextId(int resultKind);
    static int ResultBannerFrame(int resultKind);
    // Whether a brawl type hands every player the brawl's fixed tank (no tank change then).
    static bool IsFixedTankBrawl(int brawlType) { return brawlType >= 2 && brawlType <= 12; }

    SpriteLabel* titleLabel = nullptr;
    MenuContainer* column = nullptr;
    MenuPanel* bottomRow = nullptr;
    SpriteButton* buttons[BUTTON_COUNT] = {};
    // The column's leave button: the match ends and the menus load at once (the frames' way back to the menus
    // beside the row's quit, which asks first while the match runs).
    SpriteButton* leaveButton = nullptr;
    SpriteButton* titleButton = nullptr;
    SpriteLabel* pauseLabel = nullptr;
    SpriteLabel* continuePrompt = nullptr;
    SpriteButton* resultBanner = nullptr;
    MenuPanel* tankPanel = nullptr;
    MenuPanel* tankList = nullptr;
    ResizableButton* tankCancelButton = nullptr;
    ResizableButton* tankOkButton = nullptr;
    Array<ResizableButton*> tankButtons;
    Array<int32_t> tankButtonIds; // each button's build, by its unique id
    int chosenTank = -1;          // index into tankButtons; -1 none
    bool matchOver = false;
    bool overlayMode = false;
    // Set by the quit action until the frame is entered again.
    bool leaveRequested = false;
    // The brawl type of the running match, told by the mode (0: none).
    int brawlType = 0;

protected:
    // The leave button at the bottom bar's left end.
    void AddLeaveButton(int captionId);
    // What every entry does: the tank panel hidden, overlay mode left, the base's entry, the match-over flag.
    void EnterCommon();

private:
    static void OnButton(void* frame, int index);
    int m_steps = 0;
};

// A frame with score tables (one of every participant, or one per team) that follow the scoring manager
// while it listens: a change marks the tables it concerns, and the next update or draw rebuilds them. The
// tables hide while the menu manager shows an overlay frame or the alert.
class ScoreMenuFrame : public IngamePauseMenuFrame, public IScoreListener
{
public:
    static constexpr int kTableDrop = 5;          // units the tables start above the top bar's bottom
    static constexpr int kSingleTableWidth = 500; // units
    static constexpr int kSingleTableGrow = 10;   // units the single table is taller than the room between bars
    static constexpr int kTeamTableWidth = 450;   // units
    static constexpr int kTeamTableGap = 10;      // units from the middle
    static constexpr int kTeamTableShrink = 5;    // units

    // teams: 1 for one table of all participants, 2 for the two team tables side by side.
    ScoreMenuFrame(const char* name, const char16_t* title, int teams);
    // The tables rebuilt from the current mode's scoring manager, the layout for the match's state.
    void OnEnter() override;
    void Update() override;
    void Draw() override;
    // The scoring manager's events: a change alone marks nothing; an added score marks the tables it
    // concerns; a removed score is forgotten by every row and marks them all.
    void OnScoreChanged(GameScore* score, int event) override;
    void OnScoreAdded(GameScore* score) override;
    void OnScoreRemoved(GameScore* score) override;
    IScoreListener* AsScoreListener() { return this; }
    // Every table rebuilt now (a participant left).
    virtual void RebuildScores();
    // A tank is going away: no table keeps it for its view.
    virtual void ForgetObject(GameObject* object);
    // The tables marked dirty are rebuilt; true when one was.
    bool RebuildDirtyTables();
    // For the frames made so far (none is made here): a tank going away, a participant gone.
    static void ForgetObjectInFrames(GameObject* object);
    static void RebuildFrames();
    UIScorePanel* scorePanel = nullptr; // the first table
    UIScorePanel* scorePanels[2] = {};

protected:
    // Whether the clock still shows when no time is left (the team frame's 00:00).
    bool clockAtZero = false;
    // Whether a rebuilt table scrolls to the player with an animation.
    bool animatedScroll = false;
    void RebuildPanel(UIScorePanel* panel);
    void ShowTablesUnlessCovered();
};

class SkirmishMenuFrame : public ScoreMenuFrame
{
public:
    static constexpr int kFrameType = 40;
    static SkirmishMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // Resume while the match runs; nothing once it is over.
    void Back() override;
    // Once over the key is consumed and nothing happens; else Back, the key reported as not consumed.
    bool OnBackKey() override;

private:
    SkirmishMenuFrame();
    friend class MenuFrameSingleton<SkirmishMenuFrame>;
};

class PlayerDetailsPanel;
class HMenuItemsSlider;

// Two team tables on the first page of a strip, one participant's details on the second: a click on a row
// shows that participant at the next update.
class TeamSkirmishMenuFrame : public ScoreMenuFrame
{
public:
    static constexpr int kFrameType = 33;
    static constexpr int kTextLevelRange = 1391;
    static constexpr int kLevelRangeY = 54; // units
    static TeamSkirmishMenuFrame* GetInstance();
    void ReleaseInstance() override;
    void OnEnter() override;
    // The details page drops its cards and the tables refresh their rows.
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    // The details page hides while it shows nothing; on the details page the resume, save and back buttons
    // link for focus moves.
    void SetFocus(MenuItem* item, MenuItem* root) override;
    void RebuildScores() override;
    // Also the details page, which turns back to the tables when it showed that object.
    void ForgetObject(GameObject* object) override;
    void OnScoreAdded(GameScore* score) override;
    void OnScoreRemoved(GameScore* score) override;
    // A table's row was clicked: the details page shows the object at the next update.
    void OnScoreRowClicked(GameObject* object);
    void OnPageChanged(int page);
    // "<1391> min - max" while the match has a minimum level, else nothing (the text empty).
    static bool FormatLevelRange(int minLevel, int maxLevel, char16_t* out, int capacity);
    int CurrentPage() const;

    HMenuItemsSlider* strip = nullptr;
    MenuPanel* tablesPage = nullptr;
    PlayerDetailsPanel* details = nullptr;
    // -1 to the details page, 1 back to the tables, 0 none; carried out by the next update.
    int pendingPageMove = 0;

private:
    TeamSkirmishMenuFrame();
    friend class MenuFrameSingleton<TeamSkirmishMenuFrame>;
};

class FreeRoamMenuFrame : public IngamePauseMenuFrame
{
public:
    static constexpr int kFrameType = 41;
    static FreeRoamMenuFrame* GetInstance();
    void ReleaseInstance() override;
    void OnEnter() override;
    void Draw() override;
    // Resume while the match runs; nothing once it is over.
    void Back() override;

private:
    FreeRoamMenuFrame();
    friend class MenuFrameSingleton<FreeRoamMenuFrame>;
};

class CustomLabel;

// The missions' pause frame: the objectives and the log of the HUD's messages on two pages of a strip with
// page dots, both refilled at every entry.
class PauseCampaignMenuFrame : public IngamePauseMenuFrame
{
public:
    static constexpr int kFrameType = 34;
    static constexpr int kPageWidth = 600;     // units
    static constexpr int kListWidth = 560;     // units
    static constexpr int kListInset = 20;      // units: the list's left edge and its inner margins
    static constexpr int kListTop = 26;        // units
    static constexpr int kListShorter = 68;    // units
    static constexpr int kPageGap = 120;       // units between the pages
    static constexpr int kStripRise = 10;      // units above the top bar's bottom
    static constexpr int kDotsRise = 12;       // units above the strip's bottom
    static constexpr int kDotSpacing = 16;     // pixels at 960 wide
    static constexpr int kPagesTaller = 20;    // units
    static constexpr int kTextObjectives = 934;
    static constexpr int kTextLog = 469;
    static constexpr int kTextNoObjectives = 1491;
    static constexpr int kMaxLogMessage = 1021; // characters; a longer message is left out
    static constexpr int kDotFrame = 189, kCurrentDotFrame = 190;
    static PauseCampaignMenuFrame* GetInstance();
    void ReleaseInstance() override;
    void OnEnter() override;
    void Draw() override;
    // Both pages again from the current mode: the HUD's message log and the shown objectives.
    void FillPages();
    // The list a page holds (0 objectives, 1 log).
    MenuPanel* GetList(int page) const { return page == 0 ? objectivesList : logList; }

    HMenuItemsSlider* strip = nullptr;
    MenuPanel* stripArea = nullptr;
    MenuPanel* objectivesPage = nullptr;
    MenuPanel* logPage = nullptr;
    MenuPanel* objectivesList = nullptr;
    MenuPanel* logList = nullptr;
    SpritePageIndicator* pageDots = nullptr;

private:
    PauseCampaignMenuFrame();
    friend class MenuFrameSingleton<PauseCampaignMenuFrame>;
    MenuPanel* MakePage(int titleTextId, MenuPanel** list, int height);
};

// An end frame: a result line and a back button that leaves the match.
class EndMenuFrame : public IngamePauseMenuFrame
{
public:
    EndMenuFrame(const char* name, const char16_t* title);
    void SetResultText(const char16_t* text);
    SpriteLabel* resultLabel = nullptr;
};

// The missions' end: a won mission shows the victory picture and any key or click opens the results; a
// failed one shows the defeat picture with restart, restart from the checkpoint and quit.
class CampaignEndMenuFrame : public EndMenuFrame
{
public:
    static constexpr int kFrameType = 35;
    static constexpr int kTextWon = 234, kTextFailed = 233;
    static constexpr int kBracketDrop = 20; // units below the screen's middle
    static CampaignEndMenuFrame* GetInstance();
    void ReleaseInstance() override;
    void OnEnter() override;
    void Update() override;
    void Draw() override;
    bool OnPointerUp(int px, int py) override;
    void ActivateFocused() override;
    // The back action itself does nothing (in the won state the back key opens the results like any key).
    void Resume() override {}
    bool OnBackKey() override;
    // The outcome shown: won or lost, with the result value.
    void SetResult(bool won, int value);
    // The picture's frames (left, right, centre) and text for the outcome.
    static void PictureFrames(bool won, int* left, int* right, int* centre, int* textId);
    // The right half's x: one pixel left on the screens whose halves would leave a seam.
    static int RightHalfX(int screenWidth, int screenHeight);
    bool won = false;
    int value = 0;
    int resultsOpened = 0; // times the won picture opened the results (tests)
    // The continue line in the middle of the bottom bar, shown when won.
    SpriteLabel* continueLabel = nullptr;

private:
    CampaignEndMenuFrame();
    friend class MenuFrameSingleton<CampaignEndMenuFrame>;
    void OpenWonResults();
};

// The frame of a guest whose host is gone: one message in a box and the continue prompt; any key or pointer
// release opens the results (its back action does nothing more).
class DisconnectMenuFrame : public IngamePauseMenuFrame
{
public:
    static constexpr int kFrameType = 38;
    static constexpr int kTextLost = 248;
    static constexpr int kBoxWidth = 700; // u
    static constexpr int kBoxHeight = 300;
    static DisconnectMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // The base's entry without a layout: nothing of the row shows.
    void OnEnter() override { EnterCommon(); }
    void Update() override;
    bool OnPointerUp(int px, int py) override;
    bool OnBackKey() override;
    void Resume() override {}
    void OpenResultFrame();
    MenuPanel* messageBox = nullptr;
    SpriteLabel* message = nullptr;
    int resultsOpened = 0; // times the results were asked for (tests)

private:
    DisconnectMenuFrame();
    friend class MenuFrameSingleton<DisconnectMenuFrame>;
};

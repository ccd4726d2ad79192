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

    IngamePauseMenuFrame(const char* name, const char16_t* title);
    // The per-step update of a shown frame: with the continue prompt up, any key opens the results.
    void Update() override;
    // Hides the tank panel, leaves overlay mode and resets the leave request.
    void OnEnter() override;
    void OnLeave() override {}
    void DrawExtra() override;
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
    // The controls page (none in a match yet: nothing happens).
    virtual void OpenControls() {}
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
    // The column's leave button under the frame's own content.
    void AddLeaveButton(int captionId);

private:
    static void OnButton(void* frame, int index);
    int m_steps = 0;
};

// A frame with score tables (one of every participant, or one per team) that follow the scoring manager
// while it listens: a change marks the table of the score's team, and the next update rebuilds it.
class ScoreMenuFrame : public IngamePauseMenuFrame, public IScoreListener
{
public:
    // teams: 1 for one table of all participants, 2 for the two team tables side by side.
    ScoreMenuFrame(const char* name, const char16_t* title, int teams);
    // The tables rebuilt from the current mode's scoring manager.
    void Show() override;
    void Update() override;
    void OnScoreChanged(GameScore* score, int event) override;
    void OnScoreAdded(GameScore* score) override;
    void OnScoreRemoved(GameScore* score) override;
    IScoreListener* AsScoreListener() { return this; }
    void RebuildScores();
    // A tank is going away: no table keeps it for its view.
    void ForgetObject(GameObject* object);
    UIScorePanel* scorePanel = nullptr; // the first table
    UIScorePanel* scorePanels[2] = {};

private:
    void MarkDirty(GameScore* score);
    void RebuildPanel(UIScorePanel* panel);
};

class SkirmishMenuFrame : public ScoreMenuFrame
{
public:
    static SkirmishMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    SkirmishMenuFrame();
};

class TeamSkirmishMenuFrame : public ScoreMenuFrame
{
public:
    static TeamSkirmishMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    TeamSkirmishMenuFrame();
};

class FreeRoamMenuFrame : public IngamePauseMenuFrame
{
public:
    static FreeRoamMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    FreeRoamMenuFrame();
};

class PauseCampaignMenuFrame : public IngamePauseMenuFrame
{
public:
    static PauseCampaignMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    PauseCampaignMenuFrame();
};

// An end frame: a result line and a back button that leaves the match.
class EndMenuFrame : public IngamePauseMenuFrame
{
public:
    EndMenuFrame(const char* name, const char16_t* title);
    void SetResultText(const char16_t* text);
    SpriteLabel* resultLabel = nullptr;
};

class CampaignEndMenuFrame : public EndMenuFrame
{
public:
    static CampaignEndMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // The outcome shown: won or lost, with the result value.
    void SetResult(bool won, int value);
    bool won = false;
    int value = 0;

private:
    CampaignEndMenuFrame();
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
};

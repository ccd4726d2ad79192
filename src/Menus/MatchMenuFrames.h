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
class SpriteLabel;
class UIScorePanel;
class ResizableButton;

// A titled frame with a column of content under the title, closed by a leave button that takes the game
// back to the menus. The back key resumes a running match and leaves an ended one.
class InMatchMenuFrame : public BaseMenuFrame
{
public:
    InMatchMenuFrame(const char* name, const char16_t* title);
    // The per-step update of a shown frame.
    void Update() override;
    void OnEnter() override;
    bool OnBackKey() override;
    int GetStepCount() const { return m_steps; }
    // The leave button's action (once, however often it is pressed): an ended match opens the result frame,
    // whose Close takes the game back to the menus; a running one goes to the menus at once.
    void Leave();
    // The menu stack is emptied and the result frame shown.
    virtual void ShowResults();
    SpriteLabel* titleLabel = nullptr;
    MenuContainer* column = nullptr;
    ResizableButton* leaveButton = nullptr;
    // Set by the leave button until the frame is entered again.
    bool leaveRequested = false;

protected:
    // Appends the leave button under the content; each frame calls it once its own content is in place.
    void AddLeaveButton(int captionId);

private:
    static void OnLeaveClicked(void* frame);
    int m_steps = 0;
};

// A frame with score tables (one of every participant, or one per team) that follow the scoring manager
// while it listens: a change marks the table of the score's team, and the next update rebuilds it.
class ScoreMenuFrame : public InMatchMenuFrame, public IScoreListener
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

class FreeRoamMenuFrame : public InMatchMenuFrame
{
public:
    static FreeRoamMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    FreeRoamMenuFrame();
};

class PauseCampaignMenuFrame : public InMatchMenuFrame
{
public:
    static PauseCampaignMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    PauseCampaignMenuFrame();
};

// An end frame: a result line and a back button that leaves the match.
class EndMenuFrame : public InMatchMenuFrame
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

class DisconnectMenuFrame : public EndMenuFrame
{
public:
    static DisconnectMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    DisconnectMenuFrame();
};

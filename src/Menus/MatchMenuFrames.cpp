#include "Menus/MatchMenuFrames.h"

#include "Game/Screens/MenuLoadingScreen.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"

#include <cstdio>
#include <string>

namespace matchframes_detail
{
constexpr int kColumnWidth = 480; // pixels
constexpr int kColumnGap = 16;    // pixels
constexpr int kTitleFont = 0;
constexpr int kQuitTextId = 460; // the pause frames' leave caption
constexpr int kSingleTableWidth = 500; // units
constexpr int kTeamTableWidth = 450;   // units
constexpr int kTeamTableGap = 10;      // units from the middle

SkirmishMenuFrame* s_skirmish = nullptr;
TeamSkirmishMenuFrame* s_teamSkirmish = nullptr;
FreeRoamMenuFrame* s_freeRoam = nullptr;
PauseCampaignMenuFrame* s_pauseCampaign = nullptr;
CampaignEndMenuFrame* s_campaignEnd = nullptr;
DisconnectMenuFrame* s_disconnect = nullptr;

// The class's own frame goes, whichever frame the release was called on.
template <typename T>
void Release(T*& instance, T*)
{
    T* frame = instance;
    instance = nullptr;
    delete frame;
}
} // namespace matchframes_detail

InMatchMenuFrame::InMatchMenuFrame(const char* name, const char16_t* title)
    : BaseMenuFrame(name, FRAME_TYPE_NONE, false)
{
    using namespace matchframes_detail;
    // Hidden until the match shows it.
    visible = 0;
    enabled = 0;
    // Over the match: no menu or quick buttons, no back icon and no title of the menus.
    HideTopBarParts();
    HideBackButton();
    BaseMenuFrame::title->Hide();
    column = new MenuContainer("MatchFrameColumn");
    column->anchorMode = MENU_ANCHOR_OFFSET;
    column->SetRect(ScreenWidth / 2 - kColumnWidth / 2, ScreenHeight / 5, kColumnWidth, ScreenHeight * 3 / 5);
    column->sizeMode = MENU_SIZE_FIXED;
    column->spacingY = kColumnGap;
    AttachChild(column);
    titleLabel = new SpriteLabel(kTitleFont, title, column, 0);
}

void InMatchMenuFrame::Update()
{
    ++m_steps;
    BaseMenuFrame::Update();
}

void InMatchMenuFrame::OnEnter()
{
    leaveRequested = false;
    BaseMenuFrame::OnEnter();
}

void InMatchMenuFrame::AddLeaveButton(int captionId)
{
    leaveButton = new ResizableButton(captionId);
    leaveButton->UpdateSize();
    leaveButton->userData = this;
    leaveButton->onClick = &InMatchMenuFrame::OnLeaveClicked;
    column->AddItem(leaveButton);
}

void InMatchMenuFrame::OnLeaveClicked(void* frame)
{
    if (InMatchMenuFrame* self = static_cast<InMatchMenuFrame*>(frame))
        self->Leave();
}

void InMatchMenuFrame::Leave()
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

void InMatchMenuFrame::ShowResults()
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(false);
    manager->ShowFrame(GetResultMenuFrame(), true);
}

bool InMatchMenuFrame::OnBackKey()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetMatchState() != MATCH_STATE_OVER)
    {
        // Back on a running match's frame resumes the match.
        mode->Resume();
        CloseOverlayScreen();
    }
    else
        Leave();
    return true;
}

ScoreMenuFrame::ScoreMenuFrame(const char* name, const char16_t* title, int teams) : InMatchMenuFrame(name, title)
{
    using namespace matchframes_detail;
    // The leave button above the score tables, which fill the rest down to the bottom bar.
    AddLeaveButton(kQuitTextId);
    SetPosition(0, 0);
    const int top = leaveButton->y + leaveButton->height + kColumnGap;
    const int bottom = ScreenHeight - int(float(kTopBarHeight) * SpriteScale);
    const int h = bottom - top > 0 ? bottom - top : ScreenHeight / 2;
    if (teams == 1)
    {
        const int w = int(float(kSingleTableWidth) * SpriteScale);
        scorePanels[0] = new UIScorePanel(-1, w, h);
        scorePanels[0]->SetRect(ScreenWidth / 2 - w / 2, top, w, h);
    }
    else
    {
        const int w = int(float(kTeamTableWidth) * SpriteScale), gap = int(float(kTeamTableGap) * SpriteScale);
        for (int team = 0; team < 2; ++team)
        {
            scorePanels[team] = new UIScorePanel(team, w, h);
            scorePanels[team]->SetRect(team == 0 ? ScreenWidth / 2 - gap - w : ScreenWidth / 2 + gap, top, w, h);
        }
    }
    for (UIScorePanel* panel : scorePanels)
        if (panel)
        {
            panel->anchorMode = MENU_ANCHOR_OFFSET;
            AttachChild(panel);
            panel->Layout();
        }
    scorePanel = scorePanels[0];
}

void ScoreMenuFrame::Show()
{
    InMatchMenuFrame::Show();
    RebuildScores();
}

void ScoreMenuFrame::Update()
{
    InMatchMenuFrame::Update();
    for (UIScorePanel* panel : scorePanels)
        if (panel && panel->scoresDirty)
            RebuildPanel(panel);
}

void ScoreMenuFrame::RebuildPanel(UIScorePanel* panel)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    panel->ResetColumns();
    panel->Rebuild();
    panel->ScrollToActor(mode->GetPlayerActor(), false);
}

void ScoreMenuFrame::RebuildScores()
{
    for (UIScorePanel* panel : scorePanels)
        if (panel)
            RebuildPanel(panel);
}

void ScoreMenuFrame::MarkDirty(GameScore* score)
{
    // Team tables: only the table of the score's team follows a change.
    GameObject* object = score ? score->GetOwnerObject() : nullptr;
    for (UIScorePanel* panel : scorePanels)
        if (panel && (panel->teamId == -1 || !object || object->GetTeamId() == panel->teamId))
            panel->scoresDirty = 1;
}

void ScoreMenuFrame::ForgetObject(GameObject* object)
{
    for (UIScorePanel* panel : scorePanels)
        if (panel)
            panel->ForgetModel(object);
}

void ScoreMenuFrame::OnScoreChanged(GameScore* score, int) { MarkDirty(score); }
void ScoreMenuFrame::OnScoreAdded(GameScore* score) { MarkDirty(score); }
void ScoreMenuFrame::OnScoreRemoved(GameScore* score)
{
    // The score is on its way out: no row may read it before the rebuild.
    for (UIScorePanel* panel : scorePanels)
        if (panel)
            panel->ForgetScore(score);
    MarkDirty(score);
}

SkirmishMenuFrame::SkirmishMenuFrame() : ScoreMenuFrame("SkirmishMenu", u"Scores", 1) {}
SkirmishMenuFrame* SkirmishMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_skirmish)
        matchframes_detail::s_skirmish = new SkirmishMenuFrame();
    return matchframes_detail::s_skirmish;
}
void SkirmishMenuFrame::ReleaseInstance() { matchframes_detail::Release(matchframes_detail::s_skirmish, this); }

TeamSkirmishMenuFrame::TeamSkirmishMenuFrame() : ScoreMenuFrame("TeamSkirmishMenu", u"Team scores", 2) {}
TeamSkirmishMenuFrame* TeamSkirmishMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_teamSkirmish)
        matchframes_detail::s_teamSkirmish = new TeamSkirmishMenuFrame();
    return matchframes_detail::s_teamSkirmish;
}
void TeamSkirmishMenuFrame::ReleaseInstance()
{
    matchframes_detail::Release(matchframes_detail::s_teamSkirmish, this);
}

FreeRoamMenuFrame::FreeRoamMenuFrame() : InMatchMenuFrame("FreeRoamMenu", u"Free roam")
{
    AddLeaveButton(matchframes_detail::kQuitTextId);
}
FreeRoamMenuFrame* FreeRoamMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_freeRoam)
        matchframes_detail::s_freeRoam = new FreeRoamMenuFrame();
    return matchframes_detail::s_freeRoam;
}
void FreeRoamMenuFrame::ReleaseInstance() { matchframes_detail::Release(matchframes_detail::s_freeRoam, this); }

PauseCampaignMenuFrame::PauseCampaignMenuFrame() : InMatchMenuFrame("PauseCampaignMenu", u"Paused")
{
    AddLeaveButton(matchframes_detail::kQuitTextId);
}
PauseCampaignMenuFrame* PauseCampaignMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_pauseCampaign)
        matchframes_detail::s_pauseCampaign = new PauseCampaignMenuFrame();
    return matchframes_detail::s_pauseCampaign;
}
void PauseCampaignMenuFrame::ReleaseInstance()
{
    matchframes_detail::Release(matchframes_detail::s_pauseCampaign, this);
}

EndMenuFrame::EndMenuFrame(const char* name, const char16_t* title) : InMatchMenuFrame(name, title)
{
    resultLabel = new SpriteLabel(matchframes_detail::kTitleFont, u"", column, 0);
    AddLeaveButton(MENU_TEXT_BACK);
}

void EndMenuFrame::SetResultText(const char16_t* text) { resultLabel->SetText(text ? text : u""); }

CampaignEndMenuFrame::CampaignEndMenuFrame() : EndMenuFrame("CampaignEndMenu", u"Mission over") {}
CampaignEndMenuFrame* CampaignEndMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_campaignEnd)
        matchframes_detail::s_campaignEnd = new CampaignEndMenuFrame();
    return matchframes_detail::s_campaignEnd;
}
void CampaignEndMenuFrame::ReleaseInstance()
{
    matchframes_detail::Release(matchframes_detail::s_campaignEnd, this);
}

void CampaignEndMenuFrame::SetResult(bool isWon, int resultValue)
{
    won = isWon;
    value = resultValue;
    // The value is the mission's closing message (a string of the main table), or negative for none: a number
    // means nothing to the player.
    std::u16string text = isWon ? u"Victory" : u"Defeat";
    if (resultValue >= 0)
        if (const char16_t* message = StrMgr::GetTextByIndex(resultValue))
            text += std::u16string(u"  ") + message;
    SetResultText(text.c_str());
}

DisconnectMenuFrame::DisconnectMenuFrame() : EndMenuFrame("DisconnectMenu", u"Disconnected")
{
    SetResultText(u"The connection to the host was lost.");
}
DisconnectMenuFrame* DisconnectMenuFrame::GetInstance()
{
    if (!matchframes_detail::s_disconnect)
        matchframes_detail::s_disconnect = new DisconnectMenuFrame();
    return matchframes_detail::s_disconnect;
}
void DisconnectMenuFrame::ReleaseInstance() { matchframes_detail::Release(matchframes_detail::s_disconnect, this); }

// The in-match pause frame: held open by the pause request, with the scoring manager's listener pointed at
// the frame's score list while it is shown.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/Screens/PauseScreen.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/Menus/MenuManager.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudButton.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"

MenuFrame* GameModeKelvo::GetMatchPauseFrame()
{
    // Last man standing (kind 9) has the free-for-all's frame.
    if (m_matchKind == KELVO_KIND_FFA || m_matchKind == 9)
        return SkirmishMenuFrame::GetInstance();
    if (m_matchKind == KELVO_KIND_FREE)
        return FreeRoamMenuFrame::GetInstance();
    return TeamSkirmishMenuFrame::GetInstance();
}

int GameModeKelvo::GetMatchPauseFrameType() const
{
    if (m_matchKind == KELVO_KIND_FFA || m_matchKind == 9)
        return SkirmishMenuFrame::kFrameType;
    if (m_matchKind == KELVO_KIND_FREE)
        return FreeRoamMenuFrame::kFrameType;
    return TeamSkirmishMenuFrame::kFrameType;
}

void GameModeKelvo::ShowMatchPauseFrame()
{
    MenuFrame* frame = GetMatchPauseFrame();
    if (!frame)
        return;
    ShowOverlayFrame(frame);
    GetScoringManager()->SetListener(GetMatchPauseScoreListener());
    frame->OnEnter();
    if (auto* ingame = dynamic_cast<IngamePauseMenuFrame*>(frame))
        ingame->EnterOverlayMode();
    m_pauseFrameShown = true;
}

IScoreListener* GameModeKelvo::GetMatchPauseScoreListener()
{
    // Free roam shows its own frame but the team frame's list follows the scores.
    if (m_matchKind == KELVO_KIND_FFA || m_matchKind == 9)
        return SkirmishMenuFrame::GetInstance()->AsScoreListener();
    return TeamSkirmishMenuFrame::GetInstance()->AsScoreListener();
}

MenuFrame* GameModeKelvo::GetPauseMenuFrame() { return PauseCampaignMenuFrame::GetInstance(); }

void GameModeKelvo::UpdatePauseMenu()
{
    // The score key held: the match's frame is drawn over the running game without its bars, and its tables
    // follow the scoring manager; released, the frame leaves and the listener goes.
    if (!m_pauseRequested)
    {
        if (m_pauseFrameShown)
        {
            MenuFrame* frame = GetMatchPauseFrame();
            HideOverlayFrame(frame);
            frame->OnLeave();
            if (auto* ingame = dynamic_cast<IngamePauseMenuFrame*>(frame))
                ingame->LeaveOverlayMode();
            if (GetScoringManager()->GetListener() == GetMatchPauseScoreListener())
                GetScoringManager()->SetListener(nullptr);
        }
        m_pauseFrameShown = false;
        return;
    }
    MenuFrame* frame = GetMatchPauseFrame();
    if (!frame)
        return; // nothing to show: the request waits
    if (!m_pauseFrameShown)
        ShowMatchPauseFrame();
    frame->Update();
}

void GameModeKelvo::Pause()
{
    m_pauseRequested = false;
    UpdatePauseMenu();
    TankHUD* hud = GetTankHud();
    if (hud && hud->IsChatKeyboardOpen())
    {
        hud->HideKeyboard();
        return;
    }
    // The pause screen runs this mode's pause frame, unless an overlay is up or on its way with its own frame.
    if (m_matchState != MATCH_STATE_OVER && !IsLoadingOverlayShown() && !GetOverlayScreen() && IsOverlayQueueEmpty())
        SetPauseFrame(GetPauseMenuFrame());
    GameMode::Pause();
}

void GameModeKelvo::HideChatButton()
{
    if (!m_hud)
        return;
    // Its display flags cleared, no later view of the element mask brings the button back.
    TankHUD* hud = GetTankHud();
    if (HudObject* chat = hud ? static_cast<HudObject*>(hud->chatButton) : m_hud->FindElement("chat0"))
    {
        chat->visibilityMask = 0;
        chat->Hide();
    }
    if (m_hud->GetRoot())
        m_hud->ApplyElementMask(m_hud->elementMask, false);
}

void GameModeKelvo::ForgetObjectInMatchFrames(GameObject* object) { ScoreMenuFrame::ForgetObjectInFrames(object); }

namespace kelvo_pause_detail
{
// What a resize carries over (main thread; between the two calls of one rebuild).
struct ResizeCarry
{
    int frameType = MenuFrame::FRAME_TYPE_NONE;
    bool won = false;
    int value = 0;
};
ResizeCarry s_resizeCarry;
} // namespace kelvo_pause_detail

void GameModeKelvo::NoteMatchFramesBeforeResize()
{
    using kelvo_pause_detail::s_resizeCarry;
    s_resizeCarry = {};
    // The score key's frame goes with the others: the scoring manager must not keep calling it.
    if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()); mode && mode->m_pauseFrameShown)
        if (mode->GetScoringManager()->GetListener() == mode->GetMatchPauseScoreListener())
            mode->GetScoringManager()->SetListener(nullptr);
    MenuFrame* shown = GetOverlayScreen() == PauseScreen::GetInstance() ? GetPauseFrame() : nullptr;
    if (!shown || !GetCurrentGameMode())
        return;
    s_resizeCarry.frameType = shown->frameType;
    if (auto* end = dynamic_cast<CampaignEndMenuFrame*>(shown))
    {
        s_resizeCarry.won = end->won;
        s_resizeCarry.value = end->value;
    }
}

void GameModeKelvo::RestoreMatchFramesAfterResize()
{
    using kelvo_pause_detail::s_resizeCarry;
    GameModeKelvo* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    const int type = s_resizeCarry.frameType;
    s_resizeCarry.frameType = MenuFrame::FRAME_TYPE_NONE;
    if (!mode)
        return;
    // The score frame held over the game went with the others: the rebuild shows the new one when it was
    // the place kept, else the next step does.
    mode->m_pauseFrameShown = false;
    MenuFrame* frame = nullptr;
    switch (type)
    {
    case CampaignEndMenuFrame::kFrameType:
    {
        CampaignEndMenuFrame* end = CampaignEndMenuFrame::GetInstance();
        end->SetResult(s_resizeCarry.won, s_resizeCarry.value);
        frame = end;
        break;
    }
    case PauseCampaignMenuFrame::kFrameType: frame = PauseCampaignMenuFrame::GetInstance(); break;
    case DisconnectMenuFrame::kFrameType: frame = DisconnectMenuFrame::GetInstance(); break;
    case SkirmishMenuFrame::kFrameType:
    case TeamSkirmishMenuFrame::kFrameType:
    case FreeRoamMenuFrame::kFrameType:
        frame = mode->GetMatchPauseFrame();
        if (auto* score = dynamic_cast<ScoreMenuFrame*>(frame))
            mode->GetScoringManager()->SetListener(score->AsScoreListener());
        break;
    default: return;
    }
    // The end or disconnect frame the mode keeps was one of those thrown away.
    if (auto* custom = dynamic_cast<GameModeCustom*>(mode);
        custom && (type == DisconnectMenuFrame::kFrameType || mode->GetMatchState() == MATCH_STATE_OVER))
        custom->SetShownFrame(frame);
    ShowOverlayFrame(frame);
    if (GetOverlayScreen() == PauseScreen::GetInstance())
        PauseScreen::GetInstance()->OnEnter();
}

void GameModeKelvo::InstallPauseFrameResizeHooks()
{
    ResizeRebuildHooks& hooks = GetResizeRebuildHooks();
    hooks.pauseFrameType = [](bool* shown) -> int {
        auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
        *shown = mode && mode->m_pauseFrameShown;
        return mode ? mode->GetMatchPauseFrameType() : MenuFrame::FRAME_TYPE_NONE;
    };
    hooks.showPauseFrame = [] {
        if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
            mode->ShowMatchPauseFrame();
    };
}

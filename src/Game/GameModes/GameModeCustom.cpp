// The custom match's flow: construction (team paints, bot names), the step (guest watchdog, weather, room
// closing, team synchronisation), the match clock and its warnings, the four states, the result and end
// bonus, and the in-match frames.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/KelvoCustomScoring.h"

#include "Game/Configs/PaintScheme.h"
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Network/IGameListener.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kSpectatorElements = 1024; // the HUD's spectator set
constexpr float kGuestSilenceLimitMs = 5000.0f; // host silence before the loss timer runs
constexpr float kGuestLossSeconds = 5.0f;       // seconds of silence that end a guest's match
constexpr float kRoomClosingShare = 0.05f;      // of the time limit: new players are refused below it
constexpr float kCustomTimerJump = 0.5f;        // s: a larger jump of the clock shows without rolling
// The two marks are tied to other code: AnnounceTimeLeft loops over exactly two entries, and
// PlayTimeWarning has a sound for 60 and uses the 30 second sound for any other value. A new mark
// needs changes in both places.
constexpr float kWarningSeconds[2] = {60.0f, 30.0f};
// These are string indexes for GetText. 1133, 945 and 946 serve as format strings and receive one
// integer; the others are inserted as finished text through %w, so moving an index from one use to
// the other also changes the arguments it needs.
constexpr int kTextTimeWarning = 1133;
constexpr int kTextNeedPlayers = 945;
constexpr int kTextCountdown = 946;
constexpr int kTextMatchStarts = 947;
constexpr int kTextWaitingOne = 1153;
constexpr int kTextLevelRange = 1391;
constexpr int kTextWaitingTail = 1392;
constexpr int kTextGameplayTip = 1132;
constexpr int kTextCapacity = 512;

} // namespace

GameModeCustom::GameModeCustom()
{
    // Each team's paint comes from one draw: team 0 first, then team 1.
    for (PaintScheme*& paint : m_teamPaints)
    {
        // The slot gets its own record before the draw, so it is never null afterwards: if the
        // draw returns nothing, the team keeps a default-constructed paint and GetTeamPaintRecord
        // can still dereference it.
        paint = new PaintScheme();
        // The upper 32 bits of the random value select the paint. The returned object belongs to
        // this loop, which copies it and then deletes it.
        PaintScheme* drawn = PaintScheme::CreateRandom(int32_t(GlobalRandom().NextU64() >> 32));
        if (drawn)
            paint->CopyFrom(*drawn);
        delete drawn;
    }
    InitBotNames();
}

GameModeCustom::~GameModeCustom()
{
    delete m_brawlPaint;
    for (SpawnPointDef* point : m_ownedSpawnPoints)
        delete point;
    // Their objects go first: an object keeps a pointer to its definition.
    ClearObjects();
    for (TankDef* definition : m_ownedTankDefs)
        delete definition;
    for (PaintScheme* paint : m_teamPaints)
        delete paint;
}

bool GameModeCustom::IsNetworkHost() const { return !IsNetworkClient() && NetworkGameHandler::GetInstance().IsHost(); }

void GameModeCustom::GetTeamSyncPeriod(bool& enabled, float& seconds)
{
    enabled = true;
    seconds = 1.0f;
}

int GameModeCustom::GetOpposingTeam(int team)
{
    if (team == 0)
        return 1;
    if (team == 1)
        return 0;
    return team;
}

PaintScheme& GameModeCustom::GetTeamPaintRecord(bool team1) { return *m_teamPaints[team1 ? 1 : 0]; }

void GameModeCustom::GetTeamPaint(int team, PaintScheme& out)
{
    if (team == 0 || team == 1)
        out.CopyFrom(GetTeamPaintRecord(team == 1));
}

int GameModeCustom::GetModeNameStringId(int kind)
{
    switch (kind)
    {
    case 2: return 89;
    case CUSTOM_KIND_FFA: return 91;
    case CUSTOM_KIND_TDM: return 99;
    case CUSTOM_KIND_KOH: return 93;
    case CUSTOM_KIND_CTB: return 95;
    case CUSTOM_KIND_CTF: return 97;
    case CUSTOM_KIND_TEAM_LMS: return 1365;
    default: return 101;
    }
}

// Reads the code left by OnMatchOver. Lost, quit and the 0 returned before any result exists all
// fall into the default and pay nothing.
int GameModeCustom::GetEndBonus()
{
    switch (GetResultCode())
    {
    case KELVO_RESULT_WON: return 300;
    case KELVO_RESULT_TIE: return 100;
    default: return 0;
    }
}

void GameModeCustom::SetupMatch()
{
    InitMapWeather();
    ResetTimedEnvValue();
    if (m_teams)
        m_teams->SetAllRelations(2);
}

void GameModeCustom::PrepareSetupSettings(GameSetupSettings& settings)
{
    settings.difficulty = GetSettings().options.difficulty;
    settings.sessionID = SecondsSince2014();
    if (m_matchKind == CUSTOM_KIND_CTB)
        settings.resourcesLimit = 2000.0f;
    // A limit of 0 means an open-ended match: UpdateMatchTimer returns before its end check and
    // warnings, and UpdateHostDuties never closes the room. m_matchKind must be set before this
    // runs, or these choices are missed.
    if (m_matchKind == CUSTOM_KIND_FREE)
    {
        settings.timeLimit = 0;
        settings.currentTime = 0.0f;
    }
}

// --- the step ---------------------------------------------------------------------------------------------

void GameModeCustom::Update()
{
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    if (IsNetworkClient() && m_matchState != MATCH_STATE_OVER)
    {
        // The two limits add up. The timer starts to grow only once the host has been silent for
        // 5000 ms, then needs more than 5 further seconds, so a guest gives up after roughly 10
        // seconds of silence. One step with the silence back at or under the limit resets the
        // timer to zero.
        if (float(network.GetSilenceMs()) > kGuestSilenceLimitMs)
            m_connectionLossTimer += FrameTime;
        else
            m_connectionLossTimer = 0.0f;
        if (m_connectionLossTimer > kGuestLossSeconds)
            m_connectionLost = true;
        // A closed connection ends the match at once, without waiting for the timer. ForceQuit
        // goes first because it settles the state and result; the disconnect frame is then put on
        // top. The return keeps the rest of the step from running on a match that has just been
        // ended.
        if (network.GetConnectionState() == 0 || m_connectionLost)
        {
            DebugLog("\nClient: the connection to the host is lost (%s): the match ends",
                     m_connectionLost ? "silent" : "closed");
            ForceQuit();
            ShowDisconnectFrame();
            return;
        }
    }
    GameModeKelvo::Update();
    UpdateTimedWeather();
    BlendTimedEnvValue();
    // The state is asked again because the base step above may have ended the match. From then on
    // the pause menu and the host's duties are left alone.
    if (m_matchState == MATCH_STATE_OVER)
        return;
    UpdatePauseMenu();
    if (!IsNetworkClient())
        UpdateHostDuties();
}

const char16_t* GameModeCustom::GetText(int index) { return StrMgr::GetTextByIndex(index); }

// Called on every machine that is not a guest, so an offline match comes through here too; there
// the handler's AcceptsConnections and the presence of a listener decide whether anything happens.
void GameModeCustom::UpdateHostDuties()
{
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    const int limit = m_setupSettings.timeLimit;
    if (limit > 0 && network.AcceptsConnections())
    {
        // The clock can run past the limit, so the remainder is held at zero. With a limit of 600
        // s the threshold is 30 s: 30.5 s left truncates to 30 and the room stays open, 29.9 s
        // truncates to 29 and it closes.
        const int left = int(std::max(float(limit) - m_setupSettings.currentTime, 0.0f));
        if (float(left) < kRoomClosingShare * float(limit))
            network.StopIncomingConnections();
    }
    bool enabled = false;
    float period = 0.0f;
    GetTeamSyncPeriod(enabled, period);
    if (m_gameListener && enabled)
    {
        // The timer starts at 0, so the first step with a positive frame time already sends the
        // teams. It is then set to the full period rather than increased by it, so the overshoot
        // of a step is dropped and the real interval is slightly longer than the period.
        m_teamSyncTimer -= FrameTime;
        if (m_teamSyncTimer < 0.0f)
        {
            m_teamSyncTimer = period;
            m_gameListener->OnTeamsChanged(0, 0);
        }
    }
}

void GameModeCustom::UpdateObjects()
{
    // A respawn takes the object out of the active list: walk a copy.
    Array<GameObject*> objects;
    for (GameObject* object : m_activeObjects)
        objects.Add(object);
    Array<GameObject*> removed;
    for (GameObject* object : objects)
    {
        UpdateObjectState(object);
        object->Update();
        if (object->GetState() == GAMEOBJECT_WRECK)
            RespawnObject(object, float(m_setupSettings.respawnTimer), nullptr, nullptr);
        else if (object->GetState() == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    // Removal waits until the walk is over, so no object is deleted while the copied list is still
    // being stepped. RemoveObject comes before delete, because the mode's lists must let go of the
    // pointer while it is still valid.
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        RemoveObject(removed[i]);
        delete removed[i];
    }
}

bool GameModeCustom::UpdateObjectsWithoutRespawn()
{
    Array<GameObject*> objects;
    for (GameObject* object : m_activeObjects)
        objects.Add(object);
    Array<GameObject*> removed;
    bool playerLost = false;
    for (GameObject* object : objects)
    {
        // The state is taken before and after the step to catch the moment of destruction. A wreck
        // that stays in the list has the same state on both sides in later steps, so it is
        // disabled, and the player's loss reported, only once.
        const int before = object->GetState();
        UpdateObjectState(object);
        object->Update();
        const int after = object->GetState();
        if (after == GAMEOBJECT_WRECK && before != GAMEOBJECT_WRECK)
        {
            DisableObject(object);
            if (object == GetPlayerObject())
            {
                playerLost = true;
                // The player watches the tank that destroyed it.
                if (TankCamera* camera = m_camera ? m_camera->AsTankCamera() : nullptr)
                {
                    // The follow parameters are cleared before the mode changes, and the target is
                    // set last. Without a tank camera this part is skipped, but the loss is still
                    // reported to the caller.
                    camera->ResetFollowParams();
                    camera->SetMode(CAMERA_MODE_SPECTATE);
                    camera->auxiliary = object->GetAttacker();
                }
                if (m_hud && m_hud->GetRoot())
                    m_hud->ApplyElementMask(kSpectatorElements, true);
            }
        }
        if (after == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        RemoveObject(removed[i]);
        delete removed[i];
    }
    return playerLost;
}

void GameModeCustom::FinishEliminationMatch(bool abandoned)
{
    // The qualified name is needed: OnMatchOver is virtual, and a derived override that calls this
    // method would be entered again by a plain call. It also has to come first, since it creates
    // m_result when there is none and writes a kind that the lines below replace.
    GameModeCustom::OnMatchOver(abandoned);
    GameObject* player = m_playerActor ? m_playerActor->GetObject() : nullptr;
    // Survival decides here, not the score. An abandoned match, a missing tank and a destroyed
    // tank all become lost, so the quit code set by the base does not remain.
    m_result->kind = !abandoned && player && player->IsEnabledAndAlive() ? KELVO_RESULT_WON : KELVO_RESULT_LOST;
}

// --- the clock ------------------------------------------------------------------------------------------

void GameModeCustom::UpdateMatchTimer()
{
    GameMode::UpdateMatchTimer();
    if (m_matchState != MATCH_STATE_RUNNING || m_setupSettings.timeLimit <= 0)
        return;
    // The test sees the clock as the previous step left it, so the match ends in the step after
    // the limit was passed. A guest never ends the match here, even when its own clock is over the
    // limit.
    if (!IsNetworkClient() && m_setupSettings.currentTime > float(m_setupSettings.timeLimit))
        SetMatchState(MATCH_STATE_OVER);
    m_setupSettings.currentTime += FrameTime;
    // Must follow the clock's advance: AnnounceTimeLeft rebuilds the previous remainder by adding
    // FrameTime back.
    AnnounceTimeLeft();
    UpdateMatchTimerCounter(float(m_setupSettings.timeLimit) - m_setupSettings.currentTime);
}

void GameModeCustom::AnnounceTimeLeft()
{
    const float left = float(m_setupSettings.timeLimit) - m_setupSettings.currentTime;
    const float before = left + FrameTime;
    for (int i = 0; i < 2; ++i)
    {
        const float mark = kWarningSeconds[i];
        // Fires only in the step that crosses the mark. With a 300 s limit, a 0.1 s step and the
        // clock at 240.05, the remainder went from 60.05 to 59.95, so the 60 s warning is given;
        // the next step starts below the mark and stays quiet. A 45 s match never crosses 60 and
        // gets only the 30 s warning.
        if (before > mark && left < mark)
        {
            char16_t text[kTextCapacity];
            WStringFormat(text, kTextCapacity, GetText(kTextTimeWarning), int(mark));
            ShowTimedText(text, 10.0f);
            PlayTimeWarning(int(mark));
        }
    }
}

void GameModeCustom::PlayTimeWarning(int seconds)
{
    const EventSoundKind kind = seconds == 60 ? EVENT_SOUND_ONE_MINUTE_LEFT : EVENT_SOUND_THIRTY_SECONDS_LEFT;
    SoundServices& sounds = GetSoundServices();
    if (!sounds.IsEventSoundPlaying(kind))
        sounds.PlayEventSound(kind);
}

void GameModeCustom::ShowTimedText(const char16_t* text, float seconds)
{
    // Without a HUD or a message queue the text is dropped, so callers need no check of their own.
    if (m_hud && m_hud->messageQueue)
        m_hud->messageQueue->ShowMessage(text, seconds, false, false);
}

void GameModeCustom::PlayVoiceLine(int line, float /*extraHold*/)
{
    GetSoundServices().PlayVoiceLine(line, nullptr, 0.0f);
}

void GameModeCustom::UpdateMatchTimerCounter(float secondsLeft)
{
    if (TankHUD* hud = GetTankHud(); hud && hud->matchTimer)
        hud->matchTimer->SetValue(secondsLeft, kCustomTimerJump);
}

// --- the states -----------------------------------------------------------------------------------------

void GameModeCustom::SetMatchState(uint8_t state)
{
    // Setting the current state again does nothing. This keeps a repeated call from restarting the
    // countdown or showing the start text a second time.
    if (state == m_matchState)
        return;
    const bool guest = IsNetworkClient();
    if (state == MATCH_STATE_RUNNING &&
        ((guest && m_matchState == MATCH_STATE_COUNTDOWN) || (!guest && m_matchState == MATCH_STATE_WAITING)))
    {
        int line = -1;
        switch (m_setupSettings.gameType)
        {
        case CUSTOM_KIND_TDM: line = 47; break;
        case CUSTOM_KIND_KOH: line = 48; break;
        case CUSTOM_KIND_CTB: line = 49; break;
        case CUSTOM_KIND_TEAM_LMS: line = 50; break;
        default: break;
        }
        if (line >= 0)
            PlayVoiceLine(line, 2.5f);
    }
    if (state == MATCH_STATE_OVER)
    {
        // The end goes through the engine's own state change instead of the switch below, and the
        // return also skips the listener call at the bottom. The pause menu is updated here
        // because Update no longer reaches it once the match is over.
        GameMode::SetMatchState(MATCH_STATE_OVER);
        m_pauseRequested = false;
        UpdatePauseMenu();
        return;
    }
    m_matchState = state;
    switch (state)
    {
    case MATCH_STATE_WAITING:
        m_matchRunning = false;
        // Scoring stays off while waiting and during the countdown and is switched on when the
        // match runs.
        m_scoringManager.SetEnabled(false);
        break;
    case MATCH_STATE_COUNTDOWN:
        m_countdownTimer = m_countdownLength;
        m_matchRunning = false;
        m_scoringManager.SetEnabled(false);
        break;
    case MATCH_STATE_RUNNING:
    {
        m_matchRunning = true;
        m_scoringManager.SetEnabled(true);
        if (m_hud)
        {
            char16_t text[kTextCapacity];
            WStringFormatV(text, kTextCapacity, "%w\n%w", GetText(kTextMatchStarts),
                           GetText(GetModeNameStringId(m_matchKind)));
            ShowTimedText(text, 10.0f);
        }
        // Walks all objects rather than just the active ones, so tanks outside the active list at
        // the start get their controls as well.
        for (GameObject* object : m_allObjects)
            if (TankObject* tank = object->AsTank())
                tank->SetInputEnabled(true);
        break;
    }
    default: break;
    }
    // Told last, after the switch has set everything up. On entering the countdown,
    // m_countdownTimer therefore already holds the full length.
    if (m_gameListener)
        m_gameListener->OnMatchState(state, m_countdownTimer);
}

void GameModeCustom::BuildWaitingText(char16_t* out, int capacity)
{
    // Counts players who are not ready too, unlike the start test in UpdateMatchState. With 4
    // needed and 2 present, 2 are missing and the text with a number is used; with 3 present the
    // fixed text appears. That fixed text also covers zero or fewer missing, for example when
    // everyone is present but not all are ready.
    const int missing = m_setupSettings.numNeededPlayers - CountActivePlayers(-1, false);
    char16_t first[kTextCapacity];
    if (missing < 2)
        WStringFormatV(first, kTextCapacity, "%w", GetText(kTextWaitingOne));
    else
        WStringFormat(first, kTextCapacity, GetText(kTextNeedPlayers), missing);
    // A minimum level below 1 means the session has no level range, so that part of the text is
    // left out.
    if (m_setupSettings.sessionLevelMin < 1)
        WStringFormatV(out, capacity, "%w\n %w", first, GetText(kTextWaitingTail));
    else
        WStringFormatV(out, capacity, "%w\n %w %d - %d \n %w", first, GetText(kTextLevelRange),
                       m_setupSettings.sessionLevelMin, m_setupSettings.sessionLevelMax,
                       GetText(kTextWaitingTail));
}

void GameModeCustom::UpdateMatchState()
{
    const bool guest = IsNetworkClient();
    switch (m_matchState)
    {
    case MATCH_STATE_WAITING:
    {
        char16_t text[kTextCapacity];
        BuildWaitingText(text, kTextCapacity);
        ShowTimedText(text, 5.0f);
        if (guest)
            break;
        // Both conditions must hold. In a team mode with 2 players needed, two ready players in
        // team 0 are not enough while team 1 is empty; a computer tank in team 1 does satisfy the
        // second condition, because AI is counted there.
        if (CountActivePlayers(-1, true) >= m_setupSettings.numNeededPlayers &&
            (!IsTeamMode() || (CountTeamPlayers(0, true) >= 1 && CountTeamPlayers(1, true) >= 1)))
            SetMatchState(MATCH_STATE_COUNTDOWN);
        break;
    }
    case MATCH_STATE_COUNTDOWN:
        if (m_countdownTimer >= 0.0f)
        {
            m_countdownTimer -= FrameTime;
            char16_t text[kTextCapacity];
            // Truncating and adding one shows the second in progress: 4.3 gives 5 and 0.2 gives 1.
            // The last step may leave the timer slightly negative, but -0.05 truncates to 0 and
            // still shows 1. The next step then takes the other branch, where a guest stays in
            // this state until it is changed from elsewhere.
            WStringFormat(text, kTextCapacity, GetText(kTextCountdown), int(m_countdownTimer) + 1);
            ShowTimedText(text, 5.0f);
        }
        else if (!guest)
            SetMatchState(MATCH_STATE_RUNNING);
        break;
    case MATCH_STATE_OVER: GameMode::UpdateMatchState(); break;
    default: break;
    }
}

void GameModeCustom::ForceQuit()
{
    DebugLog("\nForce Quit");
    SetMatchState(MATCH_STATE_OVER);
    // The role is asked before Reset, as the host test reads it from the network handler. Clearing
    // m_gameListener stops later state changes and team synchronisation from calling it.
    if (IsNetworkClient() || IsNetworkHost())
    {
        NetworkGameHandler::GetInstance().Reset();
        m_gameListener = nullptr;
    }
    OnMatchOver(true);
    GameMode::ForceQuit();
}

KelvoCustomScoringManager* GameModeCustom::GetMatchScoring()
{
    // The cast gives null when the mode scores with another manager. IsPlayerTie and
    // IsPlayerWinner then both answer false, which OnMatchOver turns into a loss unless a mode
    // overrides them.
    KelvoCustomScoringManager* scoring = dynamic_cast<KelvoCustomScoringManager*>(GetScoringManager());
    // Asked before the match's end has settled the result: settle it from the scores as they stand.
    if (scoring)
        scoring->ComputeResult();
    return scoring;
}

bool GameModeCustom::IsPlayerTie()
{
    KelvoCustomScoringManager* scoring = GetMatchScoring();
    return scoring && m_playerActor && scoring->IsTie(m_playerActor);
}

bool GameModeCustom::IsPlayerWinner()
{
    KelvoCustomScoringManager* scoring = GetMatchScoring();
    return scoring && m_playerActor && scoring->IsWinner(m_playerActor);
}

void GameModeCustom::OnMatchOver(bool abandoned)
{
    if (!m_result)
        CreateResultInfo();
    if (abandoned)
        m_result->kind = CUSTOM_RESULT_QUIT;
    else
    {
        int line;
        // A tie is asked for before a win, so a player for whom both answers are true gets the
        // draw.
        if (IsPlayerTie())
        {
            m_result->kind = KELVO_RESULT_TIE;
            line = 29;
        }
        else if (IsPlayerWinner())
        {
            m_result->kind = KELVO_RESULT_WON;
            line = 28;
        }
        else
        {
            m_result->kind = KELVO_RESULT_LOST;
            line = 30;
        }
        PlayVoiceLine(line, 0.0f);
    }
    m_scoringManager.OnMatchEnd();
    // An abandoned match leaves no statistics. The achievement call below needs no such check,
    // because ReportModeAchievement filters out the quit code itself.
    if (!abandoned)
        RecordMatchStatistics();
    ReportModeAchievement(m_result->kind);
}

void GameModeCustom::ReportModeAchievement(int resultCode)
{
    // A quit earns nothing.
    if (resultCode >= KELVO_RESULT_LOST && resultCode <= KELVO_RESULT_TIE)
        GameModeKelvo::ReportModeAchievement(resultCode);
}

// --- frames ---------------------------------------------------------------------------------------------

MenuFrame* GameModeCustom::GetMatchFrame(bool registerListener)
{
    // The two modes without teams share one frame, and free roam returns a frame without any score
    // listener. Every other kind, the scripted one included, falls through to the team frame.
    if (m_matchKind == CUSTOM_KIND_FFA || m_matchKind == CUSTOM_KIND_LMS)
    {
        SkirmishMenuFrame* frame = SkirmishMenuFrame::GetInstance();
        if (registerListener)
            m_scoringManager.SetListener(frame->AsScoreListener());
        return frame;
    }
    if (m_matchKind == CUSTOM_KIND_FREE)
        return FreeRoamMenuFrame::GetInstance();
    TeamSkirmishMenuFrame* frame = TeamSkirmishMenuFrame::GetInstance();
    if (registerListener)
        m_scoringManager.SetListener(frame->AsScoreListener());
    return frame;
}

MenuFrame* GameModeCustom::GetPauseMenuFrame()
{
    SetPauseMenuRequested(false);
    return GetMatchFrame(true);
}

void GameModeCustom::ShowDisconnectFrame()
{
    CloseLoadingOverlay();
    // The score frame held over the game goes, and a pause screen showing the match's frame ends: the
    // disconnect frame takes its place.
    m_pauseRequested = false;
    UpdatePauseMenu();
    // The overlay is closed only if it is the pause screen, so another overlay stays open. The
    // first test keeps two null pointers from counting as a match.
    if (GetOverlayScreen() && GetOverlayScreen() == PauseScreen::GetInstance())
        CloseOverlayScreen();
    m_shownFrame = DisconnectMenuFrame::GetInstance();
    ShowOverlayFrame(m_shownFrame);
    ShowPauseScreen();
}

void GameModeCustom::OnMatchEnd()
{
    // Passing false leaves the score listener as it is. The music further down depends on the
    // result code, so OnMatchOver has to have run before this.
    m_shownFrame = GetMatchFrame(false);
    CloseLoadingOverlay();
    ShowOverlayFrame(m_shownFrame);
    ShowPauseScreen();
    PlayMatchMusic(GetResultCode());
}

void GameModeCustom::RenderHud()
{
    // The HUD is held back while the loading overlay or any overlay frame is up, so it does not
    // draw beneath them.
    if (!IsLoadingOverlayShown() && GetOverlayFrameCount() == 0)
        GameMode::RenderHud();
    if (m_pauseRequested && m_pauseFrameShown)
        if (MenuFrame* frame = GetMatchFrame(false))
            (void)frame; // the overlay list draws a shown frame after the HUD
}

// --- gameplay tips ----------------------------------------------------------------------------------------

void GameModeCustom::ResetGameplayTips()
{
    // Dividing by 2 to the power of 64 maps the random value to the range 0 to 1, so the first tip
    // comes after 40 to 60 seconds. From player level 10 on, tips are off for the match.
    const double u = double(GlobalRandom().NextU64()) / 18446744073709551616.0;
    m_tipTimer = float(40.0 + 20.0 * u);
    m_tipsEnabled = GetPlayerLevel() < 10;
}

void GameModeCustom::UpdateGameplayTips()
{
    if (!m_tipsEnabled || (m_matchKind != CUSTOM_KIND_KOH && m_matchKind != CUSTOM_KIND_CTB))
        return;
    m_tipTimer -= FrameTime;
    if (m_tipTimer >= 0.0f)
        return;
    // The player has already done what the tips teach: no more of them.
    if (HasPlayerLearnedTips())
    {
        m_tipsEnabled = false;
        return;
    }
    if (m_hud)
    {
        char16_t text[kTextCapacity];
        WStringFormatV(text, kTextCapacity, "%w", GetText(kTextGameplayTip));
        ShowTimedText(text, 10.0f);
    }
    // Later tips are spaced 50 to 70 seconds apart. The timer is set again even without a HUD, so
    // a tip that could not be shown is skipped rather than retried on every step.
    const double u = double(GlobalRandom().NextU64()) / 18446744073709551616.0;
    m_tipTimer = float(50.0 + 20.0 * u);
}

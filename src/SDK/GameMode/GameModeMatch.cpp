// The match's state machine, pause, map settings (weather and sun), reposition cooldown, end music,
// state header and result record.
#include "SDK/GameMode/GameMode.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Network/NetworkMatchHooks.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRepositionCooldown = 300.0f; // seconds
constexpr float kViewLimit = 60.0f;
} // namespace

bool GameMode::IsNetworkMatch() const { return IsNetworkClient() || NetworkMatchIsHost(); }

// A finished match counts as paused even when the game screen's own pause flag is clear, so Resume
// cannot make this false again while the state is MATCH_STATE_OVER.
bool GameMode::IsPaused() const
{
    return GetGameLayer().IsGameScreenPaused() || m_matchState == MATCH_STATE_OVER;
}

void GameMode::Pause()
{
    if (m_matchState == MATCH_STATE_OVER)
        return;
    DebugLog("\nPause");
    // An overlay already up or on its way (an end frame queued this step) keeps its frame.
    if (IsLoadingOverlayShown() || GetOverlayScreen() || !IsOverlayQueueEmpty())
        return;
    if (m_hud)
        m_hud->ResetTouches();
    // A networked match cannot stop for one player: only its pause screen is shown.
    if (!IsNetworkMatch())
        GetGameLayer().SetGameScreenPaused(true);
    ShowPauseScreen();
    // Done in networked matches too, where the match keeps running behind the pause screen.
    if (GameObject* object = GetPlayerObject())
        object->ResetControlInput();
}

void GameMode::Resume()
{
    CloseLoadingOverlay();
    GetGameLayer().SetGameScreenPaused(false);
    GetScoringManager()->SetListener(nullptr);
}

// Setting the current state again does nothing, so each state's entry work runs once per entry.
// The new state is stored before that work, so calls made from it already see the new state, and
// the listener is told last.
void GameMode::SetMatchState(uint8_t state)
{
    if (state == m_matchState)
        return;
    m_matchState = state;
    switch (state)
    {
    case MATCH_STATE_COUNTDOWN:
        m_countdownTimer = m_countdownLength;
        [[fallthrough]];
    case MATCH_STATE_WAITING:
        m_matchRunning = false;
        GetScoringManager()->SetEnabled(false);
        break;
    case MATCH_STATE_RUNNING:
        m_matchRunning = true;
        GetScoringManager()->SetEnabled(true);
        break;
    case MATCH_STATE_OVER:
        PlayerRequests::SetStatus("online");
        m_matchRunning = false;
        GetScoringManager()->SetEnabled(false);
        GetSoundServices().StopAllSounds();
        if (m_hud)
            m_hud->SetEnabled(false);
        OnMatchStopped();
        // Cleared so that the next UpdateMatchState runs the end handling, once.
        m_matchOverHandled = false;
        if (NetworkMatchIsHost())
            NetworkMatchStopIncomingConnections();
        GetScoringManager()->OnMatchEnd();
        if (m_gameListener)
            m_gameListener->OnTeamsChanged(1, 1);
        break;
    default: break;
    }
    if (m_gameListener)
        m_gameListener->OnMatchState(state, m_countdownTimer);
}

void GameMode::UpdateMatchState()
{
    switch (m_matchState)
    {
    case MATCH_STATE_WAITING: SetMatchState(MATCH_STATE_RUNNING); break;
    case MATCH_STATE_COUNTDOWN:
        // Tested before the subtraction, so the match starts one update after the timer drops
        // below zero. With a length of 1.0 and steps of 0.25, the fourth update reaches 0, the
        // fifth -0.25, and the sixth starts the match.
        if (m_countdownTimer < 0.0f)
            SetMatchState(MATCH_STATE_RUNNING);
        m_countdownTimer -= FrameTime;
        break;
    case MATCH_STATE_OVER:
        if (m_matchOverHandled)
            break;
        OnMatchOver(false);
        m_matchOverHandled = true;
        if (IsNetworkClient())
        {
            // The guest's session is dropped only after OnMatchOver, which can still use the
            // listener, and before OnMatchEnd, which runs without it.
            NetworkMatchReset();
            m_gameListener = nullptr;
            GetScoringManager()->SetListener(nullptr);
        }
        OnMatchEnd();
        break;
    default: break;
    }
}

// Ends the match without the end handling in UpdateMatchState. The flag must be set after
// SetMatchState, which clears it on entering the over state.
void GameMode::ForceQuit()
{
    SetMatchState(MATCH_STATE_OVER);
    m_matchOverHandled = true;
}

bool GameMode::HasNetworkPlayersInPlay() const
{
    return NetworkMatchPlayerCount() > 0 && m_matchState != MATCH_STATE_OVER;
}

void GameMode::OnMatchEnd()
{
    CloseLoadingOverlay();
    ShowPauseScreen();
}

void GameMode::UpdateMatchTimer() { m_setupSettings.sessionTime += FrameTime; }

// The fraction is cut off and the result never goes below 0: a limit of 300 with a current time of
// 299.5 gives 0.
int GameMode::GetRemainingTime() const
{
    const float left = float(m_setupSettings.timeLimit) - m_setupSettings.currentTime;
    return int(std::max(left, 0.0f));
}

void GameMode::ApplyMapSettings()
{
    if (m_setupSettings.weather >= 0)
        ApplyWeather(m_setupSettings.weather, m_setupSettings.weatherDensity);
    // -1 (give or take rounding in the settings file) keeps the map's own sun.
    if (std::fabs(m_setupSettings.sunZenith + 1.0f) > 0.01f)
        SetSunZenith(m_setupSettings.sunZenith);
}

// Sets the weather at once, with density forced to 0 for kind 0. Zero elapsed and duration make
// the next UpdateWeatherBlend write the same values once more and finish. Without a weather effect
// the values stay in the members until one exists.
void GameMode::ApplyWeather(int kind, float amount)
{
    const float density = kind != 0 ? amount : 0.0f;
    m_weatherElapsed = m_weatherDuration = 0.0f;
    m_weatherKind = kind;
    m_weatherStart = m_weatherTarget = density;
    Scene* scene = GetScene();
    if (WeatherEffect* effect = scene ? scene->world.weather : nullptr)
    {
        m_weatherStart = effect->density;
        effect->density = density;
        effect->kind = kind;
    }
}

void GameMode::SetWeatherBlend(float duration, int kind)
{
    m_weatherKind = kind;
    m_weatherElapsed = 0.0f;
    // The target stays 0, so the blend fades out whatever density the effect has now.
    m_weatherStart = m_weatherTarget = 0.0f;
    m_weatherDuration = std::max(duration, 0.0f);
    Scene* scene = GetScene();
    if (WeatherEffect* effect = scene ? scene->world.weather : nullptr)
    {
        m_weatherStart = effect->density;
        if (m_weatherDuration == 0.0f)
        {
            effect->density = 0.0f;
            effect->kind = kind;
        }
    }
}

// Only records the state; the effect receives it in the next UpdateWeatherBlend that finds one.
void GameMode::SetWeatherState(int kind, float strength)
{
    m_weatherKind = kind;
    m_weatherStart = m_weatherTarget = strength;
    m_weatherElapsed = m_weatherDuration = 0.0f;
}

void GameMode::UpdateWeatherBlend()
{
    Scene* scene = GetScene();
    WeatherEffect* effect = scene ? scene->world.weather : nullptr;
    // A finished blend has written its weather once; from then on the weather belongs to whoever sets it
    // (the console, the host's message), not to a blend that keeps rewriting it.
    if (!effect || m_weatherElapsed < 0.0f)
        return;
    m_weatherElapsed += FrameTime;
    if (m_weatherDuration != 0.0f && m_weatherElapsed < m_weatherDuration)
    {
        // Linear in time: from 0.8 to 0 over 4 seconds, the density after 1 second is 0.8 - 0.8 *
        // 1 / 4 = 0.6.
        effect->density = m_weatherStart + (m_weatherTarget - m_weatherStart) * m_weatherElapsed / m_weatherDuration;
        // Kind 0 is held back until the blend ends, so the old kind stays in place while its
        // density changes.
        if (m_weatherKind != 0)
            effect->kind = m_weatherKind;
        return;
    }
    effect->density = m_weatherTarget;
    effect->kind = m_weatherKind;
    // Negative marks the blend as finished; the weather setters put 0 back to start another.
    m_weatherElapsed = -1.0f;
}

void GameMode::RequestReposition(GameObject* object)
{
    if (!object)
        object = GetPlayerObject();
    // Starts before the checks below, so a request dropped for a disabled or dead object restarts
    // it too.
    m_repositionCooldown = kRepositionCooldown;
    if (object && !object->IsEnabledAndAlive())
        return;
    // A guest's request goes to the host, which moves the unit for everyone.
    if (IsNetworkClient())
    {
        if (m_gameListener)
            m_gameListener->RequestReposition(object);
        return;
    }
    RepositionObject(object, nullptr);
}

void GameMode::ResetViewLimits()
{
    viewLimitA = viewLimitB = kViewLimit;
    viewLimited = false;
}

void GameMode::PlayMatchMusic(int kind)
{
    static const char* const kFiles[] = {"data/sounds/music/loose.mp3", "data/sounds/music/win.mp3",
                                         "data/sounds/music/tie.mp3"};
    // Kinds 1 to 3 map to entries 0 to 2; any other kind leaves the current music playing.
    if (kind < 1 || kind > 3)
        return;
    SoundServices& sound = GetSoundServices();
    sound.StopMusic();
    if (sound.IsMusicAllowed())
        sound.PlayMusic(kFiles[kind - 1], true);
}

// ReadStateHeader accepts exactly these two bytes, so both methods must change together.
bool GameMode::WriteStateHeader(DataBuffer& buffer)
{
    buffer.WriteUInt8(4);
    buffer.WriteUInt8(0);
    return true;
}

bool GameMode::ReadStateHeader(DataBuffer& buffer)
{
    const uint8_t a = buffer.ReadUInt8();
    const uint8_t b = buffer.ReadUInt8();
    return !buffer.Failed() && a == 4 && b == 0;
}

void GameMode::CreateResultInfo()
{
    // The record is allocated once and later reset in place, so its address stays the same between
    // results.
    if (!m_result)
        m_result = new ResultInfo();
    else
        *m_result = ResultInfo();
}

void GameMode::SetResult(int kind, int valueA, int valueB)
{
    // Resetting first returns any field not set below to its default.
    CreateResultInfo();
    m_result->kind = kind;
    m_result->valueA = valueA;
    m_result->valueB = valueB;
}

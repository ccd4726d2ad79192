#pragma once
// The first screen the game makes current. On its first per-frame update it decides: while the data
// update's check runs it stays (drawing the splash picture of sprite 4, and the waiting notice, text 1485,
// once more than a second has passed) for at most 5 s; otherwise, or after that, it hands over to the menu
// loading screen pointed at the menu screen, or to the live-update screen when an update is needed, and
// drops its one reference to the splash picture. A touch or back press steps through the two splash
// pictures only before that first update, so in practice it changes nothing. Owns nothing.
#include "SDK/Menus/IGameScreen.h"

#include <cstdint>

class CSprite;

class SplashesScreen : public IGameScreen
{
public:
    static constexpr int kSplashSprite = 4;
    static constexpr int kSplashFrames = 2;
    static constexpr int kTextWaiting = 1485;
    static constexpr float kCheckWait = 5.0f;   // seconds the splash waits for a running check
    static constexpr float kNoticeAfter = 1.0f; // seconds before the waiting notice shows
    static constexpr int kNoticeRaise = 100;    // pixels above the bottom at scale 1

    static SplashesScreen* GetInstance();

    void OnTouchDown(int, int, int) override { Advance(); }
    void OnBack() override { Advance(); }
    void Render() override;
    // The per-frame update: the hand-over decision (see above).
    void FrameUpdate() override;
    void OnLeave() override { active = false; }
    float BeginLoading() override { return 1.0f; }
    float LoadStep() override
    {
        active = true;
        return 1.0f;
    }
    bool UpdatesScreenBelow() override { return false; }
    bool IsRunning() const { return active; }
    // Whether the waiting notice is drawn this frame.
    bool ShowsNotice() const { return sequenceEnded && elapsed > kNoticeAfter; }
    void Advance();
    // Start values (tests, a restart pass).
    void Reset();

    int32_t imageIndex = 0;
    bool active = false;
    bool sequenceEnded = false;
    float elapsed = 0.0f; // seconds since the splash became current
    uint8_t tint[4] = {0, 0, 0, 0};
    CSprite* sprite = nullptr; // the splash sprite, not owned
    float drawX = 0.0f, drawY = 0.0f;
    int32_t frameWidth = 0, frameHeight = 0;
    // How often the hand-over ran (once in a run).
    int handOvers = 0;
};

#pragma once
// The screen of a data update between the start-up and the menus: it listens to the updater's download,
// draws the current file's and the whole's progress and the megabytes done, and goes on to the menu loading
// screen once the final report (both fractions 1) has come. Without an update it goes on at once.
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/IGameScreen.h"

#include <mutex>
#include <string>

class LiveUpdateScreen : public IGameScreen, public IGameUpdateListener
{
public:
    static LiveUpdateScreen* GetInstance();

    // On the updater's worker: non-zero byte counts replace the stored ones; (1, 1) is the end, any other
    // whole of 1 or more reads 0.9 until then. Fractions that are not finite read 0.
    void OnUpdateProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal) override;

    void OnEnter() override;
    // Stops listening first, so that no report reaches this screen afterwards.
    void OnLeave() override;
    // The reported values taken (clamped, in megabytes); the menus follow the final report.
    void FrameUpdate() override;
    void Render() override;
    float LoadStep() override;
    bool IsReady() override { return started; }

    // "(done/total Mb)" with two decimals, from the values taken this frame.
    std::string SizeText() const;

    bool started = false;
    float shownTotal = 0.0f, shownFile = 0.0f;
    float megabytesDone = 0.0f, megabytesTotal = 0.0f;

private:
    std::mutex m_lock; // guards the four reported values
    float m_totalFraction = 0.0f, m_fileFraction = 0.0f;
    float m_bytesDone = 0.0f, m_bytesTotal = 0.0f;
};

#pragma once
// CardsUpdater: the card-data downloader the main menu and the garage start when they are entered. The
// download itself (the reply cache and the data-file transfer) is not built yet: Start finds nothing to
// fetch and finishes at once without new data; the transfer, when it comes, reports through Finish. The
// flags are atomic words the main thread polls; the progress is read under the lock the worker writes it
// under. Made on first use by GetCardsUpdater.
#include <atomic>
#include <mutex>

class CardsUpdater
{
public:
    // Begins a check (a running one is left alone): flags cleared, progress 0. Main thread.
    void Start();
    // Clears the flags and the progress; a worker, once there is one, is waited for. Main thread.
    void Stop();
    // The end of a download: ok when it completed, updated when it brought new card data. Any thread.
    void Finish(bool ok, bool updated);
    // Fraction of the download received, 0 at its start and 1 when complete. Any thread.
    void SetProgress(float fraction);
    float GetProgress();

    bool IsRunning() const { return m_running; }
    bool IsOk() const { return m_ok; }
    bool IsUpdated() const { return m_updated; }
    bool IsFinished() const { return m_finished; }
    // How often Start began a check (the entries of the menus are counted against it).
    int GetStartCount() const { return m_startCount; }

private:
    std::mutex m_lock;
    float m_progress = 0.0f;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_ok{false};
    std::atomic<bool> m_updated{false};
    std::atomic<bool> m_finished{false};
    int m_startCount = 0;
};

CardsUpdater* GetCardsUpdater();
// Deletes the updater (tests, shutdown); the next GetCardsUpdater makes a new one.
void DestroyCardsUpdater();

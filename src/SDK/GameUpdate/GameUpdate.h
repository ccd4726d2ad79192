#pragma once
// GameUpdate: the data-file live update service. It keeps the news queue that the menus' news crawler reads
// (records pushed by the service or a test, taken from the end by PopNews) and runs the download of updated
// data files on a worker of its own, telling one listener of the progress. The check that finds files to
// download is not built yet, so no update is ever available and a download has nothing to fetch. Made on
// first use through GetGameUpdate. Main thread only, except where an operation says otherwise.
#include "SDK/DataStructures/Array.h"

#include <mutex>
#include <thread>

// One news message. The record and its text are made with new / new[] and freed by DeleteNewsEntry, so
// whoever took a record off the queue frees it the same way it was made.
struct NewsEntry
{
    char* text = nullptr; // 8-bit text, owned
};

NewsEntry* NewNewsEntry(const char* text);
void DeleteNewsEntry(NewsEntry* entry);

// Told of a download's progress, on the download worker: the current file's and the whole's fractions and
// the bytes done and to do (0 when the report does not know them).
class IGameUpdateListener
{
public:
    virtual ~IGameUpdateListener() = default;
    virtual void OnUpdateProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal) = 0;
};

class GameUpdate
{
public:
    ~GameUpdate();

    // Whether the check found data files to download (IsUpdateNeeded: the same question).
    bool IsUpdateAvailable();
    bool IsUpdateNeeded() { return IsUpdateAvailable(); }
    // Whether no check of the data files is in progress, read under the updater's lock. The check itself is
    // not built yet: whoever runs one marks it (SetCheckState), and the splash waits for its end. Any thread.
    bool IsCheckDone();
    void SetCheckState(bool inProgress, bool updateNeeded);
    // The listener of the download's reports; null stops them. Once this returns, a report that was being
    // delivered has finished and no later one reaches the old listener. Any thread.
    void SetListener(IGameUpdateListener* listener);
    // Hands one report to the listener, if any, under the listener's lock. Any thread (the download worker).
    void ReportProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal);
    // Starts the download worker (an earlier one is joined first); it fetches the files found (none so far) and ends with the
    // final report (1, 1, bytes done, bytes to do).
    void StartDownload();
    // The check worker (none yet) and the download worker are stopped and joined.
    void StopCheck() {}
    void StopDownload();
    // Frees the downloaded files' records and the news.
    void ClearAll();

    // Appends a copy of the text to the queue.
    void PushNews(const char* text);
    // Removes and returns the last record (the caller owns it from then on); null when the queue is empty.
    NewsEntry* PopNews();
    int GetNewsCount() const { return m_news.Length(); }

    Array<NewsEntry*> m_news;

private:
    std::mutex m_checkLock;
    bool m_checkInProgress = false;
    bool m_updateNeeded = false;
    std::mutex m_listenerLock;
    IGameUpdateListener* m_listener = nullptr;
    std::thread m_download;
};

GameUpdate* GetGameUpdate();
GameUpdate* GetGameUpdateIfAny();
// Deletes the service with the records still queued (tests, shutdown).
void DestroyGameUpdate();

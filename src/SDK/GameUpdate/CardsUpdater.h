#pragma once
// CardsUpdater: brings the card configuration files up to date from the server. A run, on the updater's own
// worker, posts the MD5 digests of the card list and of every card file it names (form part "hash") to the
// card-update URL; the server answers with a ZIP archive of the card files that changed, or with nothing. The
// archive downloads under a temporary name, is renamed "cardupdates.zip" in the user folder once complete and is
// unpacked there (UnzipCardUpdates), where the file system finds the new files before the data folder's and
// the pak's. The main menu and the garage start it when entered and poll its flags each frame.
//
// Threads: Start, Stop and Finish on the main thread; the run on the worker. The progress and every flag are
// written and read under m_lock. Made on first use by GetCardsUpdater.
#include "SDK/GameUpdate/HttpRequest.h"

#include <mutex>

class DataBufferExpandable;
class File;
class WorkerThread;

// The archive's name in the user folder, and the name it downloads under until it is complete.
inline constexpr const char* kCardUpdatesArchive = "cardupdates.zip";
inline constexpr const char* kCardUpdatesDownload = "cardupdates.zip.part";
// Card files live here; an archive entry anywhere else is refused.
inline constexpr const char* kCardUpdatesFolder = "data/configs/cards/";
constexpr int CARD_UPDATES_MAX_ENTRIES = 4096;
constexpr long long CARD_UPDATES_MAX_BYTES = 64LL * 1024 * 1024;

class CardsUpdater : public RHttpRequestListener
{
public:
    CardsUpdater();
    virtual ~CardsUpdater();
    CardsUpdater(const CardsUpdater&) = delete;
    CardsUpdater& operator=(const CardsUpdater&) = delete;

    // Begins a run unless one is under way: progress 0, flags cleared, a new worker. Main thread.
    void Start();
    // Clears the outcome and the running flag, then stops and deletes the worker (waiting for its run).
    void Stop();
    // Waits for the run under way (if any) to end. Main thread.
    void WaitForRun();
    // Sets the outcome of a run from outside one (the menus' tests): the run under way is waited for first.
    void Finish(bool ok, bool updated);
    float GetProgress();

    bool IsRunning();
    bool IsOk();
    bool IsUpdated();
    bool IsFinished();
    // The transfer of the last run failed (no answer, a cut answer or another status than 200).
    bool IsFailed();
    // How often Start began a run (the menus' entries are counted against it).
    int GetStartCount() const { return m_startCount; }

    // RHttpRequestListener, on the worker.
    int OnProgress(HttpRequest* request) override;
    void OnDone(HttpRequest* request) override;
    void OnFailed(HttpRequest* request) override;

private:
    static void RunJob(void* self);
    void Run();
    void SetOutcome(bool ok, bool updated);

    WorkerThread* m_worker = nullptr;
    std::mutex m_lock;
    float m_progress = 0.0f;
    bool m_failed = false;
    bool m_finished = false;
    bool m_ok = false;
    bool m_updated = false;
    bool m_running = false;
    int m_startCount = 0;
};

CardsUpdater* GetCardsUpdater();
// Deletes the updater (tests, shutdown); the next GetCardsUpdater makes a new one.
void DestroyCardsUpdater();

// The "hash" form content: "list:" and the card list's 32 hex digits, then "name:digits:" for every card the
// list names whose file is found (its digest over the whole file). Empty when there is no card list.
void BuildCardsHash(DataBufferExpandable& out);

// Why an archive was refused or could not be unpacked; 0 when it was unpacked whole.
enum CardUnzipResult
{
    CARD_UNZIP_OK = 0,
    CARD_UNZIP_NOT_FOUND = -1,
    CARD_UNZIP_FAILED = -3,
};

// Unpacks the archive at the path (on disk) into the user folder. Every entry is checked before anything is
// written: a name that is absolute, holds "..", a backslash or an empty part, lies outside kCardUpdatesFolder,
// is a symbolic link or would be written through one refuses the whole archive, as do more than
// CARD_UPDATES_MAX_ENTRIES entries or more than CARD_UPDATES_MAX_BYTES unpacked. The files are then unpacked
// beside their targets ("name_tmp") and renamed over them only once all of them were written, so a failure
// leaves the installed files as they were. Returns a CardUnzipResult.
int UnzipCardUpdates(const char* archivePath);

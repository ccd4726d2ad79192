#pragma once
// GameUpdate: the live update of individual data files. A revision record lists the data files of a revision,
// each with a version and a size. The check (on a worker of its own) asks the live-update URL for the server's
// record; when the server's revision is newer than the installed one and its format matches the configured game
// version, the live-update screen starts the download (on another worker): every file that is new or has
// another version is fetched into "data/updatetmp" under the user folder, then moved into "data/" there, where
// the file system finds it first, and the server's record becomes "data/gu/rev.bin". Progress goes to one
// IGameUpdateListener. The same object holds the remote commands (fetched with the same kind of query) and the
// news the menus' news crawler takes.
//
// What comes from the server is checked: a record whose names could leave the data folder ("..", a leading
// '/', a backslash, an empty part) reads as empty, a download stops at its entry's size, over-long URLs are
// refused, the transfers keep the HTTP layer's rules (plain http only to this machine, https verified).
// Made on first use through GetGameUpdate, which reads the installed record from "data/gu/rev.bin".
#include "SDK/DataStructures/Array.h"
#include "SDK/GameUpdate/HttpRequest.h"

#include <cstdint>
#include <mutex>
#include <vector>

class DataBufferExpandable;
class WorkerThread;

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

constexpr int REVISION_FORMAT = 1;
constexpr int REVISION_URL_MAX = 1024;
constexpr int REVISION_NAME_MAX = 255;
constexpr int GAME_UPDATE_URL_MAX = 1023;
constexpr int REMOTE_COMMANDS_MAX = 24;
constexpr int REMOTE_COMMAND_TEXT_MAX = 4096;
inline constexpr const char* kRevisionFile = "data/gu/rev.bin";
inline constexpr const char* kUpdateTempFolder = "data/updatetmp";

// One data file of a revision: a path relative to the data folder; two entries with the same name and version
// are the same file.
struct ResourceEntry
{
    char name[REVISION_NAME_MAX + 1] = {};
    uint32_t version = 0;
    uint32_t size = 0;
    bool downloaded = false;
};

struct RevisionInfo
{
    int32_t revision = 0;
    int32_t fileCount = 0;
    int32_t format = 0;
    std::vector<ResourceEntry> entries;
    char baseUrl[REVISION_URL_MAX + 1] = {};
    char revisionText[12] = "0";

    // Empty: revision 0, no entries, revision text "0".
    void Clear();
    // Reads the file form (format, revision, count, URL length and URL, then each entry's version, size, name
    // length and name). Anything that breaks the form, or a name that could leave the data folder, leaves the
    // record empty and returns false.
    bool Read(const uint8_t* bytes, int length);
    // The file form of the record.
    void Write(DataBufferExpandable& out) const;
};

// A data-file name that stays inside the data folder: not empty, at most REVISION_NAME_MAX characters, no
// leading '/', no backslash, no empty, "." or ".." part.
bool IsSafeUpdateName(const char* name);

struct RemoteCommand
{
    char* key = nullptr;   // owned
    char* value = nullptr; // owned
    ~RemoteCommand();
};

// Reads the remote-commands answer (a count 1-24, then per command key length, value length, key, value; key
// and value 1-4096 bytes) into list; stops at the first command that breaks the form, keeping those before it.
void ReadRemoteCommands(const uint8_t* bytes, int length, Array<RemoteCommand*>& list);

class GameUpdate : public RHttpRequestListener
{
public:
    GameUpdate();
    virtual ~GameUpdate();
    GameUpdate(const GameUpdate&) = delete;
    GameUpdate& operator=(const GameUpdate&) = delete;

    // The installed record is read again from "data/gu/rev.bin" (empty when missing or damaged).
    void LoadLocalRevision();

    // --- Check (main thread unless noted) ---
    // Starts the revision check on the check worker unless one is under way.
    void StartCheck();
    // Whether no check is under way, under the lock. Any thread.
    bool IsCheckDone();
    // Stops and deletes the check worker (waiting for its run).
    void StopCheck();
    // The installed revision is below the server's, the server's record lists files and its format is the
    // configured game version.
    bool IsUpdateAvailable();
    bool IsUpdateNeeded() { return IsUpdateAvailable(); }
    // Tests of the screens: marks a check under way or over and whether it offers an update, without a server.
    void SetCheckState(bool inProgress, bool updateNeeded);

    // --- Download ---
    // The listener of the download's reports; null stops them. Once this returns, a report that was being
    // delivered has finished and no later one reaches the old listener. Any thread.
    void SetListener(IGameUpdateListener* listener);
    // Hands one report to the listener, if any, under the listener's lock. Any thread (the download worker).
    void ReportProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal);
    // Starts the download on its worker (made when needed) unless one is under way; it ends with the report
    // (1, 1, 0, 0).
    void StartDownload();
    // Stops and deletes the download worker (waiting for its run).
    void StopDownload();

    // --- Remote commands and news ---
    // The remote-commands query, on the calling thread: the list is replaced by the answer's commands.
    void FetchRemoteCommands();
    void ClearRemoteCommands();
    int GetRemoteCommandCount() const { return m_remoteCommands.Length(); }
    const RemoteCommand* GetRemoteCommand(int index) const
    {
        return index >= 0 && index < m_remoteCommands.Length() ? m_remoteCommands[index] : nullptr;
    }
    // Appends a copy of the text to the queue.
    void PushNews(const char* text);
    // Removes and returns the last record (the caller owns it from then on); null when the queue is empty.
    NewsEntry* PopNews();
    int GetNewsCount() const { return m_news.Length(); }
    // Null for an index outside 0 .. count - 1.
    NewsEntry* GetNews(int index);
    // Frees both records' entries and the news.
    void ClearAll();
    // Deletes every file the installed record names from the user folder's data, then "data/gu/rev.bin".
    void DeleteUpdatedFiles();

    // The records (tests; the main thread reads them once the check is over).
    RevisionInfo GetLocal();
    RevisionInfo GetRemote();
    void SetRecordsForTests(const RevisionInfo& local, const RevisionInfo& remote);
    int64_t GetTotalBytes() const { return m_totalBytes; }
    int GetFilesToDownload() const { return m_filesToDownload; }
    int GetFilesDownloaded() const { return m_filesDownloaded; }

    // RHttpRequestListener, on the download worker.
    int OnProgress(HttpRequest* request) override;
    void OnDone(HttpRequest* request) override;
    void OnFailed(HttpRequest* request) override;

    Array<NewsEntry*> m_news;

private:
    static void CheckJob(void* self);
    static void DownloadJob(void* self);
    void RunCheck();
    void RunDownload();
    // GETs the query for the command into the user folder's file; true when a whole answer of 200 came.
    bool Query(int command, const char* bodyFile, bool withLanguage);

    std::mutex m_recordLock; // guards m_local and m_remote
    RevisionInfo m_local;
    RevisionInfo m_remote;
    int64_t m_totalBytes = 0;
    int64_t m_doneBytes = 0;
    int32_t m_filesToDownload = 0;
    int32_t m_filesDownloaded = 0;
    uint32_t m_currentSize = 0; // the size of the entry being fetched: a transfer past it is stopped
    bool m_quiet = false;       // the second attempt at a file: no reports
    std::mutex m_listenerLock;
    IGameUpdateListener* m_listener = nullptr;
    WorkerThread* m_downloadWorker = nullptr;
    WorkerThread* m_checkWorker = nullptr;
    std::mutex m_lock; // guards m_checking
    bool m_checking = false;
    bool m_offerForTests = false;
    Array<RemoteCommand*> m_remoteCommands;
};

GameUpdate* GetGameUpdate();
GameUpdate* GetGameUpdateIfAny();
// Deletes the service with the records still queued (tests, shutdown).
void DestroyGameUpdate();

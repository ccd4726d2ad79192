/*
 * Asks the server for a revision record, fetches the files that the installed record lacks, moves
 * them into place and then replaces the installed record; it also reads remote commands and keeps
 * a queue of news. The check and the download each run on a worker and share m_local and m_remote
 * with the main thread, copied under m_recordLock so that no transfer runs with that lock held.
 * The check has to finish before the download starts, since RunDownload works from the m_remote
 * that RunCheck stored.
 */
#include "SDK/GameUpdate/GameUpdate.h"

#include "SDK/GameUpdate/ByteReader.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/WorkerThread.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
GameUpdate* g_gameUpdate = nullptr;

// The two queries use separate body files, so a commands fetch on the calling thread does not
// overwrite the answer the check worker is reading.
constexpr const char* kCheckAnswer = "tmpfile";
constexpr const char* kCommandsAnswer = "tmpfile3";
constexpr const char* kRevisionTemp = "data/gu/rev.bin.tmp";
// A record or a commands answer is small; anything far larger is not one.
constexpr int kAnswerMaxBytes = 4 * 1024 * 1024;
// The smallest entry of a record: version, size, name length and a one-character name.
constexpr int kEntryMinBytes = 13;

// The bytes of a file in the user folder (or found first by the file system); false when missing or too large.
bool ReadGameFile(const char* name, std::vector<uint8_t>& bytes)
{
    File* file = FileSystem::Open(name);
    if (!file)
        return false;
    const bool read = ReadFileBytes(file, bytes, kAnswerMaxBytes);
    file->Close();
    delete file;
    return read;
}

// The bytes carry no terminator of their own, so one is added. The caller owns the result and
// frees it with delete[].
char* CopyBytes(const uint8_t* bytes, int n)
{
    char* text = new char[static_cast<size_t>(n) + 1];
    memcpy(text, bytes, static_cast<size_t>(n));
    text[n] = 0;
    return text;
}
}

// A null text gives an empty string, so entry->text is not null in a record made here.
NewsEntry* NewNewsEntry(const char* text)
{
    NewsEntry* entry = new NewsEntry;
    const size_t n = text ? strlen(text) : 0;
    entry->text = new char[n + 1];
    if (n)
        memcpy(entry->text, text, n);
    entry->text[n] = 0;
    return entry;
}

// Takes null, so the result of PopNews on an empty queue can be passed straight in.
void DeleteNewsEntry(NewsEntry* entry)
{
    if (!entry)
        return;
    delete[] entry->text;
    delete entry;
}

bool IsSafeUpdateName(const char* name)
{
    if (!name || !name[0] || name[0] == '/' || strlen(name) > static_cast<size_t>(REVISION_NAME_MAX) ||
        strchr(name, '\\'))
        return false;
    const char* part = name;
    for (;;)
    {
        // Each pass tests one part between slashes: "a/../b" fails at its second part, while
        // "a//b" and "a/" fail on an empty part. A name such as "..a" passes, since only the exact
        // parts "." and ".." are refused.
        const char* end = strchr(part, '/');
        const size_t n = end ? static_cast<size_t>(end - part) : strlen(part);
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        if (!end)
            return true;
        part = end + 1;
    }
}

void RevisionInfo::Clear()
{
    revision = 0;
    fileCount = 0;
    format = 0;
    entries.clear();
    baseUrl[0] = 0;
    // The text must follow the number, because Query sends revisionText and not revision.
    snprintf(revisionText, sizeof(revisionText), "%d", 0);
}

// Parses into locals and fills the members only after the last entry has passed, so a failure at
// any point leaves the record as Clear made it.
bool RevisionInfo::Read(const uint8_t* bytes, int length)
{
    Clear();
    ByteReader in(bytes, length);
    const int32_t readFormat = in.I32();
    const int32_t readRevision = in.I32();
    const uint32_t count = in.U32();
    const uint32_t urlLength = in.U32();
    // The unsigned comparison with the maximum comes before the cast to int, so a huge length is
    // refused before it could turn negative.
    if (in.shortRead || readFormat != REVISION_FORMAT || urlLength > static_cast<uint32_t>(REVISION_URL_MAX) ||
        static_cast<int>(urlLength) > in.Left())
        return false;
    char url[REVISION_URL_MAX + 1] = {};
    in.Take(url, static_cast<int>(urlLength));
    // A 0 byte inside the URL would cut it short as a C string, and Write, which measures with
    // strlen, would then store another length than was read.
    if (memchr(url, 0, urlLength))
        return false;
    // The count must fit in what is left: a damaged count cannot make millions of entries.
    if (count > static_cast<uint32_t>(in.Left() / kEntryMinBytes))
        return false;
    // With 130 bytes left, a count above 130 / 13 = 10 has been refused by now, so the length of
    // the input bounds this allocation.
    std::vector<ResourceEntry> read(count);
    for (ResourceEntry& entry : read)
    {
        entry.version = in.U32();
        entry.size = in.U32();
        const uint32_t nameLength = in.U32();
        // At most 255 bytes pass, which leaves room in the 256-byte name for the terminator.
        if (in.shortRead || nameLength > static_cast<uint32_t>(REVISION_NAME_MAX) ||
            static_cast<int>(nameLength) > in.Left())
            return false;
        in.Take(entry.name, static_cast<int>(nameLength));
        entry.name[nameLength] = 0;
        // A name that could leave the data folder (or hides a 0 byte) spoils the whole record: nothing is offered.
        if (strlen(entry.name) != nameLength || !IsSafeUpdateName(entry.name))
            return false;
    }
    // From here the read cannot fail. Bytes after the last entry are ignored, and fileCount equals
    // the number of entries.
    format = readFormat;
    revision = readRevision;
    fileCount = static_cast<int32_t>(count);
    entries = std::move(read);
    memcpy(baseUrl, url, sizeof(url));
    // The 12 bytes hold the longest value, "-2147483648", which is 11 characters and a terminator.
    snprintf(revisionText, sizeof(revisionText), "%d", revision);
    return true;
}

// Keeps the field order of Read and writes no terminators, so the bytes read back as the same
// record. A change to one of the two methods needs the same change in the other.
void RevisionInfo::Write(DataBufferExpandable& out) const
{
    out.WriteInt32(format);
    out.WriteInt32(revision);
    out.WriteUInt32(static_cast<uint32_t>(entries.size()));
    const int urlLength = static_cast<int>(strlen(baseUrl));
    out.WriteUInt32(static_cast<uint32_t>(urlLength));
    out.WriteBytes(baseUrl, urlLength);
    for (const ResourceEntry& entry : entries)
    {
        out.WriteUInt32(entry.version);
        out.WriteUInt32(entry.size);
        const int n = static_cast<int>(strlen(entry.name));
        out.WriteUInt32(static_cast<uint32_t>(n));
        out.WriteBytes(entry.name, n);
    }
}

RemoteCommand::~RemoteCommand()
{
    delete[] key;
    delete[] value;
}

// Appends to the list without emptying it. The commands are made with new and belong to whoever
// holds the list; FetchRemoteCommands clears its own list before calling this.
void ReadRemoteCommands(const uint8_t* bytes, int length, Array<RemoteCommand*>& list)
{
    ByteReader in(bytes, length);
    const uint32_t count = in.U32();
    if (in.shortRead || count < 1 || count > static_cast<uint32_t>(REMOTE_COMMANDS_MAX))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t keyLength = in.U32();
        const uint32_t valueLength = in.U32();
        // This check keeps memchr and CopyBytes inside the buffer, as both work on in.data
        // directly and not through the reader.
        if (in.shortRead || keyLength < 1 || keyLength > static_cast<uint32_t>(REMOTE_COMMAND_TEXT_MAX) ||
            valueLength < 1 || valueLength > static_cast<uint32_t>(REMOTE_COMMAND_TEXT_MAX) ||
            static_cast<int64_t>(keyLength) + valueLength > in.Left())
            return;
        // A text holding a 0 byte would read shorter than it was sent (a key "\0x" as an empty one): the
        // command breaks the form, as an empty key does.
        if (memchr(in.data + in.pos, 0, keyLength + valueLength))
            return;
        RemoteCommand* command = new RemoteCommand();
        command->key = CopyBytes(in.data + in.pos, static_cast<int>(keyLength));
        // No destination is given because the bytes are already copied; the call moves in.pos on
        // to the value.
        in.Take(nullptr, static_cast<int>(keyLength));
        command->value = CopyBytes(in.data + in.pos, static_cast<int>(valueLength));
        in.Take(nullptr, static_cast<int>(valueLength));
        list.Add(command);
    }
}

GameUpdate::GameUpdate()
{
    m_local.Clear();
    m_remote.Clear();
    LoadLocalRevision();
}

// The workers are stopped first, because their jobs use this object's records and locks until they
// end.
GameUpdate::~GameUpdate()
{
    StopCheck();
    StopDownload();
    ClearAll();
    ClearRemoteCommands();
}

// The file is read and parsed without the lock, which covers just the final copy. A missing or
// damaged file gives revision 0, so any positive server revision then counts as newer.
void GameUpdate::LoadLocalRevision()
{
    std::vector<uint8_t> bytes;
    RevisionInfo local;
    if (ReadGameFile(kRevisionFile, bytes))
        local.Read(bytes.data(), static_cast<int>(bytes.size()));
    std::lock_guard<std::mutex> hold(m_recordLock);
    m_local = local;
}

void GameUpdate::ClearAll()
{
    {
        std::lock_guard<std::mutex> hold(m_recordLock);
        m_local.entries.clear();
        m_remote.entries.clear();
    }
    for (NewsEntry* entry : m_news)
        DeleteNewsEntry(entry);
    m_news.Clear();
}

// Returns a copy, so the caller can walk the entries without the lock while a worker replaces the
// record.
RevisionInfo GameUpdate::GetLocal()
{
    std::lock_guard<std::mutex> hold(m_recordLock);
    return m_local;
}

RevisionInfo GameUpdate::GetRemote()
{
    std::lock_guard<std::mutex> hold(m_recordLock);
    return m_remote;
}

void GameUpdate::SetRecordsForTests(const RevisionInfo& local, const RevisionInfo& remote)
{
    std::lock_guard<std::mutex> hold(m_recordLock);
    m_local = local;
    m_remote = remote;
}

// Read accepts only format 1, so a record from the server is offered only while the configured
// game version is 1 too. With that, installed revision 4 against a server revision 5 that lists
// files gives true.
bool GameUpdate::IsUpdateAvailable()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_offerForTests)
            return true;
    }
    const int32_t gameVersion = GetServerConfig()->game_version;
    std::lock_guard<std::mutex> hold(m_recordLock);
    return m_local.revision < m_remote.revision && m_remote.fileCount != 0 && m_remote.format == gameVersion;
}

bool GameUpdate::IsCheckDone()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_checking;
}

// While inProgress is set, StartCheck returns at once, because it takes the flag for a check under
// way.
void GameUpdate::SetCheckState(bool inProgress, bool updateNeeded)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_checking = inProgress;
    m_offerForTests = updateNeeded;
}

void GameUpdate::StartCheck()
{
    // CheckJob clears m_checking shortly before its run ends, so the flag can be false while the
    // worker is still busy. Both are therefore tested.
    if (m_checkWorker && !m_checkWorker->IsIdle())
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_checking)
            return;
        // Set before Run, so a caller polling IsCheckDone right after StartCheck does not take the
        // check for finished before it has begun.
        m_checking = true;
    }
    // The check sends the installed revision: read now, when the user folder is surely set.
    LoadLocalRevision();
    if (!m_checkWorker)
    {
        m_checkWorker = new WorkerThread();
        m_checkWorker->callback = &GameUpdate::CheckJob;
        m_checkWorker->userData = this;
    }
    m_checkWorker->Run();
}

void GameUpdate::StopCheck()
{
    if (!m_checkWorker)
        return;
    m_checkWorker->Stop();
    delete m_checkWorker;
    // Null lets StartCheck make a new worker and turns a second StopCheck into a no-op.
    m_checkWorker = nullptr;
}

// The flag is cleared after RunCheck has stored its record, so a thread that sees IsCheckDone turn
// true reads the new m_remote. RunCheck's early returns come back here too, so a failed check also
// ends.
void GameUpdate::CheckJob(void* self)
{
    GameUpdate* update = static_cast<GameUpdate*>(self);
    update->RunCheck();
    std::lock_guard<std::mutex> hold(update->m_lock);
    update->m_checking = false;
}

bool GameUpdate::Query(int command, const char* bodyFile, bool withLanguage)
{
    ServerConfig* config = GetServerConfig();
    char revisionText[sizeof(m_local.revisionText)];
    {
        // The text is copied so that the lock is free again before the request, which can last as
        // long as its timeouts allow.
        std::lock_guard<std::mutex> hold(m_recordLock);
        memcpy(revisionText, m_local.revisionText, sizeof(revisionText));
    }
    ServerRequestParams params;
    params.SetCommand(command);
    params.AddStringCopy("GAME_ID", config->gameIdText);
    params.AddStringCopy("GAME_VERSION", config->gameVersionText);
    params.AddStringCopy("REV", revisionText);
    if (withLanguage)
        params.AddInt("LANG", StrMgr::GetLanguage());
    params.AddStringCopy("ENC", "YES");
    const char* text = params.EncodeScrambled();
    char url[GAME_UPDATE_URL_MAX + 1];
    if (!text || !config->FormatLiveUpdateUrl(text, url, sizeof(url)))
    {
        DebugLog("\nlive update: the query does not fit in a URL");
        return false;
    }
    // Removes an answer left by an earlier query, so that old bytes are not taken for this one.
    FileSystem::RemoveUserFile(bodyFile);
    HttpRequest request;
    request.SetUrl(url);
    request.SetBodyFile(bodyFile);
    request.SetTimeouts(config->connectTimeout, config->requestTimeout, config->lowSpeedTime);
    request.SetCaFile(config->caFile);
    request.Perform();
    // An error page can arrive without a transfer error, so the status is tested besides the
    // result, and an empty body counts as no answer.
    return request.GetResult() == 0 && request.GetHttpStatus() == 200 && request.GetBodyLength() > 0;
}

// A failed query leaves m_remote as it was. An answer that Read refuses stores an empty record
// instead, with revision 0, which withdraws an earlier offer.
void GameUpdate::RunCheck()
{
    if (!Query(1, kCheckAnswer, false))
        return;
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(kCheckAnswer, bytes))
        return;
    RevisionInfo remote;
    if (!remote.Read(bytes.data(), static_cast<int>(bytes.size())))
        DebugLog("\nlive update: the server's revision record is not one this game reads");
    std::lock_guard<std::mutex> hold(m_recordLock);
    m_remote = remote;
}

// The old commands go before the query, so a failed query leaves the list empty. Pointers got
// earlier from GetRemoteCommand are invalid after this call.
void GameUpdate::FetchRemoteCommands()
{
    ClearRemoteCommands();
    if (Query(3, kCommandsAnswer, true))
    {
        std::vector<uint8_t> bytes;
        if (ReadGameFile(kCommandsAnswer, bytes))
            ReadRemoteCommands(bytes.data(), static_cast<int>(bytes.size()), m_remoteCommands);
    }
    FileSystem::RemoveUserFile(kCommandsAnswer);
}

void GameUpdate::ClearRemoteCommands()
{
    for (RemoteCommand* command : m_remoteCommands)
        delete command;
    m_remoteCommands.Clear();
}

void GameUpdate::SetListener(IGameUpdateListener* listener)
{
    std::lock_guard<std::mutex> hold(m_listenerLock);
    m_listener = listener;
}

void GameUpdate::ReportProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal)
{
    // Held through the callback, which is what makes SetListener wait for a running report.
    // OnUpdateProgress must not call SetListener or ReportProgress itself, as a std::mutex cannot
    // be locked again by the thread that holds it.
    std::lock_guard<std::mutex> hold(m_listenerLock);
    if (m_listener)
        m_listener->OnUpdateProgress(fileFraction, totalFraction, bytesDone, bytesTotal);
}

void GameUpdate::StartDownload()
{
    if (!m_downloadWorker)
    {
        m_downloadWorker = new WorkerThread();
        m_downloadWorker->callback = &GameUpdate::DownloadJob;
        m_downloadWorker->userData = this;
    }
    m_downloadWorker->Run();
}

void GameUpdate::StopDownload()
{
    if (!m_downloadWorker)
        return;
    m_downloadWorker->Stop();
    delete m_downloadWorker;
    m_downloadWorker = nullptr;
}

void GameUpdate::DownloadJob(void* self) { static_cast<GameUpdate*>(self)->RunDownload(); }

// Runs in stages: pick the entries to fetch, download them all into the temporary folder, move
// them into data/, then write the new record. No installed file is replaced until every download
// has arrived whole, and the record comes last, so it does not claim files that were not moved.
void GameUpdate::RunDownload()
{
    DebugLog("\nDownloading updates\n");
    RevisionInfo local, remote;
    {
        std::lock_guard<std::mutex> hold(m_recordLock);
        local = m_local;
        remote = m_remote;
    }
    if (local.revision >= remote.revision)
    {
        ReportProgress(1.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    // Points into the local copy remote, so its entries must not be added to or removed while this
    // list is in use.
    std::vector<ResourceEntry*> fetch;
    m_totalBytes = 0;
    m_doneBytes = 0;
    for (ResourceEntry& entry : remote.entries)
    {
        bool installed = false;
        // Name and version must both match: an installed "a.bin" of version 3 does not cover
        // version 4, which is fetched. A difference in size alone does not cause a download.
        for (const ResourceEntry& have : local.entries)
            installed = installed || (have.version == entry.version && strcmp(have.name, entry.name) == 0);
        if (installed)
            continue;
        fetch.push_back(&entry);
        m_totalBytes += entry.size;
    }
    m_filesToDownload = static_cast<int32_t>(fetch.size());
    m_filesDownloaded = 0;

    for (ResourceEntry* entry : fetch)
    {
        DebugLog("\nDownloading update - %s\n", entry->name);
        char url[GAME_UPDATE_URL_MAX + 1];
        char target[512];
        const int urlLength = snprintf(url, sizeof(url), "%s%s", remote.baseUrl, entry->name);
        // The longest path is 14 + 1 + 255 = 270 characters, so the 512 bytes suffice.
        snprintf(target, sizeof(target), "%s/%s", kUpdateTempFolder, entry->name);
        bool whole = false;
        // snprintf returns the length the whole text needs, so 1024 or more means the URL was cut.
        // That can happen, as the base URL alone may have 1024 characters.
        if (urlLength > 0 && urlLength < static_cast<int>(sizeof(url)))
        {
            FileSystem::CreateUserFolder(target);
            // Has to be set before Perform, because OnProgress compares the bytes received with it
            // during the transfer.
            m_currentSize = entry->size;
            // Twice at most: once followed by the listener, once more quietly after a short or long answer.
            for (int attempt = 0; attempt < 2 && !whole; ++attempt)
            {
                FileSystem::RemoveUserFile(target);
                HttpRequest request;
                request.SetUrl(url);
                request.SetBodyFile(target);
                // The second attempt reports nothing, but it too is stopped at the entry's size.
                request.SetListener(this);
                m_quiet = attempt > 0;
                request.Perform();
                // A transfer can end without error and with status 200 yet hold the wrong number
                // of bytes, so the length must equal the entry's size as well.
                whole = request.GetResult() == 0 && request.GetHttpStatus() == 200 &&
                        static_cast<uint32_t>(request.GetBodyLength()) == entry->size;
            }
        }
        else
            DebugLog("\nlive update: the URL of %s is too long", entry->name);
        if (!whole)
        {
            // Abandoned: nothing fetched is kept, nothing installed is touched.
            FileSystem::DeleteUserFolder(kUpdateTempFolder);
            ReportProgress(1.0f, 1.0f, 0.0f, 0.0f);
            return;
        }
        entry->downloaded = true;
        ++m_filesDownloaded;
        m_doneBytes += entry->size;
    }

    DebugLog("\nDownloads completed.\n");
    DebugLog("\ndeleting data\n");
    FileSystem::RemoveUserFile("data/valid");
    bool moveFailed = false;
    // The loop goes on after a failed move, so the remaining files are still tried.
    for (const ResourceEntry* entry : fetch)
    {
        char from[512], to[512];
        snprintf(from, sizeof(from), "%s/%s", kUpdateTempFolder, entry->name);
        snprintf(to, sizeof(to), "data/%s", entry->name);
        DebugLog("\nmoving %s to %s\n", from, to);
        if (!FileSystem::MoveUserFile(from, to))
        {
            DebugLog("\nFAILED TO MOVE UPDATED FILE!");
            moveFailed = true;
        }
    }
    DebugLog("\ncleanup last phase\n");
    // After a failed move the old record stays, so the installed revision still reads as older and
    // the update is offered again. Files already moved stay in place.
    if (!moveFailed)
    {
        // The record written is the one that was read and checked, under a temporary name first.
        DataBufferExpandable bytes(256);
        remote.Write(bytes);
        File* file = FileSystem::CreateUserFile(kRevisionTemp);
        // The folder data/gu may not exist yet, so the file is tried once more after the folder
        // has been made.
        if (!file && FileSystem::CreateUserFolder(kRevisionTemp))
            file = FileSystem::CreateUserFile(kRevisionTemp);
        bool written = false;
        if (file)
        {
            // A short write counts as a failure, so a truncated record does not replace rev.bin.
            written = file->Write(bytes.GetData(), bytes.GetPos()) == bytes.GetPos();
            file->Close();
            delete file;
        }
        // m_local changes only once the file has been replaced, so memory and disk name the same
        // revision.
        if (written && FileSystem::MoveUserFile(kRevisionTemp, kRevisionFile))
        {
            std::lock_guard<std::mutex> hold(m_recordLock);
            m_local = remote;
        }
        else
            FileSystem::RemoveUserFile(kRevisionTemp);
    }
    FileSystem::RemoveUserFile(kCheckAnswer);
    FileSystem::DeleteUserFolder(kUpdateTempFolder);
    // The same report ends a finished, a failed and an abandoned run, so it tells the listener
    // only that the run is over. Whether the update was installed shows in IsUpdateAvailable.
    ReportProgress(1.0f, 1.0f, 0.0f, 0.0f);
}

// Called during Perform on the download worker, which also sets the counters read here. Returning
// 1 stops the transfer and 0 lets it go on.
int GameUpdate::OnProgress(HttpRequest* request)
{
    const float fileFraction = request->GetProgress();
    const double downloaded = request->GetDownloaded();
    // The answer is longer than the entry says: stopped here (it fails the size test).
    if (downloaded > static_cast<double>(m_currentSize))
        return 1;
    if (m_quiet || m_filesToDownload == 0)
        return 0;
    // With 1000 bytes in all, 400 done and 100 of the current file received, the total is 0.5.
    // When all the entries have size 0, finished files are counted instead, so 1 of 4 gives 0.25
    // and nothing is divided by zero.
    const float total = m_totalBytes != 0 ? static_cast<float>((static_cast<double>(m_doneBytes) + downloaded) /
                                                               static_cast<double>(m_totalBytes))
                                          : static_cast<float>(m_filesDownloaded) / static_cast<float>(m_filesToDownload);
    ReportProgress(fileFraction, total, static_cast<float>(static_cast<double>(m_doneBytes) + downloaded),
                   static_cast<float>(m_totalBytes));
    return 0;
}

// The bytes done grow by a file's size once it is whole (a short first answer that is fetched again counts once).
void GameUpdate::OnDone(HttpRequest*) {}

// RunDownload reads the outcome from the request once Perform returns, so there is nothing to do
// here.
void GameUpdate::OnFailed(HttpRequest*) {}

void GameUpdate::PushNews(const char* text) { m_news.Add(NewNewsEntry(text)); }

NewsEntry* GameUpdate::PopNews() { return m_news.IsEmpty() ? nullptr : m_news.Pop(); }

// The queue keeps the record, so the caller must not free it, unlike one taken with PopNews.
NewsEntry* GameUpdate::GetNews(int index) { return index >= 0 && index < m_news.Length() ? m_news[index] : nullptr; }

// Works from the record in memory, which keeps its values afterwards; LoadLocalRevision, which
// StartCheck calls, has to run before GetLocal shows the deletion.
void GameUpdate::DeleteUpdatedFiles()
{
    const RevisionInfo local = GetLocal();
    for (const ResourceEntry& entry : local.entries)
    {
        // Read refuses empty names, but a record given to SetRecordsForTests can hold one, and its
        // path would be the folder "data/" itself.
        if (!entry.name[0])
            continue;
        char path[512];
        snprintf(path, sizeof(path), "data/%s", entry.name);
        DebugLog("\ndeleting %s\n", path);
        FileSystem::RemoveUserFile(path);
    }
    // Goes last, so a run cut short still leaves the list of files on disk for another try.
    FileSystem::RemoveUserFile(kRevisionFile);
}

GameUpdate* GetGameUpdate()
{
    if (!g_gameUpdate)
        g_gameUpdate = new GameUpdate();
    return g_gameUpdate;
}

// Does not make the service: null before the first GetGameUpdate and again after
// DestroyGameUpdate.
GameUpdate* GetGameUpdateIfAny() { return g_gameUpdate; }

// The destructor stops both workers, so this can wait for a running transfer. Pointers got earlier
// from GetGameUpdate are invalid afterwards, and the next call makes a new service.
void DestroyGameUpdate()
{
    delete g_gameUpdate;
    g_gameUpdate = nullptr;
}

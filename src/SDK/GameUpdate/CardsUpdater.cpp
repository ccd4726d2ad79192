/*
 * Sends the server digests of the card files in use and installs the ZIP archive that may come
 * back. Start puts RunJob on a new worker; Run there builds the hash, performs the request, has
 * UnzipCardUpdates install the archive, and ends in SetOutcome on each path. The listener methods
 * update progress and the failure flag meanwhile, and the getters copy single values out for
 * polling. m_lock is a plain std::mutex, so a method must release it before calling another one
 * that locks. The archive is walked twice, once to check it and once to write it.
 */
#include "SDK/GameUpdate/CardsUpdater.h"

#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/WorkerThread.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
CardsUpdater* g_cardsUpdater = nullptr;

constexpr const char* kCardList = "data/configs/cards/cards.lst";
constexpr int kCardNameMax = 255;
constexpr int kEntryNameMax = 256;
constexpr int kCopyBlock = 8192;

// Expects at least 16 bytes in digest and writes 32 lowercase digits: a byte of 10 becomes "0a",
// the leading zero keeping the width fixed.
void WriteDigestHex(DataBufferExpandable& out, const DataBufferExpandable& digest)
{
    // Two digits and the terminator snprintf adds; only the two digits go out.
    char hex[3];
    for (int i = 0; i < 16; ++i)
    {
        snprintf(hex, sizeof(hex), "%02x", digest.GetData()[i]);
        out.WriteBytes(hex, 2);
    }
}

// Digest of the file found under the name, as "prefix:digits:"; false when the file is not found.
bool AppendFileDigest(DataBufferExpandable& out, const char* name, const char* label)
{
    // Opens its own File, so a caller that has the same name open keeps its own object and must
    // close that itself.
    File* file = FileSystem::Open(name);
    if (!file)
        return false;
    std::unique_ptr<DataBufferExpandable> digest(md5wrapper::DigestFileBuffer(file));
    file->Close();
    delete file;
    if (!digest)
        return false;
    out.WriteBytes(label, static_cast<int>(strlen(label)));
    out.WriteBytes(":", 1);
    WriteDigestHex(out, *digest);
    out.WriteBytes(":", 1);
    return true;
}

// An entry name that stays inside the user folder: not empty, relative, no backslash, no empty, "." or ".."
// part (a folder entry ends with one '/').
bool IsPlainEntryName(const std::string& name, bool folder)
{
    // The colon is refused because a name such as "C:x" carries a drive on Windows and would not
    // be relative.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    // Takes off the one closing '/' of a folder, which would otherwise give an empty last part.
    // With "a//" one slash is left, and the loop refuses the empty part after it.
    const std::string body = folder ? name.substr(0, name.size() - 1) : name;
    if (body.empty())
        return false;
    size_t start = 0;
    // The bound is <= so that a body ending in '/' still has its empty last part looked at: for
    // "a/" start reaches 2, which is the size. After a normal last part start is size + 1 and the
    // loop ends.
    while (start <= body.size())
    {
        size_t end = body.find('/', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string part = body.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// A text shorter than the prefix compares unequal, so it gives false without a length check of its
// own.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

// A folder entry may name the cards folder, a folder inside it, or one of the folders leading to it.
bool IsAllowedEntry(const std::string& name, bool folder)
{
    if (!IsPlainEntryName(name, folder))
        return false;
    // The arguments are swapped on purpose: the entry must be a prefix of the cards folder, as
    // "data/" and "data/configs/" are. The closing '/' of a folder name keeps a cut part such as
    // "data/con" from matching.
    if (folder && StartsWith(kCardUpdatesFolder, name.c_str()))
        return true;
    return StartsWith(name, kCardUpdatesFolder) && name.size() > strlen(kCardUpdatesFolder);
}

struct ZipEntry
{
    std::string name;
    bool folder = false;
};

// Lets unique_ptr close the archive on every return of UnzipCardUpdates; unique_ptr does not call
// it for a null handle.
struct ZipCloser
{
    void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

// Reads every entry's name and checks it; false (with the reason logged) when the archive is refused.
bool CheckArchive(unzFile zip, std::vector<ZipEntry>& entries)
{
    unz_global_info64 global = {};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
    {
        DebugLog("\ncould not read file info\n");
        return false;
    }
    // Refuses by the count the archive states before any entry is read; the loop below counts
    // again, so the bound does not depend on that statement.
    if (global.number_entry > static_cast<ZPOS64_T>(CARD_UPDATES_MAX_ENTRIES))
    {
        DebugLog("\ncard archive refused: %llu entries\n", static_cast<unsigned long long>(global.number_entry));
        return false;
    }
    long long total = 0;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK)
    {
        if (static_cast<int>(entries.size()) >= CARD_UPDATES_MAX_ENTRIES)
        {
            DebugLog("\ncard archive refused: more than %d entries\n", CARD_UPDATES_MAX_ENTRIES);
            return false;
        }
        unz_file_info64 info = {};
        // One byte more than the longest accepted name, so a name of 256 characters still has its
        // terminator.
        char name[kEntryNameMax + 1] = {};
        // A name longer than the buffer would be cut, and one with a zero byte inside would look
        // shorter than it is. Comparing strlen with the stored length refuses both, so the name
        // checked is the whole name.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename > static_cast<uLong>(kEntryNameMax) || strlen(name) != info.size_filename)
        {
            DebugLog("\ncould not read file info\n");
            return false;
        }
        ZipEntry entry;
        entry.name = name;
        entry.folder = !entry.name.empty() && entry.name.back() == '/';
        // A symbolic link stored by a Unix archiver: its "content" is a target path, never installed.
        const unsigned long mode = static_cast<unsigned long>(info.external_fa >> 16) & 0170000UL;
        if (mode == 0120000UL || !IsAllowedEntry(entry.name, entry.folder))
        {
            DebugLog("\ncard archive refused: entry %s\n", name);
            return false;
        }
        // The test uses the "_tmp" name because that is the path CopyEntry writes to.
        if (!entry.folder && PathHasLinkBelow(GetUserFolder(), (entry.name + "_tmp").c_str()))
        {
            DebugLog("\ncard archive refused: %s would be written through a link\n", name);
            return false;
        }
        // Sums the stated sizes over all entries; exactly 64 MiB (67108864 bytes) still passes,
        // one byte more does not.
        total += static_cast<long long>(info.uncompressed_size);
        if (total > CARD_UPDATES_MAX_BYTES)
        {
            DebugLog("\ncard archive refused: more than %lld bytes unpacked\n", CARD_UPDATES_MAX_BYTES);
            return false;
        }
        entries.push_back(entry);
        status = unzGoToNextFile(zip);
    }
    // The walk must end at the end of the list; any other status means that some entries were not
    // checked.
    if (status != UNZ_END_OF_LIST_OF_FILE)
    {
        DebugLog("\ncound not read next file\n");
        return false;
    }
    return true;
}

// Copies the current entry into the user folder at tmpName; written counts toward the whole archive's bound.
bool CopyEntry(unzFile zip, const std::string& tmpName, long long& written)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
    {
        DebugLog("\ncould not open file\n");
        return false;
    }
    FileSystem::CreateUserFolder(tmpName.c_str());
    File* out = FileSystem::CreateUserFile(tmpName.c_str());
    if (!out)
    {
        DebugLog("\ncould not open destination file\n");
        unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<char> block(kCopyBlock);
    bool ok = true;
    for (;;)
    {
        // Gives the number of bytes unpacked, 0 at the end of the entry and a negative value on an
        // error.
        const int n = unzReadCurrentFile(zip, block.data(), kCopyBlock);
        if (n < 0)
        {
            DebugLog("\nerror %d\n", n);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The sizes the directory claims are not trusted: the bytes actually unpacked are counted too.
        written += n;
        if (written > CARD_UPDATES_MAX_BYTES || out->Write(block.data(), n) != n)
        {
            DebugLog("\nerror writing %s\n", tmpName.c_str());
            ok = false;
            break;
        }
    }
    // Closed and deleted on success and failure alike, before the caller renames or removes the
    // file by name.
    out->Close();
    delete out;
    // A damaged entry fails its checksum only when closed after a whole read.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}
}

// The second walk relies on the first: entries[i] describes the entry the archive stands on at
// step i, so both must begin at the first file and advance one at a time.
int UnzipCardUpdates(const char* archivePath)
{
    std::unique_ptr<void, ZipCloser> zip(archivePath ? unzOpen64(archivePath) : nullptr);
    if (!zip)
    {
        DebugLog("\n%s: not found\n", archivePath ? archivePath : "(null)");
        return CARD_UNZIP_NOT_FOUND;
    }
    std::vector<ZipEntry> entries;
    if (!CheckArchive(zip.get(), entries))
        return CARD_UNZIP_FAILED;

    // Every file is unpacked beside its target first; only when all were written do they replace the old ones.
    std::vector<std::string> unpacked;
    long long written = 0;
    bool ok = true;
    int status = unzGoToFirstFile(zip.get());
    for (size_t i = 0; ok && i < entries.size() && status == UNZ_OK; ++i)
    {
        const ZipEntry& entry = entries[i];
        if (entry.folder)
        {
            DebugLog("\ndir:%s\n", entry.name.c_str());
            FileSystem::CreateUserFolder(entry.name.c_str());
        }
        else
        {
            DebugLog("\nfile:%s\n", entry.name.c_str());
            const std::string tmpName = entry.name + "_tmp";
            // Recorded before the copy, so that a copy that breaks off halfway has its temporary
            // file removed too.
            unpacked.push_back(entry.name);
            ok = CopyEntry(zip.get(), tmpName, written);
        }
        // No step after the last entry: moving past it returns the end-of-list status, which would
        // be taken for a failure here. With 3 entries it advances after i = 0 and i = 1.
        if (ok && i + 1 < entries.size())
        {
            status = unzGoToNextFile(zip.get());
            if (status != UNZ_OK)
            {
                DebugLog("\ncound not read next file\n");
                ok = false;
            }
        }
    }
    if (!ok)
    {
        for (const std::string& name : unpacked)
            FileSystem::RemoveUserFile((name + "_tmp").c_str());
        return CARD_UNZIP_FAILED;
    }
    // A rename that fails drops its temporary file and the loop goes on with the other names; the
    // result is then CARD_UNZIP_FAILED even if the others were installed.
    for (const std::string& name : unpacked)
    {
        const std::string tmpName = name + "_tmp";
        if (!FileSystem::MoveUserFile(tmpName.c_str(), name.c_str()))
        {
            DebugLog("\ncould not install %s\n", name.c_str());
            FileSystem::RemoveUserFile(tmpName.c_str());
            ok = false;
        }
    }
    return ok ? CARD_UNZIP_OK : CARD_UNZIP_FAILED;
}

// Keeps the list open to read names from it while AppendFileDigest opens each file separately. A
// named card without a file is left out of the hash, since the result of AppendFileDigest is
// ignored in the loop.
void BuildCardsHash(DataBufferExpandable& out)
{
    File* list = FileSystem::Open(kCardList);
    if (!list)
        return;
    if (AppendFileDigest(out, kCardList, "list"))
    {
        list->Seek(0);
        char name[kCardNameMax + 1];
        for (;;)
        {
            const int n = list->ReadLine(name, kCardNameMax);
            if (n <= 0)
                break;
            // Room to spare: the folder takes 19 characters and ".cfg" 4, so a name of 255 makes
            // 278 of the 318 that fit. A path that did not fit would be skipped, not used cut
            // short.
            char path[kCardNameMax + 64];
            if (snprintf(path, sizeof(path), "%s%s.cfg", kCardUpdatesFolder, name) >= static_cast<int>(sizeof(path)))
                continue;
            AppendFileDigest(out, path, name);
        }
    }
    list->Close();
    delete list;
}

CardsUpdater::CardsUpdater() = default;

CardsUpdater::~CardsUpdater()
{
    if (m_worker)
    {
        m_worker->Stop();
        delete m_worker;
        m_worker = nullptr;
    }
}

// A worker whose run has ended stays until the next Start, which replaces it; only one that is not
// idle makes the call return without effect.
void CardsUpdater::Start()
{
    if (m_worker && !m_worker->IsIdle())
        return;
    // The result is not used: Run asks for the configuration again on the worker, and this call
    // comes before that one on the calling thread.
    GetServerConfig();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_progress = 0.0f;
        m_failed = m_finished = m_ok = m_updated = false;
        // Running from here, not only once the worker begins: a poll in between must not see an idle updater.
        m_running = true;
    }
    ++m_startCount;
    if (m_worker)
    {
        m_worker->Stop();
        delete m_worker;
    }
    m_worker = new WorkerThread();
    // The callback and its argument must be set before Run, which lets the worker use them.
    m_worker->callback = &CardsUpdater::RunJob;
    m_worker->userData = this;
    m_worker->Run();
}

void CardsUpdater::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finished = m_ok = m_updated = m_running = false;
    }
    if (m_worker)
    {
        m_worker->Stop();
        delete m_worker;
        m_worker = nullptr;
    }
}

void CardsUpdater::WaitForRun()
{
    if (m_worker)
        m_worker->WaitUntilIdle();
}

void CardsUpdater::Finish(bool ok, bool updated)
{
    // Waits first, because the run ends in SetOutcome itself and would otherwise overwrite the
    // outcome set here. The lock is not held while waiting, as the run needs it to finish.
    WaitForRun();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_progress = 1.0f;
    }
    SetOutcome(ok, updated);
}

// Changes the four flags under one hold of the lock, so once IsRunning gives false after a run,
// the outcome is already in place. It leaves m_failed alone, which therefore still tells of a
// failed transfer. Must be called without m_lock held.
void CardsUpdater::SetOutcome(bool ok, bool updated)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_finished = true;
    m_ok = ok;
    m_updated = updated;
    m_running = false;
}

float CardsUpdater::GetProgress()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

bool CardsUpdater::IsRunning()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running;
}

bool CardsUpdater::IsOk()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_ok;
}

bool CardsUpdater::IsUpdated()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_updated;
}

bool CardsUpdater::IsFinished()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_finished;
}

bool CardsUpdater::IsFailed()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_failed;
}

int CardsUpdater::OnProgress(HttpRequest* request)
{
    const float fraction = request->GetProgress();
    std::lock_guard<std::mutex> hold(m_lock);
    // A negative fraction is shown as 0, so GetProgress does not go below the start of the bar.
    m_progress = fraction < 0.0f ? 0.0f : fraction;
    return 0;
}

void CardsUpdater::OnDone(HttpRequest*)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress = 1.0f;
}

// Does not end the run: Run still goes on to SetOutcome, which sets m_ok again.
void CardsUpdater::OnFailed(HttpRequest*)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_failed = true;
    m_ok = false;
}

// Static so that it fits the worker's plain function pointer; the object comes back through
// userData.
void CardsUpdater::RunJob(void* self) { static_cast<CardsUpdater*>(self)->Run(); }

void CardsUpdater::Run()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_progress = 0.0f;
        m_running = true;
    }
    ServerConfig* config = GetServerConfig();
    char url[1024];
    const bool haveUrl = config->FormatCardsUpdateUrl("", url, sizeof(url));
    // Built before the download, so the digests describe the files as they are before this run
    // installs anything.
    DataBufferExpandable hash(256);
    BuildCardsHash(hash);

    // Leftovers of an earlier run go first; an archive that was unpacked stays on disk until this
    // point of the next run.
    FileSystem::RemoveUserFile(kCardUpdatesArchive);
    FileSystem::RemoveUserFile(kCardUpdatesDownload);
    HttpRequest request;
    request.SetFormMode();
    request.SetListener(this);
    request.SetUrl(haveUrl ? url : "");
    request.SetTimeouts(config->connectTimeout, config->requestTimeout, config->lowSpeedTime);
    request.SetCaFile(config->caFile);
    request.AddFormData("hash", hash.GetData(), hash.GetPos());
    request.SetBodyFile(kCardUpdatesDownload);
    request.Perform();

    // A complete 200 answer with an empty body is the "nothing changed" case: it leaves m_failed
    // clear, though it shares the branch below with failed transfers.
    const bool transferred = request.GetResult() == 0 && request.GetHttpStatus() == 200;
    if (!transferred || request.GetBodyLength() == 0)
    {
        // No archive: a failed or cut transfer leaves no partial one behind, and nothing was installed.
        FileSystem::RemoveUserFile(kCardUpdatesDownload);
        if (!transferred)
        {
            // The scope ends before SetOutcome, which takes the same lock and would otherwise
            // block forever.
            std::lock_guard<std::mutex> hold(m_lock);
            m_failed = true;
        }
        // A failed transfer also ends as ok and not updated, since the installed cards can still
        // be used; IsFailed is what tells it from an answer without changes.
        SetOutcome(true, false);
        return;
    }
    // Complete: only now does it take the archive's name.
    if (!FileSystem::MoveUserFile(kCardUpdatesDownload, kCardUpdatesArchive))
    {
        FileSystem::RemoveUserFile(kCardUpdatesDownload);
        SetOutcome(false, false);
        return;
    }
    // The unzip library opens a path on disk, so the user folder is put in front of the name that
    // FileSystem takes relative to it.
    const std::string path = std::string(GetUserFolder()) + kCardUpdatesArchive;
    const int result = UnzipCardUpdates(path.c_str());
    SetOutcome(result == CARD_UNZIP_OK, result == CARD_UNZIP_OK);
}

// Creation is not locked, so the first call must not run at the same time as another.
CardsUpdater* GetCardsUpdater()
{
    if (!g_cardsUpdater)
        g_cardsUpdater = new CardsUpdater();
    return g_cardsUpdater;
}

void DestroyCardsUpdater()
{
    // The destructor stops the worker before the object goes, as the run uses its members.
    // Pointers taken from GetCardsUpdater earlier are invalid afterwards.
    delete g_cardsUpdater;
    g_cardsUpdater = nullptr;
}

/*
 * Turns a relative name into an open file. FsOpen tries the disk places in turn through
 * FsOpenInFolder, then the pak directories through FsFindMember; OpenFromPak turns a pak hit into
 * a filled FileBuffer. ScanPaks builds the pak directory through minizip, which reads the archive
 * by way of the PakBlock callbacks, while member bytes go through a second reader and, when
 * deflated, through zlib. Directories, open archives and extra folders live in one FsState, which
 * Reset empties. The functions that write, move or delete by user-folder name share FsUserPath,
 * which refuses unfit names before the disk is touched.
 */
#include "SDK/utils/FileSystem.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FilePath.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <zlib.h>

namespace
{
constexpr int kMaxPaks = 64;
constexpr int kMaxPakMemberName = 255;

// Where a member's bytes are and how they are stored, from the pak's directory. The data offset (past
// the member's local header) is learnt through minizip on the member's first open; later opens read the
// stored bytes directly.
struct PakMember
{
    unz64_file_pos position;
    uint64_t size;
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    int method = 0;          // 0 stored, 8 deflated; other methods are refused when opened
    int64_t dataOffset = -1; // -1 until the first open
};

// A pak kept open for the file system's life: reopening it for every member read its end records and
// directory again each time, and minizip's per-member set-up allocates and seeks far more than reading
// the member does. One member is read at a time (loader threads open members too).
struct OpenPak
{
    // Guards the members below and also PakMember::dataOffset, which is filled in on a member's
    // first open.
    std::mutex lock;
    unzFile zip = nullptr;     // the directory, and each member's local header on its first open
    std::unique_ptr<DiskRangeReader> data; // the stored bytes
    z_stream inflater = {};    // raw deflate, reset for every member
    // Set only after inflateInit2 has succeeded, so the destructor does not end an inflater that
    // was never set up.
    bool inflaterReady = false;
    std::vector<unsigned char> packed; // a member's stored bytes, grown to the largest read so far
    ~OpenPak()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
        if (zip)
            unzClose(zip);
    }
};

// A pak's directory, read once: member names as stored and lowered for the case-insensitive fallback.
struct PakEntry
{
    std::string path;
    std::unordered_map<std::string, PakMember> members;
    std::unordered_map<std::string, std::string> lowered; // lowered name -> stored name (first wins)
    // Held by pointer because a mutex cannot be moved, while a PakEntry has to move into the paks
    // vector.
    std::unique_ptr<OpenPak> archive;
};

struct FileSystemState
{
    std::vector<PakEntry> paks;
    std::vector<std::string> extraFolders;
};

FileSystemState& FsState()
{
    // Built on the first call, so it is ready whatever the order in which other static objects are
    // set up.
    static FileSystemState state;
    return state;
}

// minizip's reads of a pak, served from one block read ahead: its default stdio calls seek before every
// directory entry, which drops the stream's buffer, so the 1,600 entries of the game's pak cost two system
// calls each (some 3 ms at every start, before the window). Reads past a block's end read the next block;
// reads larger than a block go to the file directly.
struct PakBlockReader
{
    static constexpr size_t kBlock = 16 * 1024;
    std::unique_ptr<DiskRangeReader> file;
    int64_t size = 0;
    int64_t position = 0;
    // -1 while the block holds nothing usable.
    int64_t blockStart = -1;
    size_t blockLength = 0;
    bool failed = false;
    unsigned char block[kBlock];
};

voidpf ZCALLBACK PakBlockOpen(voidpf, const void* name, int mode)
{
    const int access = mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER;
    struct stat info = {};
    if (access != ZLIB_FILEFUNC_MODE_READ || !name || stat(static_cast<const char*>(name), &info) != 0)
        return nullptr;
    std::unique_ptr<PakBlockReader> reader = std::make_unique<PakBlockReader>();
    reader->file.reset(DiskRangeReader::Open(static_cast<const char*>(name)));
    if (!reader->file)
        return nullptr;
    reader->size = static_cast<int64_t>(info.st_size);
    // Ownership passes to minizip as its stream handle; PakBlockClose deletes it.
    return reader.release();
}

// Gives fewer bytes than asked for at the end of the file or after a failed read. A request may
// span blocks: with bytes 0 to 16383 loaded and the position at 16380, asking for 10 copies 4,
// loads the block starting at 16384 and copies the other 6.
uLong ZCALLBACK PakBlockRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    PakBlockReader& reader = *static_cast<PakBlockReader*>(stream);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uLong done = 0;
    while (done < size && reader.position < reader.size)
    {
        const int64_t left = reader.size - reader.position;
        const uLong wanted = size - done;
        if (wanted >= PakBlockReader::kBlock)
        {
            const size_t n = static_cast<size_t>(static_cast<int64_t>(wanted) < left ? wanted : left);
            if (!reader.file->ReadAt(reader.position, out + done, n))
            {
                reader.failed = true;
                break;
            }
            reader.position += static_cast<int64_t>(n);
            done += static_cast<uLong>(n);
            continue;
        }
        const bool inBlock = reader.blockStart >= 0 && reader.position >= reader.blockStart &&
                             reader.position < reader.blockStart + static_cast<int64_t>(reader.blockLength);
        if (!inBlock)
        {
            const size_t n = static_cast<size_t>(left < static_cast<int64_t>(PakBlockReader::kBlock) ? left
                                                                                                : PakBlockReader::kBlock);
            // Marked empty before the read, because a failed read may already have overwritten
            // part of the block.
            reader.blockStart = -1;
            if (!reader.file->ReadAt(reader.position, reader.block, n))
            {
                reader.failed = true;
                break;
            }
            reader.blockStart = reader.position;
            reader.blockLength = n;
        }
        const size_t offset = static_cast<size_t>(reader.position - reader.blockStart);
        const size_t available = reader.blockLength - offset;
        const size_t n = wanted < available ? static_cast<size_t>(wanted) : available;
        memcpy(out + done, reader.block + offset, n);
        reader.position += static_cast<int64_t>(n);
        done += static_cast<uLong>(n);
    }
    return done;
}

// Fills the write slot of the callback table; PakBlockOpen accepts read mode only, so there is
// nothing to write to.
uLong ZCALLBACK PakBlockWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK PakBlockTell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<PakBlockReader*>(stream)->position);
}

long ZCALLBACK PakBlockSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    PakBlockReader& reader = *static_cast<PakBlockReader*>(stream);
    if (offset > static_cast<ZPOS64_T>(INT64_MAX))
        return -1;
    const int64_t distance = static_cast<int64_t>(offset);
    int64_t target = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_SET)
        target = distance;
    else if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target = reader.position + distance;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target = reader.size + distance;
    else
        return -1;
    // The end itself is a valid position: minizip seeks there and asks for the position to learn
    // the archive's size.
    if (target < 0 || target > reader.size)
        return -1;
    reader.position = target;
    return 0;
}

int ZCALLBACK PakBlockClose(voidpf, voidpf stream)
{
    delete static_cast<PakBlockReader*>(stream);
    return 0;
}

// The failed flag is not cleared once set, so the error is reported until the stream is closed.
int ZCALLBACK PakBlockError(voidpf, voidpf stream) { return static_cast<PakBlockReader*>(stream)->failed ? 1 : 0; }

// Fills members and lowered from the archive's directory and leaves the archive open in
// pak.archive. On false the caller drops the PakEntry, and ~OpenPak closes whatever was opened.
bool FsReadPakDirectory(PakEntry& pak)
{
    pak.archive = std::make_unique<OpenPak>();
    zlib_filefunc64_def io = {PakBlockOpen, PakBlockRead, PakBlockWrite, PakBlockTell,
                              PakBlockSeek, PakBlockClose, PakBlockError, nullptr};
    unzFile zip = unzOpen2_64(pak.path.c_str(), &io);
    if (!zip)
        return false;
    pak.archive->zip = zip;
    // A second reader on the same file, so that reading member bytes does not disturb the position
    // and block that minizip's stream keeps.
    pak.archive->data.reset(DiskRangeReader::Open(pak.path.c_str()));
    if (!pak.archive->data)
        return false;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip))
    {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // minizip adds no ending 0 when the name fills the buffer. A name cut here is still longer
        // than kMaxPakMemberName, so no lookup finds it.
        name[sizeof(name) - 1] = 0;
        PakMember member;
        if (unzGetFilePos64(zip, &member.position) != UNZ_OK)
            continue;
        member.size = info.uncompressed_size;
        member.packedSize = info.compressed_size;
        member.crc = static_cast<uint32_t>(info.crc);
        member.method = static_cast<int>(info.compression_method);
        if (info.flag & 1)
            member.method = -1; // encrypted: never ours
        // The first of two equal names wins. "Card.png" followed by "card.png" gives two members
        // but one lowered entry, which leads to "Card.png".
        if (pak.members.emplace(name, member).second)
            pak.lowered.emplace(LowerAsciiName(name), name);
    }
    return true;
}

// Finds where the member's stored bytes start (minizip reads its local header); false when it cannot.
bool FsLocateMemberData(OpenPak& pak, PakMember& member)
{
    if (member.dataOffset >= 0)
        return true;
    // The last argument opens the member raw: minizip reads the local header but sets up no
    // inflater, and the stream position is then that of the first stored byte.
    if (unzGoToFilePos64(pak.zip, &member.position) != UNZ_OK ||
        unzOpenCurrentFile2(pak.zip, nullptr, nullptr, 1) != UNZ_OK)
        return false;
    const ZPOS64_T offset = unzGetCurrentFileZStreamPos64(pak.zip);
    unzCloseCurrentFile(pak.zip);
    if (offset == 0 || offset > static_cast<ZPOS64_T>(INT64_MAX))
        return false;
    member.dataOffset = static_cast<int64_t>(offset);
    return true;
}

// Reads and unpacks the member into out (member.size bytes). A short read, a damaged stream or a wrong
// checksum gives false: a damaged pak yields no file rather than a half-filled one.
bool FsReadMemberData(OpenPak& pak, const PakMember& member, unsigned char* out)
{
    if (member.method != 0 && member.method != 8)
        return false;
    // A stored member is read straight into out, which holds member.size bytes, so a differing
    // packed size would overrun it or leave it partly filled.
    if (member.packedSize > 0x7FFFFFF0u || (member.method == 0 && member.packedSize != member.size))
        return false;
    const size_t packed = static_cast<size_t>(member.packedSize);
    unsigned char* in = out;
    if (member.method == 8)
    {
        if (pak.packed.size() < packed)
            pak.packed.resize(packed);
        in = pak.packed.data();
    }
    if (!pak.data->ReadAt(member.dataOffset, in, packed))
        return false;
    if (member.method == 8)
    {
        if (!pak.inflaterReady)
        {
            // Negative window bits tell zlib that the data is raw deflate, without a zlib header
            // or trailer, which is how zip archives hold it.
            if (inflateInit2(&pak.inflater, -MAX_WBITS) != Z_OK)
                return false;
            pak.inflaterReady = true;
        }
        else if (inflateReset(&pak.inflater) != Z_OK)
            return false;
        pak.inflater.next_in = in;
        pak.inflater.avail_in = static_cast<uInt>(packed);
        pak.inflater.next_out = out;
        pak.inflater.avail_out = static_cast<uInt>(member.size);
        // The whole input and the whole output are at hand, so a single call must reach the end of
        // the stream; total_out then catches a stream that ends early.
        if (inflate(&pak.inflater, Z_FINISH) != Z_STREAM_END || pak.inflater.total_out != member.size)
            return false;
    }
    // The checksum covers the unpacked bytes, so the same test serves stored and deflated members.
    return crc32(0L, out, static_cast<uInt>(member.size)) == member.crc;
}

// The stored member name for a lookup: exact first, then without regard to case.
const std::string* FsFindMember(const PakEntry& pak, const char* name)
{
    if (strlen(name) > static_cast<size_t>(kMaxPakMemberName))
        return nullptr;
    auto exact = pak.members.find(name);
    if (exact != pak.members.end())
        return &exact->first;
    // The result is the name as stored, since members is keyed by that and not by the lowered
    // form.
    auto lowered = pak.lowered.find(LowerAsciiName(name));
    return lowered != pak.lowered.end() ? &lowered->second : nullptr;
}

File* FsOpenInFolder(const char* prefix, const char* name)
{
    char path[512];
    int n = snprintf(path, sizeof(path), "%s%s", prefix, name);
    // A cut path could name some other file, so a joined path of 512 characters or more is
    // refused.
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return nullptr;
    if (FileDisk* file = FileDisk::OpenRead(path))
        return file;
    char resolved[512];
    if (ResolvePathNoCase(prefix, name, resolved, sizeof(resolved)))
        return FileDisk::OpenRead(resolved);
    return nullptr;
}

// A file counts as present only if it can be opened, the same test that FsOpen applies on disk.
bool FsExistsInFolder(const char* prefix, const char* name)
{
    File* file = FsOpenInFolder(prefix, name);
    delete file;
    return file != nullptr;
}

File* FsOpen(const char* name, bool withUserFolder)
{
    if (!IsSafeRelativeName(name))
        return nullptr;
    // With an empty user folder the bare name would be looked up in the current directory, so this
    // step is skipped.
    if (withUserFolder && *GetUserFolder())
        if (File* file = FsOpenInFolder(GetUserFolder(), name))
            return file;
    if (File* file = FsOpenInFolder(GetDataRoot(), name))
        return file;
    FileSystemState& state = FsState();
    for (const std::string& folder : state.extraFolders)
        if (File* file = FsOpenInFolder(folder.c_str(), name))
            return file;
    // The first pak that lists the name decides: if reading the member fails there, the result is
    // null and later paks are not tried.
    for (int i = 0; i < static_cast<int>(state.paks.size()); ++i)
        if (FsFindMember(state.paks[i], name))
            return FileSystem::OpenFromPak(i, name);
    return nullptr;
}

bool FsExists(const char* name, bool withUserFolder)
{
    if (!IsSafeRelativeName(name))
        return false;
    if (withUserFolder && *GetUserFolder() && FsExistsInFolder(GetUserFolder(), name))
        return true;
    if (FsExistsInFolder(GetDataRoot(), name))
        return true;
    FileSystemState& state = FsState();
    // Paks are asked before the extra folders, unlike in FsOpen. The order cannot change a yes or
    // no answer, and a directory lookup needs no disk access.
    for (const PakEntry& pak : state.paks)
        if (FsFindMember(pak, name))
            return true;
    for (const std::string& folder : state.extraFolders)
        if (FsExistsInFolder(folder.c_str(), name))
            return true;
    return false;
}

// The path may be used only when this returns true: a refused name leaves it unset, and a joined
// text of more than 511 characters is cut.
bool FsUserPath(const char* name, char (&path)[512])
{
    if (!IsSafeRelativeName(name))
        return false;
    int n = snprintf(path, sizeof(path), "%s%s", GetUserFolder(), name);
    return n >= 0 && n < static_cast<int>(sizeof(path));
}
}

bool IsSafeRelativeName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\')
        return false;
    const char* part = name;
    for (;;)
    {
        // Splits at either separator and compares whole components: "a/../b" is refused at its
        // second part, while "a..b/c" passes because "a..b" has length 4.
        size_t len = strcspn(part, "/\\");
        if (len == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!part[len])
            return true;
        part += len + 1;
    }
}

// The data root must be known by now, as the pak path is built from it. The list is emptied first,
// so a missing or unreadable pak leaves no paks rather than the former ones.
void FileSystem::ScanPaks()
{
    FileSystemState& state = FsState();
    state.paks.clear();
    char path[512];
    int n = snprintf(path, sizeof(path), "%spaks/base.pak", GetDataRoot());
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return;
    if (!FileExists(path))
        return;
    PakEntry pak;
    pak.path = path;
    if (!FsReadPakDirectory(pak))
    {
        DebugLog("\nfailed to open zip file %s", path);
        return;
    }
    if (static_cast<int>(state.paks.size()) < kMaxPaks)
        state.paks.push_back(std::move(pak));
}

int FileSystem::GetPakCount() { return static_cast<int>(FsState().paks.size()); }

File* FileSystem::Open(const char* name) { return FsOpen(name, true); }
File* FileSystem::OpenFromData(const char* name) { return FsOpen(name, false); }
bool FileSystem::Exists(const char* name) { return FsExists(name, true); }
bool FileSystem::ExistsInData(const char* name) { return FsExists(name, false); }

FileBuffer* FileSystem::OpenFromPak(int pakIndex, const char* name)
{
    FileSystemState& state = FsState();
    if (pakIndex < 0 || pakIndex >= static_cast<int>(state.paks.size()) || !name)
        return nullptr;
    PakEntry& pak = state.paks[pakIndex];
    const std::string* stored = FsFindMember(pak, name);
    if (!stored)
    {
        DebugLog("\nfile not found in zip file [%s]", name);
        return nullptr;
    }
    // A reference and not a copy, because FsLocateMemberData stores dataOffset in it for later
    // opens.
    PakMember& member = pak.members.at(*stored);
    if (member.size == 0)
    {
        DebugLog("\nuncompressed size is 0");
        return nullptr;
    }
    // The size is cast to int below and the buffer adds one byte; this limit keeps both within
    // int.
    if (member.size > 0x7FFFFFF0u)
        return nullptr;
    // Held until the return, since the minizip handle, the inflater, the packed buffer and
    // dataOffset are shared by all threads that open members of this pak.
    std::lock_guard<std::mutex> hold(pak.archive->lock);
    FileBuffer* buffer = new FileBuffer(stored->c_str());
    // The order matters: the buffer must exist before bytes go into it, and dataOffset is -1 until
    // FsLocateMemberData has found it. The || stops at the first step that fails.
    if (!buffer->Allocate(static_cast<int>(member.size)) || !FsLocateMemberData(*pak.archive, member) ||
        !FsReadMemberData(*pak.archive, member, buffer->GetData()))
    {
        DebugLog("\nfailed to read [%s] from zip file", name);
        delete buffer;
        return nullptr;
    }
    return buffer;
}

File* FileSystem::CreateUserFile(const char* name)
{
    char path[512];
    if (!FsUserPath(name, path))
        return nullptr;
    return FileDisk::OpenWrite(path);
}

File* FileSystem::CreateFile(const char* path) { return FileDisk::OpenWrite(path); }

bool FileSystem::RemoveUserFile(const char* name)
{
    char path[512];
    // The leading :: picks the disk layer's function; a plain RemoveFile would mean the static
    // member of this class.
    return FsUserPath(name, path) && ::RemoveFile(path) == 0;
}

bool FileSystem::RemoveFile(const char* path) { return ::RemoveFile(path) == 0; }

bool FileSystem::MoveUserFile(const char* from, const char* to)
{
    char fromPath[512], toPath[512];
    // Both names are checked before any folder is made, so a refused one leaves the disk
    // unchanged.
    if (!FsUserPath(from, fromPath) || !FsUserPath(to, toPath))
        return false;
    CreateFolderPath(toPath);
    return RenameFile(fromPath, toPath);
}

bool FileSystem::MoveFile(const char* from, const char* to)
{
    // The folders are made where the file goes (to is a full path here, not a user-folder name).
    if (!from || !to)
        return false;
    CreateFolderPath(to);
    return RenameFile(from, to);
}

bool FileSystem::MoveIntoUserFolder(const char* from, const char* to)
{
    char toPath[512];
    // Only the target is checked as a user-folder name; from is used as a path just as it stands.
    if (!FsUserPath(to, toPath))
        return false;
    CreateFolderPath(toPath);
    return RenameFile(from, toPath);
}

bool FileSystem::CreateUserFolder(const char* name)
{
    char path[512];
    if (FsUserPath(name, path))
        CreateFolderPath(path);
    return true;
}

void FileSystem::DeleteUserFolder(const char* name)
{
    char path[512];
    // A refused name deletes nothing. That includes the empty name, which would otherwise stand
    // for the whole user folder.
    if (FsUserPath(name, path))
        DeleteFolderRecursive(path);
}

void FileSystem::AddFolder(const char* path)
{
    if (!path || !*path)
        return;
    FileSystemState& state = FsState();
    for (const std::string& folder : state.extraFolders)
        if (folder == path)
            return;
    state.extraFolders.push_back(path);
}

const char* FileSystem::GetUserFolder() { return ::GetUserFolder(); }
const char* FileSystem::GetRootPath() { return GetDataRoot(); }

void FileSystem::Reset()
{
    FileSystemState& state = FsState();
    // Destroying the entries also closes their archives through ~OpenPak, so no other thread may
    // be reading a member at this point.
    state.paks.clear();
    state.extraFolders.clear();
    ResetCheckList();
}

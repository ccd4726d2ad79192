#include "SDK/utils/FileSystem.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileDisk.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <minizip/unzip.h>

namespace
{
constexpr int kMaxPaks = 64;
constexpr int kMaxPakMemberName = 255;

struct PakMember
{
    unz64_file_pos position;
    uint64_t size;
};

// The archive handle of a pak, open for the file system's life: reopening it for every member would read
// its end records and directory again each time. minizip keeps one read position per handle, so one
// member is read at a time (loader threads open members too).
struct OpenPak
{
    std::mutex lock;
    unzFile zip = nullptr;
    ~OpenPak()
    {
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
    std::unique_ptr<OpenPak> archive;
};

struct FileSystemState
{
    std::vector<PakEntry> paks;
    std::vector<std::string> extraFolders;
};

FileSystemState& FsState()
{
    static FileSystemState state;
    return state;
}

std::string FsLower(const char* s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool FsReadPakDirectory(PakEntry& pak)
{
    pak.archive = std::make_unique<OpenPak>();
    unzFile zip = unzOpen64(pak.path.c_str());
    if (!zip)
        return false;
    pak.archive->zip = zip;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip))
    {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        name[sizeof(name) - 1] = 0;
        PakMember member;
        if (unzGetFilePos64(zip, &member.position) != UNZ_OK)
            continue;
        member.size = info.uncompressed_size;
        if (pak.members.emplace(name, member).second)
            pak.lowered.emplace(FsLower(name), name);
    }
    return true;
}

// The stored member name for a lookup: exact first, then without regard to case.
const std::string* FsFindMember(const PakEntry& pak, const char* name)
{
    if (strlen(name) > static_cast<size_t>(kMaxPakMemberName))
        return nullptr;
    auto exact = pak.members.find(name);
    if (exact != pak.members.end())
        return &exact->first;
    auto lowered = pak.lowered.find(FsLower(name));
    return lowered != pak.lowered.end() ? &lowered->second : nullptr;
}

File* FsOpenInFolder(const char* prefix, const char* name)
{
    char path[512];
    int n = snprintf(path, sizeof(path), "%s%s", prefix, name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return nullptr;
    if (FileDisk* file = FileDisk::OpenRead(path))
        return file;
    char resolved[512];
    if (ResolvePathNoCase(prefix, name, resolved, sizeof(resolved)))
        return FileDisk::OpenRead(resolved);
    return nullptr;
}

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
    if (withUserFolder && *GetUserFolder())
        if (File* file = FsOpenInFolder(GetUserFolder(), name))
            return file;
    if (File* file = FsOpenInFolder(GetDataRoot(), name))
        return file;
    FileSystemState& state = FsState();
    for (const std::string& folder : state.extraFolders)
        if (File* file = FsOpenInFolder(folder.c_str(), name))
            return file;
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
    for (const PakEntry& pak : state.paks)
        if (FsFindMember(pak, name))
            return true;
    for (const std::string& folder : state.extraFolders)
        if (FsExistsInFolder(folder.c_str(), name))
            return true;
    return false;
}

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
        size_t len = strcspn(part, "/\\");
        if (len == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!part[len])
            return true;
        part += len + 1;
    }
}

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
    const PakEntry& pak = state.paks[pakIndex];
    const std::string* stored = FsFindMember(pak, name);
    if (!stored)
    {
        DebugLog("\nfile not found in zip file [%s]", name);
        return nullptr;
    }
    const PakMember& member = pak.members.at(*stored);
    if (member.size == 0)
    {
        DebugLog("\nuncompressed size is 0");
        return nullptr;
    }
    if (member.size > 0x7FFFFFF0u)
        return nullptr;
    std::lock_guard<std::mutex> hold(pak.archive->lock);
    unzFile zip = pak.archive->zip;
    FileBuffer* buffer = nullptr;
    if (unzGoToFilePos64(zip, &member.position) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
    {
        buffer = new FileBuffer(stored->c_str());
        int size = static_cast<int>(member.size);
        bool ok = buffer->Allocate(size);
        int got = 0;
        while (ok && got < size)
        {
            int r = unzReadCurrentFile(zip, buffer->GetData() + got, static_cast<unsigned>(size - got));
            if (r <= 0)
                break;
            got += r;
        }
        // A short or failed inflate (damaged pak) gives no file rather than a half-filled one.
        if (unzCloseCurrentFile(zip) != UNZ_OK || !ok || got != size)
        {
            DebugLog("\nfailed to read [%s] from zip file", name);
            delete buffer;
            buffer = nullptr;
        }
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
    return FsUserPath(name, path) && ::RemoveFile(path) == 0;
}

bool FileSystem::RemoveFile(const char* path) { return ::RemoveFile(path) == 0; }

bool FileSystem::MoveUserFile(const char* from, const char* to)
{
    char fromPath[512], toPath[512];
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
    state.paks.clear();
    state.extraFolders.clear();
    ResetCheckList();
}

// Root folders and folder services over POSIX.
#include "SDK/utils/DiskFolders.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
char g_dataRoot[512] = "../";
char g_userFolder[512] = "";

void DiskSetRoot(char (&root)[512], const char* path)
{
    if (!path || strlen(path) >= sizeof(root))
    {
        DebugLog("\nfolder path refused (too long or null)");
        return;
    }
    snprintf(root, sizeof(root), "%s", path);
}

// Lowered listings of the folders that case-insensitive lookups have read, so that a miss costs a hash
// lookup instead of a walk over the whole folder. A folder is known by device and inode, which survives
// changes of the current folder and other spellings of its path. A listing is read again when the folder's
// modification time moves (a change by anyone) and dropped when our own file calls create, move or delete
// in it (changes within one tick of the file system's clock leave the time alone). Any thread may look up.
struct FolderKey
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey& o) const { return device == o.device && inode == o.inode; }
};

struct FolderKeyHash
{
    size_t operator()(const FolderKey& k) const
    {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(k.inode) * 1000003ULL ^
                                               static_cast<unsigned long long>(k.device));
    }
};

struct FolderListing
{
    timespec modified;
    std::unordered_map<std::string, std::string> names; // lowered name -> name on disk (first read wins)
};

std::mutex g_listingMutex;
std::unordered_map<FolderKey, FolderListing, FolderKeyHash> g_listings;

std::string LowerAscii(const char* text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The folder that holds path: everything up to its last '/', or "." without one.
std::string ParentFolderOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash)
        return ".";
    if (slash == path)
        return "/";
    return std::string(path, static_cast<size_t>(slash - path));
}

void ForgetListingOfFolder(const char* folder)
{
    struct stat st;
    if (stat(folder, &st) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_listingMutex);
    g_listings.erase(FolderKey{st.st_dev, st.st_ino});
}

void ForgetListingOfParent(const char* path)
{
    if (path)
        ForgetListingOfFolder(ParentFolderOf(path).c_str());
}

// The name on disk in folder that matches wanted without regard to case; false when none does.
bool FindInFolderNoCase(const char* folder, const char* wanted, char (&found)[256])
{
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const FolderKey key{st.st_dev, st.st_ino};
    const std::string lowered = LowerAscii(wanted);
    std::lock_guard<std::mutex> lock(g_listingMutex);
    auto it = g_listings.find(key);
    if (it == g_listings.end() || !SameTime(it->second.modified, st.st_mtim))
    {
        DIR* dir = opendir(folder);
        if (!dir)
            return false;
        FolderListing listing;
        listing.modified = st.st_mtim;
        while (dirent* entry = readdir(dir))
            listing.names.emplace(LowerAscii(entry->d_name), entry->d_name);
        closedir(dir);
        it = g_listings.insert_or_assign(key, std::move(listing)).first;
    }
    auto name = it->second.names.find(lowered);
    if (name == it->second.names.end())
        return false;
    snprintf(found, sizeof(found), "%s", name->second.c_str());
    return true;
}

bool DiskIsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void DiskDeleteTree(int parentFd, const char* name)
{
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        close(fd);
        return;
    }
    while (dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            DiskDeleteTree(fd, entry->d_name);
            unlinkat(fd, entry->d_name, AT_REMOVEDIR);
        }
        else
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir); // closes fd
}
}

const char* GetDataRoot() { return g_dataRoot; }
const char* GetUserFolder() { return g_userFolder; }
void SetDataRoot(const char* path) { DiskSetRoot(g_dataRoot, path); }
void SetUserFolder(const char* path) { DiskSetRoot(g_userFolder, path); }

void SetFolders(const char*, const char* userFolder)
{
    SetDataRoot("../");
    SetUserFolder(userFolder);
}

bool CreateFolderPath(const char* path)
{
    if (!path)
        return true;
    char partial[512];
    size_t n = strlen(path);
    if (n >= sizeof(partial))
        n = sizeof(partial) - 1;
    for (size_t i = 0; i < n; ++i)
    {
        if (path[i] != '/' || i == 0)
            continue;
        memcpy(partial, path, i);
        partial[i] = 0;
        if (mkdir(partial, 0755) == 0)
        {
            ForgetListingOfParent(partial);
            ForgetListingOfFolder(partial); // a new folder may reuse a deleted one's inode
        }
    }
    return true;
}

bool DeleteFolderRecursive(const char* folder)
{
    if (!folder || !*folder)
        return true;
    DiskDeleteTree(AT_FDCWD, folder);
    int result = rmdir(folder);
    ForgetFolderListings(); // every folder of the tree is gone, and its inodes may come back as others'

    DebugLog("\nremoved folder %s: %d", folder, result);
    return true;
}

bool FileExists(const char* path)
{
    if (!path)
        return false;
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    fclose(f);
    return !DiskIsFolder(path);
}

int RemoveFile(const char* path)
{
    if (!path)
        return -1;
    int result = remove(path);
    ForgetListingOfParent(path);
    return result;
}

bool RenameFile(const char* from, const char* to)
{
    if (!from || !to || rename(from, to) != 0)
        return false;
    ForgetListingOfParent(from);
    ForgetListingOfParent(to);
    return true;
}

void ForgetFolderListingOf(const char* path) { ForgetListingOfParent(path); }

void ForgetFolderListings()
{
    std::lock_guard<std::mutex> lock(g_listingMutex);
    g_listings.clear();
}

bool ResolvePathNoCase(const char* prefix, const char* name, char* out, int capacity)
{
    if (!prefix || !name || capacity <= 0)
        return false;
    int len = snprintf(out, static_cast<size_t>(capacity), "%s", prefix);
    if (len < 0 || len >= capacity)
        return false;
    const char* part = name;
    while (*part)
    {
        const char* slash = strchr(part, '/');
        size_t partLen = slash ? static_cast<size_t>(slash - part) : strlen(part);
        bool last = !slash;
        if (partLen == 0)
        {
            if (last)
                break;
            part = slash + 1;
            continue;
        }
        char wanted[256];
        if (partLen >= sizeof(wanted))
            return false;
        memcpy(wanted, part, partLen);
        wanted[partLen] = 0;
        // Exact component first.
        char candidate[512];
        int n = snprintf(candidate, sizeof(candidate), "%s%s", out, wanted);
        if (n < 0 || n >= static_cast<int>(sizeof(candidate)))
            return false;
        struct stat st;
        const char* found = nullptr;
        char matched[256];
        if (stat(candidate, &st) == 0)
            found = wanted;
        else if (FindInFolderNoCase(len > 0 ? out : ".", wanted, matched))
            found = matched;
        else
            return false;
        n = snprintf(out + len, static_cast<size_t>(capacity - len), "%s%s", found, last ? "" : "/");
        if (n < 0 || n >= capacity - len)
            return false;
        len += n;
        if (last)
            break;
        part = slash + 1;
    }
    return true;
}

int ListSoundFiles(Array<char*>& list)
{
    char folder[600];
    snprintf(folder, sizeof(folder), "%s%s", g_userFolder, "sounds");
    DIR* dir = opendir(folder);
    if (!dir)
        return 0;
    int added = 0;
    while (dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        char path[1024];
        snprintf(path, sizeof(path), "%s/%s", folder, entry->d_name);
        if (DiskIsFolder(path))
            continue;
        snprintf(path, sizeof(path), "%s/%s", "sounds", entry->d_name);
        list.Add(StrDup(path));
        ++added;
    }
    closedir(dir);
    return added;
}

FileTime GetFileTime(const char* path)
{
    FileTime time = {};
    struct stat st;
    struct tm utc;
    if (!path || stat(path, &st) != 0 || !gmtime_r(&st.st_mtime, &utc))
        return time;
    time.day = static_cast<uint8_t>(utc.tm_mday);
    time.month = static_cast<uint8_t>(utc.tm_mon + 1);
    time.hour = static_cast<uint8_t>(utc.tm_hour);
    time.minute = static_cast<uint8_t>(utc.tm_min);
    time.second = static_cast<uint8_t>(utc.tm_sec);
    time.year = static_cast<uint16_t>(utc.tm_year + 1900);
    return time;
}

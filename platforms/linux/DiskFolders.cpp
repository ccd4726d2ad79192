// Root folders and folder services over POSIX.
#include "SDK/utils/DiskFolders.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// Listings of the folders that case-insensitive lookups have read, so that a lookup costs hash lookups
// instead of a walk over the whole folder per miss. A folder is known by its absolute, lexically normal
// path (changes of the current folder do not confuse two folders). A listing is read once and dropped when
// our own file calls create, move or delete in that folder; changes made by other programs are not seen
// until then (the data does not change under a running game). A name a stale listing still holds gives a
// path that fails to open, as a missing file does. Any thread may look up.
struct FolderListing
{
    std::unordered_set<std::string> exact;              // names as on disk
    std::unordered_map<std::string, std::string> lowered; // lowered name -> name on disk (first read wins)
};

std::mutex g_listingMutex;
std::unordered_map<std::string, FolderListing> g_listings;

// The key of a folder: its absolute, lexically normal path without a trailing '/'; empty on failure.
std::string FolderKeyOf(const char* folder)
{
    std::string path;
    if (folder[0] != '/')
    {
        char cwd[1024];
        if (!getcwd(cwd, sizeof(cwd)))
            return std::string();
        path = cwd;
        path += '/';
    }
    path += folder;
    std::string key = std::filesystem::path(path).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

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
    const std::string key = FolderKeyOf(folder);
    std::lock_guard<std::mutex> lock(g_listingMutex);
    g_listings.erase(key);
}

void ForgetListingOfParent(const char* path)
{
    if (path)
        ForgetListingOfFolder(ParentFolderOf(path).c_str());
}

// The name on disk in the folder (path for reading it, key for the listing) that is wanted exactly, or
// else matches it without regard to case; false when none does.
bool FindInFolder(const std::string& key, const char* folder, const char* wanted, char (&found)[256])
{
    std::lock_guard<std::mutex> lock(g_listingMutex);
    auto it = g_listings.find(key);
    if (it == g_listings.end())
    {
        DIR* dir = opendir(folder);
        if (!dir)
            return false;
        FolderListing listing;
        while (dirent* entry = readdir(dir))
        {
            listing.exact.emplace(entry->d_name);
            listing.lowered.emplace(LowerAsciiName(entry->d_name), entry->d_name);
        }
        closedir(dir);
        it = g_listings.emplace(key, std::move(listing)).first;
    }
    const FolderListing& listing = it->second;
    if (listing.exact.count(wanted))
    {
        snprintf(found, sizeof(found), "%s", wanted);
        return true;
    }
    auto name = listing.lowered.find(LowerAsciiName(wanted));
    if (name == listing.lowered.end())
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
            ForgetListingOfFolder(partial); // a folder made again where one was deleted by other means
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
    ForgetFolderListings(); // every folder of the tree is gone

    DebugLog("\nremoved folder %s: %d", folder, result);
    return true;
}

bool PathHasLinkBelow(const char* root, const char* relative)
{
    if (!root || !relative)
        return false;
    std::string path = root;
    const size_t rootLength = path.size();
    path += relative;
    for (size_t i = rootLength; i <= path.size(); ++i)
    {
        if (i < path.size() && path[i] != '/')
            continue;
        if (i == rootLength)
            continue;
        const std::string part = path.substr(0, i);
        struct stat info;
        if (lstat(part.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

bool FileExists(const char* path)
{
    if (!path)
        return false;
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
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
    std::string key = FolderKeyOf(len > 0 ? out : ".");
    if (key.empty())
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
        // The exact name first, then one that differs only in case.
        char found[256];
        if (!FindInFolder(key, len > 0 ? out : ".", wanted, found))
            return false;
        if (key.size() > 1)
            key += '/';
        key += found;
        int n = snprintf(out + len, static_cast<size_t>(capacity - len), "%s%s", found, last ? "" : "/");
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

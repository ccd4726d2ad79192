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
#include <fcntl.h>
#include <strings.h>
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
        mkdir(partial, 0755);
    }
    return true;
}

bool DeleteFolderRecursive(const char* folder)
{
    if (!folder || !*folder)
        return true;
    DiskDeleteTree(AT_FDCWD, folder);
    int result = rmdir(folder);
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

int RemoveFile(const char* path) { return path ? remove(path) : -1; }

bool RenameFile(const char* from, const char* to) { return from && to && rename(from, to) == 0; }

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
        else
        {
            DIR* dir = opendir(len > 0 ? out : ".");
            if (!dir)
                return false;
            while (dirent* entry = readdir(dir))
            {
                if (strcasecmp(entry->d_name, wanted) == 0)
                {
                    snprintf(matched, sizeof(matched), "%s", entry->d_name);
                    found = matched;
                    break;
                }
            }
            closedir(dir);
        }
        if (!found)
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

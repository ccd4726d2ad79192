/*
 * Replaces files in one step and reads them back under a size limit. BeginPrivateFile gives a
 * stream on a temporary name beside the target; EndPrivateFile, which needs the same path, syncs
 * it and renames it over the target, or deletes it after a failure. ReadUserFile sorts a file into
 * missing, damaged or read, and ReadUserFileOrSetAside has a damaged one renamed through
 * KeepFileAside, which keeps a numbered row of older copies.
 */
#include "SDK/utils/PrivateFile.h"

#include "SDK/utils/Debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A rename is only durable once the folder holding the name is on the disk too.
void SyncFolderOf(const char* path)
{
    std::string folder = path;
    const size_t slash = folder.rfind('/');
    // "cfg/a.dat" gives "cfg", "/a.dat" gives "/" and "a.dat" gives ".".
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

std::string AsideName(const char* path, const char* suffix, int number)
{
    // For "a.dat" and ".bad", number 0 gives "a.dat.bad" and number 2 gives "a.dat.bad.2".
    std::string name = std::string(path) + suffix;
    if (number > 0)
        name += "." + std::to_string(number);
    return name;
}
}

FILE* BeginPrivateFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    const std::string temp = std::string(path) + ".tmp";
    // O_NOFOLLOW makes a link at the temporary name fail to open, instead of emptying the file it
    // points to.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    fchmod(fd, S_IRUSR | S_IWUSR); // a leftover temporary file keeps its old mode otherwise
    FILE* stream = fdopen(fd, "w");
    // After a successful fdopen, fclose closes the descriptor too; only on failure is it still
    // ours to close.
    if (!stream)
        close(fd);
    return stream;
}

bool EndPrivateFile(FILE* stream, const char* path, bool ok)
{
    if (!stream)
        return false;
    const std::string temp = std::string(path) + ".tmp";
    // The order matters: fflush hands the buffer to the system, fsync puts it on the disk, and
    // only then may the rename happen. Otherwise a crash could leave the final name on incomplete
    // content.
    if (fflush(stream) != 0)
        ok = false;
    if (ok && fsync(fileno(stream)) != 0)
        ok = false;
    if (fclose(stream) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), path) == 0)
    {
        SyncFolderOf(path);
        return true;
    }
    // After any failure the target keeps its old content and just the temporary file goes.
    remove(temp.c_str());
    return false;
}

bool WritePrivateFile(const char* path, const void* data, size_t size)
{
    FILE* stream = BeginPrivateFile(path);
    if (!stream)
        return false;
    // A short write is passed on as false, so that EndPrivateFile still closes the stream and
    // removes the temporary file. Size 0 skips fwrite and leaves an empty file.
    return EndPrivateFile(stream, path, size == 0 || fwrite(data, 1, size, stream) == size);
}

std::string KeepDamagedFile(const char* path) { return KeepFileAside(path, ".bad"); }

std::string KeepFileAside(const char* path, const char* suffix)
{
    if (!path || !*path || !suffix)
        return std::string();
    struct stat info = {};
    // Leaving before the shift keeps a missing file from pushing the older copies along. lstat
    // looks at a link itself, so a dangling one still counts as present.
    if (lstat(path, &info) != 0)
        return std::string();
    // With a limit of 3, ".bad.2" is deleted, ".bad.1" becomes ".bad.2" and ".bad" becomes
    // ".bad.1". Going from the highest number down keeps a copy from being overwritten; gaps in
    // the row merely make a rename fail.
    remove(AsideName(path, suffix, kKeptBadCopies - 1).c_str());
    for (int number = kKeptBadCopies - 2; number >= 0; --number)
        rename(AsideName(path, suffix, number).c_str(), AsideName(path, suffix, number + 1).c_str());
    const std::string aside = AsideName(path, suffix, 0);
    if (rename(path, aside.c_str()) != 0)
        return std::string();
    SyncFolderOf(path);
    return aside;
}

UserFileRead ReadUserFile(const char* path, size_t maxBytes, std::string* bytes, std::string* reason)
{
    // Both output pointers must be valid; they are used without a test.
    bytes->clear();
    reason->clear();
    if (!path || !*path)
    {
        *reason = "has no name";
        return UserFileRead::Damaged;
    }
    // Non-blocking, so that a pipe of that name cannot hold the start-up; no link is followed.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
    {
        const int error = errno;
        if (error == ENOENT)
            return UserFileRead::Missing;
        *reason = error == ELOOP ? std::string("is a link, not a file")
                                 : "cannot be opened (" + std::string(strerror(error)) + ")";
        return UserFileRead::Damaged;
    }
    struct stat info = {};
    // The check uses the open descriptor, so it concerns the very file that is read next. A
    // directory opens without error and is turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        *reason = "is not a regular file";
        return UserFileRead::Damaged;
    }
    // Reading stops once the file is past the limit: a huge file costs no more than the limit.
    char piece[4096];
    for (;;)
    {
        const ssize_t got = read(fd, piece, sizeof(piece));
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            *reason = "cannot be read (" + std::string(strerror(errno)) + ")";
            close(fd);
            bytes->clear();
            return UserFileRead::Damaged;
        }
        bytes->append(piece, static_cast<size_t>(got));
        // A file of exactly maxBytes passes: with 5000, reads of 4096 and 904 bytes are accepted,
        // and one byte more is damaged.
        if (bytes->size() > maxBytes)
        {
            *reason = "is longer than " + std::to_string(maxBytes) + " bytes";
            close(fd);
            bytes->clear();
            return UserFileRead::Damaged;
        }
    }
    close(fd);
    return UserFileRead::Read;
}

UserFileRead ReadUserFileOrSetAside(const char* path, size_t maxBytes, std::string* bytes)
{
    std::string reason;
    const UserFileRead read = ReadUserFile(path, maxBytes, bytes, &reason);
    // A missing file is no damage and moves nothing. The result stays Damaged even if the file
    // could not be moved.
    if (read == UserFileRead::Damaged)
        SetDamagedFileAside(path, reason.c_str());
    return read;
}

std::string SetDamagedFileAside(const char* path, const char* reason)
{
    const std::string bad = KeepDamagedFile(path);
    // Only this branch can see a null path, because KeepFileAside returns an empty name for it.
    if (bad.empty())
        DebugLog("\n%s %s: it cannot be moved aside", path ? path : "(null)", reason ? reason : "is damaged");
    else
        DebugLog("\n%s %s: kept aside as %s", path, reason ? reason : "is damaged", bad.c_str());
    return bad;
}

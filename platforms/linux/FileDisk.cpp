// FileDisk over C stdio.
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/DiskFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Returns an open descriptor that the caller must close, or -1. The type is checked on the open
// descriptor, not on the path, so the file examined is the very one that gets read.
int OpenRegularFileForReading(const char* path)
{
    if (!path)
        return -1;
    // Without O_NONBLOCK, opening a FIFO waits for a writer: a data path that is a pipe would hang the game.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        // Folders, pipes and devices are not files here.
        close(fd);
        return -1;
    }
    // The flag was needed for the open alone; the other status flags are kept as they are.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

FileDisk::FileDisk(FILE* stream, const char* path, int size) : m_stream(stream), m_size(size)
{
    snprintf(m_path, sizeof(m_path), "%s", path);
}

FileDisk::~FileDisk() { Close(); }

FileDisk* FileDisk::OpenRead(const char* path)
{
    if (!path || strlen(path) > static_cast<size_t>(kMaxDiskPath))
        return nullptr;
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    // Once fdopen succeeds the stream owns the descriptor and fclose closes both; when it fails
    // the descriptor is still ours to close.
    FILE* stream = fdopen(fd, "rb");
    if (!stream)
    {
        close(fd);
        return nullptr;
    }
    // The size is the position at the end of the file, and the second seek puts the first Read
    // back at byte 0. The limit is the largest value m_size, an int, can hold.
    long size = 0;
    if (fseek(stream, 0, SEEK_END) != 0 || (size = ftell(stream)) < 0 || size > 0x7FFFFFFF ||
        fseek(stream, 0, SEEK_SET) != 0)
    {
        // Files over 2 GB are not ours.
        fclose(stream);
        return nullptr;
    }
    return new FileDisk(stream, path, static_cast<int>(size));
}

FileDisk* FileDisk::OpenWrite(const char* path)
{
    if (!path || strlen(path) > static_cast<size_t>(kMaxDiskPath))
        return nullptr;
    FILE* stream = fopen(path, "wb");
    if (!stream)
        return nullptr;
    // "wb" creates the file or empties it, so what was remembered of its folder may no longer
    // hold.
    ForgetFolderListingOf(path);
    return new FileDisk(stream, path, 0);
}

void FileDisk::Close()
{
    if (m_stream)
    {
        fclose(m_stream);
        // Makes a second Close, such as the destructor's, do nothing, and lets later calls answer
        // -1.
        m_stream = nullptr;
    }
}

int FileDisk::Read(void* destination, int n)
{
    if (!m_stream)
        return -1;
    if (n <= 0)
        return 0;
    // Fewer than n bytes means the end of the file or a read error; the count does not tell which.
    return static_cast<int>(fread(destination, 1, static_cast<size_t>(n), m_stream));
}

int FileDisk::Seek(int offset)
{
    if (!m_stream)
        return -1;
    return fseek(m_stream, offset, SEEK_SET);
}

int FileDisk::Write(const void* data, int n)
{
    if (!m_stream)
        return -1;
    if (n <= 0)
        return 0;
    return static_cast<int>(fwrite(data, 1, static_cast<size_t>(n), m_stream));
}

int FileDisk::Tell()
{
    if (!m_stream)
        return -1;
    return static_cast<int>(ftell(m_stream));
}

DiskRangeReader* DiskRangeReader::Open(const char* path)
{
    if (!path || strlen(path) > static_cast<size_t>(kMaxDiskPath))
        return nullptr;
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    return new DiskRangeReader(fd);
}

DiskRangeReader::~DiskRangeReader() { close(m_fd); }

// All or nothing: true only when the whole range was read, though a failed call may have filled
// part of destination. pread leaves the descriptor's position alone, so no call depends on an
// earlier one.
bool DiskRangeReader::ReadAt(int64_t offset, void* destination, size_t size)
{
    if (offset < 0)
        return false;
    auto* out = static_cast<unsigned char*>(destination);
    while (size > 0)
    {
        ssize_t got = pread(m_fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: 20 bytes asked at offset 90 of a 100-byte file give 10,
        // then 0, so the call fails.
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

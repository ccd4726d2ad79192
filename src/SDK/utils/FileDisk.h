#pragma once
// Disk files and folders: the engine's view of the disk. Implemented by the platform layer
// (platforms/linux/FileDisk.cpp, DiskFolders.cpp) over POSIX and C stdio; nothing else in the engine
// touches the disk directly.
#include "SDK/utils/File.h"

// Longest path the disk layer accepts, in characters (paths are kept in 512-byte texts).
constexpr int kMaxDiskPath = 511;

// A descriptor open for reading on a regular file, or -1: folders, pipes and devices are refused without
// waiting (a FIFO never blocks the open).
int OpenRegularFileForReading(const char* path);

class FileDisk : public File
{
public:
    // Opens for reading ("rb"); the size is taken once. Null when it cannot be opened or the path is
    // longer than kMaxDiskPath (a cut path would name some other file).
    static FileDisk* OpenRead(const char* path);
    // Creates or truncates for writing ("wb"); size 0. Null on failure.
    static FileDisk* OpenWrite(const char* path);

    ~FileDisk() override;
    void Close() override;
    int Read(void* destination, int n) override;
    int Seek(int offset) override;
    int Write(const void* data, int n) override;
    const char* GetName() override { return m_path; }
    int GetSize() override { return m_size; }
    int Tell() override;
    int GetReadOffset() override { return -1; }
    FILE* GetHandle() override { return m_stream; }

private:
    FileDisk(FILE* stream, const char* path, int size);

    FILE* m_stream;
    int m_size;
    char m_path[kMaxDiskPath + 1];
};

// A file read in pieces at known offsets, each piece with one system call and no shared position (the
// pak's member bytes). Any size of file.
class DiskRangeReader
{
public:
    // Null when the file cannot be opened for reading or the path is longer than kMaxDiskPath.
    static DiskRangeReader* Open(const char* path);
    ~DiskRangeReader();
    DiskRangeReader(const DiskRangeReader&) = delete;
    DiskRangeReader& operator=(const DiskRangeReader&) = delete;
    // Reads size bytes starting at offset; false when fewer are there or the read fails.
    bool ReadAt(int64_t offset, void* destination, size_t size);

private:
    explicit DiskRangeReader(int fd) : m_fd(fd) {}
    int m_fd;
};

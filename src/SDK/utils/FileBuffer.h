#pragma once
// FileBuffer: a file held whole in memory (the members of the pak come back as these). The data is
// owned and followed by one extra 0 byte, so text parsers may treat it as a C string.
#include "SDK/utils/File.h"

class FileBuffer : public File
{
public:
    // Takes a copy of name (may be null). The data starts empty: Allocate or Assign it.
    explicit FileBuffer(const char* name);
    // A buffer holding a copy of size bytes.
    FileBuffer(const char* name, const void* bytes, int size);
    ~FileBuffer() override;

    // Drops any data and allocates size bytes plus the trailing 0, all zero. False when out of memory.
    bool Allocate(int size);

    void Close() override;
    int Read(void* destination, int n) override;
    int Seek(int offset) override;
    int Write(const void*, int) override { return -1; }
    // Pak members report no name, as the file system hands them out.
    const char* GetName() override { return nullptr; }
    int GetSize() override { return size; }
    int Tell() override { return pos; }
    int GetReadOffset() override { return pos; }
    FILE* GetHandle() override { return nullptr; }

    // The name given at construction (for messages); may be null.
    const char* GetStoredName() const { return name; }
    unsigned char* GetData() const { return data; }

private:
    int size;
    int pos;
    unsigned char* data;
    char* name;
};

// FilePak: a window (offset, size) onto another open file, which it owns.
class FilePak : public File
{
public:
    FilePak(File* inner, int offset, int size);
    ~FilePak() override;

    void Close() override;
    int Read(void* destination, int n) override;
    int Seek(int p) override;
    int Write(const void* data, int n) override;
    const char* GetName() override { return nullptr; }
    int GetSize() override { return m_size; }
    int Tell() override { return m_pos; }
    int GetReadOffset() override { return m_pos; }
    FILE* GetHandle() override { return nullptr; }

private:
    File* m_inner;
    int m_offset;
    int m_size;
    int m_pos;
};

/*
 * Two kinds of File: FileBuffer serves reads from a heap block it owns, and FilePak presents a
 * byte range of another file as a file starting at 0. FilePak keeps its own position beside the
 * inner file's cursor, so nothing else may move that cursor between calls. Both destructors
 * release through Close.
 */
#include "SDK/utils/FileBuffer.h"

#include <cstdlib>
#include <cstring>

namespace
{
char* FileBufferCopyName(const char* name)
{
    if (!name)
        return nullptr;
    size_t n = strlen(name) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy)
        memcpy(copy, name, n);
    return copy;
}
}

FileBuffer::FileBuffer(const char* name_) : size(0), pos(0), data(nullptr), name(FileBufferCopyName(name_)) {}

FileBuffer::FileBuffer(const char* name_, const void* bytes, int n) : FileBuffer(name_)
{
    if (Allocate(n) && n > 0)
        memcpy(data, bytes, static_cast<size_t>(n));
}

FileBuffer::~FileBuffer() { Close(); }

bool FileBuffer::Allocate(int n)
{
    free(data);
    data = nullptr;
    size = 0;
    pos = 0;
    if (n < 0)
        return false;
    // One zeroed byte beyond size ends the contents with a 0 and gives an empty file a real block
    // too.
    data = static_cast<unsigned char*>(calloc(static_cast<size_t>(n) + 1, 1));
    if (!data)
        return false;
    size = n;
    return true;
}

void FileBuffer::Close()
{
    free(data);
    free(name);
    data = nullptr;
    name = nullptr;
    size = 0;
    pos = 0;
}

int FileBuffer::Read(void* destination, int n)
{
    if (n <= 0 || !data || pos >= size)
        return 0;
    int count = n < size - pos ? n : size - pos;
    memcpy(destination, data + pos, static_cast<size_t>(count));
    pos += count;
    return count;
}

int FileBuffer::Seek(int offset)
{
    // Keep the position inside the data so later reads never start outside it.
    pos = offset < 0 ? 0 : (offset > size ? size : offset);
    return 0;
}

FilePak::FilePak(File* inner, int offset, int size) : m_inner(inner), m_offset(offset), m_size(size), m_pos(0)
{
    if (m_inner)
        m_inner->Seek(m_offset);
}

FilePak::~FilePak() { Close(); }

void FilePak::Close()
{
    if (m_inner)
    {
        m_inner->Close();
        // The inner file must come from new and belong to this object alone. Clearing the pointer
        // makes a second Close, as from the destructor, do nothing.
        delete m_inner;
        m_inner = nullptr;
    }
}

int FilePak::Read(void* destination, int n)
{
    if (!m_inner)
        return -1;
    // Reads stop at the range's end: with size 100 and position 90, a request for 30 becomes 10.
    if (n > m_size - m_pos)
        n = m_size - m_pos;
    if (n <= 0)
        return 0;
    int got = m_inner->Read(destination, n);
    if (got > 0)
        m_pos += got;
    return got;
}

int FilePak::Seek(int p)
{
    if (!m_inner)
        return -1;
    m_pos = p;
    return m_inner->Seek(m_offset + p);
}

int FilePak::Write(const void* bytes, int n)
{
    if (!m_inner)
        return -1;
    m_pos += n;
    return m_inner->Write(bytes, n);
}

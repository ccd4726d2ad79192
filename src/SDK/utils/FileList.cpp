/*
 * Packs names one after another, each with its ending 0, into one fixed text block and remembers
 * where each starts, so an entry is found by index and opened by joining it to the folder prefix.
 */
#include "SDK/utils/FileList.h"

#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstring>

void FileList::Clear()
{
    m_used = 0;
    m_count = 0;
    m_folder[0] = 0;
    m_text[0] = 0;
}

void FileList::SetFolder(const char* path)
{
    if (!path || strlen(path) >= sizeof(m_folder))
    {
        m_folder[0] = 0;
        return;
    }
    snprintf(m_folder, sizeof(m_folder), "%s", path);
}

bool FileList::AddUnique(const char* name)
{
    if (!name)
        return false;
    for (int i = 0; i < m_count; ++i)
        if (strcmp(m_text + m_offsets[i], name) == 0)
            return true;
    int length = static_cast<int>(strlen(name));
    // The length leaves out the ending 0, hence the minus 1: with 32,760 bytes used, a name of 7
    // characters still fits and one of 8 is refused.
    if (m_count >= kMaxNames || m_used + length > kTextBytes - 1)
        return false;
    memcpy(m_text + m_used, name, static_cast<size_t>(length) + 1);
    m_offsets[m_count++] = m_used;
    m_used += length + 1;
    return true;
}

const char* FileList::GetName(int i) const
{
    if (i < 0 || i >= m_count)
        return nullptr;
    return m_text + m_offsets[i];
}

File* FileList::OpenEntry(int i) const
{
    const char* name = GetName(i);
    if (!name)
        return nullptr;
    char path[512];
    int n = snprintf(path, sizeof(path), "%s%s", m_folder, name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return nullptr;
    return FileSystem::Open(path);
}

// The per-file check list "data/specificinfo/otherinfo.cfh": pairs of a name pattern and the HashBytes
// value the matching file must have. Loaded once, on the main thread, on first use.
#include "SDK/utils/FileSystem.h"

#include "SDK/serializer/Tokenizer.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/File.h"
#include "SDK/utils/Misc.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct FilePairHash
{
    std::string pattern;
    uint32_t hash;
};

struct FileCheckState
{
    std::vector<FilePairHash> list;
    bool loaded = false;
};

FileCheckState& FileCheck()
{
    static FileCheckState state;
    return state;
}

// Reads a whole file into memory; false when it cannot be read or is unreasonably large.
bool FileCheckReadAll(File* file, std::vector<unsigned char>& out)
{
    int size = file->GetSize();
    if (size < 0 || size > 256 * 1024 * 1024)
        return false;
    out.resize(static_cast<size_t>(size));
    file->Seek(0);
    return size == 0 || file->Read(out.data(), size) == size;
}

void FileCheckLoad()
{
    FileCheckState& state = FileCheck();
    if (state.loaded)
        return;
    state.loaded = true;
    std::unique_ptr<File> file(FileSystem::Open("data/specificinfo/otherinfo.cfh"));
    std::vector<unsigned char> bytes;
    if (!file || !FileCheckReadAll(file.get(), bytes))
        return;
    DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    Tokenizer tok(&buffer, Tokenizer::MODE_READ);
    char pattern[Tokenizer::kMaxWord + 1];
    char value[Tokenizer::kMaxWord + 1];
    for (;;)
    {
        if (tok.ReadWord(pattern, sizeof(pattern)) <= 0)
            break;
        if (tok.ReadWord(value, sizeof(value)) <= 0)
            break;
        uint32_t hash = 0;
        for (const char* p = value; *p; ++p)
        {
            if (*p < '0' || *p > '9')
            {
                hash = 0;
                break;
            }
            hash = hash * 10u + static_cast<uint32_t>(*p - '0');
        }
        state.list.push_back({pattern, hash});
    }
}

// The first entry whose pattern occurs in name decides; no entry or no file passes.
bool FileCheckOne(const char* name)
{
    const FilePairHash* entry = nullptr;
    for (const FilePairHash& pair : FileCheck().list)
        if (strstr(name, pair.pattern.c_str()))
        {
            entry = &pair;
            break;
        }
    if (!entry)
        return true;
    std::unique_ptr<File> file(FileSystem::Open(name));
    std::vector<unsigned char> bytes;
    if (!file)
        return true;
    if (!FileCheckReadAll(file.get(), bytes))
        return false;
    return HashBytes(bytes.data(), static_cast<int>(bytes.size())) == entry->hash;
}
}

bool FileSystem::CheckFile(const char* name)
{
    if (!name)
        return true;
    FileCheckLoad();
    return FileCheckOne(name);
}

bool FileSystem::CheckAllFiles()
{
    FileCheckState& state = FileCheck();
    if (state.list.empty())
        return false;
    for (const FilePairHash& pair : state.list)
        if (!FileCheckOne(pair.pattern.c_str()))
            return false;
    return true;
}

void FileSystem::ResetCheckList()
{
    FileCheck().list.clear();
    FileCheck().loaded = false;
}

#pragma once
// What every fuzz target sets up once: a headless run whose assertion reports answer Continue (a report is
// a logged finding, not a stop), and for readers that only read files, a private scratch folder.
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

namespace fuzz
{
inline int AnswerContinue(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

inline void SetUpOnce()
{
    static bool ready = false;
    if (ready)
        return;
    setenv("KORVANE_HEADLESS", "1", 1);
    SetAssertAnswerOverride(&AnswerContinue);
    ready = true;
}

// A folder of this process (in memory when /dev/shm exists), ending with '/'. Left behind at exit.
inline const std::string& ScratchFolder()
{
    static std::string folder;
    if (folder.empty())
    {
        char pattern[] = "/dev/shm/korvane-fuzz-XXXXXX";
        char fallback[] = "/tmp/korvane-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            made = mkdtemp(fallback);
        if (!made)
            abort();
        folder = std::string(made) + "/";
    }
    return folder;
}

// The scratch folder made the data root, with the given folders below it (created in order, so a parent
// comes before its child). Done on the first call only.
inline const std::string& ScratchDataRoot(std::initializer_list<const char*> folders)
{
    static bool made = false;
    const std::string& root = ScratchFolder();
    if (!made)
    {
        for (const char* folder : folders)
            mkdir((root + folder).c_str(), 0700);
        SetDataRoot(root.c_str());
        FileSystem::Reset();
        made = true;
    }
    return root;
}

// Writes the bytes to a file (parent folders must exist); aborts when it cannot, as nothing would be tested.
inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size > 0 && fwrite(data, 1, size, file) != size))
        abort();
    fclose(file);
}
} // namespace fuzz

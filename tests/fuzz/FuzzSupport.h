#pragma once
// What every fuzz target sets up once: a headless run whose assertion reports answer Continue (a report is
// a logged finding, not a stop), and for readers that only read files, a private scratch folder.
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Writes the bytes to a file (parent folders must exist); aborts when it cannot, as nothing would be tested.
inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size > 0 && fwrite(data, 1, size, file) != size))
        abort();
    fclose(file);
}
} // namespace fuzz

// User files: one writer (0600, written aside and renamed), damaged files kept under numbered names.
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/PrivateFile.h"
#include "SDK/utils/StoreGlue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace
{
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the permission bits and drops the file type that st_mode also holds. A file that cannot be
// examined gives 0, which can never pass for 0600.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}
}

TEST(PrivateFile, EveryUserFileIsWrittenOwnerOnly)
{
    TempDir dir;
    const std::string oldUser = GetUserFolder();
    SetUserFolder(dir.Folder().c_str());
    // With a mask of 0 the system takes no bits away, so an exact 0600 must come from the writer
    // itself. The mask belongs to the whole process and is put back below.
    const mode_t oldMask = umask(0); // a lax mask must not widen the files
    struct Writer
    {
        const char* file;
        std::function<void()> write;
    };
    // Order matters: the achievements entry sets the store folder that the stats entry after it
    // writes into.
    const Writer writers[] = {
        {"cvar.ini", [&] { SaveCVarFileTo(dir.Folder().c_str()); }},
        {"graphics.cfg", [] { Settings s; s.graphics = GraphicsOptions{800, 600, 1}; s.SaveGraphicsCfg(); }},
        {SettingsFileName, [] { Settings().Save(); }},
        {"store_achievements.txt", [&] { SetStoreFolder(dir.Folder().c_str()); SetStoreAchievement("FIRST_WIN"); }},
        {"store_stats.txt", [] { SetStoreStat("kills", 3); }},
    };
    for (const Writer& w : writers)
    {
        SCOPED_TRACE(w.file);
        w.write();
        EXPECT_EQ(ModeOf(dir.Path() / w.file), 0600u);
        // The file written aside must be gone, which shows that it was renamed and not copied.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / (std::string(w.file) + ".tmp")));
    }
    umask(oldMask);
    SetStoreFolder(nullptr);
    SetUserFolder(oldUser.c_str());
}

TEST(PrivateFile, DamagedCopiesShiftUpAndTheOldestBeyondTheLimitGoes)
{
    TempDir dir;
    const std::string path = dir.Folder() + "cvar.ini";
    EXPECT_EQ(KeepDamagedFile(path.c_str()), ""); // nothing to keep
    // Runs once more than the limit, so exactly one copy has to go. With a limit of 3, copies 0 to
    // 3 are made: ".bad" holds 3, ".bad.1" holds 2, ".bad.2" holds 1, and copy 0 is dropped.
    for (int i = 0; i <= kKeptBadCopies; ++i)
    {
        dir.Write("cvar.ini", "copy " + std::to_string(i));
        EXPECT_EQ(KeepDamagedFile(path.c_str()), path + ".bad");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadAll(path + ".bad"), "copy " + std::to_string(kKeptBadCopies));
    EXPECT_EQ(ReadAll(path + ".bad." + std::to_string(kKeptBadCopies - 1)), "copy 1");
    EXPECT_FALSE(std::filesystem::exists(path + ".bad." + std::to_string(kKeptBadCopies))); // copy 0 is gone
}

TEST(PrivateFile, WriteReplacesWholeAndRefusesAMissingFolder)
{
    TempDir dir;
    const std::string path = dir.Folder() + "record.bin";
    ASSERT_TRUE(WritePrivateFile(path.c_str(), "first version", 13));
    // Shorter than the first text on purpose: writing over the old bytes in place would leave
    // "v2rst version".
    ASSERT_TRUE(WritePrivateFile(path.c_str(), "v2", 2));
    EXPECT_EQ(ReadAll(path), "v2");
    // A null pointer is accepted with a length of 0 and leaves an empty file, not the old
    // contents.
    EXPECT_TRUE(WritePrivateFile(path.c_str(), nullptr, 0));
    EXPECT_EQ(ReadAll(path), "");
    EXPECT_FALSE(WritePrivateFile((dir.Folder() + "missing/record.bin").c_str(), "x", 1));
}

// The player's files are never lost: every file of the user folder, damaged every way a tester tried, is kept
// aside (never deleted, never written over), the reason is logged, the rest of the user folder stays as it
// was and the game's start-up goes on.
#include "../Configs/TankBuildFixture.h"
#include "PlayerFileBytes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/PrivateFile.h"
#include "SDK/utils/StoreGlue.h"
#include "utils/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace user_files_test
{
namespace fs = std::filesystem;

// The damages, each a way a tester spoilt a file.
enum class Damage
{
    Unreadable, // a folder of that name: it exists and cannot be read as a file (root reads any mode)
    Truncated,  // the first part of a good file
    Misspelt,   // a good file with one key misspelt
    Garbage,    // bytes that are no record at all
    Empty,      // a file of no bytes
    Link,       // a link to another file
};
const char* const kDamageNames[] = {"unreadable", "truncated", "misspelt", "garbage", "empty", "link"};

// One file of the user folder: its name, a good file's bytes, the key a misspelling changes ("" when the format
// has no fixed key set), whether an empty file is damaged (records always hold their frame; a list of names
// may be empty), whether a cut shows (a list of bare names cut after a name is a shorter list), and its reader
// as the start-up calls it.
struct UserFile
{
    const char* name;
    std::function<std::string()> good;
    std::string key;
    bool emptyIsDamaged;
    bool cutShows;
    std::function<void(const std::string& folder)> read;
};

std::string Misspell(std::string text, const std::string& key)
{
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    text[at + 1] = text[at + 1] == 'x' ? 'y' : 'x';
    return text;
}
} // namespace user_files_test

using namespace user_files_test;

class UserFiles : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        Load();
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        GetSettings().SetDefaults();
        GetSettings().statistics.ClearWeaponStats();
    }
    void TearDown() override
    {
        KelvoInventory::Destroy();
        GetSettings().statistics.ClearWeaponStats();
        GetSettings().SetDefaults();
        SetStoreFolder(nullptr);
        TankBuildFixture::TearDown();
    }
    fs::path Folder() const { return folders.user.Path(); }
    std::string FolderText() const { return folders.user.Folder(); }

    // The files a first run's clean-up would remove or move: they must survive every damaged read.
    void PlantOtherFiles()
    {
        folders.user.Write("data/keep.txt", "the player's downloaded data");
        folders.user.Write("cardupdates.zip", "updates");
        if (!fs::exists(Folder() / INVENTORY_CACHE_NAME))
            folders.user.Write(INVENTORY_CACHE_NAME, "the builds");
    }
    void ExpectOtherFilesKept(const std::string& cacheBytes)
    {
        EXPECT_EQ(ReadAll(Folder() / "data/keep.txt"), "the player's downloaded data");
        EXPECT_EQ(ReadAll(Folder() / "cardupdates.zip"), "updates");
        if (!cacheBytes.empty())
        {
            EXPECT_EQ(ReadAll(Folder() / INVENTORY_CACHE_NAME), cacheBytes);
        }
        EXPECT_FALSE(fs::exists(Folder() / (std::string(INVENTORY_CACHE_NAME) + ".old")));
    }

    std::vector<UserFile> Files()
    {
        const std::string folder = FolderText();
        return {
            {SettingsFileName,
             [] {
                 Settings s;
                 s.options.invertPitch = true;
                 std::string path = fs::temp_directory_path() / "korvane_user_files_settings.xml";
                 s.SaveToFile(path.c_str());
                 std::string text = ReadAll(path);
                 fs::remove(path);
                 return text;
             },
             "invert_pitch", true, true,
             [](const std::string&) {
                 Settings s;
                 s.Load();
                 // The start goes on with sound options (the language index among them).
                 EXPECT_GE(s.options.langIdx, 0);
             }},
            {"cvar.ini", [] { return std::string("1 user_files_a 7\n2 user_files_b 0.5\n"); }, "", false, true,
             [](const std::string& f) { LoadCVarFileFrom(f.c_str()); }},
            {"graphics.cfg", [] { return Le32(1280) + Le32(720) + Le32(1); }, "", true, true,
             [](const std::string&) {
                 Settings s;
                 s.LoadGraphicsCfg();
             }},
            {"stats.bin",
             [folder] {
                 Statistics st;
                 st.ParseWeaponStats("77 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", 200, 77);
                 st.SaveStatsFile();
                 return ReadAll(fs::path(folder) / "stats.bin");
             },
             "shotsFired", true, true,
             [](const std::string&) {
                 Statistics st;
                 st.LoadStatsFile();
             }},
            {INVENTORY_CACHE_NAME,
             [this, folder] {
                 KelvoInventory::Destroy();
                 fs::remove(fs::path(folder) / INVENTORY_CACHE_NAME);
                 KelvoInventory::Get().SaveToDisk();
                 KelvoInventory::Destroy();
                 // The reader takes the plain text form too: the one a key can be misspelt in.
                 const std::string scrambled = ReadAll(fs::path(folder) / INVENTORY_CACHE_NAME);
                 InventoryDiskSave save;
                 EXPECT_TRUE(LoadSerializableTextBytes(&save, scrambled.data(), int(scrambled.size()), nullptr));
                 DataBufferExpandable plain(16384);
                 EXPECT_TRUE(SerializatorTXT(0).Write(&save, &plain));
                 return std::string(reinterpret_cast<const char*>(plain.GetData()), size_t(plain.GetPos()));
             },
             "cardId", true, true,
             [](const std::string&) {
                 KelvoInventory::Destroy();
                 // A fresh inventory stands in for what could not be read: there is a build to play.
                 EXPECT_GE(KelvoInventory::Get().GetStackCount(), 1);
                 KelvoInventory::Destroy();
             }},
            {"store_achievements.txt", [] { return std::string("ACH_ONE\nACH_TWO\n"); }, "", false, false,
             [](const std::string& f) { SetStoreFolder(f.c_str()); }},
            {"store_stats.txt", [] { return std::string("kills 12\ndrills 3\n"); }, "", false, true,
             [](const std::string& f) { SetStoreFolder(f.c_str()); }},
        };
    }
};

TEST_F(UserFiles, EveryDamagedFileIsKeptAsideWithItsReasonAndNothingElseIsTouched)
{
    const fs::path elsewhere = folders.root.Path() / "link_target.txt";
    for (UserFile& file : Files())
    {
        const std::string good = file.good();
        ASSERT_FALSE(good.empty()) << file.name;
        for (int d = 0; d < 6; ++d)
        {
            const Damage damage = static_cast<Damage>(d);
            SCOPED_TRACE(std::string(file.name) + " " + kDamageNames[d]);
            const fs::path path = Folder() / file.name;
            const fs::path bad = Folder() / (std::string(file.name) + ".bad");
            fs::remove_all(path);
            fs::remove_all(bad);
            std::string bytes;
            switch (damage)
            {
            case Damage::Unreadable: fs::create_directories(path / "inside"); break;
            case Damage::Truncated:
                // Cut inside the text, where a line or a block is left open: for the line files, after a name.
                bytes = good.substr(0, good.find(' ') != std::string::npos && !file.emptyIsDamaged ? good.find(' ')
                                                                                                  : good.size() / 2);
                break;
            case Damage::Misspelt: bytes = file.key.empty() ? std::string() : Misspell(good, file.key); break;
            case Damage::Garbage: bytes = std::string("\x01\x7f\xfe garbage \x02", 13) + std::string(24, '\x03'); break;
            case Damage::Empty: bytes.clear(); break;
            case Damage::Link:
                std::ofstream(elsewhere, std::ios::binary) << good;
                fs::create_symlink(elsewhere, path);
                break;
            }
            if (damage == Damage::Misspelt && file.key.empty())
                continue; // no fixed key set: any name is a name
            if (damage == Damage::Misspelt)
            {
                ASSERT_FALSE(bytes.empty()) << "the key is in the good file";
            }
            const bool damaged = (damage != Damage::Empty || file.emptyIsDamaged) &&
                                 (damage != Damage::Truncated || file.cutShows);
            if (damage == Damage::Truncated || damage == Damage::Misspelt || damage == Damage::Garbage ||
                damage == Damage::Empty)
                std::ofstream(path, std::ios::binary) << bytes;
            const std::string cache = file.name == std::string(INVENTORY_CACHE_NAME) ? "" : "the builds";
            if (!cache.empty())
                folders.user.Write(INVENTORY_CACHE_NAME, cache);
            PlantOtherFiles();

            LogCapture log;
            file.read(FolderText());

            ExpectOtherFilesKept(cache);
            if (!damaged)
            {
                EXPECT_FALSE(fs::exists(bad));
                continue;
            }
            // The damaged file as it was, under its .bad name; the reason in the log.
            switch (damage)
            {
            case Damage::Unreadable: EXPECT_TRUE(fs::is_directory(bad / "inside")); break;
            case Damage::Link:
                EXPECT_TRUE(fs::is_symlink(bad));
                EXPECT_EQ(fs::read_symlink(bad), elsewhere);
                EXPECT_EQ(ReadAll(elsewhere), good) << "the link's target untouched";
                break;
            default: EXPECT_EQ(ReadAll(bad), bytes); break;
            }
            const std::string text = log.Text();
            EXPECT_NE(text.find(path.string() + " "), std::string::npos) << text;
            EXPECT_NE(text.find("kept aside as " + bad.string()), std::string::npos) << text;
            // Whatever took the damaged file's place is a plain file of the game's, or nothing yet.
            EXPECT_TRUE(!fs::exists(fs::symlink_status(path)) || fs::is_regular_file(fs::symlink_status(path)));
        }
    }
}

TEST_F(UserFiles, FiveDamagedCopiesAreKeptTheSixthDropsTheOldest)
{
    for (UserFile& file : Files())
    {
        SCOPED_TRACE(file.name);
        const fs::path path = Folder() / file.name;
        for (int n = 1; n <= 6; ++n)
        {
            std::ofstream(path, std::ios::binary) << "\x01 damage " << n << "\x02";
            file.read(FolderText());
        }
        const std::string base = path.string() + ".bad";
        EXPECT_EQ(ReadAll(base), "\x01 damage 6\x02");
        for (int k = 1; k < kKeptBadCopies; ++k)
            EXPECT_EQ(ReadAll(base + "." + std::to_string(k)), "\x01 damage " + std::to_string(6 - k) + "\x02") << k;
        EXPECT_FALSE(fs::exists(base + "." + std::to_string(kKeptBadCopies))) << "the first damage is dropped";
    }
}

namespace
{
// Runs the call on a thread without the capabilities that let root open any file (capabilities belong to
// each thread), so that a file of another owner with mode 0600 really cannot be opened, as for a player.
// Not root: the file's mode alone keeps the owner out. False when the capabilities cannot be dropped.
bool RunUnprivileged(const std::function<void()>& call)
{
    bool dropped = true;
    std::thread worker([&] {
        if (geteuid() == 0)
        {
            __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2] = {};
            const unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
            if (syscall(SYS_capget, &header, data) != 0)
            {
                dropped = false;
                return;
            }
            data[0].effective &= ~overrides;
            if (syscall(SYS_capset, &header, data) != 0)
            {
                dropped = false;
                return;
            }
        }
        call();
    });
    worker.join();
    return dropped;
}
} // namespace

// The tester's case: a settings file owned by another user (root), mode 0600. It is no first run: the data
// tree, the inventory cache and the settings themselves are all still there afterwards.
TEST_F(UserFiles, ASettingsFileThatCannotBeOpenedIsNoFirstRun)
{
    Settings saved;
    saved.options.invertPitch = true;
    const std::string path = FolderText() + SettingsFileName;
    ASSERT_TRUE(saved.SaveToFile(path.c_str()));
    const std::string original = ReadAll(path);
    folders.user.Write(INVENTORY_CACHE_NAME, "the builds");
    PlantOtherFiles();
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), geteuid() == 0 ? 0600 : 0000), 0);
    LogCapture log;
    ASSERT_TRUE(RunUnprivileged([] {
        Settings s;
        s.Load();
    })) << "capabilities could not be dropped";
    ExpectOtherFilesKept("the builds");
    const std::string bad = path + ".bad";
    ASSERT_TRUE(fs::exists(bad));
    fs::permissions(bad, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(bad), original);
    EXPECT_NE(log.Text().find(path + " cannot be opened (Permission denied): kept aside as " + bad), std::string::npos)
        << log.Text();
    // The defaults took its place, private to the player.
    EXPECT_EQ(ReadAll(path).rfind("<?xml", 0), 0u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A file a later build would write with a field an earlier one lacked is a misspelling to the earlier one: what
// was read stays, so the player loses nothing but the unknown key.
TEST_F(UserFiles, ASettingsFileWithAnUnknownKeyKeepsWhatWasRead)
{
    Settings saved;
    saved.options.invertPitch = true;
    const std::string path = FolderText() + SettingsFileName;
    ASSERT_TRUE(saved.SaveToFile(path.c_str()));
    std::string text = ReadAll(path);
    text.insert(text.find("<root>") + 6, "<futureKey val=\"1\"/>");
    std::ofstream(path, std::ios::binary) << text;
    Settings s;
    s.Load();
    EXPECT_TRUE(s.options.invertPitch);
    EXPECT_EQ(ReadAll(path + ".bad"), text);
    Settings again;
    again.Load();
    EXPECT_TRUE(again.options.invertPitch);
    EXPECT_FALSE(fs::exists(path + ".bad.1")) << "the file written back reads whole";
}

TEST_F(UserFiles, ATruncatedSettingsFileLeavesTheOptionsInRange)
{
    Settings saved;
    const std::string path = FolderText() + SettingsFileName;
    ASSERT_TRUE(saved.SaveToFile(path.c_str()));
    const std::string text = ReadAll(path);
    std::ofstream(path, std::ios::binary) << text.substr(0, text.size() / 3);
    Settings s;
    s.Load();
    EXPECT_EQ(s.options.langIdx, 0) << "the defaults pass the same checks as a read file";
    fs::remove(path);
    Settings first;
    first.Load();
    EXPECT_EQ(first.options.langIdx, 0) << "a first run too";
}

/*
 * Checks the disk helpers against real files in temporary folders: making and deleting folders,
 * reading and writing through FileDisk, and finding a file whose name differs only in case. The
 * listing tests look names up, change the folder through the helpers or move to another one, then
 * look up again, so a stale listing left by the first lookup would show in the second. The user
 * folder and the current folder belong to the whole process, so tests that move them set them
 * again before they end.
 */
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <memory>
#include <set>
#include <string>

TEST(DiskFolders, CreateFolderPathStopsAtTheLastSlash)
{
    TempDir dir;
    // The closing slash makes c a folder to create. In the second call z follows the last slash
    // and counts as a file name, so only x/y is made.
    EXPECT_TRUE(CreateFolderPath((dir.Folder() + "a/b/c/").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath((dir.Folder() + "x/y/z").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "x/y"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x/y/z"));
}

TEST(DiskFolders, DeleteFolderRecursiveRemovesTheTreeButNotWhatLinksPointAt)
{
    TempDir dir, outside;
    dir.Write("tree/f.txt", "1");
    dir.Write("tree/sub/deeper/g.txt", "2");
    outside.Write("keep.txt", "keep");
    // The link lies two levels down, so the delete has to recurse to reach it. A walk that
    // followed the link instead of unlinking it would remove keep.txt.
    std::filesystem::create_directory_symlink(outside.Path(), dir.Path() / "tree/sub/link");
    EXPECT_TRUE(DeleteFolderRecursive((dir.Folder() + "tree").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "tree"));
    EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
}

TEST(FileDisk, ReadWriteSeekAndSizes)
{
    TempDir dir;
    std::string path = dir.Folder() + "f.bin";
    {
        // The inner block destroys the writer before the file is opened again, so the reader meets
        // a finished file of 2 + 4 = 6 bytes.
        std::unique_ptr<FileDisk> out(FileDisk::OpenWrite(path.c_str()));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetSize(), 0);
        EXPECT_EQ(out->WriteUInt16(0x0201), 2);
        EXPECT_EQ(out->Write("abcd", 4), 4);
        EXPECT_EQ(out->GetReadOffset(), -1);
    }
    std::unique_ptr<FileDisk> in(FileDisk::OpenRead(path.c_str()));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetSize(), 6);
    EXPECT_EQ(in->ReadInt16(), 0x0201);
    // Seek returns 0 for success, not the new position. Offset 4 skips the two number bytes and
    // "ab", leaving "cd".
    EXPECT_EQ(in->Seek(4), 0);
    char two[8];
    // Asking for 8 bytes with 2 left gives a short count of 2, and the position stops at the file
    // size.
    EXPECT_EQ(in->Read(two, 8), 2);
    EXPECT_EQ(in->Tell(), 6);
    EXPECT_EQ(std::string(two, 2), "cd");
    in->Close();
    // A closed file answers -1, which differs from the 0 that reading an empty file gives further
    // down.
    EXPECT_EQ(in->Read(two, 1), -1);
    EXPECT_EQ(in->Seek(0), -1);
    EXPECT_EQ(in->Write("x", 1), -1);

    std::string empty = dir.Write("empty", "");
    std::unique_ptr<FileDisk> zero(FileDisk::OpenRead(empty.c_str()));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->GetSize(), 0);
    EXPECT_EQ(zero->Read(two, 1), 0);
}

TEST(FileDisk, FoldersMissingFilesAndOverlongPathsDoNotOpen)
{
    TempDir dir;
    // On Linux a plain open for reading succeeds on a folder, so refusing one takes a check of the
    // file's kind.
    EXPECT_EQ(FileDisk::OpenRead(dir.Path().c_str()), nullptr);
    EXPECT_EQ(FileDisk::OpenRead((dir.Folder() + "missing").c_str()), nullptr);
    EXPECT_FALSE(FileExists(dir.Path().c_str()));
    // One name of 600 characters is also past the 255 byte limit that common Linux file systems
    // set, so nothing can be created under it.
    std::string longPath = dir.Folder() + std::string(600, 'p');
    EXPECT_EQ(FileDisk::OpenWrite(longPath.c_str()), nullptr);
    EXPECT_EQ(FileDisk::OpenRead(longPath.c_str()), nullptr);
}

// A pipe where a data file is expected is refused at once: opening it must not wait for a writer.
TEST(FileDisk, PipesAreRefusedWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = dir.Folder() + "sample_match.edt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A blocking open would wait for a writer that never comes, so a mistake there hangs the test
    // rather than tripping the one second limit below.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FileDisk::OpenRead(fifo.c_str()), nullptr);
    EXPECT_EQ(DiskRangeReader::Open(fifo.c_str()), nullptr);
    EXPECT_FALSE(FileExists(fifo.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(DiskFolders, RemoveRenameAndCaseInsensitiveResolve)
{
    TempDir dir;
    std::string a = dir.Write("Data/Maps/Desert.MAP", "m");
    EXPECT_TRUE(FileExists(a.c_str()));
    char out[512];
    // Folders and file name are all matched without regard to case, and out receives the root
    // followed by the spelling on disk.
    ASSERT_TRUE(ResolvePathNoCase(dir.Folder().c_str(), "data/maps/desert.map", out, sizeof(out)));
    EXPECT_EQ(std::string(out), a);
    EXPECT_FALSE(ResolvePathNoCase(dir.Folder().c_str(), "data/maps/forest.map", out, sizeof(out)));
    // The same lookup succeeded above with 512 bytes. Here the result cannot fit in 10, and that
    // counts as a failure.
    EXPECT_FALSE(ResolvePathNoCase(dir.Folder().c_str(), "data/maps/desert.map", out, 10));
    std::string b = dir.Folder() + "moved.map";
    EXPECT_TRUE(RenameFile(a.c_str(), b.c_str()));
    EXPECT_FALSE(FileExists(a.c_str()));
    // RemoveFile returns 0 on success, the opposite sense to RenameFile. The second call finds the
    // file gone and returns something else.
    EXPECT_EQ(RemoveFile(b.c_str()), 0);
    EXPECT_NE(RemoveFile(b.c_str()), 0);
}

namespace
{
// Which of the lowered names resolve below root, and to what (the name on disk, relative to root).
std::string ResolveAll(const std::string& root, std::initializer_list<const char*> names)
{
    std::string seen;
    for (const char* name : names)
    {
        char out[512];
        seen += name;
        // Skipping root.size() characters relies on out starting with the root exactly as it was
        // passed. A miss is written as "=-", and every entry ends in a space, which the expected
        // strings must include.
        seen += ResolvePathNoCase(root.c_str(), name, out, sizeof(out)) ? "=" + std::string(out + root.size()) : "=-";
        seen += ' ';
    }
    return seen;
}

struct ListingChange
{
    const char* what;
    void (*change)(const std::string& root);
    const char* expected;
};

// Each row starts from a folder holding only Tex/A.png. Opening a file for writing and deleting
// the object at once leaves an empty file, which is enough for a name lookup.
const ListingChange kListingChanges[] = {
    {"a file written", [](const std::string& r) { delete FileDisk::OpenWrite((r + "Tex/New.PNG").c_str()); },
     "tex/a.png=Tex/A.png tex/new.png=Tex/New.PNG tex/b.png=- "},
    {"a file moved", [](const std::string& r) { RenameFile((r + "Tex/A.png").c_str(), (r + "Tex/B.Png").c_str()); },
     "tex/a.png=- tex/new.png=- tex/b.png=Tex/B.Png "},
    {"a file removed", [](const std::string& r) { RemoveFile((r + "Tex/A.png").c_str()); },
     "tex/a.png=- tex/new.png=- tex/b.png=- "},
    {"a folder made and a file written in it",
     [](const std::string& r) {
         CreateFolderPath((r + "Tex/Sub/").c_str());
         delete FileDisk::OpenWrite((r + "Tex/Sub/New.PNG").c_str());
     },
     "tex/a.png=Tex/A.png tex/new.png=- tex/sub/new.png=Tex/Sub/New.PNG "},
};
}

// Misses read a folder once; what our own calls create, move or delete shows at once all the same.
TEST(DiskFolders, KeptListingsFollowOwnChanges)
{
    for (const ListingChange& c : kListingChanges)
    {
        TempDir dir;
        const std::string root = dir.Folder();
        dir.Write("Tex/A.png", "a");
        // The row that makes a folder asks for a file inside it; the other rows ask for tex/b.png,
        // the target of the move.
        const char* names[] = {"tex/a.png", "tex/new.png", strstr(c.expected, "sub/") ? "tex/sub/new.png" : "tex/b.png"};
        // This first pass makes the misses that a kept listing could wrongly repeat after the
        // change. Only the first entry is compared: 9 + 1 + 9 characters and a space make 20.
        EXPECT_EQ(ResolveAll(root, {names[0], names[1], names[2]}).substr(0, 20), "tex/a.png=Tex/A.png ") << c.what;
        c.change(root);
        EXPECT_EQ(ResolveAll(root, {names[0], names[1], names[2]}), c.expected) << c.what;
    }
}

// Listings belong to folders, not to the text of their path: a relative path after a change of the
// current folder finds the new folder's files.
TEST(DiskFolders, KeptListingsFollowTheCurrentFolder)
{
    TempDir one;
    TempDir two;
    one.Write("Data/Red.png", "r");
    two.Write("Data/Blue.png", "b");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(one.Path());
    // The root text is "./" both times, so a listing kept under that text would still offer
    // Red.png after the move to the second folder.
    EXPECT_EQ(ResolveAll("./", {"data/red.png", "data/blue.png"}), "data/red.png=Data/Red.png data/blue.png=- ");
    std::filesystem::current_path(two.Path());
    EXPECT_EQ(ResolveAll("./", {"data/red.png", "data/blue.png"}), "data/red.png=- data/blue.png=Data/Blue.png ");
    EXPECT_EQ(ResolveAll(two.Folder() + "Data/../", {"data/blue.png"}), "data/blue.png=Data/Blue.png ");
    std::filesystem::current_path(home);
}

TEST(DiskFolders, RootsKeepTheirValuesAndRefuseOverlongOnes)
{
    std::string before = GetDataRoot();
    SetDataRoot(std::string(600, 'r').c_str());
    EXPECT_EQ(std::string(GetDataRoot()), before);
    // The first argument has no effect: the data root becomes "../" whatever is passed, while the
    // user folder is taken as given.
    SetFolders("ignored", "/tmp/user/");
    EXPECT_STREQ(GetDataRoot(), "../");
    EXPECT_STREQ(GetUserFolder(), "/tmp/user/");
    SetUserFolder("");
}

#include "SDK/DataStructures/Array.h"
#include "SDK/utils/FilePath.h"

#include <ctime>

TEST(DiskFolders, ListSoundFilesAndFileTime)
{
    TempDir user;
    user.Write("sounds/b.wav", "b");
    user.Write("sounds/a.mp3", "a");
    user.Write("sounds/sub/c.wav", "c");
    std::string before = GetUserFolder();
    SetUserFolder(user.Folder().c_str());
    Array<char*> list;
    // Only files directly in the sounds folder are listed, so sub/c.wav is left out and the count
    // is 2.
    EXPECT_EQ(ListSoundFiles(list), 2);
    // A set keeps the comparison independent of the order in which the folder is read.
    std::set<std::string> names;
    for (char* name : list)
    {
        names.insert(name);
        // The caller owns the listed names and must free each with delete[]; the set already holds
        // its own copy.
        delete[] name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"sounds/a.mp3", "sounds/b.wav"}));
    SetUserFolder((user.Folder() + "none/").c_str());
    Array<char*> empty;
    EXPECT_EQ(ListSoundFiles(empty), 0);
    SetUserFolder(before.c_str());

    FileTime t = GetFileTime((user.Folder() + "sounds/a.mp3").c_str());
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    // The file was written a moment ago, so its year should be the current one in UTC; tm_year
    // counts from 1900.
    EXPECT_EQ(t.year, utc.tm_year + 1900);
    EXPECT_GE(t.month, 1);
    FileTime missing = GetFileTime((user.Folder() + "nope").c_str());
    // A missing file is told by zeros in the date, as real months and days start at 1.
    EXPECT_EQ(missing.year, 0);
    EXPECT_EQ(missing.day, 0);
}

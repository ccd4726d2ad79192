/*
 * Builds small trees in temp folders, opens names through the static FileSystem and compares the
 * bytes that come back. The fixture supplies a user folder, a data root and a spare folder; a pak
 * counts only once it is written, closed and scanned, which is the order WritePak keeps. Further
 * down, plain tests run in-memory files, a windowed file, a name list and the path helpers without
 * the fixture. Folders and scanned paks are process-wide state, so a test that sets them by hand
 * has to put them back.
 */
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FileList.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PakWriter.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Rewinds first, so the result does not depend on where the file stood. The string is cut to the
// count really read: a short read shows up as a mismatch, and a negative count gives an empty
// string.
std::string FsReadAll(File* file)
{
    std::string out(static_cast<size_t>(file->GetSize()), '\0');
    file->Seek(0);
    int got = file->Read(out.data(), file->GetSize());
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

// A user folder, a data root with a pak and an extra folder, all in temp folders.
class FileSystemLookup : public ::testing::Test
{
protected:
    // Closes the pak before scanning, so the scan sees a finished file. A failed ASSERT leaves
    // only this helper; the calling test still runs on.
    void WritePak(const std::vector<std::pair<std::string, std::string>>& members)
    {
        PakWriter pak;
        std::string path = root.Folder() + "paks/base.pak";
        CreateFolderPath(path.c_str());
        ASSERT_TRUE(pak.Open(path.c_str()));
        for (const auto& [name, bytes] : members)
            ASSERT_TRUE(pak.AddMember(name.c_str(), bytes.data(), static_cast<int>(bytes.size())));
        ASSERT_TRUE(pak.Close());
        FileSystem::ScanPaks();
        ASSERT_EQ(FileSystem::GetPakCount(), 1);
    }
    // Turns a null file into "<null>", which keeps a name that cannot be opened apart from a file
    // with no bytes, read as "".
    std::string OpenText(const char* name)
    {
        std::unique_ptr<File> file(FileSystem::Open(name));
        return file ? FsReadAll(file.get()) : "<null>";
    }

    // Must stay above the two references, because members are initialized in declaration order and
    // both bind to parts of it.
    ScopedDataFolders folders;
    TempDir& user = folders.user;
    TempDir& root = folders.root;
    // Takes no part in lookups until a test passes it to AddFolder.
    TempDir extra;
};
}

TEST_F(FileSystemLookup, UserFolderThenDataRootThenExtraFolderThenPak)
{
    // Each name lives in one place fewer than the one before: a in all four, b in three, c in two,
    // d in the pak alone. Every expectation below is thus decided by a single step of the search
    // order.
    WritePak({{"data/a.txt", "pak-a"}, {"data/b.txt", "pak-b"}, {"data/c.txt", "pak-c"}, {"data/d.txt", "pak-d"}});
    extra.Write("data/a.txt", "extra-a");
    extra.Write("data/b.txt", "extra-b");
    extra.Write("data/c.txt", "extra-c");
    FileSystem::AddFolder(extra.Folder().c_str());
    FileSystem::AddFolder(extra.Folder().c_str()); // a second equal folder is not added
    root.Write("data/a.txt", "root-a");
    root.Write("data/b.txt", "root-b");
    user.Write("data/a.txt", "user-a");

    EXPECT_EQ(OpenText("data/a.txt"), "user-a");
    EXPECT_EQ(OpenText("data/b.txt"), "root-b");
    EXPECT_EQ(OpenText("data/c.txt"), "extra-c");
    EXPECT_EQ(OpenText("data/d.txt"), "pak-d");
    EXPECT_EQ(OpenText("data/e.txt"), "<null>");

    // The user copy still exists here, so getting "root-a" proves that OpenFromData passes over
    // the user folder.
    std::unique_ptr<File> fromData(FileSystem::OpenFromData("data/a.txt"));
    ASSERT_TRUE(fromData);
    EXPECT_EQ(FsReadAll(fromData.get()), "root-a");

    // Removing the user's copy uncovers the one beneath it; nothing has to be rescanned.
    ASSERT_TRUE(FileSystem::RemoveUserFile("data/a.txt"));
    EXPECT_EQ(OpenText("data/a.txt"), "root-a");
    EXPECT_TRUE(FileSystem::Exists("data/d.txt"));
    EXPECT_FALSE(FileSystem::Exists("data/e.txt"));
}

TEST_F(FileSystemLookup, PakMemberComesBackAsABufferWithATrailingZero)
{
    WritePak({{"data/only.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10)}, {"data/empty", ""}});
    std::unique_ptr<File> file(FileSystem::Open("data/only.bin"));
    ASSERT_TRUE(file);
    FileBuffer* buffer = dynamic_cast<FileBuffer*>(file.get());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetName(), nullptr);
    EXPECT_EQ(buffer->GetSize(), 10);
    // Index 10 is one past the ten data bytes. The extra zero is not counted by GetSize, and it
    // lets text members be parsed as C strings.
    EXPECT_EQ(buffer->GetData()[10], 0);
    char out[10];
    // From offset 6 only 07 08 09 0a remain, so a request for ten bytes gives 4 and starts with 7.
    // At the end a read gives 0, not an error.
    buffer->Seek(6);
    EXPECT_EQ(buffer->Read(out, 10), 4);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(buffer->Read(out, 10), 0);

    // An empty member cannot be opened, but it exists.
    EXPECT_EQ(FileSystem::Open("data/empty"), nullptr);
    EXPECT_TRUE(FileSystem::Exists("data/empty"));
}

// The pak is opened once for the file system's life: its members still read after the file is gone from
// the folder, and threads opening members at the same time each get their own bytes.
TEST_F(FileSystemLookup, PakStaysOpenAndServesThreadsAtOnce)
{
    std::vector<std::pair<std::string, std::string>> members;
    // Lengths run from 100 to 1543 and no two are equal, so bytes handed to the wrong thread never
    // compare equal, even where the letter repeats after 26 members.
    for (int i = 0; i < 40; ++i)
        members.push_back({"data/m" + std::to_string(i), std::string(100 + i * 37, static_cast<char>('a' + i % 26))});
    WritePak(members);
    // Takes the name out of the folder while the pak is held open. From here a lookup that opened
    // the pak again by its path would fail.
    ASSERT_EQ(remove((root.Folder() + "paks/base.pak").c_str()), 0);

    // Atomic because four threads may add to it at once; the one EXPECT waits until all of them
    // are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value, as the loop changes it while threads start. The rest
    // is captured by reference, which holds because the threads are joined before the test ends.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int k = 0; k < 40; ++k)
                {
                    // 7 and 40 share no factor, so each round visits all 40 members once. The
                    // offset sets the threads apart: at k = 0 they ask for members 0, 11, 22 and
                    // 33.
                    const auto& [name, bytes] = members[(k * 7 + t * 11) % 40];
                    std::unique_ptr<File> file(FileSystem::Open(name.c_str()));
                    if (!file || FsReadAll(file.get()) != bytes)
                        ++wrong;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A directory of some 80 KB, read through blocks of 16 KB: entries straddle the blocks' ends, and every
// member is found and reads back whole, the one larger than a block among them.
TEST_F(FileSystemLookup, ALargeDirectoryListsEveryMember)
{
    std::vector<std::pair<std::string, std::string>> members;
    const std::string padding(60, 'p');
    // Padding of 0 to 60 letters varies the length of the directory entries, so block ends fall at
    // different places within them. Contents are 1 to 97 bytes long.
    for (int i = 0; i < 700; ++i)
        members.push_back({"data/many/" + std::to_string(i) + "_" + padding.substr(0, static_cast<size_t>(i % 61)),
                           std::string(static_cast<size_t>(1 + i % 97), static_cast<char>('A' + i % 26))});
    // The "end" after 70000 equal letters shows that the last piece of a member read in several
    // blocks arrives too.
    members.push_back({"data/many/large.bin", std::string(70000, 'x') + "end"});
    WritePak(members);
    int wrong = 0;
    for (const auto& [name, bytes] : members)
        if (OpenText(name.c_str()) != bytes)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(OpenText("data/many/none"), "<null>");
}

// The kept-open pak damaged on disk after it was scanned: the damaged member gives no file (the checksum
// or the short read tells), never a half-filled buffer; a member read before still reads.
TEST_F(FileSystemLookup, DamagedMemberBytesGiveNoFile)
{
    struct Damage
    {
        const char* what;
        bool cut; // true: the file loses its tail; false: one stored byte flips
    };
    // Each kind of damage gets a newly written pak; the Reset at the bottom drops the old one
    // before the next round scans again.
    for (const Damage& damage : {Damage{"a flipped byte", false}, Damage{"a cut file", true}})
    {
        std::string noise(5000, '\0');
        uint32_t x = 12345;
        // Unsigned arithmetic wraps by definition, so the sequence is the same in each run. The
        // top byte is used because the low bits of such a generator repeat quickly.
        for (char& c : noise)
            c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24); // barely compressible
        WritePak({{"data/first.txt", "kept"}, {"data/noise.bin", noise}});
        const std::string path = root.Folder() + "paks/base.pak";
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Opened once before the damage, since the last check of the round is about a member that
        // was already read.
        ASSERT_EQ(OpenText("data/first.txt"), "kept");
        // Searches the pak for 64 raw bytes from offset 2000 of the noise. That finds them only if
        // the member is stored unpacked, which the ASSERT below makes sure of. Cutting there
        // leaves 2000 of its 5000 bytes.
        const size_t at = bytes.find(noise.substr(2000, 64));
        ASSERT_NE(at, std::string::npos) << damage.what;
        if (damage.cut)
            std::filesystem::resize_file(path, at);
        else
        {
            // Opening for reading and writing keeps the contents; with out alone the stream would
            // empty the file first.
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(at));
            // Flipping one bit always changes the byte but no length, so only the checksum can
            // tell.
            out.put(static_cast<char>(bytes[at] ^ 0x40));
        }
        EXPECT_EQ(OpenText("data/noise.bin"), "<null>") << damage.what;
        EXPECT_EQ(OpenText("data/first.txt"), "kept") << damage.what;
        FileSystem::Reset();
    }
}

TEST_F(FileSystemLookup, DiskFilesComeBackAsFileDisk)
{
    root.Write("data/x.cfg", "disk");
    std::unique_ptr<File> file(FileSystem::Open("data/x.cfg"));
    // The cast of a null pointer is null as well, so this also catches a failed Open before file
    // is used below.
    ASSERT_NE(dynamic_cast<FileDisk*>(file.get()), nullptr);
    // A disk file reports its full path, while a pak member opened into a buffer has a null name.
    EXPECT_EQ(std::string(file->GetName()), root.Folder() + "data/x.cfg");
}

TEST_F(FileSystemLookup, LetterCaseFallsBackButBackslashesAreNotSeparators)
{
    WritePak({{"data/Configs/Tank.cfg", "pak-tank"}});
    root.Write("data/Sounds/Shot.WAV", "disk-shot");
    EXPECT_EQ(OpenText("data/sounds/shot.wav"), "disk-shot");
    EXPECT_EQ(OpenText("DATA/configs/tank.CFG"), "pak-tank");
    // Letters match the member exactly here, so the backslashes alone make the lookup fail.
    EXPECT_EQ(OpenText("data\\Configs\\Tank.cfg"), "<null>");
    EXPECT_TRUE(FileSystem::Exists("data/configs/TANK.cfg"));
}

TEST_F(FileSystemLookup, NamesLeavingTheirFolderAreRefused)
{
    std::string outside = user.Folder() + "secret.txt";
    user.Write("secret.txt", "secret");
    root.Write("data/ok.txt", "ok");
    std::string userBase = user.Path().filename().string();
    // In turn: a climb out of the folder, an absolute path, a ".." that would end up inside again,
    // a leading backslash and an empty name. The secret and ok.txt both exist, so a null cannot be
    // put down to a missing file.
    for (const std::string& name : {std::string("../") + userBase + "/secret.txt", outside, std::string("data/../data/ok.txt"),
                                    std::string("\\data\\ok.txt"), std::string("")})
    {
        EXPECT_EQ(FileSystem::Open(name.c_str()), nullptr) << name;
        EXPECT_FALSE(FileSystem::Exists(name.c_str())) << name;
        EXPECT_EQ(FileSystem::CreateUserFile(name.c_str()), nullptr) << name;
    }
    EXPECT_EQ(FileSystem::Open(nullptr), nullptr);
    EXPECT_EQ(OpenText("data/ok.txt"), "ok");
    // Two dots are refused only as a whole path part; within a longer part, as in "..x" or "a..b",
    // they are ordinary letters.
    EXPECT_TRUE(IsSafeRelativeName("data/..x/a..b"));
}

TEST_F(FileSystemLookup, WithoutAPakOnlyFoldersAreUsed)
{
    // Finding no pak is a normal state: the count is 0 and the folders still serve names.
    FileSystem::ScanPaks();
    EXPECT_EQ(FileSystem::GetPakCount(), 0);
    root.Write("data/here.txt", "here");
    EXPECT_EQ(OpenText("data/here.txt"), "here");
    EXPECT_EQ(OpenText("data/not-here.txt"), "<null>");
}

TEST_F(FileSystemLookup, DamagedPakGivesNoPaksAndNoCrash)
{
    // Begins with the signature of a zip entry but has no directory behind it, so checking the
    // first four bytes would not be enough to refuse it.
    root.Write("paks/base.pak", "PK\x03\x04 this is not really a zip file");
    FileSystem::ScanPaks();
    EXPECT_EQ(FileSystem::GetPakCount(), 0);
    EXPECT_EQ(FileSystem::Open("data/a.txt"), nullptr);
}

TEST_F(FileSystemLookup, UserFilesAreCreatedMovedAndFoldersDeleted)
{
    ASSERT_TRUE(FileSystem::CreateUserFolder("saves/slot1/"));
    std::unique_ptr<File> out(FileSystem::CreateUserFile("saves/slot1/state.bin"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->WriteUInt32(0xA1B2C3D4), 4);
    // The count includes the closing zero: two letters and one more make 3. ReadCString below
    // counts the same way.
    EXPECT_EQ(out->WriteString("ok"), 3);
    // Closes the file before it is moved, so that everything written is on disk by then.
    out.reset();
    // Nothing has created "archive/old" at this point, so the move itself must make the target's
    // folders.
    ASSERT_TRUE(FileSystem::MoveUserFile("saves/slot1/state.bin", "archive/old/state.bin"));
    std::unique_ptr<File> in(FileSystem::Open("archive/old/state.bin"));
    ASSERT_TRUE(in);
    // The value has its top bit set and reads as a negative int; the cast brings it back for an
    // unsigned comparison.
    EXPECT_EQ(static_cast<uint32_t>(in->ReadInt32()), 0xA1B2C3D4u);
    char text[8];
    EXPECT_EQ(in->ReadCString(text, sizeof(text)), 3);
    EXPECT_STREQ(text, "ok");
    in.reset();
    FileSystem::DeleteUserFolder("archive");
    EXPECT_FALSE(std::filesystem::exists(user.Path() / "archive"));
    EXPECT_TRUE(std::filesystem::exists(user.Path() / "saves/slot1"));
}

// The first call skips the leading line break, stores a to e, then takes f from the data and drops
// it, so the second call starts at g. The last line ends with the data instead of a line break,
// and 0 marks the end. The array has a sixth place for the closing zero.
TEST(FileBuffer, ReadLineDropsTheCharacterPastTheCapacity)
{
    const std::string text = "\r\nabcdefg\nxy";
    FileBuffer file("t", text.data(), static_cast<int>(text.size()));
    char line[6];
    EXPECT_EQ(file.ReadLine(line, 5), 5);
    EXPECT_STREQ(line, "abcde");
    EXPECT_EQ(file.ReadLine(line, 5), 1);
    EXPECT_STREQ(line, "g");
    EXPECT_EQ(file.ReadLine(line, 5), 2);
    EXPECT_STREQ(line, "xy");
    EXPECT_EQ(file.ReadLine(line, 5), 0);
    EXPECT_EQ(file.Write("x", 1), -1);
}

TEST(FileBuffer, TypedReadsAreLittleEndianAndZeroWhenShort)
{
    // Read lowest byte first: 34 12 is 0x1234, 78 56 34 12 is 0x12345678, and 00 00 80 3F is
    // 0x3F800000, the bits of 1.0f. The last byte is left over for the short read.
    const unsigned char bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x99};
    FileBuffer file(nullptr, bytes, sizeof(bytes));
    EXPECT_EQ(file.ReadInt16(), 0x1234);
    EXPECT_EQ(file.ReadInt32(), 0x12345678);
    EXPECT_EQ(file.ReadFloat(), 1.0f);
    EXPECT_EQ(file.ReadInt32(), 0); // only one byte left
    char text[4];
    EXPECT_EQ(file.ReadCString(text, sizeof(text)), 1);
    EXPECT_STREQ(text, "");
}

TEST(FileList, KeepsUniqueNamesUntilItsTextIsFull)
{
    TempDir dir;
    dir.Write("list/b.txt", "bee");
    SetDataRoot(dir.Folder().c_str());
    FileSystem::Reset();
    auto list = std::make_unique<FileList>();
    list->SetFolder("list/");
    EXPECT_TRUE(list->AddUnique("a.txt"));
    EXPECT_TRUE(list->AddUnique("b.txt"));
    // A name already listed also returns true; only the unchanged count of 2 shows that nothing
    // was added.
    EXPECT_TRUE(list->AddUnique("a.txt"));
    EXPECT_EQ(list->GetCount(), 2);
    std::unique_ptr<File> b(list->OpenEntry(1));
    ASSERT_TRUE(b);
    EXPECT_EQ(FsReadAll(b.get()), "bee");
    // Listing a name does not need a file: "a.txt" has an entry but was never written, so opening
    // it gives null. Index 2 below lies past the last entry and gives a null name.
    EXPECT_EQ(list->OpenEntry(0), nullptr);
    EXPECT_EQ(list->GetName(2), nullptr);

    std::string big(1000, 'n');
    // Starts at the two names already there. The loop runs until AddUnique returns false, and the
    // equal counts show that a refused name leaves no entry behind.
    int added = 2;
    for (int i = 0; list->AddUnique((big + std::to_string(i)).c_str()); ++i)
        ++added;
    EXPECT_EQ(added, list->GetCount());
    EXPECT_LT(added, 40);
    // The data root outlives this test, so it is set back before the temp folder goes away.
    SetDataRoot("../");
}

TEST(FilePath, HelpersSplitNamesAtTheRightSeparator)
{
    char out[16];
    RemoveFileExtension("tank.model.pod", out, sizeof(out));
    EXPECT_STREQ(out, "tank.model");
    // Sixteen places hold fifteen characters and the closing zero; a longer name is cut, not
    // refused.
    RemoveFileExtension("a-very-long-name-without-dot", out, sizeof(out));
    EXPECT_STREQ(out, "a-very-long-nam");
    EXPECT_STREQ(GetExtensionPtr("a/b.cfg"), "cfg");
    EXPECT_STREQ(GetExtensionPtr("noext"), "");
    EXPECT_STREQ(GetFileNamePtr("data/x/y.png"), "y.png");
    EXPECT_TRUE(HasPathExtension("a.b/c.d"));
    // A dot in a folder's name is no extension: only what follows the last separator counts, and a
    // backslash is a separator here too.
    EXPECT_FALSE(HasPathExtension("a.b/c"));
    EXPECT_FALSE(HasPathExtension("a.b\\c"));
    EXPECT_TRUE(HasPathSeparator("a\\b"));
    EXPECT_FALSE(HasPathSeparator("ab"));
}

#include "SDK/utils/Misc.h"

TEST_F(FileSystemLookup, CheckListComparesHashesOfTheFirstMatchingPattern)
{
    const std::string good = "good contents", tampered = "tampered";
    char text[512];
    // Puts the real hash of the good contents on the first pattern. The other lines cover a
    // comment, a wrong value, a malformed value and a pattern with no value.
    snprintf(text, sizeof(text),
             "# pattern value\nconfig %u\nconfigs/b.cfg 1\nmaps/ 12x\nlone", HashBytes(good.data(), (int)good.size()));
    root.Write("data/specificinfo/otherinfo.cfh", text);
    root.Write("data/configs/a.cfg", good);
    root.Write("data/configs/b.cfg", good); // "config" matches first and wins over the exact entry
    user.Write("data/configs/c.cfg", tampered);
    root.Write("data/maps/m.map", "x");
    // Has to come before the first CheckFile call, which loads the list; after that the same call
    // passes.
    EXPECT_FALSE(FileSystem::CheckAllFiles()) << "the list is not loaded by CheckAllFiles";
    EXPECT_TRUE(FileSystem::CheckFile("data/configs/a.cfg"));
    EXPECT_TRUE(FileSystem::CheckFile("data/configs/b.cfg"));
    // The user's copy is the one hashed, and its contents differ from those the pattern expects.
    EXPECT_FALSE(FileSystem::CheckFile("data/configs/c.cfg"));
    EXPECT_FALSE(FileSystem::CheckFile("data/maps/m.map")) << "a malformed value reads as 0";
    // Both an unlisted file and a listed one that does not exist pass; only a file that is there
    // with another hash fails.
    EXPECT_TRUE(FileSystem::CheckFile("data/sounds/unlisted.wav"));
    EXPECT_TRUE(FileSystem::CheckFile("data/configs/missing.cfg"));
    EXPECT_TRUE(FileSystem::CheckAllFiles()) << "patterns that name no file pass";
}

TEST_F(FileSystemLookup, ScrambledCheckListReadsLikeThePlainOne)
{
    const std::string good = "abc";
    std::string plain = "data/x.bin " + std::to_string(HashBytes(good.data(), 3)) + "\n";
    std::string scrambled = "\x99";
    const uint8_t add = 60, xorKey = 0x5B;
    scrambled += static_cast<char>(add);
    scrambled += static_cast<char>(xorKey);
    // Adds first, then XORs, wrapping at 256: 'd' is 100, plus 60 is 160 (0xA0), XOR 0x5B gives
    // 0xFB. A reader must undo the steps in reverse, with the two values that stand ahead of the
    // text.
    for (char c : plain)
        scrambled += static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(c) + add) ^ xorKey);
    root.Write("data/specificinfo/otherinfo.cfh", scrambled);
    root.Write("data/x.bin", good);
    EXPECT_TRUE(FileSystem::CheckFile("data/x.bin"));
    EXPECT_TRUE(FileSystem::CheckAllFiles());
    // Same length, one letter changed. The check fails at once, so the file is hashed anew on each
    // call and not remembered as good.
    root.Write("data/x.bin", "abd");
    EXPECT_FALSE(FileSystem::CheckFile("data/x.bin"));
    EXPECT_FALSE(FileSystem::CheckAllFiles());
}

TEST(FilePath, StringHelpersSeeBothSeparators)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* folder;
    };
    // The last two rows are the edge cases: a path without a separator has an empty folder, and a
    // separator at the very start does not split the name at all.
    const Case cases[] = {
        {"data/maps/desert.map", "map", "desert.map", "data/maps"},
        {"data\\maps\\desert.map", "map", "desert.map", "data\\maps"},
        {"dir.old/file", "", "file", "dir.old"},
        {"plain", "", "plain", ""},
        {"/root.cfg", "cfg", "/root.cfg", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetPathExtension(c.path).c_str(), c.extension) << c.path;
        EXPECT_STREQ(ExtractFileName(c.path).c_str(), c.fileName) << c.path;
        EXPECT_STREQ(ExtractFolder(c.path).c_str(), c.folder) << c.path;
    }
    String name("tank12.pod");
    // The extension goes as well, and only then are the digits at the end: "tank12.pod" becomes
    // "tank12", then "tank".
    RemoveTrailingDigitsInPlace(name);
    EXPECT_STREQ(name.c_str(), "tank");
    Array<String> list;
    const char* names[] = {"a", "b"};
    AddAll(list, names, 2);
    ASSERT_EQ(list.Length(), 2);
    EXPECT_STREQ(list[1].c_str(), "b");
}

TEST(FilePak, AWindowOntoAnOwnedFile)
{
    const std::string bytes = "0123456789";
    // The window owns the buffer passed to it, so the test does not delete it. Start 3 and length
    // 4 cover the bytes "3456".
    FilePak window(new FileBuffer(nullptr, bytes.data(), 10), 3, 4);
    char out[8] = {};
    EXPECT_EQ(window.GetSize(), 4);
    EXPECT_EQ(window.Read(out, 8), 4);
    EXPECT_EQ(std::string(out, 4), "3456");
    EXPECT_EQ(window.Read(out, 8), 0);
    // Positions count from the window's start: 2 is byte 5 of the source, and only "56" is left
    // before the window ends.
    window.Seek(2);
    EXPECT_EQ(window.Tell(), 2);
    EXPECT_EQ(window.Read(out, 8), 2);
    EXPECT_EQ(std::string(out, 2), "56");
    window.Close();
    // A closed window answers -1, which differs from the 0 given at the end of the data.
    EXPECT_EQ(window.Read(out, 1), -1);
}

// The card-data updater: the "hash" form content, safe unpacking of the server's archive (whatever it holds,
// nothing is written outside the user folder's card folder, and a refused archive changes nothing), and whole
// runs against a real HTTP server on 127.0.0.1.
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadAll.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// For a symlink the bytes are the path it points to.
struct ZipItem
{
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// A real archive written with minizip; folder entries are names ending in '/'.
std::string MakeZip(const TempDir& dir, const std::vector<ZipItem>& items, const std::string& file = "archive.zip")
{
    // The default file name is reused, so a second call with the same folder and name replaces the
    // earlier archive.
    const std::string path = dir.Folder() + file;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const ZipItem& item : items)
    {
        zip_fileinfo info = {};
        // The upper 16 bits of the external attributes carry the Unix mode; 0120777 is a symbolic
        // link with full permissions.
        if (item.symlink)
            info.external_fa = (0120777UL) << 16;
        // The 3 in the high byte of the "made by" version says Unix, which tells a reader to take
        // the attributes as a Unix mode. The negative window size selects raw deflate, as the zip
        // format requires.
        EXPECT_EQ(zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          item.symlink ? (3 << 8) : 0, 0, 0),
                  ZIP_OK)
            << item.name;
        if (!item.bytes.empty())
            zipWriteInFileInZip(zip, item.bytes.data(), static_cast<unsigned>(item.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

// Every file and link below the folder, relative.
std::vector<std::string> ListTree(const fs::path& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    // Plain folders are left out, so an empty one does not show. A link to a folder also counts as
    // a directory, hence the second test; it is listed but not entered. A missing root gives an
    // empty list through the error code.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (!it->is_directory() || it->is_symlink())
            out.push_back(fs::relative(it->path(), root).string());
    // Directory iteration has no defined order, so sorting is what makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each test its own temporary root and user folders, a fresh updater and default settings.
// Tests that need the network call UseServer once their server is listening, then drive the
// updater through RunToEnd.
class CardsUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetServerCommand()->ResetForTests();
        ResetServerConfigForTests();
        // Dropping the updater makes the next GetCardsUpdater start from nothing, which the tests
        // of the start count and outcome flags rely on.
        DestroyCardsUpdater();
    }
    void TearDown() override
    {
        // The updater goes first, so that it does not outlive the address and configuration its
        // test set up.
        DestroyCardsUpdater();
        SetGameServerAddressOverride(nullptr);
        ResetServerConfigForTests();
        GetServerCommand()->ResetForTests();
    }
    // Points the card update at the loopback server.
    void UseServer(int port)
    {
        const std::string address = "127.0.0.1:" + std::to_string(port);
        SetGameServerAddressOverride(address.c_str());
        // Clears what an earlier call loaded, since a test may move to a second server on another
        // port.
        ResetServerConfigForTests();
        // The root and the script name join into the request path "/korvane/cards?cmd=", which is
        // the route the install test registers. TLS is off because the loopback server speaks
        // plain HTTP.
        const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tcardsUpdate ServerConfigEntry\n"
                                 "\t{\n\t\tserver_script \"cards?cmd=\"\n\t}\n\tuseTls 0\n\trequestTimeout 5\n"
                                 "\tconnectTimeout 2\n}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    }
    std::string ReadGameFile(const char* name)
    {
        File* file = FileSystem::Open(name);
        if (!file)
            return "<none>";
        std::string bytes(static_cast<size_t>(file->GetSize()), '\0');
        file->Read(bytes.data(), static_cast<int>(bytes.size()));
        file->Close();
        delete file;
        return bytes;
    }
    // Returns only after the run has ended, so the outcome flags can be checked at once without
    // polling.
    void RunToEnd(CardsUpdater* updater)
    {
        updater->Start();
        updater->WaitForRun();
    }

    // As members, the folders are made before SetUp and removed after TearDown, so they still
    // exist while the updater is destroyed. Archives go into the separate scratch folder to keep
    // them out of the listings of the user folder.
    ScopedDataFolders folders;
    TempDir scratch;
};

TEST_F(CardsUpdaterTest, TheHashNamesTheListAndEveryCardWhoseFileIsFound)
{
    // The list mixes both line endings and has a blank line. Card a must lose its carriage return
    // to match a.cfg, the blank line must add nothing, and b has no file, so it is absent from the
    // result.
    const std::string list = "a\r\n\r\nb\n";
    folders.root.Write("data/configs/cards/cards.lst", list);
    folders.root.Write("data/configs/cards/a.cfg", "card a");
    DataBufferExpandable hash(64);
    BuildCardsHash(hash);
    // The list's hash covers its raw bytes, line endings included, not the parsed names.
    const std::string expected = "list:" + md5wrapper::HashBytes(list.data(), list.size()) + ":a:" +
                                 md5wrapper::HashBytes("card a", 6) + ":";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hash.GetData()), static_cast<size_t>(hash.GetPos())), expected);

    // Without a list the part is empty.
    fs::remove(folders.root.Path() / "data/configs/cards/cards.lst");
    // Checks the position, not the contents: with no list, even the "list:" label must not be
    // written.
    DataBufferExpandable none(16);
    BuildCardsHash(none);
    EXPECT_EQ(none.GetPos(), 0);
}

TEST_F(CardsUpdaterTest, AFolderAndAFileBelowItInstallOverAnOlderCopy)
{
    folders.user.Write("data/configs/cards/tank.cfg", "old");
    // The explicit folder entry comes before the file inside it, and the last entry replaces a
    // file that already exists.
    const std::string zip = MakeZip(scratch, {{"data/configs/cards/sets/", ""},
                                              {"data/configs/cards/sets/gold.cfg", "gold"},
                                              {"data/configs/cards/tank.cfg", "new"}});
    EXPECT_EQ(UnzipCardUpdates(zip.c_str()), CARD_UNZIP_OK);
    EXPECT_EQ(ReadAll(folders.user.Path() / "data/configs/cards/tank.cfg"), "new");
    EXPECT_EQ(ReadAll(folders.user.Path() / "data/configs/cards/sets/gold.cfg"), "gold");
    EXPECT_EQ(ListTree(folders.user.Path()),
              (std::vector<std::string>{"data/configs/cards/sets/gold.cfg", "data/configs/cards/tank.cfg"}))
        << "no _tmp file is left";
}

TEST_F(CardsUpdaterTest, AnArchiveWithAnyEntryOutsideTheCardFolderWritesNothing)
{
    folders.user.Write("data/configs/cards/tank.cfg", "old");
    // Taken before any archive is made, so each archive has to be deleted again before the
    // listings are compared.
    const std::vector<std::string> before = ListTree(scratch.Path());
    // Where "../x" would land if it were resolved from the user folder.
    const fs::path besideUser = folders.user.Path().parent_path() / "x";
    // The parent folder may hold an x already, so the test compares before and after instead of
    // demanding that it be absent.
    const bool besideBefore = fs::exists(besideUser);
    // Each name breaks the rule in its own way: climbing out, absolute, backslashes, empty or dot
    // segments, or the wrong folder. "data/configs/cards/../../x" comes out at data/x, still
    // inside the user folder but outside the card folder. The last name is acceptable and is
    // refused only for being a link.
    const struct
    {
        const char* name;
        bool symlink;
    } bad[] = {
        {"../x", false},
        {"/x", false},
        {"data/configs/cards/../../x", false},
        {"data/configs/cards/../../../../../x", false},
        {"data\\configs\\cards\\x.cfg", false},
        {"data/configs/cards//x.cfg", false},
        {"data/configs/cards/./x.cfg", false},
        {"data/configs/x.cfg", false},
        {"data/configs/cards", false},
        {"x.cfg", false},
        {"data/configs/cards/link.cfg", true},
    };
    // The same bytes serve as content for the file entries and as the target for the link entry.
    for (const auto& entry : bad)
    {
        // The refused entry comes after a good one: the good one is not installed either.
        const std::string zip = MakeZip(scratch,
                                        {{"data/configs/cards/tank.cfg", "new"}, {entry.name, "../../outside", entry.symlink}},
                                        "bad.zip");
        EXPECT_EQ(UnzipCardUpdates(zip.c_str()), CARD_UNZIP_FAILED) << entry.name;
        EXPECT_EQ(ListTree(folders.user.Path()), std::vector<std::string>{"data/configs/cards/tank.cfg"}) << entry.name;
        // Still "old" although the good entry comes first, so entries can't be installed one by
        // one as they are read.
        EXPECT_EQ(ReadAll(folders.user.Path() / "data/configs/cards/tank.cfg"), "old") << entry.name;
        fs::remove(zip);
        EXPECT_EQ(ListTree(scratch.Path()), before) << entry.name << ": nothing written beside the user folder";
        EXPECT_EQ(fs::exists(besideUser), besideBefore) << entry.name;
    }
}

TEST_F(CardsUpdaterTest, ACardFolderThatIsALinkIsNeverWrittenThrough)
{
    TempDir outside;
    fs::create_directories(folders.user.Path() / "data/configs");
    // The entry's name is valid here and the link is already on disk, so checking names alone
    // would not be enough to refuse it.
    fs::create_directory_symlink(outside.Path(), folders.user.Path() / "data/configs/cards");
    const std::string zip = MakeZip(scratch, {{"data/configs/cards/tank.cfg", "new"}});
    EXPECT_EQ(UnzipCardUpdates(zip.c_str()), CARD_UNZIP_FAILED);
    EXPECT_TRUE(ListTree(outside.Path()).empty());
}

TEST_F(CardsUpdaterTest, TooManyEntriesTooManyBytesAndDamagedArchivesAreRefused)
{
    std::vector<ZipItem> many;
    // The loop includes the limit itself, giving one entry too many: a limit of 3 would make 4
    // entries.
    for (int i = 0; i <= CARD_UPDATES_MAX_ENTRIES; ++i)
        many.push_back({"data/configs/cards/c" + std::to_string(i) + ".cfg", "x"});
    EXPECT_EQ(UnzipCardUpdates(MakeZip(scratch, many, "many.zip").c_str()), CARD_UNZIP_FAILED);

    // One byte over the limit. Zeros deflate to a small fraction of their size, so the archive
    // stays small and the limit has to apply to the unpacked bytes.
    const std::string big(static_cast<size_t>(CARD_UPDATES_MAX_BYTES) + 1, '\0');
    EXPECT_EQ(UnzipCardUpdates(MakeZip(scratch, {{"data/configs/cards/big.cfg", big}}, "big.zip").c_str()),
              CARD_UNZIP_FAILED);
    EXPECT_TRUE(ListTree(folders.user.Path()).empty());

    // Not an archive, and a good archive cut at every tenth byte: refused or unpacked whole, never a crash.
    EXPECT_EQ(UnzipCardUpdates(scratch.Write("text.zip", "not an archive").c_str()), CARD_UNZIP_NOT_FOUND);
    // A missing file and a file that isn't an archive share one result, separate from the one for
    // an archive that opens but is refused.
    EXPECT_EQ(UnzipCardUpdates((scratch.Folder() + "missing.zip").c_str()), CARD_UNZIP_NOT_FOUND);
    const std::string whole = ReadAll(MakeZip(scratch, {{"data/configs/cards/a.cfg", std::string(500, 'a')},
                                                        {"data/configs/cards/b.cfg", std::string(500, 'b')}},
                                              "good.zip"));
    // Starts with an empty file and stays below the full size. A zip keeps its directory at the
    // end, so each cut loses some of it, and either failure result is accepted.
    for (size_t n = 0; n < whole.size(); n += 10)
    {
        const std::string cut = scratch.Write("cut.zip", whole.substr(0, n));
        const int result = UnzipCardUpdates(cut.c_str());
        EXPECT_NE(result, CARD_UNZIP_OK) << n;
    }
    EXPECT_TRUE(ListTree(folders.user.Path()).empty());
}

TEST_F(CardsUpdaterTest, AChangedCardInstallsUnderTheUserFolderAndIsFoundBeforeTheShippedOne)
{
    // The list must name the card, since the hash the client sends covers only listed cards.
    folders.root.Write("data/configs/cards/cards.lst", "tank\n");
    folders.root.Write("data/configs/cards/tank.cfg", "shipped");
    const std::string zip = MakeZip(scratch, {{"data/configs/cards/tank.cfg", "from the server"}});
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetRoute("/korvane/cards?cmd=", ReadAll(zip));
    // The port is known only once the server has started.
    UseServer(server.Port());

    CardsUpdater* updater = GetCardsUpdater();
    RunToEnd(updater);
    EXPECT_TRUE(updater->IsFinished());
    EXPECT_TRUE(updater->IsOk());
    EXPECT_TRUE(updater->IsUpdated());
    EXPECT_FALSE(updater->IsRunning());
    EXPECT_FLOAT_EQ(updater->GetProgress(), 1.0f);
    // Both folders now hold the card, and the lookup must prefer the user folder's copy.
    EXPECT_EQ(ReadGameFile("data/configs/cards/tank.cfg"), "from the server");
    // After a successful run the downloaded archive stays in the user folder.
    EXPECT_TRUE(fs::exists(folders.user.Path() / "cardupdates.zip"));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    EXPECT_NE(sent.find("name=\"hash\""), std::string::npos);
    // The hash sent is that of the shipped copy, 7 bytes long, because it is built before anything
    // is installed.
    EXPECT_NE(sent.find("tank:" + md5wrapper::HashBytes("shipped", 7) + ":"), std::string::npos);

    // Stop clears the outcome as the menus do once they told the player.
    updater->Stop();
    EXPECT_FALSE(updater->IsUpdated());
    EXPECT_FALSE(updater->IsFinished());
}

TEST_F(CardsUpdaterTest, AnEmptyAnswerAndACutTransferChangeNothing)
{
    folders.root.Write("data/configs/cards/cards.lst", "tank\n");
    folders.user.Write("data/configs/cards/tank.cfg", "installed before");
    const std::string zip = MakeZip(scratch, {{"data/configs/cards/tank.cfg", std::string(4000, 'n')}});
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    UseServer(server.Port());
    CardsUpdater* updater = GetCardsUpdater();

    // An empty body is a good answer that means there is nothing new: the run is ok but not
    // updated.
    server.SetBody("");
    RunToEnd(updater);
    EXPECT_TRUE(updater->IsOk());
    EXPECT_FALSE(updater->IsUpdated());
    EXPECT_FALSE(updater->IsFailed());

    // The server dies half-way through the archive.
    server.SetBody(ReadAll(zip));
    server.SetMode(LoopbackHttpServer::MODE_PARTIAL);
    // The same updater runs again without a Stop in between, so the ok result of the run before
    // must not carry over.
    RunToEnd(updater);
    EXPECT_TRUE(updater->IsFinished());
    EXPECT_TRUE(updater->IsFailed());
    EXPECT_FALSE(updater->IsUpdated());
    // Only the card installed beforehand may remain; a leftover cardupdates.zip would show up in
    // this listing.
    EXPECT_EQ(ListTree(folders.user.Path()), std::vector<std::string>{"data/configs/cards/tank.cfg"})
        << "neither a partial archive nor its download";
    EXPECT_EQ(ReadGameFile("data/configs/cards/tank.cfg"), "installed before");

    // An archive that is refused ends the run not ok.
    server.SetBody(ReadAll(MakeZip(scratch, {{"../escape.cfg", "x"}}, "bad.zip")));
    // Whole replies again, so this run fails on the archive's contents and not on the transfer.
    server.SetMode(LoopbackHttpServer::MODE_REPLY);
    RunToEnd(updater);
    EXPECT_TRUE(updater->IsFinished());
    EXPECT_FALSE(updater->IsOk());
    EXPECT_FALSE(updater->IsUpdated());
    EXPECT_EQ(ReadGameFile("data/configs/cards/tank.cfg"), "installed before");
}

TEST_F(CardsUpdaterTest, StartWhileARunIsUnderWayDoesNothingAndAfterStopStartsANewRun)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    // The server takes the request but does not answer, which holds the run open for the second
    // Start.
    server.SetMode(LoopbackHttpServer::MODE_SILENT);
    UseServer(server.Port());
    CardsUpdater* updater = GetCardsUpdater();
    updater->Start();
    EXPECT_TRUE(updater->IsRunning());
    // Waits up to about 5 seconds (500 times 10 ms) for the request to arrive, so that the second
    // Start falls in the middle of a transfer.
    for (int i = 0; i < 500 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    updater->Start();
    EXPECT_EQ(updater->GetStartCount(), 1);
    // The server going away ends the hanging transfer; Stop waits for the run.
    server.Stop();
    // Must follow the server's stop: Stop waits for the run, which would otherwise still be
    // hanging on an unanswered request.
    updater->Stop();
    EXPECT_FALSE(updater->IsRunning());

    LoopbackHttpServer again;
    ASSERT_TRUE(again.Start());
    UseServer(again.Port());
    RunToEnd(updater);
    // The count carries on across Stop: the ignored Start added nothing, and this run makes it 2.
    EXPECT_EQ(updater->GetStartCount(), 2);
    EXPECT_TRUE(updater->IsFinished());
    // Exactly one request shows that the new run went to the new address and did not send twice.
    EXPECT_EQ(again.Requests().size(), 1u);
}
}

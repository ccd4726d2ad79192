// The games-detection list: the list file's lines, the bundles it loads from a temp data folder, the unlock
// firings and the title search.
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/GamesDetectionList.h"
#include "Game/PlayerData/Unlocks.h"
#include "SDK/GameUpdate/GameDetection.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The entries' text fields are writable char pointers, which a string literal cannot fill, so each
// gets its own new[] copy.
char* Text(const char* text)
{
    char* copy = new char[strlen(text) + 1];
    strcpy(copy, text);
    return copy;
}

// The detection list is static and outlives a test, so it is cleared at both ends. TearDown runs
// before the members are destroyed, so the list is emptied while the temporary folders still
// exist.
class GamesDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGamePrototypes();
        GamesDetectionList::Clear();
    }
    void TearDown() override { GamesDetectionList::Clear(); }

    // A bundle file with the games' titles and the number of actions, written by the game's own serializer.
    void WriteBundle(const std::string& name, const std::vector<const char*>& titles, int actions)
    {
        // The folder has to exist before the serializer writes into it; a second call for the same
        // folder does no harm.
        std::filesystem::create_directories(folders.user.Path() / "data/gamesdetection");
        GamesDetectionActionBundle bundle;
        for (const char* title : titles)
        {
            GameDetectionEntry* game = new GameDetectionEntry();
            game->titleStr = Text(title);
            game->titleScheme = Text("scheme://");
            bundle.games.PushItem(game);
        }
        for (int i = 0; i < actions; ++i)
        {
            GameDetectionActionEntry* action = new GameDetectionActionEntry();
            action->actionString = Text("unlock");
            // Numbering the actions keeps them distinct within a bundle.
            action->parameterInt = i;
            bundle.actions.PushItem(action);
        }
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(SaveSerializableText(&bundle, ("data/gamesdetection/" + name).c_str(), 0));
    }
    void WriteList(const std::string& text) { folders.user.Write("data/gamesdetection/list.lst", text); }

    ScopedDataFolders folders;
};

// The bundle files are written once and stay in place, while each case replaces only the list file
// and loads again. No Clear() stands between the cases, so a count left over from the previous
// case would show up.
TEST_F(GamesDetectionTest, TheListLoadsEachNamedBundleOnceAndFiresOncePerActionOfABundleWithGames)
{
    WriteBundle("two.cfg", {"Tanks", "Planes"}, 3);
    WriteBundle("none.cfg", {}, 3);
    // The first line names the folder and each later line a bundle in it. two.cfg fires 3, one per
    // action and not one per game and action (6); none.cfg counts as loaded but fires 0. The name
    // going up points at a bundle that does exist, so its 0 means refused, not missing. The
    // 300-character line is dropped whole and the name after it still loads.
    const struct
    {
        const char* what;
        std::string list;
        int bundles;
        int fired;
    } cases[] = {
        {"the folder line alone", "data/gamesdetection/\n", 0, 0},
        {"an empty file", "", 0, 0},
        {"blank lines between names", "data/gamesdetection/\r\n\r\ntwo.cfg\n\n\r\nnone.cfg\r\n", 2, 3},
        {"a bundle without games", "data/gamesdetection/\nnone.cfg", 1, 0},
        {"a missing bundle file", "data/gamesdetection/\nmissing.cfg\ntwo.cfg", 1, 3},
        {"a name going up", "data/gamesdetection/\n../gamesdetection/two.cfg\n", 0, 0},
        {"a joined path over 127 characters", "data/gamesdetection/\n" + std::string(120, 'x') + ".cfg\n", 0, 0},
        {"a line over 255 characters", "data/gamesdetection/\n" + std::string(300, 'y') + "\ntwo.cfg\n", 1, 3},
    };
    for (const auto& c : cases)
    {
        WriteList(c.list);
        GamesDetectionList::Load();
        EXPECT_EQ(GamesDetectionList::GetBundleCount(), c.bundles) << c.what;
        EXPECT_EQ(GamesDetectionList::FireUnlocks(), c.fired) << c.what;
    }
}

TEST_F(GamesDetectionTest, ALoadReplacesTheBundlesAndTitlesMatchExactly)
{
    WriteBundle("two.cfg", {"Tanks", "Planes"}, 1);
    WriteBundle("one.cfg", {"Ships"}, 1);
    WriteList("data/gamesdetection/\ntwo.cfg\none.cfg\n");
    GamesDetectionList::Load();
    // The second load must not add to the first: 2 bundles with 2 + 1 games, not 4 with 6.
    GamesDetectionList::Load();
    EXPECT_EQ(GamesDetectionList::GetBundleCount(), 2);
    EXPECT_EQ(GamesDetectionList::CountGames(), 3);
    EXPECT_TRUE(GamesDetectionList::HasTitle("Ships"));
    // Neither another case nor a mere beginning of a title matches, and a null title is simply not
    // found.
    EXPECT_FALSE(GamesDetectionList::HasTitle("ships"));
    EXPECT_FALSE(GamesDetectionList::HasTitle("Ship"));
    EXPECT_FALSE(GamesDetectionList::HasTitle(nullptr));

    // A bundle that does not deserialize is dropped; the others load.
    folders.user.Write("data/gamesdetection/broken.cfg", "GamesDetectionActionBundle\n{\n\tgames [[[\n");
    WriteList("data/gamesdetection/\nbroken.cfg\none.cfg\n");
    GamesDetectionList::Load();
    EXPECT_EQ(GamesDetectionList::GetBundleCount(), 1);
    EXPECT_EQ(GamesDetectionList::CountGames(), 1);
}
}

namespace
{
TEST(GamesDetectionSample, TheGeneratedListHoldsOneBundleOfOneGameAndTwoActions)
{
    RegisterGamePrototypes();
    // An empty root means there is no generated data to read, and the test skips before it touches
    // the folders.
    const std::string root = UseBuildDataRoot();
    if (root.empty())
        GTEST_SKIP() << "the generated data is needed";
    SetUserFolder("");
    GamesDetectionList::Load();
    EXPECT_EQ(GamesDetectionList::GetBundleCount(), 1);
    EXPECT_EQ(GamesDetectionList::CountGames(), 1);
    EXPECT_EQ(GamesDetectionList::FireUnlocks(), 2);
    // The sample unlock events hold the two that the detection fires.
    UnlocksMgr unlocks;
    ASSERT_TRUE(unlocks.Load());
    EXPECT_EQ(unlocks.FireEventsOfType(GAMES_DETECTION_UNLOCK_EVENT), 2);
    // No fixture cleans up here, so the static list, the data root and the file system state are
    // put back by hand; otherwise later tests would go on reading the generated data.
    GamesDetectionList::Clear();
    SetDataRoot("../");
    FileSystem::Reset();
}
}

// The match loading screen's tables (region pictures, mode texts) and what its entry fills for a mode on a
// listed map; the game screen's first step and the refusal of a kind without a mode.
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/SoundServices.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Checks the loading screen in two ways: its static tables are asked directly, and its OnEnter is
// run after a mode has been made current on a listed map. The fixture loads the build data, the
// English strings and the missions list before each of its tests and clears them afterwards,
// because the mode, the screens, the list and the settings are shared by the whole process. The
// game screen's tests set mapIndex before StartGame and finish with EndMatch, and the music test
// needs no data folder and drives FrameUpdate against a recording sound service.
TEST(GameLoadingScreenTables, RegionsShareTheirPicturesAndUnknownRegionsKeepThePrevious)
{
    // Regions 1, 3 and 4 expect one and the same picture. The two nullptr rows lie just outside
    // the known range of 0 to 8, one at each end.
    const struct
    {
        int region;
        const char* picture;
    } rows[] = {
        {0, "data/sprites/maps/0_proving_grounds.png"}, {1, "data/sprites/maps/1_syria.png"},
        {2, "data/sprites/maps/2_iran_islands.png"},    {3, "data/sprites/maps/1_syria.png"},
        {4, "data/sprites/maps/1_syria.png"},           {5, "data/sprites/maps/5_somalia.png"},
        {6, "data/sprites/maps/6_ukraine1.png"},        {7, "data/sprites/maps/7_ukraine2.png"},
        {8, "data/sprites/maps/8_assault.png"},         {9, nullptr},
        {-1, nullptr},
    };
    for (const auto& row : rows)
    {
        const char* got = GameLoadingScreen::GetRegionPicture(row.region);
        if (!row.picture)
        {
            EXPECT_EQ(got, nullptr) << row.region;
        }
        else
        {
            EXPECT_STREQ(got, row.picture) << row.region;
        }
    }
}

TEST(GameLoadingScreenTables, ModeTextsByKindAndMissionKind)
{
    // An expected -1 means that there is no such text. Kind 11 is the one kind listed with several
    // mission kinds: 11/2 gives name 1344 and description 1476 with the name doubling as the
    // title, while 11/5 and 11/-1 give neither text.
    const struct
    {
        int kind, missionKind;
        int name, description, margin;
        bool nameIsTitle;
    } rows[] = {
        {3, -1, 91, 1479, 400, false},  {4, -1, 99, 1480, 400, false},   {5, -1, 93, 1481, 400, false},
        {6, -1, 95, 1482, 100, false},  {7, -1, 97, -1, 400, false},     {8, -1, 101, -1, 400, false},
        {9, -1, 105, 1483, 400, false}, {10, -1, 1473, 1484, 400, false}, {11, 0, 1341, 1474, 400, true},
        {11, 1, 1347, 1475, 400, true}, {11, 2, 1344, 1476, 400, true},  {11, 3, 1345, 1477, 400, true},
        {11, 4, 1348, 1478, 400, true}, {11, 5, -1, -1, 400, false},     {11, -1, -1, -1, 400, false},
        {0, -1, -1, -1, 400, false},    {2, -1, -1, -1, 400, false},     {15, -1, -1, -1, 400, false},
        {12, -1, -1, -1, 400, false},
    };
    for (const auto& row : rows)
    {
        const GameLoadingScreen::ModeTexts t = GameLoadingScreen::GetModeTexts(row.kind, row.missionKind);
        EXPECT_EQ(t.nameId, row.name) << row.kind << "/" << row.missionKind;
        EXPECT_EQ(t.descriptionId, row.description) << row.kind << "/" << row.missionKind;
        // The margin is compared only where a description is expected, so the 400 in a row such as
        // kind 7 is a filler that is not checked.
        if (row.description >= 0)
        {
            EXPECT_EQ(t.widthMargin, row.margin) << row.kind;
        }
        EXPECT_EQ(t.nameIsTitle, row.nameIsTitle) << row.kind << "/" << row.missionKind;
    }
}

namespace
{
class GameLoadingEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so nothing below is loaded; gtest still runs
        // TearDown after it.
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        RegisterGamePrototypes();
        // The language is chosen between the reset and the request for the table, so the table is
        // asked for with English already set.
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        // The list is one shared instance, so entries left by an earlier test are removed before
        // loading.
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        ResetScreenRegistry();
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        ResetScreenRegistry();
        MissionList::GetInstance().Clear();
        StrMgr::Reset();
        // Puts the relative root back in place of the build folder, then resets the file system,
        // so that later tests in this process do not go on with this fixture's folder.
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // The mode made current on the listed map at index.
    void UseMode(GameMode* mode, int index)
    {
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        // Only the index tells one map from another here; the file name is the same for any index
        // passed in.
        entry.index = index;
        std::strcpy(entry.fileName, "sample_match");
        mode->SetMapConfig(entry);
    }
    int FirstListed(int scriptType) const
    {
        // Looks at indices 0 to 63 and steps over empty ones instead of stopping there. The result
        // is -1 when no mission has the script type, so a caller must assert on it or fall back to
        // another index.
        for (int i = 0; i < 64; ++i)
            if (MapInfoCfg* m = MissionList::GetInstance().Get(i); m && m->scriptType == scriptType)
                return i;
        return -1;
    }
};
} // namespace

TEST_F(GameLoadingEntry, TheTutorialShowsItsNumberedTitleOnlyAndCaptureTheFlagOnlyItsName)
{
    const int tutorial = FirstListed(-2);
    ASSERT_GE(tutorial, 0) << "the generated missions list holds a tutorial";
    // A 960 x 640 screen at the design scale.
    const int32_t width = ScreenWidth, height = ScreenHeight;
    // These three globals are put back at the end of the test. The checks in between are all
    // EXPECT, because a fatal ASSERT would return early and leave the changed screen size to later
    // tests.
    const float scale = SpriteScale;
    ScreenWidth = 960;
    ScreenHeight = 640;
    SpriteScale = 1.0f;
    GameModeTutorial* mode = new GameModeTutorial();
    mode->SetMatchKind(15);
    UseMode(mode, tutorial);
    GameLoadingScreen* screen = GameLoadingScreen::GetInstance();
    screen->OnEnter();
    const MapInfoCfg* map = MissionList::GetInstance().Get(tutorial);
    // The number shown counts from one: a campaignId of 0 gives "1". Its digits are plain ASCII,
    // so copying them char by char into the UTF-16 string is enough.
    const std::string number = std::to_string(map->campaignId + 1);
    const std::u16string expected =
        std::u16string(StrMgr::GetTextByIndex(150)) + u" " + std::u16string(number.begin(), number.end());
    EXPECT_EQ(screen->title, expected);
    EXPECT_TRUE(screen->modeName.empty());
    EXPECT_TRUE(screen->description.empty());
    EXPECT_EQ(screen->modeKind, 15);

    // The same screen object is entered a second time, so this also shows that OnEnter replaces
    // what the tutorial left: the kind goes from 15 to 7 and the empty name is filled.
    GameModeCTF* ctf = new GameModeCTF();
    ctf->SetMatchKind(7);
    // Any listed map will do for these checks, so the tutorial's index stands in when no mission
    // of script type 0 is listed.
    UseMode(ctf, FirstListed(0) >= 0 ? FirstListed(0) : tutorial);
    screen->OnEnter();
    EXPECT_EQ(screen->modeName, std::u16string(StrMgr::GetTextByIndex(97)));
    EXPECT_TRUE(screen->description.empty());
    EXPECT_EQ(screen->modeKind, 7);
    // The layout follows the screen: the icon above the band, the title under the icon.
    EXPECT_EQ(screen->iconX, screen->titleX);
    EXPECT_GE(screen->iconY, 0);
    EXPECT_LT(screen->iconY, screen->bandTop);
    EXPECT_EQ(screen->bandHeight, 300);
    // In integers 640 * 2 / 3 is 426, so the 300 high band is centred on 426 and runs from 276 to
    // 576.
    EXPECT_EQ(screen->bandTop, 640 * 2 / 3 - 150);
    EXPECT_EQ(screen->titleY, screen->iconY + 100);
    ScreenWidth = width;
    ScreenHeight = height;
    SpriteScale = scale;
}

TEST_F(GameLoadingEntry, AScriptedMissionsKindNamesItAndTitlesIt)
{
    const int listed = FirstListed(0) >= 0 ? FirstListed(0) : 0;
    GameModeScripted* mode = new GameModeScripted();
    mode->SetMatchKind(11);
    // Kind 11 with mission kind 2 is the table row with name 1344 whose name is also the title,
    // hence the equal title and modeName below.
    mode->SetMissionType(2);
    UseMode(mode, listed);
    GameLoadingScreen* screen = GameLoadingScreen::GetInstance();
    screen->OnEnter();
    EXPECT_EQ(screen->modeName, std::u16string(StrMgr::GetTextByIndex(1344)));
    EXPECT_EQ(screen->title, screen->modeName);
    EXPECT_FALSE(screen->description.empty());
}

// Without a setup the stored one is copied: its kind and map are the match's, the stored one is unchanged; the
// first step reports 1/17 of the whole.
TEST_F(GameLoadingEntry, ANullSetupCopiesTheStoredOneAndTheFirstStepIsOneSeventeenth)
{
    UseGameScriptActions();
    MapInfoCfg* map = MissionList::GetInstance().FindByEdt("sample_skirmish");
    if (!map)
        map = MissionList::GetInstance().SetupStatic(CUSTOM_KIND_LMS, "sample_skirmish", -1);
    ASSERT_NE(map, nullptr);
    GameSetupSettings& stored = GetSettings().gameSetup;
    // A full copy taken before the change, while stored is a reference to the live settings; it
    // serves both the comparison and the restoring at the end.
    const GameSetupSettings before = stored;
    // A marker value: finding 123 in the mode's setup shows that it was copied from the stored
    // one.
    stored.timeLimit = 123;
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = map->index;
    ASSERT_TRUE(screen->StartGame(CUSTOM_KIND_LMS, false, nullptr));
    GameMode* mode = GetCurrentGameMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetSetupSettings().timeLimit, 123);
    EXPECT_EQ(mode->GetSetupSettings().gameType, CUSTOM_KIND_LMS);
    EXPECT_EQ(mode->GetSetupSettings().mapID, map->index);
    // StartGame has put its kind and map into the mode's own copy, so the stored fields must still
    // equal the earlier ones.
    EXPECT_EQ(stored.gameType, before.gameType);
    EXPECT_EQ(stored.mapID, before.mapID);
    EXPECT_EQ(GetCurrentScreen(), GameLoadingScreen::GetInstance());
    EXPECT_FLOAT_EQ(screen->LoadStep(), 1.0f / 17.0f);
    stored = before;
    screen->EndMatch();
}

namespace
{
// The music stream as the match screen sees it: playing until stopped, a new track started on request.
class MusicCalls : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    bool IsMusicPlaying() override { return playing; }
    // Keeps each requested name in order. Looping must be off, since a looping track would never
    // finish and the screen could not follow it with another.
    void PlayMusic(const char* name, bool looping) override
    {
        started.push_back(name);
        playing = true;
        EXPECT_FALSE(looping);
    }
    void StopMusic() override
    {
        ++stops;
        playing = false;
    }
    void PauseAllSounds() override { paused = true; }
    void ResumeAllSounds() override { paused = false; }
    bool IsSoundPaused() override { return paused; }
    bool playing = false;
    bool paused = false;
    int stops = 0;
    std::vector<std::string> started;
};
} // namespace

// A finished track is followed by one of the five; with the music volume at 0 a playing track stops on the next
// frame; a paused match pauses every sound and the running one resumes them.
TEST(GameScreenMusic, TracksFollowStopAtVolumeZeroAndSoundPausesWithTheMatch)
{
    MusicCalls music;
    // The service is a local object, so it has to be unregistered before the test returns; the
    // last line does that.
    SetSoundServices(&music);
    Options& options = GetSettings().options;
    const float volume = options.mfxVolume;
    options.mfxVolume = 0.5f;
    GameScreen* screen = GameScreen::GetInstance();
    screen->paused = false;
    screen->FrameUpdate();
    // Fatal on failure, because the next lines read the first entry.
    ASSERT_EQ(music.started.size(), 1u);
    // A reverse search that may start only at position 0 is a "starts with" test: it gives 0 on a
    // match and npos otherwise.
    EXPECT_EQ(music.started[0].rfind("data/sounds/music/game", 0), 0u) << music.started[0];
    EXPECT_EQ(music.started[0].substr(music.started[0].size() - 4), ".mp3");
    screen->FrameUpdate();
    EXPECT_EQ(music.started.size(), 1u) << "a playing track is left alone";
    // Plays the part of a track running out. StopMusic is not called for it, so the single stop
    // counted further down comes from the volume alone.
    music.playing = false;
    screen->FrameUpdate();
    EXPECT_EQ(music.started.size(), 2u) << "a finished one is followed";

    options.mfxVolume = 0.0f;
    screen->FrameUpdate();
    EXPECT_EQ(music.stops, 1);
    EXPECT_FALSE(music.playing);

    screen->paused = true;
    screen->FrameUpdate();
    EXPECT_TRUE(music.paused);
    screen->paused = false;
    screen->FrameUpdate();
    EXPECT_FALSE(music.paused);

    options.mfxVolume = volume;
    SetSoundServices(nullptr);
}

// Networked without a transport: the mode is a network guest.
TEST_F(GameLoadingEntry, ANetworkedStartWithoutATransportMakesANetworkClient)
{
    UseGameScriptActions();
    MapInfoCfg* map = MissionList::GetInstance().SetupStatic(CUSTOM_KIND_FFA, "sample_skirmish", -1);
    ASSERT_NE(map, nullptr);
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = map->index;
    // The second argument asks for a networked match. No LoadStep follows, so the client role must
    // already be settled when StartGame returns.
    ASSERT_TRUE(screen->StartGame(CUSTOM_KIND_FFA, true, nullptr));
    ASSERT_NE(GetCurrentGameMode(), nullptr);
    EXPECT_TRUE(GetCurrentGameMode()->IsNetworkClient());
    screen->EndMatch();
}

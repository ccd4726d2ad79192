/*
 * Checks how player options are repaired, saved and loaded again, and how the game setup record,
 * the test client, the login listeners and the graphics quality hooks behave around them. Tests
 * that touch the disk use a fixture that points the user folder at a temporary directory, so what
 * one Settings object saves can be read by a second one or straight from its bytes. The user
 * folder, the test user, the profile and the quality hooks are shared by the whole process, so
 * what a test changes there has to be put back for the tests that follow.
 */
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace
{
// Reads in binary so that two files can be compared byte for byte. A file that cannot be opened
// gives an empty string, which the clean-up test uses to check that no ".old" copy exists.
std::string OptReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns each UTF-16 unit from 128 up into one '?', so a wrong character shows up as a mismatch
// instead of vanishing. The text must be non-null and end with a zero.
std::string NarrowWithQuestionMarks(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// Gives each test an empty user folder and no test user. The temporary folder is a member, so it
// outlives TearDown, which switches the user folder back first.
class PlayerSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldUser = GetUserFolder();
        SetUserFolder(dir.Folder().c_str());
        // SetupTestClient changes SettingsFileName, so a test user left active would send these
        // tests to another file.
        ResetTestUserInfo();
    }
    void TearDown() override
    {
        ResetTestUserInfo();
        SetUserFolder(m_oldUser.c_str());
    }
    // Built anew on each call, because SettingsFileName can change in the middle of a test.
    std::string SettingsPath() const { return dir.Folder() + SettingsFileName; }
    TempDir dir;
    std::string m_oldUser;
};
}

TEST(OptionsNames, DefaultPlayerNameFromTheStoreName)
{
    // The last two rows test the length limit from both sides: 70 characters fall back to
    // "Player", while 63 are kept whole.
    const struct
    {
        const char* store;
        const char* expected;
    } cases[] = {
        {"Al", "Player"},                  // fewer than three characters
        {" A b ", "Player"},               // blanks do not count
        {"Bob\xE2\x80\x99s", "Bob's"},     // typographic apostrophe
        {"Jos\xC3\xA9", "Player"},         // other than Latin-1 after sign extension
        {"", "Player"},
        {nullptr, "Player"},
        {"Tankist", "Tankist"},
        // Longer than the field: refused, not cut (a cut name may be another player's).
        {"0123456789012345678901234567890123456789012345678901234567890123456789", "Player"},
        {"012345678901234567890123456789012345678901234567890123456789012",
         "012345678901234567890123456789012345678901234567890123456789012"},
    };
    for (const auto& c : cases)
    {
        // Left uninitialised on purpose of the check: every row, the null one included, must get a
        // complete, terminated name written here.
        char16_t name[OPTIONS_TEXT_CAPACITY];
        Options::MakeDefaultPlayerName(c.store, name);
        EXPECT_EQ(NarrowWithQuestionMarks(name), c.expected) << (c.store ? c.store : "(null)");
    }
}

TEST(OptionsNames, SetPlayerNameHonoursTheCapacity)
{
    // The length counts the terminator: 4 leaves room for "Com" and 1 only for the empty string.
    // Zero means no limit from the caller, so just the field's own capacity applies.
    const struct
    {
        int length;
        const char* expected;
    } cases[] = {{0, "Commander"}, {1, ""}, {4, "Com"}, {100, "Commander"}};
    // One object serves all rows, so the row with length 1 must really clear the "Commander" left
    // by the row before it.
    Options options;
    for (const auto& c : cases)
    {
        options.SetPlayerName(u"Commander", c.length);
        EXPECT_EQ(NarrowWithQuestionMarks(options.playerName), c.expected) << c.length;
    }
    std::u16string longName(100, u'x');
    options.SetPlayerName(longName.c_str(), 0);
    // 100 characters are cut to 63 here, whereas MakeDefaultPlayerName refuses a name that is too
    // long.
    EXPECT_EQ(std::char_traits<char16_t>::length(options.playerName), 63u);
}

TEST(OptionsValues, ClampValuesRepairsRangesAndNonFiniteValues)
{
    // NaN compares false with everything, so an ordinary range check lets it through. That is why
    // NaN and the infinities are tested apart from plain values that are too large or too small.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Options o;
    // A language index out of range goes to 0, not to the nearest limit: 11 becomes 0, while a
    // sensitivity of 3.0 becomes its maximum, 1.9.
    o.langIdx = 11;
    o.controllerSensitivity = 3.0f;
    o.mouseSensitivity = 0.01f;
    o.sfxVolume = nan;
    o.mfxVolume = -2.0f;
    o.voiceVolume = 5.0f; // not clamped
    o.terrainDetail = inf;
    o.fxDetail = 0.3f;
    o.camDistance = -inf;
    o.keyboardSensitivity = nan;
    // Only y is damaged, in an entry that is not the first, so the repair has to look at single
    // components throughout the array.
    o.uiOffsets[3] = Vector3(1.0f, nan, 0.0f);
    o.ClampValues();
    EXPECT_EQ(o.langIdx, 0);
    EXPECT_FLOAT_EQ(o.controllerSensitivity, 1.9f);
    EXPECT_FLOAT_EQ(o.mouseSensitivity, 0.1f);
    EXPECT_FLOAT_EQ(o.sfxVolume, 1.0f);
    EXPECT_FLOAT_EQ(o.mfxVolume, 0.0f);
    EXPECT_FLOAT_EQ(o.voiceVolume, 5.0f);
    EXPECT_FLOAT_EQ(o.terrainDetail, 1.0f);
    EXPECT_FLOAT_EQ(o.fxDetail, 1.0f);
    EXPECT_FLOAT_EQ(o.camDistance, 0.275f);
    EXPECT_FLOAT_EQ(o.keyboardSensitivity, 1.0f);
    EXPECT_FLOAT_EQ(o.uiOffsets[3].y, 0.0f);
    // Covers both ends of the index range: -1 is repaired to 0, while 0 and 10 stay as they are.
    for (int lang : {-1, 0, 10})
    {
        o.langIdx = lang;
        o.ClampValues();
        EXPECT_EQ(o.langIdx, lang < 0 ? 0 : lang);
    }
}

TEST(OptionsValues, ChatMessagesOutsideTheirTableAreIgnored)
{
    Options o;
    // A new Options object already holds the default chat texts, so nothing needs to be loaded
    // first.
    EXPECT_EQ(NarrowWithQuestionMarks(o.GetChatMessage(2)), "Push! We can do it!");
    EXPECT_EQ(NarrowWithQuestionMarks(o.GetChatMessage(7)), "LOL");
    // 8 is the first index past the table, since 7 still gives "LOL". Reading outside gives an
    // empty text, not a null pointer.
    for (int index : {-1, 8, 1000})
    {
        o.SetChatMessage(index, u"ignored");
        EXPECT_EQ(NarrowWithQuestionMarks(o.GetChatMessage(index)), "");
    }
    // Shows that the refused writes were not redirected to the first entry.
    EXPECT_EQ(NarrowWithQuestionMarks(o.GetChatMessage(0)), "Need back-up!");
}

TEST(GameSetup, FindPlayerEntryNeverMatchesZeroOrNegativeIds)
{
    GameSetupSettings setup;
    // These two ids really stand in counted entries, so a search by equality alone would return
    // entries 0 and 1 for them.
    setup.players[0].userId = 0;
    setup.players[1].userId = -5;
    setup.players[2].userId = 77;
    setup.players[3].userId = 99; // beyond the player count
    setup.playerCount = 3;
    const struct
    {
        int32_t id;
        int expected; // entry index, -1 none
    } cases[] = {{0, -1}, {-5, -1}, {77, 2}, {99, -1}, {12, -1}};
    for (const auto& c : cases)
    {
        GameSetupPlayerEntry* found = setup.FindPlayerEntry(c.id);
        // Subtracting the array start turns the found pointer into an index, and null becomes -1
        // to fit the table.
        EXPECT_EQ(found ? static_cast<int>(found - setup.players) : -1, c.expected) << c.id;
    }
    // With the count raised, the id 99 that was out of reach above is found at entry 3.
    setup.playerCount = 200; // a damaged count searches the 32 entries only
    EXPECT_EQ(setup.FindPlayerEntry(99), &setup.players[3]);
    setup.numPlayers = 500;
    setup.ClampPlayerCounts();
    EXPECT_EQ(setup.playerCount, 32);
    EXPECT_EQ(setup.numPlayers, 32);
}

TEST(GameSetup, SetDefaultsKeepsThePlayerEntriesAndTheRecordRoundTrips)
{
    GameSetupSettings setup;
    // The last of the 32 entries is checked, so the initial slot value has to reach the whole
    // array.
    EXPECT_EQ(setup.players[31].slot, 255);
    setup.players[4] = {2, 1234};
    setup.playerCount = 5;
    setup.mapID = 9;
    setup.SetDefaults();
    // SetDefaults sets the count to 0 but leaves the entry itself, so a caller who needs empty
    // entries must clear them separately.
    EXPECT_EQ(setup.players[4].userId, 1234);
    EXPECT_EQ(setup.playerCount, 0);
    EXPECT_EQ(setup.mapID, 0);
    EXPECT_STREQ(setup.roomName, "Game Server");
    // 1 and 13 lie just outside the valid range and 2 and 12 are its ends.
    for (int type : {1, 2, 12, 13})
    {
        setup.onlineType = type;
        EXPECT_EQ(setup.IsOnlineTypeValid(), type >= 2 && type <= 12);
    }

    setup.onlineType = 7;
    setup.sessionLevelMin = 3;
    setup.sessionLevelMax = 9;
    setup.weatherDensity = 0.25f;
    char text[8192];
    int length = 0;
    ASSERT_TRUE(setup.SaveToMemory(text, sizeof(text), &length));
    // Read into a fresh record, so the values can come only from the text, whose size is the
    // length that SaveToMemory returned.
    GameSetupSettings read;
    ASSERT_TRUE(read.LoadFromMemory(text, length));
    EXPECT_EQ(read.GetSessionLevelRange(), std::make_pair(3, 9));
    EXPECT_EQ(read.onlineType, 7);
    EXPECT_FLOAT_EQ(read.weatherDensity, 0.25f);
}

TEST_F(PlayerSettings, WrittenAsPrivatePlainXmlAndRewrittenByteForByte)
{
    Settings saved;
    saved.options.langIdx = 3;
    saved.options.SetChatMessage(5, u"Hold the bridge");
    saved.menuTips = true;
    ASSERT_TRUE(saved.Save());
    // Kept until the end of the test, where the file saved again after loading must have exactly
    // these bytes. A change in element order or number formatting would show there.
    const std::string first = OptReadAll(SettingsPath());
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(first.rfind("<?xml", 0), 0u);
    struct stat info {};
    ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits. 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Settings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.options.langIdx, 3);
    EXPECT_TRUE(loaded.menuTips);
    EXPECT_EQ(NarrowWithQuestionMarks(loaded.options.GetChatMessage(5)), "Hold the bridge");
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(OptReadAll(SettingsPath()), first);
}

TEST_F(PlayerSettings, LoadedOptionsAreRepaired)
{
    Settings saved;
    saved.options.langIdx = 11;
    saved.options.controllerSensitivity = 3.0f;
    // An empty message comes back as the default text for its index, while the custom text at
    // index 6 survives. A player therefore cannot keep a blank message across a reload.
    saved.options.SetChatMessage(2, u"");
    saved.options.SetChatMessage(6, u"Hold");
    ASSERT_TRUE(saved.Save());
    Settings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.options.langIdx, 0);
    EXPECT_FLOAT_EQ(loaded.options.controllerSensitivity, 1.9f);
    EXPECT_EQ(NarrowWithQuestionMarks(loaded.options.GetChatMessage(2)), "Push! We can do it!");
    EXPECT_EQ(NarrowWithQuestionMarks(loaded.options.GetChatMessage(6)), "Hold");
    EXPECT_FLOAT_EQ(loaded.options.difficulty, 1.0f);
}

TEST_F(PlayerSettings, OldVersionsCleanTheSaveFolderAndKeepTheInventoryCacheAside)
{
    // Version 11 is older than the current 12 and triggers the clean-up, and so does a missing
    // settings file. In the last row saveVer serves only as the trace label.
    const struct
    {
        bool writeSettings;
        int saveVer;
        bool cleaned;
    } cases[] = {{true, 11, true}, {true, 12, false}, {false, 0, true}};
    for (const auto& c : cases)
    {
        // Written again for each row, because a clean-up in an earlier row has deleted or renamed
        // these files.
        dir.Write("data/cards/a.txt", "a");
        dir.Write("cardupdates.zip", "zip");
        dir.Write("srv_cache", "srv");
        dir.Write(INVENTORY_CACHE_NAME, "builds");
        // Without this the ".old" copy from the first row would still be there in the second,
        // which expects none. Removing a file that does not exist is not an error.
        std::filesystem::remove(dir.Path() / (std::string(INVENTORY_CACHE_NAME) + ".old"));
        std::filesystem::remove(SettingsPath());
        if (c.writeSettings)
        {
            Settings old;
            // Save writes the version found in the object, which is what lets the test make a file
            // of an older version.
            old.saveVer = c.saveVer;
            old.options.cameraType = 2;
            ASSERT_TRUE(old.Save());
        }
        Settings loaded;
        loaded.Load();
        SCOPED_TRACE(c.saveVer);
        EXPECT_EQ(std::filesystem::exists(dir.Path() / "data"), !c.cleaned);
        EXPECT_EQ(std::filesystem::exists(dir.Path() / "cardupdates.zip"), !c.cleaned);
        EXPECT_EQ(std::filesystem::exists(dir.Path() / "srv_cache"), !c.cleaned);
        EXPECT_EQ(std::filesystem::exists(dir.Path() / INVENTORY_CACHE_NAME), !c.cleaned);
        EXPECT_EQ(OptReadAll(dir.Folder() + INVENTORY_CACHE_NAME + ".old"), c.cleaned ? "builds" : "");
        EXPECT_EQ(loaded.saveVer, 12);
        EXPECT_EQ(std::filesystem::exists(SettingsPath()), c.writeSettings); // a missing file is not written
        if (c.writeSettings)
        {
            // The clean-up removes files beside the settings but does not reset the options in
            // them.
            EXPECT_EQ(loaded.options.cameraType, 2);
            Settings reread;
            ASSERT_TRUE(reread.LoadFromFile(SettingsPath().c_str()));
            EXPECT_EQ(reread.saveVer, 12);
        }
    }
    // A second clean-up keeps the first one's copy: the cache is never renamed over an earlier ".old".
    dir.Write(INVENTORY_CACHE_NAME, "newer builds");
    // With no settings file, Load cleans up again. The last row left "builds" in ".old", so that
    // copy has to move to ".old.1" to make room for "newer builds".
    std::filesystem::remove(SettingsPath());
    Settings again;
    again.Load();
    EXPECT_EQ(OptReadAll(dir.Folder() + INVENTORY_CACHE_NAME + ".old"), "newer builds");
    EXPECT_EQ(OptReadAll(dir.Folder() + INVENTORY_CACHE_NAME + ".old.1"), "builds");
}

TEST_F(PlayerSettings, ABetaFileIsReplacedByTheDefaults)
{
    // Options and login type both get values that differ from the defaults, to show that the whole
    // file is dropped and not just its beta mark.
    Settings beta;
    beta.isBetaSave = true;
    beta.options.cameraType = 3;
    beta.loginType = 4;
    ASSERT_TRUE(beta.Save());
    Settings loaded;
    loaded.Load();
    EXPECT_FALSE(loaded.isBetaSave);
    EXPECT_EQ(loaded.options.cameraType, 0);
    EXPECT_EQ(loaded.loginType, -1);
    // Reads the file again, since the replacement must reach the disk and not only the loaded
    // object.
    Settings reread;
    ASSERT_TRUE(reread.LoadFromFile(SettingsPath().c_str()));
    EXPECT_FALSE(reread.isBetaSave);
}

TEST_F(PlayerSettings, ATestClientUsesItsOwnFileMutedAndNamed)
{
    // The name takes the first, fourth, third and fifth numbers, giving 50, 12, 50 and 0. The
    // second is the rating, and the fourth also ends the display name.
    const int32_t numbers[6] = {50, 1570, 50, 12, 0, 0};
    SetupTestClient(numbers);
    const TestUserInfo& t = GetTestUserInfo();
    EXPECT_STREQ(t.name, "testuser_50_12_50_0");
    EXPECT_STREQ(SettingsFileName, "qj_settings_testuser_50_12_50_0.bin");
    EXPECT_STREQ(t.displayName, "Korvane12");
    EXPECT_EQ(t.mmr, 1570);
    Settings s;
    s.Load();
    EXPECT_FLOAT_EQ(s.options.sfxVolume, 0.0f);
    EXPECT_FLOAT_EQ(s.options.mfxVolume, 0.0f);
    EXPECT_FLOAT_EQ(s.options.voiceVolume, 0.0f);
    EXPECT_EQ(NarrowWithQuestionMarks(s.options.playerName), "testuser_50_12_50_0");
    // While a test client is active its name wins, so this call must leave the name unchanged.
    s.options.SetPlayerName(u"Someone", 0);
    EXPECT_EQ(NarrowWithQuestionMarks(s.options.playerName), "testuser_50_12_50_0");
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "qj_settings_testuser_50_12_50_0.bin"));
}

TEST_F(PlayerSettings, LoginAndLogoutSaveTheSessionKeys)
{
    // The run's own settings (made by other tests of this binary) listen too: out of the way here.
    GetProfile()->RemoveUserListener(&GetSettings());
    // Declared outside the inner block because the Settings object keeps using it and must be
    // destroyed first.
    SessionParams session;
    {
        Settings global(&session);
        const std::u16string key = u"login-123";
        // The key is filled in after the Settings object was built, so saving has to read the
        // session as it is at that moment. The extra character copied is the terminator.
        std::char_traits<char16_t>::copy(session.loginKey, key.c_str(), key.size() + 1);
        GetProfile()->NotifyLogin();
        ASSERT_TRUE(std::filesystem::exists(SettingsPath()));
        Settings reread;
        ASSERT_TRUE(reread.LoadFromFile(SettingsPath().c_str()));
        EXPECT_EQ(NarrowWithQuestionMarks(reread.GetSession().loginKey), "login-123");
        // Removed so that the file can exist again only if the logout writes it too.
        std::filesystem::remove(SettingsPath());
        GetProfile()->NotifyLogout();
        EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    }
    // Gone listeners are no longer called.
    std::filesystem::remove(SettingsPath());
    // The Settings object is destroyed by now, so a file appearing here would mean it was still on
    // the listener list.
    GetProfile()->NotifyLogin();
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    GetProfile()->AddUserListener(&GetSettings());
}

TEST(OnlineProfile, AListenerMayLeaveDuringItsCall)
{
    // Takes itself off the list while the profile is still going through it. The profile must then
    // neither skip the next listener nor call this one again.
    struct Leaving : UserListener
    {
        int calls = 0;
        void OnLogin() override
        {
            ++calls;
            GetProfile()->RemoveUserListener(this);
        }
    };
    Leaving a, b;
    GetProfile()->AddUserListener(&a);
    GetProfile()->AddUserListener(&a); // once only
    GetProfile()->AddUserListener(&b);
    GetProfile()->NotifyLogin();
    // Both have left during the first login, so this second one must raise neither count.
    GetProfile()->NotifyLogin();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
}

TEST_F(PlayerSettings, QualityHooksReadAndSaveTheOptionsAndLetAnEarlierLoaderWin)
{
    const GraphicsQualityHooks saved = GetGraphicsQualityHooks();
    // Starts from empty hooks, so the loader set next is the only one in place when the player
    // hooks are installed over it.
    GetGraphicsQualityHooks() = GraphicsQualityHooks();
    GetGraphicsQualityHooks().load = [](GraphicsQualityOptions& o) {
        if (getenv("KORVANE_PLAYERDATA_TEST_FORCE"))
            o.quality = 2;
    };
    InstallPlayerQualityHooks();
    InstallPlayerQualityHooks(); // once only: no loop through itself
    Options& options = GetSettings().options;
    // The options belong to the process-wide settings, so the four fields changed below are
    // remembered and put back at the end.
    struct
    {
        int rendererClassType;
        bool usePCF4, useSSR, useDOF;
    } const before{options.rendererClassType, options.usePCF4, options.useSSR, options.useDOF};
    options.rendererClassType = -1;
    options.usePCF4 = true;
    options.useSSR = false;
    GraphicsQualityOptions read;
    // The variable is not set yet, so the earlier loader changes nothing and the values come
    // straight from the options: rendererClassType gives quality, usePCF4 gives softShadows and
    // useSSR gives ssr.
    GetGraphicsQualityHooks().load(read);
    EXPECT_EQ(read.quality, -1);
    EXPECT_TRUE(read.softShadows);
    EXPECT_FALSE(read.ssr);
    // Now the earlier loader sets quality to 2, which must win over the -1 from the options. The
    // variable is cleared before the check, so a failure cannot leave it set.
    setenv("KORVANE_PLAYERDATA_TEST_FORCE", "1", 1);
    GetGraphicsQualityHooks().load(read);
    unsetenv("KORVANE_PLAYERDATA_TEST_FORCE");
    EXPECT_EQ(read.quality, 2);

    // The opposite direction: the save hook copies the values into the options and also writes the
    // settings file, which is read back below.
    read.quality = 0;
    read.dof = true;
    GetGraphicsQualityHooks().save(read);
    EXPECT_EQ(options.rendererClassType, 0);
    EXPECT_TRUE(options.useDOF);
    Settings reread;
    ASSERT_TRUE(reread.LoadFromFile(SettingsPath().c_str()));
    EXPECT_EQ(reread.options.rendererClassType, 0);
    EXPECT_FALSE(GetGraphicsQualityHooks().isTestClient());

    GetGraphicsQualityHooks() = saved;
    options.rendererClassType = before.rendererClassType;
    options.usePCF4 = before.usePCF4;
    options.useSSR = before.useSSR;
    options.useDOF = before.useDOF;
}

TEST_F(PlayerSettings, TheTestUsersFifthValueIsTheUserId)
{
    EXPECT_EQ(GetCurrentUserId(), 0);
    // A negative id is passed on as given, not treated as no user.
    const int32_t numbers[6] = {50, 1500, 50, 12, -7, 0};
    SetupTestClient(numbers);
    EXPECT_EQ(GetCurrentUserId(), -7);
    EXPECT_EQ(std::u16string(Options::GetBrigadeName()), u"Brigade");
}

TEST_F(PlayerSettings, TheLoggedInUsersBrigadeTagMarksTheDisplayName)
{
    Options options;
    options.SetPlayerName(u"Rook", 0);
    struct Case
    {
        bool loggedIn;
        std::u16string tag, brigade;
        std::u16string display, brigadeName;
    };
    const std::u16string longTag(100, u'T');
    // With a tag, the display name is the character 5, ";[ABC]", the character 11 and ";Rook". A
    // tag is cut to 32 characters there, and an empty tag adds no marks even when the brigade has
    // a name. Each sum starts from a std::u16string, since adding a number to a bare literal would
    // move a pointer.
    const Case cases[] = {
        {false, u"", u"", u"Rook", u"Brigade"},
        {true, u"", u"Lone", u"Rook", u"Lone"},
        {true, u"ABC", u"Alphas", std::u16string(1, char16_t(5)) + u";[ABC]" + char16_t(11) + u";Rook", u"Alphas"},
        {true, longTag, u"Long", std::u16string(1, char16_t(5)) + u";[" + longTag.substr(0, 32) + u"]" +
                                      char16_t(11) + u";Rook", u"Long"},
    };
    for (const Case& c : cases)
    {
        // The profile keeps its user between rows, so each row begins by forgetting the last one.
        GetProfile()->ForgetCurrentUser();
        if (c.loggedIn)
        {
            UserInfo user;
            user.id = 4242;
            user.squad.tag = c.tag;
            user.squad.name = c.brigade;
            GetProfile()->SetCurrentUser(user);
        }
        EXPECT_EQ(std::u16string(options.GetPlayerDisplayName()), c.display);
        EXPECT_EQ(std::u16string(Options::GetBrigadeName()), c.brigadeName);
        EXPECT_EQ(GetCurrentUserId(), c.loggedIn ? 4242 : 0);
    }
    // Logging out forgets the user; without a string table the name is the placeholder.
    ClearCurrentUser(options);
    EXPECT_EQ(GetProfile()->GetCurrentUser(), nullptr);
    EXPECT_EQ(NarrowWithQuestionMarks(options.playerName), "DUMMY");
}

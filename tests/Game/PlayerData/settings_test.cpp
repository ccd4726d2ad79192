/*
 * Checks how graphics.cfg is read, repaired and written, what happens to settings files that are
 * damaged or enciphered, and how six numbers make a test user. The file tests run in a temporary
 * user folder: they write raw bytes or save an object, load a new Settings object, then look at
 * its fields, the files left behind and the captured log. The test user is shared by the process,
 * so its test resets it before and after.
 */
#include "Game/PlayerData/Settings.h"
#include "PlayerFileBytes.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Sends the file access of Settings to a temporary folder and restores the earlier user folder
// afterwards.
class GraphicsCfg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldUser = GetUserFolder();
        SetUserFolder(dir.Folder().c_str());
    }
    void TearDown() override { SetUserFolder(m_oldUser.c_str()); }
    TempDir dir;
    std::string m_oldUser;
};
}

TEST_F(GraphicsCfg, ReadsThreeLittleEndianValuesAndRepairsBadOnes)
{
    struct Case
    {
        int32_t w, h, flag;
        int32_t expectW, expectH, expectFlag;
    };
    // Each value is repaired on its own: in the second row the width -5 becomes -1 while 600
    // stays. A flag other than 0 or 1, such as 7 or -1, becomes 0.
    const Case cases[] = {
        {1280, 720, 1, 1280, 720, 1},
        {-5, 600, 7, -1, 600, 0},
        {800, -100, -1, 800, -1, 0},
    };
    for (const Case& c : cases)
    {
        dir.Write("graphics.cfg", Le32(c.w) + Le32(c.h) + Le32(c.flag));
        Settings s;
        s.LoadGraphicsCfg();
        EXPECT_EQ(s.graphics.width, c.expectW);
        EXPECT_EQ(s.graphics.height, c.expectH);
        EXPECT_EQ(s.graphics.windowed, c.expectFlag);
    }
}

TEST_F(GraphicsCfg, MissingOrShortFileChangesNothingAndSaveRoundTrips)
{
    Settings s;
    s.LoadGraphicsCfg();
    EXPECT_EQ(s.graphics.width, -1);
    EXPECT_EQ(s.graphics.height, -1);
    EXPECT_EQ(s.graphics.windowed, 0);
    // Two values make 8 bytes, 4 short of a full record. The width stays -1 although its bytes are
    // there, so nothing is taken from an incomplete file.
    dir.Write("graphics.cfg", Le32(1024) + Le32(768));
    s.LoadGraphicsCfg();
    EXPECT_EQ(s.graphics.width, -1);

    s.graphics = GraphicsOptions{1600, 900, 1};
    s.SaveGraphicsCfg();
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "graphics.cfg"), 12u);
    // No temporary file may remain once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "graphics.cfg.tmp"));
    Settings t;
    t.LoadGraphicsCfg();
    EXPECT_EQ(t.graphics.width, 1600);
    EXPECT_EQ(t.graphics.height, 900);
    EXPECT_EQ(t.graphics.windowed, 1);
}

TEST_F(GraphicsCfg, BytesPastTheRecordAreIgnoredWithALogLine)
{
    LogCapture log;
    // 12 bytes of record and 100 of filler: the record is still used, and the surplus only causes
    // a log line.
    dir.Write("graphics.cfg", Le32(1024) + Le32(768) + Le32(1) + std::string(100, 'x'));
    Settings s;
    s.LoadGraphicsCfg();
    EXPECT_EQ(s.graphics.width, 1024);
    EXPECT_EQ(s.graphics.height, 768);
    EXPECT_EQ(s.graphics.windowed, 1);
    EXPECT_NE(log.Text().find("graphics.cfg is longer than its 12 bytes"), std::string::npos) << log.Text();
}

TEST_F(GraphicsCfg, EachDamagedSettingsFileGetsItsOwnBadCopy)
{
    LogCapture log;
    // Not enciphered, unclosed XML, and well-formed XML far longer than any settings file.
    const std::string damaged[] = {"\x01 first damage", "<root><options", "<root/>" + std::string(200 * 1024, ' ')};
    // Each pass puts a new damaged file over the defaults that the previous Load wrote, so there
    // are three separate files to keep aside.
    for (const std::string& bytes : damaged)
    {
        dir.Write(SettingsFileName, bytes);
        Settings s;
        s.Load();
    }
    const std::string base = dir.Folder() + SettingsFileName;
    // Each damaged file was replaced by the defaults, written as plain XML.
    EXPECT_EQ(ReadAll(base).rfind("<?xml", 0), 0u);
    // Older copies move up a number: after three loads the first damage is in ".bad.2". No damaged
    // file is lost to a later one.
    EXPECT_EQ(ReadAll(base + ".bad"), damaged[2]); // the newest under the plain name
    EXPECT_EQ(ReadAll(base + ".bad.1"), damaged[1]);
    EXPECT_EQ(ReadAll(base + ".bad.2"), damaged[0]);
    EXPECT_NE(log.Text().find("kept aside as " + base + ".bad"), std::string::npos) << log.Text();
}

TEST_F(GraphicsCfg, AGoodEncipheredFileLoadsWithoutAParseError)
{
    LogCapture log;
    Settings saved;
    // Flipped from its default, so a load that quietly fell back to the defaults would be noticed.
    saved.options.invertPitch = !saved.options.invertPitch;
    ASSERT_TRUE(saved.SaveEnciphered(SettingsFileName));
    Settings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.options.invertPitch, saved.options.invertPitch);
    // Load must recognise the enciphered form by itself, without first reporting the file as
    // unreadable XML or setting it aside.
    EXPECT_EQ(log.Text().find("cannot read"), std::string::npos) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(dir.Folder() + SettingsFileName + ".bad"));
}

TEST(TestUserInfo, SixNumbersMakeTheTestUser)
{
    ResetTestUserInfo();
    EXPECT_STREQ(SettingsFileName, "zq_settings.bin");
    // Here the numbers all differ, which shows their places: the name uses 12, 7, 30 and 2, the
    // rating is 1600 and the display name ends in 7.
    const int32_t numbers[6] = {12, 1600, 30, 7, 2, 1};
    SetupTestClient(numbers);
    const TestUserInfo& t = GetTestUserInfo();
    EXPECT_TRUE(t.active);
    EXPECT_STREQ(t.name, "testuser_12_7_30_2");
    EXPECT_STREQ(t.settingsFileName, "qj_settings_testuser_12_7_30_2.bin");
    EXPECT_STREQ(SettingsFileName, t.settingsFileName);
    EXPECT_STREQ(t.displayName, "Korvane7");
    EXPECT_EQ(t.mmr, 1600);
    EXPECT_TRUE(t.commandFlag);
    EXPECT_TRUE(t.IsBorderless());

    // This set ends in 0 where the first ended in 1, and the borderless flag from the first must
    // not linger.
    const int32_t framed[6] = {1, 2, 3, 3000, 5, 0};
    SetupTestClient(framed);
    EXPECT_FALSE(GetTestUserInfo().IsBorderless());
    EXPECT_EQ(GetTestUserInfo().flagBytes[1], 0);
    EXPECT_STREQ(GetTestUserInfo().displayName, "Korvane3000");
    ResetTestUserInfo();
}

/*
 * Holds the one test-user record, fills it from six numbers and points the global settings file
 * name at the test user's own file until a reset.
 */
#include "Game/PlayerData/TestUserInfo.h"

#include <cstdio>

const char* SettingsFileName = "zq_settings.bin";

namespace
{
TestUserInfo g_testUserInfo;
constexpr int32_t kUnframedTestNumber = 3000; // this test client keeps the window frame
}

TestUserInfo& GetTestUserInfo() { return g_testUserInfo; }

void TestUserInfo::BuildNames()
{
    snprintf(name, sizeof(name), "%s_%d_%d_%d_%d", "testuser", level, number, tankLevel, fifthValue);
    // The name is cut at 100 characters, which with prefix, suffix and terminator makes 117 and
    // fits the buffer.
    snprintf(settingsFileName, sizeof(settingsFileName), "qj_settings_%.100s.bin", name);
    snprintf(displayName, sizeof(displayName), "%s%d", "Korvane", number);
    // Points into this object, so the object has to outlive its use.
    SettingsFileName = settingsFileName;
    flagBytes[2] = 1;
    if (number == kUnframedTestNumber)
    {
        flagBytes[1] = 0;
        flagBytes[2] = 0;
    }
}

void SetupTestClient(const int32_t numbers[6])
{
    TestUserInfo& t = g_testUserInfo;
    t.level = numbers[0];
    t.mmr = numbers[1];
    t.tankLevel = numbers[2];
    t.number = numbers[3];
    t.fifthValue = numbers[4];
    t.commandFlag = numbers[5] != 0;
    t.BuildNames();
    t.active = true;
}

void ResetTestUserInfo()
{
    g_testUserInfo = TestUserInfo{};
    SettingsFileName = "zq_settings.bin";
}

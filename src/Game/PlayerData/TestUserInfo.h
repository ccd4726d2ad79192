#pragma once
// Test-client mode: several copies of the game on one machine, each with its own user, settings file
// and window title, started with a width, a height and six numbers on the command line.
#include <cstdint>

struct TestUserInfo
{
    bool active = false;
    bool secondFlag = true;
    char name[128] = {};
    char displayName[128] = {};
    char settingsFileName[128] = "zq_settings.bin";
    int32_t level = 50;
    int32_t mmr = 1500;
    int32_t number = 0;
    int32_t tankLevel = 50;
    int32_t fifthValue = 0;
    bool commandFlag = false; // the sixth number, non-zero = true
    // A test client goes into online play the first time the main menu shows; the main menu clears it.
    bool goOnlineAtStart = true;
    // The third byte asks for a window without frame.
    uint8_t flagBytes[3] = {0, 1, 0};

    // name "testuser_<level>_<number>_<tank level>_<fifth>", settings file "qj_settings_<name>.bin",
    // display name "Korvane<number>"; the settings file name in use becomes the test user's.
    void BuildNames();
    bool IsBorderless() const { return flagBytes[2] != 0; }
};

TestUserInfo& GetTestUserInfo();
// Takes the command line's six numbers (level, MMR, tank level, number, fifth value, flag), builds the
// names and marks test-client mode active.
void SetupTestClient(const int32_t numbers[6]);
// The name of the player's settings file in the user folder.
extern const char* SettingsFileName;
// Back to no test client (tests).
void ResetTestUserInfo();

#pragma once
// The description of the machine the game runs on, filled once per restart pass by DescribeMachine.
// The game-server client and the e-mail login read the user name; the tank camera scales by the
// display density; the player options take the default player name.
#include <cstdint>
#include <string>

// One account string pair: an identifier and a display name.
struct AccountStrings
{
    bool set = false;
    std::string identifier;
    std::string name;
};

struct DeviceInfo
{
    int32_t platformKind = 0;      // 1 on this platform
    int32_t ticksPerSecond = 0;    // 1000
    uint32_t physicalMemory = 0;   // total physical memory in bytes, low 32 bits
    std::string deviceName;        // "PCDEVICE"
    std::string processorName;     // "PCPROCESOR"
    int32_t deviceClass = 0;       // 33
    std::string defaultPlayerName = "Player";
    std::string userName;          // login name, or "DUM_%d" for a dummy user of the game server
    std::string osName;            // "Linux"
    std::string osText;            // "%.2f - %s": kernel version and release text
    float osVersion = 0.0f;        // kernel major version
    int32_t inputKind = 0;         // 2
    int16_t reserved16a = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    uint8_t reserved8 = 0;
    float factorX = 0.0f;          // width / 480
    float factorY = 0.0f;          // height / 320
    int32_t sizeClass = 0;         // 2 when width + height >= 1,024,000; 1 when >= 1792; else 0
    int16_t reserved16b = 0;
    int32_t reserved32a = 0;
    int16_t flags16 = 0;           // 0x0101
    int32_t reserved32b = 0;
    std::string address;           // "127.0.0.1"
    uint8_t online = 0;            // 1
    float displayDensity = 264.0f; // dots per inch
    std::string clientVersion = "1.0.2";
    AccountStrings accounts[3];
};

// Fills the record for a screen of the given size (the start-up's chosen size).
void DescribeMachine(int screenWidth, int screenHeight);
DeviceInfo& GetDeviceInfo();
// Fills account pair 2 or 3 (the first is the device account from the settings): the identifier is
// copied, the name copied too; a null name clears the name. Other indexes are reported and ignored.
void SetAccountStrings(int index, const char* name, const char* identifier);
// A positive number names the device user "DUM_<number>" (set by the game-server reply cache).
void SetDeviceDummyUserNumber(int64_t number);
// The test client's number: above 0 only when the process runs as a numbered test client (a dummy user).
int64_t GetDeviceDummyUserNumber();
// Restores the record's start values (tests).
void ResetDeviceInfo();

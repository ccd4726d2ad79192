// The machine description with this platform's values.
#include "SDK/utils/DeviceInfo.h"

#include "SDK/utils/Debug.h"
#include "platforms/linux/DeviceSettings.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
DeviceInfo g_deviceInfo;
// Above zero, it makes DescribeMachine use a "DUM_" name in place of the login name, so it must be
// set before that call.
int64_t g_dummyUserNumber = 0;

// A variable that is set but empty counts as unset and gives the fallback.
const char* DeviceSettingOr(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return (value && *value) ? value : fallback;
}

// Tries the password database, then USER, then a fixed name, so the result is never empty; system
// names are cut to 256 characters.
std::string DeviceLoginName()
{
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_name && *pw->pw_name)
            return std::string(pw->pw_name).substr(0, 256);
    const char* user = getenv("USER");
    return (user && *user) ? std::string(user).substr(0, 256) : std::string("player");
}
}

// Overwrites the shared record in place; account slots 1 and 2 are left as SetAccountStrings made
// them.
void DescribeMachine(int screenWidth, int screenHeight)
{
    DeviceInfo& d = g_deviceInfo;
    d.platformKind = 1;
    d.ticksPerSecond = 1000;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    uint64_t total = (pages > 0 && pageSize > 0) ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) : 0;
    d.physicalMemory = static_cast<uint32_t>(total & 0xFFFFFFFFu);
    d.deviceName = "PCDEVICE";
    d.processorName = "PCPROCESOR";
    d.deviceClass = 33;
    d.defaultPlayerName = "PC NAME";
    if (g_dummyUserNumber > 0)
    {
        char dummy[32];
        snprintf(dummy, sizeof(dummy), "DUM_%d", static_cast<int>(g_dummyUserNumber));
        d.userName = dummy;
    }
    else
    {
        d.userName = DeviceLoginName();
    }
    d.osName = "Linux";
    utsname uts = {};
    int major = 0;
    // atoi stops at the first non-digit: release "6.8.0" gives 6 and the text "6.00 - 6.8.0". If
    // uname fails, major stays 0.
    if (uname(&uts) == 0)
        major = atoi(uts.release);
    char osText[256];
    snprintf(osText, sizeof(osText), "%.2f - %s", static_cast<double>(major), uts.release);
    d.osText = osText;
    d.osVersion = static_cast<float>(major);
    d.inputKind = 2;
    d.reserved16a = 0;
    d.screenWidth = screenWidth;
    d.screenHeight = screenHeight;
    d.reserved8 = 0;
    // Scale against a 480 by 320 base: a 960 by 640 screen gives 2.0 for both factors.
    d.factorX = static_cast<float>(screenWidth) / 480.0f;
    d.factorY = static_cast<float>(screenHeight) / 320.0f;
    int sum = screenWidth + screenHeight;
    // 1024 by 768 sums to exactly 1792 and gives 1; 480 by 320 sums to 800 and gives 0.
    d.sizeClass = sum >= 1024000 ? 2 : (sum >= 1792 ? 1 : 0);
    d.reserved16b = 0;
    d.reserved32a = 0;
    d.flags16 = 0x0101;
    d.reserved32b = 0;
    d.address = "127.0.0.1";
    d.online = 1;
    d.accounts[0].set = true;
    d.accounts[0].identifier = DeviceSettingOr("KORVANE_DEVICE_ACCOUNT_ID", kDefaultDeviceAccountId);
    d.accounts[0].name = DeviceSettingOr("KORVANE_DEVICE_ACCOUNT_NAME", kDefaultDeviceAccountName);
}

DeviceInfo& GetDeviceInfo() { return g_deviceInfo; }

// Index 2 or 3 selects slot 1 or 2; slot 0 belongs to DescribeMachine. A null string is stored as
// empty.
void SetAccountStrings(int index, const char* name, const char* identifier)
{
    KV_ASSERT_MSG(index == 2 || index == 3, "Expression: index == 2 || index == 3");
    if (index != 2 && index != 3)
        return;
    AccountStrings& pair = g_deviceInfo.accounts[index - 1];
    pair.identifier = identifier ? identifier : "";
    if (name)
        pair.name = name;
    else
        pair.name.clear();
    pair.set = true;
}

void SetDeviceDummyUserNumber(int64_t number) { g_dummyUserNumber = number; }

int64_t GetDeviceDummyUserNumber() { return g_dummyUserNumber; }

// Also drops the dummy number, so the next DescribeMachine uses the login name again.
void ResetDeviceInfo()
{
    g_deviceInfo = DeviceInfo{};
    g_dummyUserNumber = 0;
}

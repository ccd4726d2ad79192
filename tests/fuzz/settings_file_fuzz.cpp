// Feeds the bytes to the settings loader as "zq_settings.bin" in a scratch user folder. The first byte
// picks the form: even, the bytes as they are (plain XML or anything); odd, the rest sealed into the
// enciphered form so that its XML reaches the parser. Whatever the file held, the loaded options must be
// in their ranges, and what is saved must load back and save to the same bytes.
#include "FuzzSupport.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/SealedBlock.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::string FuzzReadSettings(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FuzzOptionsInRange(const Options& o)
{
    return o.langIdx >= 0 && o.langIdx <= 10 && o.controllerSensitivity >= 0.1f && o.controllerSensitivity <= 1.9f &&
           o.sfxVolume >= 0.0f && o.sfxVolume <= 1.0f && o.mfxVolume >= 0.0f && o.mfxVolume <= 1.0f &&
           o.camDistance >= 0.0f && o.camDistance <= 1.0f && std::isfinite(o.voiceVolume) &&
           o.customMessages[2][0] != 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size == 0 || size > XML_ENCIPHERED_MAX_BYTES - 16)
        return 0;
    const std::string& folder = fuzz::ScratchFolder();
    SetUserFolder(folder.c_str());
    const std::string path = folder + SettingsFileName;
    if ((data[0] & 1) == 0)
        fuzz::WriteScratchFile(path, data + 1, size - 1);
    else
    {
        const int textLength = static_cast<int>(size - 1);
        std::vector<unsigned char> work(8 + textLength + 8);
        const uint32_t stored = static_cast<uint32_t>(textLength + 4);
        for (int i = 0; i < 4; ++i)
            work[i] = static_cast<unsigned char>(stored >> (8 * i));
        std::copy(data + 1, data + size, work.begin() + 8);
        int sealed = textLength + 4;
        if (!SealBlock(work.data() + 4, &sealed))
            return 0;
        fuzz::WriteScratchFile(path, work.data(), static_cast<size_t>(4 + sealed));
    }
    Settings settings;
    settings.Load();
    if (!FuzzOptionsInRange(settings.options) || settings.saveVer != SETTINGS_SAVE_VERSION || settings.isBetaSave)
        abort();
    if (!settings.Save())
        abort();
    const std::string saved = FuzzReadSettings(path);
    Settings back;
    back.Load();
    if (!back.Save() || FuzzReadSettings(path) != saved)
        abort();
    return 0;
}

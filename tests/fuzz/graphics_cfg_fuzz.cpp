// Feeds the bytes to the window-options reader as "graphics.cfg" in a scratch user folder; what it reads
// must hold the repaired ranges whatever the file held.
#include "FuzzSupport.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/utils/DiskFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& folder = fuzz::ScratchFolder();
    SetUserFolder(folder.c_str());
    fuzz::WriteScratchFile(folder + "graphics.cfg", data, size);
    Settings settings;
    settings.LoadGraphicsCfg();
    const GraphicsOptions& g = settings.graphics;
    if ((g.windowed != 0 && g.windowed != 1) || g.width < -1 || g.height < -1)
        abort();
    settings.SaveGraphicsCfg();
    Settings back;
    back.LoadGraphicsCfg();
    if (back.graphics.width != g.width || back.graphics.height != g.height || back.graphics.windowed != g.windowed)
        abort();
    return 0;
}

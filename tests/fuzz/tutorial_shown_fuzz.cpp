// Reads the input as the player's record of tutorial tips already shown.
#include "FuzzSupport.h"

#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/utils/FileBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    FileBuffer file("shown", data, static_cast<int>(size));
    TutorialTipCatalog catalog;
    catalog.LoadShown(file);
    return 0;
}

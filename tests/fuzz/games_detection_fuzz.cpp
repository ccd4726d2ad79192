// Reads the bytes as "data/gamesdetection/list.lst" in a scratch user folder holding two bundle files, loads
// the list and fires its unlocks.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/GamesDetectionList.h"

#include <cstring>
#include <sys/stat.h>

// The first run registers the prototypes and writes the bundle file, which stay for the whole
// process; each run then replaces only the list. The user folder points at the scratch folder
// before the load and is reset at the end. The list is used through static calls, so it is cleared
// before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool ready = false;
    const std::string& folder = fuzz::ScratchFolder();
    if (!ready)
    {
        RegisterGamePrototypes();
        // The parent folder is made first, since mkdir creates one level only.
        mkdir((folder + "data").c_str(), 0700);
        mkdir((folder + "data/gamesdetection").c_str(), 0700);
        // Each length of 1 matches the single entry after it, and the title is the one HasTitle
        // asks for below.
        const char* bundle = "GamesDetectionActionBundle\n{\n\tgames\n\t{\n\t\tlength 1\n\t\tGameDetectionEntry\n"
                             "\t\t{\n\t\t\ttitleStr \"Tanks\"\n\t\t}\n\t}\n\tactions\n\t{\n\t\tlength 1\n\t\t"
                             "GameDetectionActionEntry\n\t\t{\n\t\t\tparameterInt 3\n\t\t}\n\t}\n}\n";
        fuzz::WriteScratchFile(folder + "data/gamesdetection/a.cfg", reinterpret_cast<const uint8_t*>(bundle),
                               strlen(bundle));
        ready = true;
    }
    SetUserFolder(folder.c_str());
    fuzz::WriteScratchFile(folder + "data/gamesdetection/list.lst", data, size);
    GamesDetectionList::Load();
    GamesDetectionList::FireUnlocks();
    GamesDetectionList::HasTitle("Tanks");
    GamesDetectionList::Clear();
    SetUserFolder("");
    return 0;
}

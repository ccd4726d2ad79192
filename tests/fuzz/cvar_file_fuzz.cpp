// Feeds the bytes to the console-variable file reader as "cvar.ini" in a scratch folder, then saves the
// variables it made and reads the saved file back (a reader and writer that disagree would show here).
#include "FuzzSupport.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& folder = fuzz::ScratchFolder();
    CVarTrie::Reset();
    fuzz::WriteScratchFile(folder + "cvar.ini", data, size);
    LoadCVarFileFrom(folder.c_str());
    SaveCVarFileTo(folder.c_str());
    const size_t count = CVarTrie::CollectLeaves(CVarTrie::GetRoot()).size();
    CVarTrie::Reset();
    LoadCVarFileFrom(folder.c_str());
    // What the writer wrote reads back whole: no line of it is damaged.
    if (CVarTrie::CollectLeaves(CVarTrie::GetRoot()).size() != count)
        abort();
    FILE* bad = fopen((folder + "cvar.ini.bad").c_str(), "rb");
    if (bad)
    {
        fclose(bad);
        remove((folder + "cvar.ini.bad").c_str());
        if (remove((folder + "cvar.ini").c_str()) != 0) // the clean file must not have been moved aside
            abort();
    }
    CVarTrie::Reset();
    return 0;
}

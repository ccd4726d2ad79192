// Feeds the bytes to the local store's record readers: the first byte splits the rest into
// "store_achievements.txt" and "store_stats.txt" in a scratch folder, which the store then reads, records
// into and reads back.
#include "FuzzSupport.h"
#include "SDK/utils/StoreGlue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& folder = fuzz::ScratchFolder();
    const size_t split = size > 0 ? (data[0] * (size - 1)) / 255 : 0;
    const uint8_t* rest = size > 0 ? data + 1 : data;
    const size_t restSize = size > 0 ? size - 1 : 0;
    fuzz::WriteScratchFile(folder + "store_achievements.txt", rest, split);
    fuzz::WriteScratchFile(folder + "store_stats.txt", rest + split, restSize - split);
    SetStoreFolder(folder.c_str());
    SetStoreAchievement("FUZZ_DONE");
    SetStoreStat("fuzz_runs", 1);
    SetStoreFolder(folder.c_str()); // reads back what was just written
    int32_t runs = 0;
    if (!IsStoreAchievementSet("FUZZ_DONE") || !GetStoreStat("fuzz_runs", &runs) || runs != 1)
        abort();
    SetStoreFolder(nullptr);
    return 0;
}

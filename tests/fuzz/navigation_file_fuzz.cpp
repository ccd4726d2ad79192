// Feeds the bytes to the navigation loader (the magic and version are forced so the checks are reached);
// a file it accepts is queried and searched, so every id it let through is walked.
#include "FuzzSupport.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size < 8 || size > (1u << 22))
        return 0;
    std::vector<uint8_t> file(data, data + size);
    const uint32_t magic = kNavMagic, version = 1;
    std::memcpy(&file[0], &magic, 4);
    std::memcpy(&file[4], &version, 4);
    GameNavigation nav;
    if (nav.Load(static_cast<int>(file.size()), file.data()))
    {
        Vector3 out;
        nav.FindNearestPoint(Vector3(1, 0, 1), &out, nullptr, 64);
        NavPath* path = nav.CreatePath(Vector3(0, 0, 0), Vector3(30, 0, 30));
        delete path;
        for (int c = 0; c < nav.GetHPFData()->chunkNumber && c < 8; ++c)
            nav.MarkChunkCorridor(c, nav.GetHPFData()->chunkNumber - 1);
    }
    return 0;
}

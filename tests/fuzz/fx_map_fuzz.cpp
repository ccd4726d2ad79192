// Reads the input as a terrain's effect map ("data/<name>"), over a world of a fixed size, then asks it for
// cells across and beyond the world, paints over it (a radius far past the grid too), lays and ages patches
// and builds its preview image.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/FxMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data"});
    fuzz::WriteScratchFile(root + "data/fuzz.fxm", data, size);
    FxMap* map = FxMap::Load("fuzz.fxm", 2000.0f);
    for (float x : {-1.0e30f, -1000.0f, 0.0f, 999.9f, 1000.0f, 1.0e30f})
        for (float z : {-1000.0f, 0.0f, 1000.0f})
            map->GetSurfaceAtPoint(Vector3(x, 0.0f, z));
    map->GetPreviewTexture();
    const int patch = map->AddPatch(Vector3(0.0f, 10.0f, 0.0f), 50.0f, 5, true, 1.0f);
    map->PaintCircle(Vector3(10.0f, 0.0f, -10.0f), 8, 30.0f);
    map->PaintCircle(Vector3(0.0f, 0.0f, 0.0f), 3, 1.0e30f);
    map->SetCellAtPoint(Vector3(-999.0f, 0.0f, 999.0f), 9);
    map->GetSurfaceAtPoint(Vector3(1.0f, 0.0f, 1.0f));
    map->Update(2.0f);
    map->RemovePatch(patch);
    delete map;
    return 0;
}

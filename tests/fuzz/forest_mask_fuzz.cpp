// Feeds the bytes to the forest as a group mask and then as a group-mask image on a small terrain; a mask it
// accepts (the grid may follow its size) is built with eight kinds and its trees are walked, a corner of the
// grid is felled and a frame runs.
#include "FuzzSupport.h"
#include "tests/GroundAssets/ForestFixture.h"

#include "SDK/math/Frustum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 22))
        return 0;
    static std::unique_ptr<GeoTerrain> terrain = forest_fixture::MakeTerrain(7, 2.0f); // 256 units
    {
        ProceduralForest forest(0.25f, terrain.get(), 3, 4, 0);
        if (forest.LoadGroupMaskFromMemory(data, uint32_t(size)))
        {
            if (forest.GroupMask.GetCount() != forest.GetTreeSlots())
                abort();
            if (forest.GetCellsPerSide() <= 256)
            {
                forest_fixture::AddKinds(forest);
                if (!forest.Build())
                    abort();
                const int L = forest.GetCellsPerSide();
                forest.KnockDownTree(L - 1, L - 1, Vector3(1, 0, 0), 1.5f, 1.0f);
                Frustum view;
                forest.BeginUpdate(0.1f, view, Vector3());
                forest.FinishUpdate();
            }
        }
    }
    ProceduralForest image(0.25f, terrain.get(), 3, 4, 0);
    image.GenerateGroupMaskFromMemory(data, uint32_t(size));
    return 0;
}

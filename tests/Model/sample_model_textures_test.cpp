// Every drawn mesh of every sample model (bunkers, rocks, flags, props, course walls, the object parts with their
// destroyed and wreck meshes, vehicles, trains, airplanes, boats, weapons, markers) names a texture that lies
// beside its model or in models/textures, where the loader looks next: a mesh without one draws with whatever
// texture was bound before it.
#include "tests/Model/SampleModelFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

TEST(SampleModelTextures, EveryDrawnMeshOfTheSampleObjectsNamesATextureBesideIt)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    namespace fs = std::filesystem;
    const fs::path models = fs::path(build) / "data/models";
    std::vector<std::string> faults;
    int checked = 0;
    for (const SampleModelFile& file : ReadSampleModelFiles(models))
    {
        if (!file.read)
        {
            faults.push_back(file.relative + ": not a POD scene");
            continue;
        }
        ++checked;
        for (const std::string& mesh : file.drawnMeshes)
        {
            const auto named = file.textures.find(mesh);
            if (named == file.textures.end())
            {
                faults.push_back(file.relative + " " + mesh + ": no texture");
                continue;
            }
            if (!fs::exists(file.path.parent_path() / named->second) && !fs::exists(models / "textures" / named->second))
                faults.push_back(file.relative + " " + mesh + ": " + named->second + " is missing");
        }
    }
    EXPECT_GE(checked, 40);
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

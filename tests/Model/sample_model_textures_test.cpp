// Every drawn mesh of the sample world objects (bunkers, rocks, flags, props, course walls, the sample object
// parts with their destroyed and wreck meshes) names a texture of its own that lies beside its model: a mesh
// without one draws with whatever texture was bound before it.
#include "SDK/Graphics/Model/PodScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Meshes that are never drawn: collision hulls and marker boxes.
bool IsUndrawn(const std::string& name)
{
    return name == "body_collision" || name.rfind("colz_", 0) == 0 || name.rfind("smoke_", 0) == 0 ||
           name.rfind("oh_em_", 0) == 0;
}
} // namespace

TEST(SampleModelTextures, EveryDrawnMeshOfTheSampleObjectsNamesATextureBesideIt)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    namespace fs = std::filesystem;
    const fs::path models = fs::path(build) / "data/models";
    std::vector<std::string> faults;
    int checked = 0;
    for (const char* folder : {"ground", "fx", "props", "objects"})
    {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(models / folder, ec))
        {
            if (entry.path().extension() != ".POD")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            PodScene scene;
            const std::string model = std::string(folder) + "/" + entry.path().filename().string();
            if (!scene.ReadFromMemory(bytes.data(), bytes.size()))
            {
                faults.push_back(model + ": not a POD scene");
                continue;
            }
            ++checked;
            for (uint32_t i = 0; i < scene.numMeshNode && i < scene.NumNode(); ++i)
            {
                const PodNode& node = scene.nodes[i];
                if (IsUndrawn(node.name))
                    continue;
                const int m = node.idxMaterial;
                const int t = m >= 0 && m < int(scene.materials.size()) ? scene.materials[size_t(m)].idxTexDiffuse : -1;
                if (t < 0 || t >= int(scene.textures.size()) || scene.textures[size_t(t)].empty())
                {
                    faults.push_back(model + " " + node.name + ": no texture");
                    continue;
                }
                if (!fs::exists(entry.path().parent_path() / scene.textures[size_t(t)]))
                    faults.push_back(model + " " + node.name + ": " + scene.textures[size_t(t)] + " is missing");
            }
        }
    }
    EXPECT_GE(checked, 10);
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

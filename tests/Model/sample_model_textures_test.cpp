// Every drawn mesh of every sample model (bunkers, rocks, flags, props, course walls, the object parts with their
// destroyed and wreck meshes, vehicles, trains, airplanes, boats, weapons, markers) names a texture that lies
// beside its model or in models/textures, where the loader looks next: a mesh without one draws with whatever
// texture was bound before it.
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
// Meshes that are never drawn in colour: collision hulls (an environment prop's marked with '$'), marker
// boxes, a tunnel's stencil and its navigation volumes.
bool IsUndrawn(const std::string& name)
{
    if (name.find('$') != std::string::npos)
        return true;
    for (const char* prefix : {"colz_", "col_", "smoke_", "oh_em_", "fx_", "nav"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return name == "body_collision" || name == "stencil";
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
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(models, ec))
    {
        {
            if (entry.path().extension() != ".POD")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            PodScene scene;
            const std::string model = fs::relative(entry.path(), models).string();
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
                const std::string& texture = scene.textures[size_t(t)];
                if (!fs::exists(entry.path().parent_path() / texture) && !fs::exists(models / "textures" / texture))
                    faults.push_back(model + " " + node.name + ": " + texture + " is missing");
            }
        }
    }
    EXPECT_GE(checked, 40);
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

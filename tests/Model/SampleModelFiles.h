#pragma once
// The sample models of the build folder's data (every POD file under data/models) with the texture each of
// their meshes names, and the meshes that are never drawn in colour.
#include "SDK/Graphics/Model/PodScene.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct SampleModelFile
{
    std::filesystem::path path;
    std::string relative;                        // to data/models
    bool read = false;                           // a POD scene
    std::vector<std::string> drawnMeshes;        // in node order, the undrawn ones left out
    std::map<std::string, std::string> textures; // mesh name -> texture it names (none: not listed)
};

// Meshes that are never drawn in colour: collision hulls (an environment prop's marked with '$'), marker
// boxes, a tunnel's stencil and its navigation volumes.
inline bool IsUndrawnSampleMesh(const std::string& name)
{
    if (name.find('$') != std::string::npos)
        return true;
    for (const char* prefix : {"colz_", "col_", "smoke_", "oh_em_", "fx_", "nav"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return name == "body_collision" || name == "stencil";
}

inline std::vector<SampleModelFile> ReadSampleModelFiles(const std::filesystem::path& models)
{
    namespace fs = std::filesystem;
    std::vector<SampleModelFile> out;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(models, ec))
    {
        if (entry.path().extension() != ".POD")
            continue;
        SampleModelFile file;
        file.path = entry.path();
        file.relative = fs::relative(entry.path(), models).generic_string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        PodScene scene;
        file.read = scene.ReadFromMemory(bytes.data(), bytes.size());
        for (uint32_t i = 0; file.read && i < scene.numMeshNode && i < scene.NumNode(); ++i)
        {
            const PodNode& node = scene.nodes[i];
            if (IsUndrawnSampleMesh(node.name))
                continue;
            file.drawnMeshes.push_back(node.name);
            const int m = node.idxMaterial;
            const int t = m >= 0 && m < int(scene.materials.size()) ? scene.materials[size_t(m)].idxTexDiffuse : -1;
            if (t >= 0 && t < int(scene.textures.size()) && !scene.textures[size_t(t)].empty())
                file.textures[node.name] = scene.textures[size_t(t)];
        }
        out.push_back(std::move(file));
    }
    return out;
}

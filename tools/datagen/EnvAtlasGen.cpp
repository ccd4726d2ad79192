// The sample environment database: the sample match's prop models (and the other sample props) assembled as a
// map assembles them from their mesh files, added to an EnvAtlas and built into "data/models/envatlas/"
// (envdb.edb, the TGA pages and the four lists), then each page turned into the DXT5 ".dds" the loader reads,
// as the content pipeline would. There is no graphics device here, so the parts' textures are stand-ins that
// carry the name and size of the image a part would load; the build reads those images from TGA copies
// written next to the build folder (not into data/, so they stay out of the pak) and removed afterwards.
#include "Datagen.h"
#include "EnvPropsGen.h"
#include "SampleMatchLayout.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The images the stand-ins stand for, written as 32-bit TGA (rows in the order the texture loader uploads
// them, colour multiplied by alpha where the loader multiplies it) below the source folder.
struct EnvDbSources
{
    std::string folder;
    std::vector<std::unique_ptr<Texture2D>> textures;
    bool ok = true;
};
EnvDbSources* g_sources = nullptr;

bool EnvDbWriteTga(const std::string& path, const ImageFileData& image)
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = uint8_t(image.width & 0xFF), bytes[13] = uint8_t(image.width >> 8);
    bytes[14] = uint8_t(image.height & 0xFF), bytes[15] = uint8_t(image.height >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    const int channels = image.format == IMAGE_FORMAT_RGBA8 ? 4 : image.format == IMAGE_FORMAT_RGB8 ? 3 : 1;
    for (int32_t i = 0; i < image.width * image.height; ++i)
    {
        const uint8_t* p = image.pixels + size_t(i) * size_t(channels);
        uint8_t r = p[0], g = channels > 1 ? p[1] : p[0], b = channels > 1 ? p[2] : p[0];
        const uint8_t a = channels == 4 ? p[3] : 255;
        if (channels == 4 && image.premultiply)
            r = uint8_t(r * a / 255), g = uint8_t(g * a / 255), b = uint8_t(b * a / 255);
        bytes.insert(bytes.end(), {b, g, r, a});
    }
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

// The stand-in of the texture a part loads: named as the renderer names it (no extension), sized as its image.
Texture2D* EnvDbStandIn(const char* name)
{
    char base[512];
    RemoveFileExtension(name, base, sizeof(base));
    for (const auto& t : g_sources->textures)
        if (std::string(t->GetFileName()) == base)
            return t.get();
    char file[512];
    const char* path = FindTextureFile(base, file, sizeof(file));
    ImageFileData image = path ? LoadImageFile(path) : ImageFileData();
    if (!image.hasPixels || image.width <= 0 || image.height <= 0)
    {
        fprintf(stderr, "datagen: no image for the texture %s\n", base);
        g_sources->ok = false;
        image.Release();
        return nullptr;
    }
    g_sources->ok = EnvDbWriteTga(g_sources->folder + base + ".tga", image) && g_sources->ok;
    auto texture = std::make_unique<Texture2D>();
    texture->SetFileName(base);
    texture->width = image.width;
    texture->height = image.height;
    image.Release();
    g_sources->textures.push_back(std::move(texture));
    return g_sources->textures.back().get();
}

std::vector<std::string> EnvDbModelFiles()
{
    std::vector<std::string> files(std::begin(SampleMatch::kPropModels), std::end(SampleMatch::kPropModels));
    for (const std::string& f : SampleEnvPropModels())
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f);
    return files;
}

// Turns every TGA page of the built folder into its DXT5 DDS twin.
bool EnvDbWriteDdsPages(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    {
        if (entry.path().extension() != ".tga")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> tga{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (tga.size() < 18)
            return false;
        const int side = tga[12] | tga[13] << 8;
        if (side <= 0 || tga.size() < 18 + size_t(side) * size_t(side) * 4)
            return false;
        std::vector<uint8_t> rgba(size_t(side) * size_t(side) * 4);
        for (size_t i = 0; i < size_t(side) * size_t(side); ++i)
        {
            const uint8_t* p = &tga[18 + i * 4];
            rgba[i * 4] = p[2], rgba[i * 4 + 1] = p[1], rgba[i * 4 + 2] = p[0], rgba[i * 4 + 3] = p[3];
        }
        fs::path dds = entry.path();
        dds.replace_extension(".dds");
        const std::vector<uint8_t> bytes = DatagenDxt5Dds(rgba, side, side);
        if (!DatagenWriteFile(dds.string(), bytes.data(), bytes.size()))
            return false;
    }
    return !ec;
}

bool GenerateEnvDatabase(const DatagenContext& ctx)
{
    // The list above must name every block the match places.
    const std::vector<std::string> files = EnvDbModelFiles();
    for (int material = 1; material < kSampleBlockMaterials; ++material)
        if (std::find(files.begin(), files.end(), SampleBlockModel(material)) == files.end())
        {
            fprintf(stderr, "datagen: %s is missing from the environment database's models\n",
                    SampleBlockModel(material).c_str());
            return false;
        }

    const std::string savedUser = GetUserFolder();
    SetDataRoot(ctx.buildDir.c_str());
    SetUserFolder(ctx.buildDir.c_str());
    FileSystem::Reset();
    EnvDbSources sources;
    sources.folder = ctx.buildDir + "envatlas_src/";
    g_sources = &sources;
    SetEnvOfflineTextureMaker(&EnvDbStandIn);

    bool ok = true;
    {
        EnvAtlas database;
        std::vector<std::unique_ptr<EnvModelGeneric>> models;
        for (const std::string& file : files)
        {
            Model* source = LoadModel(file.c_str());
            std::unique_ptr<EnvModelGeneric> model(source ? EnvModelGeneric::CreateFromModel(source) : nullptr);
            if (!model)
            {
                fprintf(stderr, "datagen: cannot assemble the environment model %s\n", file.c_str());
                ok = false;
                break;
            }
            model->fileName = file;
            database.AddModel(model.get());
            models.push_back(std::move(model));
        }
        ok = ok && sources.ok && database.Build(SampleMatch::kEnvDatabaseFolder, nullptr, sources.folder.c_str());
    }
    SetEnvOfflineTextureMaker(nullptr);
    g_sources = nullptr;
    sources.textures.clear();
    AnimMaskTex::Clear();
    ResetModels();
    FileSystem::Reset();
    SetUserFolder(savedUser.c_str());
    std::error_code ec;
    std::filesystem::remove_all(sources.folder, ec);
    return ok && EnvDbWriteDdsPages(ctx.buildDir + SampleMatch::kEnvDatabaseFolder);
}
} // namespace

// After every prop model is written.
DATAGEN_STEP(env_database, 49, GenerateEnvDatabase);

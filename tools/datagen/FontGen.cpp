// The FreeType fonts: the system's DejaVu faces copied into data/fonts/ and the font description naming
// them (monospace first, the proportional face second), written with the engine's own text serializer.
#include "Datagen.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/sprite/FTFontCfg.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <filesystem>

namespace
{
const char* const kFontSourceFolder = "/usr/share/fonts/truetype/dejavu/";
// The order here becomes the order of the face entries in ftfont.cfg, so swapping the names
// changes which face is listed first.
const char* const kFontFaces[] = {"DejaVuSansMono.ttf", "DejaVuSans.ttf"};
constexpr int kFontFacePixels = 16;

bool GenerateFreeTypeFonts(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "fonts/";
    std::error_code ec;
    // The result is not tested here: the copy below sets ec afresh and fails itself if the folder
    // is missing.
    std::filesystem::create_directories(folder, ec);
    FTFontCfg cfg;
    for (const char* face : kFontFaces)
    {
        // Overwriting lets the step run again over an earlier output; without it an existing file
        // would be an error.
        std::filesystem::copy_file(std::string(kFontSourceFolder) + face, folder + face,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
        {
            fprintf(stderr, "datagen: cannot copy %s%s (package fonts-dejavu-core)\n", kFontSourceFolder, face);
            return false;
        }
        FTFontFaceCfg* entry = new FTFontFaceCfg();
        // The path is written as "data/fonts/...", not with ctx.dataDir, and duplicated because
        // the joined string dies with this statement.
        entry->path = StrDup((std::string("data/fonts/") + face).c_str());
        entry->size = kFontFacePixels;
        cfg.faces.PushItem(entry);
    }
    DataBufferExpandable buffer(4096);
    SerializatorTXT serializer(0);
    if (!serializer.Write(&cfg, &buffer))
        return false;
    // GetPos, taken after the write, gives the length of the text, not the buffer's capacity.
    return DatagenWriteFile(folder + "ftfont.cfg", buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}
} // namespace

DATAGEN_STEP(freetype_fonts, 46, GenerateFreeTypeFonts);

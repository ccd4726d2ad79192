// The shader text caches data/comsh/0_<q>.bsh, q = 0..4 for the quality tiers -2..2: for every program
// the device and the renderer create at that tier, in creation order, the composed vertex text and then
// the fragment text, each as a little-endian u32 length followed by the text.
#include "Datagen.h"

#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/ProgramRecipes.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
constexpr size_t kShaderRecordHeader = sizeof(uint32_t);
static_assert(kShaderRecordHeader == 4);

bool ShaderGenRead(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Shifting the length out byte by byte fixes the order whatever the host's own is: a text of 300
// bytes (0x12C) starts with 2C 01 00 00. The length counts neither itself nor a terminator.
void ShaderGenRecord(std::string& out, const std::string& text)
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((length >> (8 * i)) & 0xFF);
    out += text;
}

bool GenerateShaderCaches(const DatagenContext& ctx)
{
    const std::string folder = ctx.sourceDir + "shaders/";
    std::string common;
    if (!ShaderGenRead(folder + "common.glsl", common))
    {
        fprintf(stderr, "datagen: %scommon.glsl is missing\n", folder.c_str());
        return false;
    }
    // Shared by the five tiers, so a body is read from disk once, however many programs and tiers
    // use it.
    std::map<std::string, std::string> bodies;
    bool ok = true;
    for (int32_t tier = -2; tier <= 2 && ok; ++tier)
    {
        std::string file;
        int32_t programs = 0;
        // The visitor returns nothing and so cannot stop the visit; a failure is carried out
        // through ok, and the remaining programs are still composed.
        const ProgramVisitor visit = [&](GpuProgram**, const ProgramRecipe& recipe) {
            auto found = bodies.find(recipe.source);
            if (found == bodies.end())
            {
                std::string body;
                if (!ShaderGenRead(folder + recipe.source + ".glsl", body))
                {
                    fprintf(stderr, "datagen: shader body %s.glsl is missing\n", recipe.source);
                    ok = false;
                }
                // A missing body is stored too, as the common text alone, so its message is
                // printed once and found stays valid for the composing below.
                found = bodies.emplace(recipe.source, common + "\n" + body).first;
            }
            const char* defines[4];
            // An empty define becomes null. The other pointers borrow the recipe's strings and are
            // used only within this call.
            for (int i = 0; i < 4; ++i)
                defines[i] = recipe.defines[i].empty() ? nullptr : recipe.defines[i].c_str();
            for (ShaderStage stage : {SHADER_STAGE_VERTEX, SHADER_STAGE_FRAGMENT})
                ShaderGenRecord(file, ComposeShaderText(stage, recipe.paramCount, recipe.MaxBones(), defines,
                                                        found->second.c_str()));
            ++programs;
        };
        // The order of these two visits is the order of the records in the file, so swapping them
        // changes the cache's layout. The visitor ignores its first argument and works from the
        // recipe alone.
        VisitBuiltinPrograms(tier, nullptr, visit);
        VisitRendererPrograms(tier, nullptr, visit);
        const std::string path = ctx.buildDir + ShaderCache::FileName(0, tier);
        // This also runs for a tier with a missing body; the loop condition then ends the run
        // before the next tier and the step reports failure.
        if (!DatagenWriteFile(path, file.data(), file.size()))
        {
            fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
            return false;
        }
        printf("datagen: %s: %d programs\n", path.c_str(), programs);
    }
    return ok;
}
}

DATAGEN_STEP(shader_caches, 40, GenerateShaderCaches);

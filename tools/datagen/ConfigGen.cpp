// Sample configuration family and the per-file check list, written with the engine's own text
// serializer so the game reads exactly what its writer produces.
#include "Datagen.h"

#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
struct SampleConfig
{
    const char* name;
    const char* fullname;
    int id;
    int tier;
    int faction;
    int variant;
    int usable;
    const char* file;
};

// A placeholder family: three tiers, one paint variant and one record kept out of play.
const SampleConfig kSampleConfigs[] = {
    {"scout", "Scout", 3, 0, 0, 0, 1, "models/samples/scout.pod"},
    {"raider", "Raider", 1, 1, 1, 0, 1, "models/samples/raider.pod"},
    {"warden", "Warden", 2, 2, 0, 0, 1, "models/samples/warden.pod"},
    {"warden_desert", "Warden (desert)", 4, 2, 0, 1, 1, "models/samples/warden.pod"},
    {"prototype", "Prototype", 5, 1, 1, 0, 0, "models/samples/prototype.pod"},
};

bool ConfigGenWriteRecord(const std::string& path, BasicCfg& config)
{
    DataBufferExpandable buffer(4096);
    SerializatorTXT serializer(0);
    if (!serializer.Write(&config, &buffer))
        return false;
    return DatagenWriteFile(path, buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}

bool GenerateSampleConfigs(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "configs/samples/";
    std::string list;
    for (const SampleConfig& sample : kSampleConfigs)
    {
        BasicCfg config;
        config.name = StrDup(sample.name);
        config.fullname = StrDup(sample.fullname);
        config.id = sample.id;
        config.tier = sample.tier;
        config.faction = sample.faction;
        config.variant = sample.variant;
        config.usable = sample.usable;
        config.file = StrDup(sample.file);
        config.texture = StrDup("textures/samples/placeholder.png");
        config.nSkins = 1;
        if (!ConfigGenWriteRecord(folder + sample.name + ".cfg", config))
            return false;
        list += std::string(sample.name) + "\r\n";
    }
    return DatagenWriteText(folder + "samples.lst", list);
}

// Check values of the sample records, so the per-file check has something to verify.
bool GenerateCheckList(const DatagenContext& ctx)
{
    std::string text = "# file pattern and HashBytes value\n";
    for (const SampleConfig& sample : kSampleConfigs)
    {
        std::string relative = std::string("data/configs/samples/") + sample.name + ".cfg";
        std::ifstream in(ctx.buildDir + relative, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return false;
        char line[300];
        snprintf(line, sizeof(line), "%s %u\n", relative.c_str(), HashBytes(bytes.data(), static_cast<int>(bytes.size())));
        text += line;
    }
    return DatagenWriteText(ctx.dataDir + "specificinfo/otherinfo.cfh", text);
}
}

DATAGEN_STEP(sample_configs, 100, GenerateSampleConfigs);
// After every step whose files it lists, before the pak.
DATAGEN_STEP(check_list, 900, GenerateCheckList);

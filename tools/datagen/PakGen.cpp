// Packs the generated data folder into paks/base.pak (members named "data/..."), after every other step.
#include "Datagen.h"

#include "SDK/utils/FileDisk.h"
#include "SDK/utils/PakWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Members go in under prefix plus their path relative to folder, with forward slashes:
// "FX/masks.png" under "data/" becomes "data/FX/masks.png". The first failure returns false and
// leaves the pak half filled, for the caller to discard.
bool PakGenAddFolder(PakWriter& pak, const std::string& folder, const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    // Names starting with a dot are skipped, but only for files: a dot folder is still descended
    // into. An error in ec ends the loop and fails the step below.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename().string()[0] != '.')
            files.push_back(it->path());
    if (ec)
        return false;
    // Directory iteration order is unspecified; sorting keeps the member order stable between
    // runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        std::string member = prefix + fs::relative(file, folder, ec).generic_string();
        FileDisk* disk = FileDisk::OpenRead(file.c_str());
        if (!disk)
            return false;
        std::vector<char> bytes(static_cast<size_t>(disk->GetSize()));
        bool read = disk->Read(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
        delete disk;
        if (!read || !pak.AddMember(member.c_str(), bytes.data(), static_cast<int>(bytes.size())))
        {
            fprintf(stderr, "datagen: cannot pack %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

bool GenerateBasePak(const DatagenContext& ctx)
{
    std::string path = ctx.buildDir + "paks/base.pak";
    // Built beside the target, so an existing base.pak stays in place until a complete one
    // replaces it.
    std::string temp = path + ".tmp";
    PakWriter pak;
    if (!pak.Open(temp.c_str()))
        return false;
    bool ok = PakGenAddFolder(pak, ctx.dataDir, "data/");
    // Close stands first so that it runs even after a failed add, before the rename or removal.
    ok = pak.Close() && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, path, ec);
    else
        std::filesystem::remove(temp, ec);
    return ok && !ec;
}
}

// Runs last: it packs what the other steps wrote.
DATAGEN_STEP(base_pak, 1000, GenerateBasePak);

/*
 * Serves shader texts in sequence from one open file kept in static state, so the order of reads
 * decides which caller gets which text. Open replaces the file, ReadRecord advances through it,
 * and Close releases it. A record that fails its length or read check blocks further reading until
 * Close clears the flag.
 */
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>

int32_t ShaderCache::QualityIndex(int32_t tier)
{
    // Tier -2 gives 0 and tier 0 gives 2; tier 5 is clamped to 2 and gives 4.
    const int32_t clamped = tier < -2 ? -2 : (tier > 2 ? 2 : tier);
    return clamped + 2;
}

std::string ShaderCache::FileName(int32_t apiLevel, int32_t tier)
{
    char name[64];
    snprintf(name, sizeof(name), "data/comsh/%d_%d.bsh", apiLevel, QualityIndex(tier));
    return name;
}

bool ShaderCache::Open(const char* name)
{
    Close();
    s_file = name ? FileSystem::Open(name) : nullptr;
    if (!s_file)
        DebugLog("\nShader cache %s not found: programs are composed from the built-in body", name ? name : "(null)");
    return s_file != nullptr;
}

void ShaderCache::Close()
{
    if (s_file)
    {
        s_file->Close();
        delete s_file;
    }
    s_file = nullptr;
    s_damaged = false;
}

bool ShaderCache::ReadRecord(std::string& text)
{
    text.clear();
    if (!s_file || s_damaged)
        return false;
    uint8_t bytes[4];
    if (s_file->Read(bytes, 4) != 4)
        return false; // the file has ended: the remaining programs are composed
    // Bytes 16, 1, 0, 0 give 272. The top byte is widened first so its shift stays unsigned.
    const uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    const int64_t remaining = static_cast<int64_t>(s_file->GetSize()) - s_file->Tell();
    if (static_cast<int64_t>(length) > remaining)
    {
        DebugLog("\nShader cache %s is damaged: a record of %u bytes with %lld left; no more texts are taken from it",
                 s_file->GetName(), length, static_cast<long long>(remaining));
        s_damaged = true;
        return false;
    }
    // The empty record's length is already consumed, so the next call starts at the record after
    // it.
    if (length == 0)
        return false;
    text.resize(length);
    if (s_file->Read(text.data(), static_cast<int>(length)) != static_cast<int>(length))
    {
        s_damaged = true;
        text.clear();
        return false;
    }
    return true;
}

#pragma once
// The menu tests' tank builds: the first line of a generated sample build, or "".
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <string>

inline std::string ReadSampleBuild(const char* name)
{
    File* file = FileSystem::Open((std::string("data/configs/samples/") + name + ".stack").c_str());
    if (!file)
        return std::string();
    std::string text(size_t(std::max(file->GetSize(), 0)), '\0');
    const int read = text.empty() ? 0 : file->Read(text.data(), int(text.size()));
    file->Close();
    delete file;
    text.resize(size_t(std::max(read, 0)));
    return text.substr(0, text.find_first_of("\r\n"));
}

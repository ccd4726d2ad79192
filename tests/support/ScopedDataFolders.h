#pragma once
// A user folder and a data root in fresh temp folders for the object's lifetime, with the file system's
// paks and folder list forgotten on both ends; afterwards the data root is "../" and the user folder empty
// again, as the run layout has them.
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

struct ScopedDataFolders
{
    ScopedDataFolders()
    {
        SetUserFolder(user.Folder().c_str());
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
    }
    ~ScopedDataFolders()
    {
        FileSystem::Reset();
        SetDataRoot("../");
        SetUserFolder("");
    }
    // Makes the data root hold nothing but a copy of the build's generated pak (KORVANE_BUILD_DIR) and
    // reads its directory; false when there is no build folder or no pak to copy.
    bool UseGeneratedPakAlone()
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        if (!build)
            return false;
        std::error_code ec;
        std::filesystem::create_directories(root.Path() / "paks", ec);
        std::filesystem::copy_file(std::string(build) + "/paks/base.pak", root.Path() / "paks/base.pak",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
        FileSystem::ScanPaks();
        return true;
    }
    ScopedDataFolders(const ScopedDataFolders&) = delete;
    ScopedDataFolders& operator=(const ScopedDataFolders&) = delete;

    TempDir user, root;
};

// Points the data root at the build folder (KORVANE_BUILD_DIR), where the generated data lies, and forgets the
// file system's paks and folder list; the root ends with '/'. Empty when there is no build folder.
inline std::string UseBuildDataRoot()
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        return std::string();
    std::string root = std::string(build) + "/";
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    return root;
}

#pragma once
// A user folder and a data root in fresh temp folders for the object's lifetime, with the file system's
// paks and folder list forgotten on both ends; afterwards the data root is "../" and the user folder empty
// again, as the run layout has them.
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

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
    ScopedDataFolders(const ScopedDataFolders&) = delete;
    ScopedDataFolders& operator=(const ScopedDataFolders&) = delete;

    TempDir user, root;
};

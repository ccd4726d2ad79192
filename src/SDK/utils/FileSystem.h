#pragma once
// FileSystem: every game file is found here. A relative name such as "data/configs/cards/cards.lst" is
// looked up in the user folder, then the data root, then each extra folder, then inside the pak
// "paks/base.pak" under the data root; the first hit comes back open. Disk files are FileDisk objects,
// pak members are inflated whole into FileBuffer objects. The caller deletes what it gets.
//
// Names are relative: a name that starts with '/' or '\' or has a ".." component is refused (names come
// from data and from peers). Each place is tried with the exact name first, then without regard to
// letter case, since the data was authored on a case-insensitive file system.
//
// Threads: lookups also run on the texture-decoding worker. They only read the pak directory and the
// folder list, which are set at start-up (ScanPaks, AddFolder) and not changed afterwards.
#include "SDK/utils/File.h"

class FileBuffer;

class FileSystem
{
public:
    // The pak list: "paks/base.pak" under the data root when it opens. Reads the pak's directory once.
    static void ScanPaks();
    static int GetPakCount();

    static File* Open(const char* name);
    // The same search without the user folder.
    static File* OpenFromData(const char* name);
    static File* OpenData(const char* name) { return OpenFromData(name); }
    static bool Exists(const char* name);
    static bool ExistsInData(const char* name);

    // A disk file open for writing at the user folder followed by the name; null on failure.
    static File* CreateUserFile(const char* name);
    // A disk file open for writing at the path itself.
    static File* CreateFile(const char* path);
    static bool RemoveUserFile(const char* name);
    static bool RemoveFile(const char* path);
    // Creates the folders leading to userFolder + to, then renames userFolder + from to it.
    static bool MoveUserFile(const char* from, const char* to);
    // Creates the folders leading to the path to, then renames the path from to it.
    static bool MoveFile(const char* from, const char* to);
    // Creates the folders leading to userFolder + to, then renames the path from to it.
    static bool MoveIntoUserFolder(const char* from, const char* to);
    // Creates every folder along userFolder + name up to its last '/'.
    static bool CreateUserFolder(const char* name);
    static bool CreateUserFolderPath(const char* name) { return CreateUserFolder(name); }
    // Deletes userFolder + name with everything inside it.
    static void DeleteUserFolder(const char* name);
    // Appends a folder prefix (ending in '/') searched after the data root, unless already there.
    static void AddFolder(const char* path);

    // The per-file check against "data/specificinfo/otherinfo.cfh" (pattern and HashBytes value pairs):
    // the first pattern found inside the name decides; unlisted or missing files pass.
    static bool CheckFile(const char* name);
    // Every listed pattern taken as a file name; false when the list is empty (it is not loaded here).
    static bool CheckAllFiles();
    static void ResetCheckList();

    static const char* GetUserFolder();
    static const char* GetRootPath();

    // Reads one member of a pak archive whole into a FileBuffer (one archive open per call).
    static FileBuffer* OpenFromPak(int pak, const char* member);

    // Forgets the paks, the extra folders and the check list (tests; start-up before ScanPaks).
    static void Reset();
};

// True when name is a relative name that stays inside its folder: not empty, not starting with '/' or
// '\', no ".." component.
bool IsSafeRelativeName(const char* name);

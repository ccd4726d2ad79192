#pragma once
// The two root folders and the folder services of the disk layer (implemented in platforms/linux).
// Both roots end with '/': names are appended to them without a separator.

// The data root ("../" in the run layout: the executable runs in bin/ below it) and the user folder
// (the per-user save folder). Each is kept in a 512-byte text; longer values are refused.
const char* GetDataRoot();
const char* GetUserFolder();
void SetDataRoot(const char* path);
void SetUserFolder(const char* path);
// Start-up form: the data root becomes "../" and the user folder the given path.
void SetFolders(const char* ignored, const char* userFolder);

// Creates every folder along the path up to its last '/' (a last component without a trailing slash
// is not created). Errors are ignored; always true.
bool CreateFolderPath(const char* path);
// Deletes the folder with everything inside it; symbolic links are removed, never followed. Always true.
bool DeleteFolderRecursive(const char* folder);
// True when some part of root + relative below root exists as a symbolic link (a writer that must stay
// inside root refuses such a path: the link could lead anywhere). Parts that do not exist are not links.
bool PathHasLinkBelow(const char* root, const char* relative);
// True when the file opens for reading.
bool FileExists(const char* path);
// remove()'s result: 0 on success.
int RemoveFile(const char* path);
bool RenameFile(const char* from, const char* to);

// Appends a new copy (new[]) of "sounds/<entry>" for every file in the user folder's "sounds" folder;
// returns the number appended (0 when the folder cannot be read). The caller deletes the copies.
template <typename T>
class Array;
int ListSoundFiles(Array<char*>& list);

// Finds prefix + name on disk matching each component of name without regard to letter case (data
// was authored on a case-insensitive file system). Writes the real path into out and returns true when
// exactly-named or case-insensitively matching entries exist all the way down.
// Each folder's listing is read once and kept, so a lookup costs hash lookups; it is dropped when the calls
// here (and FileDisk's writes) create, move or delete in that folder. Changes made by other programs are not
// seen until then; a name gone from the disk gives a path that fails to open.
bool ResolvePathNoCase(const char* prefix, const char* name, char* out, int capacity);
// Drops the kept listing of the folder holding path (for writers that create files by other means).
void ForgetFolderListingOf(const char* path);
// Drops every kept listing.
void ForgetFolderListings();

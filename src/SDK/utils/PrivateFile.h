#pragma once
// Every file written to the user folder (settings, console variables, graphics options, store records, text
// saves) goes through here: created readable and writable by the owner only (mode 0600, the files may hold
// session keys), written aside, flushed to the disk and renamed over the old file, then the folder itself is
// flushed, so that a crash or power loss leaves either the old file or the new one, never half of one.
// Damaged files are kept aside under numbered ".bad" names instead of being deleted or overwritten.
//
// The one rule for reading a file of the user folder (settings, cvar.ini, graphics.cfg, stats, inventory
// cache, store records): only a missing file means "nothing stored yet". A file that exists but cannot be
// opened or read (a link, a folder, no permission, too long), or that its reader cannot take whole
// (truncated, garbage, unknown or missing keys where the format has a fixed key set), is kept aside with
// SetDamagedFileAside before anything is written over it, and the reason goes to the log.
// Implemented in platforms/linux.
#include <cstddef>
#include <cstdio>
#include <string>

// Opens path + ".tmp" for writing in text mode, created with mode 0600 (an existing temporary file is
// truncated and set to 0600). Null on failure.
FILE* BeginPrivateFile(const char* path);
// Closes the stream; when ok and the close succeeded, flushes it, renames the temporary file over path,
// flushes the folder and returns true. Otherwise removes the temporary file and returns false.
bool EndPrivateFile(FILE* stream, const char* path, bool ok);
// The whole of a file in one call (BeginPrivateFile, one write, EndPrivateFile).
bool WritePrivateFile(const char* path, const void* data, size_t size);

// How many damaged copies of one file are kept: path.bad (the newest), path.bad.1, ... path.bad.<N-1>.
constexpr int kKeptBadCopies = 5;
// Moves a damaged file aside as path + ".bad", first shifting older copies one number up (the oldest
// beyond kKeptBadCopies is dropped). Returns the new name, or "" when the file could not be moved.
std::string KeepDamagedFile(const char* path);
// The same under another suffix (".old" for a file a clean-up moves aside): path + suffix is the newest,
// then path + suffix + ".1" ... the last kKeptBadCopies.
std::string KeepFileAside(const char* path, const char* suffix);

// The largest record file of the user folder read (bytes): far above any the game writes.
constexpr size_t kUserFileMaxBytes = 16u << 20;

enum class UserFileRead
{
    Missing, // no file of that name: nothing was stored yet
    Read,    // bytes hold the whole file
    Damaged, // it exists but cannot be read as a file: reason says why
};
// Reads the whole of path into bytes. Never through a link (a link of that name is Damaged, its target
// untouched) and only a regular file; a file longer than maxBytes is Damaged too.
UserFileRead ReadUserFile(const char* path, size_t maxBytes, std::string* bytes, std::string* reason);
// ReadUserFile, with a Damaged file kept aside at once (SetDamagedFileAside, the reason logged): what most
// readers do, as nothing of such a file can be used.
UserFileRead ReadUserFileOrSetAside(const char* path, size_t maxBytes, std::string* bytes);
// Keeps a damaged file aside (KeepDamagedFile) and logs "<path> <reason>: kept aside as <new name>" (or
// that it could not be moved). Returns the new name, "" when the file could not be moved (the folder
// refuses changes; a save in it fails alike, and the settings do not try).
std::string SetDamagedFileAside(const char* path, const char* reason);

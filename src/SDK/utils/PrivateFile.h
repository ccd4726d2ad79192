#pragma once
// Every file written to the user folder (settings, console variables, graphics options, store records, text
// saves) goes through here: created readable and writable by the owner only (mode 0600, the files may hold
// session keys), written aside, flushed to the disk and renamed over the old file, then the folder itself is
// flushed, so that a crash or power loss leaves either the old file or the new one, never half of one.
// Damaged files are kept aside under numbered ".bad" names instead of being deleted or overwritten.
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

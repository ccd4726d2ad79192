#pragma once
// Files that may hold session keys or other per-user secrets (the settings file): created readable and
// writable by the owner only (mode 0600), written aside and renamed over the old file so that a crash
// never leaves half a file. Implemented in platforms/linux.
#include <cstdio>

// Opens path + ".tmp" for writing in text mode, created with mode 0600 (an existing temporary file is
// truncated and set to 0600). Null on failure.
FILE* BeginPrivateFile(const char* path);
// Closes the stream; when ok and the close succeeded, renames the temporary file over path and returns
// true. Otherwise removes the temporary file and returns false.
bool EndPrivateFile(FILE* stream, const char* path, bool ok);

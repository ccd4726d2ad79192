#pragma once
// Small path helpers on C strings. Separators are '/' (and '\' where said, for names authored on Windows).
class File;

// Copies name without its last '.' and what follows (a name without '.' whole) into destination of
// capacity bytes, always terminated.
void RemoveFileExtension(const char* source, char* destination, int capacity);
// Pointer after the last '.', or to an empty text.
const char* GetExtensionPtr(const char* name);
// Pointer after the last '/', or the name itself.
const char* GetFileNamePtr(const char* name);
// True when a '.' comes after the last separator of either kind.
bool HasPathExtension(const char* path);
// True when the path contains '/' or '\'.
bool HasPathSeparator(const char* path);
// Copies the file's name (empty when it has none) into a 512-byte destination.
void CopyFileName(char (&destination)[512], File* file);

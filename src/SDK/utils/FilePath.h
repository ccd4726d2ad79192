#pragma once
// Small path helpers. Separators are '/' (and '\' where said, for names authored on Windows).
#include "SDK/DataStructures/Array.h"
#include "SDK/Strings/String.h"

#include <cstdint>
#include <string>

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

// The text after the last '.' that comes after the last separator of either kind; empty when there is none.
String GetPathExtension(const char* path);
// The text after the last separator of either kind (a separator at position 0 is not seen).
String ExtractFileName(const char* path);
// The text before the last separator of either kind; empty when there is none.
String ExtractFolder(const char* path);
// Cuts the path at its last '.' (String::RemoveExtension).
void RemoveExtensionInPlace(String& path);
// Removes the extension, then trailing digits (String::RemoveTrailingDigits).
void RemoveTrailingDigitsInPlace(String& path);
// A copy of the name with A-Z lowered (names are matched without regard to case in ASCII only).
std::string LowerAsciiName(const char* name);
// Appends n C strings.
void AddAll(Array<String>& list, const char* const* names, int n);

// Last write time of a file in UTC; all zero when the file is not found. Implemented by the disk layer.
struct FileTime
{
    uint8_t day;
    uint8_t month;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t year;
};
FileTime GetFileTime(const char* path);

/*
 * Cuts names and paths by finding the last '.' and the last separator and comparing where they
 * stand. The helpers that return a plain pointer point into the caller's text or to a constant
 * empty one, so that text must outlive the result. Those that return String or std::string build a
 * new value.
 */
#include "SDK/utils/FilePath.h"

#include "SDK/utils/File.h"

#include <cstdio>
#include <cstring>

void RemoveFileExtension(const char* source, char* destination, int capacity)
{
    if (!destination || capacity <= 0)
        return;
    if (!source)
    {
        destination[0] = 0;
        return;
    }
    const char* dot = strrchr(source, '.');
    size_t n = dot ? static_cast<size_t>(dot - source) : strlen(source);
    // A result that is too long is cut to leave room for the ending 0: with capacity 4,
    // "abcdef.txt" gives n = 6, cut to 3, and "abc" comes out.
    if (n > static_cast<size_t>(capacity - 1))
        n = static_cast<size_t>(capacity - 1);
    memcpy(destination, source, n);
    destination[n] = 0;
}

const char* GetExtensionPtr(const char* name)
{
    if (!name)
        return "";
    const char* dot = strrchr(name, '.');
    return dot ? dot + 1 : "";
}

const char* GetFileNamePtr(const char* name)
{
    if (!name)
        return "";
    const char* slash = strrchr(name, '/');
    return slash ? slash + 1 : name;
}

bool HasPathExtension(const char* path)
{
    if (!path)
        return false;
    const char* dot = strrchr(path, '.');
    if (!dot)
        return false;
    for (const char* p = dot; *p; ++p)
        if (*p == '/' || *p == '\\')
            return false;
    return true;
}

bool HasPathSeparator(const char* path) { return path && (strchr(path, '/') || strchr(path, '\\')); }

void CopyFileName(char (&destination)[512], File* file)
{
    const char* name = file ? file->GetName() : nullptr;
    snprintf(destination, sizeof(destination), "%s", name ? name : "");
}

namespace
{
// Index of the last '/' or '\\' at or after from, or -1.
int FilePathLastSeparator(const char* path, int from)
{
    int last = -1;
    for (int i = from; path[i]; ++i)
        if (path[i] == '/' || path[i] == '\\')
            last = i;
    return last;
}
}

String GetPathExtension(const char* path)
{
    if (!path)
        return String();
    const char* dot = strrchr(path, '.');
    int separator = FilePathLastSeparator(path, 0);
    // A '.' in a folder name is no extension: in "a.b/c" the dot is at 1 and the separator at 3,
    // so the result is empty.
    if (!dot || static_cast<int>(dot - path) < separator)
        return String();
    return String(dot + 1);
}

String ExtractFileName(const char* path)
{
    if (!path || !*path)
        return String();
    // Starting at 1 relies on the empty path having returned above; otherwise the scan would begin
    // past the ending 0.
    int separator = FilePathLastSeparator(path, 1);
    return String(separator < 0 ? path : path + separator + 1);
}

String ExtractFolder(const char* path)
{
    if (!path)
        return String();
    int separator = FilePathLastSeparator(path, 0);
    return separator <= 0 ? String() : String(path, separator);
}

void RemoveExtensionInPlace(String& path) { path.RemoveExtension(); }

void RemoveTrailingDigitsInPlace(String& path)
{
    // The extension has to go first, since the digits stand before it: "card12.png" becomes
    // "card12", then "card".
    path.RemoveExtension();
    path.RemoveTrailingDigits();
}

void AddAll(Array<String>& list, const char* const* names, int n)
{
    for (int i = 0; names && i < n; ++i)
        list.Add(String(names[i]));
}

std::string LowerAsciiName(const char* name)
{
    std::string out(name ? name : "");
    // The range test does not depend on the locale, so bytes outside A-Z, UTF-8 ones among them,
    // stay as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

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

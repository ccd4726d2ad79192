#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

FILE* BeginPrivateFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    const std::string temp = std::string(path) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    fchmod(fd, S_IRUSR | S_IWUSR); // a leftover temporary file keeps its old mode otherwise
    FILE* stream = fdopen(fd, "w");
    if (!stream)
        close(fd);
    return stream;
}

bool EndPrivateFile(FILE* stream, const char* path, bool ok)
{
    if (!stream)
        return false;
    const std::string temp = std::string(path) + ".tmp";
    if (fflush(stream) != 0)
        ok = false;
    if (ok && fsync(fileno(stream)) != 0)
        ok = false;
    if (fclose(stream) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), path) == 0)
        return true;
    remove(temp.c_str());
    return false;
}

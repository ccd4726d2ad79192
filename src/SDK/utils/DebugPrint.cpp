/*
 * Formats a message, wraps it by kind and hands it to the log; the range check comes first because
 * kind indexes kWrappers.
 */
#include "SDK/utils/Debug.h"

#include <cstdarg>
#include <cstdio>

int DebugPrint(int kind, const char* format, ...)
{
    static const char* const kWrappers[] = {"\n%s\n", "\nWARNING: %s\n", "\nERROR: %s\n"};
    if (kind < DEBUG_PRINT_INFO || kind > DEBUG_PRINT_ERROR)
        return kind - 2;
    char message[4100];
    // A null format still logs its wrapper, around an empty text.
    message[0] = 0;
    if (format)
    {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof(message), format, args);
        va_end(args);
    }
    char line[2048];
    snprintf(line, sizeof(line), kWrappers[kind], message);
    OutputDebugText(line);
    return kind - 2;
}

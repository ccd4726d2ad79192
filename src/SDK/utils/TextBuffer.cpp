/*
 * Appends formatted text to a fixed buffer, cutting what does not fit.
 */
#include "SDK/utils/TextBuffer.h"

#include <cstdarg>
#include <cstdio>

void TextBuffer::Append(const char* format, ...)
{
    int room = kCapacity - 1 - length;
    if (!format || room <= 0)
        return;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(text + length, static_cast<size_t>(room) + 1, format, args);
    va_end(args);
    if (written < 0)
    {
        text[length] = 0;
        return;
    }
    // vsnprintf returns the uncut length: with 5 characters of room, an 8-character text advances
    // length by 5.
    length += written < room ? written : room;
    text[length] = 0;
}

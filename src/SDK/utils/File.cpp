/*
 * Builds the typed readers and writers on the virtual Read and Write, so they work for every kind
 * of file. Integers pass through FileWriteLE and FileReadLE, whose shifts give the same byte
 * layout on any host. Strings and lines move one byte at a time, while WritePrintf formats first
 * and writes once.
 */
#include "SDK/utils/File.h"

#include <cstdarg>
#include <cstring>

namespace
{
int FileWriteLE(File* file, uint32_t v, int bytes)
{
    uint8_t out[4];
    // Low byte first: 0x1234 in 2 bytes goes out as 34 12.
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
    return file->Write(out, bytes);
}

uint32_t FileReadLE(File* file, int bytes)
{
    uint8_t in[4] = {0, 0, 0, 0};
    // A partial value is never returned, but a caller cannot tell this 0 from a stored 0.
    if (file->Read(in, bytes) != bytes)
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}
}

int File::WriteInt8(int8_t v) { return FileWriteLE(this, static_cast<uint8_t>(v), 1); }
int File::WriteInt16(int16_t v) { return FileWriteLE(this, static_cast<uint16_t>(v), 2); }
int File::WriteInt32(int32_t v) { return FileWriteLE(this, static_cast<uint32_t>(v), 4); }
int File::WriteUInt8(uint8_t v) { return FileWriteLE(this, v, 1); }
int File::WriteUInt16(uint16_t v) { return FileWriteLE(this, v, 2); }
int File::WriteUInt32(uint32_t v) { return FileWriteLE(this, v, 4); }

int File::WriteString(const char* s)
{
    if (!s)
        s = "";
    int written = 0;
    for (;; ++s)
    {
        int r = WriteUInt8(static_cast<uint8_t>(*s));
        if (r < 0)
            return r;
        written += r;
        // Tested after the write, so the terminator goes out too and a null text writes one byte.
        if (*s == 0)
            break;
    }
    return written;
}

uint8_t File::ReadUInt8() { return static_cast<uint8_t>(FileReadLE(this, 1)); }
int16_t File::ReadInt16() { return static_cast<int16_t>(FileReadLE(this, 2)); }
int32_t File::ReadInt32() { return static_cast<int32_t>(FileReadLE(this, 4)); }

float File::ReadFloat()
{
    uint32_t bits = FileReadLE(this, 4);
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

int File::ReadCString(char* destination, int capacity)
{
    int stored = 0;
    for (;;)
    {
        uint8_t c = 0;
        if (Read(&c, 1) != 1)
            c = 0;
        // The last slot is kept for the terminator: with capacity 4, "abcdef" stores a, b, c and 0
        // and returns 4.
        if (stored < capacity - 1 || (c == 0 && stored < capacity))
            destination[stored++] = static_cast<char>(c);
        if (c == 0)
            break;
    }
    return stored;
}

int File::ReadLine(char* destination, int capacity)
{
    uint8_t c = 0;
    int got;
    // Skipping leading breaks swallows the line feed left over from a CR LF pair; it also means
    // blank lines are never reported.
    do
        got = Read(&c, 1);
    while (got == 1 && (c == '\n' || c == '\r'));
    int stored = 0;
    while (got == 1 && c != 0 && c != '\n' && c != '\r')
    {
        if (stored >= capacity)
            break; // the character just read is dropped
        destination[stored++] = static_cast<char>(c);
        got = Read(&c, 1);
    }
    destination[stored] = 0;
    return stored;
}

int WritePrintf(File* file, const char* format, ...)
{
    char text[8196];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0)
        return -1;
    // vsnprintf returns the full, uncut length, so without this limit Write would read past the
    // text array.
    if (n >= static_cast<int>(sizeof(text)))
        n = static_cast<int>(sizeof(text)) - 1;
    return file->Write(text, n);
}

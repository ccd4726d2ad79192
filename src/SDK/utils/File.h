#pragma once
// File: the engine's abstract file. Disk files (FileDisk) and files held in memory (FileBuffer, the
// members of the pak) implement it; FileSystem::Open hands out either. The typed writers and readers
// here work on every kind, all little-endian.
#include <cstdint>
#include <cstdio>

class File
{
public:
    virtual ~File() {}
    virtual void Close() = 0;
    // Copies up to n bytes; returns the count read (0 at the end, -1 when the file is not open).
    virtual int Read(void* destination, int n) = 0;
    // Moves to the offset from the start.
    virtual int Seek(int offset) = 0;
    // Returns the count written, -1 when the file cannot be written.
    virtual int Write(const void* data, int n) = 0;
    // The file's name for messages; null for files without one (pak members).
    virtual const char* GetName() = 0;
    virtual int GetSize() = 0;
    virtual int Tell() = 0;
    virtual int GetReadOffset() = 0;
    // The underlying stream, if any.
    virtual FILE* GetHandle() = 0;

    // The low 1, 2 or 4 bytes of the value through Write; returns what Write returned.
    virtual int WriteInt8(int8_t v);
    virtual int WriteInt16(int16_t v);
    virtual int WriteInt32(int32_t v);
    virtual int WriteUInt8(uint8_t v);
    virtual int WriteUInt16(uint16_t v);
    virtual int WriteUInt32(uint32_t v);
    // The characters one by one, the terminating 0 included.
    virtual int WriteString(const char* s);

    // Readers over Read: the value from 1, 2 or 4 little-endian bytes, 0 when the read falls short.
    uint8_t ReadUInt8();
    int16_t ReadInt16();
    int32_t ReadInt32();
    float ReadFloat();
    // Reads bytes up to and including a 0 byte (a failed read counts as 0) and stores them, terminator
    // included, into destination of capacity bytes. A longer text is cut but read to its end.
    // Returns the number stored, terminator included.
    int ReadCString(char* destination, int capacity);
    // Skips line feeds and carriage returns, then stores characters until 0, line feed, carriage return or
    // the end, at most capacity of them, and a terminating 0 (destination needs capacity + 1 bytes).
    // The character that ended the line is consumed; at the capacity, the next character is read and
    // dropped. Returns the number stored.
    int ReadLine(char* destination, int capacity);
};

// Formats into an 8,196-byte buffer and writes the text without terminator.
int WritePrintf(File* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

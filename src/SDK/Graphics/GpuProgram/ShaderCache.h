#pragma once
// The shader text cache "data/comsh/<api level>_<quality index>.bsh": GLSL texts, two records per program
// (vertex, then fragment) in program-creation order. A record is a little-endian u32 length L followed by
// L bytes of text. The cache is open only while the device creates its programs; each creation takes the
// next two records. A record whose length runs past the end of the file damages the cache: it is refused
// and no further text is taken from that file.
#include <cstdint>
#include <string>

class File;

class ShaderCache
{
public:
    // "data/comsh/%d_%d.bsh" with the quality index min(max(tier, -2), 2) + 2.
    static std::string FileName(int32_t apiLevel, int32_t tier);
    static int32_t QualityIndex(int32_t tier);

    // Opens the named file through the file system (it may be absent). Returns whether it was found.
    static bool Open(const char* name);
    static void Close();
    static bool IsOpen() { return s_file != nullptr; }
    static bool IsDamaged() { return s_damaged; }

    // The next record's text. False (text empty) when the cache is closed, has ended, holds an empty
    // record, or the record is malformed.
    static bool ReadRecord(std::string& text);

private:
    inline static File* s_file = nullptr;
    inline static bool s_damaged = false;
};

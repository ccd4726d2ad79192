#pragma once
// PakWriter: writes a ZIP archive in the pak's form (deflated members, '/' separators, fixed time
// stamps so the same inputs give the same bytes). Used by the sample-data generator and by tests;
// the game itself only reads paks.
class PakWriter
{
public:
    PakWriter() = default;
    ~PakWriter() { Close(); }
    PakWriter(const PakWriter&) = delete;
    PakWriter& operator=(const PakWriter&) = delete;

    // Creates (truncates) the archive at path.
    bool Open(const char* path);
    // Adds a member holding size bytes. The member name must be a safe relative name.
    bool AddMember(const char* name, const void* bytes, int size);
    // Writes the central directory. True when every step succeeded.
    bool Close();

private:
    void* m_zip = nullptr;
    bool m_ok = false;
};

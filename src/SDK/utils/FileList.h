#pragma once
// FileList: a fixed-size list of names (at most 1,024 names in 32,767 bytes of text) under one folder
// prefix. No allocation: it lives on the stack or inside another object.
class File;

class FileList
{
public:
    static constexpr int kMaxNames = 1024;
    static constexpr int kTextBytes = 32768;
    static constexpr int kFolderBytes = 512;

    FileList() { Clear(); }
    void Clear();
    // Sets the folder prefix (at most 511 characters; a longer one is refused and the prefix emptied).
    void SetFolder(const char* path);
    // True without change when an equal name is stored; false when the name would not fit (text or
    // count); otherwise stores it.
    bool AddUnique(const char* name);
    // The name at i, or null outside the list.
    const char* GetName(int i) const;
    int GetCount() const { return m_count; }
    // Opens folder prefix + name i through FileSystem::Open; null outside the list or when not found.
    File* OpenEntry(int i) const;

private:
    int m_offsets[kMaxNames];
    char m_text[kTextBytes];
    int m_used;
    char m_folder[kFolderBytes];
    int m_count;
};

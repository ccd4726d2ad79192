#pragma once
// A fresh folder under the system temp folder, removed with everything in it when the object dies.
#include <filesystem>
#include <string>

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The path with a trailing slash, the form the engine's folder settings take.
    std::string Folder() const { return m_path.string() + "/"; }
    // Writes bytes to a file below the folder, creating parent folders; returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

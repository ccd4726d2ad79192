/*
 * Creates a uniquely named folder and removes its tree on destruction, using the shared temp
 * folder when creation fails.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    // mkdtemp writes the final name into pattern's own buffer, so the string must be mutable.
    char* made = mkdtemp(pattern.data());
    m_path = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // After the fallback, m_path is the shared folder itself, which must survive.
    if (m_path != std::filesystem::temp_directory_path())
        std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path full = m_path / relative;
    std::error_code ec;
    std::filesystem::create_directories(full.parent_path(), ec);
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full.string();
}

#pragma once

#include "platforms/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <string>

// Captures what the log receives by pointing it at a file in a temp folder for the object's lifetime.
// The first open of a run also receives the lines logged before main; opening twice starts the capture
// empty.
class LogCapture
{
public:
    LogCapture()
    {
        SetLogFolder(m_dir.Folder().c_str());
        SetLogFolder(m_dir.Folder().c_str());
    }
    ~LogCapture() { SetLogFolder(nullptr); }
    std::string Text() const
    {
        std::ifstream in(m_dir.Path() / "korvane.log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    TempDir m_dir;
};

// The data the game keeps up to date from the server: the card-data archive ("cards?cmd=", POST "hash") and the
// live data update ("live?q=", GET, the text form of a request; the files under "livefiles/").
//
// --cards-dir holds "cards.lst" and the card files "<name>.cfg": the archive holds, as
// "data/configs/cards/<file>", every one whose digest differs from the one the game sent or that the game did
// not name; no such file, an empty answer.
// --live-dir holds "live.txt" (lines "revision N", "format F", "file NAME VERSION", "command KEY VALUE") and the
// files under "files/"; the revision record is built from it with the files' sizes and this server's own
// address as base URL. Names that could leave those folders are never served.
#include "GameServer.h"

#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace gameserver
{
namespace
{
namespace fs = std::filesystem;

constexpr uintmax_t kMaxServedFile = 16u * 1024 * 1024;

bool ReadWhole(const fs::path& path, std::string& out)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::is_symlink(path, ec) || fs::file_size(path, ec) > kMaxServedFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// "list:D:name:D:..." into name → digest ("list" for the card list).
std::map<std::string, std::string> ParseHash(const std::string& hash)
{
    std::map<std::string, std::string> out;
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(hash);
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        out[parts[i]] = parts[i + 1];
    return out;
}

struct LiveManifest
{
    int revision = 0;
    int format = 1;
    std::vector<std::pair<std::string, uint32_t>> files; // name, version
    std::vector<std::pair<std::string, std::string>> commands;
};

bool ReadManifest(const std::string& liveDir, LiveManifest& out)
{
    std::string text;
    if (!ReadWhole(fs::path(liveDir) / "live.txt", text))
        return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "revision")
            words >> out.revision;
        else if (word == "format")
            words >> out.format;
        else if (word == "file")
        {
            std::string name;
            uint32_t version = 0;
            if (words >> name >> version && IsSafeUpdateName(name.c_str()))
                out.files.emplace_back(name, version);
        }
        else if (word == "command")
        {
            std::string key, value;
            if (words >> key && std::getline(words >> std::ws, value))
                out.commands.emplace_back(key, value);
        }
    }
    return true;
}
}

std::string CardUpdatesArchive(const std::string& cardsDir, const std::string& hash)
{
    const std::map<std::string, std::string> sent = ParseHash(hash);
    std::vector<std::pair<std::string, std::string>> changed; // entry name, bytes
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(cardsDir, ec))
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files)
    {
        const std::string file = path.filename().string();
        std::string key;
        if (file == "cards.lst")
            key = "list";
        else if (path.extension() == ".cfg")
            key = path.stem().string();
        else
            continue;
        std::string bytes;
        if (!ReadWhole(path, bytes))
            continue;
        const auto it = sent.find(key);
        if (it != sent.end() && it->second == md5wrapper::HashBytes(bytes.data(), bytes.size()))
            continue;
        changed.emplace_back("data/configs/cards/" + file, bytes);
    }
    if (changed.empty())
        return std::string();
    char pattern[] = "/tmp/korvane-cards-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return std::string();
    close(fd);
    zipFile zip = zipOpen64(pattern, APPEND_STATUS_CREATE);
    std::string archive;
    if (zip)
    {
        for (const auto& item : changed)
        {
            zip_fileinfo info = {};
            if (zipOpenNewFileInZip64(zip, item.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
                continue;
            zipWriteInFileInZip(zip, item.second.data(), static_cast<unsigned>(item.second.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        ReadWhole(pattern, archive);
    }
    remove(pattern);
    return archive;
}

bool LiveAnswer(const std::string& liveDir, const std::string& query, const std::string& baseUrl, std::string& body)
{
    ServerRequestParams request;
    if (!request.ParseText(reinterpret_cast<const uint8_t*>(query.data()), static_cast<int>(query.size())))
        return false;
    LiveManifest manifest;
    if (!ReadManifest(liveDir, manifest))
        return false;
    DataBufferExpandable out(256);
    if (request.GetCommand() == 1)
    {
        RevisionInfo record;
        record.revision = manifest.revision;
        record.format = manifest.format;
        snprintf(record.baseUrl, sizeof(record.baseUrl), "%s", baseUrl.c_str());
        for (const auto& file : manifest.files)
        {
            std::error_code ec;
            const fs::path path = fs::path(liveDir) / "files" / file.first;
            if (!fs::is_regular_file(path, ec))
                continue;
            ResourceEntry entry;
            snprintf(entry.name, sizeof(entry.name), "%s", file.first.c_str());
            entry.version = file.second;
            entry.size = static_cast<uint32_t>(fs::file_size(path, ec));
            record.entries.push_back(entry);
        }
        record.fileCount = static_cast<int32_t>(record.entries.size());
        record.Write(out);
    }
    else if (request.GetCommand() == 3 && !manifest.commands.empty())
    {
        const size_t count = std::min<size_t>(manifest.commands.size(), REMOTE_COMMANDS_MAX);
        out.WriteUInt32(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i)
        {
            const auto& command = manifest.commands[i];
            out.WriteUInt32(static_cast<uint32_t>(command.first.size()));
            out.WriteUInt32(static_cast<uint32_t>(command.second.size()));
            out.WriteBytes(command.first.data(), static_cast<int>(command.first.size()));
            out.WriteBytes(command.second.data(), static_cast<int>(command.second.size()));
        }
    }
    else
        return false;
    body.assign(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetPos()));
    return true;
}

bool LiveFile(const std::string& liveDir, const std::string& name, std::string& body)
{
    if (liveDir.empty() || !IsSafeUpdateName(name.c_str()))
        return false;
    // A link inside the folder could lead anywhere: every part of the path must be a real folder or file.
    fs::path path = fs::path(liveDir) / "files";
    std::error_code ec;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
    {
        path /= part;
        if (fs::is_symlink(path, ec))
            return false;
    }
    return ReadWhole(path, body);
}
}

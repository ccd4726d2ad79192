// Unpacks the bytes as the card-data archive into a scratch user folder: nothing may appear anywhere but below
// the user folder's card folder, whatever the archive holds.
#include "FuzzSupport.h"
#include "SDK/GameUpdate/CardsUpdater.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    namespace fs = std::filesystem;
    const std::string& scratch = fuzz::ScratchFolder();
    const std::string user = scratch + "user/";
    std::error_code ec;
    // Emptied for each input, so that a file unpacked by an earlier one is not blamed on this one.
    fs::remove_all(user, ec);
    fs::create_directories(user, ec);
    SetUserFolder(user.c_str());
    fuzz::WriteScratchFile(scratch + "cardupdates.zip", data, size);
    UnzipCardUpdates((scratch + "cardupdates.zip").c_str());
    // The walk starts at the scratch folder, one level above the user folder, so an entry that
    // climbs out with "../" is found too.
    for (auto it = fs::recursive_directory_iterator(scratch, ec); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string path = it->path().string();
        // The iterator gives folders without a trailing slash, hence the one added for the
        // comparison. A symbolic link aborts wherever it lies.
        if (path == scratch + "cardupdates.zip" || path + "/" == user || it->is_symlink())
        {
            if (it->is_symlink())
                abort();
            continue;
        }
        // Stays empty for a path outside the user folder, which then matches neither test below
        // and aborts.
        const std::string inUser = path.compare(0, user.size(), user) == 0 ? path.substr(user.size()) : std::string();
        // These parents pass only as folders; a plain file named "data" aborts.
        const bool folderOnTheWay =
            it->is_directory() && (inUser == "data" || inUser == "data/configs" || inUser == "data/configs/cards");
        static const std::string cards = "data/configs/cards/";
        if (!folderOnTheWay && inUser.compare(0, cards.size(), cards) != 0)
            abort();
    }
    SetUserFolder("");
    return 0;
}

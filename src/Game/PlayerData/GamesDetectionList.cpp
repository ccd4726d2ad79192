/*
 * Keeps a list of bundles read from text files and answers questions about the games they name.
 * Load empties the list, takes the folder prefix from the first line of the list file and hands
 * each later line to LoadBundle, which adds a bundle only when its file was read successfully.
 * FireUnlocks, CountGames and HasTitle walk that same list, so they see nothing until a load has
 * run. The list owns the bundles, and Clear or the end of the program deletes them.
 */
#include "Game/PlayerData/GamesDetectionList.h"

#include "Game/PlayerData/Unlocks.h"
#include "SDK/GameUpdate/GameDetection.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstring>

namespace
{
// Owns its bundles; emptied at exit.
struct BundleList
{
    ~BundleList()
    {
        for (int i = list.Length() - 1; i >= 0; --i)
            delete list[i];
        list.Clear();
    }
    Array<GamesDetectionActionBundle*> list;
};

// Reads a line as the list file has them: leading line breaks skipped, up to GAMES_DETECTION_LINE_MAX
// characters kept; a longer line is read to its end and refused (a cut name would name another file).
bool ReadListLine(File* file, char (&line)[GAMES_DETECTION_LINE_MAX + 1], bool& tooLong)
{
    // Reset on each call, since the caller passes the same flag for every line.
    tooLong = false;
    int kept = 0;
    bool any = false;
    char c = 0;
    while (file->Read(&c, 1) == 1)
    {
        // With "a\r\n" the carriage return ends the line and the line feed is skipped as a leading
        // break by the next call, so both line end styles work. Blank lines vanish the same way.
        if (c == '\r' || c == '\n' || c == 0)
        {
            if (any)
                break;
            continue;
        }
        any = true;
        if (kept < GAMES_DETECTION_LINE_MAX)
            line[kept++] = c;
        else
            tooLong = true;
    }
    // At most 255 characters are kept, which leaves the last byte of the array for the terminator.
    // A last line without a break still counts, because it set the flag.
    line[kept] = 0;
    return any;
}

bool HasDotDotPart(const char* name)
{
    for (const char* part = name; part;)
    {
        const char* end = strpbrk(part, "/\\");
        const size_t n = end ? static_cast<size_t>(end - part) : strlen(part);
        // Only a whole part of two dots matches: "a/../b" does, "a..b" does not.
        if (n == 2 && part[0] == '.' && part[1] == '.')
            return true;
        part = end ? end + 1 : nullptr;
    }
    return false;
}
}

Array<GamesDetectionActionBundle*>& GamesDetectionList::Bundles()
{
    // Made on first use and destroyed at exit, when BundleList deletes whatever is still loaded.
    static BundleList bundles;
    return bundles.list;
}

void GamesDetectionList::Clear()
{
    Array<GamesDetectionActionBundle*>& bundles = Bundles();
    for (int i = bundles.Length() - 1; i >= 0; --i)
        delete bundles[i];
    bundles.Clear();
}

void GamesDetectionList::Load(const char* listName)
{
    Clear();
    File* file = listName ? FileSystem::Open(listName) : nullptr;
    if (!file)
        return;
    char prefix[GAMES_DETECTION_LINE_MAX + 1];
    bool tooLong = false;
    // Without a usable folder line nothing is loaded, because the names that follow cannot be
    // turned into paths. The prefix is joined as it stands, so it has to end with its own
    // separator.
    if (ReadListLine(file, prefix, tooLong) && !tooLong)
    {
        char name[GAMES_DETECTION_LINE_MAX + 1];
        while (ReadListLine(file, name, tooLong))
        {
            if (tooLong)
            {
                DebugLog("\ngames detection: a bundle name over %d characters is skipped", GAMES_DETECTION_LINE_MAX);
                continue;
            }
            // The result is not needed: a bundle that fails is left out and the next line is
            // tried.
            LoadBundle(prefix, name);
        }
    }
    else if (tooLong)
        DebugLog("\ngames detection: the folder line is over %d characters", GAMES_DETECTION_LINE_MAX);
    file->Close();
    delete file;
}

bool GamesDetectionList::LoadBundle(const char* prefix, const char* name)
{
    if (!prefix || !name || HasDotDotPart(prefix) || HasDotDotPart(name))
        return false;
    char path[GAMES_DETECTION_PATH_MAX + 1];
    const int n = snprintf(path, sizeof(path), "%s%s", prefix, name);
    // snprintf returns the length the whole path would have had, so 128 or more means that the
    // text was cut.
    if (n < 0 || n > GAMES_DETECTION_PATH_MAX)
    {
        DebugLog("\ngames detection: %s%s is too long a path", prefix, name);
        return false;
    }
    File* file = FileSystem::Open(path);
    if (!file)
        return false;
    GamesDetectionActionBundle* bundle = new GamesDetectionActionBundle();
    const bool read = LoadSerializableText(bundle, file, 0);
    file->Close();
    delete file;
    if (!read)
    {
        // Deleted before it reaches the list, so a half-read bundle is never seen by the walks.
        delete bundle;
        return false;
    }
    Bundles().Add(bundle);
    return true;
}

int GamesDetectionList::FireUnlocks()
{
    int fired = 0;
    for (GamesDetectionActionBundle* bundle : Bundles())
    {
        // A bundle with 3 actions and one game fires three times; one with 2 actions and no game
        // fires none. Nothing records the firing, so a second call fires them all again.
        if (bundle->games.Length() == 0)
            continue;
        for (int i = 0; i < bundle->actions.Length(); ++i)
        {
            UnlocksMgr::GetInstance().FireEventsOfType(GAMES_DETECTION_UNLOCK_EVENT);
            ++fired;
        }
    }
    return fired;
}

int GamesDetectionList::CountGames()
{
    int count = 0;
    for (GamesDetectionActionBundle* bundle : Bundles())
        count += bundle->games.Length();
    return count;
}

bool GamesDetectionList::HasTitle(const char* title)
{
    if (!title)
        return false;
    for (GamesDetectionActionBundle* bundle : Bundles())
        for (int i = 0; i < bundle->games.Length(); ++i)
        {
            const GameDetectionEntry* game = bundle->games.At(i);
            // An entry or its title may be null, and such entries match nothing.
            if (game && game->titleStr && strcmp(game->titleStr, title) == 0)
                return true;
        }
    return false;
}

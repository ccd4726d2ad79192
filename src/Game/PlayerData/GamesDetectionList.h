#pragma once
// GamesDetectionList: the other games the player may have (title texts and a launch scheme) and the actions
// their presence grants, from "data/gamesdetection/list.lst": a folder prefix on its first line, then one
// bundle file name a line (text serializer form of GamesDetectionActionBundle). The games are not probed:
// every loaded bundle that names a game fires the unlock events of type 8 once for each of its actions. The
// menu screen's loading calls Load, then FireUnlocks. Main thread.
#include "SDK/DataStructures/Array.h"

class GamesDetectionActionBundle;

constexpr int GAMES_DETECTION_LINE_MAX = 255;
constexpr int GAMES_DETECTION_PATH_MAX = 127;
constexpr int GAMES_DETECTION_UNLOCK_EVENT = 8; // ET_GAME_DETECTED of the unlock events
inline constexpr const char* kGamesDetectionList = "data/gamesdetection/list.lst";

class GamesDetectionList
{
public:
    // Empties the list, then loads the list file's bundles (a missing file leaves it empty).
    static void Load(const char* listName = kGamesDetectionList);
    // Fires the unlock events of type 8 once per action of every bundle holding a game; returns the firings.
    static int FireUnlocks();
    // Loads prefix + name and appends the bundle. A joined path over GAMES_DETECTION_PATH_MAX characters is
    // skipped (cut, it would name another file), as is a name with a ".." part; false when nothing was added.
    static bool LoadBundle(const char* prefix, const char* name);
    // Deletes every bundle, last first.
    static void Clear();
    static int CountGames();
    static int GetBundleCount() { return Bundles().Length(); }
    // True when some bundle holds a game whose title is exactly the text.
    static bool HasTitle(const char* title);

private:
    static Array<GamesDetectionActionBundle*>& Bundles();
};

#pragma once
// Starting a mission of the missions list: the entry's "scriptType" chooses the mode (-1 the campaign, -2
// the tutorial, 0 and more a scripted mission of that type), and the game screen starts it on the entry's
// map. Drills start the scripted mode with a parameters file of their own.

// The mission at that slot of the missions list (a slot without an entry counts as 0). False when the list
// has no entry there either.
bool StartMissionFromList(int listIndex);
// The match kind a missions-list entry of that "scriptType" starts.
int MissionKindOfScriptType(int scriptType);
// A match of the kind on the map at that slot of the missions list (the quick-match and list pages): the map's
// index becomes the game screen's map index; the mode gets it as its setup's map id and its map entry. False
// when the game screen refuses the kind or the slot.
bool StartMatchOnMap(int kind, int listIndex);
// The mission at that slot of the missions list with the entry's kind of match given: the mode's campaign
// index becomes the entry's map index and its mission slot the list slot. A slot outside the list starts
// nothing (false).
bool StartMapMission(int kind, int listIndex);
// A custom match of the kind on the map file (the missions list's "static" entry set up for it). False when
// the list has no such entry, the name would leave the data folder, the map's file is missing, or the game
// screen refuses the kind.
bool StartCustomMatchOnMapFile(int kind, const char* mapName);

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

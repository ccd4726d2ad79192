#pragma once
// The short names of the game-mode kinds, as mission records list them and the server reports them.

// 3 "FFA", 4 "TDM", 5 "KOH", 6 "CTB", 7 "CTF", 8 "FRE", 11 "SCRIPT", 14 "MENU", 15 "TUT"; any other kind is
// a campaign mission, "CMP".
const char* GetGameModeKindName(int kind);

/*
 * Maps a game-mode kind number to a constant short name; unlisted numbers, negative ones included,
 * fall to the campaign default.
 */
#include "SDK/GameMode/GameModeKindName.h"

const char* GetGameModeKindName(int kind)
{
    switch (kind)
    {
    case 3: return "FFA";
    case 4: return "TDM";
    case 5: return "KOH";
    case 6: return "CTB";
    case 7: return "CTF";
    case 8: return "FRE";
    case 11: return "SCRIPT";
    case 14: return "MENU";
    case 15: return "TUT";
    default: return "CMP";
    }
}

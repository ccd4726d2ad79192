#include "SDK/GameMode/GameSetupSettings.h"

void GameSetupSettings::SetDefaults()
{
    GameSetupPlayerEntry kept[GAME_SETUP_PLAYER_ENTRIES];
    for (int i = 0; i < GAME_SETUP_PLAYER_ENTRIES; ++i)
        kept[i] = players[i];
    *this = GameSetupSettings();
    for (int i = 0; i < GAME_SETUP_PLAYER_ENTRIES; ++i)
        players[i] = kept[i];
}

#pragma once
// The game's side of the player profile's reactions (ProfileReactions, SDK/GameUpdate/OnlineRecords.h): the
// saved settings, the menus and the screens. Installed on the profile when the menu screen begins loading.
class ProfileReactions;

ProfileReactions* GetGameProfileReactions();
// Puts the game's reactions on the profile (once is enough; again does no harm).
void InstallGameProfileReactions();

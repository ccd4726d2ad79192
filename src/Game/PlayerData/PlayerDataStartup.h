#pragma once
// The player data's start-up: the achievements and unlocks are pointed at the global settings (their
// statistics, their unlock record, the settings file), and once the card data is loaded the menus build the
// achievements, replay the unlock events the player has earned and make the inventory, whose selected
// build is then stored in the settings file.

// Achievements count into the settings' statistics, fire the unlock events and save the settings file;
// the settings' unlock record reports its achievement events and unlocks to them. Installed once.
void InstallPlayerDataServices();

// Builds the achievements, loads and replays the unlock events (start, the player's level and xp points,
// then each unlocked achievement 0..50), opens the campaign missions that are not locked, makes the inventory (disk cache or defaults), selects its build,
// checks the options and saves the settings. Needs the card data; later calls do it again.
void InitPlayerData();

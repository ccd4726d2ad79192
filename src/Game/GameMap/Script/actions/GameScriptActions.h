#pragma once
// The game's vocabulary of map-script actions, registered with the engine's action registry.

// Registers one prototype of each game action, in the game's fixed order (earlier prototypes are dropped
// first). Called once by the game initialisation, after the fixed step is set and before the definition
// prototypes are built.
void RegisterGameScriptActions();

// How many registrations the table makes (87 classes; if_outside is registered twice).
constexpr int kGameScriptActionCount = 88;

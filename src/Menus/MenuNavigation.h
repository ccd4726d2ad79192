#pragma once
// The navigation actions of the menus: button callbacks whose user pointer is the calling frame (a
// BaseMenuFrame, or null). "With history" pushes the current frame; "root" makes the main menu the bottom
// of the history so that Back ends there. A refusal shows one alert by text id and leaves the frame as it is.

// Frame types of the pages these actions open.
constexpr int kFrameTypeControls = 5;
constexpr int kFrameTypeCredits = 10;
constexpr int kFrameTypeSinglePlayerSel = 22;
constexpr int kFrameTypeCampaign = 28;
constexpr int kFrameTypeDrills = 29;
constexpr int kFrameTypePlay = 30;

// Alert texts of the refusals.
constexpr int kTextProfileNotReady = 1501;
constexpr int kTextNoTankBuild = 1546;
constexpr int kTextNoCards = 1754;

// No tank build → alert 1546; the frame's AllowsPlayNavigation may refuse; else the single-player page.
void OpenSinglePlayer(void* frame);
void OpenGarage(void* frame);
// No cards → alert 1754 and one inventory request to the game server; else the inventory.
void OpenInventory(void* frame);
void ShowQuitOverlay(void* frame);
// Online play: offline → alert 1547; otherwise the online multiplayer page with history.
void OpenOnlinePlay(void* frame);
// The hangar's full-screen tank view once the player's profile is ready, else alert 1501.
void ShowTankDisplay(void* frame);

#pragma once
#include <cstdint>
// The navigation actions of the menus: button callbacks whose user pointer is the calling frame (a
// BaseMenuFrame, or null). "With history" pushes the current frame; "root" makes the main menu the bottom
// of the history so that Back ends there. A refusal shows one alert by text id and leaves the frame as it is.

// Frame types of the pages these actions open.
constexpr int kFrameTypeControls = 5;
constexpr int kFrameTypeHelpTips = 9;
constexpr int kFrameTypeCredits = 10;
constexpr int kFrameTypeCustomizeUI = 11;
constexpr int kFrameTypeSinglePlayerSel = 22;
constexpr int kFrameTypeCampaign = 28;
constexpr int kFrameTypeDrills = 29;
constexpr int kFrameTypePlay = 30;

// Alert texts of the refusals.
constexpr int kTextProfileNotReady = 1501;
constexpr int kTextNoTankBuild = 1546;
constexpr int kTextNoCards = 1754;
constexpr int kTextBanned = 1781;

class MenuPanel;

// No tank build → alert 1546; the frame's AllowsPlayNavigation may refuse; else the single-player page.
void OpenSinglePlayer(void* frame);
void OpenGarage(void* frame);
// No cards → alert 1754 and one inventory request to the game server; else the inventory.
void OpenInventory(void* frame);
void ShowQuitOverlay(void* frame);
// Online play: the room frame's mode becomes 0, then the gate: offline → alert 1547, banned → 1781, no
// tank build → 1546, the frame's AllowsPlayNavigation may refuse, an open or queued overlay stops it
// silently; a brigade member (GetPlayerBrigadeId) gets the platoon lobby as an overlay; else the room frame's
// pending flag is raised and the selection page is shown with history, root.
void OpenOnlinePlay(void* frame);
void ShowOnlinePlay(void* frame);
void OpenControls(void* frame);
void OpenHelpTips(void* frame);
// With history, without root (nothing in the menus calls it).
void OpenPlay(void* frame);
// A free-roam (kind 8) or team deathmatch (kind 4) match on the map file "africa1", through the missions
// list's custom entry (nothing in the menus calls them).
constexpr const char* kQuickStartMap = "africa1";
constexpr int kQuickStartFreeKind = 8;
constexpr int kQuickStartTeamKind = 4;
void QuickStartFreeMatch(void* frame);
void QuickStartTeamMatch(void* frame);
// The hangar's full-screen tank view once the player's profile is ready, else alert 1501.
void ShowTankDisplay(void* frame);

// A mission's rewards as the game-server client caches them: the first count entries of the three arrays.
struct MissionRewardRecord
{
    static constexpr int kMaxEntries = 7;
    int32_t count = 0;
    int32_t kind[kMaxEntries] = {};
    int32_t amount[kMaxEntries] = {};
    int32_t extra[kMaxEntries] = {};
};

// The reward strip: every child of the panel goes, then a spacer, and per used entry (the count clamped to
// 0..7) a label and an icon by kind and another spacer; the spacers share the panel's inner width.
void FillRewardsPanel(MenuPanel* panel, const MissionRewardRecord& record);

// The shared animated background: nothing during a transition; fill darkens the screen; below scale 1 the
// sheet's frame 181 turns about the centre (plus the offset), else the sheet's first animation plays at 20
// frames a second. The phase and the animation time are shared by every frame that draws it.
void DrawMenuBackground(bool fill, float offsetX, float offsetY, float scale);
namespace menu_background
{
constexpr int kSprite = 14;
constexpr int kRotatingFrame = 181;
constexpr float kAnimRate = 20.0f; // animation frames per second
extern float rotationPhase;        // radians
extern float animationTime;        // animation frames
} // namespace menu_background

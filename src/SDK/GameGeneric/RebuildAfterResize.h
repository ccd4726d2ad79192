#pragma once
// Menus, sprites and fonts are built for one screen size: after the window of an active game changes size
// (restored or maximised), RebuildAfterResize throws the menu stack away and builds it again at the new
// size, keeping the player's place in the menus. The game layer fills the hooks for what it carries over
// (frame state, the HUD) and for its loading screens. Main thread only.
struct ResizeRebuildHooks
{
    // Before anything is released: the game notes what its frames and HUD must get back.
    void (*carryOver)() = nullptr;
    // After sprites and fonts were released: the loading screens lay their bars out again, and the one
    // shown, if any, enters again to reload its picture.
    void (*relayLoadingScreens)() = nullptr;
    // Recreates the HUD for the new size with the old one's state.
    void (*rebuildHud)() = nullptr;
    // Before and after the frame history comes back: the game puts back what it carried over.
    void (*restoreFrames)(int savedFrameType) = nullptr;
    void (*afterRestore)(int savedFrameType) = nullptr;
    // The game mode's pause frame: its frame type (-1 without a mode or frame) and whether it is shown. With
    // no menu frame on top, a shown pause frame is the place the rebuild keeps.
    int (*pauseFrameType)(bool* shown) = nullptr;
    // Outside the menu screen, when the kept place was the shown pause frame: the mode shows its new pause
    // frame again (the old one went with every other frame).
    void (*showPauseFrame)() = nullptr;
};
ResizeRebuildHooks& GetResizeRebuildHooks();

void RebuildAfterResize();

#pragma once
// The overlay frames of a match: menu frames drawn over the running game (pause and score frames, end
// frames). Showing a frame calls its Show and adds it to the list; hiding calls Hide and takes it off.
// Listed frames get a per-step update from the match and are drawn after the HUD. The list does not own
// its frames (they are singletons of their classes); a frame going away takes itself off. Main thread only.
//
// The pause frame is the one frame the pause screen runs through the menu manager (the match's pause, end or
// disconnect frame): the frame last shown here, or the one the mode's pause hands over. While the pause screen
// shows it, it is drawn and stepped there, not again by the match.
class MenuFrame;

// A frame already listed is not added again (its Show still runs).
void ShowOverlayFrame(MenuFrame* frame);
// A frame that is not listed only hides.
void HideOverlayFrame(MenuFrame* frame);
bool IsOverlayFrameListed(const MenuFrame* frame);
int GetOverlayFrameCount();
// Every listed frame's Update, in the order they were shown.
void UpdateOverlayFrames();
void DrawOverlayFrames();
// Empties the list without hiding (tests, the end of a match's screen); the pause frame goes too.
void ClearOverlayFrames();

void SetPauseFrame(MenuFrame* frame);
MenuFrame* GetPauseFrame();

#pragma once
// The match's HUD after the window changed size.
class GameModeKelvo;

// A new tank HUD laid out for the new screen (the mode's CreateHud), carrying over what the old one showed: its
// element mask and zoom, its mode byte, the score panel, a hidden chat button, the domination bar's mode, the
// messages queued and kept, and every viewer's markers with their flags. Nothing when the mode has no built tank HUD.
void RebuildMatchHud(GameModeKelvo& mode);

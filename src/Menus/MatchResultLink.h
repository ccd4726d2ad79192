#pragma once
// The way from the in-match frames to the match's result frame. The result frame belongs to the results'
// own code; until it is joined here the frames fall back to the menus.
// Shows the result frame with history (after emptying the frame stack when clearStack is set). False when
// there is no result frame to show: the caller then takes the game back to the menus.
bool ShowMatchResultFrame(bool clearStack);

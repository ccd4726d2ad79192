/*
 * Answers false without touching the frame stack, even when clearStack is true.
 */
#include "Menus/MatchResultLink.h"

bool ShowMatchResultFrame(bool /*clearStack*/) { return false; }

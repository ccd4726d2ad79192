#pragma once
// One connection to the X display held for the whole test process.
//
// An X server whose last client leaves resets itself (Xvfb under xvfb-run does), and a connection that
// arrives during the reset is dropped. Tests make and close windows one after another, in this process
// and in the others CTest runs beside it, so a window was now and then asked for while the server was
// resetting: SDL then could not reach the display, quietly chose its off-screen driver instead, and
// the test read back pixels that were never drawn where it drew them. While this connection is open the
// server never runs out of clients, so it never resets under a test.
//
// Does nothing without DISPLAY. Waits out a reset that is already under way (up to a few seconds);
// returns false if the display could not be reached at all.
bool HoldDisplayOpen();

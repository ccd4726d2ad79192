#pragma once
// Entry points of the Linux platform layer that only platform code and start-up call.

// Opens korvane.log in this folder (the user folder); nullptr closes it.
void SetLogFolder(const char* folder);

// The process entry of the game: the Linux twin of the Windows entry function.
int WinMain(int argc, char** argv);

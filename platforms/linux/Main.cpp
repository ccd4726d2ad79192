#include "platforms/linux/LinuxPlatform.h"

int main(int argc, char** argv) { return WinMain(argc, argv); }

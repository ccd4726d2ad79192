#include "platforms/linux/LinuxPlatform.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // One allocation arena for the whole process. The loading workers decode sprite sheets and textures into
    // buffers of megabytes, each in its own thread's arena by default; what stays live in those arenas keeps
    // their freed pages from going back, some 35 MB at the menus and 30 MB in a skirmish. The program
    // allocates rarely enough off the main thread that one arena costs it no measurable time.
    mallopt(M_ARENA_MAX, 1);
    return WinMain(argc, argv);
}

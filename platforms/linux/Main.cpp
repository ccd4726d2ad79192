#include "platforms/linux/LinuxPlatform.h"

#include <malloc.h>

int main(int argc, char** argv)
{
    // One allocation arena for the whole process. The loading workers decode sprite sheets and textures into
    // buffers of megabytes, each in its own thread's arena by default; what stays live in those arenas keeps
    // their freed pages from going back, some 35 MB at the menus and 30 MB in a skirmish. The program
    // allocates rarely enough off the main thread that one arena costs it no measurable time.
    mallopt(M_ARENA_MAX, 1);
    // Freed buffers stay with the allocator for the next ones: the loads decode and upload picture after
    // picture, and each buffer in fresh pages (what the allocator hands out above its thresholds) cost its
    // page faults again. The menus' and the match's loads hand the free pages back once they are over
    // (ReturnFreeMemoryToSystem), so the memory they leave is no more than before.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    return WinMain(argc, argv);
}

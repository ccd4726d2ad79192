// Linked into the sanitizer builds' test programs and game only. The GL driver is loaded for each GL context and
// unloaded after it, and SDL unloads the desktop bus library at SDL_Quit; the blocks those libraries never
// free are then reported from modules that are gone, with no name to suppress or to read. Taking dlclose
// over keeps every library loaded until the process ends, so such reports name their library and
// lsan.supp keeps the third-party ones out.
extern "C" int dlclose(void*) { return 0; }

#pragma once
// Picture files decoded ahead on worker threads. A loader that knows which PNG/TGA files the main thread is
// about to load (the menus' sprite sheets while the menu loading reads its configurations) hands their names
// here; workers read and decode them with the same decoder the main thread uses, and DecodeImageFile takes
// a finished (or running: it waits) decode instead of decoding the file again. Only the decoding moves: the
// upload, and so every GL call, stays on the main thread, in the order the loads come.
//
// A decode nobody claims is freed by DropPrefetchedImages. Names are file names with their extension, as
// DecodeImageFile receives them. Once the process is asked to stop (ProcessStopNoted), nothing more is queued
// or started, and a wait for a running decode ends at once with an empty image: the quit does not wait for
// pictures nobody will see.
#include "SDK/Graphics/Texture/TextureFormat.h"

// Queues the files (already queued or unknown names are skipped) and starts the workers when none run.
void PrefetchImageFiles(const char* const* fileNames, int count);
// The prefetched decode of fileName (waited for when running, made here when not started yet); false when
// the file was not queued (then the caller decodes it itself). The image is the caller's.
bool TakePrefetchedImage(const char* fileName, TextureImage* out);
// Frees every decode nobody took and unqueues the files not started. A decode under way is not waited for:
// its worker frees it when done (only a file still being read is waited for, so that the file system is not
// in use after this returns). Each file dropped is logged: it was read or decoded for nothing.
void DropPrefetchedImages();
// Files queued and not yet taken or dropped (tests).
int PrefetchedImageCount();

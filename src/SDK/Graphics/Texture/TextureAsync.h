#pragma once
// Loading a texture at a limited resolution: only the mip levels at and below a target width are read
// from the file (LoadImageLevels, through the image decoders). LoadTextureAsync decodes and uploads at
// once while the process-wide asynchronous switch is off, which it always is in this program; with the
// switch on, a worker thread decodes into its own buffer and PumpAsyncTextures (main thread, once per
// frame) uploads. Whoever switches it on must start the worker and pump every frame.
#include "SDK/Graphics/Texture/Texture2D.h"

class FilterState;
class WrapState;
class WorkerThread;

// One queued or running job. The state word and the image are shared with the worker under one lock.
struct Texture2D::AsyncLoader
{
    enum State : int32_t
    {
        QUEUED = 0,
        STARTED = 1,
        LOADED = 2,
        FAILED = 3,
    };
    Texture2D* texture = nullptr;
    char fileName[1024] = {};
    int32_t state = QUEUED;
    TextureImage image;
    FilterState* filter = nullptr;
    WrapState* wrap = nullptr;
    bool releaseOnFinish = false;
    bool discard = false;
    int32_t targetSize = 0; // 0: the whole file through DecodeImageFile
};

// The levels of the first existing candidate file (dds, tga, png, bmp) from the one whose width is at most
// targetSize (only the width is compared) to the smallest; width 0 on failure. The image owns its data.
TextureImage LoadImageLevels(const char* name, int32_t targetSize);
// A new texture (never a cached one) named `name` with its extension and hash 0, or the device's null
// texture when nothing could be read.
Texture2D* LoadTextureAsync(const char* name, int32_t targetSize, FilterState* filter, WrapState* wrap);

// The texture loader's main-thread step, once per frame step: ages the shared scratch buffer and, while
// the asynchronous switch is on, pumps the jobs. Installed as the game's texture-pump hook at start-up.
void TextureLoaderFrameStep();

void SetAsyncTextureLoading(bool on);
bool IsAsyncTextureLoading();
void PumpAsyncTextures();
void StartTextureWorker();
void StopTextureWorker();
// The worker's job function.
void AsyncTextureJob(void* userData);
// Jobs still queued or running (tests).
int PendingTextureJobCount();

// Release's side of a pending job: true when the job is running (it will release the texture when done);
// a queued job is cancelled, giving the texture back its saved states.
bool CancelTextureJob(Texture2D* texture);
// The texture is being destroyed: its job must not touch it again.
void DetachTextureJob(Texture2D* texture);
// EnsureLoaded of a texture made by LoadTextureAsync: the same levels again into the same object.
bool ReloadTextureLevels(Texture2D* texture);

/*
 * Reads the mip levels of an image file that suit a target width and turns them into textures,
 * either at once or through a job queue. A queued job moves from the queue to s_asyncCurrent, is
 * decoded by AsyncTextureJob on the worker, and is uploaded and deleted by a later
 * PumpAsyncTextures call; one job runs at a time. The queue, the textures and GL belong to the
 * main thread, while s_asyncLock covers the hand-over of a job's state and image.
 */
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/ImgDecoders/PVRHeader.h"
#include "SDK/utils/WorkerThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
bool s_asyncOn = false;
Array<Texture2D::AsyncLoader*> s_asyncQueue;
// The one job handed to the worker, already out of the queue. It must not be deleted while the
// worker may read it, so cancelling and detaching only mark it.
Texture2D::AsyncLoader* s_asyncCurrent = nullptr;
WorkerThread* s_asyncWorker = nullptr;
std::mutex s_asyncLock;

// The image of a job whose texture went away: nothing to upload into.
void AsyncDropJob(Texture2D::AsyncLoader* job)
{
    job->image.Free();
    delete job;
}
}

TextureImage LoadImageLevels(const char* name, int32_t targetSize)
{
    TextureImage image;
    char fileName[512];
    if (!FindTextureFileFor(name, fileName, sizeof(fileName)))
        return image;
    ImageDecoder* decoder = FindDecoder(fileName);
    if (!decoder || !decoder->IsParsed())
        return image;
    const uint32_t width = decoder->GetWidth(), height = decoder->GetHeight();
    const int32_t levels = decoder->GetLevelCount();
    int32_t skip = 0;
    // Counts whole halvings: 2048 wide with a target of 500 gives 11 - 8 = 3, so the level 256
    // wide comes first. A target of 0 keeps every level.
    if (targetSize > 0 && width > uint32_t(targetSize))
        skip = int32_t(std::log2(float(width))) - int32_t(std::log2(float(targetSize)));
    if (skip > levels - 1)
        skip = levels - 1;
    // Has to follow the clamp above, which yields -1 when the decoder reports 0 levels.
    if (skip < 0)
        skip = 0;
    const uint32_t offset = decoder->LevelOffset(skip);
    const uint32_t size = decoder->DataSizeFrom(skip);
    if (size == 0)
        return image;
    uint8_t* data = new (std::nothrow) uint8_t[size];
    if (!data)
        return image;
    if (decoder->ReadBytes(data, offset, size) != size)
    {
        // A file shorter than its header says is refused rather than uploaded from memory it did not fill.
        DebugLog("\nTEXTURE %s IS SHORTER THAN ITS HEADER", fileName);
        delete[] data;
        return image;
    }
    // A side stops at 1, as in any mip chain: 64 x 2 with 3 levels skipped is 8 x 1.
    image.width = width >> skip ? width >> skip : 1;
    image.height = height >> skip ? height >> skip : 1;
    image.levels = levels - skip;
    image.format = decoder->GetFormat();
    image.data = data;
    image.ownsData = true;
    image.dataSize = size;
    image.skippedLevels = skip;
    if (const uint8_t* header = decoder->GetContainerHeader())
    {
        // Only the first face's sizes are known here: the copy describes a plain 2D image.
        PVRHeaderV3 copy;
        memcpy(&copy, header, sizeof(copy));
        copy.mipLevels = uint32_t(levels - skip);
        copy.width = image.width;
        copy.height = image.height;
        copy.faces = 1;
        image.containerHeader = new uint8_t[sizeof(PVRHeaderV3)];
        memcpy(image.containerHeader, &copy, sizeof(copy));
    }
    return image;
}

Texture2D* LoadTextureAsync(const char* name, int32_t targetSize, FilterState* filter, WrapState* wrap)
{
    if (!name)
        return Graphics::NullTexture();
    if (s_asyncOn)
    {
        Texture2DOGL* texture = new Texture2DOGL();
        texture->fileName = strdup(name);
        texture->loader = TEXTURE_LOADER_LEVELS;
        Texture2D::AsyncLoader* job = new Texture2D::AsyncLoader();
        job->texture = texture;
        // The array starts zeroed and its last byte is not written, so a name over 1023 characters
        // is cut but still terminated.
        strncpy(job->fileName, name, sizeof(job->fileName) - 1);
        job->filter = filter;
        job->wrap = wrap;
        job->targetSize = targetSize;
        texture->pendingJob = job;
        s_asyncQueue.Add(job);
        return texture;
    }
    TextureImage image = LoadImageLevels(name, targetSize);
    if (image.IsEmpty())
        return Graphics::NullTexture();
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    texture->fileName = strdup(name); // hash stays 0: the name cache never returns it
    texture->loader = TEXTURE_LOADER_LEVELS;
    if (!texture->UploadImage(image, filter, wrap, 0))
    {
        image.Free();
        delete texture;
        return Graphics::NullTexture();
    }
    texture->skippedLevels = image.skippedLevels;
    image.Free();
    return texture;
}

bool ReloadTextureLevels(Texture2D* texture)
{
    if (!texture || !texture->fileName)
        return false;
    // The stored width is what was uploaded; asking for it again gives the same levels.
    TextureImage image = LoadImageLevels(texture->fileName, texture->width);
    const bool ok = !image.IsEmpty() && texture->UploadImage(image, texture->filterState, texture->wrapState, 0);
    image.Free();
    return ok;
}

void TextureLoaderFrameStep()
{
    AgeScratchBuffer();
    if (s_asyncOn)
        PumpAsyncTextures();
}

void SetAsyncTextureLoading(bool on) { s_asyncOn = on; }
bool IsAsyncTextureLoading() { return s_asyncOn; }
int PendingTextureJobCount() { return s_asyncQueue.count + (s_asyncCurrent ? 1 : 0); }

void PumpAsyncTextures()
{
    // A call either finishes the current job or starts the next, not both, so three queued jobs
    // take at least six calls.
    if (s_asyncCurrent)
    {
        int32_t state;
        {
            std::lock_guard<std::mutex> guard(s_asyncLock);
            // The worker stores the image and the state under this same lock, so LOADED means the
            // image is complete.
            state = s_asyncCurrent->state;
        }
        if (state == Texture2D::AsyncLoader::QUEUED || state == Texture2D::AsyncLoader::STARTED)
            return;
        Texture2D::AsyncLoader* job = s_asyncCurrent;
        s_asyncCurrent = nullptr;
        if (state == Texture2D::AsyncLoader::LOADED)
        {
            DebugLog("\nFINISHED LOADING ASYNC TEXTURE %s", job->fileName);
            if (!job->discard && job->texture)
            {
                // Cleared before Release, which goes through CancelTextureJob: s_asyncCurrent is
                // already null, so with the link still set the job would pass for a queued one and
                // be deleted while in use here.
                job->texture->pendingJob = nullptr;
                if (job->releaseOnFinish)
                    job->texture->Release();
                else
                {
                    job->texture->UploadImage(job->image, job->filter, job->wrap, 0);
                    job->texture->skippedLevels = job->image.skippedLevels;
                }
            }
        }
        if (!job->discard && job->texture)
            job->texture->pendingJob = nullptr;
        // Failed and discarded jobs end here too; after a failed load the texture gets no upload,
        // only its link cleared.
        AsyncDropJob(job);
        return;
    }
    if (s_asyncQueue.count == 0 || !s_asyncWorker)
        return;
    Texture2D::AsyncLoader* job = s_asyncQueue.items[0];
    s_asyncQueue.RemoveAt(0);
    {
        std::lock_guard<std::mutex> guard(s_asyncLock);
        job->state = Texture2D::AsyncLoader::STARTED;
        s_asyncCurrent = job;
    }
    DebugLog("\nSTARTED ASYNC TEXTURE %s", job->fileName);
    // Only after s_asyncCurrent is set, since the worker takes its job from there.
    s_asyncWorker->Run();
}

void AsyncTextureJob(void*)
{
    Texture2D::AsyncLoader* job;
    {
        std::lock_guard<std::mutex> guard(s_asyncLock);
        job = s_asyncCurrent;
    }
    if (!job)
        return;
    // Never the shared scratch buffer here: it belongs to the main thread.
    TextureImage image = job->targetSize ? LoadImageLevels(job->fileName, job->targetSize)
                                         : DecodeImageFile(job->fileName, false, false);
    // Locked only for the result: the decoding above runs without the lock, so the main thread's
    // state check does not wait for a file.
    std::lock_guard<std::mutex> guard(s_asyncLock);
    if (!image.IsEmpty())
    {
        // The job's copy takes over the pixels, so the local one is not freed.
        job->image = image;
        job->state = Texture2D::AsyncLoader::LOADED;
    }
    else
    {
        DebugLog("\n[6] CANNOT LOAD TEXTURE %s", job->fileName);
        job->state = Texture2D::AsyncLoader::FAILED;
    }
}

void StartTextureWorker()
{
    StopTextureWorker();
    s_asyncWorker = new WorkerThread();
    s_asyncWorker->callback = AsyncTextureJob;
}

void StopTextureWorker()
{
    delete s_asyncWorker;
    s_asyncWorker = nullptr;
}

bool CancelTextureJob(Texture2D* texture)
{
    Texture2D::AsyncLoader* job = texture->pendingJob;
    if (!job)
        return false;
    if (job == s_asyncCurrent)
    {
        // The worker may be reading this job, so it is only marked; PumpAsyncTextures releases the
        // texture once the image has loaded.
        job->releaseOnFinish = true;
        return true;
    }
    s_asyncQueue.Remove(job);
    // The job's states are recorded on the texture because ReloadTextureLevels later hands them to
    // UploadImage.
    texture->SetFilterState(job->filter);
    texture->SetWrapState(job->wrap);
    texture->pendingJob = nullptr;
    delete job;
    return false;
}

void DetachTextureJob(Texture2D* texture)
{
    Texture2D::AsyncLoader* job = texture->pendingJob;
    texture->pendingJob = nullptr;
    if (!job)
        return;
    job->discard = true;
    job->texture = nullptr;
    // A queued job has no other user and goes at once. A running one is left for PumpAsyncTextures
    // to drop, where the flag and the null texture keep it from uploading.
    if (job != s_asyncCurrent)
    {
        s_asyncQueue.Remove(job);
        delete job;
    }
}

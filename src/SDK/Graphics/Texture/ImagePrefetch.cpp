#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/ProcessStop.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned kMaxWorkers = 4;

enum PrefetchState
{
    PREFETCH_QUEUED,
    PREFETCH_READING,  // a worker reads the file: the file system is in use
    PREFETCH_DECODING, // a worker decodes the bytes it read: only its own memory is in use
    PREFETCH_DONE,
};

struct PrefetchEntry
{
    std::string name;
    PrefetchState state = PREFETCH_QUEUED;
    // Left by the table while its worker still ran: the worker frees the decode and the entry.
    bool abandoned = false;
    TextureImage image;
};

// Made once and never destroyed: a worker still decoding an abandoned picture when the process ends takes
// this lock afterwards, and must find it there however far the statics' destruction has gone. The workers
// are detached for the same reason: the quit does not wait for a decode nobody wants any more.
struct Prefetcher
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<PrefetchEntry*> entries;
    unsigned running = 0; // workers still taking entries
    unsigned reading = 0; // workers reading a file (abandoned entries included)
};

Prefetcher& GetPrefetcher()
{
    static Prefetcher* prefetcher = new Prefetcher();
    return *prefetcher;
}

// Set around the decodes made here: they go straight to the decoder.
thread_local bool t_bypass = false;

TextureImage DecodeDirectly(const std::string& name)
{
    t_bypass = true;
    TextureImage image = DecodeImageFile(name.c_str(), false, false);
    t_bypass = false;
    return image;
}

// Only the pictures the generic decoder reads (the compressed containers are read, not decoded).
bool IsPrefetchable(const char* name)
{
    const char* dot = name ? strrchr(name, '.') : nullptr;
    return dot && (!strcmp(dot, ".png") || !strcmp(dot, ".tga"));
}

PrefetchEntry* FindEntry(Prefetcher& p, const char* name)
{
    for (PrefetchEntry* entry : p.entries)
        if (entry->name == name)
            return entry;
    return nullptr;
}

// Takes the entry out of the table; one a worker still reads or decodes is left to that worker.
void Forget(Prefetcher& p, PrefetchEntry* entry)
{
    p.entries.erase(std::find(p.entries.begin(), p.entries.end(), entry));
    if (entry->state == PREFETCH_READING || entry->state == PREFETCH_DECODING)
    {
        entry->abandoned = true;
        return;
    }
    entry->image.Free();
    delete entry;
}

void RunWorker()
{
    Prefetcher& p = GetPrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;)
    {
        auto next = std::find_if(p.entries.begin(), p.entries.end(),
                                 [](const PrefetchEntry* e) { return e->state == PREFETCH_QUEUED; });
        if (next == p.entries.end() || ProcessStopNoted())
            break;
        PrefetchEntry* entry = *next;
        entry->state = PREFETCH_READING;
        ++p.reading;
        const std::string name = entry->name;
        hold.unlock();
        // The loader's own decode in two halves (LoadImageFile's read, then its decode of the bytes), so that
        // the file system is left before the long half.
        size_t size = 0;
        uint8_t* bytes = ReadImageFileBytes(name.c_str(), &size);
        hold.lock();
        entry->state = PREFETCH_DECODING;
        --p.reading;
        p.changed.notify_all();
        hold.unlock();
        TextureImage image = bytes ? DecodeImageMemory(name.c_str(), bytes, size) : TextureImage();
        delete[] bytes;
        hold.lock();
        if (entry->abandoned)
        {
            image.Free();
            delete entry;
            continue;
        }
        entry->image = image;
        entry->state = PREFETCH_DONE;
        p.changed.notify_all();
    }
    --p.running;
    p.changed.notify_all();
}
} // namespace

void PrefetchImageFiles(const char* const* fileNames, int count)
{
    // A process that is ending loads nothing more.
    if (!fileNames || count <= 0 || ProcessStopNoted())
        return;
    Prefetcher& p = GetPrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    int queued = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsPrefetchable(fileNames[i]) || FindEntry(p, fileNames[i]))
            continue;
        PrefetchEntry* entry = new PrefetchEntry();
        entry->name = fileNames[i];
        p.entries.push_back(entry);
        ++queued;
    }
    if (queued == 0)
        return;
    // Running workers take the new entries too.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned wanted = std::min({kMaxWorkers, cores - 1, unsigned(queued)});
    while (p.running < wanted)
    {
        ++p.running;
        std::thread(&RunWorker).detach();
    }
}

bool TakePrefetchedImage(const char* fileName, TextureImage* out)
{
    if (t_bypass || !fileName || !out)
        return false;
    Prefetcher& p = GetPrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    PrefetchEntry* entry = FindEntry(p, fileName);
    if (!entry)
        return false;
    if (entry->state == PREFETCH_QUEUED)
    {
        // Not started yet: decoded here and now, and no worker will.
        const std::string name = entry->name;
        Forget(p, entry);
        hold.unlock();
        *out = ProcessStopNoted() ? TextureImage() : DecodeDirectly(name);
        return true;
    }
    // Out of the table while it is waited for, so that a drop meanwhile (from another thread) leaves it to
    // this wait. A stop while waiting leaves the decode to its worker: the picture is not needed any more,
    // and the quit must not wait for the rest of a decode on a busy machine.
    p.entries.erase(std::find(p.entries.begin(), p.entries.end(), entry));
    while (entry->state != PREFETCH_DONE && !ProcessStopNoted())
        p.changed.wait_for(hold, std::chrono::milliseconds(20));
    if (entry->state != PREFETCH_DONE)
    {
        *out = TextureImage();
        entry->abandoned = true;
        return true;
    }
    *out = entry->image;
    delete entry;
    return true;
}

void DropPrefetchedImages()
{
    Prefetcher& p = GetPrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    // Queued files are not started any more and finished ones are freed; a decode under way is left to its
    // worker, which frees it when done. Only a file still being read is waited for (briefly): the file
    // system must stay as it is until the read is over.
    while (!p.entries.empty())
    {
        // Read or decoded for nothing (on a two-core machine, time the loading's main thread waited for).
        DebugLog("\n%s was decoded ahead and not used", p.entries.back()->name.c_str());
        Forget(p, p.entries.back());
    }
    p.changed.wait(hold, [&p] { return p.reading == 0; });
}

int PrefetchedImageCount()
{
    Prefetcher& p = GetPrefetcher();
    std::lock_guard<std::mutex> hold(p.lock);
    return int(p.entries.size());
}

#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include <algorithm>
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
    PREFETCH_RUNNING,
    PREFETCH_DONE,
};

struct PrefetchEntry
{
    std::string name;
    PrefetchState state = PREFETCH_QUEUED;
    TextureImage image;
};

struct Prefetcher
{
    std::mutex lock;
    std::condition_variable finished;
    std::vector<PrefetchEntry*> entries;
    std::vector<std::thread> workers;
    unsigned running = 0; // workers still taking entries

    // Every worker has ended before the process's statics go (a joinable thread must never be destroyed);
    // the pictures nobody took (a game that quits while loading) go with the table.
    ~Prefetcher()
    {
        JoinWorkers();
        for (PrefetchEntry* entry : entries)
        {
            entry->image.Free();
            delete entry;
        }
        entries.clear();
    }

    void JoinWorkers()
    {
        for (std::thread& worker : workers)
            if (worker.joinable())
                worker.join();
        workers.clear();
    }
};

Prefetcher& GetPrefetcher()
{
    static Prefetcher prefetcher;
    return prefetcher;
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

void RunWorker()
{
    Prefetcher& p = GetPrefetcher();
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;)
    {
        auto next = std::find_if(p.entries.begin(), p.entries.end(),
                                 [](const PrefetchEntry* e) { return e->state == PREFETCH_QUEUED; });
        if (next == p.entries.end())
            break;
        PrefetchEntry* entry = *next;
        entry->state = PREFETCH_RUNNING;
        const std::string name = entry->name;
        hold.unlock();
        TextureImage image = DecodeDirectly(name);
        hold.lock();
        // The entry stays in the table while it runs: only a finished decode is taken or dropped.
        entry->image = image;
        entry->state = PREFETCH_DONE;
        p.finished.notify_all();
    }
    --p.running;
    p.finished.notify_all();
}
} // namespace

void PrefetchImageFiles(const char* const* fileNames, int count)
{
    if (!fileNames || count <= 0)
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
    // Workers that have ended are joined before new ones start; running ones take the new entries too.
    if (p.running == 0)
    {
        hold.unlock();
        p.JoinWorkers();
        hold.lock();
    }
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned wanted = std::min({kMaxWorkers, cores - 1, unsigned(queued)});
    while (p.running < wanted)
    {
        ++p.running;
        p.workers.emplace_back(&RunWorker);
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
        p.entries.erase(std::find(p.entries.begin(), p.entries.end(), entry));
        delete entry;
        hold.unlock();
        *out = DecodeDirectly(name);
        return true;
    }
    p.finished.wait(hold, [entry] { return entry->state == PREFETCH_DONE; });
    *out = entry->image;
    p.entries.erase(std::find(p.entries.begin(), p.entries.end(), entry));
    delete entry;
    return true;
}

void DropPrefetchedImages()
{
    Prefetcher& p = GetPrefetcher();
    {
        std::unique_lock<std::mutex> hold(p.lock);
        // Queued files are not started any more; running ones are waited for.
        for (auto it = p.entries.begin(); it != p.entries.end();)
            if ((*it)->state == PREFETCH_QUEUED)
            {
                delete *it;
                it = p.entries.erase(it);
            }
            else
                ++it;
        p.finished.wait(hold, [&p] { return p.running == 0; });
        for (PrefetchEntry* entry : p.entries)
        {
            entry->image.Free();
            delete entry;
        }
        p.entries.clear();
    }
    p.JoinWorkers();
}

int PrefetchedImageCount()
{
    Prefetcher& p = GetPrefetcher();
    std::lock_guard<std::mutex> hold(p.lock);
    return int(p.entries.size());
}

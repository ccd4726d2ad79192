#include "SDK/effect/particles/PCfgMgr.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/FileSystem.h"

namespace
{
std::vector<std::unique_ptr<PConfig>>& PCfgTable()
{
    static std::vector<std::unique_ptr<PConfig>> table;
    return table;
}

struct EffectQueues
{
    std::vector<PSystem*> pending;
    std::vector<PSystem*> live;
};

EffectQueues& Effects()
{
    static EffectQueues queues;
    return queues;
}
} // namespace

PConfig* PCfgMgr::GetConfig(const char* name)
{
    if (!name || !IsSafeRelativeName(name))
        return nullptr;
    for (const std::unique_ptr<PConfig>& config : PCfgTable())
        if (config->name == name)
            return config.get();
    char path[300];
    const int n = std::snprintf(path, sizeof(path), "data/FX/%s", name);
    if (n < 0 || n >= int(sizeof(path)) || !FileSystem::Exists(path))
        return nullptr;
    auto config = std::make_unique<PConfig>();
    config->name = name;
    PCfgTable().push_back(std::move(config));
    return PCfgTable().back().get();
}

PConfig* PCfgMgr::Register(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (const std::unique_ptr<PConfig>& config : PCfgTable())
        if (config->name == name)
            return config.get();
    auto config = std::make_unique<PConfig>();
    config->name = name;
    PCfgTable().push_back(std::move(config));
    return PCfgTable().back().get();
}

void PCfgMgr::Reset()
{
    PCfgTable().clear();
}

void AddEffect(PSystem* effect)
{
    if (!effect || IsEffectPending(effect))
        return;
    // A live system handed over again would be deleted twice.
    for (const PSystem* p : Effects().live)
        if (p == effect)
            return;
    Effects().pending.push_back(effect);
}

void FlushEffectQueues()
{
    EffectQueues& q = Effects();
    q.live.insert(q.live.end(), q.pending.begin(), q.pending.end());
    q.pending.clear();
}

bool IsEffectPending(const PSystem* effect)
{
    for (const PSystem* p : Effects().pending)
        if (p == effect)
            return true;
    return false;
}

int32_t GetManagedEffectCount()
{
    return static_cast<int32_t>(Effects().pending.size() + Effects().live.size());
}

void ClearEffects()
{
    EffectQueues& q = Effects();
    FlushEffectQueues();
    std::vector<PSystem*> doomed;
    doomed.swap(q.live);
    for (PSystem* system : doomed)
        delete system;
}

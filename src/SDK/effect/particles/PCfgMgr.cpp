#include "SDK/effect/particles/PCfgMgr.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/effect/particles/PSystem.h"

#include <cstring>

namespace
{
Array<PConfig*>& Configs()
{
    static Array<PConfig*> configs;
    return configs;
}

Array<PSystem*>& Effects()
{
    static Array<PSystem*> effects;
    return effects;
}
} // namespace

PConfig* PCfgMgr::GetConfig(const char* name)
{
    if (!name)
        return nullptr;
    for (PConfig* c : Configs())
        if (c->name == name)
            return c;
    return nullptr;
}

PConfig* PCfgMgr::Register(const char* name)
{
    if (!name)
        return nullptr;
    if (PConfig* found = GetConfig(name))
        return found;
    PConfig* c = new PConfig();
    c->name = name;
    Configs().Add(c);
    return c;
}

void PCfgMgr::Reset()
{
    for (PConfig* c : Configs())
        delete c;
    Configs().Free();
}

void AddEffect(PSystem* effect)
{
    if (!effect)
        return;
    for (PSystem* e : Effects())
        if (e == effect)
            return;
    Effects().Add(effect);
}

int GetEffectCount() { return Effects().Length(); }

void ClearEffects()
{
    Array<PSystem*>& effects = Effects();
    while (effects.Length() > 0)
    {
        PSystem* e = effects[effects.Length() - 1];
        effects.RemoveAt(effects.Length() - 1);
        delete e;
    }
}

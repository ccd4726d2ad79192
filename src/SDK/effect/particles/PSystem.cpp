#include "SDK/effect/particles/PSystem.h"

namespace
{
// Live systems, so a dying parent can reach the systems attached to it (the effect manager's lists take
// this over once it exists).
Array<PSystem*>& PSystemLiveList()
{
    static Array<PSystem*> live;
    return live;
}
} // namespace

void PSystemDeathObserver::OnPSystemDeath(PSystem*) {}

PSystemParent::~PSystemParent()
{
    DetachEffectsFromParent(this);
}

PSystem::PSystem(PConfig* configuration, const Vector3& dir, int groupCount) : config(configuration), direction(dir)
{
    for (int i = 0; i < groupCount; ++i)
        groupStates.Add(TSysGrp());
    PSystemLiveList().Add(this);
}

PSystem::~PSystem()
{
    Array<PSystem*>& live = PSystemLiveList();
    for (int i = 0; i < live.Length(); ++i)
        if (live[i] == this)
        {
            live.RemoveAt(i);
            break;
        }
    if (parent)
        parent->OnPSystemDeath(this);
    for (PSystemDeathObserver* o : deathObservers)
        if (o)
            o->OnPSystemDeath(this);
}

void PSystem::SetPosition(float x, float y, float z)
{
    position = Vector3{x, y, z};
}

void PSystem::SetEmitter(PSystemParent* newParent, const Vector3& offset, const Vector3& localDir, bool carry)
{
    parent = newParent;
    localOffset = offset;
    localDirection = localDir;
    carryParticles = carry;
}

void PSystem::Stop()
{
    emitting = true;
    stopTimer = -1.0f;
    for (TSysGrp& g : groupStates)
        g.remaining = 0;
}

void PSystem::SetEmitting(bool on)
{
    emitting = on;
    stopTimer = -1.0f;
}

void PSystem::OnParentDestroyed(PSystemParent* dying)
{
    if (!dying || dying != parent)
        return;
    Stop();
    parent = nullptr;
    localOffset = Vector3{0.0f, 0.0f, 0.0f};
    localDirection = Vector3{0.0f, 1.0f, 0.0f};
    carryParticles = false;
}

void DetachEffectsFromParent(PSystemParent* parent)
{
    Array<PSystem*>& live = PSystemLiveList();
    for (int i = 0; i < live.Length(); ++i)
        live[i]->OnParentDestroyed(parent);
}

int CountLiveParticleSystems()
{
    return PSystemLiveList().Length();
}

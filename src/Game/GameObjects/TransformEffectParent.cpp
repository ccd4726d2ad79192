/*
 * Keeps at most one particle system alive for a named effect and hands it the current transform on
 * request. OnPSystemDeath forgets a dead system, which lets a later Start raise another; the
 * destructor detaches the effects so that none calls back into a freed parent.
 */
#include "Game/GameObjects/TransformEffectParent.h"

#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"

TransformEffectParent::TransformEffectParent(const char* effect) : m_effect(effect) { Start(false); }

TransformEffectParent::~TransformEffectParent() { DetachEffectsFromParent(this); }

void TransformEffectParent::Start(bool emitting)
{
    if (system || !m_effect)
        return;
    if (PConfig* config = PCfgMgr::GetConfig(m_effect))
    {
        system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
        system->SetEmitter(this, Vector3(), Vector3(0.0f, 1.0f, 0.0f), false);
        system->SetEmitting(emitting);
        AddEffect(system);
    }
}

void TransformEffectParent::OnPSystemDeath(PSystem* dead)
{
    if (dead == system)
        system = nullptr;
}

void TransformEffectParent::GetParentTransform(Matrix& out, PSystem* /*key*/) { out = transform; }

/*
 * Runs the particle effects attached to a tank part. The base class owns a list of emitters and a
 * queue of borrowed pointers to them; Update starts queued emitters whose level and look match the
 * current ones, then recomputes the transforms that running systems ask for through
 * GetParentTransform. Derived classes decide what to queue or stop: damage effects follow health,
 * exhaust follows events and mesh looks, and track effects follow the ground under each side. They
 * run the base Update first, so whatever their rules queue afterwards starts on the next call.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <cstring>

// When set, damage and exhaust effects ignore which node was hit, and sparks are queued without
// the random draw.
bool DebugEffectsFlag = false;

AsmEffect::AsmEffect(TankAsmPart* owner) : part(owner) {}

AsmEffect::~AsmEffect()
{
    for (int i = emitters.count - 1; i >= 0; --i)
        delete emitters[i];
    emitters.Clear();
    // The queue's entries belong to emitters and are already deleted, so it is just emptied.
    queue.Clear();
}

void AsmEffect::OnPSystemDeath(PSystem* system)
{
    for (int i = 0; i < emitters.count; ++i)
        if (emitters[i]->system == system)
            emitters[i]->system = nullptr;
}

void AsmEffect::GetParentTransform(Matrix& out, PSystem* system)
{
    for (int i = 0; i < emitters.count; ++i)
        if (emitters[i]->system == system)
        {
            out = emitters[i]->transform;
            return;
        }
    // A system that no emitter holds is placed at the origin.
    out = Matrix::Identity;
}

AsmEffect::EffData* AsmEffect::AddEmitter(const Matrix& offset, const char* effectFile, int number, uint8_t mode,
                                          const Vector3& position, const Vector3& axis)
{
    // The emitters list owns the entry; the returned pointer is for filling in further fields and
    // must not be deleted by the caller.
    EffData* e = new EffData;
    e->offset = offset;
    e->config = effectFile ? PCfgMgr::GetConfig(effectFile) : nullptr;
    e->number = number;
    e->mode = mode;
    e->position = position;
    e->axis = axis;
    emitters.Add(e);
    return e;
}

// Finds meshes whose name contains pattern and attaches an emitter to each node that shows the
// marker's parent mesh in look 0 or 1. One marker can therefore yield several emitters, one for
// each matching node and look. The result tells whether the list holds any emitters at all,
// including those added earlier.
bool AsmEffect::AddEmittersAtNodes(Model* model, const Array<AsmMesh*>& nodes, const char* pattern,
                                   const char* effectFile, int number, uint8_t mode, const Vector3& position,
                                   const Vector3& axis)
{
    if (model && pattern)
    {
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            Mesh* marker = &model->meshes[i];
            Mesh* holder = marker->GetParent();
            if (!marker->name || !holder || !holder->name || !std::strstr(marker->name, pattern))
                continue;
            for (int n = 0; n < nodes.count; ++n)
                for (int lookColumn = 0; lookColumn < 2; ++lookColumn)
                {
                    AsmMesh* node = nodes[n];
                    const Mesh* variant = node ? node->variants[0][lookColumn] : nullptr;
                    if (!variant || !variant->name || std::strcmp(variant->name, holder->name) != 0)
                        continue;
                    // The marker's transform becomes the offset, which UpdateEmitters later
                    // applies on top of the node's matrix.
                    EffData* e = AddEmitter(marker->transform, effectFile, NumberFromMarkerName(marker->name, number),
                                            mode, position, axis);
                    e->node = node;
                    e->name = marker->name;
                    e->look = static_cast<uint8_t>(lookColumn);
                    e->level = 0;
                }
        }
        for (int i = 0; i < emitters.count; ++i)
        {
            // Shuffles the whole list, so list order says nothing about mesh order. With an empty
            // list the loop body does not run, which also avoids a modulo by zero.
            const int j = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(emitters.count));
            EffData* t = emitters[i];
            emitters[i] = emitters[j];
            emitters[j] = t;
        }
    }
    return emitters.count > 0;
}

void AsmEffect::UpdateEmitters()
{
    Matrix world = Matrix::Identity;
    if (part)
        if (const Matrix* m = part->GetMatrixPtr(1))
            world = *m;
    for (int i = 0; i < emitters.count; ++i)
    {
        EffData* e = emitters[i];
        // Emitters without a system are skipped, as nothing asks for their transform.
        if (!e->system)
            continue;
        Matrix base = world;
        if (e->node)
            base = Matrix::Multiply(world, e->node->nodeMatrix);
        // Chains part, node and offset, so the effect follows both the part and the moving node.
        e->transform = Matrix::Multiply(base, e->offset);
    }
}

void AsmEffect::Update()
{
    // The index advances only past entries that stay, because RemoveAt moves the next entry into
    // the current position.
    for (int i = 0; i < queue.count;)
    {
        EffData* e = queue[i];
        if (!e->started && e->level == currentLevel && e->look == look)
        {
            PSystem* system = new PSystem(e->config, Vector3(0.0f, 1.0f, 0.0f));
            e->system = system;
            e->started = true;
            system->SetSizeScale(e->config ? e->config->sizeScale : 1.0f);
            system->SetEmitter(this, e->position, e->axis, false);
            AddEffect(system);
        }
        // A wanted emitter waits here until level and look match. One that is not wanted gets a
        // single try and is then dropped.
        if (e->wanted && !e->started)
            ++i;
        else
            queue.RemoveAt(i);
    }
    // Runs after the starts, so a new system has its transform within the same call.
    UpdateEmitters();
}

void AsmEffect::ResetLook()
{
    currentLevel = level;
    look = 0;
}

void AsmEffect::StopEmitter(EffData* e)
{
    queue.Remove(e);
    e->wanted = false;
    e->started = false;
    // The pointer is kept until OnPSystemDeath clears it, so a fading system still follows the
    // part. Clearing started lets the emitter be queued and started again later.
    if (e->system)
        e->system->Stop();
}

void AsmEffect::Clear()
{
    for (int i = 0; i < emitters.count; ++i)
        StopEmitter(emitters[i]);
}

bool AsmEffect::HandleEvent(int, float)
{
    return false;
}

void AsmEffect::OnMeshDamage(uint8_t newLook, AsmMesh*)
{
    look = newLook;
    // Only stops what belongs to other looks; queueing emitters for the new look is left to
    // derived classes.
    for (int i = 0; i < emitters.count; ++i)
        if (emitters[i]->look != newLook)
            StopEmitter(emitters[i]);
}

void AsmEffect::SetActive(bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (value == shown)
        return;
    shown = value;
    // Pauses or resumes live systems without touching the queue or the wanted flags.
    for (int i = 0; i < emitters.count; ++i)
        if (PSystem* s = emitters[i]->system)
        {
            s->SetEmitting(on);
            s->stopTimer = -1.0f;
        }
}

void AsmEffect::SetLevel(uint8_t newLevel)
{
    level = currentLevel = newLevel;
    // Emitters move along with the level, so the level test in Update keeps passing for them.
    for (int i = 0; i < emitters.count; ++i)
        emitters[i]->level = newLevel;
}

void AsmEffect::AddToQueue(EffData* e)
{
    // An emitter appears at most once in the queue, and null is ignored.
    if (e && !queue.Contains(e))
        queue.Add(e);
}

void AsmEffect::RemoveEmitter(EffData* e)
{
    // Unlike StopEmitter this accepts null. The entry stays in the emitters list and can be used
    // again.
    if (e)
        StopEmitter(e);
}

void AsmEffect::QueueCurrent()
{
    for (int i = 0; i < emitters.count; ++i)
        if (emitters[i]->look == look && emitters[i]->level == currentLevel)
            AddToQueue(emitters[i]);
}

namespace asm_effect_detail
{
bool SameName(const char* a, const char* b)
{
    // Two null names count as equal, so unnamed emitters form one group.
    if (a == b)
        return true;
    return a && b && std::strcmp(a, b) == 0;
}
} // namespace asm_effect_detail

// Keeps the emitters of at most n randomly chosen names and deletes the rest. Emitters that share
// a chosen name all stay, for instance those for both looks of one marker. A negative n changes
// nothing, while 0 removes every emitter.
int AsmEffect::LimitEmitterNodes(int n)
{
    if (n < 0)
        return 0;
    Array<const char*> chosen;
    const int total = emitters.count;
    for (int i = 0; i < total && chosen.count < n; ++i)
    {
        // Picks from position i to the end: with 4 emitters, i = 1 and a draw of 0.5 the pick is
        // 2. Picks are not swapped out, so a name can come up twice and fewer than n names may
        // result.
        int pick = i + static_cast<int>(std::floor(RandomUnit() * static_cast<float>(total - i)));
        if (pick >= total)
            pick = total - 1; // the unit draw reaches 1
        const char* name = emitters[pick]->name;
        bool known = false;
        for (int k = 0; k < chosen.count && !known; ++k)
            known = asm_effect_detail::SameName(chosen[k], name);
        if (!known)
            chosen.Add(name);
    }
    // Goes backwards so that removals do not shift entries still to be visited.
    for (int i = emitters.count - 1; i >= 0; --i)
    {
        bool keep = false;
        for (int k = 0; k < chosen.count && !keep; ++k)
            keep = asm_effect_detail::SameName(chosen[k], emitters[i]->name);
        if (keep)
            continue;
        EffData* e = emitters[i];
        // The queue must let go of the pointer before the entry is deleted.
        queue.Remove(e);
        if (e->system)
            e->system->Stop();
        emitters.RemoveAt(i);
        delete e;
    }
    return chosen.count;
}

void AsmEffect::SortByNumber()
{
    // Sorts in ascending order, so negative numbers come first.
    emitters.Sort([](EffData* const* a, EffData* const* b) { return (*a)->number - (*b)->number; });
}

// A number given by the caller wins over the name. Otherwise the last character is tried, then the
// fifth from the end: "smoke_3" gives 3 and "mark2left" gives 2. With no digit in either place the
// negative number is returned unchanged.
int AsmEffect::NumberFromMarkerName(const char* name, int number)
{
    if (number >= 0 || !name)
        return number;
    const size_t len = strnlen(name, 512);
    if (len >= 1 && name[len - 1] >= '0' && name[len - 1] <= '9')
        return name[len - 1] - '0';
    if (len >= 5 && name[len - 5] >= '0' && name[len - 5] <= '9')
        return name[len - 5] - '0';
    return number;
}

// Damage -----------------------------------------------------------------------------------------------------

AsmEffectDamage::AsmEffectDamage(TankAsmPart* owner) : AsmEffect(owner)
{
    kind = kAsmEffectDamage;
    // Smoke starts somewhere in 0.7..0.9 of full health and fire in 0.2..0.35; a draw of 0.5 gives
    // 0.8 and 0.275. The ranges do not overlap, so there is always a band of health with smoke but
    // no fire.
    smokeThreshold = RandomUnit() * 0.2f + 0.7f;
    fireThreshold = RandomUnit() * 0.15f + 0.2f;
    if (smokeThreshold >= 0.9f)
        smokeThreshold = 0.8999f; // keep the draws inside their half-open ranges
    if (fireThreshold >= 0.35f)
        fireThreshold = 0.3499f;
}

void AsmEffectDamage::Update()
{
    AsmEffect::Update();
    ApplyHealthRules();
}

void AsmEffectDamage::ApplyHealthRules()
{
    const float h = health;
    // Written as a negation so that a NaN health is turned away as well.
    if (!(h > 0.0f))
        return; // a dead tank (or an unset life) starts no new damage effects
    for (int i = 0; i < emitters.count; ++i)
    {
        EffData* e = emitters[i];
        const bool running = IsRunning(e);
        switch (e->number)
        {
        case kAsmDamageSmoke:
            if (running)
            {
                // Below the fire threshold smoke gives way to fire. Healing above the smoke
                // threshold does not stop smoke that is already running.
                if (h < fireThreshold)
                    RemoveEmitter(e);
                // Smoke thickens as health falls: 0.5 gives a factor of 0.75.
                e->particleFactor = 1.0f - h * h;
            }
            else if (h >= fireThreshold && h < smokeThreshold)
                AddToQueue(e);
            break;
        case kAsmDamageSparks:
            if (DebugEffectsFlag)
            {
                if (!running)
                    AddToQueue(e);
            }
            else if (running)
            {
                // A new draw on each update makes the size flicker between 1 and 2.5 times the
                // configured scale.
                const float u = RandomUnit();
                if (e->system)
                    e->system->SetSizeScale((e->config ? e->config->sizeScale : 1.0f) * (1.0f + 1.5f * u));
            }
            else if (h < 1.0f)
            {
                const float u1 = RandomUnit();
                const float u2 = RandomUnit();
                // With two even draws this succeeds about once in 200 tries per emitter, so sparks
                // appear now and then. A first draw of 0.5 needs a second one below 0.005.
                if (u1 > 100.0f * u2)
                    AddToQueue(e);
            }
            break;
        case kAsmDamageFire:
            // Fire has no stopping rule here; it ends through StopEmitter or when its system dies.
            if (!running && h < fireThreshold)
                AddToQueue(e);
            break;
        default:
            break;
        }
    }
}

bool AsmEffectDamage::HandleEvent(int event, float value)
{
    // The maximum has to arrive before the life value. Then 450 of 1800 is stored as 0.25; without
    // a maximum the raw value is taken as the health fraction.
    if (event == 13)
        maxLife = value;
    else if (event == 12)
        health = maxLife > 0.0f ? value / maxLife : value;
    return false;
}

void AsmEffectDamage::OnMeshDamage(uint8_t newLook, AsmMesh* node)
{
    // The base call clears wanted on emitters of other looks, so it has to come before the loop
    // that sets it.
    AsmEffect::OnMeshDamage(newLook, nullptr);
    for (int i = 0; i < emitters.count; ++i)
        if (DebugEffectsFlag || turretPart || emitters[i]->node == node)
            emitters[i]->wanted = true;
}

// Exhaust ----------------------------------------------------------------------------------------------------

AsmEffectExhaust::AsmEffectExhaust(TankAsmPart* owner) : AsmEffect(owner)
{
    kind = kAsmEffectExhaust;
}

void AsmEffectExhaust::ResetLook()
{
    AsmEffect::ResetLook();
    // Exhaust needs no damage to begin: the emitters for look 0 are queued at once and start on
    // the next Update.
    QueueCurrent();
}

bool AsmEffectExhaust::HandleEvent(int event, float v)
{
    switch (event)
    {
    case 9:
        speed = v;
        break;
    case 14:
        value = v;
        break;
    case 15:
        maxValue = v;
        break;
    case 16:
        // Converting NaN or infinity to int is undefined, so such values become class 0, which
        // leaves classFactor as it was.
        tankClass = std::isfinite(v) ? static_cast<int>(v) : 0;
        idleFactor = 0.1f;
        switch (tankClass)
        {
        case 1:
            classFactor = 0.5f;
            break;
        case 2:
        case 5:
            classFactor = 0.75f;
            break;
        case 3:
        case 6:
            classFactor = 0.85f;
            break;
        case 4:
        case 7:
            classFactor = 1.0f;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return false;
}

float AsmEffectExhaust::CurrentParticleFactor() const
{
    // Below a speed of 1 the idle factor applies regardless of value.
    if (speed < 1.0f)
        return idleFactor;
    const float r = value / (maxValue > 0.0f ? maxValue : 1.0f);
    // Moves from classFactor at a ratio of 0 to idleFactor at 1 along a square root. With factors
    // 1.0 and 0.1, a ratio of 0.25 gives 0.55. Negative ratios count as 0 to keep the root real.
    return classFactor + (idleFactor - classFactor) * std::sqrt(r > 0.0f ? r : 0.0f);
}

float AsmEffectExhaust::CurrentTimeFactor() const
{
    const float r = value / (maxValue > 0.0f ? maxValue : 1.0f);
    // A ratio of 0.5 runs the effect at 1.75 times its configured speed.
    return 1.0f + 1.5f * r;
}

void AsmEffectExhaust::Update()
{
    // Systems started by this call get their factors in the loop below straight away.
    AsmEffect::Update();
    for (int i = 0; i < emitters.count; ++i)
    {
        EffData* e = emitters[i];
        if (!e->system)
            continue;
        e->particleFactor = CurrentParticleFactor();
        e->system->SetTimeScale((e->config ? e->config->timeScale : 1.0f) * CurrentTimeFactor());
    }
}

// Compares emitters in pairs with the same number and hands over from one to the other: the one
// that fits the new look and node is queued and its partner is stopped. If both fit, the earlier
// one wins. An emitter whose number is unique is left alone.
void AsmEffectExhaust::OnMeshDamage(uint8_t newLook, AsmMesh* node)
{
    for (int si = 0; si + 1 < emitters.count; ++si)
        for (int pi = si + 1; pi < emitters.count; ++pi)
        {
            EffData* s = emitters[si];
            EffData* p = emitters[pi];
            if (s->number != p->number)
                continue;
            const bool sMatches = s->look == newLook && (s->node == node || DebugEffectsFlag);
            const bool pMatches = p->look == newLook && (p->node == node || DebugEffectsFlag);
            if (sMatches)
            {
                s->wanted = true;
                AddToQueue(s);
                StopEmitter(p);
            }
            else if (pMatches)
            {
                p->wanted = true;
                AddToQueue(p);
                RemoveEmitter(s);
            }
        }
    // Update compares against this look, so without it the emitters just queued would wait and not
    // start.
    look = newLook;
}

// ---- track surface effect --------------------------------------------------------------------------------

bool (*AsmEffectTracks::groundSource)(void* tank, AsmTrackGround& out) = nullptr;

// Creates one dust emitter per surface and side, with the surface index as its number, plus a bow
// wave for each side. With skirt set only the bow waves are made, and a null or empty file name
// adds no emitter.
AsmEffectTracks::AsmEffectTracks(TankAsmPart* tracks, const char* const effects[12], bool skirt) : AsmEffect(tracks)
{
    kind = kAsmEffectTracks;
    const Vector3 zero;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    if (!skirt && effects)
        for (int i = 0; i < 12; ++i)
            if (effects[i] && effects[i][0])
                for (int side = 0; side < 2; ++side)
                    dust[side][i] = AddEmitter(Matrix::Identity, effects[i], i, 0, zero, up);
    for (int side = 0; side < 2; ++side)
        bowWave[side] = AddEmitter(Matrix::Identity, "boat_front.psc", -1, 1, zero, up);
}

bool AsmEffectTracks::HandleEvent(int event, float value)
{
    if (event == 8 && std::isfinite(value))
        speed = std::fabs(value);
    return false;
}

void AsmEffectTracks::Update()
{
    AsmEffect::Update();
    void* owner = part ? part->GetOwnerTank() : nullptr;
    AsmTrackGround ground;
    // Without an owner, a source or a ground result, the emitters keep their present choice.
    if (owner && groundSource && groundSource(owner, ground))
        ApplyGround(ground);
}

void AsmEffectTracks::ChooseSide(int side, const AsmTrackGround& ground)
{
    // Each side has two ground samples: 0 and 1 for side 0, 2 and 3 for side 1.
    const int a = side * 2, b = side * 2 + 1;
    const bool inWater = ground.height[a] <= 0.0f && ground.height[b] <= 0.0f;
    const bool onWaterBody = ground.onWaterBody[a] && ground.onWaterBody[b];
    EffData* wanted = nullptr;
    // Water takes precedence over the surface type, and both samples must agree.
    if (inWater || onWaterBody)
        wanted = bowWave[side];
    else if (ground.contact[a] && ground.contact[b])
    {
        const int s = ground.surface[a];
        // Two different surfaces under one side leave wanted null, which stops that side's effect
        // below.
        if (s == ground.surface[b] && s >= 0 && s < 12)
            wanted = dust[side][s];
    }
    else
        return; // a track in the air keeps what it shows
    if (!wanted)
    {
        RemoveEmitter(current[side]);
        current[side] = nullptr;
        return;
    }
    if (wanted == current[side] || IsRunning(wanted))
        return; // a fading system runs out before its emitter is used again
    RemoveEmitter(current[side]);
    current[side] = wanted;
    AddToQueue(wanted);
}

void AsmEffectTracks::ApplyGround(const AsmTrackGround& ground)
{
    // Sides are settled first, because the placement and emission steps below work on current.
    for (int side = 0; side < 2; ++side)
        ChooseSide(side, ground);
    const bool moving = speed > dustSpeed;
    if (moving)
    {
        const Vector3& v = ground.velocity;
        // The sign of the dot product tells whether the tank moves along its nose or backwards.
        const bool forward = ground.forward.x * v.x + ground.forward.y * v.y + ground.forward.z * v.z > 0.0f;
        const Matrix turn = Matrix::MakeRotationY(3.14159265f);
        for (int side = 0; side < 2; ++side)
        {
            if (!current[side])
                continue;
            Vector3 p = beltPosition[side];
            p.x += side == 0 ? -0.3f : 0.3f;
            p.y = groundOffset;
            // Puts the effect at the trailing end: with halfLength 3 it sits at -2.1 going forward
            // and +2.1 in reverse, relative to the belt position. A standing tank keeps its last
            // offset.
            p.z += forward ? -0.7f * halfLength : 0.7f * halfLength;
            Matrix at;
            at.InitTranslation(p.x, p.y, p.z);
            // The half turn acts before the translation, so the effect turns in place when
            // reversing.
            current[side]->offset = forward ? at : Matrix::Multiply(at, turn);
        }
    }
    for (int side = 0; side < 2; ++side)
    {
        EffData* e = current[side];
        if (!e || !e->system)
            continue;
        // A side in the air keeps its emitter from ChooseSide but stops emitting here, and resumes
        // once both samples touch the ground again.
        const bool emit = ground.contact[side * 2] && ground.contact[side * 2 + 1] && moving && !ground.hidden;
        if (e->system->emitting != emit)
        {
            e->system->SetEmitting(emit);
            e->system->stopTimer = -1.0f;
        }
    }
}

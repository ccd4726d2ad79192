/*
 * Runs live particle systems from shared configurations. The constructor copies scales and delays
 * and draws how many particles each group may emit; Update then follows the parent, moves emission
 * and particles forward in sub-steps, and ends with sound, bounds, drawing order and the flash.
 * EmitGroup decides how many particles are due and where, and EmitParticle takes each one from the
 * shared pool and puts it at the head of the system's linked list, which the removal code in
 * Update depends on. A registry holds each system from construction to destruction, so a dying
 * parent can detach its followers.
 */
#include "SDK/effect/particles/PSystem.h"

#include <cmath>

#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

PSystemHooks g_psystemHooks;

namespace
{
// Every system in existence, handed over or not, so an owner's end reaches systems it holds that were
// never handed to the manager (the manager's lists alone would leave those pointing at a dead owner).
Array<PSystem*>& PsAllSystems()
{
    // Built on first use, so a system constructed during static initialisation of another source
    // file still finds a working list.
    static Array<PSystem*> all;
    return all;
}

constexpr float kPsPi = 3.14159265f;
constexpr float kPsDegToRad = kPsPi / 180.0f;
// Particles one group emits in one sub-step at most: the pool's size.
constexpr int kPsMaxEmitPerSubStep = PARTICLE_POOL_SIZE;
// Pair particles emitting their own pairs: a chain deeper than this is a loop in the file.
constexpr int kPsMaxPairDepth = 8;

// v.x u + v.y n + v.z (u x n) with the basis rows of m (elements 0/4/8, 1/5/9, 2/6/10).
Vector3 PsApplyBasis(const Matrix& m, const Vector3& v)
{
    return Vector3{m.m[0], m.m[4], m.m[8]} * v.x + Vector3{m.m[1], m.m[5], m.m[9]} * v.y +
           Vector3{m.m[2], m.m[6], m.m[10]} * v.z;
}

// The upper 23 bits of a draw's high word as a fraction of 2^23.
float PsFraction23()
{
    // The largest result is 8388607 / 8388608, so the fraction never reaches 1 and an angle made
    // from it stays below a full turn.
    return float(GlobalRandom().NextU32() >> 9) * (1.0f / 8388608.0f);
}

Vector3 PsNormalised(const Vector3& v)
{
    // A zero vector has no direction and comes back unchanged, which keeps the inverse square root
    // away from 0.
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    return q > 0.0f ? v * FastInvSqrt(q) : v;
}
} // namespace

void PSystemDeathObserver::OnPSystemDeath(PSystem*) {}

PSystemParent::~PSystemParent()
{
    // The registry pass may meet systems that were already detached here. That does no harm,
    // because OnParentDestroyed returns at once when the dying object is not the system's current
    // parent.
    DetachEffectsFromParent(this);
    Array<PSystem*>& all = PsAllSystems();
    for (int i = 0; i < all.Length(); ++i)
        all[i]->OnParentDestroyed(this);
}

float DistanceSqToCamera(const Vector3& p)
{
    Scene* scene = GetScene();
    if (!scene || !scene->camera)
        return 0.0f;
    const Vector3 d = p - scene->camera->position;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

int CountLiveParticleSystems()
{
    return PsAllSystems().Length();
}

PSystem::PSystem(PConfig* configuration, const Vector3& dir) : config(configuration), direction(dir)
{
    PsAllSystems().Add(this);
    if (config)
    {
        timeSkipLeft = config->timeSkip;
        soundCountdown = config->soundDelay;
        sizeScale = config->sizeScale;
        timeScale = config->timeScale;
        // Must precede ResetGroupStates, which fills only the entries that already exist.
        groupStates.SetSize(config->GroupCount());
    }
    ComputeEmitterBasis();
    ResetGroupStates();
    if (config && config->lightningEnabled)
        CreateLight();
}

PSystem::~PSystem()
{
    PsAllSystems().Remove(this);
    delete light;
    light = nullptr;
    if (parent)
        parent->OnPSystemDeath(this);
    for (PSystemDeathObserver* o : deathObservers)
        if (o)
            o->OnPSystemDeath(this);
    // The pair links need no untangling here: leader and follower always sit in the same system's
    // list, so both go back to the pool in this loop.
    while (particles)
    {
        Particle* p = particles;
        particles = p->next;
        ParticlePool::Get()->Release(p);
    }
}

void PSystem::SetPosition(float x, float y, float z)
{
    position = Vector3{x, y, z};
    distanceSq = DistanceSqToCamera(position);
}

void PSystem::SetEmitter(PSystemParent* newParent, const Vector3& offset, const Vector3& localDir, bool carry)
{
    // Only stores the attachment. Position and direction change at the next Update, which reads
    // the parent's transform.
    parent = newParent;
    localOffset = offset;
    localDirection = localDir;
    carryParticles = carry;
}

void PSystem::Stop()
{
    // Emission stays on deliberately: Update keeps a system with emission off alive, so only
    // zeroed counts let it die after its last particle.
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

void PSystem::Restart()
{
    // Particles already in flight are kept and finish their lives beside the new ones.
    emitting = true;
    ResetGroupStates();
    timeSkipLeft = config ? config->timeSkip : 0.0f;
    soundCountdown = config ? config->soundDelay : 0.0f;
    debrisTested = false;
    stopTimer = -1.0f;
}

void PSystem::SetSizeScale(float f)
{
    // The factor applies to the configuration's scale, not to the current one, so calling this
    // twice with 2 still gives twice the configured size.
    sizeScale = (config ? config->sizeScale : 1.0f) * f;
}

void PSystem::SetTimeScale(float f)
{
    timeScale = (config ? config->timeScale : 1.0f) * f;
}

void PSystem::OnParentDestroyed(PSystemParent* dying)
{
    // A dying parent calls this on every registered system, so those attached elsewhere or to
    // nothing must ignore it.
    if (!dying || dying != parent)
        return;
    Stop();
    parent = nullptr;
    localOffset = Vector3{0.0f, 0.0f, 0.0f};
    localDirection = Vector3{0.0f, 1.0f, 0.0f};
    carryParticles = false;
}

void PSystem::Advance(float dt)
{
    for (int i = 0; i < 10; ++i)
        Update(dt / 10.0f);
}

void PSystem::ComputeEmitterBasis()
{
    BuildEmitBasis(direction, emitterBasis);
}

void PSystem::ResetGroupStates()
{
    for (int i = 0; i < groupStates.Length(); ++i)
    {
        TSysGrp& s = groupStates[i];
        const PGroup* g = config ? config->GetGroup(i) : nullptr;
        if (!g)
        {
            // A default state has nothing remaining, so an index without a group emits nothing.
            s = TSysGrp();
            continue;
        }
        s.active = g->enabled;
        int32_t count;
        // A count of -1 means emission without end, so only values below -1000 are turned into 0.
        // Otherwise the draw includes both ends: 2 to 5 takes a remainder of 0 to 3 and gives 2,
        // 3, 4 or 5.
        if (g->countMin < -1000)
            count = 0;
        else if (g->countMin >= g->countMax)
            count = g->countMin;
        else
            count = g->countMin + int32_t(GlobalRandom().NextU32() % uint32_t(g->countMax - g->countMin + 1));
        s.remaining = s.total = count;
        // Starting with a full interval makes the first particle due at once. With interval 0.5
        // and delay 2 the timer starts at -1.5 and needs 2 seconds to reach 0.5.
        s.timer = (g->spawnInterval > 0.0f ? g->spawnInterval : 0.0f) - g->spawnDelay;
        s.spare = 0.0f;
        s.priorityAccumulator = 0.0f;
    }
}

void PSystem::CreateLight()
{
    // The light exists only at quality tiers below 0, and at most one at a time. UpdateLight hands
    // it to the light manager later.
    if (light || g_GraphicsInfo.qualityTier > -1)
        return;
    light = new Light();
    light->Init(9);
    // The shared effect colour (189, 162, 3) at four times its strength.
    light->color = Vector3{189.0f / 255.0f * 4.0f, 162.0f / 255.0f * 4.0f, 3.0f / 255.0f * 4.0f};
    light->SetRadiusAndPosition(1.0f, position);
}

void PSystem::ReleaseParticle(Particle* p)
{
    // Clears the partner's pointer on both sides, since the pool may hand this particle out again
    // while the partner lives on. The caller must already have taken p out of the list.
    if (p->leader)
        p->leader->follower = nullptr;
    if (p->follower)
        p->follower->leader = nullptr;
    ParticlePool::Get()->Release(p);
}

int PSystem::CountParticles() const
{
    int n = 0;
    for (const Particle* p = particles; p; p = p->next)
        ++n;
    return n;
}

Particle* PSystem::EmitParticle(int gi, const Vector3& point, uint8_t cap, const Vector3* inherit, Particle* leader)
{
    PGroup* g = config ? config->GetGroup(gi) : nullptr;
    if (!g || gi >= groupStates.Length())
    {
        KV_ERROR_MSG(false, "Failure.");
        return nullptr;
    }
    TSysGrp& s = groupStates[gi];
    // Above quality tier 1 a group emits only the fraction given by its priority. At 0.25 the
    // accumulator goes 0.25, 0.5, 0.75, 1.0, so every fourth call emits. EmitGroup counts the
    // skipped calls as spent too, so the group still runs out on schedule.
    if (g_GraphicsInfo.qualityTier > 1 && g->priority < 1.0f)
    {
        s.priorityAccumulator += g->priority;
        if (s.priorityAccumulator < 1.0f)
            return nullptr;
        s.priorityAccumulator -= 1.0f;
    }
    Particle* p = ParticlePool::Get()->Acquire();
    if (!p)
        return nullptr;
    // New particles always go to the head. Update can therefore emit while walking the list
    // without meeting the newcomers in the same sub-step.
    p->next = particles;
    particles = p;
    p->owner = this;
    p->leader = p->follower = nullptr;
    // Counts nested pair emissions across the recursive call below. It must return to its old
    // value after each call, or later pairs would be refused.
    static int pairDepth = 0;
    if (g->pairGrp != -1)
    {
        if (g->pairGrp >= 0 && g->pairGrp < groupStates.Length() && pairDepth < kPsMaxPairDepth)
        {
            ++pairDepth;
            EmitParticle(g->pairGrp, point, cap, inherit, p);
            --pairDepth;
        }
        else
            KV_ERROR_MSG(pairDepth >= kPsMaxPairDepth, "Failure.");
    }
    if (leader)
    {
        p->leader = leader;
        leader->follower = p;
    }
    if (g->type == PTYPE_ARROW)
    {
        arrowToggle = !arrowToggle;
        p->arrowSide = arrowToggle;
    }
    float phi = 2.0f * kPsPi * PsFraction23();
    const float theta = GlobalRandom().Range(g->angleMin, g->angleMax) * kPsDegToRad;
    Vector3 offset;
    offset.z = GlobalRandom().Range(g->posMin.z, g->posMax.z);
    offset.y = GlobalRandom().Range(g->posMin.y, g->posMax.y);
    offset.x = GlobalRandom().Range(g->posMin.x, g->posMax.x);
    // Spreads a counted group evenly over the circle and the position range, replacing the random
    // draws. With a total of 4 the fractions are 1, 0.75, 0.5 and 0.25, because the caller lowers
    // remaining only after each emission. Endless groups have a total of -1 and stay random.
    if (g->distributeUniform && s.total > 0)
    {
        const float f = float(s.remaining) / float(s.total);
        phi = 2.0f * kPsPi * f;
        offset = g->posMin + (g->posMax - g->posMin) * f;
    }
    // Theta is measured from the y axis, which the basis maps to the emit direction: 0 degrees
    // goes straight along it, 90 degrees perpendicular to it.
    const Vector3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    offset *= sizeScale;
    if (inherit)
        p->direction = PsNormalised(d - *inherit);
    else
    {
        // Turns the direction from the group's own frame, then into the emitter's when the group
        // aligns to it. Without alignment the group's direction ignores how the system is
        // oriented.
        g->ComputeEmitBasis();
        p->direction = PsApplyBasis(g->emitBasis, d);
        if (g->alignToNormal)
            p->direction = PsApplyBasis(emitterBasis, p->direction);
    }
    // Update has removed the translation from parentTransform, so an attached system's offset
    // turns with its parent, while a free one uses the basis built from its direction.
    if (parent && followParent)
        p->position = point + parentTransform.TransformDirection(offset);
    else
        p->position = point + PsApplyBasis(emitterBasis, offset);
    p->rotation = GlobalRandom().Range(g->rotStartMin, g->rotStartMax) * kPsDegToRad;
    p->maskRotation = GlobalRandom().Range(g->maskRotStartMin, g->maskRotStartMax) * kPsDegToRad;
    p->alpha = alpha;
    p->Init(g);
    p->cap = cap;
    p->distanceSq = DistanceSqToCamera(p->position);
    return p;
}

void PSystem::EmitGroup(int gi, const Vector3& oldPosition, float)
{
    const PGroup* g = config->GetGroup(gi);
    TSysGrp& s = groupStates[gi];
    // Written as a negated comparison so that a NaN rate also emits nothing.
    if (!(rateScale > 0.0f))
    {
        // Held back, not saved up: the emission resumes at its rate, without a burst.
        s.timer = 0.0f;
        return;
    }
    // A negative interval would emit without end: it counts as 0.
    const float interval = g->spawnInterval > 0.0f ? g->spawnInterval / rateScale : 0.0f;
    // An interval of 0 gives one particle per sub-step, which also avoids dividing by zero. A
    // count of 10 is then spread over ten sub-steps.
    const int n = interval == 0.0f ? 1 : int(std::floor(s.timer / interval));
    if (n == 1)
    {
        // An endless group with no interval is excluded, as nothing would ever limit it. While a
        // start delay runs, the timer is negative and this test fails.
        if (s.timer >= interval && !(s.remaining == -1 && interval == 0.0f))
        {
            s.timer -= interval;
            EmitParticle(gi, position, 255);
            if (s.remaining >= 1)
                --s.remaining;
        }
        return;
    }
    const bool alongPath = !carryParticles && followParent && !noSpawnInterpolation;
    // Catches up when several particles are due. When n is 0 or less the timer is below the
    // interval and nothing is emitted. Time left over when the cap is reached stays in the timer
    // for the next sub-step.
    for (int k = 0; k < kPsMaxEmitPerSubStep && s.timer >= interval && (s.remaining >= 1 || s.remaining == -1) &&
                    !(s.remaining == -1 && interval == 0.0f);
         ++k)
    {
        s.timer -= interval;
        Vector3 at = position;
        if (alongPath)
        {
            // Spaces the particles along the distance moved in this update, so a fast emitter
            // leaves a trail instead of clumps. With n = 4 they start at 0, 0.25, 0.5 and 0.75 of
            // the way.
            const float f = float(k) / float(n);
            at = f <= 0.0f ? oldPosition : (f >= 1.0f ? position : oldPosition + (position - oldPosition) * f);
        }
        EmitParticle(gi, at, 255);
        if (s.remaining >= 1)
            --s.remaining;
    }
}

void PSystem::EmitChildren(Particle* p)
{
    const PGroup* g = p->group;
    if (!p->emitChild)
        return;
    const float left = 1.0f - (p->age < 1.0f ? p->age : 1.0f);
    // A negative index means no child group, and a maximum below 1 means no limit.
    if (g->childGrp >= 0 && (g->maxChildCountGrp1 < 1 || p->childCount1 < g->maxChildCountGrp1))
    {
        const PGroup* c = config->GetGroup(g->childGrp);
        if (c)
        {
            // The child's cap fades with its parent's remaining life: a parent with cap 200 at age
            // 0.25 gives 0.75 * 200 = 150.
            const uint8_t cap = c->capAlpha ? uint8_t(left * float(p->cap)) : 255;
            EmitParticle(g->childGrp, p->position, cap, c->inheritDirection ? &p->direction : nullptr);
            ++p->childCount1;
        }
    }
    if (g->childGrp2 >= 0 && (g->maxChildCountGrp2 < 1 || p->childCount2 < g->maxChildCountGrp2))
    {
        const PGroup* c = config->GetGroup(g->childGrp2);
        if (c)
        {
            const uint8_t cap = c->capAlpha ? uint8_t(left * 255.0f) : 255;
            EmitParticle(g->childGrp2, p->position, cap, c->inheritDirection ? &p->direction : nullptr);
            ++p->childCount2;
        }
    }
}

void PSystem::Update(float dt)
{
    if (!config)
    {
        alive = false;
        return;
    }
    const float h = dt * timeScale;
    if (stopTimer > 0.0f)
    {
        if (h > stopTimer)
        {
            emitting = false;
            stopTimer = -1.0f;
        }
        else
            stopTimer -= h;
    }
    // Kept from before the parent moves the system, for the carry shift and for spacing particles
    // along the path.
    const Vector3 oldPosition = position;
    if (parent && followParent)
    {
        parent->GetParentTransform(parentTransform, this);
        position = parentTransform.TransformPoint(localOffset);
        direction = parentTransform.TransformDirection(localDirection);
        // Must come after TransformPoint, which needs the translation. EmitParticle later uses
        // what is left to turn offsets only.
        parentTransform.SetTranslation(Vector3{0.0f, 0.0f, 0.0f});
        ComputeEmitterBasis();
        if (carryParticles)
        {
            const Vector3 moved = position - oldPosition;
            for (Particle* p = particles; p; p = p->next)
                if (p->alive)
                {
                    p->position += moved;
                    if (p->group->inheritFixedParent)
                        p->direction = direction;
                }
        }
    }
    if (stopBelowZero && position.y < 0.0f)
        Stop();
    distanceSq = DistanceSqToCamera(position);
    // Rolled once per run, the first time the camera is near enough, whether or not the roll
    // succeeds. The default chance of -1 can never exceed u.
    if (!debrisTested && distanceSq < config->debrisDistance * config->debrisDistance)
    {
        debrisTested = true;
        GlobalRandom().NextU64();
        const float u = float(GlobalRandom().NextU32() >> 9) / 8388607.0f;
        if (config->debrisWater > u && g_psystemHooks.addScreenDrops)
            g_psystemHooks.addScreenDrops(3, 256, 0.0f);
    }
    float step = h;
    float total = h;
    if (timeSkipLeft > 0.0f)
    {
        // A pending time skip replaces this update's own time and is simulated in coarse steps: 3
        // seconds take 15 sub-steps of 0.2. A remainder is rounded up to a whole step, so 0.5
        // seconds run as three.
        total = timeSkipLeft;
        step = PSYSTEM_TIME_SKIP_STEP;
        timeSkipLeft = 0.0f;
    }
    alive = false;
    // The remainder of repeated subtraction is float noise, not a further sub-step.
    for (int sub = 0; total > 1e-5f && sub < PSYSTEM_MAX_SUBSTEPS; ++sub)
    {
        if (emitting)
            for (int gi = 0; gi < groupStates.Length(); ++gi)
            {
                TSysGrp& s = groupStates[gi];
                const PGroup* g = config->GetGroup(gi);
                if (g && s.active && g->lifeMax > 0.0f && (s.remaining >= 1 || s.remaining == -1))
                {
                    // A group that still has particles to emit keeps the system alive even while
                    // its start delay runs and nothing is visible.
                    alive = true;
                    EmitGroup(gi, oldPosition, step);
                }
                // Advanced after emission, so the first sub-step sees exactly the starting value.
                // Timers stand still while emission is off, so no backlog builds up.
                s.timer += step;
            }
        Particle* prev = nullptr;
        for (Particle* p = particles; p;)
        {
            p->Update(step, timeScale);
            // Also runs for a particle that has just died, so it must come before the removal
            // below.
            EmitChildren(p);
            Particle* following = p->next;
            if (p->alive)
            {
                alive = true;
                prev = p;
            }
            else
            {
                // Children emitted above went to the head: find the node before p again.
                if (prev)
                    prev->next = following;
                else
                {
                    // If the list was A, B and the dying A emitted C, it is now C, A, B. The
                    // search stops at C, links it to B and makes it the predecessor for the rest
                    // of the walk.
                    Particle* q = particles;
                    if (q == p)
                        particles = following;
                    else
                    {
                        while (q->next != p)
                            q = q->next;
                        q->next = following;
                        prev = q;
                    }
                }
                ReleaseParticle(p);
            }
            p = following;
        }
        // A pair particle updated before its leader would trail it by a step: it takes the leader's place
        // once every particle has moved.
        for (Particle* p = particles; p; p = p->next)
            if (p->leader)
            {
                p->position = p->leader->position;
                p->direction = p->leader->direction;
            }
        total -= step;
    }
    // Plays in the one update whose step crosses the delay. With delay 0.05 and steps of 0.02 the
    // countdown reads 0.05, 0.03, 0.01, so the third update plays it; afterwards it is negative
    // until Restart.
    if (soundCountdown >= 0.0f && soundCountdown < step && config->soundID >= 0 && g_psystemHooks.playEffectSound)
        g_psystemHooks.playEffectSound(config->soundID, position);
    soundCountdown -= step;
    // A paused system counts as alive even without particles, so that emission can be turned on
    // again.
    if (!emitting)
        alive = true;
    // Must precede UpdateLight, which places the flash from these bounds.
    UpdateBoundsAndOrder();
    UpdateLight(step);
}

void PSystem::UpdateBoundsAndOrder()
{
    bool any = false;
    Vector3 lo, hi;
    for (Particle* p = particles; p; p = p->next)
    {
        if (!p->alive)
            continue;
        // Radius that covers the quad at any rotation. An aspect of 4 gives size * sqrt(4.25),
        // about 2.06 * size; near 1 the constant 1.41 saves the square root. An aspect of 0 skips
        // the division.
        const float r = (p->aspect >= 0.95f && p->aspect <= 1.05f)
                            ? p->size * 1.41f
                            : p->size * std::sqrt(std::fabs(p->aspect + (p->aspect != 0.0f ? 1.0f / p->aspect : 0.0f)));
        const Vector3 a = p->position - r, b = p->position + r;
        if (!any)
            lo = a, hi = b, any = true;
        else
        {
            lo = Vector3{std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z)};
            hi = Vector3{std::fmax(hi.x, b.x), std::fmax(hi.y, b.y), std::fmax(hi.z, b.z)};
        }
    }
    boundsMin = any ? lo : Vector3{};
    boundsMax = any ? hi : Vector3{};
    Scene* scene = GetScene();
    visible = alwaysVisible;
    if (!visible && any)
        visible = !scene || scene->frustum.IntersectsBoxPoints((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    // Systems out of view skip the sort and are left out of the frame's particle count.
    if (!visible)
        return;
    int count = 0;
    for (Particle* p = particles; p; p = p->next)
    {
        // The sort compares these distances, so they are refreshed first from the particles' new
        // positions.
        p->distanceSq = DistanceSqToCamera(p->position);
        count += p->alive ? 1 : 0;
    }
    g_frameParticleCount += count;
    // Drawing order: lower priority first, farther first within a priority. Each pass ends where the last
    // exchange of the previous one happened: everything from there on is in place.
    Particle* end = nullptr;
    for (;;)
    {
        Particle* lastMoved = nullptr;
        Particle** link = &particles;
        while (*link && (*link)->next && (*link)->next != end)
        {
            Particle* a = *link;
            Particle* b = a->next;
            const float pa = a->group->priority, pb = b->group->priority;
            // Strict comparisons leave equal particles in their order; exchanging equals would
            // keep the loop from ending.
            if (pa > pb || (pa == pb && b->distanceSq > a->distanceSq))
            {
                // Exchanges neighbours through the pointer that leads to them, so the list head is
                // updated the same way as any inner link.
                a->next = b->next;
                b->next = a;
                *link = b;
                lastMoved = a;
                link = &b->next;
            }
            else
                link = &a->next;
        }
        if (!lastMoved)
            break;
        end = lastMoved;
    }
}

void PSystem::UpdateLight(float step)
{
    elapsed += step;
    if (!light)
        return;
    if (elapsed < PSYSTEM_FLASH_SECONDS)
    {
        const bool any = particles != nullptr;
        const Vector3 at = any ? Vector3{(boundsMin.x + boundsMax.x) * 0.5f, boundsMin.y,
                                         (boundsMin.z + boundsMax.z) * 0.5f}
                               : Vector3{};
        // The flash grows from radius 1: with range 100 and size scale 1 it reaches 11 after 0.1
        // seconds.
        light->SetRadiusAndPosition(elapsed * config->lightningRange * sizeScale + 1.0f, at);
        // Joins the manager only once, and only after its radius and position are set. If no
        // manager exists yet, the next update tries again.
        if (!light->manager && LightManager::Get())
            LightManager::Get()->AddLight(light);
        return;
    }
    delete light; // leaves its manager
    light = nullptr;
}

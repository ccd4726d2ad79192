/*
 * Keeps the effects of the game in a doubly linked list ordered by distance, between two sentinels
 * that spare the link code its end cases. A new effect waits in the pending queue and a finished
 * one in the dying queue. FlushEffectQueues is the step that deletes the dying and links the
 * pending, so the list's membership stays steady while effects update. Updating walks the list
 * from the near end, preparing and drawing from the far end. The manager owns what it is given and
 * deletes it through the IEffect destructor, which also takes the effect out of the list and both
 * queues.
 */
#include "SDK/effect/particles/IEffect.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Graphics.h"

// The two sentinels are effects too, so they use up two ids when the manager's state is first
// made.
int32_t IEffect::s_nextId = 0;

namespace
{
struct EffectManagerState
{
    // Sentinels closing the live list: every effect's distance lies between theirs.
    IEffect head;
    IEffect tail;
    Array<IEffect*> pending;
    // Entries here normally stay linked in the live list until the flush, so this queue marks
    // effects and does not hold them apart.
    Array<IEffect*> dying;
    float maxDistanceSq = EFFECT_DEFAULT_MAX_DISTANCE_SQ;

    EffectManagerState()
    {
        head.sentinel = true;
        tail.sentinel = true;
        head.distanceSq = -1e37f;
        tail.distanceSq = 1e37f;
        head.next = &tail;
        tail.prev = &head;
    }
    // The body runs before the members are destroyed, so the effects' destructors can still reach
    // the sentinels and queues.
    ~EffectManagerState() { DeleteAllEffects(); }
};

EffectManagerState& FxManager()
{
    static EffectManagerState state;
    return state;
}

bool FxContains(const Array<IEffect*>& queue, const IEffect* e)
{
    for (const IEffect* q : queue)
        if (q == e)
            return true;
    return false;
}

// Walks backwards, so removing an entry does not shift the ones still to be checked.
void FxRemoveFrom(Array<IEffect*>& queue, const IEffect* e)
{
    for (int i = queue.Length() - 1; i >= 0; --i)
        if (queue[i] == e)
            queue.RemoveAt(i);
}

void FxUnlink(IEffect* e)
{
    // Clearing both links afterwards matters: null links are how AddEffect and IsEffectLive tell
    // that an effect is outside the list.
    if (e->prev)
        e->prev->next = e->next;
    if (e->next)
        e->next->prev = e->prev;
    e->next = nullptr;
    e->prev = nullptr;
}

// Needs at to have a successor, so it may be the head or a live effect but not the tail.
void FxLinkAfter(IEffect* at, IEffect* e)
{
    e->prev = at;
    e->next = at->next;
    at->next->prev = e;
    at->next = e;
}

bool FxIsSentinel(const IEffect* e)
{
    return e == &FxManager().head || e == &FxManager().tail;
}
} // namespace

IEffect::IEffect()
{
    id = s_nextId++;
}

IEffect::~IEffect()
{
    // The sentinels die with the manager's state, after every effect is gone.
    if (sentinel)
        return;
    if (next || prev)
        FxUnlink(this);
    EffectManagerState& m = FxManager();
    FxRemoveFrom(m.pending, this);
    FxRemoveFrom(m.dying, this);
}

void AddEffect(IEffect* e)
{
    if (!e)
        return;
    EffectManagerState& m = FxManager();
    // A live or dying effect queued again would be linked twice and deleted twice.
    if (FxContains(m.pending, e) || e->next || e->prev)
        return;
    m.pending.Add(e);
}

void UpdateEffects()
{
    EffectManagerState& m = FxManager();
    const float dt = FrameTime;
    for (IEffect* e = m.head.next; e != &m.tail;)
    {
        // Taken before Update, so the walk can go on even if e is unlinked meanwhile.
        IEffect* following = e->next;
        e->Update(dt);
        if (!e->IsAlive() && !FxContains(m.dying, e))
            m.dying.Add(e);
        e = following;
    }
    SortEffectsByDistance();
}

void PrepareEffects()
{
    EffectManagerState& m = FxManager();
    for (IEffect* e = m.tail.prev; e != &m.head; e = e->prev)
        if (e->IsVisible() && e->IsAlive())
            e->PrepareRender();
}

void RenderEffects(int passMask, bool nearSet)
{
    EffectManagerState& m = FxManager();
    Graphics* device = Graphics::GetInstance();
    DeviceStateSnapshot saved;
    if (device)
        saved = device->CaptureStates();
    // Far to near, so that nearer effects are drawn over farther ones.
    for (IEffect* e = m.tail.prev; e != &m.head; e = e->prev)
    {
        if (!(e->GetRenderPasses() & passMask) || !e->IsVisible() || e->distanceSq >= m.maxDistanceSq)
            continue;
        // An effect exactly at the split counts as near; a call with each nearSet value therefore
        // draws every accepted effect once.
        const bool isNear = e->distanceSq <= EFFECT_NEAR_SPLIT_SQ;
        if (isNear == nearSet)
            e->Render();
    }
    if (device)
        device->RestoreStates(saved);
}

void SortEffectsByDistance()
{
    EffectManagerState& m = FxManager();
    if (m.head.next == &m.tail || m.head.next->next == &m.tail)
        return;
    // Bubble sort by relinking: 9, 4, 1 becomes 4, 1, 9 in the first pass and 1, 4, 9 in the
    // second. Equal distances are not exchanged, otherwise the loop would never end.
    bool exchanged = true;
    while (exchanged)
    {
        exchanged = false;
        for (IEffect* e = m.head.next; e->next != &m.tail;)
        {
            IEffect* after = e->next;
            if (e->distanceSq > after->distanceSq)
            {
                FxUnlink(e);
                FxLinkAfter(after, e);
                exchanged = true;
            }
            else
                e = after;
        }
    }
}

void FlushEffectQueues()
{
    EffectManagerState& m = FxManager();
    while (m.dying.Length() > 0)
    {
        IEffect* e = m.dying[m.dying.Length() - 1];
        // Leaves the queue before the delete, so the destructor finds no entry of it here.
        m.dying.RemoveAt(m.dying.Length() - 1);
        delete e; // the destructor unlinks it
    }
    while (m.pending.Length() > 0)
    {
        IEffect* e = m.pending[m.pending.Length() - 1];
        m.pending.RemoveAt(m.pending.Length() - 1);
        FxLinkAfter(&m.head, e);
    }
    SortEffectsByDistance();
}

void RemoveEffectsWithKey(const void* key)
{
    // Only marks the matches; they stay linked until the next flush, so following e->next remains
    // valid.
    EffectManagerState& m = FxManager();
    for (IEffect* e = m.head.next; e != &m.tail; e = e->next)
        if (e->GetSourceKey() == key && !FxContains(m.dying, e))
            m.dying.Add(e);
}

void DetachEffectsFromParent(PSystemParent* parent)
{
    EffectManagerState& m = FxManager();
    for (IEffect* e = m.head.next; e != &m.tail; e = e->next)
        e->OnParentDestroyed(parent);
    for (int i = 0; i < m.pending.Length(); ++i)
        m.pending[i]->OnParentDestroyed(parent);
    for (int i = 0; i < m.dying.Length(); ++i)
        if (!m.dying[i]->next && !m.dying[i]->prev) // dying effects are live ones, already told above
            m.dying[i]->OnParentDestroyed(parent);
}

void DeleteAllEffects()
{
    EffectManagerState& m = FxManager();
    // Emptied first, because its entries are also in the live list and are deleted there. The loop
    // below ends only because each destructor unlinks the first effect.
    m.dying.Clear();
    while (m.head.next != &m.tail)
        delete m.head.next;
    while (m.pending.Length() > 0)
    {
        IEffect* e = m.pending[m.pending.Length() - 1];
        m.pending.RemoveAt(m.pending.Length() - 1);
        delete e;
    }
}

float GetMaxEffectDistanceSq()
{
    return FxManager().maxDistanceSq;
}

void SetMaxEffectDistanceSq(float value)
{
    FxManager().maxDistanceSq = value;
}

float MaxEffectDistanceSqForDetail(int detailLevel)
{
    return detailLevel <= -2 ? EFFECT_RICH_MAX_DISTANCE_SQ : EFFECT_DEFAULT_MAX_DISTANCE_SQ;
}

bool IsEffectPending(const IEffect* e)
{
    return FxContains(FxManager().pending, e);
}

bool IsEffectLive(const IEffect* e)
{
    // Pending effects have no links and so are not live; dying ones still linked are.
    return e && !FxIsSentinel(e) && e->next && e->prev;
}

bool IsEffectDying(const IEffect* e)
{
    return FxContains(FxManager().dying, e);
}

IEffect* FirstLiveEffect()
{
    EffectManagerState& m = FxManager();
    return m.head.next == &m.tail ? nullptr : m.head.next;
}

IEffect* NextLiveEffect(const IEffect* e)
{
    if (!e || !e->next || e->next == &FxManager().tail)
        return nullptr;
    return e->next;
}

int32_t GetLiveEffectCount()
{
    int32_t n = 0;
    for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
        ++n;
    return n;
}

int32_t GetManagedEffectCount()
{
    // Dying effects are not added, as those still linked are already in the live count.
    return GetLiveEffectCount() + FxManager().pending.Length();
}

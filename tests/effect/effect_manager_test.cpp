// The effect manager: hand-over, update and deletion order, the distance sort, the render sets, removal
// by key and detachment from a dying parent.
#include "effect/ParticleTestSupport.h"

namespace
{
// A scripted effect for driving the manager: the test fixes its distance, liveness, pass bits and
// source key, and the probe records what the manager does to it. Once handed to AddEffect it
// belongs to the manager, which is why the tests allocate probes with new and do not delete them.
struct Probe : IEffect
{
    explicit Probe(float d, bool alive = true, int* deleted = nullptr, const void* key = nullptr)
        : isAlive(alive), deletedCount(deleted), sourceKey(key)
    {
        distanceSq = d;
    }
    ~Probe() override
    {
        if (deletedCount)
            ++*deletedCount;
    }
    void Update(float) override { ++updates; }
    // Preparing and rendering write to the same list, so a test has to clear order() just before
    // the pass it wants to observe, or earlier ids would be mixed in.
    void PrepareRender() override { order().push_back(id); }
    void Render() override { order().push_back(id); }
    bool IsAlive() override { return isAlive; }
    bool IsVisible() override { return true; }
    void OnParentDestroyed(PSystemParent* p) override { told = p; }
    int GetRenderPasses() override { return passes; }
    const void* GetSourceKey() const override { return sourceKey; }
    // One list for all probes, living as long as the process. It keeps its contents from one test
    // to the next, so each reader clears it first.
    static std::vector<int>& order()
    {
        static std::vector<int> o;
        return o;
    }
    bool isAlive;
    int* deletedCount;
    const void* sourceKey;
    int updates = 0;
    // A bit mask: RenderEffects(1, ...) reaches this probe, while a mask of 2 shares no bit with
    // it.
    int passes = 1;
    PSystemParent* told = nullptr;
};

// Reads the distances from the front of the live list to its end. Effects that are still pending
// are not on that list, so callers flush the queues first.
std::vector<float> LiveDistances()
{
    std::vector<float> d;
    for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
        d.push_back(e->distanceSq);
    return d;
}
} // namespace

// Follows two effects through the queues: AddEffect queues, the flush links, UpdateEffects moves
// the dead one to the dying state, and the next flush deletes it.
TEST_F(EffectTest, HandOverLinksOnceAndDeadEffectsGoAtTheFlushOfTheirUpdate)
{
    int deleted = 0;
    auto* a = new Probe(5.0f, true, &deleted);
    auto* dead = new Probe(1.0f, false, &deleted);
    AddEffect(a);
    // The second hand-over of the same pointer must be ignored; otherwise the count below would be
    // 3 and the effect would be deleted twice.
    AddEffect(a);
    AddEffect(dead);
    EXPECT_EQ(GetManagedEffectCount(), 2);
    FlushEffectQueues();
    AddEffect(a); // live: not queued again
    EXPECT_FALSE(IsEffectPending(a));
    EXPECT_EQ(GetLiveEffectCount(), 2);
    Probe::order().clear();
    // The probe whose IsAlive is false only changes state here. It still exists until the next
    // flush, so reading its pointer on the next line is valid.
    UpdateEffects();
    EXPECT_TRUE(IsEffectDying(dead));
    PrepareEffects();
    EXPECT_EQ(Probe::order(), std::vector<int>{a->id}) << "a dying effect is never prepared";
    RemoveEffectsWithKey(nullptr); // both carry the null key: the dying one is not queued twice
    FlushEffectQueues();
    // One destructor run for each probe: a went by its key, the other because it was dead. A
    // double deletion would show up in this count.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(GetManagedEffectCount(), 0);
}

// Each walk has to cope with an empty list and empty queues. The mask 3 with the near set asks for
// two pass bits, so nothing is skipped merely for lack of a matching bit.
TEST_F(EffectTest, EmptyManagerOperationsDoNothing)
{
    UpdateEffects();
    PrepareEffects();
    SortEffectsByDistance();
    FlushEffectQueues();
    RenderEffects(3, true);
    EXPECT_EQ(FirstLiveEffect(), nullptr);
}

TEST_F(EffectTest, SortKeepsAscendingDistanceAndTheOrderOfEqualOnes)
{
    const float distances[] = {9, 3, 3, 7, 1};
    std::vector<int> ids;
    for (float d : distances)
    {
        auto* p = new Probe(d);
        ids.push_back(p->id);
        AddEffect(p);
    }
    FlushEffectQueues();
    // The list is already ascending after the flush alone; this test makes no call to
    // SortEffectsByDistance.
    EXPECT_EQ(LiveDistances(), (std::vector<float>{1, 3, 3, 7, 9}));
    // Pending effects are linked at the front from the last queued, so the queue's order stands, and the
    // sort keeps the equal pair in it.
    IEffect* three = NextLiveEffect(FirstLiveEffect());
    // ids[1] and ids[2] are the two probes at distance 3, in the order they were queued. An
    // unstable sort could swap them without changing the distances checked above.
    EXPECT_EQ(three->id, ids[1]);
    EXPECT_EQ(NextLiveEffect(three)->id, ids[2]);
}

// Distances are squared, so the near limit of 62500 is 250 units. That limit itself still belongs
// to the near set, while the maximum is already outside the far set: 62500 is near, 62501 is far,
// and max is drawn in neither.
TEST_F(EffectTest, RenderSetsSplitAtTheNearDistanceAndStopAtTheMaximum)
{
    const float max = GetMaxEffectDistanceSq();
    struct Case
    {
        float distanceSq;
        bool inNear, inFar;
    } cases[] = {{0.0f, true, false}, {62500.0f, true, false}, {62501.0f, false, true},
                 {max - 1.0f, false, true}, {max, false, false}, {max * 2.0f, false, false}};
    for (const Case& c : cases)
    {
        auto* p = new Probe(c.distanceSq);
        AddEffect(p);
        // Only linked effects are rendered, so the probe must leave the pending queue before
        // either set is drawn.
        FlushEffectQueues();
        for (bool nearSet : {true, false})
        {
            Probe::order().clear();
            RenderEffects(1, nearSet);
            EXPECT_EQ(!Probe::order().empty(), nearSet ? c.inNear : c.inFar) << c.distanceSq << " near " << nearSet;
        }
        Probe::order().clear();
        RenderEffects(2, true);
        EXPECT_TRUE(Probe::order().empty()) << "pass mask shares no bit";
        // Leaves the manager empty for the next case; a probe left over would put its id in the
        // list and hide a missing one.
        DeleteAllEffects();
    }
    // The square roots are 1500 and 750 units, so going from detail -1 to -2 doubles the reach and
    // quadruples the squared value.
    EXPECT_EQ(MaxEffectDistanceSqForDetail(-2), 2250000.0f);
    EXPECT_EQ(MaxEffectDistanceSqForDetail(-1), 562500.0f);
}

// Keys are compared as addresses, so any distinct variable can serve as one. Removal touches live
// effects with that key; an effect still waiting in the queue survives even though its key
// matches.
TEST_F(EffectTest, RemovalByKeySparesPendingEffectsAndOtherKeys)
{
    int deleted = 0;
    int keyA = 0, keyB = 0;
    auto* liveA = new Probe(1, true, &deleted, &keyA);
    auto* liveB = new Probe(2, true, &deleted, &keyB);
    AddEffect(liveA);
    AddEffect(liveB);
    FlushEffectQueues();
    auto* pendingA = new Probe(3, true, &deleted, &keyA);
    AddEffect(pendingA);
    RemoveEffectsWithKey(&deleted); // nobody's key
    RemoveEffectsWithKey(&keyA);
    // This flush does two things: it deletes liveA, and it links pendingA, which is why pendingA
    // counts as live below and deleted is 1 rather than 2.
    FlushEffectQueues();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(IsEffectLive(liveB));
    EXPECT_TRUE(IsEffectLive(pendingA));
}

namespace
{
// The least a parent needs: it places its systems at the origin without rotation, so the test is
// about the link to the parent and not about movement.
struct Owner : PSystemParent
{
    void GetParentTransform(Matrix& out, PSystem*) override { out = Matrix::Identity; }
};
} // namespace

// The parent must be cleared from a linked system and from one still in the queue, since either
// would otherwise keep a pointer to a destroyed object. A system with a different parent must stay
// as it was.
TEST_F(EffectTest, AParentsEndReachesLiveAndJustHandedOverEffects)
{
    auto owner = std::make_unique<Owner>();
    PConfig* config = MakeConfig("owned.psc");
    auto* live = new PSystem(config, Vector3{0, 1, 0});
    live->SetEmitter(owner.get(), Vector3{}, Vector3{0, 1, 0}, true);
    AddEffect(live);
    FlushEffectQueues();
    auto* fresh = new PSystem(config, Vector3{0, 1, 0});
    fresh->SetEmitter(owner.get(), Vector3{}, Vector3{0, 1, 0}, false);
    AddEffect(fresh);
    auto* other = new PSystem(config, Vector3{0, 1, 0});
    Owner stranger;
    other->SetEmitter(&stranger, Vector3{1, 2, 3}, Vector3{0, 1, 0}, false);
    AddEffect(other);
    // Calls the notification by hand with a parent that is not its own; the offset (1, 2, 3) lets
    // the check see whether anything was reset.
    other->OnParentDestroyed(owner.get()); // another parent: nothing changes
    EXPECT_EQ(other->parent, &stranger);
    EXPECT_EQ(other->localOffset.y, 2.0f);
    // Destroying the owner is the event under test. live was attached with carrying switched on,
    // so the loss of the parent must also switch that off.
    owner.reset();
    EXPECT_EQ(live->parent, nullptr);
    EXPECT_FALSE(live->carryParticles);
    EXPECT_EQ(fresh->parent, nullptr);
    EXPECT_EQ(other->parent, &stranger);
    DeleteAllEffects(); // before the stranger goes
}

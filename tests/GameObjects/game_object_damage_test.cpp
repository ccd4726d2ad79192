// Life, damage and kill credit of game objects: scores of attacker, spotter and victim, statistics hooks,
// the kill's events, hooks and listener, the hit record's byte form, nearby explosions, aim sides and
// invulnerability.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/ObjectStatisticsHooks.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/VoiceLines.h"
#include "support/ContinueQuietly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct HitsLog : ObjectHitsInformation
{
    void AddDamageInfo(float amount, GameObject* source, float lifeAfter) override
    {
        entries.push_back({amount, source, lifeAfter});
    }
    struct Entry
    {
        float amount;
        GameObject* source;
        float lifeAfter;
    };
    std::vector<Entry> entries;
};

struct Fighter : GameObject
{
    Fighter() : GameObject(nullptr) {}
    GameObject* GetDetectedBy() override { return spotter; }
    // One log is stored twice: in the base member for the engine, and in hits with its concrete
    // type so that tests can read the entries without a cast. Until this has run, hits is null.
    void CreateHitsInformation() override { m_hitsInformation = hits = new HitsLog(); }
    GameObject* spotter = nullptr;
    HitsLog* hits = nullptr;
};

// A mode that records its kill hook and can reduce damage scores.
struct RecordingMode : GameMode
{
    void OnObjectHit(GameObject* victim, GameObject* killer) override { hits.push_back({victim, killer}); }
    bool ReducesDamageScore() override { return reduces; }
    std::vector<std::pair<GameObject*, GameObject*>> hits;
    bool reduces = false;
};

struct RecordingListener : IGameListener
{
    void OnObjectStateChanged(GameObject* object, int32_t state, const HitInfo* hit, bool toAll) override
    {
        // Only the attacker pointer is copied out, since the tests pass hit records that live on
        // the stack. A null attacker here can mean either no record or a record without a killer.
        calls.push_back({object, state, hit ? hit->attacker : nullptr, toAll});
    }
    struct Call
    {
        GameObject* object;
        int32_t state;
        GameObject* attacker;
        bool toAll;
    };
    std::vector<Call> calls;
};

// The hook lambdas capture nothing, so their records have to live at namespace scope. They outlast
// each fixture, which is why SetUp clears them.
std::vector<std::string> g_stats;
std::vector<std::pair<int, GameObject*>> g_voice;

class GameObjectDamageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        SetAssertAnswerOverride(ContinueQuietly);
        mode = new RecordingMode();
        SetCurrentGameMode(mode);
        mode->SetGameListener(&listener);
        mode->CreateTeams();
        FrameTime = 0.25f;
        g_stats.clear();
        g_voice.clear();
        // Resetting first means that a hook not assigned below cannot be one left over from
        // earlier.
        ResetObjectStatisticsHooks();
        ObjectStatisticsHooks& hooks = GetObjectStatisticsHooks();
        // The result tells the two cases apart in the log: 77 for an object with a stack, -1 for
        // one without.
        hooks.getBuildId = [](StackCfg* stack) { return stack ? 77 : -1; };
        hooks.addWeaponKill = [](int id) { g_stats.push_back("kill " + std::to_string(id)); };
        hooks.addWeaponDeath = [](int id) { g_stats.push_back("death " + std::to_string(id)); };
        hooks.addWeaponDamageDone = [](int id, int n) {
            g_stats.push_back("done " + std::to_string(id) + " " + std::to_string(n));
        };
        hooks.addWeaponDamageReceived = [](int id, int n) {
            g_stats.push_back("received " + std::to_string(id) + " " + std::to_string(n));
        };
        SetPlayRandomVoiceLine([](int category, GameObject* owner, float, int, float) {
            g_voice.push_back({category, owner});
        });
        // Every actor starts with kind 1, so no player statistics are written until a test gives
        // one kind 0. Each also gets a score here, because Events dereferences GetScore.
        for (int i = 0; i < 3; ++i)
        {
            objects[i].Create();
            mode->AddObject(&objects[i]);
            actors[i].SetObject(&objects[i]);
            actors[i].SetKind(1);
            objects[i].SetActor(&actors[i]);
            mode->GetScoringManager()->AddScore(&actors[i]);
        }
    }
    void TearDown() override
    {
        // The voice function and statistics hooks are global, so they are put back before the next
        // test can reach these recorders.
        SetPlayRandomVoiceLine(nullptr);
        ResetObjectStatisticsHooks();
        // Scores and object entries refer to fixture members, so both are removed before those
        // members are destroyed.
        mode->GetScoringManager()->Clear();
        for (Fighter& f : objects)
            mode->RemoveObjectEntry(&f);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    // Fresh scores, living objects and empty records between the cases of a table.
    void Fresh()
    {
        // Clearing drops the scores themselves, so each actor is registered again. Attacker,
        // spotter, team and the mode's reduces flag are left as they were; a table that changes
        // them has to set them in every row.
        mode->GetScoringManager()->Clear();
        for (int i = 0; i < 3; ++i)
        {
            mode->GetScoringManager()->AddScore(&actors[i]);
            // A kill in the previous case leaves the victim destroyed, and a hit on a dead object
            // credits nothing.
            objects[i].SetState(GAMEOBJECT_ALIVE);
            objects[i].SetLife(10.0f);
            objects[i].hits->entries.clear();
        }
        mode->hits.clear();
        listener.calls.clear();
        g_stats.clear();
        g_voice.clear();
    }
    static std::vector<GameScore::Event> Events(GameActor& actor)
    {
        const Array<GameScore::Event>& events = actor.GetScore()->GetEvents();
        // The events are copied, so a result already fetched is not affected by later scoring or
        // clearing.
        return std::vector<GameScore::Event>(events.begin(), events.end());
    }
    RecordingMode* mode = nullptr;
    RecordingListener listener;
    Fighter objects[3];   // 0 victim, 1 attacker, 2 spotter
    GameActor actors[3];
};

// In these tests damage has kind 3 and uses event 7 for the attacker, 8 for the spotter and 6 for
// the victim. Kills have kind 5, with event 0 for the killer and 1 for the victim, each naming the
// opposite party in other.
void ExpectEvent(const GameScore::Event& e, int event, int kind, float amount, GameObject* other)
{
    EXPECT_EQ(e.event, event);
    EXPECT_EQ(e.kind, kind);
    EXPECT_FLOAT_EQ(e.amount, amount);
    EXPECT_EQ(e.other, other);
}
} // namespace

TEST_F(GameObjectDamageTest, DamageCreditsTheDealtPartToAttackerSpotterAndVictim)
{
    struct Case
    {
        float life, amount;
        bool reduced;
        float lifeAfter, attackerScore, victimScore;
    };
    // Credit is limited to the life that was left. In the third row 10 is dealt, doubled to 20 for
    // the kill and cut to a tenth, giving 2; the victim's own 10 is neither doubled nor reduced.
    // In the second row nobody dies, so both sides get the plain 4.
    const Case cases[] = {
        {10.0f, 30.0f, false, -20.0f, 20.0f, 10.0f}, // overkill: 10 dealt, killed doubles the score
        {10.0f, 4.0f, false, 6.0f, 4.0f, 4.0f},
        {10.0f, 10.0f, true, 0.0f, 2.0f, 10.0f},     // exactly to 0 is a kill; the mode keeps a tenth
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        Fresh();
        Fighter& victim = objects[0];
        victim.SetLife(c.life);
        victim.SetAttacker(&objects[1]);
        victim.spotter = &objects[2];
        mode->reduces = c.reduced;
        victim.ApplyDamage(c.amount);
        EXPECT_FLOAT_EQ(victim.GetLife(), c.lifeAfter);
        auto attackerEvents = Events(actors[1]);
        ASSERT_EQ(attackerEvents.size(), 1u);
        ExpectEvent(attackerEvents[0], 7, 3, c.attackerScore, nullptr);
        auto spotterEvents = Events(actors[2]);
        ASSERT_EQ(spotterEvents.size(), 1u);
        // The spotter receives the same amount as the attacker, kill bonus and reduction included,
        // but under its own event.
        ExpectEvent(spotterEvents[0], 8, 3, c.attackerScore, nullptr);
        auto victimEvents = Events(actors[0]);
        ASSERT_EQ(victimEvents.size(), 1u);
        ExpectEvent(victimEvents[0], 6, 3, c.victimScore, nullptr);
        ASSERT_EQ(victim.hits->entries.size(), 1u);
        // The hits information gets the full amount, so the overkill row reports 30 here although
        // only 10 was credited.
        EXPECT_FLOAT_EQ(victim.hits->entries[0].amount, c.amount);
        EXPECT_EQ(victim.hits->entries[0].source, &objects[1]);
    }
}

TEST_F(GameObjectDamageTest, NothingIsCreditedForNoDamageInvulnerabilityOrNonFiniteAmounts)
{
    Fighter& victim = objects[0];
    victim.SetAttacker(&objects[1]);
    struct Case
    {
        float amount;
        bool invulnerable;
        float lifeAfter;
        size_t hitReports;
    };
    // Zero and negative amounts pass through the normal path and are reported. NaN and infinity
    // are dropped before the report, so life stays finite.
    const Case cases[] = {
        {0.0f, false, 10.0f, 1},
        {-5.0f, false, 15.0f, 1},                  // negative damage still changes life
        {50.0f, true, 10.0f, 1},                   // only the hits information hears of it
        {std::numeric_limits<float>::quiet_NaN(), false, 10.0f, 0},
        {std::numeric_limits<float>::infinity(), false, 10.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        // Life, invulnerability and hit entries are reset by hand instead of through Fresh, so the
        // scores are kept and the two checks after the loop cover all five rows at once.
        victim.SetLife(10.0f);
        victim.SetInvulnerable(c.invulnerable);
        victim.hits->entries.clear();
        victim.ApplyDamage(c.amount);
        EXPECT_FLOAT_EQ(victim.GetLife(), c.lifeAfter);
        EXPECT_EQ(victim.hits->entries.size(), c.hitReports);
    }
    EXPECT_TRUE(Events(actors[0]).empty());
    EXPECT_TRUE(Events(actors[1]).empty());
}

TEST_F(GameObjectDamageTest, PlayerStatisticsFollowWhoIsPlayerControlled)
{
    Fighter& victim = objects[0];
    Fighter& attacker = objects[1];
    victim.SetAttacker(&attacker);
    actors[1].SetKind(0); // the attacker is the player
    // With 100 life neither shot kills, so no kill or death line can mix with the damage lines.
    victim.SetLife(100.0f);
    victim.ApplyDamage(12.6f);
    // The attacker stops being the player before the second shot; otherwise that shot would add a
    // "done" line as well.
    actors[1].SetKind(1);
    actors[0].SetKind(0); // now the victim is
    victim.ApplyDamage(5.0f);
    // Damage is cut to a whole number, not rounded: 12.6 is counted as 12. The id is -1 because
    // neither fighter was given a stack.
    EXPECT_EQ(g_stats, (std::vector<std::string>{"done -1 12", "received -1 5"}));
}

TEST_F(GameObjectDamageTest, AKillReachesScoresStatisticsHookVoiceAndListenerOnce)
{
    Fighter& victim = objects[0];
    Fighter& killer = objects[1];
    mode->SetPlayerActor(&actors[1]);
    actors[1].SetKind(0);
    victim.SetKillVoice(true);
    int stackTag = 0; // the engine only hands the stack to the build-id hook
    killer.SetStackCfg(reinterpret_cast<StackCfg*>(&stackTag));
    // The flag starts set while the hit's bonus flag is clear, so the later check can tell a
    // restored value from one left behind by the hit.
    mode->GetScoringManager()->SetSecondFlag(true);
    HitInfo hit{2, &killer, 1}; // scored, bonus flag clear
    victim.SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);

    auto victimEvents = Events(actors[0]);
    ASSERT_EQ(victimEvents.size(), 1u);
    ExpectEvent(victimEvents[0], 1, 5, 1.0f, &killer);
    auto killerEvents = Events(actors[1]);
    ASSERT_EQ(killerEvents.size(), 1u);
    ExpectEvent(killerEvents[0], 0, 5, 1.0f, &victim);
    EXPECT_TRUE(mode->GetScoringManager()->GetSecondFlag()); // restored after the events
    EXPECT_EQ(g_stats, std::vector<std::string>{"kill 77"});
    ASSERT_EQ(mode->hits.size(), 1u);
    EXPECT_EQ(mode->hits[0].first, &victim);
    EXPECT_EQ(mode->hits[0].second, &killer);
    ASSERT_EQ(g_voice.size(), 1u);
    EXPECT_EQ(g_voice[0].first, 3);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].object, &victim);
    EXPECT_EQ(listener.calls[0].state, GAMEOBJECT_DESTROYED);
    EXPECT_EQ(listener.calls[0].attacker, &killer);
    EXPECT_TRUE(listener.calls[0].toAll);

    // A second hit on the dead object changes the state but credits nothing.
    victim.SetStateFromHit(GAMEOBJECT_WRECK, &hit);
    EXPECT_EQ(victim.GetState(), GAMEOBJECT_WRECK);
    EXPECT_EQ(Events(actors[0]).size(), 1u);
    EXPECT_EQ(mode->hits.size(), 1u);
    // The listener is told of this second change too, so its count rises to 2 while events and
    // mode hook stay at 1.
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(GameObjectDamageTest, KillsWithoutKillerOrByTheNeutralTeamCostTheVictimAKill)
{
    struct Case
    {
        GameObject* killer;
        uint8_t killerTeam;
        uint8_t flags;
        size_t victimEvents, killerEvents;
    };
    // A victim with no killer, or one from team 126, gets its death plus an event 0 of -1, which
    // takes a kill away. With an ordinary team only the death is written, and with the scored bit
    // clear nobody gets an event.
    const Case cases[] = {
        {&objects[1], 126, 1, 2, 1}, // (1, killer, 1) and (0, none, -1); the killer still counts its kill
        {nullptr, 0, 1, 2, 0},
        {&objects[1], 3, 1, 1, 1},
        {&objects[1], 3, 0, 0, 0},   // not scored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.killerTeam);
        Fresh();
        // The team is set in every row because Fresh does not restore it.
        objects[1].SetTeam(c.killerTeam);
        HitInfo hit{0, c.killer, c.flags};
        objects[0].SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
        auto victimEvents = Events(actors[0]);
        ASSERT_EQ(victimEvents.size(), c.victimEvents);
        if (c.victimEvents == 2)
        {
            ExpectEvent(victimEvents[0], 1, 5, 1.0f, c.killer);
            ExpectEvent(victimEvents[1], 0, 5, -1.0f, nullptr);
        }
        EXPECT_EQ(Events(actors[1]).size(), c.killerEvents);
        // The mode hook runs in all four rows, even for the hit that is not scored and the one
        // without a killer.
        EXPECT_EQ(mode->hits.size(), 1u);
    }
}

TEST_F(GameObjectDamageTest, KillWithoutRecordOnlySpeaksThePlayersDeathAndTellsTheListener)
{
    mode->SetPlayerActor(&actors[0]);
    // A missing record differs from an unscored one: with null the mode hook is not called at all,
    // while an unscored hit still reaches it.
    objects[0].SetStateFromHit(GAMEOBJECT_WRECK, nullptr);
    ASSERT_EQ(g_voice.size(), 1u);
    EXPECT_EQ(g_voice[0].first, 17);
    EXPECT_TRUE(mode->hits.empty());
    EXPECT_TRUE(Events(actors[0]).empty());
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].attacker, nullptr);
}

TEST_F(GameObjectDamageTest, HitRecordIsFourBytesAndReadsUnknownAttackersAsNone)
{
    uint8_t bytes[4] = {};
    DataBuffer out(bytes, 4);
    HitInfo{9, &objects[1], 3}.Write(out);
    const int id = objects[1].GetId();
    EXPECT_EQ(bytes[0], 9);
    // The attacker travels as a 16-bit object id with the low byte first, between the kind byte
    // and the flags byte.
    EXPECT_EQ(bytes[1] | (bytes[2] << 8), id);
    EXPECT_EQ(bytes[3], 3);

    struct Case
    {
        uint8_t data[4];
        int size;
        GameObject* attacker;
        uint8_t kind, flags;
    };
    // Bytes F0 03 make 0x03F0, which is 1008. The last row offers the reader a single byte, so the
    // kind arrives and the remaining fields read as zero.
    const Case cases[] = {
        {{9, uint8_t(id), uint8_t(id >> 8), 3}, 4, &objects[1], 9, 3},
        {{1, 0xFF, 0xFF, 1}, 4, nullptr, 1, 1},      // none
        {{1, 0xF0, 0x03, 1}, 4, nullptr, 1, 1},      // 1008: no object has it
        {{1, uint8_t(id), 0, 0}, 1, nullptr, 1, 0},  // cut short: zeros, and id 0 is the victim's
    };
    for (const Case& c : cases)
    {
        DataBuffer in(c.data, c.size);
        HitInfo hit;
        hit.Read(in);
        EXPECT_EQ(hit.kind, c.kind);
        EXPECT_EQ(hit.flags, c.flags);
        // The attacker is not compared for the short record: its id reads as 0, which belongs to a
        // real object in this fixture, so null would be the wrong expectation.
        if (c.size == 4)
        {
            EXPECT_EQ(hit.attacker, c.attacker);
        }
    }
    HitInfo none;
    EXPECT_FALSE(none.IsScored());
    // Flags 3 has both bits set: the lowest marks the hit as scored, the next is the bonus flag.
    EXPECT_TRUE((HitInfo{0, nullptr, 3}).GetBonusFlag());
}

TEST_F(GameObjectDamageTest, NearbyExplosionsAimSidesHealingAndInvulnerability)
{
    Fighter& f = objects[0];
    f.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    // The two distances bracket the limit: 16.01 is ignored and exactly 16 still counts.
    f.OnNearbyExplosion(Vector3(16.01f, 0.0f, 0.0f));
    EXPECT_FALSE(f.IsInExplosionState());
    f.OnNearbyExplosion(Vector3(0.0f, 0.0f, 16.0f));
    EXPECT_EQ(f.GetExplosionState(), 1);
    EXPECT_FLOAT_EQ(f.GetExplosionTimer(), 5.0f);
    // Moving on to state 2 first makes the next check meaningful, since a restarted sequence would
    // be back at 1.
    f.AdvanceExplosionState();
    f.OnNearbyExplosion(Vector3(1.0f, 0.0f, 0.0f)); // still running: the state stays, the timer restarts
    EXPECT_EQ(f.GetExplosionState(), 2);

    struct Aim
    {
        Vector3 point;
        int side;
    };
    const Aim aims[] = {
        {Vector3(0, 0, -10), 3}, {Vector3(0, 0, 10), 4}, {Vector3(10, 0, 0), 1}, {Vector3(-10, 0, 0), 2}};
    for (const Aim& a : aims)
    {
        // No row expects 0, so a call that leaves the side unwritten fails.
        int side = 0;
        f.GetAimAngles(a.point, side);
        EXPECT_EQ(side, a.side) << a.point.x << "," << a.point.z;
    }

    f.SetLife(0.5f);
    f.hits->entries.clear();
    f.Heal(3.0f);
    // Healing 0.5 by 3 would give 3.5, but life stops at the maximum.
    EXPECT_FLOAT_EQ(f.GetLife(), f.GetMaxLife());
    ASSERT_EQ(f.hits->entries.size(), 1u);
    // Healing is reported as negative damage, with the whole amount asked for and not just the
    // part that fitted.
    EXPECT_FLOAT_EQ(f.hits->entries[0].amount, -3.0f);

    // Half a second lasts two steps of 0.25: after the first 0.25 s remains and the object is
    // still protected, after the second the timer is 0 and the protection ends.
    f.SetInvulnerableFor(0.5f);
    EXPECT_TRUE(f.IsInvulnerable());
    f.UpdateInvulnerability();
    EXPECT_TRUE(f.IsInvulnerable());
    f.UpdateInvulnerability();
    EXPECT_FALSE(f.IsInvulnerable());
    EXPECT_EQ(f.GetInvulnerabilityTimer(), 0.0f);
    f.SetInvulnerable(true); // without a timer it lasts
    // The timer is already 0 here, so an update that took zero to mean expired would wrongly end
    // this protection.
    f.UpdateInvulnerability();
    EXPECT_TRUE(f.IsInvulnerable());
}

// Two sides of three fight to the death by script; every actor's events match a hand count.
TEST_F(GameObjectDamageTest, ScriptedFightEndsWithHandCountedScores)
{
    // The fixture's three scores are dropped so that only the six fighters made here are being
    // counted.
    mode->GetScoringManager()->Clear();
    Fighter red[3], blue[3];
    GameActor redActors[3], blueActors[3];
    for (int i = 0; i < 3; ++i)
    {
        for (auto [f, a, team] : {std::tuple{&red[i], &redActors[i], 1}, std::tuple{&blue[i], &blueActors[i], 2}})
        {
            f->Create();
            mode->AddObject(f);
            a->SetKind(1);
            a->SetObject(f);
            f->SetActor(a);
            f->SetTeam(uint8_t(team));
            f->SetLife(10.0f);
            mode->GetScoringManager()->AddScore(a);
        }
    }
    // red[i] shoots blue[i] with 4 per shot; blue[i] shoots red[(i+1)%3] with 3 per shot, alternating.
    auto shoot = [](Fighter& from, Fighter& to, float amount) {
        // Dead fighters neither shoot nor get hit again, which keeps each death to one kill and
        // ends a blue fighter's fire once it falls.
        if (from.GetState() != GAMEOBJECT_ALIVE || to.GetState() != GAMEOBJECT_ALIVE)
            return;
        to.SetAttacker(&from);
        to.ApplyDamage(amount);
        // The script turns spent life into a kill itself, and the hit it builds has the scored bit
        // set so that both sides get their events.
        if (to.GetLife() <= 0.0f)
        {
            HitInfo hit{0, &from, 1};
            to.SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
        }
    };
    // In round three red[i] fires first, so blue[i] falls before it can shoot a third time. By
    // round four all of blue is dead and every call returns early, which shows that further rounds
    // add nothing.
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 3; ++i)
        {
            shoot(red[i], blue[i], 4.0f);
            shoot(blue[i], red[(i + 1) % 3], 3.0f);
        }
    // Blue takes 4, 4, then dies in the third round with 2 dealt (doubled for the kill); each red takes
    // two shots of 3 before its shooter dies.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(blue[i].GetState(), GAMEOBJECT_DESTROYED);
        const GameScore* r = redActors[i].GetScore();
        EXPECT_FLOAT_EQ(r->GetValue(7), 4.0f + 4.0f + 2.0f * 2.0f);
        EXPECT_EQ(r->GetCountFor(0), 1);
        const GameScore* b = blueActors[i].GetScore();
        // Damage received is the plain sum 4 + 4 + 2, without the doubling that the shooter's
        // total has.
        EXPECT_FLOAT_EQ(b->GetValue(6), 10.0f);
        EXPECT_EQ(b->GetCountFor(1), 1);
        EXPECT_FLOAT_EQ(b->GetValue(7), 6.0f);      // two shots of 3 before dying
        // Red's losses are checked one place further on because blue[i] aims at the next red
        // fighter, wrapping from 2 to 0. Each red fighter ends with 4 life.
        EXPECT_FLOAT_EQ(redActors[(i + 1) % 3].GetScore()->GetValue(6), 6.0f);
    }
    // These fighters and actors are locals, gone before TearDown runs, so their scores and mode
    // entries have to be removed here.
    mode->GetScoringManager()->Clear();
    for (int i = 0; i < 3; ++i)
    {
        mode->RemoveObjectEntry(&red[i]);
        mode->RemoveObjectEntry(&blue[i]);
    }
}

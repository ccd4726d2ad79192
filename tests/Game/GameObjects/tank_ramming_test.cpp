// Two enemy tanks of the medium sample build on the hills plateau in the game's match rules: one drives into
// the other's side at full throttle and keeps pushing. A tank is a compound with a manifold per touching part
// pair, but each body pair is one contact: the rammed tank's begins once and lasts while the pushing does, and
// the ramming damage comes once for that one contact.
#include "SampleTanksFixture.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"

#include <map>
#include <string>
#include <vector>

namespace
{
// The match rules with the switches a running match sets.
class RammingMode : public GameModeKelvo
{
public:
    void StartRunning()
    {
        m_matchRunning = true;
        m_resetDone = true;
    }
};

// Stands between a body and its listener: notes each call by the other body, then hands it on.
class RammingContactNotes : public CollisionListener
{
public:
    explicit RammingContactNotes(CollisionListener* next) : m_next(next) {}
    void OnCollisionBegin(PhysicsCollisionInfo& info) override
    {
        calls[info.GetPhysicsBodyB()] += 'B';
        m_next->OnCollisionBegin(info);
    }
    void OnCollisionContinue(PhysicsCollisionInfo& info) override
    {
        calls[info.GetPhysicsBodyB()] += 'C';
        m_next->OnCollisionContinue(info);
    }
    void OnCollisionEnd(PhysicsCollisionInfo& info) override
    {
        calls[info.GetPhysicsBodyB()] += 'E';
        m_next->OnCollisionEnd(info);
    }
    std::map<const PhysicsBody*, std::string> calls;

private:
    CollisionListener* m_next;
};

// The collision damage the match deals, by the object that takes it.
class RammingDamageNotes : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnDamage(GameObject* object, const DamageRecord& record) override
    {
        if (record.kind == 8)
            taken[object].push_back(record.amount);
    }
    void OnWeaponFired(GameObject*, int, float, float, const Vector3&) override {}
    std::map<const GameObject*, std::vector<float>> taken;
};

class TankRammingTest : public SampleTanksFixture
{
protected:
    GameMode* MakeMode() override { return new RammingMode(); }
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
    }
    void TearDown() override
    {
        if (mode)
            mode->SetGameListener(nullptr);
        SampleTanksFixture::TearDown();
    }
    void Step(TankObject* driver)
    {
        FrameTime = kTankStep;
        driver->throttleInput = 1.0f;
        mode->Update();
        mode->StepPhysics(0);
    }
};
} // namespace

TEST_F(TankRammingTest, APushingTankKeepsOneContactWithItsVictimAndRamsItOnce)
{
    // The rammer 25 m south of the victim, facing it (north, -Z); the victim broadside to it.
    TankObject* rammer = AddSampleTank(NewSampleDef("sample_medium", 0, 0.0f, 25.0f));
    TankObject* victim = AddSampleTank(NewSampleDef("sample_medium", 1, 0.0f, 0.0f));
    ASSERT_NE(rammer, nullptr);
    ASSERT_NE(victim, nullptr);
    victim->SetTransform(At(0.0f, victim->GetPosition().y, 0.0f, 1.5707964f));
    PhysicsBody* rammerBody = rammer->physicsTank->GetChassis();
    PhysicsBody* victimBody = victim->physicsTank->GetChassis();
    // Settled on the ground first: a tank set down from its spawn height may bounce once.
    for (int i = 0; i < 48; ++i)
    {
        FrameTime = kTankStep;
        mode->Update();
        mode->StepPhysics(0);
    }
    // Both take collision damage (the flag the match's collision rule asks for).
    rammer->SetCollisionDamage(true);
    victim->SetCollisionDamage(true);
    static_cast<RammingMode*>(mode)->StartRunning();
    RammingDamageNotes damage;
    mode->SetGameListener(&damage);
    CollisionListener* own = rammerBody->GetCollisionListener();
    RammingContactNotes notes(own);
    rammerBody->SetCollisionListener(&notes);
    // Eight seconds at full throttle: about three to reach the victim, the rest pushing it.
    for (int i = 0; i < 24 * 8; ++i)
        Step(rammer);
    rammerBody->SetCollisionListener(own);
    const std::string& tank = notes.calls[victimBody];
    ASSERT_FALSE(tank.empty()) << "the rammer reached its victim";
    EXPECT_EQ(tank[0], 'B');
    EXPECT_EQ(tank.find_first_not_of('C', 1), std::string::npos) << "one contact while pushing: " << tank;
    EXPECT_GT(tank.size(), 24u * 2u) << "pushed for seconds";
    EXPECT_TRUE(victimBody->IsTouching(rammerBody));
    // The blow struck at speed counts once for each side of the one contact; pushing on deals nothing more.
    EXPECT_EQ(damage.taken[rammer].size(), 1u);
    EXPECT_EQ(damage.taken[victim].size(), 1u);
}

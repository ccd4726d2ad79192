// The sample match's machine gun: the player's object mounts "mg_sample" in slot 0 through the game's weapon
// factory, auto-targets an enemy box 60 m ahead (set each step) with the trigger held, and the match's steps
// carry every hit to the box: 20 life a hit, destroyed (state 1) at 0 and a wreck (state 2) 4 s later. Heard
// through a sound layer, the gun loops its firing sound and shoots exactly as without one.
#include "tests/support/ScopedDataFolders.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
int SampleMatchReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

constexpr const char* kSampleGun = "WeaponCfg\n{\nname \"mg_sample\"\nid 0\nweaponHash MACHINEGUN\n"
                                   "damage_hp 20\nbulletTTL_s 3\nseconds_per_round 0.5\n}\n";

class SampleMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(SampleMatchReport);
        ClearObjectIds();
        ClearWeaponIds();
        ObjectLinker::Reset();
        folders = std::make_unique<ScopedDataFolders>();
        folders->root.Write("data/configs/weapons/mg_sample.cfg", kSampleGun);
        folders->root.Write("data/configs/weapons/weapons.lst", "mg_sample\n");
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        FrameTime = 1.0f / 24.0f;
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->CreatePhysicsWorld(nullptr);
        mode->CreateTeams();
    }
    void TearDown() override
    {
        if (mode->GetPhysicsWorld() && body)
            mode->GetPhysicsWorld()->RemoveBody(body.get());
        SetCurrentGameMode(nullptr);
        body.reset();
        shape.reset();
        WeaponMgr::GetInstance().Clear();
        folders.reset();
        ObjectLinker::Reset();
        ClearWeaponIds();
        ClearObjectIds();
        SetAssertAnswerOverride(nullptr);
    }
    // A unit that is shot at: it takes hit damage.
    class ShotAtObject : public GameObject
    {
    public:
        ShotAtObject() : GameObject(nullptr) {}
        bool TakesHitDamage() override { return true; }
    };
    GameObject* AddObject(int team, const Vector3& p)
    {
        auto* object = new ShotAtObject();
        Matrix at;
        at.SetTranslation(p);
        object->SetTransform(at);
        object->SetPosition(p);
        mode->AddObject(object);
        mode->GetTeamList()->SetObjectTeam(object, team);
        return object;
    }

    // Auto-targets the box each step with the trigger held while it lives, stepping the match until the box
    // has left it (12 s at most); every hit takes 20 life.
    template <typename Run> void RunAtTheBox(Machinegun* gun, GameObject* box, Run& run)
    {
        float life = box->GetLife();
        for (int step = 0; step < 24 * 12 && run.goneAt < 0; ++step)
        {
            const bool alive = run.deadAt < 0;
            gun->SetTarget(alive ? box : nullptr);
            gun->SetTrigger(alive);
            mode->GetPhysicsWorld()->Step(false);
            mode->Update();
            run.shots = gun->GetShotCount();
            if (!mode->GetObjects().Contains(box))
            {
                run.goneAt = step;
                break;
            }
            if (box->GetLife() < life)
            {
                EXPECT_FLOAT_EQ(life - box->GetLife(), 20.0f) << step;
                life = box->GetLife();
                ++run.hits;
            }
            if (run.deadAt < 0 && box->GetLife() <= 0.0f)
            {
                run.deadAt = step;
                // A dying object's bodies leave the world with it; this hand-made one is taken out here.
                mode->GetPhysicsWorld()->RemoveBody(body.get());
                body->SetCollisionObject(nullptr);
            }
        }
    }

    std::unique_ptr<ScopedDataFolders> folders;
    GameModeKelvo* mode = nullptr;
    std::unique_ptr<PhysicsShape> shape;
    std::unique_ptr<PhysicsBody> body;
};

// What one run of the sample set-up came to.
struct BoxRun
{
    int hits = 0, deadAt = -1, goneAt = -1;
    int shots = 0;
};

// Counts the 2D sources asked for and their plays and stops.
struct GunLoopLog : SoundServices
{
    struct Source : SoundSource2D
    {
        explicit Source(GunLoopLog* owner) : log(owner) {}
        ~Source() override { ++log->freed; }
        void Play() override
        {
            playing = true;
            ++log->plays;
        }
        void Pause() override { playing = false; }
        bool IsPlaying() override { return playing; }
        void StopChannel() override
        {
            log->stops += playing ? 1 : 0;
            playing = false;
        }
        void SetVolume(float v) override { log->volume = v; }
        GunLoopLog* log;
        bool playing = false;
    };
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    SoundSource2D* CreateSoundSource2D(const char*, bool looping) override
    {
        ++made;
        this->looping = looping;
        last = new Source(this);
        return last;
    }
    int made = 0, plays = 0, stops = 0, freed = 0;
    bool looping = false;
    float volume = 0.0f;
    Source* last = nullptr;
};

TEST_F(SampleMatchTest, TheAutoTargetedBoxTakesEveryHitAndLeavesTheMatch)
{
    GameObject* player = AddObject(0, Vector3(0.0f, 1.0f, 0.0f));
    auto* actor = new GameActor();
    mode->AddActor(actor);
    mode->AttachActor(actor, player);
    mode->SetPlayerActor(actor);

    GameObject* box = AddObject(1, Vector3(0.0f, 1.0f, -60.0f));
    box->SetLife(100.0f);
    shape.reset(PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f));
    Matrix at;
    at.SetTranslation(box->GetPosition());
    body = std::make_unique<PhysicsBody>(0.0f, at, shape.get(), 0x0200, 0x7FFF, false);
    body->SetCollisionObject(box);
    mode->GetPhysicsWorld()->AddBody(body.get());

    Weapon* weapon = player->AddWeapon(0, 0);
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->IsKindOfName("Machinegun"));
    auto* gun = static_cast<Machinegun*>(weapon);
    ASSERT_STREQ(gun->GetConfig()->name, "mg_sample");
    gun->SetAutoTarget(true);

    BoxRun run;
    RunAtTheBox(gun, box, run);
    EXPECT_EQ(run.hits, 5);
    ASSERT_GE(run.deadAt, 0);
    // Dead in one step, out of the match (state 2, then 3, removed and deleted) in the next.
    EXPECT_EQ(run.goneAt, run.deadAt + 1);
}

// The same match heard through a sound layer: the player's gun loops its firing sound while it fires, and
// every shot, hit and step of the box's end is what it was without one.
TEST_F(SampleMatchTest, ThePlayersGunLoopsItsSoundAndShootsAsBefore)
{
    BoxRun runs[2];
    GunLoopLog log;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "no sound layer" : "a sound layer");
        TearDown();
        SetUp();
        SetSoundServices(pass == 1 ? &log : nullptr);
        SeedGlobalRandom(77);
        GameObject* player = AddObject(0, Vector3(0.0f, 1.0f, 0.0f));
        auto* actor = new GameActor();
        mode->AddActor(actor);
        mode->AttachActor(actor, player);
        mode->SetPlayerActor(actor);
        GameObject* box = AddObject(1, Vector3(0.0f, 1.0f, -60.0f));
        box->SetLife(100.0f);
        shape.reset(PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f));
        Matrix at;
        at.SetTranslation(box->GetPosition());
        body = std::make_unique<PhysicsBody>(0.0f, at, shape.get(), 0x0200, 0x7FFF, false);
        body->SetCollisionObject(box);
        mode->GetPhysicsWorld()->AddBody(body.get());
        auto* gun = static_cast<Machinegun*>(player->AddWeapon(0, 0));
        ASSERT_NE(gun, nullptr);
        gun->SetAutoTarget(true);
        RunAtTheBox(gun, box, runs[pass]);
        if (pass == 1)
        {
            EXPECT_EQ(log.made, 1);
            EXPECT_TRUE(log.looping);
            EXPECT_FLOAT_EQ(log.volume, 0.5f);
            EXPECT_EQ(log.plays, 1) << "one loop for the whole burst";
            EXPECT_EQ(log.stops, 1) << "stopped once the box was dead and the trigger let go";
            EXPECT_EQ(gun->GetFiringSound(), log.last);
        }
        SetSoundServices(nullptr);
    }
    // The gun and its source go with the match while the log still stands.
    TearDown();
    SetUp();
    EXPECT_EQ(log.freed, 1);
    EXPECT_EQ(runs[0].hits, 5);
    EXPECT_EQ(runs[1].hits, runs[0].hits);
    EXPECT_EQ(runs[1].deadAt, runs[0].deadAt);
    EXPECT_EQ(runs[1].goneAt, runs[0].goneAt);
    EXPECT_EQ(runs[1].shots, runs[0].shots);
}
} // namespace

// The machine gun's firing loop as the sound layer hears it: one looping 2D source at volume 0.5 for a gun
// whose owner a player drives, made when the gun joins the object or the driver stops being a computer,
// playing while the gun fires, stopped when firing ends, released with the gun or when a computer takes
// over; nothing without a sound layer, and the shots the same either way.
#include "tests/GameObjects/ShotsFixture.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records the 2D sources asked for and what is done to them as words stamped with the update they fell in
// ("make 0.5 loop@0", "play@1", "stop@49", "free@50"); "none@N" is an ask answered with no source.
struct GunSoundLog : SoundServices
{
    struct Source : SoundSource2D
    {
        explicit Source(GunSoundLog* owner) : log(owner) {}
        ~Source() override
        {
            log->Note("free");
            --log->live;
        }
        void Play() override
        {
            playing = true;
            log->Note("play");
        }
        void Pause() override { playing = false; }
        bool IsPlaying() override { return playing; }
        void StopChannel() override
        {
            if (playing)
                log->Note("stop");
            playing = false;
        }
        void SetVolume(float v) override { volume = v; }
        GunSoundLog* log;
        bool playing = false;
        float volume = 1.0f;
    };

    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    SoundSource2D* CreateSoundSource2D(const char* sampleName, bool looping) override
    {
        if (!available)
        {
            Note("none");
            return nullptr;
        }
        lastSample = sampleName ? sampleName : "";
        auto* source = new Source(this);
        ++live;
        last = source;
        Note(looping ? "make loop" : "make once");
        return source;
    }
    // The volume is set right after the source is made; it is read from the last one.
    void Note(const char* word) { words += std::string(word) + "@" + std::to_string(step) + " "; }

    bool available = true;
    int step = 0;
    int live = 0;
    Source* last = nullptr;
    std::string lastSample;
    std::string words;
};

// A mode whose weapon factory makes a machine gun of the test's record, as the game's does for vehicles.
class GunMode : public GameMode
{
public:
    Weapon* CreateWeapon(int /*weaponId*/) override { return new Machinegun(config); }
    WeaponCfg* config = nullptr;
};

class MachinegunSoundTest : public ShotsTest
{
protected:
    GameMode* MakeMode() override
    {
        auto* gunMode = new GunMode();
        gunMode->config = &cfg;
        return gunMode;
    }
    void SetUp() override
    {
        cfg = WeaponCfg();
        log.available = true;
        log.step = log.live = 0;
        log.last = nullptr;
        log.lastSample.clear();
        log.words.clear();
        owner = nullptr;
        actor = nullptr;
        wasFiring = false;
        cfg.weaponHash = FindWeaponClassCode("Machinegun");
        cfg.damage_hp = 20.0f;
        cfg.bulletTTL_s = 3.0f;
        cfg.seconds_per_round = 0.5f;
        ShotsTest::SetUp();
        ClearWeaponIds();
        SetSoundServices(&log);
    }
    void TearDown() override
    {
        ShotsTest::TearDown(); // the mode goes with its objects and their guns
        SetSoundServices(nullptr);
        ClearWeaponIds();
    }

public: // the table's rows reach these through a reference
    GameMode* Mode() { return mode; }
    ShotUnit* NewUnit() { return AddObject(0, Vector3(0.0f, 1.0f, 0.0f)); }
    // The owner, driven by a player or a computer (or by no one), carrying the gun in slot 0.
    Machinegun* Arm(int actorKind)
    {
        owner = AddObject(0, Vector3(0.0f, 1.0f, 0.0f));
        if (actorKind >= 0)
        {
            actor = new GameActor();
            mode->AddActor(actor);
            if (actorKind != ACTOR_KIND_AI)
                actor->SetKind(actorKind);
            mode->AttachActor(actor, owner);
        }
        return static_cast<Machinegun*>(owner->AddWeapon(0, 0));
    }
    // n updates of the gun, each stamped in the log; a change of the gun's firing since the last update is
    // noted as "fire" or "idle" after the update.
    void Run(Machinegun* gun, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ++log.step;
            gun->UpdateShots();
            if (gun->IsFiring() != wasFiring)
                log.Note(gun->IsFiring() ? "fire" : "idle");
            wasFiring = gun->IsFiring();
        }
    }
    WeaponCfg cfg;
    GunSoundLog log;
    ShotUnit* owner = nullptr;
    GameActor* actor = nullptr;
    bool wasFiring = false;
};
} // namespace

TEST_F(MachinegunSoundTest, TheFiringLoopFollowsTheTriggerTheBudgetAndTheDriver)
{
    struct Row
    {
        const char* what;
        std::function<void(MachinegunSoundTest&)> run;
        const char* words;
        int liveAfter; // sources still held when the row ends
    };
    const Row rows[] = {
        {"player-owned, trigger held 2 s, released",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 48);
             gun->SetTrigger(false);
             t.Run(gun, 2);
         },
         "make loop@0 play@1 fire@1 stop@49 idle@49 ", 1},
        {"the budget runs out while held, then refilled and held again",
         [](MachinegunSoundTest& t) {
             t.cfg.reloadTime = 0.52f; // empty in the 13th update of 1/24 s
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 13);
             gun->SetTrigger(true); // below 0: no fire
             t.Run(gun, 12);        // refilled to 0.48 s
             gun->SetTrigger(true);
             t.Run(gun, 2);
         },
         "make loop@0 play@1 fire@1 stop@13 idle@13 play@26 fire@26 ", 1},
        {"owner's actor is a computer",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_AI);
             gun->SetTrigger(true);
             t.Run(gun, 3);
             gun->CreateSounds();
         },
         "fire@1 ", 0},
        {"owner with no actor",
         [](MachinegunSoundTest& t) { t.Arm(-1); },
         "make loop@0 ", 1},
        {"owner's actor becomes a computer, then the player again",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 1);
             t.actor->SetKind(ACTOR_KIND_AI);
             t.Run(gun, 1);
             t.actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
             t.actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
             t.Run(gun, 1);
         },
         "make loop@0 play@1 fire@1 stop@1 free@1 make loop@2 play@3 ", 1},
        {"a computer's gun passes to the player",
         [](MachinegunSoundTest& t) {
             t.Arm(ACTOR_KIND_AI);
             t.Mode()->SetPlayerActor(t.actor);
         },
         "make loop@0 ", 1},
        {"StopFiring",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 1);
             gun->StopFiring();
             gun->StopFiring();
         },
         "make loop@0 play@1 fire@1 stop@1 ", 1},
        {"the owner disabled while the gun fires, then enabled again",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 1);
             t.Mode()->DisableObject(t.owner); // the match's weapon pass skips the gun from now on
             t.Mode()->EnableObject(t.owner);
             t.Run(gun, 1);
         },
         "make loop@0 play@1 fire@1 stop@1 play@2 ", 1},
        {"the gun removed from its owner",
         [](MachinegunSoundTest& t) {
             Machinegun* gun = t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             gun->SetTrigger(true);
             t.Run(gun, 1);
             t.owner->RemoveWeapon(gun);
         },
         "make loop@0 play@1 fire@1 stop@1 free@1 ", 0},
        {"the gun destroyed",
         [](MachinegunSoundTest& t) {
             auto gun = std::make_unique<Machinegun>(&t.cfg);
             gun->SetOwner(t.NewUnit());
             gun->CreateSounds();
             gun->CreateSounds(); // no second source
             gun->SetTrigger(true);
             t.Run(gun.get(), 1);
             gun.reset();
         },
         "make loop@0 play@1 fire@1 stop@1 free@1 ", 0},
        {"the owner's removal takes its guns' sources",
         [](MachinegunSoundTest& t) {
             t.Arm(ACTOR_KIND_LOCAL_PLAYER);
             t.owner->ClearWeapons();
         },
         "make loop@0 free@0 ", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        row.run(*this);
        EXPECT_EQ(log.words, row.words);
        EXPECT_EQ(log.live, row.liveAfter);
        if (log.last && log.live > 0)
        {
            EXPECT_EQ(log.lastSample, "data/sounds/weapons/machinegun.wav");
            EXPECT_FLOAT_EQ(log.last->volume, 0.5f);
        }
    }
}

// With no sound layer (or a sample that does not load) the gun stays silent without asking again each
// update, and fires exactly as a gun with its loop does.
TEST_F(MachinegunSoundTest, NoSoundLayerLeavesTheGunSilentAndItsShotsUnchanged)
{
    std::vector<int> shots[2];
    std::vector<Vector3> ends[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        TearDown();
        SetUp();
        log.available = pass == 1;
        SeedGlobalRandom(1234);
        Machinegun* gun = Arm(ACTOR_KIND_LOCAL_PLAYER);
        gun->SetTrigger(true);
        for (int i = 0; i < 48; ++i)
        {
            Run(gun, 1);
            shots[pass].push_back(gun->GetShotCount());
        }
        gun->SetTrigger(false);
        Run(gun, 2);
        actor->SetKind(ACTOR_KIND_AI);
        actor->SetKind(ACTOR_KIND_LOCAL_PLAYER); // a new loop is asked for once the gun let its own go
        for (uint32_t i = 0; i < gun->GetPoolSize(); ++i)
            ends[pass].push_back(gun->GetBullet(int(i)).position);
        if (pass == 0)
        {
            EXPECT_EQ(log.words, "none@0 fire@1 idle@49 none@50 ");
            EXPECT_TRUE(gun->AreSoundsCreated());
            EXPECT_EQ(gun->GetFiringSound(), nullptr);
        }
    }
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_GT(shots[0].back(), 3);
}

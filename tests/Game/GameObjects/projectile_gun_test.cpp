// The projectile gun on a stand-in owner in a headless physics world: its clip and reload, its ammunition
// entries, the live projectiles' contact rule, and its network state.
#include "tests/GameObjects/ShotsFixture.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/LiveProjectileHooks.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "support/FrameStep.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// A plain object that notes the steps at which its weapons fired and the cards it was told about.
class GunStand : public ShotUnit
{
public:
    void OnWeaponFired(Weapon*) override { shots.push_back(step); }
    void OnStackEvent(CardCfg* card, int selected, bool) override { events.push_back({card ? card->cardId : -1, selected}); }
    std::vector<int> shots;
    std::vector<std::pair<int, int>> events;
    int step = 0;
};

class ProjectileGunTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        ProjectileGun::ResetComplaintClock();
        config.magSize_int = 3;
        config.seconds_per_round = 0.5f;
        config.reloadTime = 4.0f;
        config.weaponFireType = 1;
        stand = AddObject<GunStand>(1, Vector3(0, 10, 10));
        for (int i = 0; i < 3; ++i)
        {
            cards[i].cardId = 100 + i;
            entries[i].card = &cards[i];
            entries[i].kindIndex = i;
        }
    }
    void TearDown() override
    {
        DeleteAllProjectiles();
        ShotsTest::TearDown();
    }
    std::unique_ptr<ProjectileGun> MakeGun()
    {
        auto gun = std::make_unique<ProjectileGun>(&config);
        gun->SetOwner(stand);
        return gun;
    }
    void Step(ProjectileGun& gun)
    {
        gun.UpdateShots();
        ++stand->step;
    }

    WeaponCfg config;
    GunStand* stand = nullptr;
    CardCfg cards[3];
    ProjectileParams entries[3];
};
// A mode that notes what its tutorial hook was told.
class TutorialNotesMode : public GameMode
{
public:
    void OnTutorialEvent(GameObject* object, int value) override { calls.push_back({object, value}); }
    std::vector<std::pair<GameObject*, int>> calls;
};

class ProjectileGunTutorialTest : public ProjectileGunTest
{
protected:
    GameMode* MakeMode() override { return new TutorialNotesMode(); }
};
} // namespace

TEST_F(ProjectileGunTutorialTest, EveryShotTellsTheTutorialHookItsOwnerAndSoundIndex)
{
    auto gun = MakeGun();
    auto* notes = static_cast<TutorialNotesMode*>(mode);
    for (int i = 0; i < 24; ++i)
    {
        gun->SetTrigger(true);
        Step(*gun);
    }
    // Two shots in a second (0.5 s apart), each told to the hook with the owner; a plain owner has no
    // build, so its shot sound is the first.
    ASSERT_EQ(notes->calls.size(), stand->shots.size());
    ASSERT_EQ(notes->calls.size(), 2u);
    for (const auto& call : notes->calls)
    {
        EXPECT_EQ(call.first, stand);
        EXPECT_EQ(call.second, 0);
    }
}

TEST_F(ProjectileGunTest, AClipLeavesHalfASecondApartThenReloads)
{
    // Fire type 1 pressed on every step (one shot per press), and type 3 pressed once (fires on to the
    // end of the clip): both give three shots 0.5 s apart, then the clip reloads for 4 s.
    for (int type : {1, 3})
    {
        config.weaponFireType = type;
        stand->shots.clear();
        stand->step = 0;
        auto gun = MakeGun();
        EXPECT_EQ(gun->GetClipRounds(), 3);
        int reloadedAt = -1;
        for (int i = 0; i < 8 * 24; ++i)
        {
            if (type == 1 || i == 0)
                gun->SetTrigger(true);
            Step(*gun);
            if (reloadedAt < 0 && stand->shots.size() == 3 && gun->GetClipRounds() == 3)
                reloadedAt = stand->step;
        }
        ASSERT_GE(stand->shots.size(), 3u) << type;
        const std::vector<int>& s = stand->shots;
        EXPECT_EQ(s[0], 0) << type;
        EXPECT_NEAR((s[1] - s[0]) * kStep, 0.5f, kStep + 1e-4f) << type;
        EXPECT_NEAR((s[2] - s[1]) * kStep, 0.5f, kStep + 1e-4f) << type;
        EXPECT_NEAR((reloadedAt - s[2]) * kStep, 4.0f, 2 * kStep + 1e-4f) << type;
        // Type 1 pressed on every step starts the next clip at once; type 3 waits for a new press.
        EXPECT_EQ(s.size(), type == 1 ? 6u : 3u) << type;
        if (type == 1)
        {
            EXPECT_EQ(s[3], reloadedAt) << type;
        }
        EXPECT_EQ(GetLiveProjectiles().Length(), static_cast<int>(s.size())) << type;
    }
    // Deleting the gun took its shots along.
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);
}

TEST_F(ProjectileGunTest, ReloadProgressAndClipSizeStayUsableForDegenerateConfigurations)
{
    struct Case
    {
        float reloadTime;
        int magazine;
        int clip;
    } cases[] = {{4.0f, 3, 3}, {0.0f, 3, 3}, {-1.0f, 2, 2}, {4.0f, 0, 1}, {4.0f, -5, 1}};
    for (const Case& c : cases)
    {
        config.reloadTime = c.reloadTime;
        config.magSize_int = c.magazine;
        auto gun = MakeGun();
        EXPECT_EQ(gun->GetClipRounds(), c.clip) << c.reloadTime << " " << c.magazine;
        gun->BeginReload();
        EXPECT_FLOAT_EQ(gun->GetReadyFraction(), c.reloadTime > 0.0f ? 0.0f : 1.0f) << c.reloadTime;
        // Whatever the numbers, the gun comes back loaded with a full clip.
        for (int i = 0; i < 5 * 24 && gun->GetClipRounds() == 0; ++i)
            Step(*gun);
        EXPECT_EQ(gun->GetClipRounds(), c.clip) << c.reloadTime << " " << c.magazine;
        EXPECT_TRUE(gun->IsReady());
    }
}

TEST_F(ProjectileGunTest, SpreadSettlesAtRestWidensInFastMotionAndJumpsWideOnAHit)
{
    config.accuracyMax_mperm = 0.01f; // narrow, at rest
    config.accuracyMin_mperm = 0.05f; // wide, in fast motion
    config.aiming_s = 1.0f;
    auto gun = MakeGun();
    EXPECT_FLOAT_EQ(gun->GetDispersion(), 0.0f);
    struct Case
    {
        float speed; // metres per second
        float spread;
    } cases[] = {{20.0f, 0.05f}, {0.0f, 0.01f}, {4.0f, 0.03f}, {0.5f, 0.01f}};
    for (const Case& c : cases)
    {
        stand->SetSpeed(c.speed);
        for (int i = 0; i < 30; ++i) // a little over aiming_s
            Step(*gun);
        EXPECT_NEAR(gun->GetDispersion(), c.spread, 1e-5f) << c.speed;
    }
    gun->SetSpreadBloom(0.5f);
    gun->SetDispersionBoost(1.0f);
    EXPECT_FLOAT_EQ(gun->GetDispersion(), 0.05f);
    EXPECT_FLOAT_EQ(gun->GetSpreadBloom(), 0.0f);
}

TEST_F(ProjectileGunTest, NextEntryWrapsAndReloadsWhileAKeyOrAnIndexPastTheListDoNot)
{
    auto gun = MakeGun();
    for (ProjectileParams& e : entries)
        gun->AddAmmoType(&e);
    gun->AddAmmoType(&entries[0]); // already there
    ASSERT_EQ(gun->ammoTypes.Length(), 3);
    gun->SelectAmmoByIndex(2, false);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 2);
    EXPECT_TRUE(gun->IsReady()) << "a first choice is no switch";

    gun->SelectAmmoByIndex(-1, false);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 0);
    EXPECT_EQ(gun->GetClipRounds(), 0);
    EXPECT_FALSE(gun->IsReady());
    EXPECT_TRUE(gun->ammoSwitched);
    const std::vector<std::pair<int, int>> told = {{102, 1}, {102, 0}, {100, 1}};
    EXPECT_EQ(stand->events, told);

    gun->SelectAmmoByIndex(3, false);
    gun->SelectAmmoByIndex(99, false);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 0);

    gun->SelectAmmoByKey(101);
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 1);
    EXPECT_TRUE(gun->IsReady());
    gun->SelectAmmoByKey(7); // no such card: no change, still ready
    EXPECT_EQ(gun->GetSelectedAmmoIndex(), 1);

    gun->RemoveAmmoType(&entries[1]);
    EXPECT_EQ(gun->selectedAmmo, nullptr);
    EXPECT_EQ(gun->ammoTypes.Length(), 2);
    EXPECT_EQ(gun->ammoTypes[1], &entries[2]);
}

TEST_F(ProjectileGunTest, LimitedEntryRunningOutFallsBackToTheFirstAndCountsNeedASelection)
{
    auto gun = MakeGun();
    // No selection: the counts and the consumption touch nothing.
    gun->ConsumeAmmo(1);
    gun->SetAmmoCount(5);
    EXPECT_EQ(gun->GetAmmoCount(), 0);
    EXPECT_EQ(gun->GetAmmoLeft(), -1);
    Step(*gun);

    entries[1].amount = 2.0f; // limited
    entries[1].count = 1;
    entries[1].kindCode = PROJECTILE_CODE_APCR;
    gun->AddAmmoType(&entries[0]);
    gun->AddAmmoType(&entries[1]);
    gun->SelectAmmoByKey(101);
    EXPECT_EQ(gun->GetAmmoLeft(), 1);
    EXPECT_EQ(gun->GetAmmoKind(), PROJECTILE_CODE_APCR);
    gun->SetTrigger(true);
    Step(*gun);
    EXPECT_EQ(stand->shots.size(), 1u);
    EXPECT_EQ(entries[1].count, 0);
    EXPECT_EQ(gun->selectedAmmo, &entries[0]);
    EXPECT_EQ(gun->GetAmmoLeft(), -1); // unlimited

    // Put back with nothing left, it cannot fire and gives way at the next step.
    gun->SelectAmmo(&entries[1]);
    EXPECT_FALSE(gun->IsReady());
    Step(*gun);
    EXPECT_EQ(gun->selectedAmmo, &entries[0]);
}

TEST_F(ProjectileGunTest, ShellReportsEachBodyItPassesAndEndsWhenItsWeightsExceedTheLimit)
{
    // Limit 1.5: a tank (1.0) then an intact prop (1.2) is two reports and the end at the prop; a struck
    // prop (0.5) leaves exactly 1.5, not above the limit, and the shell flies on.
    GameObject* tank = AddObject(2, Vector3(0, 10, -5));
    AddBox(tank, Vector3(0, 10, -5), 1.0f);
    EnvObject prop;
    AddBox(&prop, Vector3(0, 10, -15), 1.0f);
    entries[0].passThroughLimit = 1.5f;

    struct Seen
    {
        CollisionObject* struck;
        Vector3 direction;
        float flight;
        bool projectile;
    };
    std::vector<Seen> seen;
    ShotMessageLog log(10005, [&](Message* m) {
        const ImpactRecord* impact = static_cast<Message_WeaponHit*>(m)->hitRecord;
        seen.push_back({impact->hitObject, impact->hitDirection, impact->timeOfFlight, impact->projectile != nullptr});
    });
    mode->GetMessageSystem().AddListener(&log);
    for (int hitState : {0, 1})
    {
        seen.clear();
        prop.SetHitState(hitState);
        auto gun = MakeGun();
        gun->AddAmmoType(&entries[0]);
        gun->SelectAmmoByIndex(0, false);
        ASSERT_TRUE(gun->FireAt(Vector3(0, 10, 0), Vector3(0, 0, -240)));
        for (int i = 0; i < 4; ++i)
            UpdateAllProjectiles();
        ASSERT_EQ(seen.size(), 2u) << hitState;
        EXPECT_EQ(seen[0].struck, static_cast<CollisionObject*>(tank));
        EXPECT_EQ(seen[1].struck, static_cast<CollisionObject*>(&prop));
        EXPECT_NEAR(seen[1].direction.z, -1.0f, 1e-4f);
        EXPECT_NEAR(seen[0].flight, kStep, 1e-4f);
        EXPECT_NEAR(seen[1].flight, 2 * kStep, 1e-4f);
        EXPECT_TRUE(seen[0].projectile && seen[1].projectile);
        EXPECT_EQ(GetLiveProjectiles().Length(), hitState == 0 ? 0 : 1) << hitState;
        DeleteAllProjectiles();
    }
    // A shell that pierces a great deal of armour still ends in the tank: millimetres are not its limit.
    entries[1].values[CARD_PARAM_PENETRATION] = 170.0f;
    seen.clear();
    auto gun = MakeGun();
    gun->AddAmmoType(&entries[1]);
    gun->SelectAmmoByIndex(0, false);
    ASSERT_TRUE(gun->FireAt(Vector3(0, 10, 0), Vector3(0, 0, -240)));
    for (int i = 0; i < 4; ++i)
        UpdateAllProjectiles();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].struck, static_cast<CollisionObject*>(tank));
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);
    mode->GetMessageSystem().RemoveListener(&log);
}

TEST_F(ProjectileGunTest, ShellsEndSilentlyInTheAirAndAtOnceOnTheGroundAndAnEntrylessShellStopsAtTheFirstBody)
{
    GameObject* tank = AddObject(2, Vector3(0, 10, -5));
    AddBox(tank, Vector3(0, 10, -5), 1.0f);
    int reports = 0;
    ShotMessageLog log(10005, [&](Message*) { ++reports; });
    mode->GetMessageSystem().AddListener(&log);
    auto gun = MakeGun();
    auto other = MakeGun();

    // No entry: limit 0, the tank stops it.
    gun->FireAt(Vector3(0, 10, 0), Vector3(0, 0, -240));
    UpdateAllProjectiles();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);

    // Straight down onto the ground plane: reported, ended.
    gun->FireAt(Vector3(30, 5, 0), Vector3(0, -240, 0));
    UpdateAllProjectiles();
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);

    // Deleting a gun deletes its own shots only.
    const Vector3 start(30, 5, 0);
    const Vector3 up(0, 240, 0);
    Projectile* mine = gun->FireProjectile(&start, &up, false);
    other->FireProjectile(&start, &up, false);
    other.reset();
    ASSERT_EQ(GetLiveProjectiles().Length(), 1);
    EXPECT_EQ(GetLiveProjectiles()[0], mine);

    // A shell whose life runs out in the air ends without a report.
    mine->life = kStep * 0.5f;
    UpdateAllProjectiles();
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);
    EXPECT_EQ(reports, 2);
    mode->GetMessageSystem().RemoveListener(&log);
}

TEST_F(ProjectileGunTest, TheModesWeaponStepFliesTheLiveShells)
{
    InstallLiveProjectileHooks();
    auto gun = MakeGun();
    gun->FireAt(Vector3(0, 10, 0), Vector3(0, 0, -240));
    mode->UpdateWeapons();
    EXPECT_NEAR(GetLiveProjectiles()[0]->position.z, -10.0f, 1e-3f);
    GetLiveProjectileHooks() = LiveProjectileHooks();
}

TEST_F(ProjectileGunTest, StateReadsAreBoundedAndIgnoreWhatTheGunCannotHold)
{
    auto gun = MakeGun();
    for (ProjectileParams& e : entries)
        gun->AddAmmoType(&e);
    gun->SelectAmmoByIndex(1, false);
    gun->shotsInClip = 2;
    gun->aimDirection = Vector3(0, 0.6f, -0.8f);

    DataBufferExpandable out(64);
    gun->WriteFullState(out, false);
    gun->WriteUpdate(out, true);
    ASSERT_EQ(out.GetPos(), 2 + 12 + 1 + 12);
    auto copy = MakeGun();
    for (ProjectileParams& e : entries)
        copy->AddAmmoType(&e);
    DataBuffer in(out.GetData(), out.GetPos());
    copy->ReadFullState(in, false);
    copy->ReadUpdate(in, true);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(copy->GetSelectedAmmoIndex(), 1);
    EXPECT_EQ(copy->GetClipRounds(), 2);
    EXPECT_NEAR(copy->aimDirection.y, 0.6f, 1e-5f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        uint8_t shots, index;
        Vector3 aim;
        int length;
        int clip, selected;
        float aimY;
    } cases[] = {
        {9, 2, Vector3(0, 1, 0), 14, 3, 2, 1.0f},      // shots beyond the clip: a full clip
        {1, 200, Vector3(0, 2, 0), 14, 1, 1, 1.0f},    // an index past the list: no change; aim made unit
        {1, 0, Vector3(nan, 0, 0), 14, 1, 0, 0.6f},    // a non-finite aim is refused
        {0, 0, Vector3(0, 0, 0), 14, 0, 0, 0.6f},      // and a zero one
        {2, 2, Vector3(0, 1, 0), 13, 3, 1, 0.6f},      // a short block changes nothing
    };
    for (const Case& c : cases)
    {
        copy->SelectAmmoByIndex(1, false);
        copy->shotsInClip = 3;
        copy->aimDirection = Vector3(0, 0.6f, -0.8f);
        DataBufferExpandable block(64);
        block.WriteUInt8(c.shots);
        block.WriteUInt8(c.index);
        block.WriteVector3(c.aim);
        DataBuffer read(block.GetData(), c.length);
        copy->ReadFullState(read, false);
        EXPECT_EQ(copy->GetClipRounds(), c.length < 14 ? 3 : c.clip) << int(c.shots) << " " << int(c.index);
        EXPECT_EQ(copy->GetSelectedAmmoIndex(), c.selected) << int(c.index);
        EXPECT_NEAR(copy->aimDirection.y, c.aimY, 1e-5f) << int(c.index);
    }
}

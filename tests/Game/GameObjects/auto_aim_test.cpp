// The player's auto-aim lock, rule by rule, over the hills map's physics world: a shooter whose gun points
// where the test says and that records what it is handed, enemy boxes placed at exact angles and distances
// from the camera (floating at the camera's height, so nothing but what a row asks is in the way), and the
// match camera placed by hand. Each table row is one rule of the lock: the score and its ties, the range, the
// acquire and keep windows (zoomed and not), the gun's alignment, the option, a destroyed target, the lead,
// the view ray's length by machine tier, the camera's kind; then the ray filter's table.
#include "TankFixture.h"

#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"
#include "support/Pi.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The followed object: its first weapon (none when `armed` is off), the muzzle placed and pointed by the
// test, and every direction the aim hands it.
class AimShooter : public GameObject
{
public:
    AimShooter()
    {
        m_direction = Vector3(0.0f, 0.0f, -1.0f);
        weapon.slot = 0;
    }
    Weapon* FindWeaponInSlot(int slot) override { return armed && slot == 0 ? &weapon : nullptr; }
    void GetWeaponMuzzle(Weapon* w, Vector3& position, Vector3& direction, int) override
    {
        ++muzzleQueries;
        queriedWithoutWeapon += w ? 0 : 1;
        position = muzzle;
        direction = muzzleDirection;
    }
    void SetPointingTarget(Vector3 direction) override
    {
        ++pointed;
        handed = direction;
    }
    float GetAutoAimRange() override { return range; }
    void Face(const Vector3& direction) { m_direction = direction; }

    Weapon weapon;
    bool armed = true;
    Vector3 muzzle;
    Vector3 muzzleDirection{0.0f, 0.0f, -1.0f};
    float range = 300.0f;
    int pointed = 0;
    Vector3 handed;
    int muzzleQueries = 0;
    int queriedWithoutWeapon = 0;
};

// An enemy stand-in: a box of the given half size that takes hits, heading -Z.
class AimTarget : public GameObject
{
public:
    explicit AimTarget(const Vector3& half) : box(half * -1.0f, half)
    {
        m_hitDamage = 1;
        m_direction = Vector3(0.0f, 0.0f, -1.0f);
    }
    const BoundingBox& GetLocalBounds() override { return box; }
    void Face(const Vector3& direction) { m_direction = direction; }
    BoundingBox box;
};

// A level direction `yaw` radians to the left of -Z, raised by `pitch`.
Vector3 Heading(float yaw, float pitch = 0.0f)
{
    return Vector3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
}

class AutoAimTest : public HillsFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mode->CreateTeams();
        shooter = std::make_unique<AimShooter>();
        shooter->SetPosition(Vector3(0.0f, kPlateauHeight + 1.0f, 0.0f));
        shooter->muzzle = shooter->GetPosition() + Vector3(0.0f, 1.5f, -2.0f);
        mode->GetTeamList()->SetObjectTeam(shooter.get(), 0);
        // High above the plateau behind the shooter, so that rows far out see over the hills.
        camera = new GameCamera();
        camera->position = kEye;
        camera->mode = CAMERA_MODE_DRIVING;
        camera->target = shooter.get();
        Look(Vector3(0.0f, 0.0f, -1.0f));
        mode->SetCamera(camera); // owned by the mode
        savedOption = GetSettings().options.autoAimEnabled;
        GetSettings().options.autoAimEnabled = true;
        savedTier = g_GraphicsInfo.qualityTier;
        g_GraphicsInfo.qualityTier = 0;
        aimer = AutoAimer::GetInstance();
        aimer->Reset();
    }
    void TearDown() override
    {
        if (aimer)
            aimer->Reset();
        GetSettings().options.autoAimEnabled = savedOption;
        g_GraphicsInfo.qualityTier = savedTier;
        // Before the mode: it would delete what is still in its list, and the shooter's weapon listens to it.
        targets.clear();
        shooter.reset();
        HillsFixture::TearDown();
    }
    void Look(const Vector3& forward)
    {
        camera->forward = forward.Normalized();
        camera->orientation.SetDirection(camera->forward);
    }
    // An enemy (or a friend) of the shooter `distance` from the camera, `yaw` to the left of the view's
    // -Z and `rise` above the camera's height; enabled and in the mode's list after those made before it.
    AimTarget* Add(float yaw, float distance, float rise = 0.0f, Vector3 half = Vector3(1.5f, 1.0f, 3.0f),
                   int team = 1)
    {
        targets.push_back(std::make_unique<AimTarget>(half));
        AimTarget* t = targets.back().get();
        t->SetPosition(kEye + Heading(yaw) * distance + Vector3(0.0f, rise, 0.0f));
        mode->AddObject(t);
        mode->GetTeamList()->SetObjectTeam(t, team);
        mode->EnableObject(t);
        return t;
    }
    // Only the given targets take part.
    void OnlyEnabled(std::initializer_list<AimTarget*> on)
    {
        for (auto& t : targets)
            t->SetEnabled(false);
        for (AimTarget* t : on)
            t->SetEnabled(true);
    }
    GameObject* Search(float range = 300.0f)
    {
        return aimer->FindTarget(shooter.get(), camera->forward, AUTO_AIM_SEARCH_CONE, AUTO_AIM_SEARCH_CONE, range);
    }
    // A fresh lock on `target` as the update makes one.
    void LockOn(AimTarget* target)
    {
        aimer->Reset();
        aimer->target = target;
    }

    static inline const Vector3 kEye{0.0f, kPlateauHeight + 40.0f, 8.0f};
    std::unique_ptr<AimShooter> shooter;
    std::vector<std::unique_ptr<AimTarget>> targets;
    GameCamera* camera = nullptr;
    AutoAimer* aimer = nullptr;
    bool savedOption = false;
    int32_t savedTier = 0;
};
} // namespace

TEST_F(AutoAimTest, TheSearchTakesTheLowestScoreThenTheSmallerYawThenTheLaterObject)
{
    // 61 m gives a score of 4539.6 and 71 m 7158.2: floating-point noise cannot cross an integer.
    AimTarget* twoLeft = Add(2.0f * kDeg, 61.0f);
    AimTarget* oneRight = Add(-1.0f * kDeg, 61.0f);
    AimTarget* firstOfPair = Add(2.0f * kDeg, 61.0f);
    AimTarget* laterOfPair = Add(-2.0f * kDeg, 61.0f);
    AimTarget* firstMirrored = Add(-2.0f * kDeg, 71.0f);
    AimTarget* laterMirrored = Add(2.0f * kDeg, 71.0f);
    AimTarget* nearButOff = Add(3.0f * kDeg, 50.0f);
    AimTarget* farInLine = Add(0.0f, 61.0f);
    struct Row
    {
        const char* name;
        std::vector<AimTarget*> enabled;
        AimTarget* expected;
    };
    const Row rows[] = {
        {"equal score: the smaller yaw deviation", {twoLeft, oneRight}, oneRight},
        {"equal score and deviation: the later in the list", {firstOfPair, laterOfPair}, laterOfPair},
        {"the same, mirrored: still the later", {firstMirrored, laterMirrored}, laterMirrored},
        {"a lower score beats a smaller deviation", {nearButOff, farInLine}, nearButOff},
    };
    for (const Row& row : rows)
    {
        for (auto& t : targets)
            t->SetEnabled(false);
        for (AimTarget* t : row.enabled)
            t->SetEnabled(true);
        EXPECT_EQ(Search(), row.expected) << row.name;
    }
    // A friend in line is never taken, nor an enemy that takes no hits or is no longer alive.
    AimTarget* friendInLine = Add(0.0f, 30.0f, 0.0f, Vector3(1.5f, 1.0f, 3.0f), 0);
    OnlyEnabled({friendInLine});
    EXPECT_EQ(Search(), nullptr) << "friend";
    farInLine->SetTakesHitDamage(false);
    OnlyEnabled({farInLine});
    EXPECT_EQ(Search(), nullptr) << "takes no hits";
    farInLine->SetTakesHitDamage(true);
    EXPECT_EQ(Search(), farInLine);
    farInLine->SetState(GAMEOBJECT_DESTROYED);
    EXPECT_EQ(Search(), nullptr) << "destroyed";
}

TEST_F(AutoAimTest, TheRangeAdmitsOneAndAFifthOfItAndNotOneAndAQuarter)
{
    // The squared distance up to 1.5 range squared: 1.2 x range is in (1.44), 1.23 x range is out (1.513).
    const struct
    {
        float range;
        float factor;
        bool acquired;
    } rows[] = {{100.0f, 1.2f, true}, {100.0f, 1.23f, false}, {300.0f, 1.2f, true}, {300.0f, 1.23f, false}};
    for (const auto& row : rows)
    {
        targets.clear();
        AimTarget* t = Add(0.0f, row.range * row.factor, 0.0f, Vector3(4.0f, 4.0f, 8.0f));
        OnlyEnabled({t});
        EXPECT_EQ(Search(row.range) == t, row.acquired) << row.range << " x " << row.factor;
        // Through the update, with the shooter's own range.
        shooter->range = row.range;
        aimer->Reset();
        aimer->Update();
        EXPECT_EQ(aimer->target == t, row.acquired) << "update: " << row.range << " x " << row.factor;
        mode->RemoveObjectEntry(t);
    }
    targets.clear();
}

TEST_F(AutoAimTest, TheWindowsAcquireNarrowKeepWideAndShrinkWhileZoomed)
{
    // Half size 3.5 along z, 1.2 along y, 30 m out. Offsets are given in half sizes at the target's distance:
    // lateral k means tan(yaw deviation) x distance = k x 3.5.
    const Vector3 half(1.5f, 1.2f, 3.5f);
    const float distance = 30.0f;
    enum Check
    {
        ACQUIRE,
        KEEP
    };
    const struct Row
    {
        const char* name;
        bool zoomed;
        float lateral;  // in half sizes along z
        float vertical; // in half sizes along y
        Check check;
        bool expected;
    } rows[] = {
        {"inside the acquire window", false, 1.0f, 0.0f, ACQUIRE, true},
        {"inside the acquire window, zoomed out of 0.84", true, 1.0f, 0.0f, ACQUIRE, false},
        {"inside the zoomed acquire window", true, 0.8f, 0.0f, ACQUIRE, true},
        {"above, inside the acquire window", false, 0.0f, 1.0f, ACQUIRE, true},
        {"above, zoomed out of 0.84", true, 0.0f, 1.0f, ACQUIRE, false},
        {"9 degrees off, wider than 1.2 half sizes: not acquired", false, std::tan(9.0f * kDeg) * distance / 3.5f,
         0.0f, ACQUIRE, false},
        {"the same place, locked: kept within 1.6", false, std::tan(9.0f * kDeg) * distance / 3.5f, 0.0f, KEEP,
         true},
        {"beyond 1.6 half sizes: dropped", false, 1.65f, 0.0f, KEEP, false},
        {"1.4 half sizes: kept", false, 1.4f, 0.0f, KEEP, true},
        {"1.4 half sizes zoomed, beyond 1.12: dropped", true, 1.4f, 0.0f, KEEP, false},
        {"1.1 half sizes zoomed: kept", true, 1.1f, 0.0f, KEEP, true},
        {"above by 1.7 half heights: kept", false, 0.0f, 1.7f, KEEP, true},
        {"above by 1.85 half heights: dropped", false, 0.0f, 1.85f, KEEP, false},
        {"above by 1.5 zoomed, beyond 1.26: dropped", true, 0.0f, 1.5f, KEEP, false},
        {"above by 1.2 zoomed: kept", true, 0.0f, 1.2f, KEEP, true},
    };
    for (const Row& row : rows)
    {
        targets.clear();
        camera->specialView = row.zoomed;
        const float yaw = std::atan(row.lateral * half.z / distance);
        // Vertically the window is tan(pitch) x the 3D distance = rise x sqrt(D^2 + rise^2) / D for a rise over
        // the level distance D: the rise that gives k half heights.
        const float v = row.vertical * half.y;
        const float rise = std::sqrt((-distance * distance + std::sqrt(std::pow(distance, 4.0f) + 4.0f * distance * distance * v * v)) * 0.5f);
        AimTarget* t = Add(yaw, distance, rise, half);
        if (row.check == ACQUIRE)
        {
            aimer->Reset();
            aimer->Update();
        }
        else
        {
            LockOn(t);
            aimer->Update();
            if (!row.expected)
            {
                EXPECT_EQ(aimer->lastTarget, t) << row.name;
            }
        }
        EXPECT_EQ(aimer->target == t, row.expected) << row.name;
        mode->RemoveObjectEntry(t);
    }
    camera->specialView = false;
    targets.clear();
}

TEST_F(AutoAimTest, TheGunMustPointWithinTenDegreesOfTheViewForASearch)
{
    AimTarget* ahead = Add(0.0f, 40.0f);
    const struct
    {
        float gunYaw; // degrees off the view
        bool armed;
        bool locks;
    } rows[] = {{0.0f, true, true}, {9.0f, true, true}, {-9.5f, true, true}, {11.0f, true, false},
                {-30.0f, true, false}, {90.0f, false, true}};
    for (const auto& row : rows)
    {
        shooter->armed = row.armed;
        shooter->muzzleDirection = Heading(row.gunYaw * kDeg);
        // The shooter's own heading: for an unarmed shooter it must not matter.
        shooter->Face(Heading(row.gunYaw * kDeg));
        aimer->Reset();
        shooter->muzzleQueries = shooter->queriedWithoutWeapon = 0;
        aimer->Update();
        EXPECT_EQ(aimer->target == ahead, row.locks) << row.gunYaw << (row.armed ? " armed" : " unarmed");
        EXPECT_EQ(shooter->queriedWithoutWeapon, 0) << "the muzzle query never gets a null weapon";
        if (!row.locks)
        {
            // The aim point comes from the view ray: on the view's line, beyond the target (which has no
            // body, so the ray passes it).
            const Vector3 off = aimer->GetAimPoint() - kEye;
            EXPECT_LT(Vector3::Cross(off, camera->forward).Length(), 1e-2f * off.Length()) << row.gunYaw;
            EXPECT_GT(Vector3::Dot(off, camera->forward), 40.0f);
        }
        if (!row.armed)
        {
            // Without a weapon the aim starts at the object itself.
            const Vector3 expected = (aimer->GetAimPoint() - shooter->GetPosition()).Normalized();
            EXPECT_NEAR(Vector3::Dot(aimer->GetAimDirection(), expected), 1.0f, 1e-5f);
            EXPECT_EQ(shooter->muzzleQueries, 0);
        }
        EXPECT_EQ(shooter->pointed, 1) << row.gunYaw;
        shooter->pointed = 0;
    }
}

TEST_F(AutoAimTest, ALockEndsWithTheOptionAndOutlivesItsTargetsDeath)
{
    AimTarget* ahead = Add(0.0f, 40.0f);
    aimer->Update();
    ASSERT_EQ(aimer->target, ahead);
    // Destroyed but still in the match: kept (only the window and removal end a lock).
    ahead->SetState(GAMEOBJECT_DESTROYED);
    for (int i = 0; i < 3; ++i)
        aimer->Update();
    EXPECT_EQ(aimer->target, ahead);
    // Input while locked moves the aim; switching the option off drops the lock at the next update.
    aimer->AddAimInput(0.01f, 0.0f);
    GetSettings().options.autoAimEnabled = false;
    aimer->Update();
    EXPECT_EQ(aimer->target, nullptr);
    EXPECT_EQ(aimer->lastTarget, ahead);
    EXPECT_EQ(aimer->pendingInput.x, 0.0f);
    EXPECT_EQ(aimer->aimOffset.x, 0.0f);
    // With the option off no new lock is made, however well placed the target.
    ahead->SetState(GAMEOBJECT_ALIVE);
    aimer->Update();
    EXPECT_EQ(aimer->target, nullptr);
    // Removal clears both references.
    GetSettings().options.autoAimEnabled = true;
    aimer->Update();
    ASSERT_EQ(aimer->target, ahead);
    aimer->lastTarget = ahead;
    EXPECT_EQ(aimer->OnObjectRemoved(ahead), ahead);
    EXPECT_EQ(aimer->target, nullptr);
    EXPECT_EQ(aimer->lastTarget, nullptr);
}

TEST_F(AutoAimTest, ATargetFasterThanTwoIsLedByAFifthOfASecond)
{
    AimTarget* t = Add(0.0f, 40.0f, 0.0f, Vector3(1.5f, 2.0f, 3.0f));
    t->Face(Heading(90.0f * kDeg)); // crossing the view toward -X
    // The upper centre: the bounds' centre raised by a quarter of the half height.
    const Vector3 upper = t->GetPosition() + Vector3(0.0f, 0.5f, 0.0f);
    const struct
    {
        float speed;
        float lead; // metres along its heading
    } rows[] = {{2.1f, 0.42f}, {2.0f, 0.0f}, {-2.5f, -0.5f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& row : rows)
    {
        t->SetSpeed(row.speed);
        aimer->AimAtTarget(t, shooter.get());
        const Vector3 expected = upper + Heading(90.0f * kDeg) * row.lead;
        EXPECT_LT((aimer->GetAimPoint() - expected).Length(), 1e-4f) << row.speed;
        EXPECT_NEAR(Vector3::Dot(aimer->GetAimDirection(), (expected - shooter->muzzle).Normalized()), 1.0f, 1e-5f);
    }
}

TEST_F(AutoAimTest, TheViewRayIsShortOnAWeakMachine)
{
    // Into the open sky: the first ray and the far one meet nothing, so the aim point lies the view ray's
    // length plus 1500 beyond its start.
    GetSettings().options.autoAimEnabled = false;
    Look(Heading(0.0f, 30.0f * kDeg));
    const Vector3 apart = shooter->GetPosition() - kEye;
    const float startOffset = shooter->GetRadius() + std::sqrt(apart.x * apart.x + apart.z * apart.z);
    const struct
    {
        int tier;
        float range;
        float length;
    } rows[] = {{2, 500.0f, 100.0f}, {1, 500.0f, 300.0f}, {-2, 500.0f, 300.0f}, {2, 60.0f, 60.0f},
                {0, 200.0f, 200.0f}, {3, 500.0f, 100.0f}};
    for (const auto& row : rows)
    {
        g_GraphicsInfo.qualityTier = row.tier;
        shooter->range = row.range;
        aimer->Update();
        const Vector3 off = aimer->GetAimPoint() - kEye;
        EXPECT_NEAR(Vector3::Dot(off, camera->forward) - startOffset - AUTO_AIM_FAR_RAY_LENGTH, row.length, 0.05f)
            << "tier " << row.tier << ", range " << row.range;
    }
}

TEST_F(AutoAimTest, AZeroLengthAimKeepsThePreviousDirection)
{
    GetSettings().options.autoAimEnabled = false;
    Look(Heading(0.0f, 30.0f * kDeg));
    aimer->Update();
    const Vector3 before = aimer->GetAimDirection();
    ASSERT_NEAR(before.Length(), 1.0f, 1e-4f);
    // The muzzle on the very point the view ray gives.
    shooter->muzzle = aimer->GetAimPoint();
    aimer->Update();
    ASSERT_EQ(aimer->GetAimPoint(), shooter->muzzle) << "the same inputs give the same point";
    EXPECT_EQ(aimer->GetAimDirection(), before);
    EXPECT_EQ(shooter->handed, before) << "the tank is handed the kept direction, not a zero vector";
}

TEST_F(AutoAimTest, OnlyAMatchCameraOfKindZeroAims)
{
    AimTarget* ahead = Add(0.0f, 40.0f);
    const struct
    {
        uint16_t kind;
        int mode;
        bool aims;
    } rows[] = {{0, CAMERA_MODE_DRIVING, true}, {1, CAMERA_MODE_DRIVING, false}, {0xFFFF, CAMERA_MODE_DRIVING, false},
                {0, CAMERA_MODE_FREE, false},    {0, CAMERA_MODE_CHASE, true}};
    for (const auto& row : rows)
    {
        aimer->Reset();
        aimer->aimPoint = Vector3(7.0f, 7.0f, 7.0f);
        shooter->pointed = 0;
        camera->kind = row.kind;
        camera->mode = row.mode;
        aimer->Update();
        EXPECT_EQ(aimer->target == ahead, row.aims) << row.kind << " / " << row.mode;
        EXPECT_EQ(shooter->pointed, row.aims ? 1 : 0) << row.kind << " / " << row.mode;
        EXPECT_EQ(aimer->GetAimPoint() == Vector3(7.0f, 7.0f, 7.0f), !row.aims) << row.kind << " / " << row.mode;
    }
    // A lock held when the camera changes kind is left as it was.
    camera->kind = 0;
    camera->mode = CAMERA_MODE_DRIVING;
    aimer->Update();
    ASSERT_EQ(aimer->target, ahead);
    camera->kind = 1;
    Look(Heading(90.0f * kDeg));
    aimer->Update();
    EXPECT_EQ(aimer->target, ahead);
    // Every camera the game makes is of kind 0.
    GameCamera made;
    EXPECT_EQ(made.kind, 0);
}

TEST_F(AutoAimTest, TheRayFilterStopsAtTheWorldAndAtEnemiesThatTakeHits)
{
    std::vector<std::unique_ptr<GameObject>> owners;
    auto owner = [&](int team, bool takesHits) {
        owners.push_back(std::make_unique<GameObject>());
        GameObject* o = owners.back().get();
        mode->GetTeamList()->SetObjectTeam(o, team);
        o->SetTakesHitDamage(takesHits);
        return o;
    };
    GameObject* enemy = owner(1, true);
    GameObject* sturdyEnemy = owner(1, false);
    GameObject* ally = owner(0, true);
    GameObject* neutral = owner(TEAM_NEUTRAL, true);
    GameObject* deadEnemy = owner(1, true);
    deadEnemy->SetState(GAMEOBJECT_DESTROYED);
    shooter->SetTakesHitDamage(true);
    const struct
    {
        const char* name;
        bool hasBody;
        GameObject* owner;
        bool accepted;
    } rows[] = {
        {"no body", false, nullptr, false},
        {"a body of no object (the world)", true, nullptr, true},
        {"the shooter itself", true, shooter.get(), false},
        {"an ally", true, ally, false},
        {"a neutral object", true, neutral, false},
        {"an enemy that takes hits", true, enemy, true},
        {"an enemy that takes none", true, sturdyEnemy, false},
        {"a destroyed enemy that takes hits", true, deadEnemy, true},
    };
    autoLockTargetTest filter(shooter.get());
    for (const auto& row : rows)
    {
        std::unique_ptr<PhysicsShape> shape(PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f));
        std::unique_ptr<PhysicsBody> body(
            row.hasBody ? new PhysicsBody(0.0f, Matrix(), shape.get(), 0x0200, 0x7EFF, true) : nullptr);
        if (body)
            body->SetCollisionObject(row.owner);
        EXPECT_EQ(filter.Accept(body.get()), row.accepted) << row.name;
    }
}

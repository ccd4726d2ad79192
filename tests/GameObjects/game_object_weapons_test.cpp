// Weapons of game objects: mounting by slot through the mode, groups and their shared ammunition, triggers,
// removal and muzzles; the weapon step's aiming turn of the owner.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace
{
int g_deleted = 0;
// What the weapon step did, in order: 'a' an owner aimed the weapon, 's' the weapon stepped its shots.
std::vector<std::pair<char, Weapon*>> g_turns;
struct TestWeapon : Weapon
{
    ~TestWeapon() override { ++g_deleted; }
    void UpdateShots() override { g_turns.emplace_back('s', this); }
};

// Ids 1..9 make single weapons, 10.. grouped ones, 0 none.
struct ArmouryMode : GameMode
{
    Weapon* CreateWeapon(int id) override
    {
        if (id <= 0)
            return nullptr;
        auto* weapon = new TestWeapon();
        weapon->grouped = id >= 10 ? 1 : 0;
        return weapon;
    }
};

struct Mounted : GameObject
{
    Mounted() : GameObject(nullptr) {}
    Vector3 GetWeaponMountOffset(Weapon*, int) override { return Vector3(1.0f, 2.0f, 0.0f); }
    Vector3 GetWeaponMountDirection(Weapon*) override { return Vector3(0.0f, 0.0f, -4.0f); }
};

struct Aiming : Mounted
{
    void UpdateWeaponAim(Weapon* weapon) override { g_turns.emplace_back('a', weapon); }
};

class WeaponsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        SetAssertAnswerOverride(ContinueQuietly);
        mode = new ArmouryMode();
        SetCurrentGameMode(mode);
        g_deleted = 0;
        object.Create();
    }
    void TearDown() override
    {
        object.ClearWeapons();
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    ArmouryMode* mode = nullptr;
    Mounted object;
};
} // namespace

TEST_F(WeaponsTest, AddingMountsThroughTheModeAndReplacesTheSlot)
{
    Weapon* a = object.AddWeapon(1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetOwner(), &object);
    EXPECT_EQ(a->spare, 0);
    EXPECT_EQ(a->mountOffset.y, 2.0f);
    EXPECT_EQ(a->mountDirection.z, -4.0f);
    Weapon* b = object.AddWeapon(2, 1);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(mode->GetWeapons().Length(), 2);

    // The slot is emptied first, even when the mode makes nothing.
    EXPECT_EQ(object.AddWeapon(0, 0), nullptr);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(object.GetWeapons().Length(), 1);
    EXPECT_EQ(object.FindWeaponInSlot(0), nullptr);
    EXPECT_EQ(object.FindWeaponInSlot(1), b);
    EXPECT_EQ(mode->GetWeapons().Length(), 1);

    object.SetFiringInSlot(true, 1);
    EXPECT_TRUE(object.IsFiring());
    object.StopFiring();
    EXPECT_FALSE(object.IsFiring());
    object.DisableWeapons();
    EXPECT_EQ(b->enabled, 0);
    object.EnableWeapons();
    EXPECT_EQ(b->enabled, 1);

    object.ClearWeapons();
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(mode->GetWeapons().Length(), 0);
}

TEST_F(WeaponsTest, GroupsLinkAndShareAmmunition)
{
    // Two grouped weapons in one slot: AddWeapon empties a slot, so the second joins by entry.
    Weapon* first = object.AddWeapon(10, 3);
    auto* second = new TestWeapon();
    second->grouped = 1;
    second->slot = 3;
    object.AddWeaponEntry(second);
    object.LinkWeaponGroup(3);
    ASSERT_EQ(first->linked.Length(), 1);
    EXPECT_EQ(first->linked[0], second);
    EXPECT_EQ(second->linked[0], first);

    struct Case
    {
        int n;
        int first, second;
    };
    const Case cases[] = {{5, 3, 2}, {1, 1, 0}, {INT_MAX, INT_MAX / 2 + 1, INT_MAX / 2}};
    for (const Case& c : cases)
    {
        second->SetUnlimitedAmmo(true);
        object.SetAmmoInSlot(c.n, 3);
        EXPECT_EQ(first->ammo, c.first) << c.n;
        EXPECT_EQ(second->ammo, c.second) << c.n;
        EXPECT_EQ(second->unlimitedAmmo, 0);
    }

    // Single weapons each get n; a negative n is unlimited.
    Weapon* single = object.AddWeapon(4, 5);
    object.SetAmmoInSlot(7, 5);
    EXPECT_EQ(single->ammo, 7);
    object.SetAmmoInSlot(-1, 5);
    EXPECT_EQ(single->unlimitedAmmo, 1);

    // Removing a grouped weapon leaves no link to it behind.
    object.RemoveWeapon(second);
    EXPECT_EQ(first->linked.Length(), 0);
}

TEST_F(WeaponsTest, MuzzleFollowsTheMountAndTheTransform)
{
    object.SetTransform(Matrix::MakeTransform(Vector3(), Vector3(10.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f)));
    Weapon* w = object.AddWeapon(1, 0);
    Vector3 pos, dir;
    object.GetWeaponMuzzle(w, pos, dir, 0);
    EXPECT_NEAR(pos.x, 11.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 2.0f, 1e-4f);
    EXPECT_NEAR(dir.z, -1.0f, 1e-3f);
    object.GetWeaponMuzzle(nullptr, pos, dir, 0);
    EXPECT_NEAR(pos.x, object.GetPosition().x, 1e-4f);
}

// Each step the match asks the owner to aim every weapon that steps, once, just before that weapon fires and
// moves its shots; a disabled weapon, or any weapon of a disabled owner, is neither aimed nor stepped.
TEST_F(WeaponsTest, WeaponStepAsksTheOwnerToAimEachWeaponOnceJustBeforeItSteps)
{
    Aiming gunner;
    gunner.Create();
    gunner.SetEnabled(true);
    object.SetEnabled(true);
    Weapon* main = gunner.AddWeapon(1, 0);
    Weapon* second = gunner.AddWeapon(2, 1);
    Weapon* idle = gunner.AddWeapon(3, 2);
    idle->Disable();
    Weapon* others = object.AddWeapon(1, 0);
    Aiming parked;
    parked.Create();
    Weapon* parkedGun = parked.AddWeapon(1, 0);
    ASSERT_TRUE(main && second && idle && others && parkedGun);
    g_turns.clear();
    constexpr int kSteps = 5;
    for (int i = 0; i < kSteps; ++i)
        mode->Update();
    std::map<Weapon*, int> aimed, stepped;
    for (size_t i = 0; i < g_turns.size(); ++i)
    {
        const auto& [what, weapon] = g_turns[i];
        (what == 'a' ? aimed : stepped)[weapon]++;
        if (what == 'a')
        {
            ASSERT_LT(i + 1, g_turns.size());
            EXPECT_EQ(g_turns[i + 1], std::make_pair('s', weapon)) << "aimed, the same weapon steps next";
        }
    }
    EXPECT_EQ(aimed[main], kSteps);
    EXPECT_EQ(aimed[second], kSteps);
    EXPECT_EQ(stepped[main], kSteps);
    EXPECT_EQ(stepped[others], kSteps) << "an owner without an aiming turn still has its weapons stepped";
    EXPECT_EQ(aimed[others], 0) << "each owner aims only its own weapons";
    EXPECT_EQ(aimed[idle] + stepped[idle], 0);
    EXPECT_EQ(aimed[parkedGun] + stepped[parkedGun], 0);
    gunner.ClearWeapons();
    parked.ClearWeapons();
}

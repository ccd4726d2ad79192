// The sample match's machine gun: the player's object mounts "mg_sample" in slot 0 through the game's weapon
// factory, auto-targets an enemy box 60 m ahead (set each step) with the trigger held, and the match's steps
// carry every hit to the box: 20 life a hit, destroyed (state 1) at 0 and a wreck (state 2) 4 s later.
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
#include "SDK/utils/Debug.h"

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

    std::unique_ptr<ScopedDataFolders> folders;
    GameModeKelvo* mode = nullptr;
    std::unique_ptr<PhysicsShape> shape;
    std::unique_ptr<PhysicsBody> body;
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

    int hits = 0;
    float life = box->GetLife();
    int deadAt = -1, goneAt = -1;
    for (int step = 0; step < 24 * 12 && goneAt < 0; ++step)
    {
        const bool alive = deadAt < 0;
        gun->SetTarget(alive ? box : nullptr);
        gun->SetTrigger(alive);
        mode->GetPhysicsWorld()->Step(false);
        mode->Update();
        if (!mode->GetObjects().Contains(box))
        {
            goneAt = step;
            break;
        }
        if (box->GetLife() < life)
        {
            EXPECT_FLOAT_EQ(life - box->GetLife(), 20.0f) << step;
            life = box->GetLife();
            ++hits;
        }
        if (deadAt < 0 && box->GetLife() <= 0.0f)
        {
            deadAt = step;
            // A dying object's bodies leave the world with it; this hand-made one is taken out here.
            mode->GetPhysicsWorld()->RemoveBody(body.get());
            body->SetCollisionObject(nullptr);
        }
    }
    EXPECT_EQ(hits, 5);
    ASSERT_GE(deadAt, 0);
    // Dead in one step, out of the match (state 2, then 3, removed and deleted) in the next.
    EXPECT_EQ(goneAt, deadAt + 1);
}
} // namespace

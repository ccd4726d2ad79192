#pragma once
// A current game mode with its physics world (ground plane at height 0, no terrain), teams, and helpers
// that put a box body of an object into the world, for the shots' tests.
#include "tests/GameObjects/CurrentModeFixture.h"

#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <functional>
#include <memory>
#include <vector>

// An object that counts as a unit, with radius 1.
class ShotUnit : public GameObject
{
public:
    bool IsUnit() override { return true; }
    float GetRadius() override { return 1.0f; }
};

// A weapon whose configuration's damage is `damage`.
class ShotWeapon : public Weapon
{
public:
    float GetDamage() override { return damage; }
    float damage = 20.0f;
};

// Hands every delivered message of one unique id to `seen` (messages live for their delivery only).
class ShotMessageLog : public MessageSystemListener
{
public:
    ShotMessageLog(int uniqueId, std::function<void(Message*)> handler) : id(uniqueId), seen(std::move(handler)) {}
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() == id)
        {
            ++count;
            seen(message);
        }
    }
    int id;
    int count = 0;
    std::function<void(Message*)> seen;
};

class ShotsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        mode->CreatePhysicsWorld(nullptr);
        mode->CreateTeams();
    }
    void TearDown() override
    {
        for (auto& entry : bodies)
            if (mode->GetPhysicsWorld())
                mode->GetPhysicsWorld()->RemoveBody(entry.get());
        bodies.clear();
        shapes.clear();
        CurrentModeTest::TearDown();
    }
    // A static box of half size h at p, owned by the fixture, belonging to `owner` (may be null).
    PhysicsBody* AddBox(CollisionObject* owner, const Vector3& p, float h)
    {
        shapes.emplace_back(PhysicsShape::CreateBox(h, h, h));
        Matrix at;
        at.SetTranslation(p);
        bodies.push_back(std::make_unique<PhysicsBody>(0.0f, at, shapes.back().get(), 0x0200, 0x7FFF, false));
        PhysicsBody* body = bodies.back().get();
        body->SetCollisionObject(owner);
        mode->GetPhysicsWorld()->AddBody(body);
        return body;
    }
    // An object of the team at p, in the mode's object list (the mode deletes it).
    template <typename T = ShotUnit> T* AddObject(int team, const Vector3& p)
    {
        T* object = new T();
        object->SetPosition(p);
        mode->AddObject(object);
        mode->GetTeamList()->SetObjectTeam(object, team);
        return object;
    }

    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

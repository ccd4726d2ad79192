#pragma once
// Helpers of the physics-wrapper tests: a world that owns the shapes and bodies made for a test, a listener
// that records the calls it gets, and fixed steps of FrameTime.
#include "SDK/GameGeneric/Game.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsColsManager.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One letter per call: B(egin), C(ontinue), E(nd); and the records.
struct RecordingListener : CollisionListener
{
    void OnCollisionBegin(PhysicsCollisionInfo& info) override { Note('B', info); }
    void OnCollisionContinue(PhysicsCollisionInfo& info) override { Note('C', info); }
    void OnCollisionEnd(PhysicsCollisionInfo& info) override { Note('E', info); }
    void Note(char c, const PhysicsCollisionInfo& info)
    {
        calls += c;
        records.push_back(info);
    }
    // The calls about one other body only.
    std::string With(PhysicsBody* other) const
    {
        std::string s;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].GetPhysicsBodyB() == other)
                s += calls[i];
        return s;
    }
    std::string calls;
    std::vector<PhysicsCollisionInfo> records;
};

class PhysicsWorldTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Bodies leave the world before it goes; shapes after the bodies.
        bodies.clear();
        world.reset();
        shapes.clear();
    }

    PhysicsShape* Keep(PhysicsShape* shape)
    {
        shapes.emplace_back(shape);
        return shape;
    }
    PhysicsBody* Body(PhysicsShape* shape, const Vector3& at, float mass, uint16_t group = 0x0200,
                      uint16_t mask = 0x7fff, bool add = true)
    {
        Matrix m;
        m.InitTranslationV(at);
        bodies.emplace_back(std::make_unique<PhysicsBody>(mass, m, shape, group, mask, false));
        if (add)
            world->AddBody(bodies.back().get());
        return bodies.back().get();
    }
    PhysicsBody* Box(const Vector3& half, const Vector3& at, float mass, uint16_t group = 0x0200,
                     uint16_t mask = 0x7fff)
    {
        return Body(Keep(PhysicsShape::CreateBox(half)), at, mass, group, mask);
    }
    // A ground plane at y = 0 with the game's filter values.
    PhysicsBody* GroundPlane() { return Body(Keep(PhysicsShape::CreateStaticPlane(0.0f)), Vector3(), 0.0f, 0x0100, 0x7f1f); }
    void Steps(int n, float dt = 1.0f / 60.0f)
    {
        FrameTime = dt;
        for (int i = 0; i < n; ++i)
            world->Step(false);
    }

    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

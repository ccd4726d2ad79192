#pragma once
// A flat ground, 400 x 160 m, with its navigation mesh in the current game mode (two teams), and units on it:
// objects of a tank definition, each driven by a navigator of its own actor, placed and moved by the test
// (their velocity and heading are whatever the test says). A step updates every navigator, then the
// planning queue, as a match does.
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/RequestQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// A unit whose motion the test sets.
class NavTestUnit : public GameObject
{
public:
    explicit NavTestUnit(ObjectDef* def) : GameObject(def) {}
    Vector3 GetVelocity() override { return velocity; }
    Vector3 GetDirection() override { return direction; }
    // At (x, z) on the ground, facing the heading (0 faces -z, positive turns left).
    void Place(float x, float z, float heading)
    {
        direction = Vector3(-std::sin(heading), 0.0f, -std::cos(heading));
        Matrix m = Matrix::MakeRotationY(heading);
        m.m[12] = x;
        m.m[13] = 0.0f;
        m.m[14] = z;
        SetTransform(m);
    }

    Vector3 velocity;
    Vector3 direction{0.0f, 0.0f, -1.0f};
};

// The navigation file of a flat ground from (-40, -60) to (360, 100), top at height 0 (Recast runs once per
// test binary).
inline const Array<uint8_t>& FlatNavigationFile()
{
    static Array<uint8_t> file;
    if (file.IsEmpty())
    {
        NavGeometrySoup soup;
        soup.AddBox(Vector3(-40.0f, -1.0f, -60.0f), Vector3(360.0f, 0.0f, 100.0f));
        NavBuildSettings settings;
        settings.tileSize = 64.0f;
        EXPECT_TRUE(BuildNavigationFile(soup, settings, file));
    }
    return file;
}

// A new game mode, current from here, with the flat ground's navigation.
inline GameMode* MakeFlatNavigationMode()
{
    auto* mode = new GameMode();
    SetCurrentGameMode(mode);
    const Array<uint8_t>& file = FlatNavigationFile();
    auto* navigation = new GameNavigation();
    EXPECT_TRUE(!file.IsEmpty() && navigation->Load(file.Length(), &file[0]));
    mode->SetNavigation(navigation);
    return mode;
}

class NavigatorFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 24.0f;

    void SetUp() override
    {
        FrameTime = kStep;
        mode = MakeFlatNavigationMode();
        mode->CreateTeams();
        ASSERT_TRUE(NavigatorAI::HasNavigation());
    }
    void TearDown() override
    {
        for (NavTestUnit* u : units)
            mode->RemoveObjectEntry(u);
        actors.clear(); // the actors delete their navigators (the last one the planning queue)
        for (NavTestUnit* u : units)
            delete u;
        units.clear();
        SetCurrentGameMode(nullptr);
        mode = nullptr;
        defs.clear();
    }
    // The unit object of a new definition; fixtures that need another kind of unit make theirs here.
    virtual NavTestUnit* MakeUnit(TankDef* def) { return new NavTestUnit(def); }
    // A unit of the team at (x, z) facing the heading, with a navigator (and a controller when asked).
    NavTestUnit* AddUnit(int team, float x, float z, float heading, bool withController = false)
    {
        defs.push_back(std::make_unique<TankDef>());
        NavTestUnit* unit = MakeUnit(defs.back().get());
        unit->Init();
        unit->Place(x, z, heading);
        mode->AddObject(unit);
        mode->GetTeamList()->SetObjectTeam(unit, team);
        unit->SetEnabled(true);
        actors.push_back(std::make_unique<GameActor>());
        GameActor* actor = actors.back().get();
        actor->SetObject(unit);
        unit->SetActor(actor);
        actor->SetAIAndController(new NavigatorAI(2), withController ? new NavigatorAIController() : nullptr);
        units.push_back(unit);
        return unit;
    }
    static NavigatorAI* Nav(GameObject* unit) { return static_cast<NavigatorAI*>(unit->GetActor()->GetAI()); }
    void Step()
    {
        FrameTime = kStep;
        for (NavTestUnit* u : units)
            Nav(u)->Update();
        RequestQueue::UpdateAll();
    }
    // Steps until the unit's navigator holds a path (at most a second); false when none came.
    bool StepUntilPlanned(GameObject* unit)
    {
        for (int i = 0; i < 24 && !Nav(unit)->GetPath(); ++i)
            Step();
        return Nav(unit)->GetPath() != nullptr;
    }

    GameMode* mode = nullptr;
    std::vector<std::unique_ptr<TankDef>> defs;
    std::vector<std::unique_ptr<GameActor>> actors;
    std::vector<NavTestUnit*> units; // the test's; the mode lists them until TearDown
};

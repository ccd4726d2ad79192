// A host and a guest of a match in one process, joined by the loopback listener that carries the host's full
// states to the guest: the host's computer boat sails its looped path, and the guest's copy (driven by the
// host's records, dead reckoned between them) stays within a step's travel and a metre of it all the way.
// The trace goes to build/test-output/boat_guest.csv.
#include "MatchLoopback.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/FrameStep.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Installed by SetUp as the answer to assertion reports: it prints nothing and lets the run go on,
// whatever the report says.
int QuietReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

using Side = MatchSide<GameModeFFA>;

// Both matches live in one process and share its globals, so code that touches a side's mode or
// objects first makes that side current with EnterSide. `current` has to name the side whose ids
// are in the global table, or the next switch puts them away into the wrong side.
class BoatGuestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(QuietReport);
        ClearObjectIds();
        ObjectLinker::Reset();
        RegisterGamePrototypes();
        WeaponMgr::GetInstance().LoadAll();
        BoatMgr::GetInstance().LoadAll();
        FrameTime = kStep;
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(true);
        // The mode is created before EnterSide, which makes side.mode the current one. Only the
        // guest is marked as a network client.
        for (Side* side : {&host, &guest})
        {
            side->mode = new GameModeFFA();
            EnterSide(current, *side);
            side->mode->SetNetworkClient(side == &guest);
            side->mode->CreateMapFactory();
            side->mode->CreatePhysicsWorld(nullptr);
            side->mode->CreateTeams();
        }
        // The loop above leaves the guest current.
        EnterSide(current, host);
        host.mode->SetGameListener(&listener);
        // The sample boat's sea loop: a 300 x 140 m rectangle.
        path.SetName("boat_loop");
        // With the loop closed, the four corners make a lap of 2 x (300 + 140) = 880 m.
        path.loop = true;
        const Vector3 corners[4] = {{260.0f, 0.0f, -690.0f}, {560.0f, 0.0f, -690.0f}, {560.0f, 0.0f, -550.0f},
                                    {260.0f, 0.0f, -550.0f}};
        for (const Vector3& at : corners)
        {
            // The fixture owns the points and the path gets raw pointers; holding them by
            // unique_ptr keeps those addresses valid while the vector grows.
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->SetPosition(at);
            path.AddPoint(points.back().get());
        }
        ASSERT_TRUE(path.BuildFromPoints());
    }
    void TearDown() override
    {
        // gtest runs TearDown after a skipped SetUp as well, so a side may have no mode here.
        for (Side* side : {&guest, &host})
            if (side->mode)
            {
                // Each mode is deleted with its own ids and itself current, not the other side's.
                EnterSide(current, *side);
                side->mode->SetGameListener(nullptr);
                delete side->mode;
                // Takes the deleted mode out of the global before anything can ask for the current
                // one.
                ExchangeCurrentGameMode(nullptr);
                side->mode = nullptr;
            }
        // The first EnterSide had no previous side to put away; this is its counterpart, taking
        // the last side's ids out of the global table.
        if (current)
            ExchangeObjectIds(current->ids);
        current = nullptr;
        ClearObjectIds();
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(false);
        BoatMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().Clear();
        ResetPhysicsPartHooks();
        ObjectLinker::Reset();
        SetAssertAnswerOverride(nullptr);
        FileSystem::Reset();
        SetDataRoot("../");
    }
    // The side's boat of the sample model at the loop's first corner, bow east: driven by the host's computer
    // on the host, by the host's records on the guest.
    BoatObject* MakeBoat(Side& side, BoatDef& def)
    {
        // Spawning works on the current ids. Each side counts in its own table, which is how both
        // boats can get the same id, and the delivery of states depends on that.
        EnterSide(current, side);
        def.SetName("boat_001");
        def.SetModel(LoadModel("data/models/boats/sample_boat.POD"));
        def.SetPosition(Vector3(260.0f, 0.0f, -690.0f));
        def.SetRotation(Vector3(0.0f, -1.5707963f, 0.0f));
        def.path = &path;
        GameObject* object = def.SpawnObject();
        BoatObject* boat = object ? object->AsBoat() : nullptr;
        if (!boat)
            return nullptr;
        side.mode->AddObject(boat, true);
        auto* actor = new GameActor();
        // The actor's kind is what tells the two boats apart: computer on the host, remote on the
        // guest.
        actor->SetKind(&side == &host ? ACTOR_KIND_AI : ACTOR_KIND_REMOTE);
        side.mode->AddActor(actor);
        actor->SetObject(boat);
        boat->OnActorKindChanged(actor->GetKind(), -1);
        // The guest's actor is left without an AI, so nothing but the host's records steers its
        // boat.
        if (&side == &host)
            boat->SetupAI();
        return boat;
    }
    void StepSide(Side& side)
    {
        EnterSide(current, side);
        // FrameTime is shared by the whole process, so it is set again for each side's step.
        FrameTime = kStep;
        // Actors go first, then the objects, then physics. An actor whose object is missing,
        // disabled or dead is passed over.
        for (GameActor* actor : side.mode->GetActors())
            if (actor->GetObject() && actor->GetObject()->IsEnabledAndAlive())
                actor->Update();
        for (GameObject* object : side.mode->GetActiveObjects())
            object->Update();
        side.mode->StepPhysics(0);
    }
    // One step of both matches; the full states the host sends in a step reach the guest for its next one, as
    // a network delivers them.
    void Step()
    {
        StepSide(host);
        std::vector<Movement> arriving;
        // Takes the previous step's states and leaves `late` empty. In the first step there are
        // none, so the guest runs it without a record; the states of step 0 arrive in step 1,
        // after the host has moved on.
        arriving.swap(late);
        // The listener collects from the current mode and only in phase 1, so this has to come
        // before the guest is entered.
        listener.Update(1);
        late.swap(listener.queue);
        EnterSide(current, guest);
        LoopbackListener::Deliver(guest.mode, arriving);
        StepSide(guest);
    }

    std::string root;
    Side host, guest;
    Side* current = nullptr;
    LoopbackListener listener;
    std::vector<Movement> late; // sent in the host's last step, for the guest's next
    MapPathDef path;
    std::vector<std::unique_ptr<MapPointDef>> points;
};
} // namespace

TEST_F(BoatGuestsTest, TheGuestsCopyOfTheComputerBoatStaysWithinAStepsTravelAndAMetre)
{
    BoatDef hostDef, guestDef;
    BoatObject* sailing = MakeBoat(host, hostDef);
    BoatObject* copy = MakeBoat(guest, guestDef);
    ASSERT_TRUE(sailing && copy);
    ASSERT_EQ(sailing->GetId(), copy->GetId()) << "the guest finds the host's boat by its id";
    ASSERT_NE(dynamic_cast<BoatAI*>(sailing->GetActor()->GetAI()), nullptr);
    EXPECT_EQ(copy->GetActor()->GetAI(), nullptr) << "the guest's copy has no brain of its own";
    ASSERT_EQ(copy->followRemote, 1);

    const std::string folder = root + "test-output/";
    std::filesystem::create_directories(folder);
    std::FILE* csv = std::fopen((folder + "boat_guest.csv").c_str(), "w");
    if (csv)
        std::fprintf(csv, "step,host_x,host_z,guest_x,guest_z,speed,apart\n");
    // Starts far below any real difference, so the first measured step replaces it even when that
    // step is within its allowance.
    float excess = -1e9f, worst = 0.0f, travelled = 0.0f;
    Vector3 last = sailing->GetPosition();
    for (int i = 0; i < 24 * 60; ++i)
    {
        Step();
        const float apart = Vector3::DistanceXZ(sailing->GetPosition(), copy->GetPosition());
        // The allowance follows the speed of the moment: at 12 m/s, a step of 1/24 s would give
        // 0.5 + 1 = 1.5 m. The absolute value keeps it from falling under a metre if the speed is
        // negative.
        const float allowed = std::fabs(sailing->GetSpeed()) * kStep + 1.0f;
        travelled += Vector3::DistanceXZ(sailing->GetPosition(), last);
        last = sailing->GetPosition();
        // The first 24 steps are traced but not judged, which leaves the copy time to receive
        // records and settle.
        if (i >= 24)
        {
            excess = std::max(excess, apart - allowed);
            worst = std::max(worst, apart);
        }
        // The trace is optional: if the file could not be opened, the checks still run.
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", i, sailing->GetPosition().x, sailing->GetPosition().z,
                         copy->GetPosition().x, copy->GetPosition().z, sailing->GetSpeed(), apart);
    }
    if (csv)
        std::fclose(csv);
    // A boat that never moved would pass the distance check, so it must also cover more than one
    // 880 m lap's length.
    EXPECT_GT(travelled, 1000.0f) << "the host's boat sailed its loop";
    EXPECT_LE(excess, 0.0f) << "a step's travel and a metre; the copy was at most " << worst << " m off";
    EXPECT_FLOAT_EQ(copy->GetPosition().y, 0.0f);
}

// A host and a guest of a free-for-all match in one process, on the hills map, joined by a loopback
// listener that carries the host's records to the guest: the guest joins with its build and shows the
// host's tanks where the host has them, and its copy of a computer airplane of the map follows the host's
// airplane round its path; when the guest leaves a computer substitute takes its tank's place,
// life and score, and when it comes back it gets all three again and the substitute is gone.
#include "MatchLoopback.h"
#include "support/FrameStep.h"
#include "support/GeneratedMaps.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameModes/GameModeCustomPlayers.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Network/IGameListener.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t kGuestUid = 0x0000000700000042ull;

int ContinueOnReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

using MatchSideFFA = MatchSide<GameModeFFA>;

class CustomGuestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(ContinueOnReport);
        ClearObjectIds();
        ObjectLinker::Reset();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        terrain.reset(BuildHillsTerrain());
        ASSERT_NE(terrain, nullptr);
        FrameTime = kStep;
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(true);
        MakeSide(host, false);
        MakeSide(guest, true);
        Enter(host);
        host.mode->SetGameListener(&listener);
    }
    void TearDown() override
    {
        for (MatchSideFFA* side : {&guest, &host})
            if (side->mode)
            {
                Enter(*side);
                side->mode->SetGameListener(nullptr);
                delete side->mode;
                ExchangeCurrentGameMode(nullptr);
                side->mode = nullptr;
            }
        if (current)
            ExchangeObjectIds(current->ids);
        current = nullptr;
        ClearObjectIds();
        NetworkGameHandler::GetInstance().Reset();
        NetworkGameHandler::GetInstance().SetHost(false);
        terrain.reset();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        ResetPhysicsPartHooks();
        ObjectLinker::Reset();
        SetAssertAnswerOverride(nullptr);
        FileSystem::Reset();
        SetDataRoot("../");
    }
    void MakeSide(MatchSideFFA& side, bool isGuest)
    {
        side.mode = new GameModeFFA();
        Enter(side);
        side.mode->SetNetworkClient(isGuest);
        side.mode->CreateMapFactory();
        side.mode->CreatePhysicsWorld(terrain.get());
        side.mode->CreateTeams();
    }
    // The side's mode becomes current with its own object ids; the other side's are put away.
    void Enter(MatchSideFFA& side) { EnterSide(current, side); }
    std::string Build(const char* name)
    {
        std::ifstream file(root + "data/configs/samples/" + name + ".stack");
        std::string text;
        std::getline(file, text);
        return text;
    }
    // The host's own tank: the local player at (x, z).
    TankObject* HostPlayerTank(float x, float z)
    {
        Enter(host);
        TankDef* def = host.mode->CreatePlayerTankDef();
        def->GetStack()->FromText(Build("sample_medium").c_str());
        def->SetPosition(Vector3(x, terrain->GetHeight(x, z) + 1.0f, z));
        def->SetNameWide(u"Host");
        GameObject* tank = host.mode->SpawnTankFromDef(def);
        return tank ? tank->AsTank() : nullptr;
    }
    std::vector<uint8_t> JoinRecordBytes()
    {
        StackCfg build;
        build.FromText(Build("sample_light").c_str());
        std::vector<uint8_t> bytes(4096);
        DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
        WriteJoinRecord(writer, build, u"Guest", kGuestUid, 55, 12, 3, 1620, 9);
        bytes.resize(static_cast<size_t>(writer.GetPos()));
        return bytes;
    }
    GameActor* Join()
    {
        Enter(host);
        const std::vector<uint8_t> bytes = JoinRecordBytes();
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        return host.mode->CreateClientTank(reader);
    }
    // The host announces a tank to the guest: its creation and weapon-state records.
    void Announce(TankObject* tank, bool toItsPlayer)
    {
        Enter(host);
        std::vector<uint8_t> bytes(4096);
        DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
        tank->WriteUpdate(writer, 1);
        tank->WriteUpdate(writer, 0);
        bytes.resize(static_cast<size_t>(writer.GetPos()));
        const int id = tank->GetId();
        const int classId = tank->GetDefinition()->GetTypeId();
        Enter(guest);
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        guest.mode->ApplyRemoteObject(reader, toItsPlayer, id, classId);
    }
    void StepSide(MatchSideFFA& side)
    {
        Enter(side);
        GameMode* mode = side.mode;
        FrameTime = kStep;
        for (GameActor* actor : mode->GetActors())
            if (actor->GetObject() && actor->GetObject()->IsEnabledAndAlive())
                actor->Update();
        for (GameObject* object : mode->GetActiveObjects())
            object->Update();
        mode->StepPhysics(0);
    }
    // One step of both matches; the host's movement updates reach the guest in between, or, oneStepLate, for
    // the guest's next step, as over a network.
    void Step(bool oneStepLate = false)
    {
        StepSide(host);
        listener.Update(1);
        std::vector<Movement> arriving;
        arriving.swap(oneStepLate ? late : listener.queue);
        if (oneStepLate)
            late.swap(listener.queue);
        Enter(guest);
        LoopbackListener::Deliver(guest.mode, arriving);
        StepSide(guest);
    }
    static std::vector<TankObject*> Tanks(GameMode* mode)
    {
        std::vector<TankObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (TankObject* tank = object->AsTank())
                out.push_back(tank);
        return out;
    }

    std::string root;
    std::unique_ptr<GeoTerrain> terrain;
    MatchSideFFA host, guest;
    MatchSideFFA* current = nullptr;
    LoopbackListener listener;
    std::vector<Movement> late; // sent in the last step, for the guest's next
};

TEST_F(CustomGuestsTest, TheGuestShowsTheHostsTanks)
{
    TankObject* own = HostPlayerTank(20.0f, 0.0f);
    ASSERT_NE(own, nullptr);
    GameActor* guestActor = Join();
    ASSERT_NE(guestActor, nullptr);
    TankObject* guestTank = guestActor->GetObject()->AsTank();
    ASSERT_NE(guestTank, nullptr);
    EXPECT_EQ(guestActor->GetKind(), ACTOR_KIND_REMOTE);
    EXPECT_EQ(guestActor->GetUid(), static_cast<int64_t>(kGuestUid));
    StackCfg sent;
    sent.FromText(Build("sample_light").c_str());
    EXPECT_EQ(guestTank->GetStackCfg()->GetTankClass(), sent.GetTankClass()); // the build the guest sent
    EXPECT_STREQ(WideToCharTemp(guestTank->GetDisplayName()), "Guest");

    Announce(own, false);
    Announce(guestTank, true);
    Enter(guest);
    const std::vector<TankObject*> shown = Tanks(guest.mode);
    ASSERT_EQ(shown.size(), 2u);
    for (TankObject* hostTank : {own, guestTank})
    {
        GameObject* copy = guest.mode->FindEntryById(static_cast<uint16_t>(hostTank->GetId()));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->AsTank(), nullptr);
        EXPECT_NEAR(copy->GetPosition().x, hostTank->GetPosition().x, 0.5f);
        EXPECT_NEAR(copy->GetPosition().z, hostTank->GetPosition().z, 0.5f);
        EXPECT_EQ(copy->GetStackCfg()->GetTankClass(), hostTank->GetStackCfg()->GetTankClass());
    }
    ASSERT_NE(guest.mode->GetPlayerObject(), nullptr);
    EXPECT_EQ(guest.mode->GetPlayerObject()->GetId(), guestTank->GetId());
    GameObject* remote = guest.mode->FindEntryById(static_cast<uint16_t>(own->GetId()));
    ASSERT_NE(remote->GetActor(), nullptr);
    EXPECT_EQ(remote->GetActor()->GetKind(), ACTOR_KIND_REMOTE);

    // The host moves its tank; within a full update's period the guest shows it there.
    for (int i = 0; i < 24; ++i)
        Step();
    Enter(host);
    const float x = own->GetPosition().x + 15.0f, z = own->GetPosition().z - 10.0f;
    Matrix moved = own->GetTransform();
    moved.SetTranslation(Vector3(x, terrain->GetHeight(x, z) + 1.0f, z));
    own->SetTransform(moved);
    for (int i = 0; i < TANK_FULL_UPDATE_EVERY + 2; ++i)
        Step();
    EXPECT_LT(Vector3::DistanceXZ(own->GetPosition(), Vector3(x, 0.0f, z)), 1.5f); // settled on the slope
    EXPECT_LT(Vector3::DistanceXZ(remote->GetPosition(), own->GetPosition()), 0.5f);
    EXPECT_NEAR(remote->GetPosition().y, own->GetPosition().y, 0.5f);
}

// The map's computer airplane is made on both sides, the guest's copy driven by the records the host's listener
// sends after every step, each reaching the guest for its next step (the copy reckons ahead by a step of
// travel from a record, as it must for one that has crossed a network): round a looped path over the hills for a minute the copy stays within a step's travel
// and a metre of the host's airplane, and a guest never kills its copy itself.
TEST_F(CustomGuestsTest, TheGuestsCopyOfAComputerAirplaneFollowsTheHostsRoundItsPath)
{
    PlanesMgr::GetInstance().LoadAll();
    std::vector<std::unique_ptr<MapPointDef>> points;
    MapPathDef path;
    path.loop = true;
    for (const Vector3& p : {Vector3(-150.0f, 80.0f, -150.0f), Vector3(150.0f, 90.0f, -150.0f),
                             Vector3(150.0f, 80.0f, 150.0f), Vector3(-150.0f, 70.0f, 150.0f)})
    {
        points.push_back(std::make_unique<MapPointDef>());
        points.back()->floating = true;
        points.back()->SetPosition(p);
        path.AddPoint(points.back().get());
    }
    // The same definition on both machines; the guest's actor is a remote one, without an AI of its own.
    AirplaneDef defs[2];
    for (int side = 0; side < 2; ++side)
    {
        AirplaneDef& def = defs[side];
        def.Clear();
        def.SetName("plane_001");
        def.team = 1;
        def.actorId = side == 0 ? -1 : 300;
        def.path = &path;
        def.randomOffset = false;
        def.speed = 24.0f;
        def.SetPosition(Vector3(-150.0f, 80.0f, -150.0f));
        def.SetRotation(Vector3(0.0f, -1.5707963f, 0.0f));
    }
    Enter(host);
    GameObject* made = host.mode->CreateObject(&defs[0], nullptr);
    AirplaneObject* own = made ? made->AsAirplane() : nullptr;
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->GetActor(), nullptr);
    EXPECT_EQ(own->GetActor()->GetKind(), ACTOR_KIND_AI);
    Enter(guest);
    made = guest.mode->CreateObject(&defs[1], nullptr);
    AirplaneObject* copy = made ? made->AsAirplane() : nullptr;
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetId(), own->GetId()) << "both sides give the map's object the same id";
    ASSERT_NE(copy->GetActor(), nullptr);
    EXPECT_EQ(copy->GetActor()->GetKind(), ACTOR_KIND_REMOTE);
    EXPECT_EQ(copy->GetActor()->GetAI(), nullptr);

    float worst = 0.0f, turned = 0.0f;
    const Vector3 heading = own->GetDirection();
    for (int i = 0; i < 24 * 60; ++i)
    {
        if (i == 24 * 30)
        {
            Enter(guest);
            copy->SetLife(-1.0f); // shot down on the guest's screen: only the host's word kills it
        }
        Step(true);
        worst = std::max(worst, Vector3::Distance(copy->GetPosition(), own->GetPosition()));
        turned = std::max(turned, std::acos(std::clamp(Vector3::Dot(heading, own->GetDirection()), -1.0f, 1.0f)));
    }
    EXPECT_GT(turned, 3.0f) << "the host's airplane turned round its path";
    EXPECT_LE(worst, own->GetSpeed() * kStep + 1.0f);
    EXPECT_EQ(copy->GetState(), GAMEOBJECT_ALIVE);
    EXPECT_EQ(own->GetState(), GAMEOBJECT_ALIVE);
    for (MatchSideFFA* side : {&host, &guest})
    {
        Enter(*side);
        // The definitions are the test's: their objects and actors go before them.
        GameObject* object = side == &host ? static_cast<GameObject*>(own) : copy;
        GameActor* actor = object->GetActor();
        side->mode->RemoveActor(actor);
        delete actor;
        side->mode->RemoveObject(object);
        delete object;
    }
    PlanesMgr::GetInstance().Clear();
}

TEST_F(CustomGuestsTest, ALeavingGuestsSubstituteHandsBackPlaceLifeAndScore)
{
    ASSERT_NE(HostPlayerTank(-40.0f, 0.0f), nullptr);
    GameActor* guestActor = Join();
    ASSERT_NE(guestActor, nullptr);
    TankObject* guestTank = guestActor->GetObject()->AsTank();
    guestActor->RegisterScore();
    ASSERT_NE(guestActor->GetScore(), nullptr);
    guestActor->GetScore()->AddCount(0, 3);
    for (int i = 0; i < 24; ++i)
        Step();
    guestTank->SetLife(123.0f);
    const Vector3 leftAt = guestTank->GetPosition();

    // The guest drops: its substitute stands where it stood, with its life and score.
    GameActor* substitute = host.mode->ReplacePlayerWithAI(guestActor);
    ASSERT_NE(substitute, nullptr);
    ASSERT_EQ(listener.substitutes.size(), 1u);
    EXPECT_EQ(listener.substitutes[0], substitute);
    EXPECT_TRUE(substitute->HasAI());
    EXPECT_EQ(substitute->GetUid(), static_cast<int64_t>(kGuestUid));
    TankObject* standIn = substitute->GetObject()->AsTank();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetLife(), 123.0f);
    EXPECT_NEAR(Vector3::Distance(standIn->GetPosition(), leftAt), 0.0f, 0.5f);
    ASSERT_NE(substitute->GetScore(), nullptr);
    EXPECT_EQ(substitute->GetScore()->GetCount(0), 3);
    // The network layer lets the guest's own tank go.
    guestTank->SetActor(nullptr);
    guestActor->SetObject(nullptr);
    host.mode->RemoveActor(guestActor);
    host.mode->RemoveObject(guestTank);
    delete guestActor;
    delete guestTank;

    for (int i = 0; i < 24; ++i)
        Step();
    standIn->SetLife(77.0f);
    substitute->GetScore()->AddCount(0, 2);
    const Vector3 standAt = standIn->GetPosition();
    const int objectsBefore = host.mode->GetObjects().Length();

    // The guest comes back: its new tank takes the substitute's place, life and score.
    GameActor* back = Join();
    ASSERT_NE(back, nullptr);
    back->RegisterScore();
    EXPECT_EQ(host.mode->RestorePlayerFromAI(back), 0);
    TankObject* backTank = back->GetObject()->AsTank();
    EXPECT_EQ(backTank->GetLife(), 77.0f);
    EXPECT_LT(Vector3::DistanceXZ(backTank->GetPosition(), standAt), 0.5f); // on the ground there
    ASSERT_NE(back->GetScore(), nullptr);
    EXPECT_EQ(back->GetScore()->GetCount(0), 5);
    EXPECT_EQ(back->GetTakeOverCounter(), 1);
    EXPECT_FALSE(backTank->IsInvulnerable());
    EXPECT_EQ(host.mode->GetObjects().Length(), objectsBefore); // one came, the substitute went
    for (TankObject* tank : Tanks(host.mode))
        EXPECT_FALSE(tank->GetActor() && tank->GetActor()->HasAI()) << "the substitute is gone";

    // The guest's copy of its tank carries the restored life.
    Announce(backTank, true);
    Enter(guest);
    ASSERT_NE(guest.mode->GetPlayerObject(), nullptr);
    EXPECT_EQ(guest.mode->GetPlayerObject()->GetLife(), 77.0f);
    EXPECT_LT(Vector3::DistanceXZ(guest.mode->GetPlayerObject()->GetPosition(), standAt), 0.5f);
}

TEST_F(CustomGuestsTest, BadJoinAndAnnouncementsAreRefused)
{
    const std::vector<uint8_t> bytes = JoinRecordBytes();
    Enter(host);
    const int before = host.mode->GetObjects().Length();
    for (size_t cut : {size_t(0), size_t(1), bytes.size() / 2, bytes.size() - 1})
    {
        DataBuffer reader(static_cast<const void*>(bytes.data()), static_cast<int>(cut));
        EXPECT_EQ(host.mode->CreateClientTank(reader), nullptr) << cut;
    }
    EXPECT_EQ(host.mode->GetObjects().Length(), before);

    TankObject* own = HostPlayerTank(0.0f, 30.0f);
    ASSERT_NE(own, nullptr);
    std::vector<uint8_t> record(4096);
    DataBuffer writer(record.data(), static_cast<int>(record.size()));
    own->WriteUpdate(writer, 1);
    own->WriteUpdate(writer, 0);
    record.resize(static_cast<size_t>(writer.GetPos()));
    Enter(guest);
    for (const auto& [id, classId] : {std::pair{MAX_GAMEOBJECT_ID, TankDef::s_typeId}, std::pair{-1, TankDef::s_typeId},
                                      std::pair{5, 100000}})
    {
        DataBuffer reader(static_cast<const void*>(record.data()), static_cast<int>(record.size()));
        guest.mode->ApplyRemoteObject(reader, false, id, classId);
    }
    EXPECT_EQ(guest.mode->GetObjects().Length(), 0);
}
} // namespace

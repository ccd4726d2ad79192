// A computer tank whose target stands behind a wall: on the AI course's flat ground a wall box taller than any
// tank stands between a hunter told to free kill and an enemy tank that does not move (the navigation is built
// with the wall, so paths go round it). The hunter must find a place with a line of fire and strike the enemy,
// not stand shooting into the wall. The positions and shots go to build/test-output/ai_line_of_fire*.csv.
#include "SampleTanksFixture.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/math/Random.h"
#include "tools/datagen/AiCourseLayout.h"

#include <string>
#include <vector>

namespace
{
// The objects the main gun's shells struck (null for the ground or a body of no object); the mortar, which
// lobs its shells over any wall, is not counted.
class StrikeLog : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() != 10005)
            return;
        const ImpactRecord* impact = static_cast<Message_WeaponHit*>(message)->hitRecord;
        if (impact && gun && impact->weapon == gun)
        {
            struck.push_back(impact->hitObject);
            points.push_back(impact->GetHitPoint());
        }
    }
    Weapon* gun = nullptr;
    std::vector<CollisionObject*> struck;
    std::vector<Vector3> points; // where each struck
};

struct Wall
{
    float x0, z0, x1, z1;
    float height = 8.0f; // well above a tank's gun
    bool inNavigation = true; // the navigation knows it (paths go round), else only the physics does
};

class AiLineOfFireTest : public SampleTanksFixture
{
protected:
    GeoTerrain* MakeTerrain() override { return BuildTerrainFromHeightMap(AiCourse::TerrainParams()); }
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(&strikes);
        mode->SetSighting(new GameObjectSighting()); // owned by the mode
        ground = terrain->GetHeight(0.0f, 0.0f);
    }
    void TearDown() override
    {
        for (PhysicsBody* body : bodies)
        {
            if (mode && World())
                World()->RemoveBody(body);
            delete body;
        }
        bodies.clear();
        for (PhysicsShape* shape : shapes)
            delete shape;
        shapes.clear();
        SampleTanksFixture::TearDown();
    }
    // The walls as static bodies and the navigation built over the ground with them standing on it.
    void Build(const std::vector<Wall>& scene)
    {
        walls = scene;
        NavGeometrySoup soup;
        NavBuildSettings settings;
        soup.AddTerrain(*terrain, -AiCourse::kNavHalfExtent, -AiCourse::kNavHalfExtent, AiCourse::kNavHalfExtent,
                        AiCourse::kNavHalfExtent, AiCourse::kNavSampleStep);
        settings.tileSize = AiCourse::kTileSize;
        settings.agentRadius = 2.0f;
        for (const Wall& w : walls)
        {
            shapes.push_back(PhysicsShape::CreateBox((w.x1 - w.x0) / 2, w.height / 2, (w.z1 - w.z0) / 2));
            auto* body = new PhysicsBody(0.0f, At((w.x0 + w.x1) / 2, ground + w.height / 2, (w.z0 + w.z1) / 2, 0.0f),
                                         shapes.back(), GroundObject::kBodyGroup, GroundObject::kBodyMask, false);
            World()->AddBody(body);
            bodies.push_back(body);
            if (w.inNavigation)
                soup.AddBox(Vector3(w.x0, ground - 3.0f, w.z0), Vector3(w.x1, ground + w.height, w.z1));
        }
        Array<uint8_t> file;
        ASSERT_TRUE(BuildNavigationFile(soup, settings, file));
        auto* navigation = new GameNavigation();
        ASSERT_TRUE(navigation->Load(file.Length(), &file[0]));
        mode->SetNavigation(navigation);
    }
    // A tank of the medium sample build at (x, z) facing the heading; with `hunter` it is computer-driven at
    // full skill and told to free kill (unless `freeKill` is off), else it has no driver and stands.
    TankObject* AddTank(int team, float x, float z, float heading, bool hunter, bool freeKill = true)
    {
        TankDef* def = NewSampleDef("sample_medium", team, x, z);
        if (!def)
            return nullptr;
        def->aiDifficulty = 1.0f;
        def->defaultAiAction = 1; // halt until told
        TankObject* tank = AddSampleTank(def);
        tank->SetTransform(At(x, ground + 1.0f, z, heading));
        if (!hunter)
            return tank;
        auto* actor = new GameActor();
        actor->SetObject(tank);
        tank->SetActor(actor);
        tank->SetupAI();
        mode->AddActor(actor); // owned by the mode
        if (auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController()); controller && freeKill)
            controller->FreeKill(-1.0f);
        return tank;
    }
    void Step()
    {
        FrameTime = kTankStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }
    struct Outcome
    {
        int firstStrike = -1; // the step of the first shell on the enemy
        int shots = 0;
        int onWalls = 0; // shells that struck a wall
    };
    // Runs until the hunter's first shell strikes the enemy, at most the seconds given; the enemy's life is
    // kept full so that it stands to the end.
    Outcome Hunt(TankObject* hunter, TankObject* enemy, float seconds, const char* traceName)
    {
        Outcome out;
        std::FILE* csv = OpenDriveTrace(root, traceName, "step,x,z,gap,shots,struck_enemy,struck_other,firing");
        auto* gun = hunter->mainGun ? hunter->mainGun->AsProjectileGun() : nullptr;
        EXPECT_NE(gun, nullptr);
        if (!gun)
            return out;
        auto* controller = dynamic_cast<NavigatorAIController*>(hunter->GetActor()->GetController());
        strikes.gun = hunter->mainGun;
        for (int i = 0; i < static_cast<int>(seconds * 24.0f) && out.firstStrike < 0; ++i)
        {
            enemy->SetLife(enemy->GetMaxLife());
            const int before = gun->shotsInClip;
            strikes.struck.clear();
            strikes.points.clear();
            Step();
            out.shots += gun->shotsInClip < before ? 1 : 0;
            for (size_t k = 0; k < strikes.struck.size(); ++k)
            {
                if (strikes.struck[k] == static_cast<CollisionObject*>(enemy))
                    out.firstStrike = i;
                const Vector3& p = strikes.points[k];
                for (const Wall& w : walls)
                    out.onWalls += p.x > w.x0 - 0.5f && p.x < w.x1 + 0.5f && p.z > w.z0 - 0.5f && p.z < w.z1 + 0.5f &&
                                           p.y > ground + 0.3f
                                       ? 1
                                       : 0;
            }
            if (csv && (i % 24 == 0 || !strikes.struck.empty()))
            {
                const Vector3 p = hunter->GetPosition();
                std::fprintf(csv, "%d,%.2f,%.2f,%.2f,%d,%d,%d,%d\n", i, p.x, p.z,
                             std::hypot(p.x - enemy->GetPosition().x, p.z - enemy->GetPosition().z), out.shots,
                             out.firstStrike >= 0 ? 1 : 0, out.onWalls, controller && controller->IsFiring() ? 1 : 0);
            }
        }
        if (csv)
            std::fclose(csv);
        return out;
    }

    StrikeLog strikes;
    std::vector<Wall> walls;
    float ground = 0.0f;
    std::vector<PhysicsShape*> shapes;
    std::vector<PhysicsBody*> bodies;
};
} // namespace

struct WallScene
{
    const char* label;
    const char* name; // the trace
    Wall wall;
    float hx, hz, ex, ez; // hunter and enemy
    uint32_t seed;
};

class AiLineOfFireScenes : public AiLineOfFireTest, public ::testing::WithParamInterface<WallScene>
{
};

// Cover between a free-killing hunter and its target: a wall the hunter starts right behind, a long wall with
// both close to it, the long wall from far off at an angle, and a bunker and a rock that only the physics
// knows (paths are planned through them, as through the props of a map whose navigation was built without
// them). In each the hunter must come round to a line of fire and strike within the time, and it must not
// spend its shells on the cover.
TEST_P(AiLineOfFireScenes, AHunterBehindAWallFindsALineOfFireAndStrikes)
{
    const WallScene& s = GetParam();
    GlobalRandom().Seed(s.seed);
    Build({s.wall});
    if (HasFatalFailure())
        return;
    TankObject* enemy = AddTank(1, s.ex, s.ez, 0.0f, false);
    TankObject* hunter = AddTank(0, s.hx, s.hz, MathPi, true);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(hunter, nullptr);
    const Outcome out = Hunt(hunter, enemy, 60.0f, s.name);
    EXPECT_GE(out.firstStrike, 0) << "the hunter never struck the enemy behind the wall in 60 s";
    EXPECT_LE(out.onWalls, 3) << "shells spent on the wall";
}

INSTANTIATE_TEST_SUITE_P(
    Walls, AiLineOfFireScenes,
    ::testing::Values(WallScene{"Close", "ai_line_of_fire_close.csv", {-20.0f, -1.5f, 20.0f, 1.5f}, 0.0f, -12.0f, 0.0f, 12.0f, 7u},
                      WallScene{"LongNear", "ai_line_of_fire_longnear.csv", {-60.0f, -1.5f, 60.0f, 1.5f}, 0.0f, -6.0f, 0.0f, 8.0f, 17u},
                      WallScene{"BunkerUnknown", "ai_line_of_fire_bunker.csv", {-3.0f, -3.0f, 3.0f, 3.0f, 3.0f, false}, 0.0f, -25.0f, 0.0f, 6.0f, 3u},
                      WallScene{"RockUnknown", "ai_line_of_fire_rock.csv", {-1.5f, -1.5f, 1.5f, 1.5f, 3.0f, false}, 5.0f, -30.0f, 0.0f, 4.0f, 3u},
                      WallScene{"LongFar", "ai_line_of_fire_longfar.csv", {-60.0f, -1.5f, 60.0f, 1.5f}, -30.0f, -50.0f, 10.0f, 20.0f, 13u}),
    [](const ::testing::TestParamInfo<WallScene>& info) { return std::string(info.param.label); });

class AiLineOfFireRoamer : public AiLineOfFireTest, public ::testing::WithParamInterface<uint32_t>
{
};

// A tank roaming a ground without going to its targets (as the team AIs send units to hold a zone) shoots from
// where it drives. With its target behind a wall that hides it from most of that ground, it must not stand at
// its point for as long as it keeps the target: it moves to a place of its ground with a line of fire and
// strikes, and stays on its ground.
TEST_P(AiLineOfFireRoamer, MovesWithinItsGroundToAPlaceWithALineOfFire)
{
    GlobalRandom().Seed(GetParam());
    Build({{-20.0f, -1.5f, 20.0f, 1.5f}});
    if (HasFatalFailure())
        return;
    TankObject* enemy = AddTank(1, 0.0f, 6.0f, 0.0f, false);
    TankObject* hunter = AddTank(0, 0.0f, -30.0f, MathPi, true, false);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(hunter, nullptr);
    auto* controller = dynamic_cast<NavigatorAIController*>(hunter->GetActor()->GetController());
    ASSERT_NE(controller, nullptr);
    const Vector3 centre(0.0f, ground, -30.0f);
    const float radius = 40.0f;
    controller->Roaming(centre, radius, 125.0f, 150.0f, false, -1.0f);
    const Outcome out = Hunt(hunter, enemy, 60.0f, ("ai_line_of_fire_roam_" + std::to_string(GetParam()) + ".csv").c_str());
    EXPECT_GE(out.firstStrike, 0) << "the roamer never struck the enemy behind the wall in 60 s";
    EXPECT_LE(out.onWalls, 3) << "shells spent on the wall";
    EXPECT_LT(std::hypot(hunter->GetPosition().x - centre.x, hunter->GetPosition().z - centre.z), radius + 5.0f)
        << "it left its ground";
}

INSTANTIATE_TEST_SUITE_P(Seeds, AiLineOfFireRoamer, ::testing::Values(3u, 8u, 21u));

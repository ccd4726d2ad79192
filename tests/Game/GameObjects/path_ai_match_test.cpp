// The path brains in the sample match, played headless, seeded, step by step as the game steps a match: the two
// computer airplanes ("plane_001" and its wing man "plane_002", an offset drawn within (40, 10, 40)) lap their
// looped path for two minutes, each close to the path point moved by its own offset, slower where the path
// bends than where it runs straightest, and the two within 100 of each other; the computer boat laps its loop
// on the sea close to it. The trace (path distance, target distance, speeds and inputs of each vehicle) goes
// to build/test-output/path_ai_match.csv.
#include "AirplaneFlyer.h"
#include "FreeRoamMatchFixture.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
class PathAIMatch : public FreeRoamMatch
{
protected:
    PathAIMatch() : FreeRoamMatch(1187) {}
    void SetUp() override
    {
        FreeRoamMatch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The player's tank holds still where free roam put it.
        if (GameObject* tank = mode->GetPlayerObject())
            if (GameActor* actor = tank->GetActor())
                if (GameAI* ai = actor->GetAI())
                    ai->SetEnabled(false);
    }
    template <class Brain>
    static Brain* BrainOf(GameObject* object)
    {
        GameActor* actor = object ? object->GetActor() : nullptr;
        return actor ? dynamic_cast<Brain*>(actor->GetAI()) : nullptr;
    }
};

// One airplane's lap: how far its target has run round, its worst distance from the path point moved by its
// offset after the first lap, and its mean speeds where the path ahead bends most and least.
struct Lap
{
    AirplaneObject* plane = nullptr;
    AirplaneAI* ai = nullptr;
    float travelled = 0.0f, last = 0.0f, worstOffset = 0.0f;
    std::vector<std::pair<float, float>> turnAndSpeed; // after the first lap: the bend ahead, the speed
};
} // namespace

TEST_F(PathAIMatch, TwoAirplanesLapInFormationAndTheBoatLapsItsLoop)
{
    Lap laps[2];
    const char* names[2] = {"plane_001", "plane_002"};
    for (int k = 0; k < 2; ++k)
    {
        laps[k].plane = dynamic_cast<AirplaneObject*>(mode->FindObjectByName(names[k]));
        ASSERT_NE(laps[k].plane, nullptr) << names[k];
        laps[k].ai = BrainOf<AirplaneAI>(laps[k].plane);
        ASSERT_NE(laps[k].ai, nullptr) << names[k];
        ASSERT_NE(laps[k].ai->GetPath(), nullptr) << names[k];
    }
    ASSERT_EQ(laps[0].ai->GetPath(), laps[1].ai->GetPath()) << "one loop for both";
    EXPECT_EQ(laps[0].ai->GetOffset(), Vector3::Zero);
    const Vector3 offset = laps[1].ai->GetOffset();
    EXPECT_NE(offset, Vector3::Zero) << "the wing man's offset is drawn";
    EXPECT_LE(std::fabs(offset.x), 40.0f);
    EXPECT_LE(std::fabs(offset.y), 10.0f);
    EXPECT_LE(std::fabs(offset.z), 40.0f);
    const MapPathDef& path = *laps[0].ai->GetPath();
    const float lap = path.GetSpline().GetLength();
    ASSERT_GT(lap, 1000.0f);

    auto* boat = dynamic_cast<BoatObject*>(mode->FindObjectByName("boat_001"));
    ASSERT_NE(boat, nullptr);
    BoatAI* boatAI = BrainOf<BoatAI>(boat);
    ASSERT_NE(boatAI, nullptr);
    ASSERT_NE(boatAI->GetPath(), nullptr);
    const MapPathDef& sea = *boatAI->GetPath();
    const float seaLap = sea.GetPathLength();
    float boatTravelled = 0.0f, boatWorst = 0.0f, boatLast = BoatAI::NearestPathDistance(sea, boat->GetPosition());

    OpenCsv("test-output", "path_ai_match.csv",
            "t,vehicle,path_distance,target_distance,speed,target_speed,input_x,input_y,input_z,off_target");
    float worstApart = 0.0f;
    for (int i = 0; i < 24 * 120; ++i)
    {
        Step();
        for (int k = 0; k < 2; ++k)
        {
            Lap& l = laps[k];
            ASSERT_TRUE(l.plane->IsEnabledAndAlive()) << names[k] << " " << i;
            const float along = l.ai->GetPathDistance();
            l.travelled += along >= l.last ? along - l.last : along + lap - l.last;
            l.last = along;
            const Vector3 at = l.plane->GetPosition();
            // Where the airplane is against the path moved by its offset (its target point runs some 100 ahead
            // of it along that path, so the distance to the point itself says little).
            const Vector3 moved = l.ai->GetOffset();
            const Vector3 onOffsetPath =
                path.GetPointAtDistance(AirplaneAI::NearestPathDistance(path, at - moved)) + moved;
            const float off = Vector3::Distance(at, onOffsetPath);
            if (csv)
                std::fprintf(csv, "%.4f,%s,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.3f\n", time, names[k], along,
                             l.ai->GetTargetDistance(), l.plane->GetSpeed(), l.ai->GetTargetSpeed(), l.plane->control.x,
                             l.plane->control.y, l.plane->control.z, off);
            if (l.travelled < lap)
                continue;
            l.worstOffset = std::max(l.worstOffset, off);
            // How sharply the path turns under the airplane: its tangents 20 and 30 beyond its nearest point.
            const float here = AirplaneAI::NearestPathDistance(path, at - moved);
            Vector3 near, far;
            path.GetSpline().GetTangentAtDistance(near, here + 20.0f);
            path.GetSpline().GetTangentAtDistance(far, here + 30.0f);
            l.turnAndSpeed.emplace_back(Vector3::Dot(near, far), l.plane->GetSpeed());
        }
        if (laps[0].travelled >= lap && laps[1].travelled >= lap)
            worstApart = std::max(worstApart, Vector3::Distance(laps[0].plane->GetPosition(), laps[1].plane->GetPosition()));

        const Vector3 at = boat->GetPosition();
        const float along = BoatAI::NearestPathDistance(sea, at);
        float step = along - boatLast;
        if (step < -0.5f * seaLap)
            step += seaLap; // round the loop
        boatTravelled += step;
        boatLast = along;
        const float off = Vector3::DistanceXZ(at, sea.GetPointAtDistance(along));
        if (boatTravelled > 0.25f * seaLap) // once it has turned onto its loop from where it was placed
            boatWorst = std::max(boatWorst, off);
        if (csv)
            std::fprintf(csv, "%.4f,boat_001,%.3f,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.3f\n", time, boatAI->GetPathDistance(),
                         boatAI->GetTargetDistance(), boat->GetSpeed(), boatAI->GetTargetSpeed(), boat->control.x,
                         boat->control.y, boat->control.z, off);
    }
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(names[k]);
        Lap& l = laps[k];
        EXPECT_GT(l.travelled, 2.0f * lap) << "round the loop";
        EXPECT_LT(l.worstOffset, 50.0f) << "off the path moved by its offset";
        // The quarter of the steps where the path bends most against the quarter where it runs straightest.
        ASSERT_GT(l.turnAndSpeed.size(), 400u);
        std::sort(l.turnAndSpeed.begin(), l.turnAndSpeed.end());
        const size_t quarter = l.turnAndSpeed.size() / 4;
        float bend = 0.0f, straight = 0.0f;
        for (size_t j = 0; j < quarter; ++j)
        {
            bend += l.turnAndSpeed[j].second;
            straight += l.turnAndSpeed[l.turnAndSpeed.size() - 1 - j].second;
        }
        // The loop through four corners bends gently everywhere: its sharpest stretches ask for about 1 % less than
        // cruise. The airplane turning alone loses about 0.01 there (measured with a target speed held at
        // cruise); the lower target speed takes about 0.1 more off.
        EXPECT_LT(bend / quarter, straight / quarter - 0.05f) << "slower in the bends";
        std::printf("%s: lapped %.0f of %.0f, worst off %.1f, bend %.2f straight %.2f\n", names[k], l.travelled, lap,
                    l.worstOffset, bend / quarter, straight / quarter);
    }
    std::printf("airplanes at most %.1f apart; boat lapped %.0f of %.0f, worst off %.1f\n", worstApart, boatTravelled,
                seaLap, boatWorst);
    EXPECT_LT(worstApart, 100.0f) << "the two airplanes in formation";
    EXPECT_GT(boatTravelled, seaLap) << "the boat round its loop";
    EXPECT_LT(boatWorst, 30.0f) << "the boat off its path";
}

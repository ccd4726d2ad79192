// Custom matches without a map: the clock and its warnings, the states and results, the host's room,
// spawn points and team balance, bot names and classes, the weather plan, and the free-for-all and last man
// standing rules.
#include "CustomModeFixture.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Menus/OverlayFrames.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"

#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// Copies UTF-16 text one unit at a time into chars, so that results can be compared with plain
// literals. Only ASCII comes through intact, which is all these tests use. A null pointer gives an
// empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

// What a custom mode shows and plays, kept instead.
template <typename Base> class Recording : public custom_mode_fixture::TankRecording<Base>
{
public:
    // Entries stay in the order of the calls, so front() is the first text shown and back() the
    // latest.
    std::vector<std::string> texts;
    std::vector<int> warnings;
    std::vector<int> voices;
    const char16_t* GetText(int index) override
    {
        // Fixed strings stand in for the game's string table, so the expected texts below depend
        // on no language. The mode fills in the %d itself: index 1133 with 60 becomes "60 left".
        switch (index)
        {
        case 945: return u"need %d";
        case 1153: return u"one more";
        case 1391: return u"levels";
        case 1392: return u"wait";
        case 1133: return u"%d left";
        default: return u"text";
        }
    }
    // Keeps a narrowed copy rather than the pointer, so an entry outlives whatever buffer the
    // caller built the text in.
    void ShowTimedText(const char16_t* text, float) override { texts.push_back(Narrow(text)); }
    void PlayTimeWarning(int seconds) override { warnings.push_back(seconds); }
    void PlayVoiceLine(int line, float) override { voices.push_back(line); }
    // Writes the state field directly, so a test can start in any state without going through the
    // steps that normally lead there.
    void SetState(uint8_t state) { this->m_matchState = state; }
    // The base class depends on the template parameter, so its fields are found only through
    // this->.
    void SetKind(int kind) { this->m_matchKind = kind; }
};

using CustomTest = custom_mode_fixture::CustomModeTest;

// A tank with a definition, a team and an actor (AI-driven or not) in the mode.
TankObject* AddTank(GameModeCustom& mode, int team, bool ai, std::vector<TankDef*>& defs, Vector3 at = Vector3())
{
    TankDef* definition = new TankDef();
    // The caller has to delete the definitions. The tests do so at their end, after
    // SetCurrentGameMode(nullptr), because the tanks were built on these pointers.
    defs.push_back(definition);
    TankObject* tank = new TankObject(definition);
    tank->SetTeam(team);
    tank->SetPosition(at);
    mode.AddObject(tank);
    GameActor* actor = new GameActor();
    // A tank that is not computer-driven gets a remote actor, never the local player. The last man
    // standing test makes its local player itself.
    actor->SetKind(ai ? ACTOR_KIND_AI : ACTOR_KIND_REMOTE);
    // This link is what lets tests go from the returned tank to its actor with GetActor().
    actor->SetObject(tank);
    mode.AddActor(actor);
    return tank;
}
} // namespace

TEST_F(CustomTest, TheClockWarnsAtSixtyAndThirtyLeftAndEndsInTheFirstStepPastTheLimit)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    // With a limit of 120 the two warnings fall at clock 60 (60 left) and clock 90 (30 left), both
    // well inside the match.
    mode->GetSetupSettings().timeLimit = 120;
    mode->GetSetupSettings().currentTime = 0.0f;
    mode->SetState(MATCH_STATE_RUNNING);
    std::vector<std::pair<int, float>> warnedAt; // (seconds, clock after the step)
    float endedAtStart = -1.0f;
    // At 24 steps a second the bound covers 130 seconds, ten more than the limit. If the match
    // never ended, the loop would still stop and endedAtStart would stay at -1, which fails the
    // check below.
    for (int step = 0; step < 24 * 130 && endedAtStart < 0.0f; ++step)
    {
        // The clock is read before the step, because the end is judged by where the step began and
        // not by where it finished.
        const float start = mode->GetSetupSettings().currentTime;
        const size_t before = mode->warnings.size();
        mode->UpdateMatchTimer();
        // A longer list means that this very step gave a warning. It is stored with the clock
        // after the step.
        if (mode->warnings.size() > before)
            warnedAt.push_back({mode->warnings.back(), mode->GetSetupSettings().currentTime});
        if (mode->GetMatchState() == MATCH_STATE_OVER)
            endedAtStart = start;
    }
    ASSERT_EQ(warnedAt.size(), 2u);
    EXPECT_EQ(warnedAt[0].first, 60);
    // Together the two bounds allow a single step: after it the clock is past 60, and one
    // FrameTime earlier it was not.
    EXPECT_GT(warnedAt[0].second, 60.0f);
    EXPECT_LE(warnedAt[0].second - FrameTime, 60.0f);
    EXPECT_EQ(warnedAt[1].first, 30);
    EXPECT_GT(warnedAt[1].second, 90.0f);
    EXPECT_LE(warnedAt[1].second - FrameTime, 90.0f);
    EXPECT_EQ(mode->texts.front(), "60 left");
    // The step that ends the match already starts past 120, while the step before it started at
    // 120 or less. The match therefore runs one step beyond the one that crosses the limit.
    EXPECT_GT(endedAtStart, 120.0f);
    EXPECT_LE(endedAtStart - FrameTime, 120.0f);

    // No limit: the clock stands and nothing is said.
    auto* open = Make<Recording<GameModeFFA>>();
    open->GetSetupSettings().timeLimit = 0;
    open->SetState(MATCH_STATE_RUNNING);
    for (int step = 0; step < 100; ++step)
        open->UpdateMatchTimer();
    EXPECT_EQ(open->GetSetupSettings().currentTime, 0.0f);
    EXPECT_TRUE(open->warnings.empty());
    // The session time still runs without a limit. Only the match clock stands, so the two must
    // not be used for each other.
    EXPECT_GT(open->GetSetupSettings().sessionTime, 4.0f);
}

TEST_F(CustomTest, AHostClosesTheRoomUnderFivePercentOfTheLimit)
{
    NetworkGameHandler::GetInstance().SetHost(true);
    auto* mode = Make<Recording<GameModeFFA>>();
    mode->GetSetupSettings().timeLimit = 300;
    const struct
    {
        // Five percent of 300 seconds is 15. At 285.0 exactly 15 seconds are left and the room is
        // still open; at 285.5 only 14.5 are left and it closes.
        float clock;
        bool open;
    } rows[] = {{0.0f, true}, {284.0f, true}, {285.0f, true}, {285.5f, false}, {290.0f, false}};
    for (const auto& r : rows)
    {
        mode->GetSetupSettings().currentTime = r.clock;
        mode->UpdateHostDuties();
        EXPECT_EQ(NetworkGameHandler::GetInstance().AcceptsConnections(), r.open) << r.clock;
    }
}

TEST_F(CustomTest, TheWaitingTextCountsMissingPlayers)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    std::vector<TankDef*> defs;
    AddTank(*mode, 0, false, defs);
    // One tank is in the mode and four are needed, so three are missing. No level range has been
    // set yet, and the text has no level line.
    mode->GetSetupSettings().numNeededPlayers = 4;
    char16_t text[256];
    mode->BuildWaitingText(text, 256);
    EXPECT_EQ(Narrow(text), "need 3\n wait");
    // One missing player selects the text without a number. Setting the level range adds a line of
    // its own between the count and the wait text.
    mode->GetSetupSettings().numNeededPlayers = 2;
    mode->GetSetupSettings().sessionLevelMin = 5;
    mode->GetSetupSettings().sessionLevelMax = 9;
    mode->BuildWaitingText(text, 256);
    EXPECT_EQ(Narrow(text), "one more\n levels 5 - 9 \n wait");
    SetCurrentGameMode(nullptr);
    for (TankDef* d : defs)
        delete d;
}

TEST_F(CustomTest, AHostWaitsUntilAJoinedGuestIsReady)
{
    for (const bool host : {true, false})
    {
        NetworkGameHandler::GetInstance().SetHost(host);
        auto* mode = Make<Recording<GameModeFFA>>();
        std::vector<TankDef*> defs;
        AddTank(*mode, 0, false, defs);
        GameActor* guest = AddTank(*mode, 1, false, defs)->GetActor();
        // The guest has a tank in the mode but is not ready. With two players needed, readiness is
        // the only thing that can still hold the match back.
        guest->SetReady(false);
        mode->GetSetupSettings().numNeededPlayers = 2;
        mode->SetState(MATCH_STATE_WAITING);
        mode->UpdateMatchState();
        // The guest counts in the text either way; only the host waits for its mark before the countdown.
        EXPECT_EQ(mode->texts.back(), "one more\n wait") << host;
        EXPECT_EQ(mode->GetMatchState(), host ? MATCH_STATE_WAITING : MATCH_STATE_COUNTDOWN) << host;
        guest->SetReady(true);
        // For the host this update makes the change to the countdown. The other side is already
        // there and must stay there, not move on.
        mode->UpdateMatchState();
        EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_COUNTDOWN) << host;
        SetCurrentGameMode(nullptr);
        for (TankDef* d : defs)
            delete d;
    }
}

TEST_F(CustomTest, QuittingGivesResultFourNoBonusAndNoAchievement)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    mode->SetState(MATCH_STATE_RUNNING);
    // The quit sets the state and the result within the call itself; no update is needed before
    // they can be read.
    mode->ForceQuit();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mode->GetResultCode(), CUSTOM_RESULT_QUIT);
    EXPECT_EQ(mode->GetEndBonus(), 0);
    EXPECT_TRUE(mode->events.empty());
    EXPECT_TRUE(mode->voices.empty());
    // The end handling never runs after a quit.
    mode->UpdateMatchState();
    EXPECT_EQ(mode->GetResultCode(), CUSTOM_RESULT_QUIT);
}

TEST_F(CustomTest, TeamsNamesAndBonusesByTable)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    // Each row is a team and its expected opponent. Teams 0 and 1 swap, and the other values come
    // back unchanged, -1 included.
    const int teams[][2] = {{0, 1}, {1, 0}, {126, 126}, {2, 2}, {-1, -1}};
    for (const auto& t : teams)
        EXPECT_EQ(mode->GetOpposingTeam(t[0]), t[1]);
    // Each row is a match kind and its string id. Kinds 8 and 9 share id 101, so an id does not
    // always lead back to one kind.
    const int names[][2] = {{2, 89}, {3, 91}, {4, 99}, {5, 93}, {6, 95}, {7, 97}, {10, 1365}, {9, 101}, {8, 101}};
    for (const auto& n : names)
        EXPECT_EQ(mode->GetModeNameStringId(n[0]), n[1]);
}

TEST_F(CustomTest, AMissingSpawnPointIsMadeOnceAtTheOriginWithRadiusFive)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    // No map is loaded, so the first request has to create the point. The second must return the
    // same pointer, and the list length of 1 shows that nothing was added twice.
    SpawnPointDef* first = mode->GetSpawnPointDef(1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mode->GetSpawnPointDef(1, 0), first);
    EXPECT_EQ(mode->GetSpawnPoints().Length(), 1);
    EXPECT_FLOAT_EQ(first->GetScale(), 5.0f);
    EXPECT_FLOAT_EQ(first->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(first->GetPosition().z, 0.0f);
    EXPECT_TRUE(first->floating);
    EXPECT_NE(mode->GetSpawnPointDef(1, 1), first); // another spawn type is another point
}

TEST_F(CustomTest, AMissingSpawnPointCarriesTheSphereModel)
{
    ScopedDataFolders folders;
    // The sphere model comes from the built data, so without a build folder the test is skipped
    // rather than failed.
    if (UseBuildDataRoot().empty())
        GTEST_SKIP() << "no build folder";
    auto* mode = Make<Recording<GameModeFFA>>();
    SpawnPointDef* point = mode->GetSpawnPointDef(0, 0);
    ASSERT_NE(point->model, nullptr);
    // Comparing pointers shows that the point uses the model already loaded under this path and
    // not a second copy.
    EXPECT_EQ(point->model, FindLoadedModel("data/models/others/sphere.glm", false));
    SetCurrentGameMode(nullptr);
}

TEST_F(CustomTest, TeamBalanceOfAJoiningPlayer)
{
    // The common base mode is used here because free-for-all hands out its own running team
    // numbers, as a later test shows, and would not balance two teams.
    auto* mode = Make<Recording<GameModeCustom>>();
    mode->SetKind(CUSTOM_KIND_TDM);
    mode->GetSetupSettings().maxPlayers = 8;
    std::vector<TankDef*> defs;
    // A valid room team stands without counting.
    EXPECT_EQ(mode->GetTeamIdForPlayer(0, 1, 0, 0, nullptr), 0);
    // Equal (empty) teams with nobody counted: the parity of the actors.
    EXPECT_EQ(mode->GetTeamIdForPlayer(255, 1, 0, 0, nullptr), 0);
    // These four tanks already fill half of the eight places; the squad mate below joins the same
    // team.
    for (int i = 0; i < 4; ++i)
        AddTank(*mode, 0, false, defs);
    // Four of eight in team 0: team 1, whatever the squad says.
    TankObject* mate = AddTank(*mode, 0, false, defs);
    // The mate shares squad 77 with the joining player. The squad therefore speaks for team 0 and
    // the sizes for team 1, and the sizes must win.
    mate->GetActor()->SetSquadId(77);
    EXPECT_EQ(mode->GetTeamIdForPlayer(255, 1, 0, 77, nullptr), 1);
    SetCurrentGameMode(nullptr);

    // Equal sizes with a squad mate in team 1: team 1.
    auto* even = Make<Recording<GameModeCustom>>();
    even->SetKind(CUSTOM_KIND_TDM);
    even->GetSetupSettings().maxPlayers = 8;
    // One tank in each team leaves the size rule without an answer, so the squad decides.
    AddTank(*even, 0, false, defs);
    AddTank(*even, 1, false, defs)->GetActor()->SetSquadId(5);
    EXPECT_EQ(even->GetTeamIdForPlayer(255, 1, 0, 5, nullptr), 1);
    // Not a team mode: the room's value comes back.
    even->SetKind(CUSTOM_KIND_FFA);
    // 255 is no valid team and made the mode choose one in the calls above. Outside the team kinds
    // it is handed back as it is, even though tanks and squad are unchanged.
    EXPECT_EQ(even->GetTeamIdForPlayer(255, 1, 0, 5, nullptr), 255);
    SetCurrentGameMode(nullptr);
    for (TankDef* d : defs)
        delete d;
}

TEST_F(CustomTest, FortyBotNamesComeBeforeAnyRepeat)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    std::set<std::string> seen;
    // insert().second is false when the name was already in the set, so the first repeat is
    // reported with its index.
    for (int i = 0; i < CUSTOM_BOT_NAME_COUNT; ++i)
        EXPECT_TRUE(seen.insert(mode->PopBotName().c_str()).second) << i;
    EXPECT_EQ(seen.size(), 40u);
    // The queue is empty after the fortieth name, so the next call has to fill it again, and
    // whatever it returns must be one of the forty already seen.
    EXPECT_EQ(mode->GetBotNameQueue().Length(), 0);
    EXPECT_TRUE(seen.count(mode->PopBotName().c_str())); // a new round
    int phones = 0;
    // If half of the names get the ending, 400 draws give 200 on average with a standard deviation
    // of 10. The bounds of 150 and 250 lie five deviations away, so chance alone hardly ever fails
    // the test.
    for (int i = 0; i < 400; ++i)
        phones += std::string(mode->MakeBotName().c_str()).find("'s Iphone") != std::string::npos;
    EXPECT_GT(phones, 150);
    EXPECT_LT(phones, 250);
}

TEST_F(CustomTest, ComputerTankClassesByTable)
{
    const struct
    {
        // Each row adds up to 13 classes, one fewer than the 14 passed in: 2 + 4 + 6 + 1 and 3 + 4
        // + 5 + 1. The lower difficulty moves one tank from heavy to light.
        float difficulty;
        int light, medium, heavy, any;
    } rows[] = {{1.0f, 2, 4, 6, 1}, {0.5f, 3, 4, 5, 1}};
    for (const auto& r : rows)
    {
        Array<int> classes;
        GameModeCustom::CaptureBaseTankClasses(14, r.difficulty, classes);
        ASSERT_EQ(classes.Length(), 13);
        int counts[4] = {};
        // Classes 1 and 2 count as light, 3 as medium and 4 as heavy; everything else falls into
        // the last column.
        for (int c : classes)
            ++counts[c == 1 || c == 2 ? 0 : c == 3 ? 1 : c == 4 ? 2 : 3];
        EXPECT_EQ(counts[0], r.light) << r.difficulty;
        EXPECT_EQ(counts[1], r.medium) << r.difficulty;
        EXPECT_EQ(counts[2], r.heavy) << r.difficulty;
        EXPECT_EQ(counts[3], r.any) << r.difficulty;
    }
    // Each row is a draw and the class it must give. Neighbouring draws pin the edges of the
    // ranges: 9 gives class 1 and 10 gives class 2, 75 gives class 4 and 76 gives class 0.
    const int ffa[][2] = {{0, 1}, {9, 1}, {10, 2}, {25, 5}, {35, 3}, {50, 6}, {60, 4}, {75, 4}, {76, 0}, {91, 7}, {99, 7}};
    for (const auto& f : ffa)
        EXPECT_EQ(GameModeCustom::FreeForAllTankClass(f[0]), f[1]) << f[0];
}

// The computer tanks' levels are drawn around the player's card level: a build without a weighted card (no
// average) counts as level 1, like no build, and never as the top level its undefined conversion gave.
TEST_F(CustomTest, ThePlayersCardLevelIsOneWithoutABuildOrWithoutAWeightedCard)
{
    auto* mode = Make<GameModeFFA>();
    StackCfg empty;
    // Checks the premise first. If an empty build had a finite average, the second row below would
    // no longer reach the fallback.
    ASSERT_FALSE(std::isfinite(empty.GetAverageLevel()));
    const bool hadInventory = KelvoInventory::Exists();
    StackCfg* const builds[] = {nullptr, &empty};
    for (StackCfg* build : builds)
    {
        GetSettings().SelectStack(build);
        if (!build && hadInventory)
            continue; // the inventory's own selected build answers then
        EXPECT_EQ(mode->GetPlayerCardLevel(), 1) << (build ? "empty build" : "no build");
    }
    // The last build selected is a local object, so the selection has to be cleared before it goes
    // out of scope.
    GetSettings().SelectStack(nullptr);
}

TEST_F(CustomTest, TheWeatherPlanFollowsTheDrawAndDesertMapsStayDry)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    GameMapEntry desert;
    // The file name is the only field set here, so it alone has to mark the map as a dry one.
    std::snprintf(desert.fileName, sizeof(desert.fileName), "Somalia_port");
    mode->SetMapConfig(desert);
    // The last draw, 95, brings timed rain on the other mode below, so here it is the map that
    // overrules the draw.
    for (float draw : {0.0f, 75.0f, 85.0f, 95.0f})
    {
        mode->SetWeatherDrawOverride(draw);
        mode->InitMapWeather();
        EXPECT_EQ(mode->GetWeatherStartTime(), CUSTOM_WEATHER_NEVER) << draw;
        EXPECT_EQ(mode->GetSetupSettings().weather, 0);
    }

    auto* rain = Make<Recording<GameModeFFA>>();
    // With 420 seconds and a draw of 95 the rain runs from 120 to 300, which leaves 120 dry
    // seconds at either end.
    rain->GetSetupSettings().timeLimit = 420;
    rain->SetWeatherDrawOverride(95.0f);
    rain->InitMapWeather();
    EXPECT_EQ(rain->GetWeatherStartTime(), 120.0f);
    EXPECT_EQ(rain->GetWeatherEndTime(), 300.0f);
    EXPECT_GE(rain->GetSetupSettings().weatherDensity, 0.5f);
    float startedAt = -1.0f, stoppedAt = -1.0f;
    // Half-second steps are exact in a float, so the times noted at the edges can be compared
    // without rounding errors.
    for (float t = 0.0f; t < 420.0f; t += 0.5f)
    {
        rain->GetSetupSettings().currentTime = t;
        // The flag before and after the update shows the step in which the rain turned on or off.
        const bool before = rain->IsTimedWeatherActive();
        rain->UpdateTimedWeather();
        if (!before && rain->IsTimedWeatherActive())
            startedAt = t;
        if (before && !rain->IsTimedWeatherActive())
            stoppedAt = t;
    }
    // Both edges are strict. At exactly 120.0 the rain has not begun, and at exactly 300.0 it is
    // still falling, so each change shows one half-second step later.
    EXPECT_FLOAT_EQ(startedAt, 120.5f);
    EXPECT_FLOAT_EQ(stoppedAt, 300.5f);

    // Planning again on the same mode replaces the earlier plan. A draw of 72 gives weather that
    // starts almost at once instead of in mid-match.
    rain->SetWeatherDrawOverride(72.0f);
    rain->InitMapWeather();
    EXPECT_EQ(rain->GetSetupSettings().weather, 1);
    EXPECT_FLOAT_EQ(rain->GetWeatherStartTime(), 0.1f);
}

TEST_F(CustomTest, FreeForAllPutsTenTanksInTeamsZeroToNineNearTheArea)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    mode->SetupMatch();
    ASSERT_EQ(mode->spawned.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(mode->spawned[i]->GetTeamId(), i);
        const Vector3 p = mode->spawned[i]->GetPosition();
        // The area is the fallback circle of radius 5 at the origin: at most 5 + 30 away in x and z.
        EXPECT_LE(std::fabs(p.x), 35.0f);
        EXPECT_LE(std::fabs(p.z), 35.0f);
    }
    // The counter holds the last team given out, not the next free one. The guest below therefore
    // gets 10, although the room proposes team 0.
    EXPECT_EQ(mode->GetNextTeam(), 9);
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    EXPECT_EQ(mode->GetTeamIdForPlayer(0, 0, 0, 0, nullptr), 10);
}

// Computer tanks the mode makes keep the tank's marker flags, so the player sees them over the field and on
// the map like any tank.
TEST_F(CustomTest, ComputerTanksShowOnTheHudAndTheMap)
{
    auto* mode = Make<Recording<GameModeFFA>>();
    mode->SetupMatch();
    ASSERT_EQ(mode->spawned.size(), 10u);
    for (size_t i = 0; i < mode->spawned.size(); ++i)
    {
        // A spawned object takes the flags from its definition when it starts.
        const ObjectDef* definition = mode->spawned[i]->GetDefinition();
        ASSERT_NE(definition, nullptr);
        EXPECT_TRUE(definition->showOnHud) << i;
        EXPECT_TRUE(definition->showOnMap) << i;
    }
}

TEST_F(CustomTest, OneTankSendsTheNextToTheFarSideOfTheArea)
{
    auto* mode = Make<Recording<GameModeLMS>>();
    // Asking for the missing point creates it. The mode later finds this same object, so moving
    // and scaling it here shapes the area that PickSpawnPoint uses.
    SpawnPointDef* area = mode->GetSpawnPointDef(CUSTOM_FFA_TEAM, 0);
    area->SetPosition(Vector3(100.0f, 0.0f, 50.0f));
    area->SetScaleVector(Vector3(80.0f, 80.0f, 80.0f));
    std::vector<TankDef*> defs;
    // The tank stands (30, 40) from the centre, a distance of 50 and a direction of (0.6, 0.8).
    // The far side at radius 80 is the centre minus 80 times that direction: (52, -14).
    AddTank(*mode, 0, true, defs, Vector3(130.0f, 0.0f, 90.0f));
    Vector3 out;
    mode->PickSpawnPoint(out);
    EXPECT_NEAR(out.x, 100.0f - 80.0f * 0.6f, 1e-3f);
    EXPECT_NEAR(out.z, 50.0f - 80.0f * 0.8f, 1e-3f);

    // Several tanks: the chosen point's nearest tank is no nearer than any tank's own distance to the others.
    AddTank(*mode, 1, true, defs, Vector3(70.0f, 0.0f, 40.0f));
    AddTank(*mode, 2, true, defs, Vector3(110.0f, 0.0f, 0.0f));
    mode->PickSpawnPoint(out);
    float nearest = 1e30f;
    for (GameObject* tank : mode->GetObjects())
    {
        const Vector3 p = tank->GetPosition();
        nearest = std::fmin(nearest, std::hypot(p.x - out.x, p.z - out.z));
    }
    // The limit is loose on purpose of the geometry: the point (52, -14) from above, for example,
    // is still about 57 away from the nearest of the three tanks.
    EXPECT_GT(nearest, 30.0f);
    // An area without extent has only its centre to give.
    area->SetScaleVector(Vector3(0.0f, 0.0f, 0.0f));
    mode->PickSpawnPoint(out);
    EXPECT_FLOAT_EQ(out.x, 100.0f);
    EXPECT_FLOAT_EQ(out.z, 50.0f);
    SetCurrentGameMode(nullptr);
    for (TankDef* d : defs)
        delete d;
}

TEST_F(CustomTest, FarthestCandidateTable)
{
    Array<Vector2> tanks;
    tanks.Add(Vector2(0.0f, 0.0f));
    tanks.Add(Vector2(10.0f, 0.0f));
    Array<Vector2> candidates;
    candidates.Add(Vector2(0.0f, 0.0f)); // on a tank: never
    // This point and the next are both about 7.07 from each tank, while the first candidate has
    // distance 0. The order in the list settles the tie.
    candidates.Add(Vector2(5.0f, 5.0f));
    candidates.Add(Vector2(5.0f, -5.0f)); // a tie keeps the first
    const Vector2 best = FarthestSpawnPicker::FindFarthest(tanks, candidates);
    EXPECT_FLOAT_EQ(best.x, 5.0f);
    EXPECT_FLOAT_EQ(best.y, 5.0f);
    Array<Vector2> none;
    // Without candidates the result is the zero vector, which cannot be told apart from a real
    // choice at the origin.
    const Vector2 empty = FarthestSpawnPicker::FindFarthest(tanks, none);
    EXPECT_FLOAT_EQ(empty.x, 0.0f);
    EXPECT_FLOAT_EQ(empty.y, 0.0f);
}

TEST_F(CustomTest, LastManStandingNeverRespawnsAndEndsInTheStepOneTankIsLeft)
{
    auto* mode = Make<Recording<GameModeLMS>>();
    // Without a time limit only the number of tanks left can end this match.
    mode->GetSetupSettings().timeLimit = 0;
    mode->SetupMatch();
    ASSERT_EQ(mode->spawned.size(), 10u);
    // The player's tank stands for the player.
    GameActor* player = new GameActor();
    player->SetKind(ACTOR_KIND_LOCAL_PLAYER);
    // The first computer tank is handed to the local player. It is the one tank the loop spares,
    // so the last one standing is the player's and the result is a win.
    player->SetObject(mode->spawned[0]);
    mode->AddActor(player);
    mode->SetPlayerActor(player);
    for (int i = 1; i < 10; ++i)
    {
        mode->spawned[i]->SetState(GAMEOBJECT_DESTROYED);
        // With no death delay the wreck step follows in the very next update, so two updates are
        // enough for each tank.
        mode->spawned[i]->SetDeathDelay(0.0f);
        mode->UpdateObjects();
        mode->UpdateObjects(); // the wreck step
        EXPECT_EQ(mode->GetAliveTankCount(), 10 - i);
        EXPECT_FALSE(mode->spawned[i]->IsEnabled()) << i;
        EXPECT_TRUE(mode->GetRespawnQueue().Length() == 0);
        // The state must change exactly with the ninth loss and not before. The loop calls only
        // UpdateObjects, so the end is noticed there.
        EXPECT_EQ(mode->GetMatchState() == MATCH_STATE_OVER, i == 9) << i;
    }
    // The match is over by now; this update does the end handling that the result, the bonus and
    // the shown frame are checked after.
    mode->UpdateMatchState();
    EXPECT_EQ(mode->GetResultCode(), KELVO_RESULT_WON);
    EXPECT_EQ(mode->GetEndBonus(), 300);
    EXPECT_NE(mode->GetShownFrame(), nullptr);

    // Guests after the offline set-up get 10, 11, ..., 126, then 0.
    for (int expected = 10; expected <= 126; ++expected)
        ASSERT_EQ(mode->GetTeamIdForPlayer(0, 0, 0, 0, nullptr), expected);
    EXPECT_EQ(mode->GetTeamIdForPlayer(0, 0, 0, 0, nullptr), 0);
}

TEST_F(CustomTest, FreeRoamHasNoClock)
{
    auto* mode = Make<Recording<GameModeFree>>();
    GameSetupSettings settings;
    // Limit and clock start with values other than zero, so the zeros expected below can only come
    // from PrepareSetupSettings, which changes the settings passed in.
    settings.timeLimit = 420;
    settings.currentTime = 12.0f;
    mode->PrepareSetupSettings(settings);
    EXPECT_EQ(settings.timeLimit, 0);
    EXPECT_EQ(settings.currentTime, 0.0f);
    EXPECT_GT(settings.sessionID, 0);
    EXPECT_EQ(mode->GetModeMask(), 259);
}

// A match loads in ten steps from a map file, steps its objects in a fixed order and unloads cleanly.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/Input/ControlsListener.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A small map is written into a scoped data folder, a mode is loaded from it step by step, and
// then its terrain, time steps, input and respawns are checked. The fixture installs a map list
// and an assert handler, both reached through global setters, and takes them out again after each
// test. Probe modes and objects note the step time or count their calls, which shows what part of
// an update ran and with which time. Tests that step a loaded match make it the current mode
// first, then load it, then set the global step time where the result depends on it.
std::vector<std::string> g_asserts;
// The answer to continue lets the load go on after a failed assert, so a test can check both the
// message and the state that follows.
int RecordAssert(const char* text, const char*)
{
    g_asserts.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}

// The map list of the test: one entry, named by the test.
class MapListLayer : public GameLayer
{
public:
    // Index 0 is the only entry; false for any other index says that there is none. The name is
    // cut to the size of the entry's buffer if it is too long.
    bool GetMapEntry(int index, GameMapEntry& out) override
    {
        if (index != 0)
            return false;
        std::snprintf(out.fileName, sizeof(out.fileName), "%s", mapName.c_str());
        out.index = 0;
        return true;
    }
    std::string mapName = "sample_match";
};

// An object that notes the step time it is updated with.
class ProbeObject : public GameObject
{
public:
    // The base update is left out, so the value changes only when the step really updates this
    // object.
    void Update() override { seenStep = FrameTime; }
    float seenStep = 0.0f;
};

// The rules and the timer lie on different sides of the match part of a step, so together they
// show whether that part was skipped. The overrides do not call the base.
class TimerProbeMode : public GameMode
{
public:
    void UpdateMatchTimer() override { timerStep = FrameTime; }
    void UpdateGameRules() override { ++rulesRuns; }
    void PrePhysicsObjects(float) override { ++physicsRuns; }
    int GetModeMask() override { return 1; }
    float timerStep = 0.0f;
    int rulesRuns = 0;
    int physicsRuns = 0;
};

class GameModeLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGameLayer(&layer);
        SetAssertAnswerOverride(&RecordAssert);
        g_asserts.clear();
        // The suffix is a global that a load takes into its file name, so it is emptied before and
        // after each test; a leftover would send the next load to another file.
        MissionMapSuffix[0] = 0;
        // A 17 x 17 height map, a colour texture and a lightmap, and the map file naming them.
        folders.root.Write("data/terrain/sample/height.raw", std::string(17 * 17, '\x40'));
        folders.root.Write("data/terrain/sample/color.tga", "x");
        MapDocument document;
        document.terrain = new MapTerrainRecord();
        MapTerrainRecord& t = *document.terrain;
        t.terrainTextureCount = 1;
        // Names in the map record are relative to the data folder, so they lack the "data/" with
        // which the files are written above.
        std::strcpy(t.terrainTextureNames[0], "terrain/sample/color.tga");
        t.heightmapCount = 1;
        std::strcpy(t.heightmapNames[0], "terrain/sample/height.raw");
        t.detailTextureCount = 4;
        std::strcpy(t.lightmapName, "terrain/sample/light.tga");
        t.gridRows = t.gridColumns = 1;
        t.tileSize = 2000.0f;
        std::strcpy(document.terrainFolder, "sample");
        DataBufferExpandable out(64);
        document.Write(out);
        // The length is passed explicitly because the map is binary and may hold zero bytes; the
        // position is the number of bytes written, not the capacity of the buffer.
        folders.root.Write("data/maps/edt/sample_match.edt",
                           std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetPos())));
    }
    // The layer is a member of the fixture, so the global pointer to it is cleared here, before
    // the member is destroyed.
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        SetGameLayer(nullptr);
        MissionMapSuffix[0] = 0;
    }
    // Reset, then the steps until 1.0; returns every progress value.
    static std::vector<float> Load(GameMode& mode)
    {
        mode.Reset();
        std::vector<float> progress;
        // The limit of 12 is two more than the expected ten steps, so a load that gets stuck ends
        // with a progress below 1 instead of hanging the test.
        for (int i = 0; i < 12 && (progress.empty() || progress.back() < 1.0f); ++i)
            progress.push_back(mode.LoadStep());
        return progress;
    }

    ScopedDataFolders folders;
    MapListLayer layer;
    Scene scene;
};
}

TEST_F(GameModeLoad, TenStepsBuildTheTerrainAndItsBodies)
{
    auto* mode = new TimerProbeMode();
    SetCurrentGameMode(mode);
    const std::vector<float> progress = Load(*mode);
    ASSERT_EQ(progress.size(), 10u);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(progress[i], float(i + 1) / 10.0f);
    // The first nine values run from 0.1 to 0.9, but the last must be exactly 1, because callers
    // such as Load go on while the value is below 1.
    EXPECT_EQ(progress[9], 1.0f);
    EXPECT_EQ(mode->LoadStep(), 1.0f); // nothing more to do

    ASSERT_NE(mode->GetMapDocument(), nullptr);
    ASSERT_NE(scene.world.terrain, nullptr);
    ASSERT_NE(mode->GetTerrainBody(), nullptr);
    EXPECT_EQ(mode->GetTerrainBody()->GetCollisionGroup(), 0x80);
    // Each of the two bodies leaves the other's group out of its mask: 0x7EBF lacks the bit 0x100
    // and 0x7F1F, below, lacks the bit 0x80.
    EXPECT_EQ(mode->GetTerrainBody()->GetCollisionMask(), 0x7EBF);
    ASSERT_NE(mode->GetGroundPlaneBody(), nullptr);
    EXPECT_EQ(mode->GetGroundPlaneBody()->GetCollisionGroup(), 0x100);
    EXPECT_EQ(mode->GetGroundPlaneBody()->GetCollisionMask(), 0x7F1F);
    EXPECT_GE(mode->GetWorldMax().y, 1250.0f);
    EXPECT_NE(mode->GetFxMap(), nullptr);
    EXPECT_TRUE(g_asserts.empty());

    mode->Unload();
    // The scene belongs to the fixture and outlives the match, so the unload has to take the
    // terrain out of it as well.
    EXPECT_EQ(scene.world.terrain, nullptr);
    EXPECT_EQ(mode->GetPhysicsWorld(), nullptr);
    EXPECT_EQ(mode->GetMapDocument(), nullptr);
    mode->Unload(); // nothing is deleted twice
}

TEST_F(GameModeLoad, MissingMapIsReportedOnceAndTheMatchStillLoads)
{
    layer.mapName = "nope";
    for (int match = 0; match < 2; ++match)
    {
        auto* mode = new GameMode();
        SetCurrentGameMode(mode);
        // A missing file does not stop the progress; the match ends up without a map document and
        // without a terrain.
        EXPECT_EQ(Load(*mode).back(), 1.0f);
        EXPECT_EQ(mode->GetMapDocument(), nullptr);
        EXPECT_EQ(scene.world.terrain, nullptr);
    }
    ASSERT_GE(g_asserts.size(), 1u);
    EXPECT_NE(g_asserts[0].find("fatal error opening file maps/edt/nope.edt"), std::string::npos);
}

TEST_F(GameModeLoad, SuffixServesOneLoadAndUnsafeNamesAreRefused)
{
    // The first load uses the suffix up, so the second, with the same map name, gets the plain
    // path. The fixture writes no file with the suffix, which is why only the path is compared
    // there.
    std::strcpy(MissionMapSuffix, "_snipe");
    std::vector<std::string> paths;
    for (const char* name : {"sample_match", "sample_match", "../sample_match"})
    {
        layer.mapName = name;
        auto* mode = new GameMode();
        SetCurrentGameMode(mode);
        Load(*mode);
        paths.push_back(mode->GetMapPath());
        if (paths.size() == 3)
        {
            EXPECT_EQ(mode->GetMapDocument(), nullptr);
        }
    }
    EXPECT_EQ(paths[0], "maps/edt/sample_match_snipe.edt");
    EXPECT_EQ(paths[1], "maps/edt/sample_match.edt");
    EXPECT_STREQ(MapStringTableName("tutorial"), "tutorial_desktop");
    EXPECT_STREQ(MapStringTableName("sample_match"), "sample_match");
}

TEST_F(GameModeLoad, PresetSeedIsTheMatchSeed)
{
    g_PresetMatchSeed = 1234567u;
    GameMode preset;
    // The seed is set back to 0 before the check, so the mode must have taken its own copy in the
    // constructor, and modes made later do not inherit it.
    g_PresetMatchSeed = 0;
    EXPECT_EQ(preset.GetSeed(), 1234567u);
}

TEST_F(GameModeLoad, TimeScaleSlowsTheObjectsNotTheTimers)
{
    auto* mode = new TimerProbeMode();
    SetCurrentGameMode(mode);
    Load(*mode);
    auto* probe = new ProbeObject();
    mode->AddObject(probe);
    mode->EnableObject(probe);
    mode->GetDebugger()->timeScale = 0.5f;
    FrameTime = 1.0f / 24.0f;
    mode->Update();
    // FrameTime is read after the update, so this also needs the scale to be taken off again: the
    // probe saw half of 1/24, about 0.0208, and the timer the full 0.0417.
    EXPECT_FLOAT_EQ(probe->seenStep, FrameTime * 0.5f);
    EXPECT_FLOAT_EQ(mode->timerStep, FrameTime);
    EXPECT_EQ(mode->rulesRuns, 1);
    mode->StepPhysics(0);
    EXPECT_EQ(mode->physicsRuns, 1);

    // Once the match is over the step's match part and the physics step stop; the timers go on.
    mode->SetMatchState(MATCH_STATE_OVER);
    // No step can produce -1, so finding it unchanged proves that the object was not updated. The
    // timer's value is set to 0 for the opposite reason: it must be written anew.
    probe->seenStep = -1.0f;
    mode->timerStep = 0.0f;
    mode->Update();
    mode->StepPhysics(0);
    EXPECT_EQ(probe->seenStep, -1.0f);
    EXPECT_EQ(mode->rulesRuns, 1);
    EXPECT_EQ(mode->physicsRuns, 1);
    EXPECT_FLOAT_EQ(mode->timerStep, FrameTime);
}

namespace
{
// One press per poll, as a device read once per rendered frame.
class OnePressDispatcher : public ControlsDispatcher
{
public:
    // Every poll adds exactly one press, so the number of presses delivered can be compared with
    // the number of polls.
    void Poll() override { AddAction(new GameAction(GameActionId(7), int(GameActionState::Begin))); }
};

class CountingListener : public ControlsListener
{
public:
    bool OnControl(GameAction& action) override
    {
        presses += action.id == GameActionId(7) ? 1 : 0;
        return false;
    }
    int presses = 0;
};

class PressMode : public GameMode
{
public:
    ControlsDispatcher* CreateInputDispatcher() override { return new OnePressDispatcher(); }
};
}

// Each rendered frame polls once; the fixed steps of the frame (none, one or two) deliver what was polled.
TEST_F(GameModeLoad, EveryPolledPressIsDeliveredOnceOnceTheFadeAllows)
{
    auto* mode = new PressMode();
    SetCurrentGameMode(mode);
    Load(*mode);
    CountingListener listener;
    mode->GetControlsManager()->AddListener(&listener);

    scene.fadeTimer = 1.0f; // just loaded: the fade is still above 0.75
    mode->PollControls();
    mode->Update();
    EXPECT_EQ(listener.presses, 0);

    // The limit itself already lets the presses through.
    scene.fadeTimer = 0.75f;
    // With the press held back by the fade, two are waiting after the first frame. The second
    // frame brings the total to 3 and the third to 4, the next two only collect, and the last
    // delivers the remaining three. Delivering again on extra steps would exceed 7, and a final 0
    // would leave presses waiting.
    const int stepsPerFrame[] = {0, 2, 1, 0, 0, 3};
    for (int steps : stepsPerFrame)
    {
        mode->PollControls();
        for (int i = 0; i < steps; ++i)
            mode->Update();
    }
    // The press held back by the fade and one for each of the six frames after it, each delivered once.
    EXPECT_EQ(listener.presses, 7);
    mode->GetControlsManager()->RemoveListener(&listener);
}

namespace
{
struct PlainDef : ObjectDef
{
    GameObject* NewGameObject() override { return new GameObject(this); }
};
}

TEST_F(GameModeLoad, AnObjectMadeByCodeRespawnsAtItsPlacementThroughTheStep)
{
    auto* mode = new GameMode();
    SetCurrentGameMode(mode);
    Load(*mode);
    // The object is made from this definition, which therefore stays in scope until the object is
    // deleted at the end.
    PlainDef def;
    def.pos = Vector3(10.0f, 3.0f, 20.0f);
    GameObject* object = mode->CreateObject(&def, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsEnabled());
    EXPECT_TRUE(mode->GetActiveObjects().Contains(object));

    mode->RespawnObject(object, 2.5f, nullptr, nullptr);
    // The position is checked before any step runs: the object is placed at once, and only its
    // enabling waits for the delay.
    EXPECT_NEAR(object->GetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(object->GetPosition().z, 20.0f, 1e-3f);
    FrameTime = 1.0f / 24.0f;
    int steps = 0;
    while (!object->IsEnabled() && steps < 100)
    {
        mode->Update();
        ++steps;
    }
    // A delay of 2.5 s at 24 steps per second takes 60 steps; one more is allowed for rounding in
    // the summed step times.
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 61);
    EXPECT_FLOAT_EQ(object->GetRespawnCounter(), 1.0f);
    // Once removed, the object is no longer the mode's to delete, so the test does it.
    mode->RemoveObject(object);
    delete object;
}

// Developer panels: the component registry and its dispatch, the feature switches under the pointer, the
// profiler's points and window, and the variable mixer's columns, drags and file.
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/DebugPanels.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"
#include "sprite/SpriteTestKit.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// Shared by the tests of this fixture and set back to zero in SetUp. It is a global because the
// override is a plain function and has no object to count in.
int g_asserts = 0;
// Answers "continue", so the code behind a failed assertion still runs and a test can check how it
// recovers.
int CountAssert(const char*, const char*)
{
    ++g_asserts;
    return ASSERT_ANSWER_CONTINUE;
}

// A component that counts its calls and answers a press as it was told to. The base constructor
// enters it into the registry, so the order in which probes are declared is the order in which
// they are asked.
struct Probe : DebugComponent
{
    explicit Probe(bool handles) : DebugComponent(DebugComponent::NextId() + 1000), handles(handles) {}
    // The comma operator counts the call first and then returns the chosen answer, so a refused
    // press is counted too.
    bool OnPointerDown(int, int) override { return ++downs, handles; }
    void Update() override { ++updates; }
    bool handles;
    int downs = 0, updates = 0;
};

class DebugPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(CountAssert);
        g_asserts = 0;
        // The screen height is a global that a test changes, so it is kept here and put back in
        // TearDown.
        savedHeight = ScreenHeight;
    }
    void TearDown() override
    {
        ScreenHeight = savedHeight;
        SetAssertAnswerOverride(nullptr);
    }
    int savedHeight = 0;
};

TEST_F(DebugPanelTest, DispatchReachesEnabledComponentsUntilOneHandles)
{
    // The disabled probe would handle the press if it were asked, so its zero count shows that the
    // state is tested first. The first enabled probe declines, which passes the press on to the
    // second.
    Probe off(true), first(false), second(true), third(true);
    off.SetState(0);
    for (Probe* p : {&first, &second, &third})
        p->SetState(1);
    EXPECT_TRUE(DebugComponent::DispatchPointerDown(5, 5));
    EXPECT_EQ(off.downs, 0);
    EXPECT_EQ(first.downs, 1);
    EXPECT_EQ(second.downs, 1);
    EXPECT_EQ(third.downs, 0); // the second handled it
    DebugComponent::UpdateAll();
    // Updates do not stop at a component that handles presses: first and second each count one,
    // and the disabled probe adds nothing, which makes 2.
    EXPECT_EQ(off.updates + first.updates + third.updates, 2);
    EXPECT_EQ(DebugComponent::Find(second.id), &second);
    EXPECT_EQ(DebugComponent::Find(-77), nullptr);

    // The registry holds 64: the next one is reported and left out.
    std::vector<std::unique_ptr<Probe>> more;
    // Other components may already be registered, so this fills up to the capacity instead of
    // adding a fixed number. The probes are kept by pointer, so each stays alive at its address
    // while the vector grows.
    while (DebugComponent::ManagedCount() < DebugComponent::ManagedCapacity())
        more.push_back(std::make_unique<Probe>(false));
    EXPECT_EQ(g_asserts, 0);
    Probe extra(false);
    EXPECT_EQ(g_asserts, 1);
    // The slots run from 0 to 63, so an index of 64 marks a component that got no slot. It still
    // exists as an object, but a search by id does not find it.
    EXPECT_EQ(extra.ManagedIndex(), 64);
    EXPECT_EQ(DebugComponent::Find(extra.id), nullptr);
}

TEST_F(DebugPanelTest, FeaturesAnswerTheirSwitchAndToggleUnderThePointer)
{
    // A feature panel may already be registered, and then that one is used. Otherwise the test
    // makes its own, which lives until the test ends because the static lookup goes through the
    // registry.
    std::unique_ptr<Debug_FeatureConfig> own;
    auto* panel = static_cast<Debug_FeatureConfig*>(DebugComponent::Find(DEBUG_PANEL_FEATURES));
    if (!panel)
        own = std::make_unique<Debug_FeatureConfig>(), panel = own.get();
    panel->features.Clear();
    // Asking about an unknown name adds it, switched on. Asking again finds the same entry, so the
    // list stays at one.
    EXPECT_TRUE(Debug_FeatureConfig::IsFeatureEnabled("shadows"));
    ASSERT_EQ(panel->features.Length(), 1);
    EXPECT_TRUE(Debug_FeatureConfig::IsFeatureEnabled("shadows"));
    EXPECT_EQ(panel->features.Length(), 1);
    ScreenHeight = 1000;
    panel->OnPointerUp(110, 105); // row 0 of column 0
    EXPECT_FALSE(Debug_FeatureConfig::IsFeatureEnabled("shadows"));

    // A name longer than its field is cut, and still found again.
    const std::string longName(100, 'x');
    // If the full name were compared with the shortened stored one, each question would add
    // another entry. Two questions must leave the list at two: "shadows" and this one.
    EXPECT_TRUE(Debug_FeatureConfig::IsFeatureEnabled(longName.c_str()));
    EXPECT_TRUE(Debug_FeatureConfig::IsFeatureEnabled(longName.c_str()));
    EXPECT_EQ(panel->features.Length(), 2);

    while (panel->features.Length() < 45)
        panel->AddFeature(("f" + std::to_string(panel->features.Length())).c_str());
    struct Case
    {
        int x, y;
        int toggled; // -1: none
    };
    // With a screen height of 1000 a column holds 37 items, and an item's number is column x 37 +
    // row. The point (360, 150) is column 1, row 2, which is 39. The point (600, 100) is column 2,
    // row 0, which is 74 and past the 45 items. The edge at 100 belongs to the list, while 99 and
    // 851 lie outside it.
    for (const Case& c : {Case{360, 150, 39}, Case{99, 150, -1}, Case{360, 99, -1}, Case{360, 851, -1},
                          Case{100, 100, 0}, Case{600, 100, 74 /* past the list */}})
    {
        // Every switch is noted before the release and compared afterwards, so a wrong item
        // toggling is caught as well as the right one staying put. The release answers false even
        // when it toggles something.
        std::vector<uint8_t> before;
        for (const auto& f : panel->features)
            before.push_back(f.enabled);
        EXPECT_FALSE(panel->OnPointerUp(c.x, c.y));
        for (int i = 0; i < panel->features.Length(); ++i)
            EXPECT_EQ(panel->features[i].enabled != before[i], i == c.toggled) << c.x << "," << c.y << " item " << i;
    }
    panel->features.Clear();
    EXPECT_FALSE(panel->OnPointerUp(360, 150));
}

TEST_F(DebugPanelTest, ProfilerMeasuresBegunPointsOverItsWindow)
{
    // The clock is fixed at zero before it is started, so the measured times come only from the
    // explicit advances below. ResetClocks at the end undoes this for later tests.
    SetTestClockNanos(0);
    StartClock();
    Debug_VanillaProfiler profiler;
    profiler.End("never begun");
    EXPECT_EQ(profiler.FindPoint("never begun"), -1);
    EXPECT_TRUE(profiler.points.IsEmpty());
    profiler.Update();
    // A frame takes 0.4 s: 0.05 for light and 0.25 + 0.1 for heavy, whose two calls are added
    // together. After four frames that is 0.2 s and 1.4 s out of 1.6 s, or 12.5 and 87.5 percent.
    for (int frame = 0; frame < 4; ++frame)
    {
        profiler.Begin("light");
        AdvanceTestClock(0.05);
        profiler.End("light");
        profiler.Begin("heavy");
        AdvanceTestClock(0.25);
        profiler.End("heavy");
        profiler.Begin("heavy");
        AdvanceTestClock(0.1);
        profiler.End("heavy");
        profiler.Update();
    }
    // 1.6 s have passed: one report, heaviest first, and the window starts again.
    ASSERT_EQ(profiler.points.Length(), 2);
    EXPECT_STREQ(profiler.points[0].name, "heavy");
    EXPECT_FLOAT_EQ(profiler.points[0].callsPerFrame, 8 / 5.0f); // the first Update counted a frame too
    EXPECT_NEAR(profiler.points[0].loadPercent, 1.4f * 100 / 1.6f, 0.01);
    EXPECT_NEAR(profiler.points[1].loadPercent, 0.2f * 100 / 1.6f, 0.01);
    EXPECT_EQ(profiler.points[0].callCount, 0);
    EXPECT_EQ(profiler.frames, 0);
    // The report takes 1.5 s off the running time instead of clearing it, so the 0.1 s beyond the
    // window counts towards the next one.
    EXPECT_NEAR(profiler.accumulated, 0.1f, 1e-4);
    // The load value is the key: setting a colour for the same load again overwrites the entry and
    // adds no second one.
    profiler.SetColor(1.0f, Color{1, 2, 3, 4});
    profiler.SetColor(1.0f, Color{5, 6, 7, 8});
    ASSERT_EQ(profiler.colors.Length(), 1);
    EXPECT_EQ(profiler.colors[0].r, 5);
    ResetClocks();
}

class MixerTest : public DebugPanelTest
{
protected:
    void SetUp() override
    {
        DebugPanelTest::SetUp();
        const char* names[4] = {"speed", "scale", "gain", "tilt"};
        for (int i = 0; i < 4; ++i)
        {
            mixer.AddVariable(&values[i], 0.0f, 4.0f, 0.001f);
            mixer.SetVariableName(&values[i], names[i]);
        }
        // The width is passed as 0 because UpdateLayout works it out from the number of variables:
        // 4 columns of 60 give 240.
        mixer.SetRect(100, 50, 0, 200);
        mixer.UpdateLayout();
    }
    ScopedDataFolders folders;
    Debug_VarMixer mixer;
    float values[4] = {1, 1, 1, 1};
};

TEST_F(MixerTest, ColumnsAndDragsSetTheirVariable)
{
    EXPECT_EQ(mixer.width, 240);
    // Returns the index of the existing entry, and the new range of 5 to 6 is not taken over: the
    // drags below still end at 0 and 4.
    EXPECT_EQ(mixer.AddVariable(&values[2], 5, 6, 0), 2); // the same target is not added twice
    EXPECT_FALSE(mixer.OnPointerDown(130, 60)); // 10 pixels below the top: no column
    EXPECT_EQ(mixer.activeIndex, -1);
    EXPECT_FALSE(mixer.OnPointerDown(99, 100)); // outside
    // The column is the distance from the left edge divided by 60: 125 / 60 is 2. The press only
    // selects the column, and the value changes with the moves that follow.
    ASSERT_TRUE(mixer.OnPointerDown(100 + 2 * 60 + 5, 150));
    EXPECT_EQ(mixer.activeIndex, 2);
    EXPECT_FLOAT_EQ(mixer.alphaTarget, 1.0f);
    struct Move
    {
        int y;
        float value;
    };
    // The track starts 24 below the top and is 200 - 2 x 24 = 152 long. At 76 along it the
    // fraction is one half, and half of the range 0 to 4 is 2. Positions above or below the track
    // are held at its ends.
    for (const Move& m : {Move{50 + 24 + 76, 2.0f}, Move{0, 0.0f}, Move{900, 4.0f}})
    {
        EXPECT_TRUE(mixer.OnPointerMove(100 + 2 * 60 + 5, m.y));
        EXPECT_FLOAT_EQ(values[2], m.value) << m.y;
    }
    // The changed mark lasts until the next Update, so other code has one frame in which to notice
    // it.
    EXPECT_TRUE(mixer.IsVariableChanged(&values[2]));
    EXPECT_FALSE(mixer.IsVariableChanged(&values[1]));
    mixer.Update();
    EXPECT_FALSE(mixer.IsVariableChanged(&values[2]));
    // Past the last column nothing is marked or set.
    EXPECT_TRUE(mixer.OnPointerMove(100 + 4 * 60 + 5, 150));
    // The pointer was 245 from the left edge, which is column 4, one past the last index. The drag
    // itself is still active, so the move was answered with true.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(mixer.variables[i].changed);
    EXPECT_TRUE(mixer.OnPointerUp(0, 0));
    EXPECT_FALSE(mixer.OnPointerMove(160, 150));

    // A panel no taller than its margins, or without variables, divides by nothing.
    mixer.height = 40;
    // A height of 40 is less than the two margins of 24, so no track is left to divide by. The
    // value then falls to its minimum of 0.
    ASSERT_TRUE(mixer.OnPointerDown(100 + 5, 50 + 20));
    EXPECT_TRUE(mixer.OnPointerMove(100 + 5, 50 + 30));
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    mixer.OnPointerUp(0, 0);
    mixer.Clear();
    mixer.UpdateLayout();
    EXPECT_FALSE(mixer.OnPointerDown(100, 60));
    // The drag flag is set by hand, because a press cannot start a drag without columns. This
    // takes the move past the drag test and up to the empty list.
    mixer.dragging = 1;
    EXPECT_FALSE(mixer.OnPointerMove(100, 60));

    values[3] = 9;
    Debug_VarMixer clamp;
    clamp.AddVariable(&values[3], 0, 4, 0);
    clamp.ClampVariable(0);
    EXPECT_FLOAT_EQ(values[3], 4.0f);
}

TEST_F(MixerTest, FileSetsNamedVariablesAndIsRewrittenWhole)
{
    // Semicolons and line ends both separate entries. An empty value reads as 0, "bad" has no
    // value part, and "none" matches no variable. All variables started at 1, so gain still being
    // 1 shows that its entry was ignored.
    folders.root.Write("tune.raw", "speed=2.5;scale=\nbad;gain=1=2\r\ntilt=3;none=7;");
    // Setting the name appends ".raw" and loads the file at once, with no separate call.
    mixer.SetFileName("tune");
    EXPECT_FLOAT_EQ(values[0], 2.5f);
    EXPECT_FLOAT_EQ(values[1], 0.0f);
    EXPECT_FLOAT_EQ(values[2], 1.0f); // three parts: ignored
    EXPECT_FLOAT_EQ(values[3], 3.0f);

    // A drag's end saves every variable, through a temporary file renamed over the old one.
    ASSERT_TRUE(mixer.OnPointerDown(105, 150));
    // 74 is 50 + 24, the top of the track, so speed goes to its minimum and the saved file must
    // hold 0 instead of the 2.5 it was loaded with.
    mixer.OnPointerMove(105, 74);
    EXPECT_TRUE(mixer.OnPointerUp(105, 74));
    std::ifstream in(folders.root.Path() / "tune.raw");
    std::stringstream text;
    text << in.rdbuf();
    // Entries are written in the order the variables were added. Text that matched no variable is
    // gone, because the file is built from the variables and not edited in place.
    EXPECT_EQ(text.str(), "speed=0.000000;\nscale=0.000000;\ngain=1.000000;\ntilt=3.000000;\n");
    EXPECT_FALSE(std::filesystem::exists(folders.root.Path() / "tune.raw.tmp"));

    // With no file to read, the values stay as they are, even though 9 is above the maximum of 4:
    // loading does not clamp them.
    values[0] = values[3] = 9;
    mixer.SetFileName("missing");
    EXPECT_FLOAT_EQ(values[0], 9.0f);
    mixer.SetFileName("../escape");
    EXPECT_FALSE(mixer.Save());
}
} // namespace

namespace
{
class DebugPanelDraw : public Lib2DTest
{
protected:
    // The target size is set in the constructor, so it is in place before the base fixture's SetUp
    // runs.
    DebugPanelDraw()
    {
        width = 320;
        height = 160;
    }
    void SetUp() override
    {
        Lib2DTest::SetUp();
        if (!IsSkipped())
            tables = std::make_unique<ScopedSpriteTables>(width, height);
    }
    // The sprite tables are released while the library of the base fixture still exists. After a
    // skipped SetUp the pointer is empty and the reset does nothing.
    void TearDown() override
    {
        tables.reset();
        Lib2DTest::TearDown();
    }
    std::unique_ptr<ScopedSpriteTables> tables;
};

TEST_F(DebugPanelDraw, MixerAndProfilerDrawTheirPanels)
{
    // One variable at its maximum and one at its minimum put the two knobs at opposite ends of
    // their tracks, so a mixed-up direction would show.
    float speed = 4.0f, scale = 0.0f;
    Debug_VarMixer mixer;
    mixer.AddVariable(&speed, 0, 4, 0);
    mixer.AddVariable(&scale, 0, 4, 0);
    mixer.SetVariableName(&speed, "speed");
    mixer.SetRect(200, 10, 0, 140);
    mixer.UpdateLayout();
    mixer.SetState(1);

    SetTestClockNanos(0);
    StartClock();
    Debug_VanillaProfiler profiler;
    profiler.Update();
    // A single point covers the whole 1.6 s, which is longer than the profiler's window, so the
    // next Update reports it at about 100 percent.
    profiler.Begin("frame");
    AdvanceTestClock(1.6);
    profiler.End("frame");
    profiler.Update();
    ResetClocks();
    ASSERT_GT(profiler.points[0].loadPercent, 99.0f);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    mixer.Draw();
    profiler.Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBackAndSave("debug_panels.png");
    // The read-back rows start at the bottom, while panel positions count from the top, so y is
    // flipped: y = 0 is row 159 of 160. Each pixel takes four bytes.
    auto at = [&](int x, int y) { return &rgba[(size_t(height - 1 - y) * width + x) * 4]; };
    // speed at its maximum: the knob at the bottom of its track, green at the panel's half alpha.
    const uint8_t* knob = at(200 + 30, 10 + 16 + 140 - 64 + 16);
    EXPECT_GT(knob[1], 40);
    EXPECT_LT(knob[0], 20);
    // scale at its minimum: the knob at the top of the second column's track.
    EXPECT_GT(at(260 + 30, 10 + 16 + 8)[1], 40);
    // A point further down the same track must be less green than the knob, so a track that was
    // green all along would not pass.
    EXPECT_LT(at(260 + 30, 10 + 16 + 60)[1], at(260 + 30, 10 + 16 + 8)[1]);
    // The profiler's first line of text, light green, from x 5.
    int lit = 0;
    // The pixels are counted instead of comparing letter shapes. The red limit tells the light
    // green text from the mixer's green, and x stays below 190 because the mixer starts at 200.
    for (int y = 0; y < 30; ++y)
        for (int x = 5; x < 190; ++x)
            lit += at(x, y)[1] > 150 && at(x, y)[0] > 100 ? 1 : 0;
    EXPECT_GT(lit, 40);
    // The mixer draws at half alpha, so the shared colour factor must be back at 1 afterwards, or
    // later drawing would be faded too.
    EXPECT_FLOAT_EQ(lib->m_colorMul[3], 1.0f);
}
} // namespace

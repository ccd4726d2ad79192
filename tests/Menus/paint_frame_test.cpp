// The painting frame and its colour model without a window: the conversions between sliders, colours and the
// scheme's material values (grey and black, hue 360, the grey threshold, the material ends and midpoints, the
// bump floor, out-of-range and non-finite values), the one-selected-slot registry, and the frame itself:
// entering from the stored paint, leaving without applying, the pattern history, when the working build
// follows a drag, randomising on the material slot, the back confirmation, the online apply's request and the
// offline apply that the inventory cache keeps across a restart.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/ColorSlot.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/SampleBuildText.h"
#include "Menus/TankPaintingMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// Only the three colour channels are compared, so two colours that differ in alpha alone count as
// the same here.
bool SameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// --- the colour model -----------------------------------------------------------------------------------------

TEST(PaintColourModel, GreyAndBlackSelectHueAndSaturationZero)
{
    // Hue is stored as a fraction of the full turn, as the slider holds it: blue lies at 240 of
    // 360 degrees, so its row expects 2/3. Grey has no hue of its own, and its rows pin the result
    // to 0 so that the hue slider has a defined place.
    const struct
    {
        Color colour;
        float hue, saturation, value;
    } rows[] = {
        {Color(128, 128, 128), 0.0f, 0.0f, 128.0f / 255.0f},
        {Color(255, 255, 255), 0.0f, 0.0f, 1.0f},
        {Color(0, 0, 0), 0.0f, 0.0f, 0.0f},
        {Color(255, 0, 0), 0.0f, 1.0f, 1.0f},
        {Color(0, 0, 255), 2.0f / 3.0f, 1.0f, 1.0f},
    };
    for (const auto& r : rows)
    {
        // The outputs start at -1, outside the sliders' range, so a conversion that leaves one of
        // them unwritten fails the checks below.
        float hue = -1.0f, saturation = -1.0f, light = -1.0f;
        PaintColorToSliders(r.colour, hue, saturation, light);
        SCOPED_TRACE(testing::Message() << int(r.colour.r) << "," << int(r.colour.g) << "," << int(r.colour.b));
        EXPECT_NEAR(hue, r.hue, 1e-4f);
        // The vertical sliders run from full (top, 0) to none (bottom, 1).
        EXPECT_NEAR(saturation, 1.0f - r.saturation, 1e-4f);
        EXPECT_NEAR(light, 1.0f - r.value, 1e-4f);
    }
}

TEST(PaintColourModel, Hue360IsHue0AndATinySaturationIsGrey)
{
    // PaintHsvToColor takes the hue in degrees and the other two from 0 to 1. The slider call on
    // the next line asks for the same colour, because the saturation and light sliders are
    // inverted: 1 - 0.2 = 0.8 and 1 - 0.1 = 0.9.
    EXPECT_TRUE(SameRgb(PaintHsvToColor(360.0f, 0.8f, 0.9f), PaintHsvToColor(0.0f, 0.8f, 0.9f)));
    EXPECT_TRUE(SameRgb(PaintSlidersToColor(1.0f, 0.2f, 0.1f), PaintSlidersToColor(0.0f, 0.2f, 0.1f)));
    for (float hue : {0.0f, 75.0f, 200.0f, 359.0f})
    {
        const Color c = PaintHsvToColor(hue, 0.0009f, 0.6f);
        EXPECT_EQ(c.r, c.g) << hue;
        EXPECT_EQ(c.g, c.b) << hue;
        // The expected channel is cut to a whole number by the cast, not rounded, and must come
        // out alike for each hue: 0.6 * 255 gives 153.
        EXPECT_EQ(c.r, uint8_t(0.6f * 255.0f)) << hue;
    }
    // Just above the threshold the hue shows.
    const Color tinted = PaintHsvToColor(0.0f, 0.5f, 1.0f);
    EXPECT_GT(tinted.r, tinted.g);
}

TEST(PaintColourModel, SlidersOutsideTheirRangeAreClampedBeforeTheConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each slider is clamped by itself: 1.7 becomes 1, -0.4 becomes 0 and 3.0 becomes 1.
    EXPECT_TRUE(SameRgb(PaintSlidersToColor(1.7f, -0.4f, 3.0f), PaintSlidersToColor(1.0f, 0.0f, 1.0f)));
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // The rule is that it counts as 0, which for three sliders at 0 means hue 0 at full saturation
    // and full value.
    EXPECT_TRUE(SameRgb(PaintSlidersToColor(nan, nan, nan), PaintSlidersToColor(0.0f, 0.0f, 0.0f)));
    PaintScheme scheme;
    PaintMaterialToScheme(-2.0f, 5.0f, nan, scheme);
    // Metalness falls as its slider rises, so the two out-of-range inputs meet at one number:
    // reflection -2 is clamped to 0 and stored as -0.5, while metalness 5 is clamped to 1 and also
    // stored as -0.5. The NaN bump counts as 0 and gives the floor, 0.2.
    EXPECT_FLOAT_EQ(scheme.m_metalness[0], -0.5f);
    EXPECT_FLOAT_EQ(scheme.m_metalness[1], -0.5f);
    EXPECT_FLOAT_EQ(scheme.m_metalness[3], 0.2f);
}

TEST(PaintColourModel, MaterialEndsMidpointsAndTheBumpFloor)
{
    // The rows lie on straight lines: reflection is slider - 0.5, metalness is 0.5 - slider, the
    // bump value is 0.2 + 0.8 * slider and the bump scale is twice the bump value. For the slider
    // at 0.5 that gives 0, 0, 0.6 and 1.2.
    const struct
    {
        float slider;
        float reflection, metalness, bumpValue, bumpScale;
    } rows[] = {
        {0.0f, -0.5f, 0.5f, 0.2f, 0.4f},
        {0.5f, 0.0f, 0.0f, 0.6f, 1.2f},
        {1.0f, 0.5f, -0.5f, 1.0f, 2.0f},
    };
    for (const auto& r : rows)
    {
        PaintScheme scheme;
        PaintMaterialToScheme(r.slider, r.slider, r.slider, scheme);
        SCOPED_TRACE(r.slider);
        // The array named m_metalness holds the whole material: reflection at 0, metalness at 1,
        // bump scale at 2 and bump value at 3. Code that writes the bump has to keep entries 2 and
        // 3 in step.
        EXPECT_NEAR(scheme.m_metalness[0], r.reflection, 1e-6f);
        EXPECT_NEAR(scheme.m_metalness[1], r.metalness, 1e-6f);
        EXPECT_NEAR(scheme.m_metalness[2], r.bumpScale, 1e-6f);
        EXPECT_NEAR(scheme.m_metalness[3], r.bumpValue, 1e-6f);
    }
}

TEST(PaintColourModel, ReselectingTheMaterialPutsTheSlidersBack)
{
    // Tries 75 combinations, both ends included. A bump slider of 0.25, for example, is stored as
    // 0.2 + 0.8 * 0.25 = 0.4 and must be read back as (0.4 - 0.2) / 0.8 = 0.25.
    for (float reflection : {0.0f, 0.13f, 0.5f, 0.81f, 1.0f})
        for (float metalness : {0.0f, 0.37f, 0.5f, 0.92f, 1.0f})
            for (float bump : {0.0f, 0.25f, 1.0f})
            {
                PaintScheme scheme;
                PaintMaterialToScheme(reflection, metalness, bump, scheme);
                float r = -1.0f, m = -1.0f, b = -1.0f;
                PaintSchemeToMaterial(scheme, r, m, b);
                EXPECT_NEAR(r, reflection, 1e-4f);
                EXPECT_NEAR(m, metalness, 1e-4f);
                EXPECT_NEAR(b, bump, 1e-4f);
            }
}

TEST(PaintColourModel, ASchemeWithNonFiniteMaterialShowsTheSlidersAtTheirMiddle)
{
    PaintScheme scheme;
    // The infinities show that the finite check has to come before any clamping: a clamp alone
    // would send the reflection slider to 1 and the bump slider to 0 instead of the middle. Entry
    // 2 is left as it was, since the bump slider is judged by entry 3.
    scheme.m_metalness[0] = std::numeric_limits<float>::infinity();
    scheme.m_metalness[1] = std::numeric_limits<float>::quiet_NaN();
    scheme.m_metalness[3] = -std::numeric_limits<float>::infinity();
    float r = -1.0f, m = -1.0f, b = -1.0f;
    PaintSchemeToMaterial(scheme, r, m, b);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(m, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST(PaintColourModel, TrackTintsFollowHueAndTheOtherSlider)
{
    // The vector holds hue in degrees, then saturation, then value. The light track's tint ignores
    // the stored value and uses 1, while the saturation track keeps the value of 0.25 at both its
    // ends.
    const Vector3 hsv{120.0f, 0.5f, 0.25f};
    EXPECT_TRUE(SameRgb(PaintLightTrackColor(hsv), PaintHsvToColor(120.0f, 0.5f, 1.0f)));
    Color top, bottom;
    PaintSaturationTrackColors(hsv, top, bottom);
    EXPECT_TRUE(SameRgb(top, PaintHsvToColor(120.0f, 1.0f, 0.25f)));
    EXPECT_EQ(bottom.r, bottom.g);
    EXPECT_EQ(bottom.g, bottom.b);
}

TEST(PaintColourModel, RandomSlotColoursRepeatWithTheSeedAndAreOpaque)
{
    // Two generators with one seed are drawn from in step. Equal results at each turn show that
    // the colour depends on the generator passed in and on no shared random state.
    Random a, b;
    a.Seed(77);
    b.Seed(77);
    int distinct = 0;
    Color previous;
    for (int i = 0; i < 20; ++i)
    {
        const Color x = RandomPaintSlotColor(a), y = RandomPaintSlotColor(b);
        EXPECT_EQ(x, y);
        EXPECT_EQ(x.a, 255);
        // This counts changes from one draw to the next, not different colours overall. With 20
        // draws and a bound above 15, up to four draws may equal the one before them.
        distinct += x != previous;
        previous = x;
    }
    EXPECT_GT(distinct, 15);
}

// --- the slots --------------------------------------------------------------------------------------------------

struct SlotOwner
{
    // The slot takes a plain function and an untyped owner pointer, hence a static method that
    // casts back. The pointer given to SetCallback must therefore really be a SlotOwner.
    static void Selected(void* owner, Color* colour)
    {
        SlotOwner* self = static_cast<SlotOwner*>(owner);
        ++self->calls;
        self->last = colour;
    }
    int calls = 0;
    Color* last = nullptr;
};

class ColourSlotTest : public MenuTest
{
};

TEST_F(ColourSlotTest, SelectingOneSlotDeselectsEveryOtherAndTellsTheOwnerOnce)
{
    // The registry is shared by all slots in the process, so lengths are checked relative to what
    // was there before this test.
    const int before = ColorSlot::Registry().Length();
    // The owner is declared before the slots that point to it, so it is destroyed after them.
    SlotOwner owner;
    auto a = std::make_unique<ColorSlot>(64, 64, Color(1, 2, 3), 311, 312);
    auto b = std::make_unique<ColorSlot>(64, 64, Color(4, 5, 6), 311, 312);
    auto material = std::make_unique<ColorSlot>(64, 64, Color(255, 255, 255), 309, -1);
    for (ColorSlot* s : {a.get(), b.get(), material.get()})
        s->SetCallback(&owner, &SlotOwner::Selected);
    ASSERT_EQ(ColorSlot::Registry().Length(), before + 3);
    EXPECT_FALSE(a->OnPointerDown(0, 0)) << "the press goes on to the frame";
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(owner.last, &a->colour);
    // Activate selects without a pointer press and must have the same effects as one, including
    // the call to the owner.
    b->Activate();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    material->OnPointerDown(0, 0);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(material->IsSelected());
    EXPECT_TRUE(material->IsMaterialSlot());
    // Two presses and one Activate make three calls. A slot that merely loses its selection does
    // not report to the owner, or the count would be higher.
    EXPECT_EQ(owner.calls, 3);
    // Without an owner nothing is called, and the slot is still selected.
    ColorSlot lone(10, 10, Color(), 311, 312);
    lone.OnPointerDown(0, 0);
    EXPECT_TRUE(lone.IsSelected());
    EXPECT_FALSE(material->IsSelected());
    // A destroyed slot has to leave the registry. The count works out as three slots, plus the
    // lone one, minus this one.
    b.reset();
    EXPECT_EQ(ColorSlot::Registry().Length(), before + 3) << "a, the material slot and the lone one remain";
}

// --- the frame ------------------------------------------------------------------------------------------------

class PaintFrameTest : public MenuTest
{
protected:
    // Builds the shared state in order of need: the texts and settings, then the components and
    // cards that the build refers to, then an emptied inventory, and last one selected build with
    // a known paint. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::Destroy();
        // The disk cache has to be on for the restart test, which reads the build back through it.
        // TearDown switches it off again.
        KelvoInventory::SetDiskCacheDisabled(false);
        KelvoInventory::Get().DeleteStacks();
        SetOnline(true);
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
        // The fixed seed makes the patterns and colours drawn by the frame repeat from run to run.
        SeedGlobalRandom(4321);
        // Requests recorded up to this point are thrown away, so a test that counts requests sees
        // only its own.
        TakeStubRequests();

        StackCfg* build = new StackCfg();
        const std::string text = ReadSampleBuild("sample_medium");
        ASSERT_FALSE(text.empty());
        build->FromText(text.c_str());
        // This number is what the online apply sends as tankId, and what the restart test searches
        // for in the reloaded inventory.
        build->m_dbId = 41;
        PaintScheme paint;
        // The seed becomes the first entry of the frame's pattern history. The reflection of 0.125
        // lies inside the -0.5 to 0.5 range and matches a slider at 0.625, so the frame can take
        // it over without clamping.
        paint.m_patternSeed = 1111;
        paint.SetColor(0, 10, 200, 30);
        paint.SetColor(3, 90, 90, 90);
        paint.m_metalness[0] = 0.125f;
        build->ApplyPaint(paint);
        KelvoInventory::Get().AddStack(build);
        GetSettings().options.selectedTankUniqueID = build->GetUniqueID();
        // A separate copy, so that tests can compare the selected build with its first paint after
        // the frame has had a chance to change it.
        stored.CopyFrom(paint);
        // The frame finds its build through the selected id in the settings, so this lookup must
        // lead back to the build just added.
        ASSERT_EQ(GetSettings().GetSelectedStack(), build);
    }
    // Much of what SetUp touched lives in singletons that outlast the test, so the inventory,
    // settings, login state, components and cards are all put back or emptied here.
    void TearDown() override
    {
        TakeStubRequests();
        MenuTest::TearDown();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(true);
        GetSettings().SetDefaults();
        SetOnline(false);
        ComponentMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
    }
    // Logged in and offline are set as opposites, with user id 7 online and 0 offline, so the
    // server object never holds a mixed state.
    static void SetOnline(bool online)
    {
        ServerCommand& server = *GetServerCommand();
        server.SetServerState(false, false, false);
        server.SetLoggedIn(online);
        server.SetUserId(online ? 7 : 0);
        server.SetOffline(!online);
    }
    // Puts the probe frame underneath first, so that leaving has somewhere to go, then gives the
    // menus a second to settle. Callers should use the returned pointer after each entry and not
    // one kept from an earlier visit.
    TankPaintingMenuFrame* Enter()
    {
        manager->ShowFrame(BaseMenuFrameStub(), false);
        TankPaintingMenuFrame* frame = TankPaintingMenuFrame::GetInstance();
        manager->ShowFrame(frame, true);
        Steps(1.0f);
        return frame;
    }
    // A frame to go back to.
    MenuFrame* BaseMenuFrameStub()
    {
        // Made on the first call and used again later, so a second Enter in one test goes back to
        // the same frame.
        if (!below)
            below = new ProbeFrame("below", nullptr);
        return below;
    }
    // Reads the paint of the build in the inventory, not the frame's working copy. It needs a
    // selected build that has a paint, as neither pointer is checked.
    const PaintScheme& SelectedPaint() { return *GetSettings().GetSelectedStack()->GetPaint(); }

    MenuManager* manager = nullptr;
    PaintScheme stored;
    ProbeFrame* below = nullptr;
};

TEST_F(PaintFrameTest, EnteringStartsFromTheStoredPaintAndLeavingWithoutApplyingKeepsIt)
{
    TankPaintingMenuFrame* frame = Enter();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, 1111u);
    EXPECT_NEAR(frame->GetScheme().m_metalness[0], 0.125f, 1e-6f);
    EXPECT_TRUE(SameRgb(frame->GetSlot(3)->colour, Color(90, 90, 90)));
    ASSERT_EQ(frame->patternHistory.Length(), 1);
    EXPECT_EQ(frame->patternHistory[0], 1111);
    EXPECT_EQ(frame->SelectedSlotIndex(), 0) << "the first slot is selected on entry";
    EXPECT_FALSE(frame->IsBackConfirmationArmed()) << "entering is no change";
    EXPECT_FALSE(frame->GetApplyButton()->visible);

    frame->Randomize();
    Steps(0.2f);
    EXPECT_FALSE(frame->GetScheme().Equals(&stored));
    // Back is called directly because OnBackKey would put up the confirmation after a change.
    frame->Back();
    Steps(1.0f);
    EXPECT_TRUE(SelectedPaint().Equals(&stored)) << "the selected build was never touched";
    EXPECT_TRUE(TakeStubRequests().empty()) << "nothing is sent without applying";

    // The next visit starts from the stored paint again, with a fresh history.
    frame = Enter();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, 1111u);
    EXPECT_EQ(frame->patternHistory.Length(), 1);
}

TEST_F(PaintFrameTest, ThePatternHistoryStepsBackOnlyOverTheSeedsDrawnHere)
{
    TankPaintingMenuFrame* frame = Enter();
    frame->NextPattern();
    // The history is now the build's 1111 followed by one drawn seed, and the drawn one is
    // current. Stepping back stops at index 1, so index 0 only records where the painting started.
    ASSERT_EQ(frame->patternHistory.Length(), 2);
    const uint32_t first = frame->GetScheme().m_patternSeed;
    EXPECT_NE(first, 1111u);
    EXPECT_TRUE(frame->IsBackConfirmationArmed());
    frame->PreviousPattern();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, first) << "two seeds: previous does nothing";

    frame->NextPattern();
    const uint32_t second = frame->GetScheme().m_patternSeed;
    ASSERT_EQ(frame->patternHistory.Length(), 3);
    frame->PreviousPattern();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, first);
    frame->PreviousPattern();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, first) << "the build's own seed is never chosen";
    // After the two steps back the position is index 1 of three entries, so this step reuses index
    // 2 and draws nothing. The next one finds no entry ahead and appends a fourth.
    frame->NextPattern();
    EXPECT_EQ(frame->GetScheme().m_patternSeed, second) << "forward again through the history";
    frame->NextPattern();
    EXPECT_EQ(frame->patternHistory.Length(), 4) << "past the newest entry a new seed is drawn";
}

TEST_F(PaintFrameTest, AColourDragReachesTheWorkingBuildOnReleaseAMaterialDragAtOnce)
{
    TankPaintingMenuFrame* frame = Enter();
    ASSERT_NE(frame->workingStack, nullptr);
    // Taken by value, because the working build's paint is changed further down and a reference
    // would follow it.
    const Color before = frame->workingStack->GetPaint()->m_colors[0];

    // The hue slider is held: the slot and the scheme follow every frame, the working build does not.
    frame->hueSlider->dragging = true;
    // The hold is imitated through the slider's flag. Hue 0.6 is 216 degrees, and the two vertical
    // sliders at 0 mean full saturation and full value, so the result is a strong blue, far from
    // the stored green of 10, 200, 30.
    frame->hueSlider->SetValue(0.6f);
    frame->saturationSlider->SetValue(0.0f);
    frame->lightSlider->SetValue(0.0f);
    // Update carries the slider values into the slot and the scheme. The copy into the working
    // build waits for OnPointerUp.
    frame->Update();
    const Color dragged = frame->GetScheme().m_colors[0];
    EXPECT_FALSE(SameRgb(dragged, before));
    EXPECT_TRUE(SameRgb(frame->GetSlot(0)->colour, dragged));
    EXPECT_TRUE(SameRgb(frame->workingStack->GetPaint()->m_colors[0], before)) << "not while dragging";
    frame->OnPointerUp(0, 0);
    EXPECT_TRUE(SameRgb(frame->workingStack->GetPaint()->m_colors[0], dragged)) << "on release";
    EXPECT_TRUE(frame->IsBackConfirmationArmed());

    // The material slot: a held bump slider shows on the working build while it moves.
    frame->GetSlot(TankPaintingMenuFrame::kSlotCount - 1)->OnPointerDown(0, 0);
    // Selecting the material slot swaps the slider sets, so the bump slider shows and the hue
    // slider is hidden.
    EXPECT_TRUE(frame->bumpSlider->visible);
    EXPECT_FALSE(frame->hueSlider->visible);
    // The point lies far outside the controls, so the press itself should grab nothing, and the
    // bump slider's hold is set by hand on the next line.
    frame->OnPointerDown(-1000, -1000);
    frame->bumpSlider->dragging = true;
    frame->bumpSlider->SetValue(0.0f);
    frame->OnPointerMove(-1000, -1000);
    // The bump slider at 0 gives the floor value 0.2 and its doubled scale 0.4. No release has
    // happened yet, which is the difference from the colour drag above.
    EXPECT_NEAR(frame->workingStack->GetPaint()->m_metalness[3], 0.2f, 1e-5f) << "while dragging";
    EXPECT_NEAR(frame->workingStack->GetPaint()->m_metalness[2], 0.4f, 1e-5f);
    frame->OnPointerUp(-1000, -1000);
}

TEST_F(PaintFrameTest, RandomisingOnTheMaterialSlotShowsTheColourSlidersAndKeepsTheSlot)
{
    TankPaintingMenuFrame* frame = Enter();
    ColorSlot* material = frame->GetSlot(TankPaintingMenuFrame::kSlotCount - 1);
    material->OnPointerDown(0, 0);
    ASSERT_TRUE(frame->reflectionSlider->visible);
    const uint32_t seed = frame->GetScheme().m_patternSeed;
    frame->Randomize();
    EXPECT_TRUE(material->IsSelected());
    EXPECT_TRUE(frame->hueSlider->visible);
    EXPECT_TRUE(frame->lightSlider->visible);
    EXPECT_FALSE(frame->reflectionSlider->visible);
    EXPECT_NE(frame->GetScheme().m_patternSeed, seed);
    // Only the colour slots are compared. The material slot comes after them and has no entry in
    // the scheme's colours.
    for (int i = 0; i < PAINT_COLORS; ++i)
        EXPECT_TRUE(SameRgb(frame->GetScheme().m_colors[i], frame->GetSlot(i)->colour)) << i;
    EXPECT_TRUE(frame->IsBackConfirmationArmed());
}

TEST_F(PaintFrameTest, AfterAChangeTheBackKeyAsksAfterAnOnlineApplyItLeaves)
{
    TankPaintingMenuFrame* frame = Enter();
    // The key counts as handled in each case, whether the frame leaves or asks first, so the
    // return value does not tell which one happened.
    EXPECT_TRUE(frame->OnBackKey());
    Steps(1.0f);
    EXPECT_NE(manager->GetCurrentFrame(), frame) << "no change: back at once";
    EXPECT_FALSE(manager->IsAlertOpen());

    frame = Enter();
    frame->NextPattern();
    EXPECT_TRUE(frame->OnBackKey());
    EXPECT_TRUE(manager->IsAlertOpen());
    // Both texts are copied into strings so that their characters are compared and not their
    // addresses.
    EXPECT_EQ(std::u16string(manager->GetAlert()->message->GetText()),
              std::u16string(MenuManager::TextOfId(TankPaintingMenuFrame::kTextConfirmBack)));
    manager->CloseAlert();
    Steps(0.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), frame);

    // Applying clears the pending change, hides the apply button and sets the applied flag, which
    // is why the next back key leaves without a question.
    frame->OnApply();
    EXPECT_FALSE(frame->IsBackConfirmationArmed());
    EXPECT_FALSE(frame->GetApplyButton()->visible);
    EXPECT_TRUE(frame->applied);
    EXPECT_TRUE(frame->OnBackKey());
    EXPECT_FALSE(manager->IsAlertOpen());
}

TEST_F(PaintFrameTest, TheOnlineApplySendsThePaintWithNoCardsAndTheBackStoresIt)
{
    TankPaintingMenuFrame* frame = Enter();
    frame->Randomize();
    Steps(0.1f);
    // The expected text is written before the apply, from the same scheme that the request has to
    // carry in tankSeed.
    char expected[PAINT_TEXT_SIZE];
    ASSERT_GT(frame->GetScheme().ToText(expected, sizeof(expected)), 0);
    frame->OnApply();
    std::vector<StubRequest> requests = TakeStubRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 61);
    EXPECT_EQ(requests[0].Get("tankId"), "41");
    EXPECT_EQ(requests[0].Get("count"), "0");
    EXPECT_EQ(requests[0].Get("tankSeed"), expected);
    EXPECT_TRUE(SelectedPaint().Equals(&stored)) << "online, the build changes when the server's builds come back";

    PaintScheme applied;
    // Copied before leaving, so the comparison does not depend on what the frame does with its
    // scheme on the way out.
    applied.CopyFrom(frame->GetScheme());
    frame->Back();
    Steps(1.0f);
    EXPECT_TRUE(SelectedPaint().Equals(&applied)) << "leaving after an apply stores the working build";
    bool objectsAsked = false;
    // Looks for a request that is neither the apply (61) nor one carrying a paint text. It does
    // not pin down which command is used for reading the builds.
    for (const StubRequest& r : TakeStubRequests())
        objectsAsked |= r.Get("tankSeed").empty() && r.command != 61;
    EXPECT_TRUE(objectsAsked) << "the builds are read again";
}

TEST_F(PaintFrameTest, AnOfflinePaintIsStoredInTheInventoryCacheAndSurvivesARestart)
{
    // The login state is changed before the frame is entered, so the whole visit takes place
    // offline.
    SetOnline(false);
    TankPaintingMenuFrame* frame = Enter();
    frame->Randomize();
    Steps(0.1f);
    PaintScheme painted;
    painted.CopyFrom(frame->GetScheme());
    frame->OnApply();
    EXPECT_TRUE(TakeStubRequests().empty()) << "offline nothing is sent";
    ASSERT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(std::u16string(manager->GetAlert()->message->GetText()),
              std::u16string(MenuManager::TextOfId(TankPaintingMenuFrame::kTextStoredOffline)));
    // Offline there is no server answer to wait for, so the selected build changes within OnApply,
    // before the alert is closed.
    EXPECT_TRUE(SelectedPaint().Equals(&painted));
    MenuAlert::OnOkClicked(manager->GetAlert());
    Steps(1.0f);
    EXPECT_NE(manager->GetCurrentFrame(), frame) << "the frame closes after the alert";

    const int32_t id = GetSettings().options.selectedTankUniqueID;
    // Destroying the inventory and asking for it again stands in for a restart: what the new one
    // holds must come from the disk cache. Pointers to the old builds must not be used from here
    // on.
    KelvoInventory::Destroy();
    KelvoInventory& again = KelvoInventory::Get();
    ASSERT_GT(again.GetStackCount(), 0);
    const StackCfg* reread = nullptr;
    // The build is searched for by its database number, and the unique id only goes into the
    // failure message.
    for (int i = 0; i < again.GetStackCount(); ++i)
        if (again.GetStack(i)->m_dbId == 41)
            reread = again.GetStack(i);
    ASSERT_NE(reread, nullptr) << id;
    EXPECT_TRUE(reread->GetPaint()->Equals(&painted)) << "the cache holds the new paint";
}

TEST_F(PaintFrameTest, AResizeKeepsThePaintingUnderWayAndAnotherFrameOnTopDropsIt)
{
    // As a window resize does: the frame on top noted, the stack cleared without leaving, every frame released,
    // then the frame type on top put back and the stack shown again.
    const auto resize = [&](int savedType) {
        // The carry-over must come first, while the frame still holds its paint, slots and
        // history. The release two lines down ends that instance, so a frame pointer taken before
        // the resize is stale afterwards.
        TankPaintingMenuFrame::CarryOverForResize();
        manager->ClearStack(true);
        TankPaintingMenuFrame::GetInstance()->ReleaseInstance();
        TankPaintingMenuFrame::RestoreAfterResize(savedType);
    };
    TankPaintingMenuFrame* frame = Enter();
    PaintScheme entered;
    // The scheme as the frame first shows it, kept for the last part, where a fresh entry must
    // give the same one again.
    entered.CopyFrom(frame->GetScheme());
    frame->openedFromAssembly = true;
    frame->Randomize();
    ColorSlot* material = frame->GetSlot(TankPaintingMenuFrame::kSlotCount - 1);
    ASSERT_TRUE(material->IsMaterialSlot());
    // Randomize leaves the colour sliders showing, so the material slot is selected by hand here
    // to check that a selection other than the entry default of 0 is carried over.
    ColorSlot::DeselectAllBut(material);
    material->NotifyAndMark();
    Steps(0.2f);
    PaintScheme working;
    // The scheme, slot colours, history length and button state are all copied out, because the
    // frame they come from is gone after the resize.
    working.CopyFrom(frame->GetScheme());
    ASSERT_FALSE(working.Equals(&stored));
    std::vector<Color> slots;
    for (int i = 0; i < TankPaintingMenuFrame::kSlotCount; ++i)
        slots.push_back(frame->GetSlot(i)->colour);
    const int historyLength = frame->patternHistory.Length();
    const bool applyShown = frame->GetApplyButton()->visible;

    // The painting frame's own type says it was on top, so the kept state goes back into a new
    // instance. Showing that instance must not load the stored paint over it.
    resize(TankPaintingMenuFrame::kType);
    manager->ShowFrame(BaseMenuFrameStub(), false);
    frame = TankPaintingMenuFrame::GetInstance();
    manager->ShowFrame(frame, true);
    Steps(1.0f);
    EXPECT_TRUE(frame->GetScheme().Equals(&working)) << "the working paint, not the stored one";
    for (int i = 0; i < TankPaintingMenuFrame::kSlotCount; ++i)
        EXPECT_TRUE(SameRgb(frame->GetSlot(i)->colour, slots[size_t(i)])) << i;
    EXPECT_EQ(frame->SelectedSlotIndex(), TankPaintingMenuFrame::kSlotCount - 1) << "the material slot";
    EXPECT_EQ(frame->patternHistory.Length(), historyLength);
    EXPECT_TRUE(frame->IsBackConfirmationArmed()) << "the change still asks before leaving";
    EXPECT_EQ(frame->GetApplyButton()->visible, applyShown);
    EXPECT_TRUE(frame->openedFromAssembly);
    EXPECT_TRUE(SelectedPaint().Equals(&stored)) << "a resize stores nothing";

    // Another frame on top after the rebuild: nothing is made, and the next entry starts from the stored paint.
    resize(BaseMenuFrame::kTypeGarage);
    // With another type on top, the restore must drop the carried state as well as make no frame.
    // If the state were kept, the next entry would bring back the abandoned painting.
    EXPECT_EQ(TankPaintingMenuFrame::GetInstanceIfAny(), nullptr);
    frame = Enter();
    EXPECT_TRUE(frame->GetScheme().Equals(&entered)) << "as the first entry";
    EXPECT_FALSE(frame->IsBackConfirmationArmed());
    EXPECT_FALSE(frame->openedFromAssembly);
}
} // namespace

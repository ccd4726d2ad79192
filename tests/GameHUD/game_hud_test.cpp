// The game HUD: element masks over its tree, touches and the enabled flag, what happens without a root, and
// the viewers kept in step with the objects the game mode enables and disables.
#include "HudTestKit.h"

#include "GameObjects/CurrentModeFixture.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEMap.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"

#include <gtest/gtest.h>

namespace
{
// Gives the current game mode a HUD on a 960 x 640 screen. The mode owns the HUD, so tests keep
// only a plain pointer to it, and BuildRoot is left to the tests that need a tree.
class GameHudTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because it provides the mode that receives the HUD.
        CurrentModeTest::SetUp();
        SetScreenSize(960, 640);
        hud = new GameHUD();
        mode->SetHud(hud);
    }
    void TearDown() override
    {
        // Removing the HUD deletes it while the mode still exists and while the log, to which the
        // probes hold a pointer, is still alive.
        mode->SetHud(nullptr);
        ResetScreenMetrics();
        CurrentModeTest::TearDown();
    }
    // A root with two elements: "a" shown for bit 1, "b" for bit 2, each 100 x 100 at the origin.
    void BuildRoot()
    {
        hud->root = new HudObjectGroup(nullptr, nullptr);
        hud->root->SetName("root");
        hud->Resize();
        const char* names[] = {"a", "b"};
        for (int i = 0; i < 2; ++i)
        {
            auto* element = new HudProbe(&log, names[i], true);
            // Element 0 gets mask 0x1 and element 1 gets 0x2, so each can be shown or hidden
            // without the other.
            element->visibilityMask = 1u << i;
            element->SetRect(0, 0, 100, 100);
            hud->root->AddChild(element, true);
        }
    }
    HudObject* Element(const char* name) { return hud->FindElement(name); }

    GameHUD* hud = nullptr; // owned by the mode
    std::vector<std::string> log;
};
} // namespace

TEST_F(GameHudTest, ElementOperationsCombineTheMask)
{
    BuildRoot();
    struct Case
    {
        const char* op;
        uint32_t start, show, hide;
        uint32_t mask;
        bool a, b;
    };
    // Show adds bits, hide clears them, and set adds first and clears afterwards. Third row: (0x1
    // | 0x2) without 0x1 leaves 0x2. Last row: 0x2 is added and then cleared, which leaves 0.
    const Case cases[] = {
        {"show", 0x1, 0x2, 0, 0x3, true, true},
        {"hide", 0x3, 0, 0x1, 0x2, false, true},
        {"set", 0x1, 0x2, 0x1, 0x2, false, true},
        {"set, one bit in both hides it", 0x0, 0x2, 0x2, 0x0, false, false},
    };
    for (const Case& c : cases)
    {
        // Sets the starting mask afresh, so no row depends on the one before it.
        hud->ApplyElementMask(c.start, false);
        if (std::string(c.op) == "show")
            hud->ShowElements(c.show);
        else if (std::string(c.op) == "hide")
            hud->HideElements(c.hide);
        else
            hud->SetElements(c.show, c.hide);
        EXPECT_EQ(hud->elementMask, c.mask) << c.op;
        EXPECT_EQ(Element("a")->shown, c.a) << c.op;
        EXPECT_EQ(Element("b")->shown, c.b) << c.op;
    }
}

TEST_F(GameHudTest, ElementOperationsDropHeldTouchesFirst)
{
    BuildRoot();
    hud->ApplyElementMask(0x3, false);
    EXPECT_TRUE(hud->OnTouchDown(4, 10, 10));
    EXPECT_EQ(Element("a")->touchId, 4);
    // 0x3 with 0x1 added is still 0x3, so the lost touch comes from the call itself and not from a
    // change of visibility.
    hud->ShowElements(0x1); // same mask, still resets
    EXPECT_EQ(Element("a")->touchId, -1);
    EXPECT_EQ(Element("b")->touchId, -1);
}

TEST_F(GameHudTest, ADisabledHudTakesNoTouchesAndDoesNotUpdate)
{
    BuildRoot();
    hud->ApplyElementMask(0x3, false);
    hud->SetEnabled(false);
    EXPECT_FALSE(hud->OnTouchDown(1, 10, 10));
    EXPECT_EQ(Element("a")->touchId, -1);
    hud->SetEnabled(true);
    // The same finger and point are accepted once the HUD is enabled, so the refusal above was due
    // to the flag alone.
    EXPECT_TRUE(hud->OnTouchDown(1, 10, 10));
}

TEST_F(GameHudTest, WithoutARootNothingHappens)
{
    // Written directly as a marker: without a root the mask operations must return before they
    // store anything, so 0x4 has to survive them. The later calls only have to get by without a
    // tree.
    hud->elementMask = 0x4;
    hud->ApplyElementMask(0x1, true);
    hud->ShowElements(0x2);
    hud->SetElements(0x8, 0);
    EXPECT_EQ(hud->elementMask, 0x4u);
    hud->Resize();
    hud->Update();
    hud->Render();
    hud->ShowElement("a", false);
    EXPECT_FALSE(hud->OnTouchDown(1, 1, 1));
    EXPECT_FALSE(hud->OnTouchUp(1, 1, 1));
    EXPECT_EQ(hud->FindElement("a"), nullptr);
}

TEST_F(GameHudTest, ResizeCoversTheScreen)
{
    BuildRoot();
    // BuildRoot sized the root for 960 x 640, so the new numbers prove that the rectangle was
    // refreshed.
    SetScreenSize(1280, 720);
    hud->Resize();
    EXPECT_EQ(hud->root->rectW, 1280);
    EXPECT_EQ(hud->root->rectH, 720);
}

TEST_F(GameHudTest, EnabledAndDisabledObjectsKeepEveryViewerInStep)
{
    BuildRoot();
    hud->viewers = new HEViewerList(hud);
    auto* screen = new HEViewer(nullptr, nullptr);
    auto* map = new HudMap(nullptr, nullptr);
    hud->root->AddChild(screen, true);
    hud->root->AddChild(map, true);
    hud->viewers->AddViewer(screen);
    hud->viewers->AddViewer(map);
    // A second entry would make the viewer count 3 instead of 2.
    hud->viewers->AddViewer(screen); // listed once

    // These objects live on the stack while the mode and the viewers refer to them by address.
    // Both must be disabled before the test ends, because the HUD is only torn down afterwards.
    GameObject a(nullptr), b(nullptr);
    mode->EnableObject(&a);
    mode->EnableObject(&b);
    EXPECT_EQ(hud->viewers->GetViewerCount(), 2);
    // The cast gives both list entries the same type, which the braced list needs.
    for (HEViewer* viewer : {screen, static_cast<HEViewer*>(map)})
    {
        EXPECT_EQ(viewer->GetEntityCount(), 2);
        EXPECT_NE(viewer->FindEntity(&a), nullptr);
    }
    EXPECT_NE(dynamic_cast<HEMap*>(map->FindEntity(&a)), nullptr); // the map makes map markers

    mode->DisableObject(&a);
    for (HEViewer* viewer : {screen, static_cast<HEViewer*>(map)})
    {
        EXPECT_EQ(viewer->GetEntityCount(), 1);
        EXPECT_EQ(viewer->FindEntity(&a), nullptr);
        EXPECT_NE(viewer->FindEntity(&b), nullptr);
    }
    mode->DisableObject(&b);
}

TEST_F(GameHudTest, TheHudStopsListeningWhenDeleted)
{
    // The HUD registers itself once as a listener when it is constructed.
    const int before = hud->GetRegistrationCount();
    EXPECT_EQ(before, 1);
    mode->SetHud(nullptr);
    // SetHud has deleted the object, so the fixture's pointer must not be used again.
    hud = nullptr;
    GameObject a(nullptr);
    mode->EnableObject(&a); // nobody is left to add a marker for it
    mode->DisableObject(&a);
}

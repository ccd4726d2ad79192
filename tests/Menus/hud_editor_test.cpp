// The HUD layout editor on the generated HUD sheet: which control a press takes, how far a drag may go, the
// reset and save buttons against the stored "uiOffset_*" layout (and a match HUD built from it), a hidden
// control, and whose HUD the editor edits: its own from the menus, the match's in a match.
#include "Menus/MenuTestKit.h"
#include "Menus/OfflineMenus.h"

#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
class HudEditorTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        StartMenusOffline();
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        SetCurrentGameMode(nullptr);
        GetSettings().SetDefaults();
    }
    // The editor shown over a probe page (so that back has somewhere to go), settled and filled.
    CustomizeUIMenuFrame* OpenEditor()
    {
        manager->ShowFrame(new ProbeFrame("Under", nullptr), false);
        Steps(1.0f);
        CustomizeUIMenuFrame* editor = CustomizeUIMenuFrame::GetInstance();
        manager->ShowFrame(editor, true);
        Steps(1.0f);
        return editor;
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        manager->OnPointerDown(x0, y0);
        manager->OnPointerMove((x0 + x1) / 2, (y0 + y1) / 2);
        manager->OnPointerMove(x1, y1);
        manager->OnPointerUp(x1, y1);
    }
    // A point of the control that no control before it in the editor's list takes (the dial's wide touch
    // margin covers part of the life bar).
    static bool GrabPoint(CustomizeUIMenuFrame* editor, HudObject* control, int* px, int* py)
    {
        const Array<HudObject*>& list = editor->GetMovableControls();
        for (int y = int(control->absY) + control->rectY; y < int(control->absY) + control->rectY + control->rectH; ++y)
            for (int x = int(control->absX) + control->rectX; x < int(control->absX) + control->rectX + control->rectW; ++x)
            {
                bool free = control->HitTest(float(x), float(y));
                for (int i = 0; i < list.Length() && list[i] != control; ++i)
                    free = free && !list[i]->HitTest(float(x), float(y));
                if (free)
                {
                    *px = x;
                    *py = y;
                    return true;
                }
            }
        return false;
    }
    // Drags the control by (dx, dy) from a point that takes it.
    void DragControl(CustomizeUIMenuFrame* editor, HudObject* control, int dx, int dy)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(GrabPoint(editor, control, &x, &y)) << control->GetName();
        manager->OnPointerDown(x, y);
        ASSERT_EQ(editor->GetDraggedControl(), control);
        Drag(x, y, x + dx, y + dy);
    }
    // A match mode with its own built HUD, current.
    GameModeKelvo* StartMatch()
    {
        GameModeKelvo* mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        TankHUD* hud = new TankHUD();
        mode->SetHud(hud);
        hud->Build();
        return mode;
    }
    MenuManager* manager = nullptr;
};
} // namespace

TEST_F(HudEditorTest, SixControlsInListOrderAndDragsHeldOnTheScreen)
{
    CustomizeUIMenuFrame* editor = OpenEditor();
    ASSERT_EQ(manager->GetCurrentFrame(), editor);
    TankHUD* hud = editor->GetHud();
    ASSERT_NE(hud, nullptr);
    const Array<HudObject*>& controls = editor->GetMovableControls();
    const std::vector<std::string> names = {"fire1", "tankStatus", "lifebar", "mortar_activate", "mine_layer", "map"};
    ASSERT_EQ(controls.Length(), int(names.size()));
    for (int i = 0; i < controls.Length(); ++i)
    {
        EXPECT_EQ(controls[i]->GetName(), names[size_t(i)]) << i;
        ASSERT_GT(controls[i]->rectW, 0) << names[size_t(i)] << " has its sheet size";
    }

    // The life bar laid over the fire button: a press on both takes the fire button, earlier in the list.
    HudObject* fire = controls[0];
    HudObject* life = controls[2];
    life->offsetX += fire->absX - life->absX;
    life->offsetY += fire->absY - life->absY;
    life->UpdateLayout();
    manager->OnPointerDown(int(fire->absX) + 2, int(fire->absY) + 2);
    EXPECT_EQ(editor->GetDraggedControl(), fire);
    manager->OnPointerUp(int(fire->absX) + 2, int(fire->absY) + 2);
    EXPECT_EQ(editor->GetDraggedControl(), nullptr);
    editor->ResetControls();

    const float W = float(ScreenWidth), H = float(ScreenHeight);
    const struct
    {
        int index;
        int dx, dy;
        float x, y; // where the control's rectangle's corner ends (a negative value: anywhere)
    } drags[] = {
        // The life bar stops at the left edge; the minimap and the dial too, whole (their rectangles are centred
        // on their positions).
        {2, -3000, 0, 0.0f, -1.0f},
        {5, -3000, -3000, 0.0f, 0.0f},
        {1, -3000, 0, 0.0f, -1.0f},
        // The minimap stops with half of it off the right edge, and at the bottom likewise.
        {5, 3000, 3000, W - float(controls[5]->rectW) / 2.0f, H - float(controls[5]->rectH) / 2.0f},
        // The dial too; the mine button stays whole on the screen.
        {1, 3000, 0, W - float(controls[1]->rectW) / 2.0f, -1.0f},
        {4, 3000, 3000, W - float(controls[4]->rectW), H - float(controls[4]->rectH)},
        {4, -3000, -3000, 0.0f, 0.0f},
    };
    for (const auto& d : drags)
    {
        HudObject* control = controls[d.index];
        SCOPED_TRACE(control->GetName());
        DragControl(editor, control, d.dx, d.dy);
        if (d.x >= 0.0f)
        {
            EXPECT_FLOAT_EQ(control->absX + float(control->rectX), d.x);
        }
        if (d.y >= 0.0f)
        {
            EXPECT_FLOAT_EQ(control->absY + float(control->rectY), d.y);
        }
    }
    // Outside every control a press goes to the page (nothing is dragged).
    manager->OnPointerDown(480, 600);
    EXPECT_EQ(editor->GetDraggedControl(), nullptr);
    manager->OnPointerUp(480, 600);
}

TEST_F(HudEditorTest, ResetAndLeaveKeepTheStoredLayoutSaveStoresFractions)
{
    Options& options = GetSettings().options;
    options.uiOffsets[5] = Vector3{0.1f, 0.05f, 0.0f}; // "uiOffset_lifeBar"
    options.uiOffsets[3] = Vector3{0.3f, 0.3f, 0.0f};  // "uiOffset_speedDial": never written by the editor
    options.uiOffsets[13] = Vector3{0.2f, 0.2f, 0.0f}; // "uiOffset_recordBt": never written
    CustomizeUIMenuFrame* editor = OpenEditor();
    HudObject* life = editor->GetHud()->lifeBar;
    EXPECT_FLOAT_EQ(life->offsetX, 0.1f * float(ScreenWidth)) << "the HUD is built with the stored layout";

    // Reset, then back without saving: the stored layout is as it was, and the next HUD uses it again.
    CustomizeUIMenuFrame::OnReset(editor);
    EXPECT_FLOAT_EQ(life->offsetX, 0.0f);
    EXPECT_FLOAT_EQ(life->offsetY, 0.0f);
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(editor->GetHud(), nullptr);
    EXPECT_FLOAT_EQ(options.uiOffsets[5].x, 0.1f);
    EXPECT_FLOAT_EQ(options.uiOffsets[5].y, 0.05f);
    {
        TankHUD next;
        next.Build();
        EXPECT_FLOAT_EQ(next.lifeBar->offsetX, 0.1f * float(ScreenWidth));
    }

    // Back in: reset, the life bar dragged a quarter of the screen to the right, saved.
    options.uiOffsets[7] = Vector3{0.4f, 0.4f, 0.0f}; // "uiOffset_chatBt", of a control the HUD will lack
    OpenEditor();
    TankHUD* hud = editor->GetHud();
    ASSERT_NE(hud, nullptr);
    life = hud->lifeBar;
    hud->chatButton = nullptr; // stays in the tree, which deletes it; the editor no longer knows it
    CustomizeUIMenuFrame::OnReset(editor);
    DragControl(editor, life, ScreenWidth / 4, 0);
    ASSERT_FLOAT_EQ(life->offsetX, float(ScreenWidth / 4));
    ASSERT_TRUE(editor->saveButton && editor->saveButton->onClick);
    editor->saveButton->onClick(editor->saveButton->userData);
    Steps(1.0f);
    EXPECT_NE(manager->GetCurrentFrame(), editor) << "saving goes back";
    EXPECT_FLOAT_EQ(options.uiOffsets[5].x, 0.25f);
    EXPECT_FLOAT_EQ(options.uiOffsets[5].y, 0.0f);
    EXPECT_FLOAT_EQ(options.uiOffsets[1].x, 0.0f) << "the right fire button is stored at its default place";
    EXPECT_FLOAT_EQ(options.uiOffsets[3].x, 0.3f);
    EXPECT_FLOAT_EQ(options.uiOffsets[13].x, 0.2f);
    EXPECT_FLOAT_EQ(options.uiOffsets[7].x, 0.4f) << "a control the HUD lacks keeps its stored offset";

    // The settings file holds it: read back into fresh settings.
    options.uiOffsets[5] = Vector3{};
    GetSettings().Load();
    EXPECT_FLOAT_EQ(GetSettings().options.uiOffsets[5].x, 0.25f);
}

TEST_F(HudEditorTest, AHiddenControlIsDrawnAndMovedAndKeepsItsFlags)
{
    CustomizeUIMenuFrame* editor = OpenEditor();
    HudObject* life = editor->GetHud()->lifeBar;
    life->Hide();
    life->enabled = false;
    ASSERT_EQ(editor->GetMovableControls()[2], life);
    editor->Draw(); // no 2D layer here: only the flags are seen
    EXPECT_FALSE(life->shown);
    EXPECT_FALSE(life->visible);
    EXPECT_FALSE(life->enabled);
    const float before = life->absX;
    DragControl(editor, life, 40, 0);
    EXPECT_FLOAT_EQ(life->absX, before + 40.0f);
}

TEST_F(HudEditorTest, OwnHudFromTheMenusTheMatchHudInAMatch)
{
    // No match: the editor builds a HUD of its own, whose minimap the clamp leaves alone while it is open.
    CustomizeUIMenuFrame* editor = OpenEditor();
    TankHUD* own = editor->GetHud();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(editor->OwnsHud());
    own->miniMap->offsetX = 5000.0f;
    own->miniMap->UpdateLayout();
    own->miniMap->KeepOnScreen();
    EXPECT_FLOAT_EQ(own->miniMap->offsetX, 5000.0f);
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(editor->GetHud(), nullptr);
    EXPECT_FALSE(editor->OwnsHud());
    EXPECT_TRUE(editor->GetMovableControls().IsEmpty());
    {
        // A HUD nobody runs gets its minimap clamped like any control.
        TankHUD loose;
        loose.Build();
        loose.miniMap->offsetX = 5000.0f;
        loose.miniMap->UpdateLayout();
        loose.miniMap->KeepOnScreen();
        EXPECT_LE(loose.miniMap->absX + float(loose.miniMap->rectW), float(ScreenWidth));
    }

    // In a match the match's HUD is edited in place and stays the match's.
    GameModeKelvo* mode = StartMatch();
    TankHUD* match = static_cast<TankHUD*>(mode->GetHud());
    OpenEditor();
    EXPECT_EQ(editor->GetHud(), match);
    EXPECT_FALSE(editor->OwnsHud());
    const float before = match->lifeBar->absX;
    DragControl(editor, match->lifeBar, 30, 0);
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(editor->GetHud(), nullptr);
    ASSERT_EQ(mode->GetHud(), match);
    EXPECT_FLOAT_EQ(match->lifeBar->absX, before + 30.0f) << "the match HUD moved at once and is kept";

    // A match that ends while the editor shows takes its HUD away: the editor lets go of it and its controls.
    OpenEditor();
    ASSERT_EQ(editor->GetHud(), match);
    SetCurrentGameMode(nullptr);
    EXPECT_EQ(editor->GetHud(), nullptr);
    Steps(0.5f);
    editor->Draw();
    EXPECT_TRUE(editor->GetMovableControls().IsEmpty());
    CustomizeUIMenuFrame::OnReset(editor);
    manager->GoBack();
    Steps(1.0f);

    // A match whose mode has no HUD: the editor builds its own.
    mode = StartMatch();
    mode->SetHud(nullptr);
    OpenEditor();
    EXPECT_NE(editor->GetHud(), nullptr);
    EXPECT_TRUE(editor->OwnsHud());
    manager->GoBack();
    Steps(1.0f);
}

TEST_F(HudEditorTest, ALifeBarSaved200PixelsRightShowsSoInTheNextMatch)
{
    GameModeKelvo* first = StartMatch();
    const float defaultX = static_cast<TankHUD*>(first->GetHud())->lifeBar->absX;
    SetCurrentGameMode(nullptr);
    CustomizeUIMenuFrame* editor = OpenEditor();
    HudObject* life = editor->GetHud()->lifeBar;
    DragControl(editor, life, 200, 0);
    CustomizeUIMenuFrame::OnSave(editor);
    Steps(1.0f);
    GameModeKelvo* next = StartMatch();
    EXPECT_FLOAT_EQ(static_cast<TankHUD*>(next->GetHud())->lifeBar->absX, defaultX + 200.0f);
}

TEST_F(HudEditorTest, TheControlsPageOpensTheEditorAsTypeEleven)
{
    EXPECT_EQ(CustomizeUIMenuFrame::GetInstance()->frameType, 11);
    EXPECT_EQ(CreateMenuFrame(11), CustomizeUIMenuFrame::GetInstance());
}

// The badge editor's rules without a screen: the slider mappings and the contrast colour as tables, the
// selected layer's blink, dragging in the zoomed view (clamped past its edges, restored exactly on a cancel),
// the add button gone at 63 layers and back after a deletion, moving a layer back and forward, the choosers.
#include "Menus/MenuTestKit.h"

#include "Menus/BadgeEditFrame.h"
#include "Menus/OfflineMenus.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <string>

// Checks the badge editor at three depths: plain functions and a renderer given a badge built on
// the spot, a whole edit frame entered through OnEnter, and the sprites and texts of the generated
// pak. In the frame tests a change made through one part (a button, a slider, a drag in the image)
// is read back from the badge that the frame holds. SetUp leaves five layers and no selection, so
// a test picks a layer with OnLayerButton before it moves, edits or drags one.
TEST(BadgeEditorRules, SliderMappings)
{
    // A straight line from 250 at 0 to 25 at 1 would give 137.5 in the middle, but 135 is
    // expected, so just dropping the fraction (137) fails here. Values outside 0 to 1 act like the
    // nearer end: -3 gives 250 and 7 gives 25.
    struct ScaleCase
    {
        float value;
        int scale;
    };
    for (const ScaleCase c : {ScaleCase{1.0f, 25}, ScaleCase{0.0f, 250}, ScaleCase{0.5f, 135}, ScaleCase{-3.0f, 250},
                              ScaleCase{7.0f, 25}})
        EXPECT_EQ(BadgeScaleFromSlider(c.value), c.scale) << c.value;
    // The middle of the slider is angle 0 and a full turn is 72 steps. The result is (value - 0.5)
    // * 72 wrapped into 0 to 71: 0.75 gives 18, 0.25 gives -18, which becomes 54, and both ends
    // meet at 36.
    struct AngleCase
    {
        float value;
        int angle;
    };
    for (const AngleCase c : {AngleCase{0.5f, 0}, AngleCase{0.0f, 36}, AngleCase{1.0f, 36}, AngleCase{0.75f, 18},
                              AngleCase{0.25f, 54}})
        EXPECT_EQ(BadgeAngleFromSlider(c.value), c.angle) << c.value;
    // The sliders come back to the values that give the layer's own scale and angle.
    for (int scale : {25, 100, 250})
        EXPECT_EQ(BadgeScaleFromSlider(BadgeSliderFromScale(scale)), scale);
    // 71 is one step short of a full turn, so its slider place is just left of the middle.
    for (int angle : {0, 18, 36, 71})
        EXPECT_EQ(BadgeAngleFromSlider(BadgeSliderFromAngle(angle)), angle);
}

TEST(BadgeEditorRules, ContrastColour)
{
    // Values from 100 to 150 gain 100 and the others are inverted, channel by channel. Inverting a
    // middle grey would hardly change it: 127 would become 128. Alpha is not carried over; 7
    // becomes 255.
    EXPECT_EQ(BadgeContrastColor(Color(0, 100, 150, 7)), Color(255, 200, 250, 255));
    // 99 and 151 lie just outside that band, so they are inverted: 255 - 99 = 156 and 255 - 151 =
    // 104.
    EXPECT_EQ(BadgeContrastColor(Color(99, 151, 255, 0)), Color(156, 104, 0, 255));
}

TEST(BadgeEditorRules, TheBlinkFlashesForSevenTenthsOfASecond)
{
    BadgeCfg badge;
    BadgeLayerCfg* layer = badge.AddLayer();
    layer->color = 0; // black: its contrast is white
    BadgeRenderer renderer;
    // A second passes with no blink asked for. The loop below takes a selectedIndex of 0 as the
    // sign of a running blink, so it has to start from -1.
    renderer.Update(1.0f);
    EXPECT_EQ(renderer.selectedIndex, -1) << "no blink before one is asked for";
    renderer.Blink(0);
    int flips = 0;
    bool last = renderer.blinkOn;
    int steps = 0;
    // The limit of 100 steps keeps a blink that does not end from hanging the test.
    while (renderer.selectedIndex == 0 && steps < 100)
    {
        renderer.Update(1.0f / 24.0f);
        ++steps;
        if (renderer.selectedIndex == 0)
        {
            flips += renderer.blinkOn != last;
            last = renderer.blinkOn;
            EXPECT_EQ(renderer.LayerColor(badge, 0), renderer.blinkOn ? Color(255, 255, 255, 255) : Color(0, 0, 0, 255));
        }
    }
    // 16 steps make 0.667 s and 17 make 0.708 s, the first sum past 0.7 s.
    EXPECT_EQ(steps, 17) << "0.7 s in steps of 1/24 s: the 17th ends it";
    // Half a flash lasts 1/15 s, or 1.6 steps, so none falls between two updates. 0.7 s holds
    // about 10 changes; asking for 8 leaves room for where the steps fall.
    EXPECT_GE(flips, 8) << "7.5 flashes a second, each on and off, over 0.7 s";
    EXPECT_FALSE(renderer.blinkOn);
    EXPECT_EQ(renderer.LayerColor(badge, 0), Color(0, 0, 0, 255));
}

class BadgeEditorTest : public MenuTest
{
protected:
    // OnEnter comes last, once the menus are started, because the tests count on the five layers
    // it leaves.
    void SetUp() override
    {
        MenuTest::SetUp();
        StartMenusOffline();
        frame = BadgeEditFrame::GetInstance();
        frame->OnEnter();
    }
    BadgeEditFrame* frame = nullptr;
};

TEST_F(BadgeEditorTest, EnteringListsTheFiveStartingLayersAndTheAddButton)
{
    // Stops here on a wrong count, since the loop dereferences five layers.
    ASSERT_EQ(frame->badge.GetLayerCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(frame->badge.GetLayer(i)->icon, i);
        EXPECT_EQ(frame->badge.GetLayer(i)->x, 80 + 16 * i);
        EXPECT_EQ(frame->badge.GetLayer(i)->y, 80);
    }
    EXPECT_EQ(frame->CountListedButtons(), 5);
    EXPECT_TRUE(frame->IsAddButtonListed());
    EXPECT_EQ(frame->selectedLayer, nullptr);
    EXPECT_FALSE(frame->angleSlider->visible) << "no layer selected: no sliders";
    EXPECT_EQ(frame->iconChooser->selectedKey, -1);
    // The image points at the frame's own badge, not at a copy, so both work on the same layers.
    EXPECT_EQ(frame->image->badge, &frame->badge);
}

TEST_F(BadgeEditorTest, TheAddButtonGoesAt63LayersAndComesBackAfterADeletion)
{
    while (frame->badge.GetLayerCount() < BADGE_MAX_LAYERS)
    {
        // Calls the button's callback as a press would. From five layers it takes 58 calls to
        // reach 63.
        frame->addButton->onClick(frame->addButton->userData);
        const BadgeLayerCfg* added = frame->badge.GetLayer(frame->badge.GetLayerCount() - 1);
        EXPECT_EQ(frame->selectedLayer, added);
        EXPECT_GE(added->icon, 0);
        EXPECT_LT(added->icon, BADGE_ICON_COUNT);
        EXPECT_EQ(added->x, 96);
    }
    EXPECT_EQ(frame->CountListedButtons(), 63);
    EXPECT_FALSE(frame->IsAddButtonListed());
    // With the button gone the method is called directly: the limit must hold in AddLayer itself.
    frame->AddLayer();
    EXPECT_EQ(frame->badge.GetLayerCount(), 63) << "no 64th layer";
    frame->DeleteLayer();
    EXPECT_EQ(frame->badge.GetLayerCount(), 62);
    EXPECT_TRUE(frame->IsAddButtonListed());
    EXPECT_EQ(frame->CountListedButtons(), 62);
    // The selection pointed at the deleted layer, so it has to be cleared along with it.
    EXPECT_EQ(frame->selectedLayer, nullptr);
}

TEST_F(BadgeEditorTest, MovingALayerBackAndForwardKeepsItSelected)
{
    // The layer is followed by its pointer: a move changes its index, not its address.
    BadgeLayerCfg* third = frame->badge.GetLayer(2);
    frame->OnLayerButton(frame->layerButtons[2]);
    EXPECT_EQ(frame->image->renderer.selectedIndex, 2) << "the picked layer blinks";
    EXPECT_TRUE(frame->layerButtons[2]->selected);
    frame->MoveLayerBack();
    EXPECT_EQ(frame->badge.GetLayer(1), third);
    EXPECT_EQ(frame->selectedLayer, third);
    // Buttons belong to places, not to layers, so the highlight passes from button 2 to button 1.
    EXPECT_TRUE(frame->layerButtons[1]->selected);
    EXPECT_FALSE(frame->layerButtons[2]->selected);
    // The layer is at 1 now: the first call takes it to 0 and the second must do nothing.
    frame->MoveLayerBack();
    frame->MoveLayerBack();
    EXPECT_EQ(frame->badge.GetLayer(0), third) << "nothing before the first place";
    for (int i = 0; i < 6; ++i)
        frame->MoveLayerForward();
    EXPECT_EQ(frame->badge.GetLayer(4), third) << "nothing after the last place";
}

TEST_F(BadgeEditorTest, SlidersAndChoosersChangeTheSelectedLayer)
{
    BadgeLayerCfg* layer = frame->badge.GetLayer(1);
    frame->OnLayerButton(frame->layerButtons[1]);
    EXPECT_TRUE(frame->angleSlider->visible);
    // Selecting a layer loads its values into the controls. The starting scale is 100, and the
    // slider must stand where the inverse mapping puts it.
    EXPECT_FLOAT_EQ(frame->scaleSlider->GetValue(), BadgeSliderFromScale(100));
    EXPECT_EQ(frame->iconChooser->selectedKey, 1);
    frame->OnScaleSlider(1.0f);
    EXPECT_EQ(layer->scale, 25);
    frame->OnScaleSlider(0.0f);
    EXPECT_EQ(layer->scale, 250);
    frame->OnAngleSlider(0.5f);
    EXPECT_EQ(layer->angle, 0);
    // The callback gets the button itself besides the user data, which lets one handler tell the
    // icons apart.
    frame->iconChooser->buttons[7]->onClickSender(frame->iconChooser->buttons[7]->userData, frame->iconChooser->buttons[7]);
    EXPECT_EQ(layer->icon, 7);
    EXPECT_TRUE(frame->iconChooser->buttons[7]->selected);
    EXPECT_FALSE(frame->iconChooser->buttons[1]->selected);
    frame->colourChooser->Choose(5);
    EXPECT_EQ(layer->color, 5);
    frame->ToggleChooser(frame->colourChooser);
    EXPECT_TRUE(frame->colourChooser->shown);
    // An open chooser is a child of the frame and closing detaches it, so parent changes together
    // with shown.
    EXPECT_EQ(frame->colourChooser->parent, frame);
    frame->colourChooser->OnPointerDown(-50, -50);
    EXPECT_FALSE(frame->colourChooser->shown) << "a press outside closes it";
    EXPECT_EQ(frame->colourChooser->parent, nullptr);
}

TEST_F(BadgeEditorTest, DraggingClampsPastTheViewAndACancelRestoresThePlaceExactly)
{
    BadgeImage* image = frame->image;
    frame->OnLayerButton(frame->layerButtons[0]);
    BadgeLayerCfg* layer = frame->badge.GetLayer(0);
    int left = 0, top = 0, w = 0, h = 0;
    image->GetZoomArea(&left, &top, &w, &h);
    ASSERT_GT(w, 0);
    // The zoomed area is given relative to the image, so the image's own place is added to get
    // pointer positions.
    const int cx = image->x + left + w / 2, cy = image->y + top + h / 2;
    EXPECT_FALSE(image->OnPointerDown(image->x + left + w + 5, cy)) << "outside the zoomed view";
    ASSERT_TRUE(image->OnPointerDown(cx, cy));
    // A small move: 2 view widths... a quarter width is 32 badge units, 16 stored steps.
    EXPECT_TRUE(image->OnPointerMove(cx + w / 4, cy));
    EXPECT_NEAR(layer->x, 80 + 16, 1);
    EXPECT_EQ(layer->y, 80);
    // A whole view width is 64 stored steps, so this asks for 6400, far outside 0 to 255. Each
    // axis must stop at its own end.
    image->OnPointerMove(cx + 100 * w, cy - 100 * h);
    EXPECT_EQ(layer->x, 255);
    EXPECT_EQ(layer->y, 0);
    image->OnPointerMove(cx - 100 * w, cy + 100 * h);
    EXPECT_EQ(layer->x, 0);
    EXPECT_EQ(layer->y, 255);
    // The start cannot be worked out from the clamped values, so the place at the press must have
    // been kept.
    image->OnPointerCancel();
    EXPECT_EQ(layer->x, 80);
    EXPECT_EQ(layer->y, 80);
    EXPECT_FALSE(image->dragging);

    ASSERT_TRUE(image->OnPointerDown(cx, cy));
    image->OnPointerMove(cx + w / 4, cy);
    EXPECT_TRUE(image->OnPointerUp(cx + w / 4, cy));
    EXPECT_NEAR(layer->x, 96, 1) << "a release keeps the new place";
    // The release above ended the drag, so a second one is not taken.
    EXPECT_FALSE(image->OnPointerUp(cx, cy));
}

TEST_F(BadgeEditorTest, LayerButtonTexts)
{
    BadgeLayerCfg layer;
    layer.x = 80;
    layer.y = 0;
    layer.angle = 18;
    layer.scale = 135;
    char lines[4][32];
    // Places are shown as 2 * stored - 128: 80 gives 32 and 0 gives -128. An angle step is 5
    // degrees, so 18 gives 90. The scale is printed as it is.
    LayerButton::DescribeLayer(layer, lines);
    EXPECT_STREQ(lines[0], "X: 32");
    EXPECT_STREQ(lines[1], "Y: -128");
    EXPECT_STREQ(lines[2], "A: 90");
    EXPECT_STREQ(lines[3], "S: 135%");
}

// The generated art the editor lays itself out by: the badge sheet's 42 icons, the menu sheet's badge frames
// with their named boxes, and the five button texts.
class BadgeEditorArtTest : public MenuTest
{
protected:
    // StrMgr is used through static calls, so its state outlives a test. It is reset before the
    // language is set here, and again in TearDown.
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone());
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
        ArtScale = 1.0f;
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        StrMgr::Reset();
    }
};

TEST_F(BadgeEditorArtTest, TheSheetsHoldTheIconsFramesBoxesAndTexts)
{
    CSprite* icons = GetSprite(BADGE_SPRITE, false, false);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->GetFrameCount(), BADGE_ICON_COUNT);
    CSprite* menu = GetSprite(14, false, false);
    ASSERT_NE(menu, nullptr);
    // The sheet's pixels per design unit: the badge view (frame 415) is 256 units wide.
    int viewW = 0, viewH = 0;
    menu->GetFrameSize(415, &viewW, &viewH);
    ASSERT_GT(viewW, 0);
    // The expected sizes are in design units and are multiplied by this. A view 512 pixels wide
    // gives 2, so the 48-unit AREA box must be 96 pixels.
    const float unit = float(viewW) / 256.0f;
    EXPECT_EQ(viewH, int(320 * unit));
    struct Case
    {
        int frame;
        const char* name;
        int w, h;
    };
    const Case cases[] = {{415, "AREA_ZOOM", 256, 256}, {415, "AREA", 48, 48},  {415, "HSLIDER", 184, 16},
                          {415, "VSLIDER", 20, 256},    {414, "ICON", 48, 48},  {414, "INFO_X", 80, 14},
                          {414, "COLOR", 16, 16},       {416, "AREA", 448, 288}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.name);
        const int k = menu->FindFrameModuleByName(c.frame, c.name);
        ASSERT_GE(k, 0);
        CSprite::Rect rect{};
        ASSERT_TRUE(menu->GetFrameModuleRect(c.frame, k, &rect));
        EXPECT_EQ(rect.w, int(float(c.w) * unit));
        EXPECT_EQ(rect.h, int(float(c.h) * unit));
    }
    // The view's zoomed area is where its drags are taken.
    BadgeImage image;
    int left = 0, top = 0, w = 0, h = 0;
    image.GetZoomArea(&left, &top, &w, &h);
    // Width and height are both compared with viewW: the zoomed area is a square, and the other 64
    // units of the frame's height lie outside it.
    EXPECT_EQ(w, viewW);
    EXPECT_EQ(h, viewW);
    const char16_t* texts[] = {u"Icon", u"Colour", u"Back", u"Forward", u"Delete"};
    for (int i = 0; i < 5; ++i)
    {
        // The five texts follow one another from kTextIcon, so their order in the table matters as
        // much as their wording.
        const char16_t* text = StrMgr::GetTextByIndex(BadgeEditFrame::kTextIcon + i);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), texts[i]);
    }
}

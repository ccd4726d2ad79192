// The widgets on the generated sheets and fonts under Xvfb: sizes measured from the real frames and glyphs,
// the keyboard's long text, the edit box's width limit, and a gallery frame of every widget read back and
// saved as build/test_screens/widget_gallery.png, with typed text arriving through the real SDL pump.
#include "Menus/MenuScreenKit.h"

#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuNewsCrawler.h"
#include "SDK/Menus/menu_controls/MenuSelector.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteCounter.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Menus/menu_controls/TextSelectorList.h"
#include "SDK/Strings/WString.h"
#include "platforms/linux/InputPumps.h"
#include "platforms/linux/LinuxPlatform.h"

#include <SDL.h>
#include <cstring>
#include <string>

namespace
{
class WidgetGalleryTest : public MenuScreenTest
{
protected:
    void TearDown() override
    {
        if (!IsSkipped())
        {
            MenuSelector::CloseOpenSelector();
            SpriteRadio::ClearAllGroups();
            SpriteKeyboard::ResetAcceptedCharacters();
            DestroyGameUpdate();
            SpriteEditBox::EndEdit();
        }
        MenuScreenTest::TearDown();
    }
    int Width(CFont* f, const char16_t* text)
    {
        int w = 0, h = 0;
        f->MeasureString(text, &w, &h, true);
        return w;
    }
};

void PushText(const char* text)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof(e.text.text), "%s", text);
    SDL_PushEvent(&e);
}
} // namespace

TEST_F(WidgetGalleryTest, MeasuredSizesFollowTheFramesAndTheGlyphs)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    // A checkbox without a label is its ticked frame, whatever the placement.
    for (int placement : {0, 1, 2})
    {
        SpriteCheckbox bare(nullptr, 154, 153, false);
        bare.boxPlacement = placement;
        bare.UpdateLayout();
        EXPECT_EQ(bare.width, FrameW(154)) << placement;
        EXPECT_EQ(bare.height, FrameH(154)) << placement;
    }
    // Placement 1 centres the label on the box and takes the wider of the two.
    SpriteCheckbox sound(u"Sound effects", nullptr);
    EXPECT_EQ(sound.labelOffsetX, FrameW(154) / 2);
    EXPECT_EQ(sound.width, std::max(TextW(u"Sound effects"), FrameW(154)));
    EXPECT_EQ(sound.labelFlags, static_cast<uint32_t>(TEXT_CENTER_X));

    StateButton on(-1, -1, 1, u"On", nullptr);
    EXPECT_EQ(on.width, 90);
    EXPECT_EQ(on.height, 50);
    EXPECT_EQ(on.textOffsetX, (90 - TextW(u"On")) / 2);

    // The edit box refuses a character that would push text and caret past its width.
    SpriteEditBox box(u"", 80.0f);
    box.BeginEdit();
    for (int i = 0; i < 20; ++i)
        box.OnChar('W');
    CFont* boxFont = GetFont(2);
    const int caret = Width(boxFont, u"|");
    ASSERT_GT(box.GetLength(), 0);
    EXPECT_LT(box.textWidth + box.textOffsetX + caret, 80);
    std::u16string more(box.GetText());
    more += u'W';
    EXPECT_GE(Width(boxFont, more.c_str()) + box.textOffsetX + caret, 80);

    // A wrapped text longer than the box's 256 units is cut to them.
    std::u16string words;
    for (int i = 0; i < 200; ++i)
        words += u"ab ";
    box.SetWrappedText(words.c_str(), 60.0f);
    EXPECT_LE(box.GetLength(), SpriteEditBox::kTextCapacity - 1);
    EXPECT_GT(box.GetLength(), 200);

    // The keyboard shows the end of a text wider than its text box.
    SpriteKeyboard* k = MenuManager::GetInstance()->GetKeyboard();
    const int boxW = k->TextBoxBounds().w;
    ASSERT_GT(boxW, 0);
    std::u16string longText(60, u'W');
    longText += u"|";
    const char16_t* tail = k->VisibleTail(longText.c_str());
    EXPECT_GT(tail, longText.c_str());
    EXPECT_LE(Width(GetFont(2), tail), boxW);
    EXPECT_EQ(std::u16string(tail).back(), u'|') << "the caret end stays visible";
}

TEST_F(WidgetGalleryTest, GalleryFrameDrawsEveryWidgetAndTypedTextReachesItsEditBox)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    MenuManager* m = MenuManager::GetInstance();
    MenuFrame* frame = new MenuFrame("Gallery");
    frame->layoutMode = MENU_LAYOUT_STACKED;

    const auto place = [&](MenuItem* item, int px, int py) {
        item->anchorMode = MENU_ANCHOR_OFFSET;
        item->baseX = px;
        item->baseY = py;
        frame->AttachChild(item);
    };
    SpriteCheckbox* check = new SpriteCheckbox(u"Music", nullptr);
    check->SetTicked(true);
    place(check, 20, 20);
    SpriteRadio* radio = new SpriteRadio(u"Left", nullptr, 7, 1, false);
    place(radio, 20, 80);
    StateButton* state = new StateButton(-1, -1, 1, u"On", nullptr);
    place(state, 20, 130);
    SpriteSlider* slider = new SpriteSlider(nullptr);
    slider->SetValue(0.5f);
    place(slider, 200, 20);
    SpriteHorizontalSelector* choice = new SpriteHorizontalSelector(0, 220, 40, nullptr, true);
    choice->AddText(u"Medium", 1);
    choice->AddText(u"High", 2);
    place(choice, 200, 80);
    SpriteEditBox* edit = new SpriteEditBox(u"", 260.0f);
    place(edit, 200, 140);
    SpriteCounter* counter = new SpriteCounter(0, 99, u"Count", nullptr, 1, 1);
    counter->SetIndex(42);
    place(counter, 500, 20);
    SpriteRotator* busy = new SpriteRotator(14, 161, nullptr);
    place(busy, 700, 20);
    MenuSelector* drop = new MenuSelector(nullptr, 120);
    drop->AddOption(new SpriteLabel(1, u"Easy", nullptr, 0), 1);
    drop->AddOption(new SpriteLabel(1, u"Hard", nullptr, 0), 2);
    place(drop, 20, 200);
    HMenuItemsSlider* strip = new HMenuItemsSlider(nullptr);
    strip->SetRect(0, 0, 600, 80);
    for (int i = 0; i < 5; ++i)
        strip->AddSliderItem(new SpriteNumber(1, i + 1), i + 1);
    place(strip, 300, 260);
    m->ShowFrame(frame, false);

    // Typed text through the real event pump: one UTF-16 unit per character for the active box.
    SetSdlEventHook(HandleInputEvent);
    ResetInputPumpState();
    edit->BeginEdit();
    PushText("Caf\xC3\xA9");
    PumpSdlEvents();
    EXPECT_EQ(std::u16string(edit->GetText()), u"Caf\u00E9");
    EXPECT_EQ(edit->GetText()[3], 0x00E9);

    GetGameUpdate()->PushNews("Convoy reported near the river crossing.");
    m->ShowNewsCrawler();
    m->ShowNotification(u"A new tank is ready in the garage.", 20);
    m->ShowKeyboard(u"MUD", nullptr, u"Your name", 1.0f, 0.0f);
    for (int i = 0; i < 30; ++i)
        m->Update();
    glClear(GL_COLOR_BUFFER_BIT);
    lib->Begin2D();
    m->Draw();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_TRUE(SaveTestScreen(rgba, "widget_gallery.png"));

    SpriteKeyboard* k = m->GetKeyboard();
    EXPECT_GT(Lit(rgba, k->x + 10, k->y + k->height / 2, 40, 20), 0) << "keyboard panel";
    EXPECT_GT(Lit(rgba, check->x, check->y, check->width, check->height), 0) << "checkbox";
    MenuNotification* note = m->GetNotification();
    ASSERT_NE(note, nullptr);
    EXPECT_GT(Lit(rgba, note->x, std::max(note->y, 0), note->width, 10), 0) << "notification";
    EXPECT_GT(Lit(rgba, counter->x, counter->y, counter->width, counter->height), 0) << "counter";
    m->ClearStack(true);
}

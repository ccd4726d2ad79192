// The on-screen keyboard, edit boxes, checkboxes, radios, state buttons, value pickers, the news crawler and
// the notification, driven through their input and update steps and through the menu manager.
#include "Menus/WidgetTestKit.h"

#include "Menus/MenuTexts.h"
#include "SDK/Menus/menu_controls/MenuNewsCrawler.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/WString.h"

namespace
{
// Drives the menu widgets through pointer, character and update calls, then checks their fields
// and the callbacks they made. Callbacks are logged as strings in order of arrival, so one
// comparison covers their kind, value, order and number; ListenerProbe does this for the keyboard.
// The keyboard, the crawler and the notification run under the menu manager, whose Update carries
// out their delayed steps, while most other widgets are local objects called directly. Key presses
// are imitated through keyState and keyStatePrevious: a key that is down now and was up before is
// a new press. The active edit box and the radio groups live outside the widgets, so tests that
// use them also check or clear them.
struct ListenerProbe : IKeyboardListener
{
    void OnKey(int, int c) override { calls.push_back("key:" + std::to_string(c)); }
    void OnTextEntered(const char16_t* t) override { calls.push_back("entered:" + Narrow(t)); }
    void OnKeyboardClosed(const char16_t* t) override { calls.push_back("closed:" + Narrow(t)); }
    // A null text is logged as a word of its own, since a std::string cannot be built from a null
    // pointer.
    static std::string Narrow(const char16_t* t) { return t ? WideToCharTemp(t) : "(null)"; }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(WidgetTest, KeyboardRefusesThe32ndCharacterAndEnterOnSpacesRestoresTheStartText)
{
    MenuManager* m = MenuManager::GetInstance();
    ListenerProbe listener;
    // Without a string table the accepted set is "DUMMY" and the space.
    m->ShowKeyboard(u"DxUyM M", &listener, u"Name", 1.0f, 0.0f);
    SpriteKeyboard* k = m->GetKeyboard();
    // The start text is filtered as well: x and y fall out of the seven characters, and the caret
    // stands behind the five that remain.
    EXPECT_EQ(Text(k->GetText()), u"DUM M");
    EXPECT_EQ(k->caret, 5);
    // Character 8 is backspace and leaves the four units of "DUM ", so 27 of the 40 characters
    // typed next fit and the last 13 are refused.
    k->TypeChar(8, 8);
    for (int i = 0; i < 40; ++i)
        k->TypeChar(0, u'\u00E9');
    EXPECT_EQ(WStrLen(k->GetText()), 31) << "31 characters at most";
    EXPECT_EQ(k->GetText()[30], u'\u00E9') << "a typed character is its own unit, not a sign-extended byte";

    k->text[0] = 0;
    // Written straight into the buffer, past the filter, so that Enter meets a text of nothing but
    // spaces. The first Enter then brings back the filtered start text and stays open; the second
    // one accepts it.
    WStrCopyN(k->text, u"   ", SpriteKeyboard::kTextCapacity);
    k->TypeChar(0, 10);
    EXPECT_EQ(Text(k->GetText()), u"DUM M");
    EXPECT_TRUE(k->IsOpen());
    listener.calls.clear();
    k->TypeChar(0, 10);
    EXPECT_TRUE(listener.calls.empty()) << "the entry is told on the keyboard's next update";
    m->Update();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"entered:DUM M"}));
    EXPECT_FALSE(m->IsKeyboardVisible());
    EXPECT_EQ(m->keyboardShown, 0);

    m->ShowKeyboard(u"MUD", &listener, nullptr, 1.0f, 0.0f);
    listener.calls.clear();
    PressKey(K_Enter); // the manager hands the shown keyboard its Enter, then updates it
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"entered:MUD"}));

    // The flag is set before the keyboard is shown again and has to survive that. The listener is
    // then called from inside TypeChar, with no update in between.
    k->hardwareEnter = true;
    m->ShowKeyboard(u"MU", &listener, nullptr, 1.0f, 0.0f);
    listener.calls.clear();
    k->TypeChar(0, 10);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"entered:MU"})) << "hardware Enter tells at once";
    EXPECT_TRUE(k->IsOpen());
}

TEST_F(WidgetTest, KeyboardCloseButtonTellsTheListenerTwiceWithTheStartTextAndTheBackKeyCancels)
{
    MenuManager* m = MenuManager::GetInstance();
    ListenerProbe listener;
    m->ShowKeyboard(u"MUM", &listener, u"Name", 1.0f, 0.0f);
    SpriteKeyboard* k = m->GetKeyboard();
    // The text is now "MUMD", yet closing hands back "MUM": what was typed is dropped.
    k->TypeChar(0, 'D');
    ResizableButton* close = k->closeButton;
    // The centre is taken from the laid-out button, so the press hits it wherever the layout puts
    // it.
    const int bx = close->x + close->width / 2, by = close->y + close->height / 2;
    m->OnPointerDown(bx, by);
    m->OnPointerUp(bx, by);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"key:68", "closed:MUM"}));
    // The release has told the listener once and this update tells it again, so a listener must
    // bear being closed twice.
    m->Update();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"key:68", "closed:MUM", "closed:MUM"}));
    EXPECT_FALSE(k->visible);

    listener.calls.clear();
    m->ShowKeyboard(u"DUM", &listener, u"Name", 1.0f, 0.0f);
    // The back key leads to a single closed call by the end of the update, against two for the
    // button.
    m->HandleBackKey();
    m->Update();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"closed:DUM"}));
}

TEST_F(WidgetTest, EditBoxTakesCharactersUpToItsLengthAndBackspaceKeepsThePasswordMask)
{
    SpriteEditBox box(u"", 400.0f);
    box.SetPassword(true);
    box.BeginEdit();
    // Backspace in an empty box must leave the length at 0 and not step in front of the text.
    box.OnChar(8);
    EXPECT_EQ(box.GetLength(), 0);
    for (int i = 0; i < 40; ++i)
        box.OnChar(0x0416); // a Cyrillic letter
    EXPECT_EQ(box.GetLength(), 31);
    // The mask has one unit per character and must grow and shrink with the text.
    EXPECT_EQ(WStrLen(box.masked), 31);
    box.OnChar(8);
    EXPECT_EQ(box.GetLength(), 30);
    EXPECT_EQ(WStrLen(box.masked), 30);
    SpriteEditBox::EndEdit();
}

TEST_F(WidgetTest, EditBoxTabRoundAChainOfThreeMovesOneBoxAStep)
{
    SpriteEditBox a(u"a", 300.0f), b(u"b", 300.0f), c(u"c", 300.0f);
    SpriteEditBox::LinkEditBoxes(&a, nullptr, &b, &c);
    EXPECT_EQ(c.nextEditBox, &a);
    // Starts at the last box, so the first Tab has to go round the end of the chain to a.
    c.BeginEdit();
    keyState[K_Tab] = 1;
    for (SpriteEditBox* box : {&a, &b, &c})
        box->Update();
    EXPECT_EQ(ActiveEditBox, &a) << "the box Tab moved to sees the same key state but does not move on";
    keyStatePrevious[K_Tab] = 1; // held: no new press
    for (SpriteEditBox* box : {&a, &b, &c})
        box->Update();
    EXPECT_EQ(ActiveEditBox, &a);
    // The hard case for the update order: a passes the focus to b, and b is updated next in the
    // same pass while Tab still counts as newly pressed. If b acted on it, c would get the focus
    // and hand it on to a.
    keyStatePrevious[K_Tab] = 0; // pressed again
    for (SpriteEditBox* box : {&a, &b, &c})
        box->Update();
    EXPECT_EQ(ActiveEditBox, &b);
    keyState[K_Tab] = 0;
    b.BeginEdit();
    c.enabled = 0;
    // Character 9 is Tab arriving as typed text. The focus neither enters the disabled c nor skips
    // over it to a.
    b.OnChar(9);
    EXPECT_EQ(ActiveEditBox, &b) << "a disabled next box stops Tab";
}

TEST_F(WidgetTest, EditBoxCommitsThePreviousBoxEscapeEndsSilentlyAndEnterNeedsMoreThanSpaces)
{
    CallLog log;
    struct Commit
    {
        // The callback is a plain function pointer and cannot carry the log itself, so the log
        // travels as the user pointer.
        static void Note(void* l, const char16_t* t) { static_cast<CallLog*>(l)->Note(WideToCharTemp(t)); }
    };
    SpriteEditBox a(u"alpha", 300.0f), b(u"beta", 300.0f), silent(u"quiet", 300.0f);
    a.SetCommitCallback(Commit::Note, &log);
    b.SetCommitCallback(Commit::Note, &log);
    silent.commitCallback = Commit::Note; // no user pointer: never called
    // Starting one box commits the one that was active: b commits "alpha", silent commits "beta",
    // and the return to a would commit "quiet" but for the missing user pointer.
    a.BeginEdit();
    b.BeginEdit();
    silent.BeginEdit();
    a.BeginEdit();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"alpha", "beta"}));

    log.calls.clear();
    a.SetText(u"   ");
    a.OnChar(10);
    EXPECT_TRUE(log.calls.empty()) << "only spaces: nothing to commit";
    // With the filter on, the text is cleaned before it is committed: the leading spaces go and
    // the double dot becomes one.
    a.filter = true;
    a.SetText(u"  Bo..bby");
    a.OnChar(10);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Bo.bby"}));
    EXPECT_EQ(ActiveEditBox, &a) << "Enter commits without ending";

    log.calls.clear();
    a.SetPassword(true);
    // Escape must empty both the text and its mask, and unlike a change of box it commits nothing.
    keyState[K_Esc] = 1;
    a.Update();
    keyState[K_Esc] = 0;
    EXPECT_EQ(ActiveEditBox, nullptr);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(WStrLen(a.masked), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(WidgetTest, FilterNameTextCollapsesRepeatsAndEmptiesShortNames)
{
    // "a.b" is as long as "abc" yet comes out empty, so the dot does not count towards the
    // shortest allowed name, while the accented letters do count.
    const struct
    {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"  abc", u"abc"},      {u"ab..cd", u"ab.cd"}, {u"ab  cd", u"ab cd"}, {u"a!", u""},
        {u"abc", u"abc"},        {u"..abc", u"abc"},    {u"a.b", u""},        {u"", u""},
        {u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
    };
    for (const auto& c : cases)
    {
        char16_t out[64];
        FilterNameText(c.in, out);
        EXPECT_EQ(Text(out), Text(c.out)) << WideToCharTemp(c.in);
    }
    EXPECT_FALSE(HasNonSpaceChar(u"   "));
    EXPECT_FALSE(HasNonSpaceChar(nullptr));
    EXPECT_TRUE(HasNonSpaceChar(u" x "));
    EXPECT_TRUE(ContainsChar(u'.', u"a.b"));
    EXPECT_FALSE(ContainsChar(u'.', nullptr));
}

TEST_F(WidgetTest, DestroyedBoxesLeaveTheActiveBoxAndTheKeyboardsListener)
{
    MenuManager* m = MenuManager::GetInstance();
    SpriteEditBox* box = new SpriteEditBox(u"MUD", 300.0f);
    box->BeginEdit();
    m->ShowKeyboard(u"MUD", box, u"Name", 1.0f, 0.0f);
    // Making a value box does not take the keyboard away from the first box; only the release
    // further down does.
    ValueEditBox* value = new ValueEditBox(1, u"12", nullptr);
    delete box;
    // Both the active box and the keyboard's listener pointed at the deleted box and would dangle
    // if its destructor left them set.
    EXPECT_EQ(ActiveEditBox, nullptr);
    EXPECT_EQ(m->GetKeyboard()->listener, nullptr);
    value->OnPointerUp(0, 0);
    EXPECT_EQ(m->GetKeyboard()->listener, value);
    delete value;
    EXPECT_EQ(m->GetKeyboard()->listener, nullptr);
    m->GetKeyboard()->TypeChar(0, 10);
    m->Update(); // nobody to tell, nothing touched
    EXPECT_FALSE(m->IsKeyboardVisible());
}

TEST_F(WidgetTest, CheckboxTogglesOnAnyReleaseWithTheStateCallbackFirst)
{
    SpriteCheckbox box(u"", nullptr);
    CallLog log;
    box.userData = &log;
    box.onTicked = [](void* l, MenuItem*) { static_cast<CallLog*>(l)->Note("ticked"); };
    box.onUnticked = [](void* l, MenuItem*) { static_cast<CallLog*>(l)->Note("unticked"); };
    box.onToggled = [](void* l, MenuItem*) { static_cast<CallLog*>(l)->Note("toggled"); };
    // The point is far outside the box: the checkbox does not test the position itself, so whoever
    // passes on the release has to. The first toggle ticks it and Activate unticks it.
    EXPECT_TRUE(box.OnPointerUp(5000, 5000));
    box.Activate();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ticked", "toggled", "unticked", "toggled"}));
}

TEST_F(WidgetTest, RadiosSelectOnePerGroupOnPressAndLeaveTheirGroupWhenDeleted)
{
    CallLog log;
    SpriteRadio a(u"a", nullptr, 1, 10, false), b(u"b", nullptr, 1, 20, false), other(u"o", nullptr, 2, 30, false);
    SpriteRadio::SetGroupUserData(1, &log);
    SpriteRadio::SetGroupCallback(1, [](void* l, int v) { CallLog::Value(l, "group", v); });
    other.SetTicked(true);
    a.OnPointerDown(0, 0);
    b.OnPointerDown(0, 0);
    EXPECT_FALSE(a.IsTicked());
    EXPECT_TRUE(b.IsTicked());
    EXPECT_TRUE(other.IsTicked()) << "another group is untouched";
    // Pressing, releasing or activating the radio that is already selected neither unticks it nor
    // calls the group again, so the log keeps its two entries.
    b.OnPointerDown(0, 0);
    b.OnPointerUp(0, 0);
    b.Activate();
    EXPECT_TRUE(b.IsTicked());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"group:10", "group:20"}));
    {
        SpriteRadio gone(u"g", nullptr, 1, 40, false);
        // Selected when its scope ends, so the destructor has to clear the group's selection as
        // well as leave its list.
        gone.OnPointerDown(0, 0);
    }
    EXPECT_EQ(SpriteRadio::FindGroup(1)->selected, nullptr);
    EXPECT_EQ(SpriteRadio::FindGroup(1)->radios.Length(), 2);
    a.OnPointerDown(0, 0); // walks the group without the deleted radio
    EXPECT_FALSE(b.IsTicked());
    // Both a and b are still alive, so their destructors later run without a group to leave.
    SpriteRadio::ClearGroup(1);
    EXPECT_EQ(SpriteRadio::FindGroup(1), nullptr);
}

TEST_F(WidgetTest, StateButtonWithAShortTextIs90By50AndFlipsOnAReleaseOverIt)
{
    StateButton button(-1, -1, 1, u"", nullptr);
    EXPECT_EQ(button.width, 90);
    EXPECT_EQ(button.height, 50);
    // The empty text has no width, so its offset is half the button: 90 / 2 = 45 across and 50 / 2
    // = 25 down.
    EXPECT_EQ(button.textOffsetX, 45);
    EXPECT_EQ(button.textOffsetY, 25);
    button.SetRect(0, 0, 90, 50);
    button.anchorMode = MENU_ANCHOR_FIXED;
    button.SetPosition(0, 0);
    button.OnPointerDown(10, 10);
    // The button ends at 90 and the margin carries it to 106, so 100 still counts as a hit.
    button.OnPointerUp(100, 10); // within the 16-unit side margin
    EXPECT_EQ(button.state, 1);
    button.OnPointerUp(10, 80);
    EXPECT_EQ(button.state, 1) << "no vertical margin";
}

TEST_F(WidgetTest, SpriteButtonRClicksOnlyWhereItWasPressedAndWithAUserPointer)
{
    SpriteButtonR button(u"R", nullptr);
    CallLog log;
    button.pressCallback = [](void* l, MenuItem*) {
        // Unlike the click, the press callback is made even without a user pointer, so it has to
        // check for null.
        if (l)
            static_cast<CallLog*>(l)->Note("press");
    };
    button.clickCallback = [](void* l, MenuItem*) { static_cast<CallLog*>(l)->Note("click"); };
    button.SetRect(0, 0, 100, 40);
    button.anchorMode = MENU_ANCHOR_FIXED;
    button.SetPosition(0, 0);
    EXPECT_TRUE(button.OnPointerDown(10, 10));
    EXPECT_TRUE(button.OnPointerUp(10, 10)) << "no user pointer: no click, still a hit";
    button.userData = &log;
    button.OnPointerDown(10, 10);
    // The button now covers 30 to 70 instead of 0 to 40. The release at 35 lies on it, but the
    // press was made before it moved, so no click follows and the press is dropped.
    button.baseY = 30; // its list scrolled
    button.SetPosition(0, 0);
    EXPECT_FALSE(button.OnPointerUp(10, 35));
    EXPECT_FALSE(button.pressed);
    button.OnPointerDown(10, 35);
    button.OnPointerUp(10, 35);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"press", "press", "click"}));
}

TEST_F(WidgetTest, HorizontalSelectorStopsAtItsEndsGreysTheBlockedArrowAndWrapsOnActivation)
{
    SpriteHorizontalSelector selector(0, 200, 40, nullptr, true);
    selector.anchorMode = MENU_ANCHOR_FIXED;
    selector.SetPosition(0, 0);
    CallLog log;
    selector.userData = &log;
    selector.callback = [](void* l, int v) { CallLog::Value(l, "value", v); };
    selector.AddText(u"Low", 1);
    selector.AddText(u"High", 2);
    uint8_t c[4];
    selector.ArrowColour(selector.currentIndex >= 1, c);
    EXPECT_EQ(c[0], 100) << "the left arrow is grey at the first entry";
    // The left arrow at the first entry changes nothing but still reports value 1, as the second
    // right click reports 2 again. Activate then wraps from the last entry to the first.
    selector.OnPointerUp(10, 10);
    selector.OnPointerUp(150, 10);
    selector.OnPointerUp(150, 10);
    selector.Activate();
    // No entry has the value 7, so the selection stays and no callback is made.
    selector.SelectValue(7);
    EXPECT_EQ(selector.currentIndex, 0);
    EXPECT_TRUE(selector.HasText(u"High"));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"value:1", "value:2", "value:2", "value:1"}));
}

TEST_F(WidgetTest, SliderThumbGlidesToAPressWithinReachAndReportsItsPositionAsAValue)
{
    SpriteSlider slider(nullptr);
    slider.anchorMode = MENU_ANCHOR_FIXED;
    slider.SetPosition(0, 0);
    // Sets the geometry by hand: at value 0 the thumb's centre is at 10, and a press counts up to
    // 60 units away from it.
    slider.halfThumb = 10;
    slider.travel = 200;
    slider.SetValue(0.0f);
    EXPECT_FALSE(slider.OnPointerDown(10 + 61, 5)) << "61 units from the thumb's centre";
    EXPECT_TRUE(slider.OnPointerDown(10 + 60, 5));
    // The thumb moves a little on each update, so it gets time to settle near the pressed point.
    for (int i = 0; i < 100; ++i)
        slider.Update();
    EXPECT_NEAR(slider.halfThumb + slider.thumbPos, 70, 3);
    slider.OnPointerUp(70, 5);

    const struct
    {
        int thumb;
        float value;
    } cases[] = {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}};
    for (const auto& c : cases)
    {
        // The value is the thumb's position divided by its travel: 100 / 200 gives 0.5.
        slider.thumbPos = c.thumb;
        slider.OnValueChanged();
        EXPECT_FLOAT_EQ(slider.GetValue(), c.value);
    }
    slider.travel = 0;
    slider.thumbPos = 5;
    slider.OnValueChanged();
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.0f) << "no travel: no division";
}

TEST_F(WidgetTest, VerticalSliderReportsOnlyChangesAndKeepsItsKnobsApart)
{
    VerticalSlider slider(0, 0, 0);
    slider.SetRect(0, 0, 60, 300);
    slider.anchorMode = MENU_ANCHOR_FIXED;
    slider.SetPosition(0, 0);
    slider.bottomLimit = 260;
    slider.halfKnob = 10;
    // Static, because a lambda without captures can still reach it and the callback gets no user
    // pointer here.
    static int s_calls = 0;
    slider.callback = [](void*, float) { ++s_calls; };
    slider.OnPointerDown(10, 150);
    slider.OnPointerMove(10, 170);
    slider.OnPointerUp(10, 170);
    for (int i = 0; i < 5; ++i)
        slider.Update();
    EXPECT_EQ(s_calls, 1);

    slider.EnableRange();
    slider.draggedKnob = 0;
    // Far more than the track's length, so only the limit can stop the knob: two half knobs, 2 *
    // 10 = 20 units, from the other one. The second drag pushes the other knob against the same
    // limit.
    slider.DragKnob(-500);
    EXPECT_EQ(slider.secondKnobPos - slider.knobPos, 20);
    slider.draggedKnob = 1;
    slider.DragKnob(500);
    EXPECT_EQ(slider.secondKnobPos - slider.knobPos, 20);

    // The span is the bottom limit less two half knobs, here 20 - 20 = 0.
    slider.bottomLimit = 2 * slider.halfKnob;
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.0f) << "no span: no division";
}

TEST_F(WidgetTest, NewsCrawlerKeepsElevenEntriesAndScrollsSixtyPixelsASecond)
{
    MenuManager* m = MenuManager::GetInstance();
    m->ShowNewsCrawler();
    for (int i = 0; i < 20; ++i)
        GetGameUpdate()->PushNews(("News " + std::to_string(i)).c_str());
    // The crawler takes its entries from the news queue while it updates. All 20 leave the queue,
    // though only kMaxEntries stay as children.
    for (int i = 0; i < 20; ++i)
        m->Update();
    MenuNewsCrawler* crawler = m->GetNewsCrawler();
    EXPECT_EQ(crawler->GetChildCount(), MenuNewsCrawler::kMaxEntries);
    EXPECT_EQ(GetGameUpdate()->GetNewsCount(), 0);
    const float before = crawler->scrollX;
    m->Update();
    EXPECT_NEAR(before - crawler->scrollX, 60.0f * FrameTime, 1e-3f);
    m->HideNewsCrawler();
    // A hidden crawler must stand still, so the position remains one step behind the value read
    // before.
    m->Update();
    EXPECT_FLOAT_EQ(crawler->scrollX, before - 60.0f * FrameTime);
}

TEST_F(WidgetTest, NotificationSlidesInAtThreeHundredPixelsAShowsFiveSecondsAndSlidesOut)
{
    MenuManager* m = MenuManager::GetInstance();
    m->ShowNotification(u"A parcel arrived", -1);
    MenuNotification* n = m->GetNotification();
    ASSERT_NE(n, nullptr);
    // Kept in a local because the manager deletes the banner before the last check on its height.
    const int h = n->height;
    ASSERT_GT(h, 0);
    float t = 0.0f;
    // State 1 is the slide in and state 3 the pause. At 300 pixels a second, a banner 60 pixels
    // high would need 0.2 seconds to come in.
    while (n->slideState == 1)
    {
        m->Update();
        t += FrameTime;
    }
    EXPECT_NEAR(t, h / 300.0f, FrameTime);
    EXPECT_EQ(n->y, 0);
    t = 0.0f;
    while (n->slideState == 3)
    {
        m->Update();
        t += FrameTime;
    }
    EXPECT_NEAR(t, 5.0f, FrameTime);
    t = 0.0f;
    // Watches the manager's flag and not the banner, which may be deleted during one of these
    // updates.
    while (m->notificationShown)
    {
        m->Update();
        t += FrameTime;
    }
    EXPECT_NEAR(t, h / 300.0f, 2 * FrameTime);
    EXPECT_EQ(m->GetNotification(), nullptr) << "the manager deleted the closed banner";
}

#pragma once
// The menu test set-up for widgets: the driven clock, and the global state widgets keep (radio groups, the
// keyboard's character set, the open drop-down, the news queue) cleared after each test. A recorder stands
// in for callbacks that pass a user pointer.
#include "Menus/MenuTestKit.h"

#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/menu_controls/MenuSelector.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/utils/Clock.h"

#include <string>
#include <vector>

// Collects what callbacks report, as "name:value" entries.
struct CallLog
{
    std::vector<std::string> calls;
    void Note(const std::string& what) { calls.push_back(what); }
    static void Value(void* self, const char* name, int value)
    {
        static_cast<CallLog*>(self)->Note(std::string(name) + ":" + std::to_string(value));
    }
};

class WidgetTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Started in the test clock (see the console's test): its seconds count from zero.
        SetTestClockNanos(0);
        StartClock();
    }
    void TearDown() override
    {
        MenuSelector::CloseOpenSelector();
        SpriteRadio::ClearAllGroups();
        SpriteKeyboard::ResetAcceptedCharacters();
        DestroyGameUpdate();
        MenuTest::TearDown();
        ResetClocks();
    }
    // One step of FrameTime on the driven clock.
    static void Tick() { AdvanceTestClock(FrameTime); }
};

#pragma once
// A current game mode for tests of what reaches it (teams, objectives, recorders, disabling), with object ids
// and the object linker emptied before and after each test and assertion reports counted instead of shown.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Graphics/EnvironmentFlags.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

class CurrentModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        ObjectLinker::Reset();
        reports = 0;
        SetAssertAnswerOverride(CountReport);
        mode = MakeMode();
        SetCurrentGameMode(mode);
        FrameTime = 1.0f / 24.0f;
        EnvironmentNoLightFlag = false;
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
        ObjectLinker::Reset();
    }
    // The current mode of the test; a test of a mode's hook makes its own.
    virtual GameMode* MakeMode() { return new GameMode(); }
    static int CountReport(const char*, const char*)
    {
        ++reports;
        return ASSERT_ANSWER_CONTINUE;
    }

    static inline int reports = 0;
    GameMode* mode = nullptr; // owned through SetCurrentGameMode
};

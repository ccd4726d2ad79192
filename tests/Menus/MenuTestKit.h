#pragma once
// Shared set-up of the menu tests: the reference 960 x 640 screen at scale 1, a driven frame step, empty
// data folders (no sheets, so widgets fall back to their placeholder sizes), a fresh manager, and probes:
// items that count their calls and frames that record their life-cycle.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Hears the menu sounds instead of the sound layer.
struct SoundProbe : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind kind) override { played.push_back(kind); }
    std::vector<MenuSoundKind> played;
};

// An item of a given size that counts draws and presses.
struct ProbeItem : MenuItem
{
    ProbeItem(int w, int h, uint8_t isInteractive = 1) : MenuItem("Probe")
    {
        width = w;
        height = h;
        interactive = isInteractive;
        focusable = 1;
    }
    void Draw() override { ++draws; }
    bool OnPointerDown(int, int) override
    {
        ++downs;
        return true;
    }
    bool OnPointerUp(int, int) override
    {
        ++ups;
        return true;
    }
    void Activate() override { ++activations; }
    int draws = 0, downs = 0, ups = 0, activations = 0;
};

// A frame that writes its life-cycle into a shared log.
struct ProbeFrame : MenuFrame
{
    ProbeFrame(const char* tag, std::string* journal, int type = -1) : MenuFrame(tag), log(journal)
    {
        frameType = type;
    }
    void OnEnter() override { Note("enter"); }
    void OnLeave() override { Note("leave"); }
    void Note(const char* what)
    {
        if (log)
            *log += std::string(GetName()) + ":" + what + " ";
    }
    std::string* log;
};

inline int MenuTestAssertAnswer(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(MenuTestAssertAnswer);
        SetScreenSize(960, 640);
        UIScaleX = UIScaleY = 1.0f;
        SpriteScale = 1.0f;
        FrameTime = 1.0f / 24.0f;
        std::memset(keyState, 0, sizeof(keyState));
        std::memset(keyStatePrevious, 0, sizeof(keyStatePrevious));
        GetMenuHooks() = MenuHooks();
        ClearMenuFrameGetters();
        SetSoundServices(&sound);
        QuitGameOverlay::ResetInstance();
        // The real clock, re-based, and no string table, as a fresh process has them; tests that want the
        // settable clock or the strings set them after.
        ResetClocks();
        StrMgr::Reset();
        // The tables are made before any widget looks a font up, as the game's start-up makes them.
        CreateSpriteTables();
    }
    void TearDown() override
    {
        DestroyAllMenuFrames();
        MenuManager::DestroyInstance();
        FocusedMenuItem = nullptr;
        GetMenuHooks() = MenuHooks();
        ClearMenuFrameGetters();
        SetSoundServices(nullptr);
        DestroySpriteTables();
        QuitGameOverlay::ResetInstance();
        SetAssertAnswerOverride(nullptr);
    }
    // One update step of the manager with a key pressed in it (pressed now, up before).
    void PressKey(int key)
    {
        keyState[key] = 1;
        MenuManager::GetInstance()->Update();
        keyState[key] = 0;
    }
    void Steps(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += FrameTime)
            MenuManager::GetInstance()->Update();
    }

    ScopedDataFolders folders;
    SoundProbe sound;
};

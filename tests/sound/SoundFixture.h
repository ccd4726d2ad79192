#pragma once
// A sound system over the headless mixer, rendered only by the test (time stands still between renders),
// reading its files from a fresh data root, or from the generated sample data for catalogue tests.
#include "SDK/Sound/AudioEngine.h"
#include "SDK/Sound/SoundSystem.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include "SoundTestUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class SoundSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDataRoot(data.Folder().c_str());
        SetUserFolder(user.Folder().c_str());
        FileSystem::Reset();
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        ShutdownSoundSystem();
        FrameTime = 1.0f / 24.0f;
    }

    // The bare engine with the test's own files.
    void StartEngine()
    {
        InitSoundEngineOnly();
        ASSERT_NE(GetSoundEngine(), nullptr);
        ASSERT_EQ(GetSoundEngine()->SetManualRender(true), AUDIO_OK);
        SetMasterVolume(1.0f);
    }

    // The whole start-up over the generated sample data; false when the build folder is unknown.
    bool StartWithGeneratedData()
    {
        const char* build = getenv("KORVANE_BUILD_DIR");
        if (!build)
            return false;
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        InitSoundSystem();
        return GetSoundEngine() && GetSoundEngine()->SetManualRender(true) == AUDIO_OK;
    }

    // Writes data/sounds/<name> (a sine) below the data root and returns its relative name.
    std::string WriteSound(const std::string& name, double seconds, double hz = 440.0)
    {
        std::string relative = "data/sounds/" + name;
        data.Write(relative, soundtest::SineWav(seconds, hz));
        return relative;
    }

    std::vector<float> Render(double seconds)
    {
        std::vector<float> out(size_t(seconds * GetSoundEngine()->OutputRate()) * 2);
        GetSoundEngine()->RenderFrames(out.data(), int(out.size() / 2));
        return out;
    }

    TempDir data;
    TempDir user;
};

#pragma once
// Map-object tests read the generated data in the build folder and run inside a current game mode; models
// and object ids start empty and are released afterwards. Subclasses drop their objects before calling
// TearDown (the mode goes with it).
#include <gtest/gtest.h>

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"

class MapObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated data is needed";
        ResetModels();
        SetModelLoadScale(1.0f);
        ClearObjectIds();
        mode = new GameMode();
        SetCurrentGameMode(mode);
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr); // deletes the mode
        mode = nullptr;
        ResetModels();
        FileSystem::Reset();
        SetDataRoot("../");
    }

    GameMode* mode = nullptr;
};

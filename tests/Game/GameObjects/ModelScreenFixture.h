#pragma once
// Game object models drawn by a real device (Xvfb, Mesa) into a 64 x 64 target and read back: the model cache
// emptied before and after (models loaded here keep textures of this test's context, which must not outlive
// it), the device's own models made again, frames saved to test-output/ for a look.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include "stb_image_write.h"

#include <filesystem>
#include <string>
#include <vector>

class ModelScreenTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetModels();
        // The reset took the device's own models too: without the screen quad a tank's camouflage is never
        // painted and every tank is drawn black, as a burnt-out one is.
        CreateBuiltinModels();
    }
    void TearDown() override
    {
        ResetModels();
        GpuDrawTest::TearDown();
    }
    void Save(const std::vector<uint8_t>& px, const std::string& name)
    {
        const std::string folder = dataRoot + "test-output/";
        std::filesystem::create_directories(folder);
        stbi_flip_vertically_on_write(1);
        stbi_write_png((folder + name).c_str(), kSize, kSize, 4, px.data(), kSize * 4);
        stbi_flip_vertically_on_write(0);
    }
    // The model of the file loaded into `model`, drawn unlit and without a depth test (the target has no
    // depth to test against); false when the file does not load.
    static bool Prepare(GameObjectModel& model, const char* file)
    {
        Model* mesh = LoadModel(file, true);
        if (!mesh)
            return false;
        model.Load(mesh);
        model.lit = false;
        model.opaqueDepthState = DepthOff;
        model.alphaDepthState = DepthOff;
        return true;
    }
};

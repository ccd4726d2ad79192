#pragma once
// Shared set-up of the model tests: a fresh data root and user folder, an empty model registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

class ModelFixture : public ::testing::Test
{
  protected:
    TempDir data;
    TempDir user;

    void SetUp() override
    {
        SetDataRoot(data.Folder().c_str());
        SetUserFolder(user.Folder().c_str());
        FileSystem::Reset();
        ResetModels();
        SetModelLoadScale(1.0f);
    }
    void TearDown() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
    }

    std::string WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes)
    {
        return data.Write(rel, std::string(bytes.begin(), bytes.end()));
    }
};

inline std::vector<uint8_t> ModelTestGlmBytes(Model& m)
{
    Array<uint8_t> out;
    EXPECT_TRUE(m.SerializeGlm(out));
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Reads an image into a model (the model takes a copy of the bytes).
inline Model* ModelTestLoadImage(const std::vector<uint8_t>& bytes, const char* name = "data/models/t.glm")
{
    uint8_t* image = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(image, bytes.data(), bytes.size());
    return LoadGlmModelFromImage(name, image, static_cast<uint32_t>(bytes.size()));
}

template <typename T>
void ModelTestPut(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

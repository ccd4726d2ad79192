// The build that uses every part kind drawn by its part tree (each part's nodes at the part's world): the
// tree covers what its parts drawn one by one cover, at every detail level and damaged; the images go to
// build/test-output/ for a look.
#include "GpuTestDevice.h"
#include "support/FrameScene.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/Graphics/Model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<bool> TankCoverage(const std::vector<uint8_t>& px)
{
    std::vector<bool> mask(px.size() / 4);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = px[i * 4] != 0 || px[i * 4 + 1] != 0 || px[i * 4 + 2] != 255;
    return mask;
}

void DrawEachPart(TankAsmPart* part, int pass)
{
    part->Render(pass);
    for (TankAsmPart* child : part->GetChildren())
        DrawEachPart(child, pass);
}
} // namespace

class TankModelDrawTest : public GpuDrawTest
{
protected:
    void TearDown() override
    {
        ComponentMgr::GetInstance().Clear();
        GpuDrawTest::TearDown();
    }
};

TEST_F(TankModelDrawTest, TheTreeCoversWhatItsPartsCoverAtEveryLook)
{
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    TankAsmConfig record;
    if (!TankAsmModel::LoadBuildRecord("sample_all_parts", record))
        GTEST_SKIP() << "the generated data is needed";
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    Matrix world = Matrix::Multiply(Matrix::MakeRotationX(0.5f), Matrix::MakeRotationY(0.8f));
    world = Matrix::Multiply(world, Matrix::MakeUniformScale(0.2f));
    model.GetRoot()->SetMatrix(1, world);
    model.ApplyTurretRotation(0.1f, 0.6f);
    model.Update();
    const std::string folder = dataRoot + "test-output/";
    std::filesystem::create_directories(folder);
    const struct
    {
        const char* name;
        int lod;
        int damage;
    } looks[] = {{"lod0", 0, 0}, {"lod1", 1, 0}, {"lod2", 2, 0}, {"damaged", 0, 1}};
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.name);
        model.SetLod(look.lod);
        model.GetRoot()->SetDamageLevel(look.damage, true);
        Clear();
        model.Render(1);
        const std::vector<uint8_t> tree = Read();
        Clear();
        DrawEachPart(model.GetRoot(), 1);
        const std::vector<uint8_t> parts = Read();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<bool> treeMask = TankCoverage(tree), partsMask = TankCoverage(parts);
        const long covered = std::count(treeMask.begin(), treeMask.end(), true);
        EXPECT_GT(covered, long(treeMask.size() / 20)) << "the tank covers a good part of the target";
        EXPECT_LT(covered, long(treeMask.size()));
        EXPECT_TRUE(treeMask == partsMask);
        SaveImagePng(tree, kSize, kSize, folder + "tank_all_parts_" + look.name + ".png");
    }
    // Hidden, the model draws nothing.
    model.SetVisible(false);
    Clear();
    model.Render(1);
    const std::vector<bool> hidden = TankCoverage(Read());
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), true), 0);
}

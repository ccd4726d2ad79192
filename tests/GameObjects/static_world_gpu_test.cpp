// The dummy marker drawn in the editor passes with a GL device: its axes and body in pass 0 only.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameMap/Script/defs/DummyDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"

class StaticWorldGpuTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDrawTest::SetUp();
    }
    void TearDown() override
    {
        ResetModels();
        GpuDrawTest::TearDown();
    }
};

TEST_F(StaticWorldGpuTest, DummyShowsItsAxesAndBodyOnlyInEditorPassZero)
{
    DummyDef dummy;
    ASSERT_NE(dummy.axisX, nullptr);
    ASSERT_NE(dummy.body, nullptr);
    dummy.SetScale(0.5f); // the unit axes reach half way to the edges
    Clear();
    dummy.RenderEditor(1);
    const std::vector<uint8_t> other = Read();
    EXPECT_FALSE(Drawn(other, 0.3f, 0.0f));
    EXPECT_FALSE(Drawn(other, 0.0f, 0.0f));

    Clear();
    dummy.RenderEditor(0);
    const std::vector<uint8_t> editor = Read();
    EXPECT_TRUE(Drawn(editor, 0.3f, 0.0f)); // axis_x
    EXPECT_TRUE(Drawn(editor, 0.0f, 0.3f)); // axis_y
    EXPECT_TRUE(Drawn(editor, 0.0f, 0.0f)); // the body
    EXPECT_FALSE(Drawn(editor, -0.3f, -0.3f));
}

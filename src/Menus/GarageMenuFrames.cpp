#include "Menus/GarageMenuFrames.h"

namespace
{
TestGarageMenuFrame* g_testGarageFrame = nullptr;
TankAssembleMenuFrame* g_tankAssembleFrame = nullptr;
TankPaintingMenuFrame* g_tankPaintingFrame = nullptr;
AccessoriesMenuFrame* g_accessoriesFrame = nullptr;
} // namespace

TestGarageMenuFrame::TestGarageMenuFrame() : BaseMenuFrame("TestGarageMenuFrame", FRAME_TYPE_NONE, true) {}

void TestGarageMenuFrame::ReleaseInstance()
{
    if (g_testGarageFrame == this)
        g_testGarageFrame = nullptr;
    delete this;
}

TestGarageMenuFrame* GetTestGarageMenuFrame()
{
    if (!g_testGarageFrame)
        g_testGarageFrame = new TestGarageMenuFrame();
    return g_testGarageFrame;
}

TankAssembleMenuFrame::TankAssembleMenuFrame() : BaseMenuFrame("TankAssembleMenuFrame", FRAME_TYPE_NONE, true) {}

TankAssembleMenuFrame* TankAssembleMenuFrame::GetInstance()
{
    if (!g_tankAssembleFrame)
        g_tankAssembleFrame = new TankAssembleMenuFrame();
    return g_tankAssembleFrame;
}

void TankAssembleMenuFrame::ReleaseInstance()
{
    if (g_tankAssembleFrame == this)
        g_tankAssembleFrame = nullptr;
    delete this;
}

TankPaintingMenuFrame::TankPaintingMenuFrame() : BaseMenuFrame("TankPaintingMenuFrame", FRAME_TYPE_NONE, true) {}

TankPaintingMenuFrame* TankPaintingMenuFrame::GetInstance()
{
    if (!g_tankPaintingFrame)
        g_tankPaintingFrame = new TankPaintingMenuFrame();
    return g_tankPaintingFrame;
}

void TankPaintingMenuFrame::ReleaseInstance()
{
    if (g_tankPaintingFrame == this)
        g_tankPaintingFrame = nullptr;
    delete this;
}

AccessoriesMenuFrame::AccessoriesMenuFrame() : BaseMenuFrame("AccessoriesMenuFrame", FRAME_TYPE_NONE, true) {}

void AccessoriesMenuFrame::ReleaseInstance()
{
    if (g_accessoriesFrame == this)
        g_accessoriesFrame = nullptr;
    delete this;
}

MenuFrame* GetAccessoriesMenuFrame()
{
    if (!g_accessoriesFrame)
        g_accessoriesFrame = new AccessoriesMenuFrame();
    return g_accessoriesFrame;
}

#pragma once
// The garage frames the hangar asks after, so far only as the hangar needs them: the test garage (which of
// the inventory's test builds is chosen), the tank assembly, painting and accessories frames (the hangar
// measures the menu target instead of the shown tank while one of them is current). Their contents come
// with the garage menus.
#include "Menus/BaseMenuFrame.h"

class TestGarageMenuFrame : public BaseMenuFrame
{
public:
    TestGarageMenuFrame();
    void ReleaseInstance() override;
    int selectedIndex = 0; // the chosen test build of the inventory
};

class TankAssembleMenuFrame : public BaseMenuFrame
{
public:
    static TankAssembleMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    TankAssembleMenuFrame();
};

class TankPaintingMenuFrame : public BaseMenuFrame
{
public:
    static TankPaintingMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    TankPaintingMenuFrame();
};

class AccessoriesMenuFrame : public BaseMenuFrame
{
public:
    AccessoriesMenuFrame();
    void ReleaseInstance() override;
};

// Made on first use; a released frame is made again by the next call.
TestGarageMenuFrame* GetTestGarageMenuFrame();
MenuFrame* GetAccessoriesMenuFrame();

/*
 * Checks the shared device record: its start values, what describing the machine fills in from the
 * screen size and the environment, and how account pairs are stored. The record outlives a test,
 * so each test resets it first and then reads it through a reference that shows later changes.
 */
#include "SDK/utils/DeviceInfo.h"

#include <gtest/gtest.h>
#include <cstdlib>

TEST(DeviceInfo, StartValuesBeforeTheMachineIsDescribed)
{
    ResetDeviceInfo();
    const DeviceInfo& d = GetDeviceInfo();
    EXPECT_EQ(d.defaultPlayerName, "Player");
    EXPECT_EQ(d.displayDensity, 264.0f);
    EXPECT_EQ(d.clientVersion, "1.0.2");
}

TEST(DeviceInfo, DescribesTheMachineForTheScreenSize)
{
    struct Case
    {
        int width, height, sizeClass;
    };
    // Neither width nor pixel count alone decides the class: 1000x791 and 1000x792 differ by one
    // row, and 1024x768 is class 1 with 786432 pixels while 1000x791 is class 0 with 791000.
    const Case cases[] = {{1920, 1080, 1}, {1024, 768, 1}, {1000, 791, 0}, {1000, 792, 1}, {1024000, 0, 2}};
    for (const Case& c : cases)
    {
        ResetDeviceInfo();
        DescribeMachine(c.width, c.height);
        const DeviceInfo& d = GetDeviceInfo();
        EXPECT_EQ(d.sizeClass, c.sizeClass) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(d.factorX, c.width / 480.0f);
        EXPECT_FLOAT_EQ(d.factorY, c.height / 320.0f);
        EXPECT_EQ(d.screenWidth, c.width);
    }
    // The record still describes the last case here, as nothing resets it after the loop.
    const DeviceInfo& d = GetDeviceInfo();
    EXPECT_EQ(d.deviceName, "PCDEVICE");
    EXPECT_EQ(d.processorName, "PCPROCESOR");
    EXPECT_EQ(d.defaultPlayerName, "PC NAME");
    EXPECT_EQ(d.osName, "Linux");
    EXPECT_EQ(d.address, "127.0.0.1");
    EXPECT_EQ(d.flags16, 0x0101);
    EXPECT_FALSE(d.userName.empty());
    EXPECT_GT(d.osVersion, 2.0f);
    EXPECT_NE(d.osText.find(" - "), std::string::npos);
}

TEST(DeviceInfo, DummyUserAndAccountPairs)
{
    ResetDeviceInfo();
    // Cleared first so the default account pair is seen, not one set in the caller's environment.
    unsetenv("KORVANE_DEVICE_ACCOUNT_ID");
    unsetenv("KORVANE_DEVICE_ACCOUNT_NAME");
    SetDeviceDummyUserNumber(42);
    DescribeMachine(800, 600);
    DeviceInfo& d = GetDeviceInfo();
    EXPECT_EQ(d.userName, "DUM_42");
    EXPECT_TRUE(d.accounts[0].set);
    EXPECT_EQ(d.accounts[0].identifier, "587089809USV10IQTSSF");
    EXPECT_EQ(d.accounts[0].name, "OFUserName");
    EXPECT_FALSE(d.accounts[1].set);

    setenv("KORVANE_DEVICE_ACCOUNT_ID", "OTHERID", 1);
    DescribeMachine(800, 600);
    EXPECT_EQ(d.accounts[0].identifier, "OTHERID");
    unsetenv("KORVANE_DEVICE_ACCOUNT_ID");

    // Account numbers count from 1, so number 2 lands in accounts[1]; a null name is stored as an
    // empty one.
    SetAccountStrings(2, "name2", "id2");
    SetAccountStrings(3, nullptr, "id3");
    EXPECT_EQ(d.accounts[1].identifier, "id2");
    EXPECT_EQ(d.accounts[1].name, "name2");
    EXPECT_EQ(d.accounts[2].identifier, "id3");
    EXPECT_TRUE(d.accounts[2].name.empty());
    SetAccountStrings(1, "x", "y"); // reported, changes nothing
    EXPECT_EQ(d.accounts[0].identifier, "OTHERID");
    ResetDeviceInfo();
}

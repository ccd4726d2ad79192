// The online lobby's openers: the frame made once, the room-creation parameters kept, the frame shown over
// the current one with that one in the history.
#include "Menus/MenuTestKit.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"

#include <cstring>
#include <string>

using MultiPlayerOnline = MenuTest;

TEST_F(MultiPlayerOnline, OpeningKeepsTheRecordAndItsFlagAndStacksTheFrame)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    EXPECT_EQ(GetMultiPlayerMenuFrameOnline(), lobby);
    EXPECT_EQ(lobby->frameType, 26);
    EXPECT_EQ(lobby->hasRoomCreateParams, 0);

    std::string journal;
    ProbeFrame below("below", &journal);
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(&below, false);

    uint8_t record[ROOM_CREATE_PARAMS_SIZE];
    for (int i = 0; i < ROOM_CREATE_PARAMS_SIZE; ++i)
        record[i] = static_cast<uint8_t>(i * 7);
    OpenMultiPlayerMenuFrameOnline(record, 0xA1B2C3D4u);
    EXPECT_EQ(manager->GetCurrentFrame(), lobby);
    ASSERT_EQ(manager->history.Length(), 1);
    EXPECT_EQ(manager->history[0], &below);
    EXPECT_EQ(lobby->hasRoomCreateParams, 1);
    EXPECT_EQ(memcmp(lobby->roomCreateParams, record, sizeof(record)), 0);
    EXPECT_EQ(lobby->roomCreateExtra, 0xA1B2C3D4u);

    // Opened again without a record: the flag drops and nothing of the old record is left.
    OpenMultiPlayerMenuFrameOnline(nullptr, 5);
    EXPECT_EQ(lobby->hasRoomCreateParams, 0);
    EXPECT_EQ(lobby->roomCreateExtra, 0u);
    EXPECT_EQ(lobby->roomCreateParams[1], 0);
    EXPECT_EQ(manager->GetCurrentFrame(), lobby);

    manager->ClearStack(true);
    lobby->ReleaseInstance();
    EXPECT_NE(GetMultiPlayerMenuFrameOnline(), nullptr);
}

TEST_F(MultiPlayerOnline, OpeningWithoutAManagerMakesOne)
{
    MenuManager::DestroyInstance();
    ASSERT_EQ(MenuManager::GetInstanceIfAny(), nullptr);
    OpenMultiPlayerMenuFrameOnline(nullptr, 0);
    ASSERT_NE(MenuManager::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), GetMultiPlayerMenuFrameOnline());
    EXPECT_EQ(GetMultiPlayerMenuFrameOnline()->hasRoomCreateParams, 0);
}

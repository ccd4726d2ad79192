#pragma once
// The game mode's messages (category 1, "SDK_GameMode"): an object entered or left the mode's active lists.
// Both are pooled; the mode creates, addresses and sends them through its MessageSystemManager.
#include "SDK/Reflection/MessageSystem/PooledMessage.h"

class GameObject;

constexpr int MESSAGE_CATEGORY_GAMEMODE = 1;

template <typename T, int Id> class GameModeObjectMessage : public PooledMessage<T>
{
public:
    const char* GetCategoryName() const override { return "SDK_GameMode"; }
    int GetCategoryId() const override { return MESSAGE_CATEGORY_GAMEMODE; }
    int GetMessageId() const override { return Id; }
    int GetUniqueId() const override { return 10000 * MESSAGE_CATEGORY_GAMEMODE + Id; }

    GameObject* object = nullptr; // not owned
};

class Message_ObjectEnabled : public GameModeObjectMessage<Message_ObjectEnabled, 1>
{
public:
    const char* GetName() const override { return "ObjectEnabled"; }
    const char* GetFullName() const override { return "SDK_GameMode - ObjectEnabled"; }
};

class Message_ObjectDisabled : public GameModeObjectMessage<Message_ObjectDisabled, 2>
{
public:
    const char* GetName() const override { return "ObjectDisabled"; }
    const char* GetFullName() const override { return "SDK_GameMode - ObjectDisabled"; }
};

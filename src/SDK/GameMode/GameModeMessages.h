#pragma once
// The game mode's messages (category 1, "SDK_GameMode"): an object entered or left the mode's active lists;
// a critical hit started or ended on an object. All are pooled; the mode creates, addresses and sends them
// through its MessageSystemManager.
#include "SDK/Reflection/MessageSystem/PooledMessage.h"
#include "SDK/math/Vector3.h"

class GameObject;

constexpr int MESSAGE_CATEGORY_GAMEMODE = 1;

template <typename T, int Id, int BlockMessages = 0>
class GameModeObjectMessage : public PooledMessage<T, BlockMessages>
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

// A critical hit started (ended false) or ended (ended true) on an object. The game mode sends the start when
// its damage computation reports one; the object's hit record sends the end when the critical's time runs out.
// Its pool's blocks hold 28 messages.
class Message_CriticalHit : public GameModeObjectMessage<Message_CriticalHit, 6, 28>
{
public:
    const char* GetName() const override { return "CriticalHit"; }
    const char* GetFullName() const override { return "SDK_GameMode - CriticalHit"; }

    int kind = 0;          // 0..6; kind 4 is the fire critical
    float value = 1.0f;    // the critical's strength (1.0 in the end messages)
    float duration = 0.0f; // seconds it lasts (0 in the end messages)
    bool ended = false;
    Vector3 position;      // where it happened (zero in the end messages)
};

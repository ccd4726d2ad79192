#pragma once
// A player or AI actor controlling one game object. As the player's actor it is the last listener of the
// game mode's controls and hands each action to its object's control handler.
#include "SDK/Input/ControlsListener.h"

#include <cstdint>

class GameObject;
class GameScore;

class GameActor : public ControlsListener
{
public:
    ~GameActor() override = default;
    // Refused (false) without an object and while the game mode's camera is in its play view (mode 4);
    // otherwise the object's answer.
    virtual bool OnAction(GameAction& action);
    bool OnControl(GameAction& action) override { return OnAction(action); }

    GameObject* GetObject() const { return m_object; }
    void SetObject(GameObject* object) { m_object = object; } // not owned

    // 0 the local player, 1 AI, 2 a remote player.
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    // The network player slot of a remote actor; -1 while none is assigned (a peer's AI).
    int32_t GetNetworkSlot() const { return m_networkSlot; }
    void SetNetworkSlot(int32_t slot) { m_networkSlot = slot; }
    bool IsUnassignedRemote() const { return m_kind == 2 && m_networkSlot < 0; }

    // The actor's score record (owned by the mode's scoring manager); none outside a scored match.
    GameScore* GetScore() const { return m_score; }
    void SetScore(GameScore* score) { m_score = score; }

private:
    GameObject* m_object = nullptr;
    GameScore* m_score = nullptr;
    int32_t m_kind = 0;
    int32_t m_networkSlot = -1;
};
